// An observation sequence on a real mission (NEAR at Eros): three entries,
// two cameras, three PNG frames named after camera and time; images draped
// into the free slots of the view.
#include <FL/Fl.H>
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "render/draping_view.h"
#include "render/opengl_box.h"
#include "render/render_globals.h"
#include "render/screenshot.h"
#include "render/update_colors.h"
#include "scene/camera.h"
#include "scene/image_draping.h"
#include "scene/mission_load.h"
#include "scene/movie_mode.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "scene/sequence.h"
#include "spice/spice.h"
#include "support/gl_window.h"
#include "support/headless_scene_hooks.h"
#include "support/paths.h"
#include "support/process_state.h"
#include "support/real_missions.h"
#include "support/scene_fixtures.h"
#include "support/temp_dir.h"
#include "support/view_window.h"

namespace {

// The UTC text of an epoch, and the frame-name form of it.
std::string utc(double et) {
  char text[64];
  et2utc_c(et, "ISOC", 0, sizeof text, text);
  return text;
}
std::string frameForm(std::string iso) {
  iso[10] = '_';
  iso[13] = '-';
  iso[16] = '-';
  return iso;
}

// What the view serves the scene here: the frames saved as PNG files, and
// its context and switch for draping.
void saveFrame(const char* name) { takeScreenshot(name, 0, 0); }
sceneHooks viewSide() {
  sceneHooks h = mt_test::headlessSceneHooks();
  h.screenshot = saveFrame;
  h.viewContext = drapingViewContext;
  h.showImages = showDrapedImages;
  return h;
}

class SequenceFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    MT_REQUIRE_DISPLAY();
    mt_test::resetProcessState();
    std::string mk = scene_test::writeMetaKernel(dir_, scene_test::kNear.set);
    dir_.write("missions/test/pkg.json", scene_test::missionJson(scene_test::kNear, mk));
    loadMissionPackage("missions/test/pkg.json");
    ASSERT_TRUE(dialogs_.alerts.empty()) << dialogs_.alerts[0];
    ASSERT_TRUE(_isMissionLoaded);
    _camera = _cameras[0];
    _currentCamera = 0;
    ASSERT_TRUE(view_.open(400, 400));
    updateColors();
    _sceneHooks = viewSide();
  }
  void TearDown() override {
    freeSequence(&_obsSequence);
    view_.close();
    if (failed_c()) reset_c();
    scene_test::releaseLoadedMission();
    mt_test::resetProcessState();  // the scene's hooks too
  }
  // A grey 64 x 64 PNG image in the working directory; its path.
  std::string greyImage(const std::string& name) {
    mt_test::writeGreyPng(dir_.path() + "/" + name);
    return dir_.path() + "/" + name;
  }
  scene_test::ScratchDir dir_;
  scene_test::ScriptedDialogs dialogs_;
  mt_test::viewWindow view_;
};

TEST_F(SequenceFrames, ThreeEntriesWriteThreeFrames) {
  const double et = scene_test::kNear.et;
  const std::string t0 = utc(et - 60), t1 = utc(et), t2 = utc(et + 60);
  std::string text = "{\"sequence\": [\n"
                     " {\"camera\": \"MSI\", \"time\": \"" + t0 + "\"},\n"
                     " {\"camera\": \"Bus\", \"time\": \"" + t1 + "\"},\n"
                     " {\"camera\": \"MSI\", \"time\": \"" + t2 + "\", \"texture\": \"\"}]}\n";
  std::string path = dir_.write("sequence.json", text);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(runSequenceFile(path.c_str()));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(dialogs_.alerts.empty()) << dialogs_.alerts[0];
  EXPECT_TRUE(_timeSet);
  EXPECT_EQ(_camera, _cameras[0]);
  const std::string names[3] = {"screenshots/0000_MSI_" + frameForm(t0),
                                "screenshots/0001_Bus_" + frameForm(t1),
                                "screenshots/0002_MSI_" + frameForm(t2)};
  for (const std::string& n : names) {
    EXPECT_NE(out.find(" -> " + n + ".png\n"), std::string::npos) << out;
    // A PNG file of the view's size ((0, 0) when unreadable or not a PNG).
    EXPECT_EQ(mt_test::pngSize(dir_.path() + "/" + n + ".png"),
              std::make_pair(view_.box()->w(), view_.box()->h()))
        << n;
  }
}

