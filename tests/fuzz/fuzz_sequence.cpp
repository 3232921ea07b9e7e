// An observation sequence file read and checked.
#include "fuzz_support.h"
#include "scene/sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mt_fuzz::setUp();
  const std::string path = mt_fuzz::writeInput(data, size, "input.json");
  observationSequence seq{};
  char error[512];
  if (readSequenceFile(path.c_str(), &seq, error, sizeof error)) {
    checkSequence(seq, error, sizeof error);
    freeSequence(&seq);
  }
  return 0;
}
