// Whole-file reading for the kernel loaders: regular files only (a folder, a
// device or a pipe is refused rather than read), no larger than the machine's
// memory, and a failed allocation reported rather than thrown.
#pragma once

#include <cstdio>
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

// Opens the regular file at path for reading from its start and reads its
// first bytes (at most headSize) into head, so that a caller can tell its
// kind before reading the rest. On success *f is the open file (the caller
// closes it); on failure *f is null and problem says why, as readFileBytes.
// A folder gives NotRegular with the toolkit's read-failure message (as
// readFileBytes).
FileBytes openFileWithHead(const std::string& path, size_t headSize, std::string& head,
                           std::FILE** f, std::string& problem);

}  // namespace spice
