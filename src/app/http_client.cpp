// Non-blocking HTTP/1.0 client; see http_client.h.
#include "app/http_client.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// ---- Small helpers ---------------------------------------------------------

namespace {

// First occurrence of needle (n bytes) in [begin, end), or null.
const char* findBytes(const char* begin, const char* end, const char* needle, size_t n) {
  // Returns null for an empty needle or a range shorter than it; otherwise tries every start whose
  // n bytes stay inside the range, checking the first byte before calling memcmp.
  if (n == 0 || end - begin < (ptrdiff_t)n) return nullptr;
  for (const char* p = begin; p + n <= end; ++p)
    if (*p == needle[0] && std::memcmp(p, needle, n) == 0) return p;
  return nullptr;
}

// Copies [begin, end) into dst (capacity cap, cap >= 1), cut to cap - 1.
void copyCut(char* dst, size_t cap, const char* begin, const char* end) {
  // cap must be at least 1, since one byte is always kept for the NUL: a 20-byte range copied into
  // a 16-byte buffer keeps its first 15 bytes.
  size_t n = (size_t)(end - begin);
  if (n > cap - 1) n = cap - 1;
  std::memcpy(dst, begin, n);
  dst[n] = 0;
}

void fail(http_t* r, const char* reason) {
  // A null reason leaves reasonBuffer as it was; a longer reason is cut to 1023 characters.
  r->status = HTTP_STATUS_FAILED;
  if (reason) std::snprintf(r->reasonBuffer, sizeof r->reasonBuffer, "%s", reason);
}

// 1 when the socket is ready (for writing when write is set, else reading),
// 0 when not yet, -1 on a select failure.
int socketReady(SOCKET s, bool write) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET((int)s, &set);
  // A zero timeout makes select only poll, so http_process never waits here; a call cut short by a
  // signal (EINTR) is repeated.
  timeval zero = {0, 0};
  int n;
  do {
    n = select((int)s + 1, write ? nullptr : &set, write ? &set : nullptr, nullptr, &zero);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return -1;
  return n > 0 && FD_ISSET((int)s, &set) ? 1 : 0;
}

// Parses the response received so far; sets status, returns it.
int parseResponse(http_t* r) {
  const char* begin = r->data;
  const char* end = r->data + r->dataSize;
  // Parsing runs only after the server has closed the connection, so a missing blank line means no
  // more bytes can come and the request fails.
  const char* headerEnd = findBytes(begin, end, "\r\n\r\n", 4);
  if (!headerEnd) {
    fail(r, "Incomplete response header");
    return r->status;
  }
  // Status line: "HTTP/1.x <code> <reason>\r\n".
  const char* lineEnd = findBytes(begin, headerEnd + 2, "\r\n", 2);
  // Searching up to headerEnd + 2 includes the CRLF ending the last line, so lineEnd is always
  // found. For "HTTP/1.0 200 OK\r\n", blank1 is at offset 8 and blank2 at 12. A line with no
  // second blank, such as "HTTP/1.0 200\r\n", fails as malformed.
  const char* blank1 = findBytes(begin, lineEnd, " ", 1);
  const char* blank2 = blank1 ? findBytes(blank1 + 1, lineEnd, " ", 1) : nullptr;
  if (!blank2) {
    fail(r, "Malformed status line");
    return r->status;
  }
  char code[16];
  size_t codeLen = (size_t)(blank2 - blank1 - 1);
  // The code must be 1 to 15 digits so that it fits code[16] with its NUL; strtol then turns "200"
  // into 200.
  bool digits = codeLen >= 1 && codeLen <= 15;
  for (size_t i = 0; digits && i < codeLen; ++i)
    digits = blank1[1 + i] >= '0' && blank1[1 + i] <= '9';
  if (!digits) {
    fail(r, "Malformed status code");
    return r->status;
  }
  copyCut(code, sizeof code, blank1 + 1, blank2);
  r->statusCode = (int)std::strtol(code, nullptr, 10);
  copyCut(r->reasonBuffer, sizeof r->reasonBuffer, blank2 + 1, lineEnd);

  // Header lines: the Content-Type value (the name compared without case).
  static const char kContentType[] = "Content-Type: ";
  const size_t kLen = sizeof kContentType - 1;
  // Each line starts after the previous CRLF. The loop stops at the first Content-Type line; its
  // name is matched without case but must be followed by exactly one blank. contentTypeBuffer
  // stays empty when no line matches.
  for (const char* line = lineEnd + 2; line < headerEnd;) {
    const char* next = findBytes(line, headerEnd + 2, "\r\n", 2);
    if ((size_t)(next - line) >= kLen && strncasecmp(line, kContentType, kLen) == 0) {
      copyCut(r->contentTypeBuffer, sizeof r->contentTypeBuffer, line + kLen, next);
      break;
    }
    line = next + 2;
  }

  // Any code of 300 or more, redirects included, ends as failed, yet statusCode, reasonPhrase and
  // the body stay readable. The body starts after the 4 bytes of the blank line. Writing the NUL
  // stays in bounds because every growth keeps one byte past dataSize.
  r->status = r->statusCode < 300 ? HTTP_STATUS_COMPLETED : HTTP_STATUS_FAILED;
  size_t headerSize = (size_t)(headerEnd - begin) + 4;
  r->responseData = r->data + headerSize;
  r->responseSize = r->dataSize - headerSize;
  r->data[r->dataSize] = 0;
  return r->status;
}

// Stores the request text: in requestHeader when the path, host and port
// lengths plus 64 bytes of margin stay within 255 and the text itself fits,
// else in a heap copy (requestHeaderLarge). 0 on an allocation failure.
int setRequestText(http_t* r, size_t margin, const char* text, size_t len) {
  // The inline buffer is used only when both the worst-case margin and the real text fit its 256
  // bytes. Example: path "/v", host "h" and port "80" give margin 69 and a 31-byte GET text, which
  // is stored inline.
  if (margin <= 255 && len + 1 <= sizeof r->requestHeader) {
    std::memcpy(r->requestHeader, text, len + 1);
    return 1;
  }
  // The heap copy is sized for the larger of margin and text, plus the NUL; http_release frees it.
  size_t size = (margin > len ? margin : len) + 1;
  r->requestHeaderLarge = (char*)std::malloc(size);
  if (!r->requestHeaderLarge) return 0;
  std::memcpy(r->requestHeaderLarge, text, len + 1);
  return 1;
}

// Common part of GET and POST: start, parse, connect, create, request text.
http_t* startRequest(const char* method, const char* url, const void* body, size_t size,
                     void* userData) {
  if (!url || (size > 0 && !body)) return nullptr;
  WSADATA wsa;
  // Each successful start leaves one WSAStartup open, matched by the WSACleanup in http_release.
  // Each failure below calls WSACleanup itself, or calls http_release once the record exists.
  if (WSAStartup(MAKEWORD(1, 0), &wsa) != 0) return nullptr;
  char host[256], port[16];
  const char* path = nullptr;
  if (!http_internal_parse_url(url, host, port, &path)) {
    WSACleanup();
    return nullptr;
  }
  SOCKET s = http_internal_connect(host, port);
  if (s == INVALID_SOCKET) {
    WSACleanup();
    return nullptr;
  }
  http_t* r = http_internal_create(size, userData);
  if (!r) {
    closesocket(s);
    WSACleanup();
    return nullptr;
  }
  r->sock = s;

  size_t margin = std::strlen(path) + std::strlen(host) + std::strlen(port) + 64;
  // The 32 bytes beyond the margin leave room for the method, the fixed words and a Content-Length
  // value; a cut result (len >= need) makes the start fail.
  size_t need = margin + 32;
  char* text = (char*)std::malloc(need);
  int len = -1;
  if (text) {
    // Any non-null body gets a Content-Length line. That includes the static byte http_post passes
    // for a null body, so a POST always sends one, even with a length of 0.
    if (body)
      len = std::snprintf(text, need, "%s %s HTTP/1.0\r\nHost: %s:%s\r\nContent-Length: %zu\r\n\r\n",
                          method, path, host, port, size);
    else
      len = std::snprintf(text, need, "%s %s HTTP/1.0\r\nHost: %s:%s\r\n\r\n", method, path, host,
                          port);
  }
  bool ok = len > 0 && (size_t)len < need && setRequestText(r, margin, text, (size_t)len);
  std::free(text);
  if (!ok) {
    http_release(r);
    return nullptr;
  }
  if (body && size > 0) {
    // The body lives in the bytes http_internal_create allocated past the record, so it is freed
    // together with the record.
    r->requestData = (char*)r + sizeof(http_t);
    std::memcpy(r->requestData, body, size);
    r->requestDataSize = size;
  }
  return r;
}

}  // namespace

