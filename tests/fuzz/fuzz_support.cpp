/*
 * Prepares each fuzz process once and turns inputs into files. setUp guards itself with a static
 * flag, so every target can call it at the start of each run. writeInput then creates its file in
 * the temporary folder setUp moved into, and text copies the bytes, embedded NULs included.
 */
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "spice/spice.h"

namespace mt_fuzz {

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  if (!std::freopen("/dev/null", "w", stdout)) std::perror("freopen");
  const char* tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt-fuzz-XXXXXX";
  // mkdtemp fills in the six X characters in place, hence the writable buffer; if it fails, the
  // directory stays unchanged.
  if (mkdtemp(&dir[0]) && chdir(dir.c_str()) != 0) std::perror("chdir");
  char ret[] = "RETURN", null[] = "NULL";
  erract_c("SET", 0, ret);
  errdev_c("SET", 0, null);
}

std::string writeInput(const uint8_t* data, size_t size, const std::string& name) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (f) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return name;
}

std::string text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace mt_fuzz
