// Shared by the fuzz targets: the input written to a file (most readers take
// a path), the program's own trace kept off the fuzzer's output, and the
// toolkit's error action set to return.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace mt_fuzz {

// Once per process: standard output to /dev/null (the readers trace to it;
// libFuzzer reports on standard error), the working directory a fresh
// temporary folder (a console script may write there), the toolkit's
// errors returned rather than ending the process.
void setUp();

// Writes the input to a file named `name` in the working directory and
// returns its path.
std::string writeInput(const uint8_t* data, size_t size, const std::string& name);

// The input as a NUL-terminated string.
std::string text(const uint8_t* data, size_t size);

}  // namespace mt_fuzz
