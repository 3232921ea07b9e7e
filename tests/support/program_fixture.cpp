#include "support/program_fixture.h"

#include <cjson/cJSON.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/paths.h"

namespace fs = std::filesystem;

namespace mt_test {

namespace {

// An octahedron of radius 1 km, facets turned outwards.
const char kOctahedron[] =
    "v 1 0 0\nv -1 0 0\nv 0 1 0\nv 0 -1 0\nv 0 0 1\nv 0 0 -1\n"
    "f 1 3 5\nf 3 2 5\nf 2 4 5\nf 4 1 5\n"
    "f 3 1 6\nf 2 3 6\nf 4 2 6\nf 1 4 6\n";

// Requests on windows that went meanwhile (a box closed between the listing
// and the look at it) fail with BadWindow or BadMatch: that is an answer
// ("gone"), not a reason to end the test program as Xlib's default handler
// does.
int xErrorCount = 0;
int countXError(Display*, XErrorEvent*) {
  ++xErrorCount;
  return 0;
}

}  // namespace

void ProgramFixture::SetUp() {
  temp_ = std::make_unique<tempDir>("e2e");
  ASSERT_FALSE(temp_->path().empty()) << "cannot create a temporary directory";
  ASSERT_TRUE(temp_->makeDir("work"));
  workDir_ = *temp_ / "work";

  x_ = std::make_unique<xServer>();
  std::string error;
  ASSERT_TRUE(x_->start(&error, 20.0, serverDpi_)) << error;
  XSetErrorHandler(countXError);
  // The server reported that it accepts clients; a loaded machine may still
  // refuse a connection for a moment.
  for (double end = deadlineAfter(kWait); !display_ && monotonicSeconds() < end;) {
    display_ = XOpenDisplay(x_->display().c_str());
    if (!display_) sleepSeconds(0.1);
  }
  ASSERT_NE(display_, nullptr) << "cannot open " << x_->display();
  rootWindow_ = DefaultRootWindow(display_);
}

void ProgramFixture::TearDown() {
  program_.kill();
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  x_.reset();
  temp_.reset();
}

// ---- The working directory --------------------------------------------------

void ProgramFixture::makeDir(const std::string& rel) {
  ASSERT_TRUE(temp_->makeDir("work/" + rel)) << "cannot create " << rel;
}

void ProgramFixture::writeFile(const std::string& rel, const std::string& content) {
  ASSERT_TRUE(temp_->write("work/" + rel, content)) << "cannot write " << rel;
}

std::string ProgramFixture::readFile(const std::string& rel) {
  bool ok = false;
  std::string text = readWholeFile(workPath(rel), &ok);
  EXPECT_TRUE(ok) << "cannot read " << rel;
  return text;
}

bool ProgramFixture::fileExists(const std::string& rel) const {
  struct stat st;
  return stat(workPath(rel).c_str(), &st) == 0;
}

namespace {

// `text` as a JSON string, quotes included (a folder name may hold '"' or '\\').
std::string jsonString(const std::string& text) {
  cJSON* value = cJSON_CreateString(text.c_str());
  char* printed = cJSON_PrintUnformatted(value);
  std::string out = printed ? printed : "\"\"";
  cJSON_free(printed);
  cJSON_Delete(value);
  return out;
}

}  // namespace

void ProgramFixture::writeMissionPackage(const std::string& rel, const std::string& missionName) {
  std::string dir = fs::path(rel).parent_path().string();
  std::string shape = (dir.empty() ? "" : dir + "/") + "octahedron.obj";
  writeFile(shape, kOctahedron);
  std::ostringstream json;
  json << "{\n"
       << "  \"mission\": " << jsonString(missionName) << ",\n"
       << "  \"objects\": [ { \"shape\": " << jsonString(shape)
       << ", \"SPICE_name\": \"TEST_BODY\", \"SPICE_fixedFrame\": \"TEST_FIXED\" } ],\n"
       << "  \"spacecraft\": {\n"
       << "    \"SPICE_spacecraftName\": \"TEST_SC\",\n"
       << "    \"SPICE_spacecraftFrame\": \"TEST_SC_FRAME\",\n"
       << "    \"SPICE_metaKernel\": " << jsonString((dir.empty() ? "" : dir + "/") + "no_kernel.tm") << ",\n"
       << "    \"instruments\": [ { \"SPICE_name\": \"TEST_CAM\", \"displayName\": \"Camera\",\n"
       << "      \"imWidth\": 512, \"imHeight\": 512, \"IFOV\": 0.0001,\n"
       << "      \"camBoresight\": [0, 0, 1], \"camUp\": [0, 1, 0], \"camRight\": [-1, 0, 0] } ]\n"
       << "  },\n"
       << "  \"defaultTime\": \"2016-01-01T00:00:00\",\n"
       << "  \"defaultMovieStartTime\": \"2016-01-01T00:00:00\",\n"
       << "  \"defaultMovieEndTime\": \"2016-01-02T00:00:00\",\n"
       << "  \"defaultMovieStep\": 3600\n"
       << "}\n";
  writeFile(rel, json.str());
}

void ProgramFixture::writeConfig(const std::string& missionPath) {
  writeFile("morlaTessixConfig.json",
            "{\n    \"_comments\": \"configuration file for morlaTessix, do not edit\",\n"
            "    \"mission\": \"" + missionPath + "\"\n}\n");
}

bool ProgramFixture::waitForFileContent(const std::string& rel, const std::string& content,
                                        double timeout) {
  double end = deadlineAfter(timeout);
  do {
    bool ok = false;
    if (readWholeFile(workPath(rel), &ok) == content && ok) return true;
    sleepSeconds(0.05);
  } while (monotonicSeconds() < end);
  return false;
}

// ---- The program --------------------------------------------------------------

void ProgramFixture::startProgram(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {programPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string error;
  ASSERT_TRUE(program_.start(argv, x_->clientEnvironment(), workDir_, *temp_ / "stdout.txt",
                             *temp_ / "stderr.txt", &error))
      << error;
}

void ProgramFixture::startCommand(const std::vector<std::string>& argv,
                                  const std::vector<std::string>& extraEnv) {
  // An added variable replaces one of the same name (the first one counts).
  std::vector<std::string> env;
  for (const std::string& e : x_->clientEnvironment()) {
    bool replaced = false;
    for (const std::string& x : extraEnv) replaced |= e.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
    if (!replaced) env.push_back(e);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::string error;
  ASSERT_TRUE(program_.start(argv, env, workDir_, *temp_ / "stdout.txt", *temp_ / "stderr.txt", &error))
      << error;
}

int ProgramFixture::waitForExit(double timeout) {
  int status = -1;
  if (program_.wait(timeout, &status)) return status;
  ADD_FAILURE() << "the program did not end within " << timeout << " s; killed.\nstdout:\n"
                << programStdout() << "\nstderr:\n" << programStderr();
  program_.kill();
  return -1;
}

std::string ProgramFixture::programStdout() {
  return readWholeFile(*temp_ / "stdout.txt");
}

std::string ProgramFixture::programStderr() {
  return readWholeFile(*temp_ / "stderr.txt");
}

// ---- Windows and input ----------------------------------------------------------

toolResult ProgramFixture::runOnDisplay(const std::vector<std::string>& argv) {
  return runTool(argv, x_->clientEnvironment(), kWait);
}

toolResult ProgramFixture::xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runOnDisplay(argv);
}

std::vector<unsigned char> ProgramFixture::windowPixels(unsigned long window, int* width,
                                                        int* height) {
  std::vector<unsigned char> rgb;
  *width = *height = 0;
  Display* d = XOpenDisplay(x_->display().c_str());
  if (d == nullptr) return rgb;
  XWindowAttributes a;
  if (XGetWindowAttributes(d, window, &a) && a.map_state == IsViewable) {
    XImage* image = XGetImage(d, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (image != nullptr) {
      *width = a.width;
      *height = a.height;
      rgb.resize(static_cast<size_t>(a.width) * a.height * 3);
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
          unsigned long p = XGetPixel(image, x, y);  // 24-bit TrueColor screen
          unsigned char* out = &rgb[(static_cast<size_t>(y) * a.width + x) * 3];
          out[0] = (p >> 16) & 0xff;
          out[1] = (p >> 8) & 0xff;
          out[2] = p & 0xff;
        }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(d);
  return rgb;
}

void ProgramFixture::sendCloseRequest(unsigned long window) {
  Display* d = XOpenDisplay(x_->display().c_str());
  ASSERT_NE(d, nullptr) << "cannot open " << x_->display();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
}

std::vector<unsigned long> ProgramFixture::visibleWindows() {
  std::vector<unsigned long> ids;
  if (!display_) return ids;
  // The children of the root only, so that subwindows (the GL view) are left
  // out; bottom to top.
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(display_, rootWindow_, &root, &parent, &children, &n)) return ids;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable)
      ids.push_back(children[i]);
  }
  if (children) XFree(children);
  return ids;
}

std::string ProgramFixture::windowName(unsigned long window) {
  std::string name;
  XTextProperty p{};
  if (display_ && XGetWMName(display_, window, &p) && p.value) {
    name.assign(reinterpret_cast<const char*>(p.value), p.nitems);
    XFree(p.value);
  }
  return name;
}

bool ProgramFixture::isMenuWindow(unsigned long window) {
  XWindowAttributes a;
  return display_ && XGetWindowAttributes(display_, window, &a) && a.override_redirect;
}

bool ProgramFixture::windowGone(unsigned long window) {
  XWindowAttributes a;
  return !display_ || !XGetWindowAttributes(display_, window, &a) || a.map_state != IsViewable;
}

bool ProgramFixture::focusWindow(unsigned long window) {
  // No window manager: the focus is given directly to the window.
  if (windowGone(window)) return false;
  int errors = xErrorCount;
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
  if (xErrorCount != errors) return false;  // unmapped meanwhile
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus == window;
}

bool ProgramFixture::windowGeometry(unsigned long window, int* x, int* y, int* w, int* h) {
  toolResult r = xdotool({"getwindowgeometry", "--shell", std::to_string(window)});
  if (r.status != 0) return false;
  std::istringstream lines(r.out);
  std::string line;
  int found = 0;
  while (std::getline(lines, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") *x = value, ++found;
    if (key == "Y") *y = value, ++found;
    if (key == "WIDTH") *w = value, ++found;
    if (key == "HEIGHT") *h = value, ++found;
  }
  return found == 4;
}

unsigned long ProgramFixture::waitForMainWindow(double timeout, bool answerMessageBoxes) {
  double end = deadlineAfter(timeout);
  while (monotonicSeconds() < end) {
    if (answerMessageBoxes) {
      for (unsigned long id : visibleWindows())
        if (windowName(id).empty() && !isMenuWindow(id)) pressKeys(id, {"Return"});
    }
    static const std::regex title("^morlaTessix [0-9.]+$");
    for (unsigned long id : visibleWindows())
      if (std::regex_search(windowName(id), title)) return id;
    if (!program_.running()) break;
    sleepSeconds(0.05);
  }
  ADD_FAILURE() << "the main window did not show up\nstdout:\n"
                << programStdout() << "\nstderr:\n" << programStderr();
  return 0;
}

unsigned long ProgramFixture::waitForDialog(double timeout) {
  double end = deadlineAfter(timeout);
  while (monotonicSeconds() < end) {
    for (unsigned long id : visibleWindows()) {
      // Message boxes are the untitled top-level windows other than menus;
      // the main window has a title.
      if (windowName(id).empty() && !isMenuWindow(id)) return id;
    }
    if (!program_.running()) break;
    sleepSeconds(0.05);
  }
  ADD_FAILURE() << "no message box showed up\nstdout:\n"
                << programStdout() << "\nstderr:\n" << programStderr();
  return 0;
}

int ProgramFixture::answerMessageBoxesUntilExit(double timeout) {
  double end = deadlineAfter(timeout);
  while (program_.running() && monotonicSeconds() < end) {
    for (unsigned long id : visibleWindows()) {
      std::string name = windowName(id);
      if (name.empty() && !isMenuWindow(id)) {
        pressKeys(id, {"Return"});
      } else if (name.rfind("morlaTessix", 0) == 0) {
        ADD_FAILURE() << "the main window showed up: " << name;
      }
    }
    sleepSeconds(0.1);
  }
  return waitForExit(std::max(0.0, end - monotonicSeconds()));
}

bool ProgramFixture::answerMessageBoxesUntilNoneShown(double timeout) {
  double end = deadlineAfter(timeout);
  while (monotonicSeconds() < end) {
    bool shown = false;
    for (unsigned long id : visibleWindows()) {
      if (windowName(id).empty() && !isMenuWindow(id)) {
        shown = true;
        pressKeys(id, {"Return"});
      }
    }
    if (!shown) return true;
    sleepSeconds(0.1);
  }
  ADD_FAILURE() << "message boxes stay open";
  return false;
}

void ProgramFixture::pressKeys(unsigned long window, const std::vector<std::string>& keys) {
  if (keys.empty() || !focusWindow(window)) return;
  std::vector<std::string> args = {"key", "--delay", "50"};
  args.insert(args.end(), keys.begin(), keys.end());
  xdotool(args);
  // A message box closed by its key (the main window has a title).
  bool closing = std::find_if(keys.begin(), keys.end(), [](const std::string& k) {
                   return k == "Return" || k == "Escape" || k == "KP_Enter";
                 }) != keys.end();
  if (closing && windowName(window).empty()) waitUntilGone(window, 2.0);
}

bool ProgramFixture::waitUntilGone(unsigned long window, double timeout) {
  // Until the box is gone the program ignores keys sent to its other windows.
  // The toolkit destroys a box's window when it hides it: the next box, even
  // in the same dialog, is a window of its own.
  double end = deadlineAfter(timeout);
  while (!windowGone(window)) {
    if (monotonicSeconds() >= end) return false;
    sleepSeconds(0.02);
  }
  return true;
}

bool ProgramFixture::answerDialog(unsigned long dialog, const std::vector<std::string>& keys,
                                  double timeout) {
  if (!focusWindow(dialog)) {
    ADD_FAILURE() << "the message box " << dialog << " cannot take the keyboard focus";
    return false;
  }
  std::vector<std::string> args = {"key", "--delay", "50"};
  args.insert(args.end(), keys.begin(), keys.end());
  xdotool(args);
  if (waitUntilGone(dialog, timeout)) return true;
  ADD_FAILURE() << "the message box " << dialog << " stays open after the keys";
  return false;
}

void ProgramFixture::click(unsigned long window, int x, int y) {
  // No --sync: it waits for a motion that never comes when the pointer is
  // already there. The server handles the move before the click anyway.
  xdotool({"mousemove", "--window", std::to_string(window), std::to_string(x),
           std::to_string(y)});
  xdotool({"click", "1"});
}

bool ProgramFixture::waitForUntitledWindows(size_t count, double timeout) {
  return waitForUntitledWindowCount([count](size_t n) { return n >= count; }, timeout);
}

bool ProgramFixture::waitForUntitledWindowCount(const std::function<bool(size_t)>& wanted,
                                                double timeout) {
  double end = deadlineAfter(timeout);
  do {
    size_t untitled = 0;
    for (unsigned long id : visibleWindows())
      if (windowName(id).empty()) ++untitled;
    if (wanted(untitled)) return true;
    sleepSeconds(0.05);
  } while (monotonicSeconds() < end);
  return false;
}

bool ProgramFixture::keyboardGrabbed() {
  Display* d = XOpenDisplay(x_->display().c_str());
  if (d == nullptr) return false;
  // A grab of our own fails with AlreadyGrabbed while another client holds
  // one; when it succeeds it is released at once.
  int status = XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync,
                             CurrentTime);
  if (status == GrabSuccess) XUngrabKeyboard(d, CurrentTime);
  XCloseDisplay(d);
  return status == AlreadyGrabbed;
}

bool ProgramFixture::waitForKeyboardGrab(bool grabbed, double timeout) {
  double end = deadlineAfter(timeout);
  do {
    if (keyboardGrabbed() == grabbed) return true;
    sleepSeconds(0.05);
  } while (monotonicSeconds() < end);
  return false;
}

int ProgramFixture::escapeUntilExit(unsigned long window) {
  int status = -1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    pressKeys(window, {"Escape"});
    if (endedWithin(2.0, &status)) return status;
  }
  return waitForExit();
}

