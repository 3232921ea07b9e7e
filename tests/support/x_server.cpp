#include "support/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mt_test {

xServer::~xServer() { process_.kill(); }

bool xServer::start(std::string* error, double timeoutSeconds, int dpi) {
  int fds[2];
  // The write end must reach Xvfb: no close-on-exec on it.
  if (pipe(fds) != 0) {
    if (error) *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  std::vector<std::string> argv = {
      "/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",   "0",
      "1024x1024x24",  "-dpi",       std::to_string(dpi),    "-nolisten", "tcp",
      "-noreset"};
  std::vector<std::string> env = environmentWith("DISPLAY", nullptr);
  bool started = process_.start(argv, env, "/", "/dev/null", "/dev/null", error);
  close(fds[1]);
  if (!started) {
    close(fds[0]);
    return false;
  }
  // Xvfb writes its display number and a line end once it accepts clients.
  std::string number;
  double end = deadlineAfter(timeoutSeconds);
  while (number.empty() || number.back() != '\n') {
    double left = end - monotonicSeconds();
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    int n = poll(&p, 1, static_cast<int>(left * 1000) + 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) continue;
    char c[16];
    ssize_t got = read(fds[0], c, sizeof c);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    number.append(c, static_cast<size_t>(got));
  }
  close(fds[0]);
  if (number.empty() || number.back() != '\n') {
    process_.kill();
    if (error) *error = "Xvfb did not report a display within the time allowed";
    return false;
  }
  number.pop_back();
  display_ = ":" + number;
  return true;
}

std::vector<std::string> xServer::clientEnvironment() const {
  std::vector<std::string> env = environmentWith("DISPLAY", display_.c_str());
  // The server has no authorisation of its own; a cookie file of another
  // server would only be ignored, leave it out.
  std::vector<std::string> out;
  for (const std::string& e : env)
    if (e.rfind("XAUTHORITY=", 0) != 0) out.push_back(e);
  return out;
}

}  // namespace mt_test
