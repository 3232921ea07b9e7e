// Gravity cache and slope files, and the prompts before a computation,
// answered by scripted dialogs.
#include "app/gravity_cache.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "geometry/gravity.h"
#include "geometry/shapes.h"
#include "app/app_globals.h"
#include "render/render_globals.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "support/gl_window.h"
#include "support/temp_dir.h"
#include "support/test_shapes.h"
#include "support/write_limit.h"

namespace {

using mt_test::testShape;

// A fresh temporary folder, removed when the test program ends.
std::string freshDir() {
  // Static, so each tempDir lives until the program ends and the returned paths stay valid for the
  // whole test.
  static std::vector<std::unique_ptr<mt_test::tempDir>> dirs;
  dirs.push_back(std::make_unique<mt_test::tempDir>("gravity"));
  return dirs.back()->path();
}

std::string readAll(const std::string& path) { return mt_test::readWholeFile(path); }

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Scripted dialogs: the answers to give and what was asked.
struct script {
  // Returned by every choice prompt: 1 goes on to the input prompts, and the tests use 0 to cancel
  // at the question.
  int choiceAnswer = 1;
  // Consumed in order through next; once they run out, every further prompt gets null, which
  // cancels.
  std::vector<const char*> inputs;  // null = cancel
  size_t next = 0;
  int choices = 0, alerts = 0;
  std::vector<std::string> labels, defaults;
  std::string lastChoice, lastAlert;
};
// A global, because the dialog hooks are plain function pointers with no context argument.
script* current;

int scriptedChoice(const char* message, const char*, const char*) {
  current->choices++;
  current->lastChoice = message;
  return current->choiceAnswer;
}
// Label and default are recorded even for a cancelled prompt, so a test can count every prompt
// shown.
const char* scriptedInput(const char* label, const char* deflt) {
  current->labels.push_back(label);
  current->defaults.push_back(deflt);
  if (current->next >= current->inputs.size()) return nullptr;
  return current->inputs[current->next++];
}
void scriptedAlert(const char* message) {
  current->alerts++;
  current->lastAlert = message;
}

// Swaps the three dialog hooks for the scripted ones for the lifetime of the object and restores
// the saved set in the destructor.
struct scriptedDialogs {
  sceneDialogs saved = _sceneDialogs;
  script s;
  scriptedDialogs() {
    current = &s;
    _sceneDialogs.choice = scriptedChoice;
    _sceneDialogs.input = scriptedInput;
    _sceneDialogs.alert = scriptedAlert;
  }
  ~scriptedDialogs() { _sceneDialogs = saved; }
};

// A shape record with no gravity arrays yet, as a shape load leaves it.
testShape bareShape(int levels = 1) {
  testShape s = mt_test::icosphere(levels, 1.0f);
  s.shape.gravArray = nullptr;
  s.shape.gravMagArray = nullptr;
  s.shape.slopeArray = nullptr;
  // An inverted range (min above max) that CancelLeavesTheShapeAsItWas checks is still there after
  // a cancel.
  s.shape.minGrav = 100.0f;
  s.shape.maxGrav = 0.0f;
  return s;
}

// Resetting the pointers after free makes a second call harmless, as missionOf2 relies on.
void releaseGravity(shapeModel& s) {
  free(s.gravArray);
  free(s.gravMagArray);
  free(s.slopeArray);
  s.gravArray = nullptr;
  s.gravMagArray = nullptr;
  s.slopeArray = nullptr;
}

TEST(GravityCache, FileNames) {
  char g[256], s[256];
  // With true the names go into the mission's data folder with gravity_ and slopes_ prefixes; with
  // false they are fixed names.
  ASSERT_TRUE(gravityFileNames(true, "missions/rosetta", "67P.obj", g, s));
  EXPECT_STREQ(g, "missions/rosetta/data/gravity_67P.obj.dat");
  EXPECT_STREQ(s, "missions/rosetta/data/slopes_67P.obj.dat");
  ASSERT_TRUE(gravityFileNames(false, "missions/rosetta", "67P.obj", g, s));
  EXPECT_STREQ(g, "gravity_current_shape.txt");
  EXPECT_STREQ(s, "slopes_current_shape.txt");
  // A 240-character folder plus the rest of the name does not fit the 256-byte buffers, so the
  // call fails and leaves g empty.
  std::string longDir(240, 'd');
  EXPECT_FALSE(gravityFileNames(true, longDir.c_str(), "shape.obj", g, s));
  EXPECT_STREQ(g, "");
}

TEST(GravityCache, PromptQuotesTheEstimate) {
  struct row {
    int facets;
    const char* text;
  } rows[] = {{10000, "~ 1.20 s = 0.02 min"}, {50000, "~ 30.00 s = 0.50 min"},
              {200000, "~ 480.00 s = 8.00 min"}};
  for (const row& r : rows) {
    std::string m = gravityPromptMessage("data/gravity_x.obj.dat", r.facets);
    EXPECT_NE(m.find(r.text), std::string::npos) << m;
    EXPECT_EQ(m.find("morlaTessix could not find the relevant gravity file\n"
                     "    data/gravity_x.obj.dat\n"),
              0u);
  }
}

// The question as the user sees it, in the toolkit's box: it fits the
// screen even for the longest file name, and names no file that does not
// exist (the configuration file is JSON, and debugging is an argument).
TEST(GravityPromptGui, FitsTheScreenAndTellsHowToFollowTheProgress) {
  MT_REQUIRE_DISPLAY();
  // A 150-character folder and a 40-character name make a path just under 256, about the longest
  // the buffers allow.
  std::string dir = freshDir() + "/" + std::string(150, 'd');
  std::string g = dir + "/gravity_" + std::string(40, 's') + ".obj.dat";
  ASSERT_LT(g.size(), 256u);
  // Static, because the check is a captureless lambda converted to a plain function pointer.
  static int boxWidth;
  static std::string text;
  boxWidth = 0;
  text.clear();
  // The box is measured and closed (the answer is Cancel) before it takes
  // any event.
  auto measure = [](void*) {
    Fl_Window* w = Fl::first_window();
    if (!w || !w->shown()) return;
    boxWidth = w->w();
    for (int i = 0; i < w->children(); i++)
      if (w->child(i)->label()) text += std::string(w->child(i)->label()) + "|";
    w->hide();
  };
  Fl::add_check(measure);
  testShape s = bareShape();
  // No cache file exists, so the question is shown; measure hides it, which counts as Cancel, so
  // nothing loads.
  EXPECT_FALSE(loadShapeGravity(&s.shape, g.c_str(), (dir + "/s.dat").c_str(), nullptr));
  Fl::remove_check(measure);
  EXPECT_GT(boxWidth, 0) << "no question shown";
  EXPECT_LE(boxWidth, Fl::w()) << text;
  EXPECT_NE(text.find("Estimated time for the current shape"), std::string::npos) << text;
  EXPECT_NE(text.find("with the argument \"debug\""), std::string::npos) << text;
  EXPECT_EQ(text.find(".xml"), std::string::npos) << text;
  EXPECT_NE(text.find("ss.obj.dat\n"), std::string::npos) << "the file's end is shown: " << text;
}

TEST(GravityCache, WrittenFileReadsBackExactly) {
  std::string dir = freshDir() + "/data";  // the folder does not exist yet
  std::string path = dir + "/gravity_t.obj.dat";
  // Values that need all nine significant digits, so a file written with fewer would fail the
  // bitwise comparison below.
  std::vector<vect> d = {{0.6f, -0.8f, 0.0f}, {1e-7f, 0.123456789f, -0.99f}, {0, 0, -1}};
  std::vector<float> m = {3.14159274e-5f, 1.0f / 3.0f, 2.5e-4f};
  ASSERT_TRUE(writeGravityFile(path.c_str(), 3, d.data(), m.data()));
  // 0.6f is written as 0.600000024, enough digits to get the same float back.
  EXPECT_EQ(readAll(path).substr(0, 20), "0.600000024 -0.80000");
  std::vector<vect> d2(3);
  std::vector<float> m2(3);
  std::string why;
  ASSERT_EQ(readGravityFile(path.c_str(), 3, d2.data(), m2.data(), &why), gravityFileRead);
  EXPECT_EQ(std::memcmp(d.data(), d2.data(), sizeof(vect) * 3), 0);
  EXPECT_EQ(std::memcmp(m.data(), m2.data(), sizeof(float) * 3), 0);
  EXPECT_EQ(readGravityFile((dir + "/absent.dat").c_str(), 3, d2.data(), m2.data(), &why),
            gravityFileMissing);
}

TEST(GravityCache, NaNLineTakesThePreviousFacet) {
  std::string path = freshDir() + "/g.dat";
  // CRLF line ends are accepted, and the warning counts lines from 0, so the third line is #2; it
  // takes the vector and magnitude of the line before.
  writeText(path, "0 0 -1 0.5\r\n0 -1 0 0.25\r\nnan nan nan nan\r\n-1 0 0 0.125\r\n");
  std::vector<vect> d(4);
  std::vector<float> m(4);
  std::string why;
  testing::internal::CaptureStdout();
  ASSERT_EQ(readGravityFile(path.c_str(), 4, d.data(), m.data(), &why), gravityFileRead);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unphysical gravity value at line #2\n");
  EXPECT_TRUE(vectEqual(d[2], vectDefine(0, -1, 0)));
  EXPECT_EQ(m[2], 0.25f);
  EXPECT_EQ(m[3], 0.125f);
}

// Only a whole line of four nan takes the facet before it; such a line first, a single nan or inf
// among numbers, a missing or extra field, a word, or a value out of float range is rejected, and
// why names the line or the counts.
TEST(GravityCache, BadFilesAreRejected) {
  struct row {
    const char* text;
    const char* why;
  } rows[] = {
      {"nan nan nan nan\n0 0 -1 1\n0 0 -1 1\n", "line 1"},
      {"0 0 -1 1\n0 0 -1 1\n", "2 lines for 3 facets"},
      {"", "0 lines"},
      {"0 0 -1 1\n0 nan -1 1\n0 0 -1 1\n", "line 2"},
      {"0 0 -1 1\n0 0 -1 inf\n0 0 -1 1\n", "line 2"},
      {"0 0 -1 1\n0 0 -1 1\n0 0 -1\n", "line 3"},
      {"0 0 -1 1\n0 0 -1 1 7\n0 0 -1 1\n", "line 2"},
      {"0 0 -1 1\nzero 0 -1 1\n0 0 -1 1\n", "line 2"},
      {"0 0 -1 1\n0 0 -1 1e99\n0 0 -1 1\n", "line 2"},
      {"0 0 -1 1\n0 0 -1 1\n0 0 -1 1\n0 0 -1 1\n", "more lines"},
      {"0 0 -1 1\n0 0 -1 1\n0 0 -1 1\n\n", nullptr},  // a blank line at the end is fine
  };
  std::string dir = freshDir();
  for (const row& r : rows) {
    std::string path = dir + "/bad.dat";
    writeText(path, r.text);
    std::vector<vect> d(3);
    std::vector<float> m(3);
    std::string why;
    gravityFileStatus st = readGravityFile(path.c_str(), 3, d.data(), m.data(), &why);
    if (!r.why) {
      EXPECT_EQ(st, gravityFileRead) << r.text;
      continue;
    }
    EXPECT_EQ(st, gravityFileRejected) << r.text;
    EXPECT_NE(why.find(r.why), std::string::npos) << r.text << " -> " << why;
  }
  // A line longer than the 255-character buffer is rejected, not split.
  std::string path = dir + "/long.dat";
  // 300 digits in one field make the line longer than the reader's buffer.
  writeText(path, "0 0 -1 1\n0 0 -1 " + std::string(300, '1') + "\n0 0 -1 1\n");
  std::vector<vect> d(3);
  std::vector<float> m(3);
  std::string why;
  EXPECT_EQ(readGravityFile(path.c_str(), 3, d.data(), m.data(), &why), gravityFileRejected);
}

TEST(GravityCache, PresentFileNeedsNoDialogAndRewritesSlopes) {
  scriptedDialogs dialogs;
  std::string dir = freshDir();
  testShape s = bareShape();
  const int n = s.shape.nbFacets;
  // Gravity straight into each facet: every slope 0.
  std::string text;
  for (int i = 0; i < n; i++) {
    vect in = vectMult(s.shape.normArray[i], -1);
    char line[128];
    // The magnitudes cycle through 1e-4 to 5e-4 with i % 5, which gives the expected minimum and
    // maximum; %.9g keeps each float exact.
    snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g\n", in.x, in.y, in.z, 1e-4 * (1 + i % 5));
    text += line;
  }
  std::string g = dir + "/g.dat", sl = dir + "/s.dat";
  writeText(g, text);
  // The stale slope file must be replaced by slopes computed from the loaded gravity.
  writeText(sl, "stale\n");
  ASSERT_TRUE(loadShapeGravity(&s.shape, g.c_str(), sl.c_str(), nullptr));
  EXPECT_EQ(dialogs.s.choices, 0);
  EXPECT_EQ(dialogs.s.alerts, 0);
  ASSERT_TRUE(isGravityLoaded(s.shape));
  EXPECT_FLOAT_EQ(s.shape.minGrav, 1e-4f);
  EXPECT_FLOAT_EQ(s.shape.maxGrav, 5e-4f);
  EXPECT_LE(s.shape.maxSlope, 0.05f);
  EXPECT_GE(s.shape.minSlope, 0.0f);
  std::string slopes = readAll(sl);
  // Slopes are written with two decimals, one line per facet.
  EXPECT_EQ(slopes.substr(0, 5), "0.00\n");
  EXPECT_EQ((int)std::count(slopes.begin(), slopes.end(), '\n'), n);
  releaseGravity(s.shape);
}

TEST(GravityCache, CancelLeavesTheShapeAsItWas) {
  std::string dir = freshDir();
  std::string g = dir + "/g.dat", sl = dir + "/s.dat";
  // With 0 the question is cancelled; with 1 the script has no inputs, so the density prompt gets
  // null.
  for (int answer : {0, 1}) {  // Cancel at the question, or at the density prompt
    scriptedDialogs dialogs;
    dialogs.s.choiceAnswer = answer;
    testShape s = bareShape();
    EXPECT_FALSE(loadShapeGravity(&s.shape, g.c_str(), sl.c_str(), nullptr));
    EXPECT_EQ(dialogs.s.choices, 1);
    EXPECT_FALSE(isGravityLoaded(s.shape));
    EXPECT_EQ(s.shape.gravArray, nullptr);
    EXPECT_EQ(s.shape.minGrav, 100.0f);
    // A cancel leaves no cache file behind.
    EXPECT_EQ(access(g.c_str(), F_OK), -1);
  }
}

TEST(GravityCache, ComputesAfterAskingAgainAndWritesTheCache) {
  scriptedDialogs dialogs;
  // 0 and "a word" are refused and the density is asked again, three prompts in all, until 600;
  // nan is refused for the period before 12.4.
  dialogs.s.inputs = {"0", "a word", "600", "nan", "12.4"};
  std::string dir = freshDir() + "/data";  // missing folder: created
  std::string g = dir + "/gravity_s.dat", sl = dir + "/slopes_s.dat";
  testShape s = bareShape();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(loadShapeGravity(&s.shape, g.c_str(), sl.c_str(), nullptr));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("density = 600.00 kg.m^-3 and period = 12.40 h"), std::string::npos) << out;
  ASSERT_EQ(dialogs.s.labels.size(), 5u);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(dialogs.s.labels[i], "Enter a density in kg.m^-3");
    EXPECT_EQ(dialogs.s.defaults[i], "535");
  }
  EXPECT_EQ(dialogs.s.labels[3], "Enter the rotation period in hours");
  EXPECT_EQ(dialogs.s.defaults[4], "12.4");
  EXPECT_FALSE(_showProgressBar);

  // The same values as the model called directly, and the same in the file.
  testShape ref = mt_test::icosphere(1, 1.0f);
  // The reference computation with no callbacks; the loaded magnitudes must match it bit for bit.
  gravityCheng(&ref.shape, 600.0f, 12.4f, nullptr, nullptr);
  const int n = s.shape.nbFacets;
  EXPECT_EQ(std::memcmp(s.shape.gravMagArray, ref.shape.gravMagArray, sizeof(float) * n), 0);
  std::vector<vect> d(n);
  std::vector<float> m(n);
  std::string why;
  ASSERT_EQ(readGravityFile(g.c_str(), n, d.data(), m.data(), &why), gravityFileRead);
  EXPECT_EQ(std::memcmp(m.data(), s.shape.gravMagArray, sizeof(float) * n), 0);
  EXPECT_EQ(access(sl.c_str(), F_OK), 0);

  // A second load reads the cache: no question.
  float* arrays = s.shape.gravMagArray;
  ASSERT_TRUE(loadShapeGravity(&s.shape, g.c_str(), sl.c_str(), nullptr));
  EXPECT_EQ(dialogs.s.choices, 1);
  EXPECT_EQ(s.shape.gravMagArray, arrays);  // reused, not reallocated
  releaseGravity(s.shape);
}

