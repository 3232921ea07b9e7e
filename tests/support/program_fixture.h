// End-to-end test fixture: starts the built program as a user would, in a
// fresh temporary working directory with its own missions/ tree, on a private
// X server (no window manager), and drives it with xdotool.
//
// Every wait is bounded: a program that does not show what is awaited, or
// does not end, fails the test and is killed; nothing here can hang CI.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/x_server.h"

struct _XDisplay;  // Xlib's Display

namespace mt_test {

class ProgramFixture : public ::testing::Test {
 protected:
  // Bound of every wait, seconds: generous for a loaded CI machine (a wait
  // ends as soon as what it waits for is seen, so passing tests never wait
  // this long).
  static constexpr double kWait = 60.0;

  void SetUp() override;     // temporary directory, empty working directory, X server

  // Resolution of the X server's screen; a fixture may set another in its
  // constructor (SetUp starts the server).
  int serverDpi_ = 75;
  void TearDown() override;  // program killed, X server stopped, directory removed

  // ---- The working directory -------------------------------------------------
  const std::string& workDir() const { return workDir_; }
  std::string workPath(const std::string& rel) const { return workDir_ + "/" + rel; }
  // Writes `content` byte for byte at workDir/rel, creating the directories.
  void writeFile(const std::string& rel, const std::string& content);
  void makeDir(const std::string& rel);
  // The whole file; "" with a test failure when it cannot be read.
  std::string readFile(const std::string& rel);
  bool fileExists(const std::string& rel) const;
  // Waits until workDir/rel holds exactly `content`; false (no failure
  // recorded) when the bound passes first.
  bool waitForFileContent(const std::string& rel, const std::string& content,
                          double timeout = kWait);
  // A complete mission package at workDir/rel named `missionName`: one object
  // whose shape (an octahedron of radius 1 km, OBJ) is written beside it, a
  // spacecraft with one camera, default times, and a meta-kernel path that
  // does not exist (the program goes on without kernels).
  void writeMissionPackage(const std::string& rel, const std::string& missionName);
  // The configuration file naming `missionPath`.
  void writeConfig(const std::string& missionPath);

  // ---- The program ------------------------------------------------------------
  // Starts the program in the working directory with the given arguments.
  void startProgram(const std::vector<std::string>& args = {"debug"});
  // Starts another command (a script that ends by starting the program) in
  // the working directory on the private display, with `extraEnv`
  // ("NAME=value") added to its environment, each replacing a variable of
  // the same name; its output is the program's.
  void startCommand(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv);
  // Waits for the program's end and gives its exit status; on timeout the
  // test fails, the program is killed and -1 comes back.
  int waitForExit(double timeout = kWait);
  // Polls `done` every 50 ms until it holds (true) or the bound passes
  // (false); once the program has ended, gives done() at once.
  bool waitUntil(const std::function<bool()>& done, double timeout = kWait);
  bool programRunning() { return program_.running(); }
  // True with the exit status when the program ends within `seconds`; false,
  // with no test failure, when it still runs then.
  bool endedWithin(double seconds, int* status) { return program_.wait(seconds, status); }
  std::string programStdout();
  std::string programStderr();

