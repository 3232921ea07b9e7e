// A write limit for the test's own process, to make writes fail as on a full
// disk: the file size limit (RLIMIT_FSIZE) is lowered for the guard's life and
// SIGXFSZ ignored, so that a write past the limit fails with EFBIG instead of
// ending the process. Both are restored when the guard goes.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

namespace mt_test {

class writeLimit {
 public:
  // No regular file can grow beyond `bytes` while the guard lives.
  explicit writeLimit(rlim_t bytes);
  ~writeLimit();
  writeLimit(const writeLimit&) = delete;
  writeLimit& operator=(const writeLimit&) = delete;

 private:
  struct rlimit before_;
  struct sigaction signalBefore_;
};

// The names in `dir` (not recursive, "." and ".." left out), sorted: a
// failed write leaves no temporary file behind.
std::vector<std::string> folderNames(const std::string& dir);

}  // namespace mt_test
