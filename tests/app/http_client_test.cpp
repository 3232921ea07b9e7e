/*
 * Exercises the HTTP client: URL splitting, the fresh request record, and whole GET and POST
 * exchanges with a LocalHttpServer that records each request and answers with scripted bytes. Each
 * request is driven by calling http_process until it stops returning HTTP_STATUS_PENDING, read
 * through the record's fields, then freed with http_release. wsaStartCount is compared before and
 * after, so each start of the socket layer a request makes must be undone by its release or by its
 * failure. The status table uses the numbers 1 for a completed and 2 for a failed request.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "app/http_client.h"
#include "local_http_server.h"

using mt_test::LocalHttpServer;
using mt_test::ReplyScript;
using mt_test::replyInChunks;
using mt_test::replyOf;

namespace {

// Polls the request until it ends, 5 s at most; returns the final status
// (0 when it never ended).
int runToEnd(http_t* r) {
  // A stuck request cannot hang the test past the deadline; the 1 ms sleep keeps the loop from
  // spinning between polls.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status;
  while ((status = http_process(r)) == HTTP_STATUS_PENDING &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return status;
}

// responseSize leaves out the zero byte the client adds after the body, so the body is taken by
// size and zero bytes inside it are kept.
std::string body(const http_t* r) {
  return std::string((const char*)r->responseData, (size_t)r->responseSize);
}

}  // namespace

// ---- URL parsing -------------------------------------------------------------

TEST(HttpParseUrl, AcceptsAndSplits) {
  // The port is kept as text and is "80" when the URL has none; without a path the path is empty
  // rather than "/".
  struct Case { const char* url; const char* host; const char* port; const char* path; } cases[] = {
      {"http://example.org/a", "example.org", "80", "/a"},
      {"http://example.org:8080/a", "example.org", "8080", "/a"},
      {"http://example.org", "example.org", "80", ""},
      {"http://example.org:81", "example.org", "81", ""},
      {"http://127.0.0.1/download/x?y=1", "127.0.0.1", "80", "/download/x?y=1"},
  };
  for (const Case& c : cases) {
    char host[256], port[16];
    const char* path = nullptr;
    ASSERT_EQ(http_internal_parse_url(c.url, host, port, &path), 1) << c.url;
    EXPECT_STREQ(host, c.host) << c.url;
    EXPECT_STREQ(port, c.port) << c.url;
    EXPECT_STREQ(path, c.path) << c.url;
  }
}

TEST(HttpParseUrl, RefusesOtherSchemesAndOverlongParts) {
  // The buffers are 256 and 16 bytes, so 255 host characters and 15 port digits are the longest
  // that leave room for the terminating zero; one more is refused.
  std::string host255(255, 'h'), host256(256, 'h');
  std::string port15(15, '9'), port16(16, '9');
  struct Case { std::string url; int accepted; } cases[] = {
      {"https://example.org/a", 0},
      {"HTTP://example.org/a", 0},
      {"ftp://example.org", 0},
      {"http:/example.org", 0},
      {"http://", 0},
      {"http://" + host255 + "/a", 1},
      {"http://" + host256 + "/a", 0},
      {"http://h:" + port15 + "/a", 1},
      {"http://h:" + port16 + "/a", 0},
  };
  for (const Case& c : cases) {
    char host[256], port[16];
    const char* path = nullptr;
    EXPECT_EQ(http_internal_parse_url(c.url.c_str(), host, port, &path), c.accepted) << c.url;
  }
}

TEST(HttpCreate, StartsEmptyAndPending) {
  // word serves only as an address, to check that userData is stored as given.
  int word = 7;
  http_t* r = http_internal_create(0, &word);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->status, 0);
  EXPECT_EQ(r->statusCode, 0);
  EXPECT_EQ(r->connectPending, 1);
  EXPECT_EQ(r->requestSent, 0);
  // The receive buffer starts at 65536 bytes with nothing in it, and reasonPhrase points into the
  // record's own buffer, starting empty.
  EXPECT_EQ(r->dataCapacity, 65536u);
  EXPECT_EQ(r->dataSize, 0u);
  EXPECT_EQ(r->responseData, nullptr);
  EXPECT_EQ(r->userData, &word);
  EXPECT_EQ(r->reasonPhrase, r->reasonBuffer);
  EXPECT_STREQ(r->reasonPhrase, "");
  EXPECT_STREQ(r->contentType, "");
  // The create call alone starts no socket layer, while the release ends one, so this start keeps
  // the count even.
  WSAStartup(MAKEWORD(1, 0), nullptr);  // balanced by the release
  http_release(r);
}

// ---- Requests against a local server --------------------------------------------

TEST(HttpGet, CompletesWithContentTypeAndBody) {
  // There is no Content-Length; the server closes after the reply, and under HTTP/1.0 that close
  // ends the body.
  LocalHttpServer server(replyOf("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n59\n4.2.0"));
  int before = wsaStartCount();
  http_t* r = http_get(server.url("/download/morlaTessix_latest").c_str(), nullptr);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(runToEnd(r), HTTP_STATUS_COMPLETED);
  EXPECT_EQ(r->statusCode, 200);
  EXPECT_STREQ(r->reasonPhrase, "OK");
  EXPECT_STREQ(r->contentType, "text/plain");
  // Eight bytes: "59", a newline and "4.2.0".
  EXPECT_EQ(r->responseSize, 8u);
  EXPECT_EQ(body(r), "59\n4.2.0");
  // The zero after the body lets responseData be read as a C string.
  EXPECT_EQ(((const char*)r->responseData)[r->responseSize], 0);
  EXPECT_EQ(http_release(r), 0);
  // The request's start of the socket layer was undone by its release.
  EXPECT_EQ(wsaStartCount(), before);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The request is HTTP/1.0 with only a Host header carrying address and port, and no body.
  EXPECT_EQ(requests[0], "GET /download/morlaTessix_latest HTTP/1.0\r\nHost: 127.0.0.1:" +
                             std::to_string(server.port()) + "\r\n\r\n");
}

// Here 204 completes while 301 and 404 fail with code and reason kept; a header cut before its
// empty line, an empty reply, a line that is not HTTP or a code with a non-digit fail with
// statusCode 0. The lower-case content-type shows header names match without regard to case.
TEST(HttpGet, ResponsesEndAsThePartsOfTheStatusLineSay) {
  struct Case {
    const char* reply;
    int status, code;
    const char* reason;
    const char* contentType;
  } cases[] = {
      {"HTTP/1.0 404 Not Found\r\n\r\n", 2, 404, "Not Found", ""},
      {"HTTP/1.0 301 Moved Permanently\r\nLocation: /x\r\n\r\n", 2, 301, "Moved Permanently", ""},
      {"HTTP/1.0 204 No Content\r\ncontent-type: text/html\r\n\r\n", 1, 204, "No Content", "text/html"},
      // Closed before the empty line that ends the header.
      {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n", 2, 0, "", ""},
      {"", 2, 0, "", ""},
      {"garbage\r\n\r\n", 2, 0, "", ""},
      {"HTTP/1.0 2x0 OK\r\n\r\n", 2, 0, "", ""},
  };
  for (const Case& c : cases) {
    LocalHttpServer server(replyOf(c.reply));
    http_t* r = http_get(server.url("/a").c_str(), nullptr);
    ASSERT_NE(r, nullptr) << c.reply;
    EXPECT_EQ(runToEnd(r), c.status) << c.reply;
    EXPECT_EQ(r->statusCode, c.code) << c.reply;
    // The reason is compared only when a status line was parsed.
    if (c.code != 0) {
      EXPECT_STREQ(r->reasonPhrase, c.reason) << c.reply;
    }
    EXPECT_STREQ(r->contentType, c.contentType) << c.reply;
    http_release(r);
  }
}

TEST(HttpGet, SplitAndSlowRepliesAreJoined) {
  std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n58\n4.1.1";
  // Cuts the reply into 3-byte pieces with 5 ms before each, so header and body arrive spread over
  // many reads.
  LocalHttpServer server(replyInChunks(reply, 3, 5));
  http_t* r = http_get(server.url("/a").c_str(), nullptr);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(runToEnd(r), HTTP_STATUS_COMPLETED);
  EXPECT_EQ(body(r), "58\n4.1.1");
  EXPECT_STREQ(r->contentType, "text/plain");
  http_release(r);
}

// 70000 bytes exceed the 65536-byte start, and capacity is expected at 131072, twice the start.
TEST(HttpGet, ReplyOver64KiBGrowsTheBufferOnce) {
  std::string header = "HTTP/1.0 200 OK\r\n\r\n";
  std::string payload(70000 - header.size(), 'x');
  // A letter every 997 bytes makes a dropped or misplaced block change the content the comparison
  // sees.
  for (size_t i = 0; i < payload.size(); i += 997) payload[i] = (char)('a' + i % 26);
  // 4096-byte pieces with no pause fill the buffer over several reads.
  LocalHttpServer server(replyInChunks(header + payload, 4096, 0));
  http_t* r = http_get(server.url("/big").c_str(), nullptr);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(runToEnd(r), HTTP_STATUS_COMPLETED);
  // dataSize counts header and body, while the body compared below is the payload alone.
  EXPECT_EQ(r->dataSize, 70000u);
  EXPECT_EQ(r->dataCapacity, 131072u);
  EXPECT_EQ(body(r), payload);
  http_release(r);
}

TEST(HttpGet, LongPathGoesToTheHeapCopy) {
  LocalHttpServer server(replyOf("HTTP/1.0 200 OK\r\n\r\n"));
  std::string path = "/" + std::string(199, 'p');  // 200 characters
  // A 200-character path makes the request header too long for the buffer inside the record, so
  // requestHeaderLarge is set.
  http_t* r = http_get(server.url(path).c_str(), nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r->requestHeaderLarge, nullptr);
  ASSERT_EQ(runToEnd(r), HTTP_STATUS_COMPLETED);
  http_release(r);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  // Only the start of the request line is compared, so the whole long path must have been sent.
  EXPECT_EQ(requests[0].substr(0, 4 + path.size()), "GET " + path);

  // A short one stays in the record.
  LocalHttpServer server2(replyOf("HTTP/1.0 200 OK\r\n\r\n"));
  r = http_get(server2.url("/a").c_str(), nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->requestHeaderLarge, nullptr);
  // Released without polling: a request that never ran is freed the same way.
  http_release(r);
}

TEST(HttpGet, RefusedConnectionFailsAndNeverHangs) {
  int before = wsaStartCount();
  // The port was free a moment ago, so nothing listens there; http_get may return null at once
  // when the refusal comes during its connect.
  std::string url = "http://127.0.0.1:" + std::to_string(mt_test::unusedLocalPort()) + "/a";
  http_t* r = http_get(url.c_str(), nullptr);
  if (r) {  // the connect was in progress: the refusal shows on polling
    EXPECT_EQ(runToEnd(r), HTTP_STATUS_FAILED);
    EXPECT_EQ(r->statusCode, 0);
    EXPECT_STRNE(r->reasonPhrase, "");
    http_release(r);
  }
  // In both outcomes the socket layer count is back where it started.
  EXPECT_EQ(wsaStartCount(), before);
}

// An https URL, a port that is not a number and a null URL each give null at once and leave no
// start of the socket layer behind.
TEST(HttpGet, UnresolvableOrRefusedUrlsGiveNull) {
  int before = wsaStartCount();
  EXPECT_EQ(http_get("https://127.0.0.1/a", nullptr), nullptr);
  EXPECT_EQ(http_get("http://127.0.0.1:notaport/a", nullptr), nullptr);
  EXPECT_EQ(http_get(nullptr, nullptr), nullptr);
  EXPECT_EQ(wsaStartCount(), before);
}

TEST(HttpPost, SendsHeaderAndBody) {
  LocalHttpServer server(replyOf("HTTP/1.0 201 Created\r\n\r\nok"));
  const char payload[] = "a=1&b=2";
  // The size is passed apart from the data; 7 is the length of "a=1&b=2" without its terminating
  // zero.
  http_t* r = http_post(server.url("/form").c_str(), payload, 7, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->requestDataSize, 7u);
  ASSERT_EQ(runToEnd(r), HTTP_STATUS_COMPLETED);
  EXPECT_EQ(r->statusCode, 201);
  EXPECT_EQ(body(r), "ok");
  http_release(r);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  // A POST adds Content-Length and sends the body right after the empty line.
  EXPECT_EQ(requests[0], "POST /form HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                             "\r\nContent-Length: 7\r\n\r\na=1&b=2");
}

TEST(HttpPost, PartialSendsContinueWhereTheyStopped) {
  // Far more than the socket buffers hold, to a server that reads late: the
  // first sends stop part way and later steps must resume at the right byte.
  std::string payload(8 * 1024 * 1024, 0);
  // Each byte is derived from its index, so resuming at a wrong offset changes the content, not
  // only the length.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = (char)(i * 2654435761u >> 24);
  ReplyScript script = replyOf("HTTP/1.0 200 OK\r\n\r\n");
  // The server sleeps 200 ms before reading, so the client's socket buffers fill and its sends
  // stop part way.
  script.readDelayMs = 200;
  LocalHttpServer server(script);
  http_t* r = http_post(server.url("/upload").c_str(), payload.data(), payload.size(), nullptr);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(runToEnd(r), HTTP_STATUS_COMPLETED);
  http_release(r);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  size_t headerEnd = requests[0].find("\r\n\r\n");
  ASSERT_NE(headerEnd, std::string::npos);
  // The body is compared from just past the empty line; on a mismatch the message gives how many
  // body bytes arrived.
  EXPECT_TRUE(requests[0].compare(headerEnd + 4, std::string::npos, payload) == 0)
      << "body differs; received " << requests[0].size() - headerEnd - 4 << " bytes";
}

TEST(HttpPost, SendToAClosedPeerFailsWithoutSigpipe) {
  ReplyScript script;
  // The server closes each connection without reading, so the client's sends meet a closed peer.
  script.closeAtOnce = true;
  LocalHttpServer server(script);
  // 8 MiB leaves sends still pending when the close arrives.
  std::string payload(8 * 1024 * 1024, 'z');
  http_t* r = http_post(server.url("/upload").c_str(), payload.data(), payload.size(), nullptr);
  ASSERT_NE(r, nullptr);
  // Reaching the end at all shows no SIGPIPE killed the process.
  EXPECT_EQ(runToEnd(r), HTTP_STATUS_FAILED);
  http_release(r);
}

// A null request fails at once and its release returns SOCKET_ERROR; a request that has already
// failed keeps returning HTTP_STATUS_FAILED and its code on further polls.
TEST(HttpProcess, NullAndFinishedRequestsStayFinal) {
  EXPECT_EQ(http_process(nullptr), HTTP_STATUS_FAILED);
  EXPECT_EQ(http_release(nullptr), SOCKET_ERROR);
  LocalHttpServer server(replyOf("HTTP/1.0 404 Not Found\r\n\r\n"));
  http_t* r = http_get(server.url("/a").c_str(), nullptr);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(runToEnd(r), HTTP_STATUS_FAILED);
  EXPECT_EQ(http_process(r), HTTP_STATUS_FAILED);
  EXPECT_EQ(r->statusCode, 404);
  http_release(r);
}
