// Writing a file whole or not at all.
//
// Every file the program writes goes through here: the content is written to
// a temporary file in the target's folder (".<name>.XXXXXX", so that the
// rename stays on one file system), flushed to the disk, and only then
// renamed over the target. A reader never sees half a file, and any failure
// (a full disk, a write limit, a folder that is not there or not writable)
// removes the temporary file, leaves the target as it was and is reported
// with the system's reason.
//
// Only a regular file (or nothing) is replaced: a folder, a device, a pipe or
// a socket at the path is refused. A symbolic link keeps pointing at its
// file, which is the one replaced. The new file has the mode of the file it
// replaces, or 0666 less the umask when there was none, as fopen gives.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

class AtomicFile {
 public:
  enum Mode {
    kReplace,  // the content written replaces the file
    kAppend,   // the content written follows the file's present content
  };

  // Opens the temporary file for `path` (binary mode). With kAppend, the
  // present content of `path` (when there is a file) is copied into it first.
  explicit AtomicFile(const std::string& path, Mode mode = kReplace);
  // A file not committed is abandoned: the temporary file is removed and the
  // target stays as it was.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // The stream to write to; null when the temporary file could not be made
  // (error() says why).
  FILE* file() const { return file_; }

  // Flushes, syncs and closes the temporary file and renames it over the
  // target. False when any write since the opening failed or any of these
  // steps fails; the target is then as it was. Once called, file() is null.
  bool commit();

  // The first failure as "<path>: <reason>", and its reason alone (e.g.
  // "No space left on device"); "" while there is none.
  const std::string& error() const { return error_; }
  const std::string& reason() const { return reason_; }

 private:
  void fail(const char* what, int code);
  void discard();
  static ssize_t sinkWrite(void* cookie, const char* data, size_t size);
  static int sinkClose(void* cookie);

  std::string path_;    // as given
  std::string target_;  // the file replaced: path_, or the file a link names
  std::string temp_;
  FILE* file_ = nullptr;  // writes go to fd_ through sinkWrite
  int fd_ = -1;
  int writeError_ = 0;  // errno of the first failed write
  std::string error_, reason_;
};

// Writes `size` bytes as the whole file at `path`, as AtomicFile does. False
// with *error (when not null) set to "<path>: <reason>" on failure.
bool writeFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string* error);

// Commits `out`; when that fails, says "Error: cannot write <path>: <reason>"
// on standard output. The result of commit().
bool commitOrReport(AtomicFile& out);
