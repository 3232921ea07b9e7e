// The configuration file's text through its parser.
#include <cjson/cJSON.h>

#include "app/config_file.h"
#include "fuzz_support.h"

// Both pointers start null, so deleting the document is harmless when parsing leaves it unset;
// cJSON_Delete ignores a null pointer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mt_fuzz::setUp();
  const std::string t = mt_fuzz::text(data, size);
  cJSON* document = nullptr;
  cJSON* mission = nullptr;
  parseConfigText(t.c_str(), &document, &mission);
  cJSON_Delete(document);
  return 0;
}
