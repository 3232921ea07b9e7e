/*
 * Starts child processes and bounds every wait on them. runTool spawns a tool, reads its stdout
 * through a pipe until end of file or the deadline, then reaps it; childProcess forks a long-lived
 * child writing to files and tracks it through pid_, reaped_ and status_. All deadlines come from
 * deadlineAfter.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern char** environ;

namespace mt_test {

namespace {

// The pointers borrow v's strings, so v must outlive the array unchanged; the final null ends the
// list as exec requires.
std::vector<char*> cArray(const std::vector<std::string>& v) {
  std::vector<char*> out;
  for (const std::string& s : v) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

int decodeStatus(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  // Killed by signal 9 gives 137, as shells report it; a stopped status gives -1.
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace

double monotonicSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

double deadlineAfter(double seconds) {
  // Read once, on the first call; strtod must consume the whole text and NaN fails the range test,
  // so "2x" or "nan" fall back to 1.
  static const double factor = [] {
    const char* text = std::getenv("MT_TEST_WAIT_FACTOR");
    if (!text || !*text) return 1.0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (*end != '\0' || !(value >= 1.0 && value <= 100.0)) {
      std::fprintf(stderr, "MT_TEST_WAIT_FACTOR=%s is not a number from 1 to 100; using 1\n",
                   text);
      return 1.0;
    }
    return value;
  }();
  return monotonicSeconds() + seconds * factor;
}

void sleepSeconds(double s) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(s);
  ts.tv_nsec = static_cast<long>((s - ts.tv_sec) * 1e9);
  // nanosleep writes the time left back into ts, so an interrupted sleep resumes for the remainder
  // only.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

std::vector<std::string> environmentWith(const char* name, const char* value) {
  std::vector<std::string> env;
  size_t len = std::strlen(name);
  for (char** e = environ; e && *e; ++e) {
    // The '=' check keeps PATHX when PATH is named; every entry of that name is dropped.
    if (std::strncmp(*e, name, len) == 0 && (*e)[len] == '=') continue;
    env.push_back(*e);
  }
  if (value) env.push_back(std::string(name) + "=" + value);
  return env;
}

toolResult runTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   double timeoutSeconds) {
  toolResult result;
  int fds[2];
  // O_CLOEXEC keeps the read end out of the child; dup2 onto fd 1 gives the child a write end
  // without the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args = cArray(argv);
  std::vector<char*> envp = cArray(env);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or read never sees end of file after the child exits.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return result;
  }
  double end = deadlineAfter(timeoutSeconds);
  char buffer[4096];
  for (;;) {
    double left = end - monotonicSeconds();
    if (left <= 0) {
      result.timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    // The extra millisecond stops truncation from giving a zero timeout and a busy loop just
    // before the deadline.
    int n = poll(&p, 1, static_cast<int>(left * 1000) + 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) continue;
    ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.out.append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  int raw = 0;
  if (result.timedOut) ::kill(pid, SIGKILL);
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  result.status = result.timedOut ? -1 : decodeStatus(raw);
  return result;
}

childProcess::~childProcess() { kill(); }

bool childProcess::start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& workDir, const std::string& stdoutPath,
                         const std::string& stderrPath, std::string* error) {
  std::vector<char*> args = cArray(argv);
  std::vector<char*> envp = cArray(env);
  pid_t parent = getpid();
  // fork and exec rather than posix_spawn: the child asks to be killed when
  // the test process goes (a crash or a timeout of the test must not leave
  // programs and X servers behind). Only async-signal-safe calls after fork.
  pid_t pid = fork();
  if (pid < 0) {
    if (error) *error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl, no death signal would come, so the child leaves at once.
    if (getppid() != parent) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
      _exit(127);
    if (chdir(workDir.c_str()) != 0) _exit(127);
    // Unlike runTool's posix_spawnp, execve does not search PATH, so argv[0] must be a path; exit
    // code 127 marks any failure in the child.
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  pid_ = pid;
  reaped_ = false;
  return true;
}

bool childProcess::running() {
  if (reaped_) return false;
  int raw = 0;
  // WNOHANG returns 0 while the child runs; once reaped the status is cached, since the pid cannot
  // be waited for again.
  pid_t r = waitpid(pid_, &raw, WNOHANG);
  if (r == pid_) {
    reaped_ = true;
    status_ = decodeStatus(raw);
    return false;
  }
  return true;
}

bool childProcess::wait(double timeoutSeconds, int* status) {
  double end = deadlineAfter(timeoutSeconds);
  while (running()) {
    if (monotonicSeconds() >= end) return false;
    sleepSeconds(0.02);
  }
  if (status) *status = status_;
  // A child never started has pid_ -1 and reaped_ true, so this gives false with status -1.
  return pid_ > 0;
}

void childProcess::kill() {
  if (reaped_ || pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // The 2 s grace is stretched by the wait factor like every other bound.
  if (wait(2.0, nullptr)) return;
  ::kill(pid_, SIGKILL);
  int raw = 0;
  while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  status_ = decodeStatus(raw);
}

}  // namespace mt_test
