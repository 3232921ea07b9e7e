// Child processes for the end-to-end tests, every wait bounded: a child still
// running when its bound passes is killed. Started children (the program, the
// X server) also die with the test process.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace mt_test {

// The current environment with `name` set to `value` (or removed when value
// is null), for a child.
std::vector<std::string> environmentWith(const char* name, const char* value);

struct toolResult {
  int status = -1;       // exit status, -1 when killed or not started
  bool timedOut = false;
  std::string out;       // standard output
};

// Runs argv[0] (looked up in PATH) with `env`, captures its standard output,
// standard error goes to /dev/null. Killed after timeoutSeconds.
toolResult runTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   double timeoutSeconds);

// A started child. stdin is /dev/null; stdout and stderr go to files.
class childProcess {
 public:
  childProcess() = default;
  ~childProcess();  // kills the child when it still runs
  childProcess(const childProcess&) = delete;
  childProcess& operator=(const childProcess&) = delete;

  // False (with `error` filled) when the child cannot be started.
  bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& workDir, const std::string& stdoutPath,
             const std::string& stderrPath, std::string* error);
  bool running();
  // Waits for the end; true with the exit status (128 + signal when killed by
  // a signal), false when the bound passed (the child still runs).
  bool wait(double timeoutSeconds, int* status);
  // SIGTERM, then SIGKILL after a short grace; reaps the child.
  void kill();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool reaped_ = true;
  int status_ = -1;
};

// Seconds on a monotonic clock.
double monotonicSeconds();
void sleepSeconds(double s);
// The monotonic time `seconds` from now, stretched by MT_TEST_WAIT_FACTOR
// (a number from 1 to 100, default 1): the sanitized build of the suite runs
// the program several times slower and sets it, so that every bounded wait
// of the tests gives it the same chance.
double deadlineAfter(double seconds);

}  // namespace mt_test
