// The README's "Setting up a real mission", followed as written for its
// example (NEAR at Eros, with the kernels and shape of tests/data): its
// shell commands run as they stand from a folder that holds the repository's
// tests/ and the run directory, the meta-kernel and the package are written
// from its text to the paths it names, then its last step: the run command,
// the mission chosen under "File/Missions", "View/Set time" with the default
// time. MSI's view then shows Eros, its boresight point on the surface.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/paths.h"
#include "support/process.h"
#include "support/program_fixture.h"
#include "support/temp_dir.h"

namespace {

// The indented blocks (7 spaces or more: code within the numbered steps) of
// `text`, each with the backticked path written last before it ("" when
// none), their lines less 7 spaces.
struct Block {
  std::string path;
  std::string text;
};
std::vector<Block> indentedBlocks(const std::string& text) {
  std::vector<Block> blocks;
  std::string lastPath;
  bool inBlock = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.compare(0, 7, "       ") == 0) {
      if (!inBlock) blocks.push_back({lastPath, ""});
      inBlock = true;
      blocks.back().text += line.substr(7) + "\n";
      continue;
    }
    inBlock = false;
    for (size_t a = line.find('`'); a != std::string::npos; a = line.find('`', a + 1)) {
      const size_t b = line.find('`', a + 1);
      if (b == std::string::npos) break;
      lastPath = line.substr(a + 1, b - a - 1);
      a = b;
    }
  }
  return blocks;
}

double lastNumberAfter(const std::string& text, const std::string& label) {
  const size_t at = text.rfind(label);
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + label.size());
}

class ReadmeMission : public mt_test::ProgramFixture {};

TEST_F(ReadmeMission, NearAtErosAsTheReadmeSaysShowsErosThroughMsi) {
  bool ok = false;
  const std::string readme = mt_test::readWholeFile(mt_test::sourceDir() + "/README.md", &ok);
  ASSERT_TRUE(ok);
  const size_t from = readme.find("## Setting up a real mission");
  ASSERT_NE(from, std::string::npos);
  const std::string guide = readme.substr(from, readme.find("\n## ", from + 1) - from);

  // A folder where "run" is the test's working directory and "tests" the
  // repository's, as the commands expect from the repository's root.
  makeDir("root");
  ASSERT_EQ(symlink(workDir().c_str(), workPath("root/run").c_str()), 0);
  ASSERT_EQ(symlink((mt_test::sourceDir() + "/tests").c_str(), workPath("root/tests").c_str()), 0);

  int commands = 0;
  bool metaKernel = false, package = false;
  for (const Block& b : indentedBlocks(guide)) {
    if (b.text.rfind("mkdir ", 0) == 0 || b.text.rfind("cp ", 0) == 0) {
      const mt_test::toolResult r =
          mt_test::runTool({"/bin/bash", "-c", "set -e; cd '" + workPath("root") + "'\n{\n" + b.text + "} 2>&1"},
                           mt_test::environmentWith("DISPLAY", nullptr), 60);
      EXPECT_EQ(r.status, 0) << b.text << r.out;
      ++commands;
    } else if (b.text.rfind("KPL/MK", 0) == 0 || b.text.rfind("{", 0) == 0) {
      // Written where the step says, relative to the repository's root.
      ASSERT_EQ(b.path.rfind("run/", 0), 0u) << "no path before\n" << b.text;
      writeFile(b.path.substr(4), b.text);
      (b.text[0] == '{' ? package : metaKernel) = true;
    }
  }
  EXPECT_EQ(commands, 3);
  ASSERT_TRUE(metaKernel && package) << guide;
  ASSERT_TRUE(fileExists("missions/NEAR_Eros/shapes/eros_64.obj"));
  ASSERT_TRUE(fileExists("missions/NEAR_Eros/kernels/near_2000056_v01_1_sliced_-93000.bc"));

  // 7: the run command, the mission under "File/Missions" (the demo's and
  // this one, in name order), the default time.
  startCommand({"/bin/bash", mt_test::sourceDir() + "/scripts/run.sh", "debug"},
               {"MT_BUILD_DIR=" + mt_test::binaryDir(), "MT_RUN_DIR=" + workDir()});
  unsigned long window = waitForMainWindow(240);
  ASSERT_NE(window, 0u) << programStderr();
  ASSERT_TRUE(waitUntil([&] { return programStdout().find("CONFIGURATION SUCCESFULLY LOADED.") != std::string::npos; }))
      << programStdout();
  ASSERT_NO_FATAL_FAILURE(chooseMissionItem(window, 1));
  ASSERT_TRUE(waitUntil([&] { return programStdout().find("- Loading mission: NEAR at Eros") != std::string::npos; }))
      << programStdout() << programStderr();
  EXPECT_TRUE(waitUntil([&] {
    return readFile("morlaTessixConfig.json").find("missions/NEAR_Eros/NEAR_Eros.json") != std::string::npos;
  })) << "the choice is kept";

  pressKeys(window, {"t"});
  const unsigned long dialog = waitForDialog();
  ASSERT_NE(dialog, 0u) << programStdout() << programStderr();
  usleep(300000);
  pressKeys(dialog, {"Return"});
  ASSERT_TRUE(waitUntil([&] { return programStdout().find("  - Intersection point:") != std::string::npos; }))
      << programStdout() << programStderr();
  const std::string trace = programStdout();
  EXPECT_NE(trace.find("Simulating view at 2000-02-25T11:40:00"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("SPICE errors"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("The boresight meets no object"), std::string::npos) << trace;
  const double centre = lastNumberAfter(trace, "Distance S/C - target center:");
  const double surface = lastNumberAfter(trace, "Distance S/C - target surface:");
  EXPECT_GT(centre, 300.0);
  EXPECT_LT(surface, centre - 0.5) << "the boresight point on Eros";

  // Eros in the view: a good part of the middle of the camera's field lit
  // (the view's rows above and below the field are dimmed grey; much of
  // Eros is in its night).
  double lit = 0;
  for (double waited = 0; waited < kWait && lit <= 0.1; waited += 0.2) {
    int w = 0, h = 0;
    const std::vector<unsigned char> rgb = windowPixels(window, &w, &h);
    size_t n = 0, l = 0;
    for (int y = h / 5; y < h * 4 / 5; ++y)
      for (int x = 0; x < w; ++x, ++n) {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        l += std::max(p[0], std::max(p[1], p[2])) > 40;
      }
    lit = n ? double(l) / n : 0;
    if (lit <= 0.1) usleep(200000);
  }
  EXPECT_GT(lit, 0.1) << "Eros in MSI's view";

  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

}  // namespace
