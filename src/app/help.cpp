// The "Help" menu; see help.h.
#include "app/help.h"

#include <FL/Fl.H>
#include <FL/filename.H>
#include <FL/fl_ask.H>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/version.h"
#include "geometry/helpers.h"
#include "scene/scene_hooks.h"

void aboutText(char* out, size_t outSize) {
  std::snprintf(out, outSize, "morlaTessix %s - %s\n%s\n\n%s", MT_VERSION, MT_RELEASE_DATE, "",
                MT_WEB_ADDRESS);
}

int manualAddress(const char* absolutePath, char* out, size_t outSize) {
  static const char hex[] = "0123456789ABCDEF";
  static const char prefix[] = "file://";
  if (outSize < sizeof prefix) {
    if (outSize > 0) out[0] = 0;
    return 0;
  }
  size_t n = sizeof prefix - 1;
  std::memcpy(out, prefix, n);
  for (const unsigned char* p = (const unsigned char*)absolutePath; *p; ++p) {
    unsigned char c = *p;
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    size_t need = keep ? 1 : 3;
    if (n + need + 1 > outSize) {
      out[0] = 0;
      return 0;
    }
    if (keep) {
      out[n++] = (char)c;
    } else {
      out[n++] = '%';
      out[n++] = hex[c >> 4];
      out[n++] = hex[c & 15];
    }
  }
  out[n] = 0;
  return 1;
}

void cb_about(Fl_Widget*, void*) {
  char text[256];
  aboutText(text, sizeof text);
  showMessage(text);
}

// ---- Opening the manual ---------------------------------------------------------

extern char** environ;

namespace {

// The desktop's opener started for the manual, watched until it ends: it
// finds the program for PDF files and either hands the file over and ends,
// or runs that program itself and ends with it. An opener that ends with a
// failure found no program for the file, which the user is told.
struct openerWatch {
  pid_t pid = 0;
  std::string manual;
};
openerWatch watched;

const double kOpenerPoll = 0.2;  // seconds between looks at the opener

// True when `name` is an executable file in one of PATH's directories.
bool inPath(const char* name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string dirs = path;
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// True while the watched opener runs; once it has ended, tells the user when
// it failed and stops watching.
bool openerStillRunning() {
  if (watched.pid <= 0) return false;
  int status = 0;
  pid_t done = waitpid(watched.pid, &status, WNOHANG);
  if (done == 0) return true;  // the viewer it started may still be open
  watched.pid = 0;
  if (done > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
    showAlertf(
        "Error: no program could open the user manual %.400s.\n"
        "Open it with a PDF reader of your choice.",
        watched.manual.c_str());
  return false;
}

void pollOpener(void*) {
  if (openerStillRunning()) Fl::repeat_timeout(kOpenerPoll, pollOpener);
}

}  // namespace

bool manualOpenerRunning() { return watched.pid > 0; }

void cb_manual(Fl_Widget*, void*) {
  char path[512], address[512], reason[512];
  reason[0] = 0;
  fl_filename_absolute(path, sizeof path, MT_MANUAL_FILE);
  if (!file_exists(path)) {
    std::snprintf(reason, sizeof reason, "the user manual %.440s was not found", path);
  } else if (!manualAddress(path, address, sizeof address)) {
    std::snprintf(reason, sizeof reason, "the path of the user manual is too long: %.400s", path);
  } else if (openerStillRunning()) {
    return;  // the opener asked for before is still at work
  } else if (inPath("xdg-open")) {
    char opener[] = "xdg-open";
    char* argv[] = {opener, address, nullptr};
    pid_t pid = 0;
    int error = posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ);
    if (error == 0) {
      watched.pid = pid;
      watched.manual = path;
      Fl::remove_timeout(pollOpener);
      Fl::add_timeout(kOpenerPoll, pollOpener);
      return;
    }
    std::snprintf(reason, sizeof reason, "xdg-open cannot be started: %s", std::strerror(error));
  } else if (fl_open_uri(address, reason, sizeof reason)) {
    return;
  }
  showAlertf("Error: %s", reason);
}
