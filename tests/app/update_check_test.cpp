/*
 * Tests updateCheck, which fetches a URL within a timeout in seconds, fills a printed buffer and a
 * shown buffer, and returns an UpdateOutcome. Each test serves a canned raw reply from a
 * LocalHttpServer, or a real python3 http.server, and compares the outcome and both texts. In the
 * expected results, bodies holding 58 and 4.1.1 mean the latest version, a higher number means a
 * newer one, and a lower number means a development build. The GUI test points the global
 * _updateAddress at the local server, runs cb_update while dialogs are closed, and then puts the
 * saved address back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/update_check.h"
#include "dialog_watcher.h"
#include "support/gl_window.h"
#include "local_http_server.h"
#include "support/paths.h"

using mt_test::LocalHttpServer;
using mt_test::ReplyScript;
using mt_test::replyOf;

namespace {

// Bundles the outcome with std::string copies of the two buffers that check filled.
struct Result {
  UpdateOutcome outcome;
  std::string printed, shown;
};

// Both buffers are read up to their first NUL, so they must hold terminated text once updateCheck
// returns.
Result check(const std::string& url, double timeout = 5.0) {
  char printed[1024], shown[1024];
  UpdateOutcome o = updateCheck(url.c_str(), timeout, printed, sizeof printed, shown, sizeof shown);
  return {o, printed, shown};
}

// Builds a complete HTTP/1.0 response; the body follows the blank line as raw text.
std::string ok(const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
}

}  // namespace

// HTTP errors leave the shown text empty, whereas unreadable bodies show their message without a
// trailing newline. A number too large for an int also counts as unreadable.
TEST(UpdateCheck, ReportsEachReply) {
  struct Case {
    std::string reply;
    UpdateOutcome outcome;
    std::string printed, shown;
  } cases[] = {
      {ok("59\n4.2.0"), UPDATE_NEWER_AVAILABLE,
       "A new version of morlaTessix (4.2.0) is available at https://morlatessix.org\n"
       "It is strongly recommended to always use the latest version.\n",
       "A new version of morlaTessix (4.2.0) is available at https://morlatessix.org\n"
       "It is strongly recommended to always use the latest version.\n"},
      {ok("58\n4.1.1"), UPDATE_LATEST, "You are using the latest version of morlaTessix (4.1.1)\n",
       "You are using the latest version of morlaTessix (4.1.1)\n"},
      {ok("57\n4.1.0"), UPDATE_DEVELOPMENT,
       "You are using morlaTessix v4.1.1 (development build)\nLast public release is v4.1.0",
       "You are using morlaTessix v4.1.1 (development build)\nLast public release is v4.1.0"},
      {"HTTP/1.0 404 Not Found\r\n\r\n", UPDATE_FAILED, "HTTP request failed (404): Not Found.\n", ""},
      {"HTTP/1.0 500 Internal Server Error\r\n\r\n", UPDATE_FAILED,
       "HTTP request failed (500): Internal Server Error.\n", ""},
      // Bodies that do not hold "%i\n%s".
      {ok(""), UPDATE_UNREADABLE, "The update server's reply could not be read.\n",
       "The update server's reply could not be read."},
      {ok("fifty\n4.2.0"), UPDATE_UNREADABLE, "The update server's reply could not be read.\n",
       "The update server's reply could not be read."},
      {ok("59\n"), UPDATE_UNREADABLE, "The update server's reply could not be read.\n",
       "The update server's reply could not be read."},
      {ok("99999999999999999999\n4.2.0"), UPDATE_UNREADABLE,
       "The update server's reply could not be read.\n", "The update server's reply could not be read."},
      // A version name longer than 255 characters is refused, not overflowed.
      {ok("59\n" + std::string(300, 'v')), UPDATE_UNREADABLE,
       "The update server's reply could not be read.\n", "The update server's reply could not be read."},
  };
  // Each case starts its own server, so no reply is left over for the next case.
  for (const Case& c : cases) {
    LocalHttpServer server(replyOf(c.reply));
    Result r = check(server.url("/download/morlaTessix_latest"));
    EXPECT_EQ(r.outcome, c.outcome) << c.reply;
    EXPECT_EQ(r.printed, c.printed) << c.reply;
    EXPECT_EQ(r.shown, c.shown) << c.reply;
  }
}

// An https URL and a non-numeric port both stop before any request is made; the printed text is
// the shown text plus a newline.
TEST(UpdateCheck, InvalidRequestWhenNoRequestCanBeMade) {
  const char* msg = "Invalid request. Update server may not be available.";
  for (std::string url : {std::string("https://morlatessix.org/download/morlaTessix_latest"),
                          std::string("http://127.0.0.1:notaport/x")}) {
    Result r = check(url);
    EXPECT_EQ(r.outcome, UPDATE_INVALID_REQUEST) << url;
    EXPECT_EQ(r.shown, msg);
    EXPECT_EQ(r.printed, std::string(msg) + "\n");
  }
}

// Nothing listens on the unused port, so the connection is refused.
TEST(UpdateCheck, RefusedConnectionFails) {
  Result r = check("http://127.0.0.1:" + std::to_string(mt_test::unusedLocalPort()) +
                   "/download/morlaTessix_latest");
  // Refused at once (no request) or on the first poll (request failed).
  if (r.outcome == UPDATE_INVALID_REQUEST) {
    EXPECT_EQ(r.printed, "Invalid request. Update server may not be available.\n");
  } else {
    // Any failure that happens before an HTTP status arrives is reported with code 0.
    EXPECT_EQ(r.outcome, UPDATE_FAILED);
    // rfind with position 0 is a prefix test: it returns 0 only when the text starts with the
    // prefix.
    EXPECT_EQ(r.printed.rfind("HTTP request failed (0): ", 0), 0u) << r.printed;
  }
}

// holdOpen sends the whole reply but never closes the connection, so the check can end only
// through its 0.3 s timeout. The timeout value is echoed in the message.
TEST(UpdateCheck, ServerThatNeverClosesEndsAfterTheTimeout) {
  ReplyScript script = replyOf(ok("59\n4.2.0"));
  script.holdOpen = true;
  LocalHttpServer server(script);
  auto start = std::chrono::steady_clock::now();
  Result r = check(server.url("/download/morlaTessix_latest"), 0.3);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.outcome, UPDATE_FAILED);
  EXPECT_EQ(r.printed, "HTTP request failed (0): No reply within 0.3 s.\n");
  EXPECT_LT(took, 5.0);  // bounded, not a timing measurement
  server.stop();
}

// mkdir fails quietly when the folder is left over from an earlier run. The file is rewritten each
// time.
TEST(UpdateCheck, AgainstPythonHttpServer) {
  std::string dir = mt_test::binaryDir() + "/update_server_root";
  mkdir(dir.c_str(), 0755);
  mkdir((dir + "/download").c_str(), 0755);
  std::ofstream(dir + "/download/morlaTessix_latest") << "59\n4.2.0";
  mt_test::PythonHttpServer server(dir);
  // Port 0 means the python3 server could not start.
  if (server.port() == 0) GTEST_FAIL() << "python3 -m http.server could not start";
  std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  Result r = check(base + "/download/morlaTessix_latest");
  EXPECT_EQ(r.outcome, UPDATE_NEWER_AVAILABLE) << r.printed;
  // A path with no file behind it makes the python3 server answer 404.
  r = check(base + "/download/missing");
  EXPECT_EQ(r.outcome, UPDATE_FAILED);
  EXPECT_EQ(r.printed.rfind("HTTP request failed (404): ", 0), 0u) << r.printed;
}

// Copies 256 bytes of _updateAddress, so that array must be at least that large. It is restored
// after the callback so that later code sees the original address. closeDialogsDuring returns the
// text of the dialogs it closed.
TEST(UpdateCheckGui, CallbackShowsTheAlert) {
  MT_REQUIRE_DISPLAY();
  LocalHttpServer server(replyOf(ok("58\n4.1.1")));
  char saved[256];
  std::memcpy(saved, _updateAddress, sizeof saved);
  std::snprintf(_updateAddress, sizeof _updateAddress, "%s",
                server.url("/download/morlaTessix_latest").c_str());
  std::string seen = mt_test::closeDialogsDuring([] { cb_update(nullptr, nullptr); });
  std::memcpy(_updateAddress, saved, sizeof saved);
  EXPECT_NE(seen.find("You are using the latest version of morlaTessix (4.1.1)"), std::string::npos)
      << seen;
}
