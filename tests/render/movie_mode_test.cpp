// Movie mode: the fields, the stepping and the frame names as tables, then
// the controls window playing a span across a leap second in the real view
// with "Save frames" on but no mission: no frame is saved for a step without
// a scene. The frames saved with a scene: render/sequence_frames_test.
#include "scene/movie_mode.h"

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "render/movie_view.h"
#include "render/opengl_box.h"
#include "render/overlays.h"
#include "render/render_globals.h"
#include "scene/camera.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "spice/spice.h"
#include "support/gl_window.h"
#include "support/paths.h"
#include "support/process_state.h"
#include "support/reference_cases.h"
#include "support/temp_dir.h"
#include "support/view_window.h"

namespace {

// Failures are recorded and returned, silently, as the program sets them.
void loadLeapSeconds() {
  char action[] = "RETURN", parts[] = "NONE";
  erract_c("SET", 2048, action);
  errprt_c("SET", 2048, parts);
  furnsh_c(mt_test::dataPath("kernels/generic/naif0012.tls").c_str());
  ASSERT_FALSE(failed_c());
}

TEST(MovieFields, TimesAndStepsAcceptedOrRefused) {
  loadLeapSeconds();
  struct fieldCase {
    const char *start, *end, *step;
    bool ok;
  } cases[] = {
      {"2015-02-14T03:00", "2015-02-14T18:00", "60", true},
      {"2015-02-14T03:00", "2015-02-14T03:00", "2.5", true},
      {"2015-02-14T03:00", "2015-02-14T18:00", " 30 ", true},
      {"not a time", "2015-02-14T18:00", "60", false},
      {"2015-02-14T03:00", "2015-13-45T99:00", "60", false},
      {"2015-02-14T03:00", "2015-02-14T18:00", "0", false},
      {"2015-02-14T03:00", "2015-02-14T18:00", "-5", false},
      {"2015-02-14T03:00", "2015-02-14T18:00", "abc", false},
      {"2015-02-14T03:00", "2015-02-14T18:00", "nan", false},
      {"2015-02-14T03:00", "2015-02-14T18:00", "inf", false},
      {"2015-02-14T03:00", "2015-02-14T18:00", "", false},
      {"2015-02-14T03:00", "2015-02-14T18:00", "10s", false},
  };
  for (const fieldCase& c : cases) {
    double s = -1, e = -1, st = -1;
    std::string why;
    EXPECT_EQ(readMovieFields(c.start, c.end, c.step, &s, &e, &st, &why), c.ok)
        << c.start << " | " << c.end << " | " << c.step;
    EXPECT_FALSE(failed_c());  // a refused time leaves the toolkit usable
    if (c.ok) {
      EXPECT_GT(st, 0);
      EXPECT_LE(s, e);
    } else {
      EXPECT_FALSE(why.empty());
      EXPECT_EQ(st, -1);  // nothing written
    }
  }
  // The reasons as the user reads them; the reason is optional.
  double s = -1, e = -1, st = -1;
  std::string why;
  EXPECT_FALSE(readMovieFields("2015-02-14T03:00", "later", "60", &s, &e, &st, &why));
  EXPECT_EQ(why, "The movie's end time \"later\" cannot be read as a time");
  EXPECT_FALSE(readMovieFields("2015-02-14T03:00", "2015-02-14T18:00", "10s", &s, &e, &st, &why));
  EXPECT_EQ(why, "The movie's step \"10s\" must be a number of seconds above 0");
  EXPECT_FALSE(readMovieFields("2015-02-14T03:00", "2015-02-14T18:00", "0", &s, &e, &st, nullptr));
  EXPECT_EQ(st, -1);
}

TEST(MovieStepping, FramesOfASpanAndItsEdgeCases) {
  struct spanCase {
    double end, step;
    std::vector<double> times;  // times of the frames drawn, start 0
  } cases[] = {
      {10, 5, {0, 5, 10}},      // the end is the last frame: no step past it
      {12, 5, {0, 5, 10}},      // the last step at or before the end
      {0, 5, {0}},              // empty span: one frame
      {-10, 5, {0}},            // end before start: the start frame only
      {1, 0.4, {0, 0.4, 0.8}},
      {1.2, 0.4, {0, 0.4, 0.8, 1.2000000000000002}},  // the sum's rounding keeps the end
  };
  for (const spanCase& c : cases) {
    _movie = movieState{};
    _movie.startEt = _movie.currentEt = 0;
    _movie.endEt = c.end;
    _movie.step = c.step;
    _movie.playing = _movie.controlsOpen = 1;
    std::vector<double> times;
    for (int i = 0; i < 100 && _movie.playing; ++i) {
      times.push_back(_movie.currentEt);
      const float p = movieProgress();
      EXPECT_TRUE(std::isfinite(p));
      advanceMovie();
    }
    EXPECT_EQ(times, c.times) << c.end << " / " << c.step;
    EXPECT_EQ(_movie.frame, (int)c.times.size());
  }
  _movie = movieState{};
  _movie.endEt = 10;
  _movie.currentEt = 5;
  EXPECT_FLOAT_EQ(movieProgress(), 0.5f);
  _movie.endEt = 0;
  EXPECT_FLOAT_EQ(movieProgress(), 1.0f);
  _movie = movieState{};
}

// A step that lands a rounding error below a whole second is named and
// computed at that second; the step's own second otherwise, leap second
// included.
TEST(MovieStepping, EachStepShowsItsOwnSecond) {
  loadLeapSeconds();
  double midnight = 0;
  str2et_c("2006-01-01T00:00:00", &midnight);
  ASSERT_FALSE(failed_c());
  struct nameCase {
    double et;
    const char* time;
    const char* name;
  } cases[] = {
      {midnight, "2006-01-01T00:00:00", "screenshots/0007_NAC_2006-01-01_00-00-00"},
      {midnight - 1e-7, "2006-01-01T00:00:00", "screenshots/0007_NAC_2006-01-01_00-00-00"},
      {midnight + 0.4 + 0.4 + 0.2 - 1e-9, "2006-01-01T00:00:01",
       "screenshots/0007_NAC_2006-01-01_00-00-01"},
      {midnight - 1, "2005-12-31T23:59:60", "screenshots/0007_NAC_2005-12-31_23-59-60"},
      {midnight + 0.9, "2006-01-01T00:00:00", "screenshots/0007_NAC_2006-01-01_00-00-00"},
  };
  for (const nameCase& c : cases) {
    char text[32], name[256];
    ASSERT_TRUE(movieStepTime(c.et, kMovieTimePicture, text));
    EXPECT_STREQ(text, c.time) << c.et - midnight;
    ASSERT_TRUE(movieFrameName(7, "NAC", c.et, name));
    EXPECT_STREQ(name, c.name) << c.et - midnight;
  }
}

// ---- The controls window and the view ---------------------------------------------------

std::vector<std::string> g_alerts;
void recordAlert(const char* t) { g_alerts.push_back(t); }

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') out.push_back(e->d_name);
  closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

std::string referenceFrameTime(double et) {
  mt_test::RefSet set;
  std::string err;
  if (!mt_test::loadReferenceSet(mt_test::dataPath("reference/time.json"), set, err)) return "";
  for (const mt_test::RefCase& c : set.cases)
    if (c.call == "timout" && c.args.size() == 3 && c.args[1].text == "YYYY-MM-DD_HR-MN-SC ::TRNC" &&
        c.args[0].number == et && !c.resultText.empty())
      return c.resultText[0];
  return "";
}

class MovieView : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mt_test::haveDisplay()) GTEST_FAIL() << "no X display";
    loadLeapSeconds();
    ASSERT_FALSE(dir_.path().empty());
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    mt_test::resetProcessState();
    _isFirstRender = false;
    _sceneHooks.progressBarOn = movieProgressBarOn;
    _sceneHooks.progressBarOff = disableProgressBar;
    _sceneHooks.setProgressBarShown = setMovieProgressBarShown;
    _sceneHooks.setMovieProgress = setMovieProgressBar;
    _sceneHooks.saveFrames = movieSavesFrames;
    _sceneHooks.setSaveFrames = setMovieSavesFrames;
    savedDialogs_ = _sceneDialogs;
    _sceneDialogs.alert = recordAlert;  // no mission: the scene at each time refuses, quietly
    g_alerts.clear();
    snprintf(camera_.displayName, sizeof camera_.displayName, "NAC");
    _cameras[0] = &camera_;
    _nbCamerasLoaded = 1;
    _currentCamera = 0;
    _camera = &camera_;
    _isSpiceLoaded = true;
    ASSERT_TRUE(view_.open(320, 240, "movie view"));
  }
  void TearDown() override {
    if (_movieControls) _movieControls->hide();
    Fl::check();
    view_.close();
    _sceneDialogs = savedDialogs_;
    mt_test::resetProcessState();  // the movie started leaves _movieWasStarted set
    if (cwd_[0]) {
      EXPECT_EQ(chdir(cwd_), 0);
    }
  }
  void openControls(const char* start, const char* end, const char* step) {
    snprintf(_defaultMovieStartTime, sizeof _defaultMovieStartTime, "%s", start);
    snprintf(_defaultMovieEndTime, sizeof _defaultMovieEndTime, "%s", end);
    _defaultMovieStep = atoi(step);
    cb_movieMode(nullptr, nullptr);
    ASSERT_NE(_movieControls, nullptr);
    _movieControls->inputs.step->value(step);
  }
  int playToTheEnd() {
    int frames = 0;
    for (; frames < 50 && _movie.playing; ++frames) {
      view_.box()->redraw();
      mt_test::drawNow(view_.box());
    }
    return frames;
  }
  mt_test::tempDir dir_{"movie"};
  char cwd_[4096] = "";
  sceneDialogs savedDialogs_;
  TrackBallCamera camera_;
  mt_test::viewWindow view_;
};

