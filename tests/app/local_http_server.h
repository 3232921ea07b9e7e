// A tiny scripted HTTP server on 127.0.0.1 for the client and update-check
// tests: it reads each request up to its header end (and the body its
// Content-Length announces), then plays back a reply in pieces with pauses,
// and closes the connection (or holds it open). Every wait is bounded, and
// the server stops by itself after its lifetime.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mt_test {

struct ReplyPiece {
  std::string bytes;
  int pauseMsBefore = 0;
};

struct ReplyScript {
  std::vector<ReplyPiece> pieces;
  bool holdOpen = false;      // keep the connection open until the server stops
  int readDelayMs = 0;        // pause before reading the request
  bool closeAtOnce = false;   // close right after accept, reading nothing
};

// A whole reply sent at once.
ReplyScript replyOf(const std::string& bytes);
// bytes cut into pieces of chunk bytes, pauseMs before each piece.
ReplyScript replyInChunks(const std::string& bytes, size_t chunk, int pauseMs);

class LocalHttpServer {
 public:
  // Serves every connection with the same script, for at most lifetimeMs.
  explicit LocalHttpServer(ReplyScript script, int lifetimeMs = 15000);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const;
  // Requests received so far (header and body), in arrival order.
  std::vector<std::string> requests();
  void stop();

 private:
  void run();
  void serve(int fd);

  ReplyScript script_;
  int lifetimeMs_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (bound then closed).
int unusedLocalPort();

// "python3 -m http.server" serving dir on 127.0.0.1 (a free port), stopped
// by the destructor. port() is 0 when it could not start within 10 s.
class PythonHttpServer {
 public:
  explicit PythonHttpServer(const std::string& dir);
  ~PythonHttpServer();
  int port() const { return port_; }

 private:
  int pid_ = -1;
  int port_ = 0;
};

}  // namespace mt_test