// ---- Internal steps ----------------------------------------------------------

http_t* http_internal_create(size_t bodySize, void* userData) {
  // Keeps sizeof(http_t) + bodySize from wrapping past SIZE_MAX.
  if (bodySize > SIZE_MAX - sizeof(http_t)) return nullptr;
  http_t* r = (http_t*)std::malloc(sizeof(http_t) + bodySize);
  if (!r) return nullptr;
  // Only the record itself is zeroed, not the trailing body bytes. reasonPhrase and contentType
  // point into the record's own buffers, so they stay valid as long as the record does.
  std::memset(r, 0, sizeof(http_t));
  r->status = HTTP_STATUS_PENDING;
  r->reasonPhrase = r->reasonBuffer;
  r->contentType = r->contentTypeBuffer;
  r->userData = userData;
  r->sock = INVALID_SOCKET;
  r->connectPending = 1;
  r->dataCapacity = HTTP_INITIAL_CAPACITY;
  r->data = (char*)std::malloc(HTTP_INITIAL_CAPACITY);
  if (!r->data) {
    std::free(r);
    return nullptr;
  }
  return r;
}

int http_internal_parse_url(const char* url, char* host, char* port, const char** path) {
  if (!url || std::strncmp(url, "http://", 7) != 0) return 0;
  const char* h = url + 7;
  size_t hostLen = std::strcspn(h, ":/");
  if (hostLen == 0 || hostLen > 255) return 0;
  const char* after = h + hostLen;
  std::memcpy(host, h, hostLen);
  host[hostLen] = 0;
  if (*after == ':') {
    const char* p = after + 1;
    size_t portLen = std::strcspn(p, "/");
    if (portLen > 15) return 0;
    std::memcpy(port, p, portLen);
    port[portLen] = 0;
    after = p + portLen;
  } else {
    std::strcpy(port, "80");
  }
  *path = after;
  return 1;
}