// Without a mission no step has a scene: the movie plays its steps across
// the leap second and saves none of them (their names are checked above).
TEST_F(MovieView, StepsAcrossALeapSecondWithoutASceneSaveNoFrame) {
  openControls("2005-12-31T23:59:59", "2006-01-01T00:00:00", "1");
  EXPECT_EQ(_movie.controlsOpen, 1);
  EXPECT_EQ(_movie.playing, 0);  // nothing moves until play
  EXPECT_EQ(_movie.currentEt, _movie.startEt);
  _movieControls->saveFramesBox->do_callback();
  ASSERT_TRUE(_saveFrames);
  cb_playMovie(nullptr, &_movieControls->inputs);
  ASSERT_EQ(_movie.playing, 1);
  // 23:59:59, 23:59:60 and 00:00:00, the end: no step past it.
  testing::internal::CaptureStdout();
  EXPECT_EQ(playToTheEnd(), 3);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(_movie.playing, 0);
  EXPECT_EQ(_movie.controlsOpen, 1);  // the window stays open
  EXPECT_TRUE(filesIn("screenshots").empty());
  for (const char* frame : {"0000", "0001", "0002"})
    EXPECT_NE(out.find(std::string("  Frame ") + frame + " skipped: no scene at this step\n"),
              std::string::npos)
        << out;
  // Play again at the end: one more step, the end's.
  cb_playMovie(nullptr, &_movieControls->inputs);
  EXPECT_EQ(playToTheEnd(), 1);
  EXPECT_TRUE(filesIn("screenshots").empty());
  // The leap second's frame name is the toolkit's own picture of it.
  const std::string leap = referenceFrameTime(189345664.4339256);
  ASSERT_EQ(leap, "2005-12-31_23-59-60");
  char name[256];
  ASSERT_TRUE(movieFrameName(1, "NAC", 189345664.4339256, name));
  EXPECT_EQ(std::string(name), "screenshots/0001_NAC_" + leap);
}