// Images take free slots: a sequence draping more than are free is refused
// before anything is rendered; an image that cannot be read is reported and
// left out, and its frame is still written.
TEST_F(SequenceFrames, ImagesUseSlotsAndTooManyAreRefused) {
  const double et = scene_test::kNear.et;
  const std::string t0 = utc(et - 60), t1 = utc(et), t2 = utc(et + 60);
  const std::string a = greyImage("a.png"), b = greyImage("b.png");
  dir_.write("broken.png", "not a picture");
  auto entry = [](const std::string& time, const std::string& texture) {
    return "{\"camera\": \"MSI\", \"time\": \"" + time + "\", \"texture\": \"" + texture + "\"}";
  };
  std::string many = "{\"sequence\": [" + entry(t0, a);
  for (int i = 0; i < MAX_DRAPED_IMAGES; ++i) many += "," + entry(t0, a);
  many += "]}";
  testing::internal::CaptureStdout();
  EXPECT_FALSE(runSequenceFile(dir_.write("many.json", many).c_str()));
  ASSERT_EQ(dialogs_.alerts.size(), 1u);
  EXPECT_EQ(dialogs_.alerts[0],
            "The sequence drapes 11 images but only 10 image slots are free; nothing was rendered");
  EXPECT_EQ(freeImageSlots(), MAX_DRAPED_IMAGES);

  const std::string three =
      "{\"sequence\": [" + entry(t0, a) + "," + entry(t1, "broken.png") + "," + entry(t2, b) + "]}";
  ASSERT_TRUE(runSequenceFile(dir_.write("three.json", three).c_str()));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(freeImageSlots(), MAX_DRAPED_IMAGES - 2);
  EXPECT_TRUE(_showImage);
  ASSERT_EQ(dialogs_.alerts.size(), 2u);  // the unreadable image, reported
  EXPECT_EQ(dialogs_.alerts[1],
            "Sequence entry 1: the image broken.png is left out: broken.png: unknown image format");
  const std::string names[3] = {"screenshots/0000_MSI_" + frameForm(t0),
                                "screenshots/0001_MSI_" + frameForm(t1),
                                "screenshots/0002_MSI_" + frameForm(t2)};
  for (const std::string& n : names) {
    bool ok = false;
    mt_test::readWholeFile(dir_.path() + "/" + n + ".png", &ok);
    EXPECT_TRUE(ok) << n << "\n" << out;
  }
}

// An entry whose time the kernels do not cover saves no frame (it would show
// the scene before under its own name); the entries after it go on.
TEST_F(SequenceFrames, AnEntryWithoutSceneSavesNoFrameAndTheNextGoesOn) {
  const double et = scene_test::kNear.et;
  const std::string t0 = utc(et - 60), gone = utc(et + 86400.0 * 365), t2 = utc(et + 60);
  std::string text = "{\"sequence\": [\n"
                     " {\"camera\": \"MSI\", \"time\": \"" + t0 + "\"},\n"
                     " {\"camera\": \"MSI\", \"time\": \"" + gone + "\"},\n"
                     " {\"camera\": \"MSI\", \"time\": \"" + t2 + "\"}]}\n";
  std::string path = dir_.write("sequence.json", text);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(runSequenceFile(path.c_str()));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(dialogs_.alerts.size(), 1u);  // the toolkit's failure, said by the scene
  EXPECT_NE(out.find(">>  Frame 0001 skipped: no scene at " + gone + "\n"), std::string::npos) << out;
  const std::string saved[2] = {"screenshots/0000_MSI_" + frameForm(t0),
                                "screenshots/0002_MSI_" + frameForm(t2)};
  for (const std::string& n : saved) {
    bool ok = false;
    mt_test::readWholeFile(dir_.path() + "/" + n + ".png", &ok);
    EXPECT_TRUE(ok) << n;
  }
  bool ok = true;
  mt_test::readWholeFile(dir_.path() + "/screenshots/0001_MSI_" + frameForm(gone) + ".png", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(out.find("0001_MSI_"), std::string::npos) << out;
}

// The movie over the kernels' coverage saves a frame per step; a step past
// the coverage saves none (the view would show the scene before), and the
// movie goes on to its end.
TEST_F(SequenceFrames, MovieSavesTheStepsWithASceneOnly) {
  const double et = scene_test::kNear.et;
  _movie = movieState{};
  _movie.startEt = _movie.currentEt = et - 60;
  _movie.endEt = et + 60;
  _movie.step = 60;
  _movie.playing = _movie.controlsOpen = 1;
  _saveFrames = true;
  testing::internal::CaptureStdout();
  for (int i = 0; i < 10 && _movie.playing; ++i) {
    view_.box()->redraw();
    mt_test::drawNow(view_.box());
  }
  // Then one step inside the coverage and one a year later, past it.
  _movie.startEt = _movie.currentEt = et;
  _movie.endEt = et + 86400.0 * 365;
  _movie.step = 86400.0 * 365;
  _movie.frame = 0;
  _movie.playing = 1;
  for (int i = 0; i < 10 && _movie.playing; ++i) {
    view_.box()->redraw();
    mt_test::drawNow(view_.box());
  }
  const std::string out = testing::internal::GetCapturedStdout();
  _saveFrames = false;
  _movie = movieState{};
  EXPECT_EQ(dialogs_.alerts.size(), 1u);  // the year-later step's failure, said by the scene
  int saved = 0;
  for (size_t at = out.find(".png\n"); at != std::string::npos; at = out.find(".png\n", at + 1)) ++saved;
  EXPECT_EQ(saved, 4) << out;
  EXPECT_NE(out.find("  Frame 0001 skipped: no scene at this step\n"), std::string::npos) << out;
  DIR* d = opendir((dir_.path() + "/screenshots").c_str());
  ASSERT_NE(d, nullptr);
  int files = 0;
  while (dirent* e = readdir(d)) files += e->d_name[0] != '.';
  closedir(d);
  EXPECT_EQ(files, 4);  // the first span's three, then the year-later run's first
}

}  // namespace
