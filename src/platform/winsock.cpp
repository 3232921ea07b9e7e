// Windows-Sockets-like layer over POSIX sockets; see winsock.h.
#include "platform/winsock.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::atomic<int> g_startCount{0};
}

int WSAStartup(WORD version, WSADATA* data) {
  int major = version & 0xff, minor = (version >> 8) & 0xff;
  if (major < 1 || major > 2 || (major == 2 && minor > 2)) return WSAVERNOTSUPPORTED;
  if (data) {
    std::memset(data, 0, sizeof(*data));
    data->wVersion = version;
    data->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(data->szDescription, "POSIX sockets");
    std::strcpy(data->szSystemStatus, "Running");
  }
  ++g_startCount;
  return 0;
}

int WSACleanup(void) {
  int count = g_startCount.load();
  while (count > 0) {
    if (g_startCount.compare_exchange_weak(count, count - 1)) return 0;
  }
  return SOCKET_ERROR;
}

int wsaStartCount(void) { return g_startCount.load(); }

int wsaErrorFromErrno(int err) {
  switch (err) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: return WSAEMFILE;
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSABASEERR + err;
  }
}

int WSAGetLastError(void) { return wsaErrorFromErrno(errno); }

int ioctlsocket(SOCKET s, long cmd, unsigned long* arg) {
  if (cmd != FIONBIO || !arg || s < 0 || s > INT32_MAX) {
    errno = EINVAL;
    return SOCKET_ERROR;
  }
  int fd = (int)s;
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0) return SOCKET_ERROR;
  flags = *arg ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return fcntl(fd, F_SETFL, flags) < 0 ? SOCKET_ERROR : 0;
}

int closesocket(SOCKET s) {
  if (s < 0 || s > INT32_MAX) {
    errno = EBADF;
    return SOCKET_ERROR;
  }
  return close((int)s) == 0 ? 0 : SOCKET_ERROR;
}
