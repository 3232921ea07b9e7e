// The update check; see update_check.h.
#include "app/update_check.h"

#include <FL/fl_ask.H>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/http_client.h"
#include "app/version.h"
#include "scene/scene_hooks.h"

// Default address of the update server's reply, held in a writable 256-byte buffer; cb_update
// reads it again at every check.
char _updateAddress[256] = "http://morlatessix.org/download/morlaTessix_latest";
double _updateTimeout = 10.0;

namespace {

// Reads "%i\n%s" from body: a build number (with the prefix rules of %i)
// then, after white space, a version name of 1 to 255 non-blank characters.
// Returns 0 when the body does not hold both or a value is out of range.
int readLatest(const char* body, int* build, char* name, size_t nameSize) {
  // Example: the body "1234\nv2.1" gives build 1234 and name "v2.1". Leading white space is
  // skipped first.
  const char* p = body;
  while (std::isspace((unsigned char)*p)) ++p;
  char* end = nullptr;
  errno = 0;
  // Base 0 follows the prefix rules of %i: "0x10" reads as 16, "010" as 8 and "10" as 10.
  long value = std::strtol(p, &end, 0);
  // ERANGE catches overflow of long. The INT bounds are checked as well because long can be wider
  // than int.
  if (end == p || errno == ERANGE || value > INT_MAX || value < INT_MIN) return 0;
  p = end;
  while (std::isspace((unsigned char)*p)) ++p;
  size_t len = 0;
  while (p[len] && !std::isspace((unsigned char)p[len])) ++len;
  // len must stay below nameSize so the terminator fits; with the 256-byte buffer the longest name
  // is 255 characters.
  if (len == 0 || len >= nameSize || len > 255) return 0;
  std::memcpy(name, p, len);
  name[len] = 0;
  *build = (int)value;
  return 1;
}

}  // namespace

UpdateOutcome updateCheck(const char* url, double timeoutSeconds, char* printed,
                          size_t printedSize, char* shown, size_t shownSize) {
  // Both texts are emptied first. A failed request writes only printed, so shown stays empty and
  // cb_update shows no alert.
  printed[0] = 0;
  shown[0] = 0;
  http_t* request = http_get(url, nullptr);
  if (!request) {
    std::snprintf(shown, shownSize, "Invalid request. Update server may not be available.");
    std::snprintf(printed, printedSize, "%s\n", shown);
    return UPDATE_INVALID_REQUEST;
  }

  // Poll until the request ends, for at most timeoutSeconds.
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(timeoutSeconds > 0 ? timeoutSeconds : 0));
  // A negative timeout was clamped to zero above, so the first pending poll already reaches the
  // deadline.
  int status;
  while ((status = http_process(request)) == HTTP_STATUS_PENDING) {
    if (std::chrono::steady_clock::now() >= deadline) {
      // The request is marked failed and the reason is written into its own buffer, so the failure
      // branch below reports a timeout like any other failure.
      request->status = HTTP_STATUS_FAILED;
      std::snprintf(request->reasonBuffer, sizeof request->reasonBuffer, "No reply within %g s",
                    timeoutSeconds);
      status = HTTP_STATUS_FAILED;
      break;
    }
    // Sleeping 1 ms between polls keeps the loop from spinning a core while it waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  if (status == HTTP_STATUS_FAILED) {
    std::snprintf(printed, printedSize, "HTTP request failed (%d): %s.\n", request->statusCode,
                  request->reasonPhrase);
    http_release(request);
    return UPDATE_FAILED;
  }

  int build = 0;
  char name[256];
  // The reply is parsed before the request is released; the name is copied into the local buffer,
  // so it outlives the release.
  int ok = readLatest((const char*)request->responseData, &build, name, sizeof name);
  http_release(request);
  if (!ok) {
    std::snprintf(shown, shownSize, "The update server's reply could not be read.");
    std::snprintf(printed, printedSize, "%s\n", shown);
    return UPDATE_UNREADABLE;
  }
  // A server build above MT_BUILD_NUMBER is newer, an equal one is the latest, and a lower one
  // means this is a development build.
  if (build > MT_BUILD_NUMBER) {
    std::snprintf(printed, printedSize,
                  "A new version of morlaTessix (%s) is available at " MT_WEB_ADDRESS "\n"
                  "It is strongly recommended to always use the latest version.\n",
                  name);
    std::snprintf(shown, shownSize, "%s", printed);
    return UPDATE_NEWER_AVAILABLE;
  }
  if (build == MT_BUILD_NUMBER) {
    std::snprintf(printed, printedSize, "You are using the latest version of morlaTessix (%s)\n",
                  MT_VERSION);
    std::snprintf(shown, shownSize, "%s", printed);
    return UPDATE_LATEST;
  }
  std::snprintf(printed, printedSize,
                "You are using morlaTessix v%s (development build)\nLast public release is v%s",
                MT_VERSION, name);
  std::snprintf(shown, shownSize, "%s", printed);
  return UPDATE_DEVELOPMENT;
}

void cb_update(Fl_Widget*, void*) {
  char printed[1024], shown[1024];
  updateCheck(_updateAddress, _updateTimeout, printed, sizeof printed, shown, sizeof shown);
  std::fputs(printed, stdout);
  std::fflush(stdout);
  // An empty shown means no alert, which is only the UPDATE_FAILED case.
  if (shown[0]) showAlert(shown);
}
