// Console commands: a table of lines with their exact replies and effects,
// the help topics, scripts. The commands call the program's own functions:
// recolourings are counted by _colorGeneration, and the picture commands
// write real files from a real view under Xvfb (tests that need it open
// one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/app_globals.h"
#include "app/console_buffer.h"
#include "app/console_commands.h"
#include "app/user_data.h"
#include "render/render_globals.h"
#include "render/update_colors.h"
#include "scene/camera.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "support/fits_check.h"
#include "support/process_state.h"
#include "support/scene_fixtures.h"
#include "support/temp_dir.h"
#include "support/test_shapes.h"
#include "support/view_window.h"
#include "support/write_limit.h"

namespace {

// What the dialogs were asked.
struct calls {
  std::vector<std::string> alerts;
  int choices = 0;
} rec;

void recAlert(const char* m) { rec.alerts.push_back(m); }
// The question before a gravity computation, answered "Cancel".
int recCancel(const char*, const char*, const char*) {
  rec.choices++;
  return 0;
}

// The scroll-back rows after the echo of the last line, newest last.
std::vector<std::string> tail(int n) {
  std::vector<std::string> out;
  for (int i = 9 - n; i < 9; i++) out.push_back(_console[i]);
  return out;
}

class ConsoleCommands : public ::testing::Test {
 protected:
  mt_test::testShape sphere = mt_test::icosphere(1, 1.0f);
  TrackBallCamera camera;
  mt_test::tempDir dir{"console"};
  mt_test::viewWindow view;
  char oldCwd[4096] = {0};

