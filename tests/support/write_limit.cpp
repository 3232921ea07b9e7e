/*
 * The guard saves the SIGXFSZ disposition and the file size limit before changing them and
 * restores both on destruction; folderNames lists a directory's entries.
 */
#include "support/write_limit.h"

#include <dirent.h>

#include <algorithm>

namespace mt_test {

writeLimit::writeLimit(rlim_t bytes) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  // Ignored before the limit drops, so no write can raise the signal in between.
  sigaction(SIGXFSZ, &ignore, &signalBefore_);
  getrlimit(RLIMIT_FSIZE, &before_);
  struct rlimit lowered = before_;
  // Only the soft limit is lowered, so the saved one can be restored.
  lowered.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &lowered);
}

writeLimit::~writeLimit() {
  setrlimit(RLIMIT_FSIZE, &before_);
  sigaction(SIGXFSZ, &signalBefore_, nullptr);
}

std::vector<std::string> folderNames(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  // readdir's order is unspecified; a missing directory gives an empty list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace mt_test
