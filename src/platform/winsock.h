// A small Windows-Sockets-like layer over POSIX sockets.
//
// The HTTP client of the update check is written against the Windows Sockets
// calls: a socket library that is started and ended, non-blocking mode set
// with ioctlsocket, errors read with WSAGetLastError, sockets closed with
// closesocket. Linux has getaddrinfo, socket, connect, select, getsockopt,
// send and recv of its own; this header adds only what it lacks, so that the
// client reads the same on both.
//
// Differences from POSIX that callers rely on:
// - WSAGetLastError turns the errno of the last failed call into a WSA code:
//   a non-blocking connect in progress (EINPROGRESS) gives WSAEINPROGRESS and
//   a would-block gives WSAEWOULDBLOCK, so "still connecting" is recognised.
// - Sends must pass MT_SEND_FLAGS (MSG_NOSIGNAL): a send on a connection the
//   peer closed then fails with an error instead of raising SIGPIPE, as
//   Windows sockets do.
#pragma once

#include <netdb.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <netinet/in.h>
#include <cstdint>

// A socket handle, 64-bit as on Windows; -1 (INVALID_SOCKET) when none.
typedef int64_t SOCKET;
#define INVALID_SOCKET ((SOCKET)-1)
#define SOCKET_ERROR (-1)

typedef uint16_t WORD;
#define MAKEWORD(lo, hi) ((WORD)(((uint8_t)(lo)) | ((WORD)((uint8_t)(hi))) << 8))

// The few WSA error codes the client and its tests look at.
enum {
  WSABASEERR = 10000,
  WSAEINTR = 10004,
  WSAEBADF = 10009,
  WSAEACCES = 10013,
  WSAEFAULT = 10014,
  WSAEINVAL = 10022,
  WSAEMFILE = 10024,
  WSAEWOULDBLOCK = 10035,
  WSAEINPROGRESS = 10036,
  WSAEALREADY = 10037,
  WSAENOTSOCK = 10038,
  WSAEMSGSIZE = 10040,
  WSAEAFNOSUPPORT = 10047,
  WSAEADDRINUSE = 10048,
  WSAEADDRNOTAVAIL = 10049,
  WSAENETDOWN = 10050,
  WSAENETUNREACH = 10051,
  WSAECONNABORTED = 10053,
  WSAECONNRESET = 10054,
  WSAENOBUFS = 10055,
  WSAEISCONN = 10056,
  WSAENOTCONN = 10057,
  WSAETIMEDOUT = 10060,
  WSAECONNREFUSED = 10061,
  WSAEHOSTUNREACH = 10065,
  WSASYSNOTREADY = 10091,
  WSAVERNOTSUPPORTED = 10092,
  WSANOTINITIALISED = 10093,
};

// What WSAStartup reports back; only the versions are filled in.
struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
};

// ioctlsocket command that sets (argument non-zero) or clears non-blocking
// mode.
#ifndef FIONBIO
#define FIONBIO 0x5421
#endif

// Flags every send of this program passes: no SIGPIPE on a closed peer.
#ifdef MSG_NOSIGNAL
#define MT_SEND_FLAGS MSG_NOSIGNAL
#else
#define MT_SEND_FLAGS 0
#endif

// Starts the use of the socket library; versions 1.0 to 2.2 are accepted.
// Returns 0, or WSAVERNOTSUPPORTED for a version of 0.x or above 2.2 (then
// the library is not started). Each successful start needs one WSACleanup.
// data may be null.
int WSAStartup(WORD version, WSADATA* data);

// Ends one use of the socket library. Returns 0, or SOCKET_ERROR when it
// was not started (more cleanups than starts).
int WSACleanup(void);

// The WSA code of the last failed socket call of this thread, read from
// errno (0 when errno is 0; codes without a WSA counterpart give
// WSABASEERR + errno).
int WSAGetLastError(void);

// Number of starts not yet ended by a cleanup (for tests and diagnostics).
int wsaStartCount(void);

// The WSA code for a POSIX errno value (EINPROGRESS -> WSAEINPROGRESS, ...).
int wsaErrorFromErrno(int err);

// ioctlsocket(s, FIONBIO, &mode): non-blocking when *arg is non-zero. Other
// commands, a null arg or a bad socket give SOCKET_ERROR.
int ioctlsocket(SOCKET s, long cmd, unsigned long* arg);

// Closes a socket; SOCKET_ERROR for an invalid one.
int closesocket(SOCKET s);