SOCKET http_internal_connect(const char* host, const char* port) {
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  // Only the first address getaddrinfo returns is tried; AF_UNSPEC lets it be either IPv4 or IPv6.
  hints.ai_flags = AI_PASSIVE;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* list = nullptr;
  if (getaddrinfo(host, port, &hints, &list) != 0 || !list) return INVALID_SOCKET;

  SOCKET s = socket(list->ai_family, list->ai_socktype, list->ai_protocol);
  // select() can only watch descriptors below FD_SETSIZE.
  bool ok = s != INVALID_SOCKET && s < FD_SETSIZE;
  unsigned long nonBlocking = 1;
  // The socket is made non-blocking before connect, so connect normally reports one of the
  // in-progress errors accepted below; http_process later reads the outcome from SO_ERROR.
  if (ok) ok = ioctlsocket(s, FIONBIO, &nonBlocking) == 0;
  if (ok && connect((int)s, list->ai_addr, list->ai_addrlen) != 0) {
    int err = WSAGetLastError();
    ok = err == WSAEWOULDBLOCK || err == WSAEINPROGRESS || err == WSAEALREADY;
  }
  freeaddrinfo(list);
  if (!ok) {
    if (s != INVALID_SOCKET) closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

// ---- Requests ----------------------------------------------------------------

http_t* http_get(const char* url, void* userData) {
  return startRequest("GET", url, nullptr, 0, userData);
}

http_t* http_post(const char* url, const void* body, size_t size, void* userData) {
  // A null body is replaced by a pointer to this byte, so startRequest's null check passes when
  // size is 0.
  static const char empty = 0;
  return startRequest("POST", url, body ? body : &empty, size, userData);
}

int http_process(http_t* r) {
  if (!r) return HTTP_STATUS_FAILED;
  // A finished request keeps returning its final status without touching the socket again.
  if (r->status != HTTP_STATUS_PENDING) return r->status;

  // Connecting: writable means the connect ended, SO_ERROR says how.
  if (r->connectPending) {
    // A non-blocking connect has ended once the socket turns writable, but success and failure
    // both look writable, so SO_ERROR decides. Once the connect is confirmed, the same call goes
    // on to send.
    int ready = socketReady(r->sock, true);
    if (ready < 0) {
      fail(r, std::strerror(errno));
      return r->status;
    }
    if (ready == 0) return r->status;
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt((int)r->sock, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    if (err != 0) {
      fail(r, std::strerror(err));
      return r->status;
    }
    r->connectPending = 0;
  }

  // Sending: request text then body, resuming where a partial send stopped.
  if (!r->requestSent) {
    const char* text = r->requestHeaderLarge ? r->requestHeaderLarge : r->requestHeader;
    // One counter covers both text and body, so it resumes a partial send in either part. Example:
    // with a 31-byte text, 40 bytes sent means the next send starts 9 bytes into the body.
    uint64_t textSize = std::strlen(text);
    uint64_t total = textSize + r->requestDataSize;
    while (r->requestSentSize < total) {
      const char* from;
      uint64_t left;
      if (r->requestSentSize < textSize) {
        from = text + r->requestSentSize;
        left = textSize - r->requestSentSize;
      } else {
        from = (const char*)r->requestData + (r->requestSentSize - textSize);
        left = total - r->requestSentSize;
      }
      ssize_t n = send((int)r->sock, from, (size_t)left, MT_SEND_FLAGS);
      if (n > 0) {
        r->requestSentSize += (uint64_t)n;
        continue;
      }
      int err = n < 0 ? WSAGetLastError() : 0;
      // A full send buffer or a signal leaves the request pending. A send that returns 0 fails
      // with "Send failed".
      if (err == WSAEWOULDBLOCK || err == WSAEINTR) return r->status;  // go on next call
      fail(r, n < 0 ? std::strerror(errno) : "Send failed");
      return r->status;
    }
    // The call that finishes sending returns without reading; receiving starts on the next call.
    r->requestSent = 1;
    return r->status;
  }

  // Receiving until the server closes the connection.
  for (;;) {
    // Reads whatever is available now, 4096 bytes at a time, until select reports nothing more. A
    // recv returning 0 (the server closed the connection) is the only way to completion.
    int ready = socketReady(r->sock, false);
    if (ready < 0) {
      fail(r, std::strerror(errno));
      return r->status;
    }
    if (ready == 0) return r->status;
    char chunk[4096];
    ssize_t n = recv((int)r->sock, chunk, sizeof chunk, 0);
    if (n < 0) {
      int err = WSAGetLastError();
      if (err == WSAEWOULDBLOCK || err == WSAEINTR) return r->status;
      fail(r, std::strerror(errno));
      return r->status;
    }
    if (n == 0) return parseResponse(r);
    // The +1 keeps room for the trailing NUL, so at most HTTP_MAX_RESPONSE - 1 bytes are accepted.
    // Example: capacity 65536, 65000 bytes held and 4096 new give need 69097, so capacity doubles
    // to 131072. need is used instead only when a single chunk outgrows the doubled size.
    uint64_t need = r->dataSize + (uint64_t)n + 1;
    if (need > HTTP_MAX_RESPONSE) {
      fail(r, "Response too large");
      return r->status;
    }
    if (need > r->dataCapacity) {
      uint64_t capacity = r->dataCapacity * 2 > need ? r->dataCapacity * 2 : need;
      char* grown = (char*)std::malloc((size_t)capacity);
      if (!grown) {
        fail(r, "Out of memory");
        return r->status;
      }
      std::memcpy(grown, r->data, (size_t)r->dataSize);
      std::free(r->data);
      r->data = grown;
      r->dataCapacity = capacity;
    }
    std::memcpy(r->data + r->dataSize, chunk, (size_t)n);
    r->dataSize += (uint64_t)n;
    r->data[r->dataSize] = 0;
  }
}

int http_release(http_t* r) {
  if (!r) return SOCKET_ERROR;
  // The socket is closed only if startRequest got as far as storing it; the final WSACleanup
  // matches this request's WSAStartup.
  if (r->sock != INVALID_SOCKET) closesocket(r->sock);
  std::free(r->requestHeaderLarge);
  std::free(r->data);
  std::free(r);
  return WSACleanup();
}