TEST(GravityCache, RejectedFileIsReportedAndComputedAgain) {
  scriptedDialogs dialogs;
  dialogs.s.inputs = {"1000", "10"};
  std::string dir = freshDir();
  std::string g = dir + "/g.dat", sl = dir + "/s.dat";
  // A single "nan" line is rejected, which brings an alert naming the file, then the question and
  // a new computation that rewrites it.
  writeText(g, "nan\n");
  testShape s = bareShape();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(loadShapeGravity(&s.shape, g.c_str(), sl.c_str(), nullptr));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(dialogs.s.alerts, 1);
  EXPECT_NE(dialogs.s.lastAlert.find(g), std::string::npos);
  EXPECT_EQ(dialogs.s.choices, 1);
  std::vector<vect> d(s.shape.nbFacets);
  std::vector<float> m(s.shape.nbFacets);
  std::string why;
  EXPECT_EQ(readGravityFile(g.c_str(), s.shape.nbFacets, d.data(), m.data(), &why),
            gravityFileRead);
  releaseGravity(s.shape);
}

TEST(GravityCache, UnwritableCacheStillGivesTheShapeItsGravity) {
  scriptedDialogs dialogs;
  dialogs.s.inputs = {"1000", "10"};
  testShape s = bareShape();
  testing::internal::CaptureStdout();
  // Folders under /proc cannot be created, so both writes fail with one alert each, yet the
  // computed gravity stays on the shape.
  ASSERT_TRUE(loadShapeGravity(&s.shape, "/proc/no/such/g.dat", "/proc/no/such/s.dat", nullptr));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(isGravityLoaded(s.shape));
  EXPECT_EQ(dialogs.s.alerts, 2);
  releaseGravity(s.shape);
}

