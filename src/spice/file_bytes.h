// Whole-file reading for the kernel loaders: regular files only (a folder, a
// device or a pipe is refused rather than read), no larger than the machine's
// memory, and a failed allocation reported rather than thrown.
#pragma once

#include <string>
#include <vector>

namespace spice {

enum class FileBytes {
  Ok,
  Missing,     // cannot be opened
  NotRegular,  // a folder, a device, a pipe...
  TooLarge,    // larger than the machine's memory, or the allocation failed
  ReadFailed,  // a read error, or the file shrank while read
};

// Reads the whole file at path into out. On failure out is empty and problem
// says why in a sentence naming the file (and its size when too large).
FileBytes readFileBytes(const std::string& path, std::vector<unsigned char>& out,
                        std::string& problem);

}  // namespace spice
