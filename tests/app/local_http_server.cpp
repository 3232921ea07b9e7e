/*
 * Test servers: LocalHttpServer listens on a free loopback port and serves connections one at a
 * time on its own thread, recording each request and answering with the pieces of a ReplyScript;
 * PythonHttpServer runs python3's http.server in a child process to serve a folder. The thread
 * runs until stop is called or the lifetime ends. Requests are copied out under the mutex because
 * the thread appends to them. Each connection is closed after its reply, so a client sees the end
 * of the reply as the end of the stream.
 */
#include "local_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace mt_test {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds until the deadline, never negative, so loops can test it against 0.
int msLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? (int)left.count() : 0;
}

// Binds to port 0 so the system chooses a free port, then reads the chosen number back with
// getsockname; returns the listening socket, or -1 with the socket closed on any failure.
// SO_REUSEADDR lets a port held in TIME_WAIT by earlier tests be bound again.
int listenLocal(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (bind(fd, (sockaddr*)&addr, sizeof addr) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, (sockaddr*)&addr, &len) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

// True when something accepts a connection on the loopback port; the socket is closed at once, so
// the probe sends nothing.
bool connectable(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons((uint16_t)port);
  bool ok = connect(fd, (sockaddr*)&addr, sizeof addr) == 0;
  close(fd);
  return ok;
}

}  // namespace

// One piece holding the whole reply, sent with no pause.
ReplyScript replyOf(const std::string& bytes) {
  ReplyScript s;
  s.pieces.push_back({bytes, 0});
  return s;
}

// Cuts bytes into pieces of chunk bytes, each preceded by pauseMs; 10 bytes with chunk 3 give
// pieces of 3, 3, 3 and 1, and an empty string gives none.
ReplyScript replyInChunks(const std::string& bytes, size_t chunk, int pauseMs) {
  ReplyScript s;
  for (size_t i = 0; i < bytes.size(); i += chunk) s.pieces.push_back({bytes.substr(i, chunk), pauseMs});
  return s;
}

LocalHttpServer::LocalHttpServer(ReplyScript script, int lifetimeMs)
    : script_(std::move(script)), lifetimeMs_(lifetimeMs) {
  listenFd_ = listenLocal(&port_);
  // The thread starts only when a listening socket exists, and last, since run reads the members
  // set above.
  if (listenFd_ >= 0) thread_ = std::thread(&LocalHttpServer::run, this);
}

LocalHttpServer::~LocalHttpServer() { stop(); }

// Sets the flag the thread checks between polls and sends, and joins before closing the listening
// socket, so the thread is gone before its descriptor closes; a second call finds nothing left to
// join or close.
void LocalHttpServer::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
}

std::string LocalHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Returns a copy taken under the lock, safe to read while the thread still runs.
std::vector<std::string> LocalHttpServer::requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Polls in 20 ms steps so stop_ and the lifetime deadline are seen promptly; each accepted
// connection is served to the end and closed before the next is accepted.
void LocalHttpServer::run() {
  auto deadline = Clock::now() + std::chrono::milliseconds(lifetimeMs_);
  while (!stop_ && msLeft(deadline) > 0) {
    pollfd p{listenFd_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    int fd = accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    serve(fd);
    close(fd);
  }
}

void LocalHttpServer::serve(int fd) {
  // Returns before reading, so run closes the connection with the request unread and nothing
  // recorded.
  if (script_.closeAtOnce) return;
  if (script_.readDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(script_.readDelayMs));
  // Read the request: header, then the announced body, 5 s at most.
  std::string request;
  auto deadline = Clock::now() + std::chrono::seconds(5);
  // wanted stays npos until the empty line is seen, then becomes end + 4 + Content-Length: with
  // the empty line at 60 and Content-Length 7, reading stops at 71 bytes.
  size_t wanted = std::string::npos;
  while (!stop_ && msLeft(deadline) > 0 && request.size() < wanted) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buf[65536];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    // recv gives 0 when the client closed; either that or an error ends reading.
    if (n <= 0) break;
    request.append(buf, (size_t)n);
    size_t end = request.find("\r\n\r\n");
    if (end != std::string::npos && wanted == std::string::npos) {
      size_t body = 0;
      size_t cl = request.find("Content-Length: ");
      // Content-Length is looked for only before the header end, matched case-sensitively; 16 is
      // the length of "Content-Length: ".
      if (cl != std::string::npos && cl < end) body = std::strtoul(request.c_str() + cl + 16, nullptr, 10);
      wanted = end + 4 + body;
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The request is recorded even when cut short by the deadline or a close.
    requests_.push_back(request);
  }
  for (const ReplyPiece& piece : script_.pieces) {
    if (stop_) return;
    if (piece.pauseMsBefore > 0) std::this_thread::sleep_for(std::chrono::milliseconds(piece.pauseMsBefore));
    size_t sent = 0;
    while (sent < piece.bytes.size() && !stop_) {
      // MSG_NOSIGNAL keeps a send to a closed client from raising SIGPIPE; a failed send drops the
      // rest of the reply.
      ssize_t n = send(fd, piece.bytes.data() + sent, piece.bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += (size_t)n;
    }
  }
  // Keeps the connection open after the reply until stop, so the client sees no end of stream, and
  // this thread accepts nothing else meanwhile.
  if (script_.holdOpen) {
    while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Binds a free loopback port and closes it at once, returning its number, or 0 when no socket
// could be bound.
int unusedLocalPort() {
  int port = 0;
  int fd = listenLocal(&port);
  if (fd >= 0) close(fd);
  return port;
}

// The child sends standard output and error to /dev/null and replaces itself with python3 serving
// dir, exiting with 127 if python3 cannot start. The parent checks every 20 ms, for up to 10 s,
// until the port accepts a connection and sets port_ only then; if the child ends first, pid_
// becomes -1 so the destructor kills nothing.
PythonHttpServer::PythonHttpServer(const std::string& dir) {
  int port = unusedLocalPort();
  std::string portText = std::to_string(port);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execlp("python3", "python3", "-m", "http.server", portText.c_str(), "--bind", "127.0.0.1",
           "--directory", dir.c_str(), (char*)nullptr);
    _exit(127);
  }
  // A failed fork leaves pid_ and port_ as they were initialised.
  if (pid < 0) return;
  pid_ = pid;
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (msLeft(deadline) > 0) {
    if (connectable(port)) {
      port_ = port;
      return;
    }
    int st;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Ends the child with SIGTERM and waits for it, so no zombie process is left.
PythonHttpServer::~PythonHttpServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int st;
    waitpid(pid_, &st, 0);
  }
}

}  // namespace mt_test
