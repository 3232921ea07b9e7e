// The real program never ends on a toolkit error: on a mission without
// kernels, "File/Load sequence" asks the toolkit for times it cannot convert
// (no leapseconds kernel); the failure is reported and the program goes on.
#include <unistd.h>

#include <string>

#include "support/paths.h"
#include "support/program_fixture.h"

namespace {

class ToolkitErrorsEndToEnd : public mt_test::ProgramFixture {
 protected:
  // The toolkit's own file chooser (not the GTK one), asked for through the
  // toolkit's user preferences in a home directory of the test: its file
  // name field takes a typed path.
  void startWithOwnChooser() {
    writeFile("home/.fltk/fltk.org/fltk.prefs",
              "; FLTK preferences file format 1.0\n; vendor: fltk.org\n; application: fltk\n\n"
              "[.]\n\n[./options]\n\nFNFCUsesGTK:0\n");
    startCommand({mt_test::programPath(), "debug"}, {"HOME=" + workPath("home")});
  }

  unsigned long waitForWindowNamed(const std::string& title) {
    for (double waited = 0; waited < kWait && programRunning(); waited += 0.05) {
      for (unsigned long id : visibleWindows())
        if (windowName(id) == title) return id;
      usleep(50000);
    }
    return 0;
  }
};

TEST_F(ToolkitErrorsEndToEnd, LoadSequenceWithoutKernelsReportsAndGoesOn) {
  writeMissionPackage("missions/Test/Test.json", "Test");
  writeConfig("missions/Test/Test.json");
  writeFile("seq.json",
            "{ \"sequence\": [ { \"camera\": \"Camera\", \"time\": \"2016-01-01T00:00:00\" } ] }");
  startWithOwnChooser();
  const unsigned long window = waitForMainWindow();
  ASSERT_NE(window, 0u) << programStdout() << programStderr();

  pressKeys(window, {"ctrl+x"});
  const unsigned long chooser = waitForWindowNamed("Select sequence file (JSON)");
  ASSERT_NE(chooser, 0u) << "no file chooser" << (programRunning() ? "" : "; the program ended")
                         << "\n" << programStdout() << programStderr();
  // The name field opens on the working directory: the relative name typed at
  // its end makes the absolute path.
  pressKeys(chooser, {"End"});
  xdotool({"type", "--delay", "100", "seq.json"});
  pressKeys(chooser, {"Return"});

  // The toolkit's failure is shown in an alert while the program runs on;
  // once it is answered, the sequence goes on to its one frame.
  ASSERT_NE(waitForDialog(), 0u) << programStdout() << programStderr();
  EXPECT_NE(programStderr().find("SPICE errors were detected"), std::string::npos)
      << programStderr();
  EXPECT_NE(readFile("spice_errors.txt").find("SPICE(NOLEAPSECONDS)"), std::string::npos);
  ASSERT_TRUE(answerMessageBoxesUntilNoneShown());
  EXPECT_TRUE(waitUntil([&] { return programStdout().find(">>  Frame 0000") != std::string::npos; }))
      << programStdout() << programStderr();
  ASSERT_TRUE(answerMessageBoxesUntilNoneShown());
  EXPECT_TRUE(programRunning());
  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

}  // namespace
