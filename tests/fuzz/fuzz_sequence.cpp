// An observation sequence file read and checked.
#include "fuzz_support.h"
#include "scene/sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mt_fuzz::setUp();
  // The reader takes a path, so the bytes go to a file first.
  const std::string path = mt_fuzz::writeInput(data, size, "input.json");
  observationSequence seq{};
  std::string error;
  // The sequence is checked and freed only after a successful read.
  if (readSequenceFile(path.c_str(), &seq, &error)) {
    checkSequence(seq, &error);
    freeSequence(&seq);
  }
  return 0;
}