  // ---- Windows and input ---------------------------------------------------
  // Top-level visible windows of the private display (root and subwindows
  // left out).
  std::vector<unsigned long> visibleWindows();
  std::string windowName(unsigned long window);
  // Position and size of a window on the screen; false when it is gone.
  bool windowGeometry(unsigned long window, int* x, int* y, int* w, int* h);
  // The main window ("morlaTessix <version>"), once visible; 0 with a test
  // failure when it does not show up in time or the program ends first.
  // With answerMessageBoxes, every message box shown meanwhile is answered
  // with Return.
  unsigned long waitForMainWindow(double timeout = kWait, bool answerMessageBoxes = false);
  // A visible window without a title (a message box of the toolkit) other than
  // menus; 0 with a test failure when none shows up in time or the program
  // ends first. A box just answered with answerDialog is not seen again.
  unsigned long waitForDialog(double timeout = kWait);
  // Presses `keys` in `dialog` and waits until that box is gone (unmapped or
  // destroyed), so that the next waitForDialog finds the box shown after it
  // and not this one on its way out. False with a test failure when the box
  // cannot be focused or stays.
  bool answerDialog(unsigned long dialog, const std::vector<std::string>& keys = {"Return"},
                    double timeout = kWait);
  // Answers every message box with Return until the program ends, and gives
  // its exit status (-1 with a test failure when it does not end in time).
  // The toolkit shows successive message boxes in one reused window, so
  // which box a key reaches is not told apart here: check the texts, which
  // the program also writes to standard error. Fails the test when a titled
  // window (the main window) shows up meanwhile.
  int answerMessageBoxesUntilExit(double timeout = kWait);
  // Presses Escape in `window` until the program ends and gives its exit
  // status: right after a modal box the toolkit may still drop a key sent to
  // the main window, so Escape is pressed again (three times, 2 s apart)
  // before waiting for the end as waitForExit does.
  int escapeUntilExit(unsigned long window);
  // Answers message boxes with Return until none is shown; false with a
  // test failure when some stay beyond the bound.
  bool answerMessageBoxesUntilNoneShown(double timeout = kWait);
  // Gives `window` the keyboard focus and presses `keys` (xdotool key names).
  // No key is pressed when the window cannot take the focus (it is not
  // viewable, or gone): keys then would reach another window.
  // When that closes a message box (Return, Escape), waits a little for the
  // box to leave the screen: until it has, the program ignores keys sent to
  // its other windows.
  void pressKeys(unsigned long window, const std::vector<std::string>& keys);
  // Clicks the left button at (x, y) inside `window`.
  void click(unsigned long window, int x, int y);
  // Picks "File/Missions" item `index` (0-based, in menu order) of the main
  // window's menu bar with the keyboard.
  void chooseMissionItem(unsigned long mainWindow, int index);
  // Waits until at least `count` untitled windows (menus, message boxes) are
  // visible; false when the bound passes first.
  bool waitForUntitledWindows(size_t count, double timeout = kWait);
  // Waits until the number of untitled visible windows satisfies `wanted`.
  bool waitForUntitledWindowCount(const std::function<bool(size_t)>& wanted,
                                  double timeout = kWait);
  // True while a client of the private display holds the keyboard grab, as
  // the toolkit does from the moment a menu is open until it closes: only
  // then do keys reach the menu rather than the focused window.
  bool keyboardGrabbed();
  // Waits until keyboardGrabbed() is `grabbed`; false when the bound passes.
  bool waitForKeyboardGrab(bool grabbed, double timeout = kWait);
  // The pixels of `window` as the screen shows them: width x height RGB
  // triples, rows from the top; empty when the window cannot be read.
  std::vector<unsigned char> windowPixels(unsigned long window, int* width, int* height);
  // Asks `window` to close, as a window manager does when the user clicks
  // its close button (a WM_DELETE_WINDOW message).
  void sendCloseRequest(unsigned long window);
  // Runs xdotool, or any X client (argv[0] looked up in PATH), on the private
  // display.
  toolResult xdotool(const std::vector<std::string>& args);
  toolResult runOnDisplay(const std::vector<std::string>& argv);

 private:
  // True when `window` is a menu (an override-redirect window, which the
  // toolkit uses for menus and tooltips only).
  bool isMenuWindow(unsigned long window);
  // Gives `window` the input focus; false when it cannot take it.
  bool focusWindow(unsigned long window);
  // True once `window` is unmapped or destroyed.
  bool windowGone(unsigned long window);
  // Windows are listed, named and focused through one connection of the
  // test to the private server (no process per poll).
  ::_XDisplay* display_ = nullptr;
  std::unique_ptr<tempDir> temp_;
  std::string workDir_;
  std::unique_ptr<xServer> x_;
  childProcess program_;
  unsigned long rootWindow_ = 0;

  // Waits until `window` is gone; false when it stays beyond the bound.
  bool waitUntilGone(unsigned long window, double timeout);
};

}  // namespace mt_test
