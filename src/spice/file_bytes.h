// The one place where a file that someone named is opened for reading, for
// every layer of the program: regular files only (a folder, a device or a
// pipe is refused before anything is read, and a pipe never makes the
// program wait for a writer), within a size bound, and a failed allocation
// reported rather than thrown. The kernel loaders read whole files through
// readFileBytes or stream them through openFileWithHead; the other readers
// open through openRegularFile and say what went wrong in their own words.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace spice {

enum class FileBytes {
  Ok,
  Missing,     // cannot be opened
  NotRegular,  // a folder, a device, a pipe...
  TooLarge,    // larger than the bound, or the allocation failed
  ReadFailed,  // a read error, or the file shrank while read
};

// The machine's physical memory in bytes (4 GiB when the system does not say).
unsigned long long physicalMemoryBytes();

// What openRegularFile found besides its status.
struct OpenedFile {
  int fd = -1;                  // the open descriptor (blocking), -1 on failure
  unsigned long long size = 0;  // the file's size in bytes (also set when TooLarge)
  bool folder = false;          // NotRegular because it is a folder
  int cause = 0;                // errno of the failed open (Missing)
};

// Opens path for reading without waiting (a pipe with no writer opens at
// once), then keeps it only when it is a regular file of at most maxBytes.
// Ok: out->fd is open for reading (the caller closes it). Otherwise nothing
// stays open and out says why (Missing, NotRegular or TooLarge).
FileBytes openRegularFile(const std::string& path, unsigned long long maxBytes, OpenedFile* out);

// Reads the whole file at path (at most the machine's physical memory) into
// out. On failure out is empty and problem says why in a sentence naming the
// file (and its size when too large); a folder gives NotRegular with the
// toolkit's read-failure message ("Attempt to read from file '<path>'
// failed. IOSTAT = -1.", the toolkit opening a folder and failing on its
// first read).
FileBytes readFileBytes(const std::string& path, std::vector<unsigned char>& out,
                        std::string& problem);

// Opens the regular file at path for reading from its start and reads its
// first bytes (at most headSize) into head, so that a caller can tell its
// kind before reading the rest. On success *f is the open file (the caller
// closes it); on failure *f is null and problem says why, as readFileBytes.
FileBytes openFileWithHead(const std::string& path, size_t headSize, std::string& head,
                           std::FILE** f, std::string& problem);

}  // namespace spice