// During a computation the toolkit keeps running: a timer set before it
// fires before the computation returns, and the progress bar moves.
int timerTicks = 0;
std::vector<float> barSeen;
void tick(void*) { timerTicks++; }
// Records the bar, then lets the toolkit run its timers and events; it is passed as the callback
// the computation calls while it works.
void checkAndRecord() {
  barSeen.push_back(_progressBar.progress);
  Fl::check();
}

TEST(GravityCache, WindowAnswersDuringTheComputation) {
  MT_REQUIRE_DISPLAY();  // opens it with retries, before the window does
  scriptedDialogs dialogs;
  dialogs.s.inputs = {"1000", "10"};
  Fl_Window window(100, 100);
  window.show();
  Fl::check();
  timerTicks = 0;
  barSeen.clear();
  Fl::add_timeout(0.0, tick);
  std::string dir = freshDir();
  testShape s = bareShape(3);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(loadShapeGravity(&s.shape, (dir + "/g.dat").c_str(), (dir + "/s.dat").c_str(),
                               checkAndRecord));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(timerTicks, 1);
  ASSERT_GE(barSeen.size(), 2u);
  EXPECT_EQ(barSeen.front(), 0.0f);  // shown empty first
  EXPECT_FLOAT_EQ(barSeen.back(), 1279.0f / 1280);
  EXPECT_FALSE(_showProgressBar);
  releaseGravity(s.shape);
}

