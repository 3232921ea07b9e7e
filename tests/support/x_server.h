// A private X server for one end-to-end test: Xvfb with a 1024x1024x24
// screen at 75 dpi (or another resolution) on a display number of its own
// (-displayfd), so tests run in parallel without sharing keyboard focus or
// windows. No window manager runs on it. Stopped (and its display freed)
// when the object goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/process.h"

namespace mt_test {

class xServer {
 public:
  xServer() = default;
  ~xServer();
  // Starts Xvfb and waits (at most timeoutSeconds) until it accepts clients.
  // False, with `error` filled, when it cannot be started. `dpi` is the
  // screen's resolution (fonts are sized by it).
  bool start(std::string* error, double timeoutSeconds = 20.0, int dpi = 75);
  // ":N", empty before start.
  const std::string& display() const { return display_; }
  // The environment for a client of this server.
  std::vector<std::string> clientEnvironment() const;

 private:
  childProcess process_;
  std::string display_;
};

}  // namespace mt_test