TEST_F(MovieView, BadStepIsRefusedEqualTimesPlayOneFrameClosingIsSafe) {
  openControls("2015-02-14T03:00", "2015-02-14T03:00", "60");
  for (const char* bad : {"0", "-60", "sixty"}) {
    _movieControls->inputs.step->value(bad);
    g_alerts.clear();
    cb_playMovie(nullptr, &_movieControls->inputs);
    EXPECT_EQ(_movie.playing, 0) << bad;
    ASSERT_FALSE(g_alerts.empty()) << bad;
    EXPECT_NE(g_alerts.back().find("step"), std::string::npos) << g_alerts.back();
  }
  _movieControls->inputs.step->value("60");
  cb_playMovie(nullptr, &_movieControls->inputs);
  EXPECT_EQ(playToTheEnd(), 1);
  EXPECT_TRUE(std::isfinite(_progressBar.progress2));
  // A second menu choice brings the same window forward.
  movieControlsWindow* first = _movieControls;
  cb_movieMode(nullptr, nullptr);
  EXPECT_EQ(_movieControls, first);
  // Closing: stopped, controls closed, bar hidden, window deleted later by the toolkit.
  _showProgressBar = true;
  _movie.playing = 1;
  _movieControls->hide();
  EXPECT_EQ(_movieControls, nullptr);
  EXPECT_EQ(_movie.playing, 0);
  EXPECT_EQ(_movie.controlsOpen, 0);
  EXPECT_FALSE(_showProgressBar);
  Fl::check();
  // Without kernels: the alert, no window.
  _isSpiceLoaded = false;
  g_alerts.clear();
  cb_movieMode(nullptr, nullptr);
  EXPECT_EQ(_movieControls, nullptr);
  ASSERT_EQ(g_alerts.size(), 1u);
  EXPECT_EQ(g_alerts[0], "You must load a SPICE meta kernel first.");
}

}  // namespace