void ProgramFixture::chooseMissionItem(unsigned long mainWindow, int index) {
  // "File" is the first title of the menu bar; its first row is "Missions".
  // Each menu level is a window of its own: wait for it before the next key.
  // A menu closed just before may still be on the screen: wait until it goes.
  ASSERT_TRUE(waitForUntitledWindowCount([](size_t n) { return n == 0; }))
      << "a menu or message box stays open";
  ASSERT_TRUE(focusWindow(mainWindow)) << "the main window cannot take the focus";
  click(mainWindow, 15, 10);
  ASSERT_TRUE(waitForUntitledWindows(2)) << "the File menu did not open";
  // The menu is shown before it takes the keyboard: keys sent in between
  // would go to the main window.
  ASSERT_TRUE(waitForKeyboardGrab(true)) << "the File menu does not take the keys";
  // Down selects "Missions", which opens its submenu; only once that is open
  // does Right enter it (before, Right moves on to the next menu title).
  xdotool({"key", "Down"});
  ASSERT_TRUE(waitForUntitledWindows(3)) << "the Missions submenu did not open";
  xdotool({"key", "Right"});
  for (int i = 0; i < index; ++i) xdotool({"key", "Down"});
  xdotool({"key", "Return"});
}

bool ProgramFixture::waitUntil(const std::function<bool()>& done, double timeout) {
  const double end = deadlineAfter(timeout);
  do {
    if (done()) return true;
    if (!programRunning()) return done();
    sleepSeconds(0.05);
  } while (monotonicSeconds() < end);
  return false;
}

}  // namespace mt_test