// The mission's objects: two shapes from different files.
struct missionOf2 {
  // Icospheres of levels 1 and 2, so the two objects have different facet counts.
  testShape a = bareShape(1), b = bareShape(2);
  std::string dir = freshDir();
  // Writable arrays owned by the fixture, so shapeName stays valid as long as the mission globals
  // use it.
  char nameA[8] = "a.obj", nameB[8] = "b.obj";
  missionOf2() {
    a.shape.shapeName = nameA;
    b.shape.shapeName = nameB;
    // The records are copied with their pointers, so the mission objects and _shape share whatever
    // arrays a load attaches.
    _missionObjects[0].shape = a.shape;
    _missionObjects[1].shape = b.shape;
    _nbMissionObjects = 2;
    _shape = _missionObjects[0].shape;
    _isMissionLoaded = true;
    snprintf(_currentMissionPath, sizeof _currentMissionPath, "%s", dir.c_str());
    _isGravityLoaded = false;
  }
  ~missionOf2() {
    // The arrays are freed through the mission objects, where the load put them.
    for (int o = 0; o < 2; o++) releaseGravity(_missionObjects[o].shape);
    _nbMissionObjects = 0;
    _isMissionLoaded = false;
    _shape = shapeModel{};
  }
};

TEST(GravityCache, EveryObjectGetsItsOwnFiles) {
  scriptedDialogs dialogs;
  // Two answers per object in load order: density 2000 and period 6 for a, then 1000 and 9 for b.
  dialogs.s.inputs = {"2000", "6", "1000", "9"};
  missionOf2 m;
  testing::internal::CaptureStdout();
  loadMissionGravity(nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(dialogs.s.choices, 2);
  EXPECT_NE(out.find("searching for " + m.dir + "/data/gravity_a.obj.dat and " + m.dir + "/data/slopes_a.obj.dat"),
            std::string::npos);
  for (const char* f : {"/data/gravity_a.obj.dat", "/data/slopes_a.obj.dat", "/data/gravity_b.obj.dat",
                        "/data/slopes_b.obj.dat"})
    EXPECT_EQ(access((m.dir + f).c_str(), F_OK), 0) << f;
  EXPECT_TRUE(_isGravityLoaded);
  EXPECT_TRUE(isMissionGravityLoaded());
  // The working shape shares object 0's arrays.
  EXPECT_EQ(_shape.gravMagArray, _missionObjects[0].shape.gravMagArray);
  EXPECT_EQ(_shape.maxGrav, _missionObjects[0].shape.maxGrav);
  // The ranges are per object (different densities).
  EXPECT_NE(_missionObjects[0].shape.maxGrav, _missionObjects[1].shape.maxGrav);

  // A newly loaded mission has its own gravity state: none yet.
  testShape fresh = bareShape(1);
  // A bare record stands in for object 1 so that one unloaded object is checked, then the loaded
  // one is put back for the destructor to free.
  shapeModel old = _missionObjects[1].shape;
  _missionObjects[1].shape = fresh.shape;
  EXPECT_FALSE(isMissionGravityLoaded());
  _missionObjects[1].shape = old;
}

TEST(GravityCache, CancelForTheFirstObjectChangesNothing) {
  scriptedDialogs dialogs;
  dialogs.s.choiceAnswer = 0;
  missionOf2 m;
  // Cancelling for the first object ends the mission load, so the second object is never asked.
  loadMissionGravity(nullptr);
  EXPECT_EQ(dialogs.s.choices, 1);
  EXPECT_FALSE(isGravityLoaded(_missionObjects[0].shape));
  EXPECT_FALSE(isGravityLoaded(_missionObjects[1].shape));
  EXPECT_FALSE(_isGravityLoaded);
}

// A request made while the computation runs (the toolkit lets menu and
// console events through) is refused.
int nestedRequests = 0;
void requestAgain() {
  // Only the first call makes a nested request; the later ones just count, showing that the
  // computation kept calling back.
  if (nestedRequests++ == 0) loadGravity();
}

TEST(GravityCache, SecondRequestDuringTheComputationIsRefused) {
  scriptedDialogs dialogs;
  dialogs.s.inputs = {"2000", "6", "1000", "9"};
  nestedRequests = 0;
  missionOf2 m;
  testing::internal::CaptureStdout();
  loadMissionGravity(requestAgain);
  testing::internal::GetCapturedStdout();
  // More than one call means the computation went on after the refused request.
  EXPECT_GT(nestedRequests, 1);
  EXPECT_EQ(dialogs.s.alerts, 1);
  EXPECT_EQ(dialogs.s.lastAlert, gravityBusyMessage);
  EXPECT_EQ(dialogs.s.choices, 2);  // no nested question
  EXPECT_FALSE(gravityIsRunning());
  EXPECT_TRUE(isMissionGravityLoaded());
}

// A cache or slope file that cannot be written whole (a write limit, as on a
// full disk) is reported, and the file written before stays as it was.
TEST(GravityCache, AFailedWriteKeepsTheOldFiles) {
  const std::string dir = freshDir();
  const std::string g = dir + "/gravity.dat", s = dir + "/slopes.dat";
  // The stream converts to true only if the text was written.
  ASSERT_TRUE(std::ofstream(g) << "old gravity\n");
  ASSERT_TRUE(std::ofstream(s) << "old slopes\n");
  std::vector<vect> d(100, vect{0, 0, -1});
  std::vector<float> m(100, 1e-4f);
  testing::internal::CaptureStdout();
  {
    // Within this block files cannot grow past 20 bytes, far less than 100 lines.
    mt_test::writeLimit limit(20);
    EXPECT_FALSE(writeGravityFile(g.c_str(), 100, d.data(), m.data()));
    EXPECT_FALSE(writeSlopeFile(s.c_str(), 100, m.data()));
  }
  const std::string said = testing::internal::GetCapturedStdout();
  // The failure is printed with the file's name and the system's message.
  EXPECT_NE(said.find(g + ": File too large"), std::string::npos) << said;
  EXPECT_EQ(readAll(g), "old gravity\n");
  EXPECT_EQ(readAll(s), "old slopes\n");
  // Exactly the two old files remain, with no partly written file left beside them.
  EXPECT_EQ(mt_test::folderNames(dir), (std::vector<std::string>{"gravity.dat", "slopes.dat"}));
}

}  // namespace