  void SetUp() override {
    mt_test::resetProcessState();
    reset();
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
  // The globals the commands read, as at the start of every case.
  void reset() {
    rec = calls();
    _sceneDialogs.alert = recAlert;
    _sceneDialogs.choice = recCancel;

    sphere.rebind();
    sphere.shape.gravArray = nullptr;  // no gravity loaded yet
    sphere.shape.gravMagArray = nullptr;
    sphere.shape.slopeArray = nullptr;
    sphere.shape.graticuleRes = 30;
    sphere.shape.totalArea = 2.5f;
    sphere.shape.totalVolume = 0.4f;
    scene_test::installTwoObjectMission(sphere.shape, &camera);
    _cameras[0] = &camera;  // the instrument a render looks through
    _currentCamera = 0;
    _zoom = 1;
    _currentColormap = 8;
    _activeColor = vect{0, 0, 1};
    _mapShift = vect{0, 0, 0};
    _isConsoleActive = true;
    _timeSet = false;
    console_init();
  }
  void TearDown() override {
    view.close();
    EXPECT_EQ(chdir(oldCwd), 0);
    _camera = nullptr;
    _cameras[0] = nullptr;
    _nbMissionObjects = 0;
    std::memset(&_shape, 0, sizeof _shape);
    _sceneDialogs = toolkitDialogs();
  }
  // The program's view, 800 x 800 pixels, in a real window.
  void openView() { ASSERT_TRUE(view.open(800, 800)) << "no X display"; }
  std::pair<int, int> pngSize(const std::string& name) { return mt_test::pngSize(dir / name); }
  // Types line at the prompt and presses Enter, as a user does.
  int enter(const std::string& line) {
    std::snprintf(_console[9], kConsoleRowSize, "> %s", line.c_str());
    return console_eval(_console[9]);
  }
};

// ---- The table: line -> result, replies after the echo ------------------------

TEST_F(ConsoleCommands, RepliesAndResults) {
  openView();  // what "scrn" and "scrnd" save
  struct Case {
    const char* line;
    int result;
    std::vector<std::string> replies;  // the rows after the echo
  } cases[] = {
      {"nosuch 1", 1, {"; Err: unknown command"}},
      {"Zoom 2", 1, {"; Err: unknown command"}},  // case-sensitive
      {"; a comment", 3, {}},
      {";x", 3, {}},
      {"bg grey", 2, {"; Err: syntax error"}},
      {"bg", 2, {"; Err: syntax error"}},
      {"zoom 2 3", 2, {"; Err: syntax error"}},
      {"zoom abc", 2, {"; Err: syntax error"}},
      {"zoom nan", 2, {"; Err: syntax error"}},
      {"zoom inf", 2, {"; Err: syntax error"}},
      {"clim 0 1e999", 2, {"; Err: syntax error"}},
      {"sun 1x 0", 2, {"; Err: syntax error"}},
      {"fps 1e30", 2, {"; Err: syntax error"}},  // integer part beyond an int
      {"scalebar what", 2, {"; Err: syntax error"}},
      {"scrn", 2, {"; Err: syntax error"}},
      {"scrn a b", 2, {"; Err: syntax error"}},
      {"shift 1", 2, {"; Err: syntax error"}},
      {"cam keep", 2, {"; Err: syntax error"}},
      {"data load", 2, {"; Err: syntax error"}},
      {"data export", 2, {"; Err: syntax error"}},
      {"data nothing", 0, {}},
      {"exportgrav", 2, {"; Err: syntax error"}},
      {"render", 2, {"; Err: syntax error"}},
      {"run", 2, {"; Err: syntax error"}},
      {"temperature", 2, {"; Err: syntax error"}},
      {"temperature 1", 0, {"; Loading temperature data"}},
      {"gratres 0", 0, {"; Err: graticule resolution must be at least 1 degree"}},
      {"gratres -5", 0, {"; Err: graticule resolution must be at least 1 degree"}},
      {"gratres 0.5", 0, {"; Err: graticule resolution must be at least 1 degree"}},
      {"zoom 0", 0, {"; Err: zoom must be between 0.05 and 1000"}},
      {"gravvects 0", 0, {"; Gravity arrows hidden"}},
      {"gravvects 1", 0, {"; Err: gravity not loaded"}},
      {"exportgrav g.txt", 0, {"; Err: gravity not loaded (gravvects 1 loads it)"}},
      {"activeobj 2", 0, {"; selected object MOON"}},
      {"activeobj", 0, {"; current object: EROS", ";   activeobj 1 => EROS", ";   activeobj 2 => MOON"}},
      {"activeobj 0", 0, {"; current object: EROS", ";   activeobj 1 => EROS", ";   activeobj 2 => MOON"}},
      {"activeobj -1", 0, {"; current object: EROS", ";   activeobj 1 => EROS", ";   activeobj 2 => MOON"}},
      {"activeobj 3", 0, {"; current object: EROS", ";   activeobj 1 => EROS", ";   activeobj 2 => MOON"}},
      {"info", 0, {"; EROS", "; 42 vertices, 80 facets", "; Area:   2.5e+06 m^2  (2.500 km^2)",
                   "; Volume: 4e+08 m^3  (0.400 km^3)"}},
      {"scrn shot cam", 0, {"; screen saved to shot.png (1024x512 px)"}},
      {"scrn shot 300", 0, {"; screen saved to shot.png (300x300 px)"}},
      {"scrn shot", 0, {"; screen saved to shot.png (800x800 px)"}},
      {"scrn shot 0", 0, {"; screen saved to shot.png (800x800 px)"}},
      {"scrn shot 1 2", 0, {"; screen saved to shot.png (800x800 px)"}},
      {"scrnd", 0, {"; saved 8 bits depth buffer to depth.png"}},
      {"render pic", 0, {}},  // no time set: an alert
      {"export3d model", 0, {"; shape exported to model.obj"}},
      {"export3d no/such/dir/model", 0, {"; Err: cannot write no/such/dir/model.obj"}},
      {"cam load", 0, {"; Err: cannot read a camera from cam.txt"}},
  };
  for (const Case& c : cases) {
    reset();
    const int result = enter(c.line);
    EXPECT_EQ(result, c.result) << c.line;
    const int n = (int)c.replies.size();
    std::vector<std::string> want;
    want.push_back(c.line);  // the echo, without the prompt
    for (const std::string& r : c.replies) want.push_back(r);
    EXPECT_EQ(tail(n + 1), want) << c.line;
    EXPECT_STREQ(_console[9], "> ") << c.line;
    EXPECT_EQ(_console_history, 9) << c.line;
  }
}

// ---- Effects on the state ----------------------------------------------------

TEST_F(ConsoleCommands, SettersChangeTheirGlobals) {
  enter("bg white");
  EXPECT_EQ(_bgcol, 1);
  enter("bg black");
  EXPECT_EQ(_bgcol, 0);
  enter("zoom 2.5");
  EXPECT_FLOAT_EQ(_zoom, 2.5f);
  enter("zoom 2 3");
  EXPECT_FLOAT_EQ(_zoom, 2.5f);  // syntax error: unchanged
  enter("fps 1.9");
  EXPECT_TRUE(_showFPS);
  enter("fps 0.9");  // integer part 0
  EXPECT_FALSE(_showFPS);
  enter("wire 1");
  EXPECT_TRUE(_showWireframe);
  enter("clim -2 7.5");
  EXPECT_FLOAT_EQ(_lowBoundary, -2);
  EXPECT_FLOAT_EQ(_highBoundary, 7.5f);
  enter("scalebar 250.7");
  EXPECT_TRUE(_showScalebar);
  EXPECT_FLOAT_EQ(_scalebarDist, 250);
  enter("scalebar 0");
  EXPECT_FALSE(_showScalebar);
  enter("shift 10 5");
  EXPECT_FLOAT_EQ(_mapShift.x, 10);
  EXPECT_FLOAT_EQ(_mapShift.y, -5);
  enter("shift y 7");
  EXPECT_FLOAT_EQ(_mapShift.x, 10);
  EXPECT_FLOAT_EQ(_mapShift.y, -7);
  enter("shift x -3");
  EXPECT_FLOAT_EQ(_mapShift.x, -3);
  EXPECT_FLOAT_EQ(_mapShift.y, -7);
  enter("activeobj 2");
  EXPECT_EQ(_currentActiveObject, 1);
  const unsigned long before = _colorGeneration;
  enter("pink 1");
  enter("edges 1");
  enter("cov 1");
  enter("coverage 0");
  enter("shadowMask 1");
  EXPECT_TRUE(_isPink);
  EXPECT_TRUE(_showEdges);
  EXPECT_FALSE(_showObservedFacets);
  EXPECT_TRUE(_useShadowMask);
  EXPECT_EQ(_colorGeneration, before + 5);
}

TEST_F(ConsoleCommands, ColormapNamesAndBadName) {
  struct {
    const char* name;
    int index;
  } maps[] = {{"bw", 1}, {"wb", 2},  {"jet", 3}, {"vir", 4}, {"viridis", 4}, {"par", 5},
              {"parula", 5}, {"hot", 6}, {"chx", 7}, {"cubehelix", 7}, {"turbo", 8}};
  for (const auto& m : maps) {
    _currentColormap = 0;
    EXPECT_EQ(enter(std::string("cmap ") + m.name), 0);
    EXPECT_EQ(_currentColormap, m.index) << m.name;
    EXPECT_EQ(enter(std::string("colormap ") + m.name), 0);
  }
  _currentColormap = 3;
  const unsigned long before = _colorGeneration;
  EXPECT_EQ(enter("cmap rainbow"), 2);
  EXPECT_EQ(_currentColormap, 3);
  EXPECT_EQ(_colorGeneration, before + 1);  // recoloured once all the same
  EXPECT_STREQ(_console[8], "; Err: syntax error");
}

TEST_F(ConsoleCommands, ActiveColorRepaintsDataFacets) {
  _shape.facetArray[3]->hasData = 1;
  _shape.facetArray[3]->dataColor = vect{9, 9, 9};
  EXPECT_EQ(enter("activecolor 1 0.5 0"), 0);
  EXPECT_FLOAT_EQ(_activeColor.y, 0.5f);
  EXPECT_FLOAT_EQ(_shape.facetArray[3]->dataColor.x, 1);
  EXPECT_FLOAT_EQ(_shape.facetArray[4]->dataColor.x, 0);  // no data: untouched
  _shape.facetArray[3]->dataColor = vect{9, 9, 9};
  const unsigned long before = _colorGeneration;
  EXPECT_EQ(enter("activecolor 0 1"), 2);  // repaints with the colour set before
  EXPECT_FLOAT_EQ(_shape.facetArray[3]->dataColor.x, 1);
  EXPECT_FLOAT_EQ(_shape.facetArray[3]->dataColor.y, 0.5f);
  EXPECT_EQ(_colorGeneration, before + 1);
}

TEST_F(ConsoleCommands, CleanAndDataClear) {
  _shape.facetArray[2]->hasData = 1;
  _shape.facetArray[5]->hasOutline = true;
  enter("clean");
  EXPECT_EQ(_shape.facetArray[2]->hasData, 0);
  EXPECT_FALSE(_shape.facetArray[5]->hasOutline);
  _shape.facetArray[2]->hasData = 1;
  _showUserData = _showMarkers = true;
  enter("data clear");
  EXPECT_EQ(_shape.facetArray[2]->hasData, 0);
  EXPECT_FALSE(_showUserData);
  EXPECT_FALSE(_showMarkers);
  EXPECT_EQ(_nbMarkers, 0);
}

// Data loaded onto the active object (here the second) and outlines cut on
// every object: "clean" takes both off every object, "data clear" the data.
TEST_F(ConsoleCommands, CleanAndDataClearReachEveryObject) {
  mt_test::testShape moon = mt_test::icosphere(1, 0.5f);
  moon.rebind();
  _missionObjects[1].shape = moon.shape;
  const struct {
    const char* line;
    bool clearsOutlines;
  } cases[] = {{"clean", true}, {"data clear", false}};
  for (const auto& c : cases) {
    enter("activeobj 2");
    ASSERT_TRUE(dir.write("d.txt", "f 5 1 0 0 12.5\nf 7 0 1 0 3\n"));
    testing::internal::CaptureStdout();
    enter("data load d.txt");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(moon.shape.facetArray[5]->hasData, 1) << c.line;
    ASSERT_EQ(sphere.shape.facetArray[5]->hasData, 0) << c.line;
    sphere.shape.facetArray[2]->hasData = 1;  // painted on object 0
    sphere.shape.facetArray[3]->hasOutline = true;
    moon.shape.facetArray[9]->hasOutline = true;
    enter(c.line);
    for (const mt_test::testShape* s : {&sphere, &moon})
      for (int i = 0; i < s->shape.nbFacets; i++)
        EXPECT_EQ(s->shape.facetArray[i]->hasData, 0) << c.line << " object radius "
                                                      << s->shape.boundingRadius << " facet " << i;
    EXPECT_EQ(sphere.shape.facetArray[3]->hasOutline, !c.clearsOutlines) << c.line;
    EXPECT_EQ(moon.shape.facetArray[9]->hasOutline, !c.clearsOutlines) << c.line;
    sphere.shape.facetArray[3]->hasOutline = moon.shape.facetArray[9]->hasOutline = false;
  }
}

// Every "f" line (an index in range or not) and every "g" line switches the
// data display on; a file of markers only leaves it off.
TEST_F(ConsoleCommands, DataLoadShowsTheDataOfFacetAndGeographicLines) {
  const struct {
    const char* text;
    bool shown;
  } cases[] = {
      {"f 5 1 0 0 12.5\n", true},
      {"f 0 0 1 0 rock\n", true},
      {"f 99999 1 0 0 12.5\n", true},
      {"g 10 20 0 4\n", true},
      {"mc 1 2 3 label\n", false},
  };
  for (const auto& c : cases) {
    _showUserData = false;
    ASSERT_TRUE(dir.write("d.txt", c.text));
    testing::internal::CaptureStdout();
    enter("data load d.txt");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(_showUserData, c.shown) << c.text;
  }
}

TEST_F(ConsoleCommands, SunDirection) {
  enter("sun 0 90");
  EXPECT_NEAR(_Sun.x, 0, 1e-6);
  EXPECT_NEAR(_Sun.y, 1, 1e-6);
  EXPECT_NEAR(_Sun.z, 0, 1e-6);
  enter("sun 90 0");
  EXPECT_NEAR(_Sun.x, 0, 1e-6);
  EXPECT_NEAR(_Sun.z, 1, 1e-6);
}

TEST_F(ConsoleCommands, SpinAndConsoleToggles) {
  openView();
  enter("spin 1");
  EXPECT_TRUE(_spinOn);
  enter("spin 3");  // nothing
  EXPECT_TRUE(_spinOn);
  EXPECT_TRUE(_isConsoleActive);
  enter("spin 0");
  EXPECT_FALSE(_spinOn);
  enter("spin 2");  // console hidden, spin with screenshots
  EXPECT_TRUE(_spinOn);
  EXPECT_TRUE(_saveScreenOnRotate);
  EXPECT_FALSE(_isConsoleActive);
  cb_console();
  EXPECT_FALSE(_saveScreenOnRotate);  // a toggle stops the series
  enter("scrn shot");  // closes for the picture and opens again
  EXPECT_TRUE(_isConsoleActive);
  EXPECT_EQ(pngSize("shot.png"), std::make_pair(800, 800));
  enter("exit");
  EXPECT_FALSE(_isConsoleActive);
}

TEST_F(ConsoleCommands, ScreenshotSizesAndFailure) {
  openView();
  enter("scrn shot cam");
  enter("scrn s2 64");
  enter("scrn s3");  // the view's size
  EXPECT_EQ(pngSize("shot.png"), std::make_pair(1024, 512));
  EXPECT_EQ(pngSize("s2.png"), std::make_pair(64, 64));
  EXPECT_EQ(pngSize("s3.png"), std::make_pair(800, 800));
  // A write that fails (a write limit, as on a full disk): the reply says why.
  testing::internal::CaptureStdout();
  {
    mt_test::writeLimit limit(10);
    enter("scrn bad");
  }
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(_console[8], "; Err: screenshot not saved: bad.png: File too large");
  EXPECT_NE(access((dir / "bad.png").c_str(), F_OK), 0);
}

// Without a view (a script run with no window) the picture commands say so
// and write nothing.
TEST_F(ConsoleCommands, PictureCommandsWithoutAViewSaySoAndWriteNothing) {
  const struct {
    const char* line;
    const char* reply;
  } cases[] = {
      {"scrn shot", "; Err: screenshot not saved: there is no view on screen"},
      {"scrn shot cam", "; Err: screenshot not saved: there is no view on screen"},
      {"scrnd", "; Err: depth.png not saved: there is no view on screen"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(enter(c.line), 0) << c.line;
    EXPECT_STREQ(_console[8], c.reply) << c.line;
    EXPECT_TRUE(_isConsoleActive) << c.line;
  }
  EXPECT_TRUE(mt_test::folderNames(dir.path()).empty());
}

TEST_F(ConsoleCommands, FieldOfViewCommandsWithoutATimeRecolourAndGoOn) {
  for (const char* line : {"paintfov", "exportfov", "outlinefov"}) {
    const unsigned long before = _colorGeneration;
    EXPECT_EQ(enter(line), 0) << line;
    EXPECT_EQ(_colorGeneration, before + 1) << line;
    EXPECT_STREQ(_console[8], line);  // no reply
  }
}

TEST_F(ConsoleCommands, AnExportOfTheFieldOfViewThatCannotBeWrittenIsAnErrorReply) {
  ASSERT_TRUE(dir.makeDir("exported_fov.txt"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(enter("exportfov"), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(_console[8],
               "; Err: cannot open exported_fov.txt for appending: facets painted, not exported");
}

TEST_F(ConsoleCommands, RenderNeedsATime) {
  enter("render pic");
  EXPECT_EQ(rec.alerts, std::vector<std::string>{"You must first set a time and camera"});
  EXPECT_TRUE(mt_test::folderNames(dir.path()).empty());  // nothing rendered
  _timeSet = true;
  testing::internal::CaptureStdout();
  enter("render pic");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(mt_test::folderNames(dir.path()), std::vector<std::string>{"pic.fits"});
  EXPECT_TRUE(fits_check::verified(dir / "pic.fits")) << fits_check::verify(dir / "pic.fits");
  EXPECT_STREQ(_console[8], "; current view rendered to pic.fits");
}

TEST_F(ConsoleCommands, GratresSetsEveryObjectAndTheWorkingCopy) {
  EXPECT_EQ(enter("gratres 45"), 0);
  EXPECT_FLOAT_EQ(_missionObjects[0].shape.graticuleRes, 45);
  EXPECT_FLOAT_EQ(_missionObjects[1].shape.graticuleRes, 45);
  EXPECT_FLOAT_EQ(_shape.graticuleRes, 45);
  EXPECT_EQ(_missionObjects[0].shape.isGraticuleLoaded, 1);
  enter("gratres 0");
  EXPECT_FLOAT_EQ(_missionObjects[0].shape.graticuleRes, 45);
}

// ---- Help ------------------------------------------------------------------------

TEST_F(ConsoleCommands, HelpListAndTopics) {
  enter("help");
  EXPECT_EQ(tail(4), (std::vector<std::string>{
                         "; List of commands: (\"help command\" for details)",
                         "; activeobj, bg, clean, clear, clim, cmap, data, edges, exit, export3d,",
                         "; exportgrat, exportgrav, fps, gratres, illum, info, replacetexture,",
                         "; scalebar, scrn, scrnd, shift, spin, sun, vcolor, wire, zoom"}));
  enter("help a b");
  EXPECT_STREQ(_console[5], "; List of commands: (\"help command\" for details)");
  const char* topics[] = {"activeobj", "bg", "clean", "clear", "clim", "cmap", "data",
                          "edges", "exit", "export3d", "exportgrat", "exportgrav", "fps",
                          "gratres", "gravvects", "illum", "info", "replacetexture", "scrn",
                          "scrnd", "shift", "spin", "sun", "temperature", "vcolor", "wire",
                          "zoom"};
  for (const char* t : topics) {
    int count = 0;
    const char* const* lines = console_helpTopic(t, &count);
    ASSERT_NE(lines, nullptr) << t;
    EXPECT_EQ(enter(std::string("help ") + t), 0);
    for (int i = 0; i < count; i++) EXPECT_STREQ(_console[9 - count + i], lines[i]) << t;
  }
  enter("help zoom");
  EXPECT_STREQ(_console[8], "; zoom value : set zoom level");
  enter("help shift");
  EXPECT_EQ(tail(3), (std::vector<std::string>{
                         "; shift x nb : shift map by nb pixels along horizontal axis",
                         "; shift y nb : shift map by nb pixels along vertical axis",
                         "; shift nbx nby : shift map by nbx and nby pixels along resp. axes"}));
  for (const char* t : {"scalebar", "colormap", "activecolor", "cam", "coverage", "render", "run"}) {
    EXPECT_EQ(enter(std::string("help ") + t), 2) << t;
    EXPECT_STREQ(_console[8], "; Err: syntax error");
  }
}

// ---- Lines and scripts ----------------------------------------------------------

TEST_F(ConsoleCommands, PromptHandlingAndEmptyLines) {
  EXPECT_EQ(console_eval(">fps 1"), 0);  // not the input row: the prompt length cuts
  EXPECT_STREQ(_console[8], "");           // row 9 was "> ": an empty line
  EXPECT_EQ(enter("   "), 0);
  EXPECT_EQ(console_eval(""), 0);
  EXPECT_STREQ(_console[8], "");
}

TEST_F(ConsoleCommands, OverlongLinesAndTooManyWords) {
  // Decided: a line longer than 255 characters, or of more than 79 words, is a
  // syntax error, never an overflow.
  std::string longLine = "zoom " + std::string(400, '1');
  EXPECT_EQ(console_eval(longLine.c_str()), 2);
  EXPECT_STREQ(_console[8], "; Err: syntax error");
  EXPECT_FLOAT_EQ(_zoom, 1);
  std::string words = "help";
  for (int i = 0; i < 79; i++) words += " a";
  EXPECT_EQ(console_eval(words.c_str()), 2);
  std::string fit = "help";
  for (int i = 0; i < 78; i++) fit += " a";
  EXPECT_EQ(console_eval(fit.c_str()), 0);  // 79 words: the list
}

TEST_F(ConsoleCommands, Scripts) {
  ASSERT_TRUE(dir.write("s.txt", "; comment\r\nzoom 3\n\nnosuch\n>zoom 9\nfps 1"));
  EXPECT_EQ(enter("run s.txt"), 0);
  EXPECT_FLOAT_EQ(_zoom, 3);
  EXPECT_TRUE(_showFPS);  // last line without a line end runs whole
  EXPECT_EQ(tail(8), (std::vector<std::string>{"run s.txt", "; comment", "zoom 3", "", "nosuch",
                                                "; Err: unknown command", "", "fps 1"}));
  EXPECT_EQ(enter("run missing.txt"), 0);
  EXPECT_STREQ(_console[8], "; Err: file not found");
  EXPECT_EQ(console_runScript("missing.txt"), 1);
}

TEST_F(ConsoleCommands, LongScriptLineIsOneSyntaxError) {
  ASSERT_TRUE(dir.write("long.txt", "zoom " + std::string(300, '2') + "\nzoom 4\n"));
  EXPECT_EQ(console_runScript("long.txt"), 0);
  EXPECT_EQ(tail(3)[1], "; Err: syntax error");
  EXPECT_EQ(tail(3)[2], "zoom 4");
  EXPECT_FLOAT_EQ(_zoom, 4);
}

TEST_F(ConsoleCommands, ScriptThatRunsItselfStops) {
  // Decided: nesting stops at a fixed depth with an error reply.
  ASSERT_TRUE(dir.write("self.txt", "run self.txt\n"));
  ASSERT_TRUE(dir.write("a.txt", "run b.txt\n"));
  ASSERT_TRUE(dir.write("b.txt", "run a.txt\nzoom 2\n"));
  EXPECT_EQ(console_runScript("self.txt"), 0);
  EXPECT_STREQ(_console[8], "; Err: scripts nested too deeply");
  EXPECT_EQ(console_runScript("a.txt"), 0);
  EXPECT_FLOAT_EQ(_zoom, 2);
  EXPECT_EQ(console_runScript("self.txt"), 0);  // the depth is back to 0 afterwards
  EXPECT_STREQ(_console[8], "; Err: scripts nested too deeply");
}

// What is not a text file is refused at once: a device ("/dev/zero" once
// kept "run" and "data load" reading for ever) and a folder.
// Found by fuzzing: a script that runs itself more than once ran 2^16 (or
// 3^16) times before the nesting depth stopped it. One run starts at most
// kMaxScriptsPerRun scripts in all.
TEST_F(ConsoleCommands, AScriptRunningItselfSeveralTimesEnds) {
  ASSERT_TRUE(dir.write("fork.txt", "zoom 2\nrun fork.txt\nrun fork.txt\nrun fork.txt\n"));
  EXPECT_EQ(console_runScript("fork.txt"), 0);
  EXPECT_STREQ(_console[8], "; Err: too many scripts run by one script");
  EXPECT_FLOAT_EQ(_zoom, 2);
  // The count starts again with the next script.
  ASSERT_TRUE(dir.write("z.txt", "zoom 5\n"));
  EXPECT_EQ(enter("run z.txt"), 0);
  EXPECT_FLOAT_EQ(_zoom, 5);
}

TEST_F(ConsoleCommands, ScriptsAndDataFilesMustBeRegularFiles) {
  static std::vector<std::string> dataAlerts;
  dataAlerts.clear();
  _sceneDialogs.alert = [](const char* m) { dataAlerts.push_back(m); };
  EXPECT_EQ(enter("run /dev/zero"), 0);
  EXPECT_STREQ(_console[8], "; Err: \"/dev/zero\": not a regular file");
  EXPECT_EQ(console_runScript("/dev/zero"), 1);
  EXPECT_EQ(enter("run ."), 0);
  EXPECT_STREQ(_console[8], "; Err: \".\": a folder, not a file");
  testing::internal::CaptureStdout();
  enter("data load /dev/zero");
  enter("data load .");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(dataAlerts, (std::vector<std::string>{"\"/dev/zero\": not a regular file",
                                                  "\".\": a folder, not a file"}));
}

// Commands and scripts write only inside the working directory's tree: an
// absolute path, one from the home folder or one with a ".." part is refused
// with a reply, and nothing is written or asked of the view.
TEST_F(ConsoleCommands, WritingCommandsStayInsideTheWorkingDirectory) {
  const std::string outside = "mt-outside-" + std::to_string(getpid());
  const std::string absolute = dir.path() + "/inside";  // absolute, though inside
  const std::string tail_ = ", write inside the working directory: ";
  struct Case {
    std::string line, reply;
  } cases[] = {
      {"scrn ../" + outside, "; Err: \"..\" refused" + tail_ + "../" + outside},
      {"scrn a/../../" + outside + " 300", "; Err: \"..\" refused" + tail_ + "a/../../" + outside},
      {"export3d ../" + outside, "; Err: \"..\" refused" + tail_ + "../" + outside},
      {"exportgrav " + absolute, "; Err: absolute path refused" + tail_ + absolute},
      {"data export ~/" + outside, "; Err: home folder path refused" + tail_ + "~/" + outside},
      {"data export ..\\" + outside, "; Err: \"..\" refused" + tail_ + "..\\" + outside},
      {"render ../" + outside, "; Err: \"..\" refused" + tail_ + "../" + outside},
  };
  openView();  // a screenshot would be saved, were it not refused
  for (const Case& c : cases) {
    reset();
    _timeSet = true;
    EXPECT_EQ(enter(c.line), 0) << c.line;
    EXPECT_EQ(tail(1)[0], c.reply.substr(0, kConsoleRowSize - 1)) << c.line;
    EXPECT_TRUE(mt_test::folderNames(dir.path()).empty()) << c.line;  // no picture, no render
    EXPECT_TRUE(rec.alerts.empty()) << c.line;
  }
  // The same line in a script.
  ASSERT_TRUE(dir.write("s.txt", "data export ../" + outside + "\n"));
  enter("run s.txt");
  EXPECT_EQ(tail(1)[0], "; Err: \"..\" refused" + tail_ + "../" + outside);
  EXPECT_EQ(mt_test::folderNames(dir.path()), (std::vector<std::string>{"s.txt"}));
  for (const char* ext : {"", ".png", ".obj", ".mtl", ".fits"})
    EXPECT_NE(access((dir.path() + "/../" + outside + ext).c_str(), F_OK), 0) << ext;
}

// Links in the working directory lead nowhere outside it: a folder link
// that points out, and a file link (replacing it would replace the file it
// names), are refused from the console and from a script; nothing outside
// is written or replaced.
TEST_F(ConsoleCommands, WritingCommandsFollowNoLinkOutOfTheWorkingDirectory) {
  mt_test::tempDir outside("console-outside");
  ASSERT_TRUE(outside.write("target.png", "old picture"));
  ASSERT_TRUE(outside.write("target.txt", "old text"));
  ASSERT_EQ(symlink(outside.path().c_str(), (dir / "escape").c_str()), 0);
  ASSERT_EQ(symlink((outside / "target.png").c_str(), (dir / "link.png").c_str()), 0);
  ASSERT_EQ(symlink((outside / "target.txt").c_str(), (dir / "link.txt").c_str()), 0);
  const std::string tail_ = ", write inside the working directory: ";
  const std::string out = "; Err: a link leads out of the working directory" + tail_;
  const std::string link = "; Err: symbolic link refused" + tail_;
  struct Case {
    std::string line, reply;
  } cases[] = {
      {"scrn escape/shot", out + "escape/shot"},
      {"scrn escape/made/shot", out + "escape/made/shot"},
      {"scrn link", link + "link"},
      {"data export link.txt", link + "link.txt"},
      {"exportgrav escape/g.txt", out + "escape/g.txt"},
  };
  openView();  // a screenshot would be saved, were it not refused
  std::vector<float> gravity((size_t)sphere.shape.nbFacets, 9.8f);
  for (const Case& c : cases) {
    reset();
    _timeSet = true;
    _shape.gravMagArray = _missionObjects[0].shape.gravMagArray = gravity.data();
    for (int i = 0; i < _shape.nbFacets; i++) _shape.facetArray[i]->hasData = 1;
    EXPECT_EQ(enter(c.line), 0) << c.line;
    EXPECT_EQ(tail(1)[0], c.reply.substr(0, kConsoleRowSize - 1)) << c.line;
    EXPECT_TRUE(rec.alerts.empty()) << c.line;
    for (int i = 0; i < _shape.nbFacets; i++) _shape.facetArray[i]->hasData = 0;
  }
  // The same line in a script.
  ASSERT_TRUE(dir.write("s.txt", "scrn escape/fromscript\n"));
  enter("run s.txt");
  EXPECT_EQ(tail(1)[0], (out + "escape/fromscript").substr(0, kConsoleRowSize - 1));
  EXPECT_EQ(mt_test::folderNames(outside.path()),
            (std::vector<std::string>{"target.png", "target.txt"}));
  EXPECT_EQ(mt_test::readWholeFile(outside / "target.png"), "old picture");
  EXPECT_EQ(mt_test::readWholeFile(outside / "target.txt"), "old text");
  EXPECT_EQ(mt_test::folderNames(dir.path()),
            (std::vector<std::string>{"escape", "link.png", "link.txt", "s.txt"}));
}

// A write that fails (here under a write limit, as on a full disk) is
// reported on the console; the file written before stays whole and no
// temporary file is left.
TEST_F(ConsoleCommands, FailedWritesAreReportedAndKeepTheOldFile) {
  std::vector<float> gravity((size_t)sphere.shape.nbFacets, 9.8f);
  struct Case {
    const char* line;
    const char* file;
    const char* reply;
  } cases[] = {
      {"cam save", "cam.txt", "; Err: cannot write cam.txt"},
      {"exportgrat", "exported_graticule.txt", "; Err: cannot write exported_graticule.txt"},
      {"illum", "shadows.txt", "; Err: cannot write shadows.txt"},
      {"export3d model", "model.obj", "; Err: cannot write model.obj"},
      {"exportgrav g.txt", "g.txt", "; Err: cannot write g.txt"},
      {"data export d.txt", "d.txt", "; Err: data not exported to d.txt"},
  };
  for (const Case& c : cases) {
    reset();
    _shape.gravMagArray = _missionObjects[0].shape.gravMagArray = gravity.data();
    for (int i = 0; i < _shape.nbFacets; i++) _shape.facetArray[i]->hasData = 1;
    ASSERT_TRUE(dir.write(c.file, "old\n"));
    testing::internal::CaptureStdout();
    {
      mt_test::writeLimit limit(2);
      enter(c.line);
    }
    testing::internal::GetCapturedStdout();
    const std::vector<std::string> rows = tail(4);
    EXPECT_NE(std::find(rows.begin(), rows.end(), c.reply), rows.end()) << c.line;
    EXPECT_EQ(mt_test::readWholeFile(dir / c.file), "old\n") << c.line;
    EXPECT_EQ(mt_test::folderNames(dir.path()), (std::vector<std::string>{c.file})) << c.line;
    if (std::string(c.file) == "d.txt") {
      ASSERT_EQ(rec.alerts.size(), 1u);
      EXPECT_NE(rec.alerts[0].find("d.txt: File too large"), std::string::npos) << rec.alerts[0];
    }
    std::remove((dir / c.file).c_str());
    for (int i = 0; i < _shape.nbFacets; i++) _shape.facetArray[i]->hasData = 0;
  }
}

}  // namespace
