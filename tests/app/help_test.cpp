/*
 * Checks the help features: the about text, the file address built for the user manual, and the
 * Help callbacks as a user sees them through the dialogs that closeDialogsDuring collects and
 * closes. The manual tests run cb_manual inside an InDirectory, which moves the working directory
 * to a folder the test prepares and swaps PATH. A script named xdg-open is then found first, or no
 * program is found at all. Each script either records the address it receives or exits with status
 * 3, and the tests compare that record or the alert text. The built PDF is also checked with
 * pdfinfo and pdftotext for its section titles.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <FL/Fl.H>

#include "app/help.h"
#include "dialog_watcher.h"
#include "support/gl_window.h"
#include "support/paths.h"

namespace {

// Reads the whole file into a string; a missing file gives an empty string, which the polling loop
// of the opener test takes as not yet written.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs cmd through the shell and returns all it wrote to standard output, or an empty string when
// popen fails; callers append 2>&1 to catch error text as well.
std::string runCommand(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Runs the test body in dir, with PATH replaced, and restores both.
class InDirectory {
 public:
  // Saves the current directory and PATH before changing them, so the destructor can put both
  // back. A failing mkdir is not checked, since the folder may be left from an earlier run, but
  // chdir must succeed.
  InDirectory(const std::string& dir, const std::string& path) {
    // With a null buffer getcwd allocates one of the needed size, which is freed right after
    // copying; if it fails the saved directory is ".".
    char* cwd = getcwd(nullptr, 0);
    oldDir_ = cwd ? cwd : ".";
    std::free(cwd);
    const char* p = std::getenv("PATH");
    // An unset PATH is saved as empty, so the destructor sets it to an empty string rather than
    // removing it.
    oldPath_ = p ? p : "";
    mkdir(dir.c_str(), 0755);
    EXPECT_EQ(chdir(dir.c_str()), 0);
    setenv("PATH", path.c_str(), 1);
  }
  // Directory and PATH are process-wide, so one InDirectory must end before another test relies on
  // either.
  ~InDirectory() {
    setenv("PATH", oldPath_.c_str(), 1);
    EXPECT_EQ(chdir(oldDir_.c_str()), 0);
  }

 private:
  std::string oldDir_, oldPath_;
};

// MT_MANUAL_FILE is a string literal joined to "/" at compile time; the result is the manual the
// build writes into the binary folder.
std::string manualPdf() { return mt_test::binaryDir() + "/" MT_MANUAL_FILE; }

}  // namespace

// The whole text must match exactly, its three newlines included, within the 256-byte buffer.
TEST(About, TextHasVersionDateAndAddress) {
  char text[256];
  aboutText(text, sizeof text);
  EXPECT_STREQ(text, "morlaTessix 4.1.1 - 10/01/2024\n\n\nhttps://morlatessix.org");
}

TEST(ManualAddress, PercentEncodesThePath) {
  struct Case { const char* path; const char* address; } cases[] = {
      {"/home/user/morlaTessix_UserManual.pdf", "file:///home/user/morlaTessix_UserManual.pdf"},
      {"/home/my data/manual.pdf", "file:///home/my%20data/manual.pdf"},
      {"/a/100%/b#c?d.pdf", "file:///a/100%25/b%23c%3Fd.pdf"},
      {"/d\xc3\xa9j\xc3\xa0/m~x.pdf", "file:///d%C3%A9j%C3%A0/m~x.pdf"},
  };
  for (const Case& c : cases) {
    char out[512];
    // ASSERT stops at the first refused path, so a later comparison never reads a buffer the call
    // did not fill.
    ASSERT_EQ(manualAddress(c.path, out, sizeof out), 1) << c.path;
    EXPECT_STREQ(out, c.address);
  }
}

TEST(ManualAddress, RefusesWhatDoesNotFit) {
  char out[16];
  EXPECT_EQ(manualAddress("/abcdefgh", out, sizeof out), 0);  // 16 characters + NUL
  // A refused address leaves an empty string, not a cut-off one.
  EXPECT_STREQ(out, "");
  EXPECT_EQ(manualAddress("/abcdefg", out, sizeof out), 1);
  EXPECT_STREQ(out, "file:///abcdefg");
  EXPECT_EQ(manualAddress("/a b", out, 10), 0);  // the %20 would not fit
}

// Shows the about box twice, so text kept from the first showing must not change or vanish the
// second time.
TEST(AboutGui, ShowsTheSameTextEveryTime) {
  MT_REQUIRE_DISPLAY();
  for (int i = 0; i < 2; ++i) {
    std::string seen = mt_test::closeDialogsDuring([] { cb_about(nullptr, nullptr); });
    EXPECT_NE(seen.find("morlaTessix 4.1.1 - 10/01/2024\n\n\nhttps://morlatessix.org"),
              std::string::npos)
        << seen;
  }
}

TEST(ManualGui, MissingManualShowsWhereItWasLookedFor) {
  MT_REQUIRE_DISPLAY();
  std::string dir = mt_test::binaryDir() + "/no_manual_here";
  // PATH is kept as it is; only the working directory changes, and the expected message shows the
  // manual is looked for there.
  InDirectory in(dir, std::getenv("PATH") ? std::getenv("PATH") : "");
  std::string seen = mt_test::closeDialogsDuring([] { cb_manual(nullptr, nullptr); });
  EXPECT_NE(mt_test::withoutBlanks(seen).find(mt_test::withoutBlanks(
                "Error: the user manual " + dir + "/" MT_MANUAL_FILE " was not found")),
            std::string::npos)
      << seen;
}

TEST(ManualGui, OpensTheManualThroughTheDesktopHandler) {
  MT_REQUIRE_DISPLAY();
  // Stops here if the build did not make the manual, since the copy below would otherwise be
  // empty.
  ASSERT_EQ(access(manualPdf().c_str(), R_OK), 0) << "the build makes " << manualPdf();
  // A working directory with a blank in its name, the manual in it, and a
  // stand-in desktop handler that records the address it is given.
  std::string dir = mt_test::binaryDir() + "/manual dir";
  std::string bin = mt_test::binaryDir() + "/fake_desktop";
  mkdir(dir.c_str(), 0755);
  mkdir(bin.c_str(), 0755);
  std::string record = bin + "/opened.txt";
  // Removes a record left by an earlier run, so the wait below sees only this run's write.
  std::remove(record.c_str());
  {
    std::ofstream script(bin + "/xdg-open");
    // The record path sits in single quotes so the shell takes it as one word; $1 is the address
    // cb_manual passes.
    script << "#!/bin/sh\necho \"$1\" > '" << record << "'\n";
  }
  // The script must be executable to be run through PATH.
  chmod((bin + "/xdg-open").c_str(), 0755);
  std::ifstream src(manualPdf(), std::ios::binary);
  // Copies the built manual byte for byte into the folder whose name has a blank, so the address
  // must carry %20.
  std::ofstream(dir + "/" MT_MANUAL_FILE, std::ios::binary) << src.rdbuf();

  {
    // PATH starts with the folder holding the script, so it is reached before any xdg-open of the
    // system.
    InDirectory in(dir, bin + ":/usr/bin:/bin");
    std::string seen = mt_test::closeDialogsDuring([] { cb_manual(nullptr, nullptr); });
    EXPECT_EQ(seen, "");  // no alert on success
  }
  // The handler runs detached: wait for its record (a bound, not a speed; a
  // busy machine may take seconds to start a shell).
  std::string opened;
  // Polls every 10 ms for up to 60 s and stops as soon as the record holds anything.
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       opened.empty() && std::chrono::steady_clock::now() < end;) {
    opened = readFile(record);
    if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  char expected[512];
  // The expected record is built with manualAddress itself, so this checks cb_manual passes
  // exactly that address, plus the newline echo adds.
  ASSERT_EQ(manualAddress((dir + "/" MT_MANUAL_FILE).c_str(), expected, sizeof expected), 1);
  EXPECT_EQ(opened, std::string(expected) + "\n");
  EXPECT_NE(opened.find("manual%20dir"), std::string::npos);
}

TEST(ManualGui, DesktopWithoutHandlerShowsTheReason) {
  MT_REQUIRE_DISPLAY();
  std::string dir = mt_test::binaryDir() + "/manual_no_handler";
  mkdir(dir.c_str(), 0755);
  std::ifstream src(manualPdf(), std::ios::binary);
  std::ofstream(dir + "/" MT_MANUAL_FILE, std::ios::binary) << src.rdbuf();
  // PATH names a folder that was never created, so no opener can be found and the alert must say
  // so.
  InDirectory in(dir, dir + "/no_programs_here");
  std::string seen = mt_test::closeDialogsDuring([] { cb_manual(nullptr, nullptr); });
  EXPECT_NE(seen.find("Error: No helper application found"), std::string::npos) << seen;
}

TEST(UserManual, IsAValidPdfWithItsSections) {
  ASSERT_EQ(access(manualPdf().c_str(), R_OK), 0) << "the build makes " << manualPdf();
  // 2>&1 brings error lines into the output, so a damaged file shows up as Error text.
  std::string info = runCommand("pdfinfo '" + manualPdf() + "' 2>&1");
  EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
  EXPECT_EQ(info.find("Error"), std::string::npos) << info;
  // The trailing - sends the text to standard output, where runCommand captures it.
  std::string text = runCommand("pdftotext -layout '" + manualPdf() + "' - 2>&1");
  for (const char* title :
       {"morlaTessix User Manual", "What the program does", "Installing and starting",
        "Setting up a mission package", "Getting real kernels", "The package file",
        "Shape model files", "The view and the mouse", "Keys", "Menus", "Console commands",
        "Files the program writes", "Help and updates", "export3d", "render",
        "Load SPICE meta kernel", "KERNELS_TO_LOAD"}) {
    EXPECT_NE(text.find(title), std::string::npos) << title;
  }
}

TEST(ManualGui, OpenerWithoutAProgramForPdfSaysSo) {
  MT_REQUIRE_DISPLAY();
  // A desktop whose opener finds no program for the file: it ends with
  // xdg-open's status for that case, as a desktop without a PDF reader does.
  std::string dir = mt_test::binaryDir() + "/manual_no_reader";
  std::string bin = mt_test::binaryDir() + "/desktop_without_reader";
  mkdir(dir.c_str(), 0755);
  mkdir(bin.c_str(), 0755);
  {
    std::ofstream script(bin + "/xdg-open");
    // The message goes to standard error, so the record-writing of the other test is not involved;
    // only the exit status 3 reaches cb_manual.
    script << "#!/bin/sh\necho 'xdg-open: no method available for opening '\"$1\" >&2\nexit 3\n";
  }
  chmod((bin + "/xdg-open").c_str(), 0755);
  std::ifstream src(manualPdf(), std::ios::binary);
  std::ofstream(dir + "/" MT_MANUAL_FILE, std::ios::binary) << src.rdbuf();
  // An opener of an earlier test is left to end first.
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       manualOpenerRunning() && std::chrono::steady_clock::now() < end;)
    Fl::wait(0.05);
  // A still-running opener of the earlier test would blur which opener's outcome is reported, so
  // the test stops if one remains after 60 s.
  ASSERT_FALSE(manualOpenerRunning());

  InDirectory in(dir, bin + ":/usr/bin:/bin");
  // cb_manual returns before the opener ends; turning the event loop inside the lambda lets the
  // failure alert appear while closeDialogsDuring is still collecting.
  std::string seen = mt_test::closeDialogsDuring([] {
    cb_manual(nullptr, nullptr);
    // The opener is watched from the event loop: run it until the opener
    // has ended and its outcome is told (a bound, not a speed).
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         manualOpenerRunning() && std::chrono::steady_clock::now() < end;)
      Fl::wait(0.05);
  });
  // The wait must have ended because the opener finished, not because the 60 s ran out.
  EXPECT_FALSE(manualOpenerRunning());
  EXPECT_NE(mt_test::withoutBlanks(seen).find(mt_test::withoutBlanks(
                "Error: no program could open the user manual " + dir + "/" MT_MANUAL_FILE)),
            std::string::npos)
      << seen;
}
