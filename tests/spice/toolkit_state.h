// Helpers of the toolkit tests: a clean toolkit state, the current messages,
// and a working directory set for the duration of a test.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>

#include "spice/kernels.h"
#include "spice/pool.h"
#include "spice/spice.h"

namespace spice_test {

// Unloads every kernel, empties the pool (a text kernel that failed leaves
// what it read before its bad line), sets erract RETURN, errdev NULL, errprt
// DEFAULT (every part, as at the toolkit's start), resets.
inline void freshToolkit() {
  for (const spice::LoadedKernel& k : spice::loadedKernels())
    if (k.source.empty()) unload_c(k.path.c_str());
  spice::pool::clear();
  char act[] = "RETURN", dev[] = "NULL", all[] = "DEFAULT";
  erract_c("SET", 0, act);
  errdev_c("SET", 0, dev);
  errprt_c("SET", 0, all);
  reset_c();
}

inline std::string shortMessage() {
  char b[64];
  getmsg_c("SHORT", sizeof b, b);
  return b;
}

inline std::string longMessage() {
  char b[2000];
  getmsg_c("LONG", sizeof b, b);
  return b;
}

// Sets the working directory, restoring the previous one when it goes.
class WorkingDir {
 public:
  explicit WorkingDir(const std::string& dir) {
    char buf[4096];
    if (getcwd(buf, sizeof buf)) saved_ = buf;
    ok_ = chdir(dir.c_str()) == 0;
  }
  ~WorkingDir() {
    if (!saved_.empty() && chdir(saved_.c_str()) != 0) std::perror("chdir");
  }
  WorkingDir(const WorkingDir&) = delete;
  WorkingDir& operator=(const WorkingDir&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

}  // namespace spice_test
