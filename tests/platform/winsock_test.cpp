/*
 * Tests a POSIX layer that offers Winsock calls. WSAStartup and WSACleanup keep a process-wide
 * start count, which wsaStartCount reads. errno values are turned into WSA error codes, both
 * directly and through WSAGetLastError. ioctlsocket and closesocket act on ordinary socket
 * descriptors. Because tests share the count, each one returns it to the value it found.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/winsock.h"

TEST(WinsockLayer, StartAndCleanupBalance) {
  int before = wsaStartCount();
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 0), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(1, 0));
  // A null WSADATA pointer is accepted. Each successful start raises the count by one, and each
  // cleanup lowers it.
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), nullptr), 0);
  EXPECT_EQ(wsaStartCount(), before + 2);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(wsaStartCount(), before);
}

TEST(WinsockLayer, CleanupWithoutStartFails) {
  while (wsaStartCount() > 0) WSACleanup();
  // The count is drained first so earlier starts do not matter; a cleanup at zero reports
  // SOCKET_ERROR.
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

TEST(WinsockLayer, UnsupportedVersionsAreRefused) {
  int before = wsaStartCount();
  // Versions below 1.0 or above 2.2 are refused, and a refused start leaves the count unchanged.
  EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), nullptr), WSAVERNOTSUPPORTED);
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 3), nullptr), WSAVERNOTSUPPORTED);
  EXPECT_EQ(WSAStartup(MAKEWORD(3, 0), nullptr), WSAVERNOTSUPPORTED);
  EXPECT_EQ(wsaStartCount(), before);
}

TEST(WinsockLayer, ErrnoMapsToWsaCodes) {
  // EPIPE shares WSAECONNRESET with ECONNRESET; an unmapped errno falls back to WSABASEERR plus
  // the errno, as ENOENT shows.
  struct Case { int err; int wsa; } cases[] = {
      {0, 0},
      {EAGAIN, WSAEWOULDBLOCK},
      {EWOULDBLOCK, WSAEWOULDBLOCK},
      {EINPROGRESS, WSAEINPROGRESS},
      {EALREADY, WSAEALREADY},
      {ECONNREFUSED, WSAECONNREFUSED},
      {ECONNRESET, WSAECONNRESET},
      {EPIPE, WSAECONNRESET},
      {ETIMEDOUT, WSAETIMEDOUT},
      {ENOENT, WSABASEERR + ENOENT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wsaErrorFromErrno(c.err), c.wsa) << "errno " << c.err;
    // WSAGetLastError reads the current errno, so it must give the same code as the direct
    // mapping.
    errno = c.err;
    EXPECT_EQ(WSAGetLastError(), c.wsa) << "errno " << c.err;
  }
  // The Windows numbers the client compares with.
  EXPECT_EQ(WSAEWOULDBLOCK, 10035);
  EXPECT_EQ(WSAEINPROGRESS, 10036);
  EXPECT_EQ(WSAEALREADY, 10037);
}

TEST(WinsockLayer, IoctlsocketSwitchesNonBlockingMode) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(s, INVALID_SOCKET);
  unsigned long on = 1, off = 0;
  ASSERT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
  EXPECT_TRUE(fcntl((int)s, F_GETFL) & O_NONBLOCK);
  ASSERT_EQ(ioctlsocket(s, FIONBIO, &off), 0);
  EXPECT_FALSE(fcntl((int)s, F_GETFL) & O_NONBLOCK);
  // An unknown command or a null argument is refused.
  EXPECT_EQ(ioctlsocket(s, 12345, &on), SOCKET_ERROR);
  EXPECT_EQ(ioctlsocket(s, FIONBIO, nullptr), SOCKET_ERROR);
  EXPECT_EQ(closesocket(s), 0);
  // A second close of the same descriptor fails, and so does closing INVALID_SOCKET.
  EXPECT_EQ(closesocket(s), SOCKET_ERROR);
  EXPECT_EQ(closesocket(INVALID_SOCKET), SOCKET_ERROR);
}
