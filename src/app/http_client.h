// A small non-blocking HTTP/1.0 client (GET and POST), driven one step at a
// time by http_process. Its only user is the update check.
//
// A request's life: http_get / http_post start the socket library, parse the
// URL and start a non-blocking connect; each http_process call then confirms
// the connect, sends the request (continuing a partial send where it
// stopped), or reads what has arrived, never waiting in the sockets. When the
// server closes the connection the response is parsed. http_release ends it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/winsock.h"

// Size of the receive buffer at creation; it doubles as needed.
#define HTTP_INITIAL_CAPACITY 65536
// A response larger than this fails with the reason "Response too large".
#define HTTP_MAX_RESPONSE (64u * 1024u * 1024u)

enum { HTTP_STATUS_PENDING = 0, HTTP_STATUS_COMPLETED = 1, HTTP_STATUS_FAILED = 2 };

struct http_t {
  int status;           // 0 pending, 1 completed, 2 failed
  int statusCode;       // status code of the response, 0 until parsed
  char* reasonPhrase;   // points to reasonBuffer
  char* contentType;    // points to contentTypeBuffer
  uint64_t responseSize;  // bytes of the body
  void* responseData;     // first byte of the body inside data, null until completed
  void* userData;         // the caller's word, never used here
  SOCKET sock;            // the connected socket
  int connectPending;     // 1 until the non-blocking connect is confirmed
  int requestSent;        // 1 once the whole request has been sent
  char address[256];      // unused
  char requestHeader[256];     // the request text when it fits
  char* requestHeaderLarge;    // heap copy of a longer request text, else null
  void* requestData;           // the POST body, stored behind the record; null for GET
  uint64_t requestDataSize;    // bytes of the POST body
  uint64_t requestSentSize;    // bytes of request text + body sent so far
  char reasonBuffer[1024];     // reason phrase, or why the request failed
  char contentTypeBuffer[256]; // value of the Content-Type header line
  uint64_t dataSize;           // bytes received so far
  uint64_t dataCapacity;       // size of data
  char* data;                  // response header and body as received, NUL after the last byte
};

// Starts a GET of url ("http://host[:port][/path]"). Null when the socket
// library cannot start, the URL is refused, the host does not resolve or the
// connect cannot start (a refused connect may also show later, as status 2).
http_t* http_get(const char* url, void* userData);

// As http_get, but a POST of size bytes of body (copied).
http_t* http_post(const char* url, const void* body, size_t size, void* userData);

// Drives the request one step; returns its status: 0 call again, 1 completed
// (status code below 300), 2 failed (connect refused, send or receive error,
// malformed response, status code 300 or more). A null request gives 2.
int http_process(http_t* request);

// Closes the socket, frees the request and ends its use of the socket
// library; returns WSACleanup's result. A null request gives SOCKET_ERROR.
int http_release(http_t* request);

// Internal steps, exposed for the tests.
http_t* http_internal_create(size_t bodySize, void* userData);
// Splits url into host (at most 255 characters, host must hold 256), port
// text (at most 15, port must hold 16; "80" when absent) and *path (points
// into url, "" when there is none). Returns 1, or 0 when refused: not
// "http://" (exact case), an empty host, or a host or port too long.
int http_internal_parse_url(const char* url, char* host, char* port, const char** path);
// Resolves host:port and starts a non-blocking connect to the first address.
// Returns the socket, or INVALID_SOCKET (-1).
SOCKET http_internal_connect(const char* host, const char* port);
