// The demo's camera images draped at their own times line up with the view
// of their camera: in a real view window, the scene at the image's time is
// drawn once alone and once with the image draped ("File/Project image..."
// for the narrow camera's, the observation sequences' depth method for the
// wide camera's, which also holds the moonlet). Where the view shows a body,
// the draped view shows the image's own pixel there, and no lit body turns
// black.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "demo/demo_kernels.h"
#include "demo/demo_mission.h"
#include "demo/demo_model.h"
#include "generated_demo.h"
#include "render/draping_view.h"
#include "render/opengl_box.h"
#include "render/render_globals.h"
#include "render/update_colors.h"
#include "scene/camera.h"
#include "scene/image_draping.h"
#include "scene/mission_load.h"
#include "scene/scene_at_time.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "spice/spice.h"
#include "spice/toolkit_state.h"
#include "support/gl_window.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/process_state.h"
#include "support/scene_fixtures.h"
#include "support/temp_dir.h"
#include "support/view_window.h"

namespace {

constexpr int kView = 800;  // square, as the demo's cameras

struct DrapeCase {
  const char* camera;  // display name
  const char* time;
  const char* image;
  bool pinhole;  // "File/Project image..."; else the depth method of sequences
};

class DemoImagesInTheView : public demo_test::GeneratedDemo {
 protected:
  void SetUp() override {
    MT_REQUIRE_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(enterDemo());
    mt_test::resetProcessState();
    testing::internal::CaptureStdout();
    loadMissionPackage(demo::kPackageFile);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(dialogs_.alerts.empty()) << dialogs_.alerts[0];
    ASSERT_TRUE(_isMissionLoaded);
    _sceneHooks.viewContext = drapingViewContext;
    _sceneHooks.showImages = showDrapedImages;
    _sceneHooks.showFullMap = showDrapedFullMap;
    ASSERT_TRUE(view_.open(kView, kView));
    // The view's first frame colours the shapes (it has the context the Sun's
    // shadow pass needs). Whether the window's expose has drawn it by now
    // depends on the machine's load: draw it here, so that it never comes
    // first inside a test and recolours facets the test has coloured.
    frame();
    ASSERT_FALSE(_isFirstRender);
    updateColors();
  }
  void TearDown() override {
    view_.close();
    if (failed_c()) reset_c();
    unload_c(demo::kMetaKernel);
    reset_c();
    scene_test::releaseLoadedMission();
    mt_test::resetProcessState();
    leaveDemo();
  }
  mt_test::GlImage frame() { return view_.frame(); }
  // Makes the camera of that display name current and sets the time.
  void viewAt(const char* camera, const char* time) {
    int index = -1;
    for (int i = 0; i < _nbCamerasLoaded; ++i)
      if (std::strcmp(_cameras[i]->displayName, camera) == 0) index = i;
    ASSERT_GE(index, 0) << camera;
    _currentCamera = index;
    _camera = _cameras[index];
    char text[64];
    std::snprintf(text, sizeof text, "%s", time);
    testing::internal::CaptureStdout();
    const int ok = spiceInit(text);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(ok, 1) << time;
    updateColors();
  }

  // No facet carries an image, none is shown.
  static void forgetDrapedImages() {
    for (int k = 0; k < _nbMissionObjects; ++k) {
      const shapeModel& s = _missionObjects[k].shape;
      for (int f = 0; f < s.nbFacets; ++f) s.facetArray[f]->isTextured = false;
    }
    _nbTexturesStored = 0;
    _showImage = false;
  }

  scene_test::ScriptedDialogs dialogs_;
  mt_test::viewWindow view_;
};

int grey(const mt_test::GlImage& img, int x, int y) {
  const unsigned char* p = img.at(x, y);
  return std::max(p[0], std::max(p[1], p[2]));
}

TEST_F(DemoImagesInTheView, EachImageDrapedAtItsTimeShowsItsOwnPixelsWhereTheViewShowsTheBodies) {
  const DrapeCase cases[] = {{demo::kNacDisplayName, demo::kSequence[1].time, demo::kSequence[1].texture, true},
                             {demo::kWacDisplayName, demo::kSequence[2].time, demo::kSequence[2].texture, false}};
  for (const DrapeCase& c : cases) {
    SCOPED_TRACE(c.image);
    forgetDrapedImages();
    ASSERT_NO_FATAL_FAILURE(viewAt(c.camera, c.time));
    const mt_test::GlImage own = frame();

    textureImage image;
    std::string why;
    ASSERT_TRUE(loadDrapeImage(c.image, &image, nullptr, &why)) << why;
    ASSERT_EQ(image.w, _camera->imWidth);
    ASSERT_EQ(image.h, _camera->imHeight);
    testing::internal::CaptureStdout();
    if (c.pinhole) {
      dialogs_.files = {c.image};
      cb_loadImage(nullptr, nullptr);
    } else {
      EXPECT_TRUE(drapeImageFile(c.image, &why)) << why;
    }
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(dialogs_.alerts.empty()) << dialogs_.alerts[0];
    const mt_test::GlImage draped = frame();

    // The view's pixel (x, y from the top) looks where the image's point
    // ((x + 0.5) W / V, (y + 0.5) H / V) does, the image W x H pixels, the
    // view V x V; the draped texture is sampled there between its four
    // nearest pixels. Below the text lines at the top.
    auto sample = [&](double u, double v) {
      u = std::max(0.0, std::min(image.w - 1.0, u - 0.5));
      v = std::max(0.0, std::min(image.h - 1.0, v - 0.5));
      const int c0 = std::min(image.w - 2, static_cast<int>(u)), r0 = std::min(image.h - 2, static_cast<int>(v));
      const double fu = u - c0, fv = v - r0;
      auto at = [&](int c, int r) {
        return double(image.pixels[(static_cast<size_t>(r) * image.w + c) * image.channels]);
      };
      return (at(c0, r0) * (1 - fu) + at(c0 + 1, r0) * fu) * (1 - fv) +
             (at(c0, r0 + 1) * (1 - fu) + at(c0 + 1, r0 + 1) * fu) * fv;
    };
    long body = 0, black = 0, far = 0;
    double sumDiff = 0;
    for (int yTop = 90; yTop < kView; ++yTop)
      for (int x = 0; x < kView; ++x) {
        const int y = kView - 1 - yTop;
        if (grey(own, x, y) <= 40) continue;
        ++body;
        const double d = std::fabs(grey(draped, x, y) -
                                   sample((x + 0.5) * image.w / kView, (yTop + 0.5) * image.h / kView));
        sumDiff += d;
        far += d > 48;
        black += grey(draped, x, y) <= 10;
      }
    ASSERT_GT(body, kView * kView / 200) << "the bodies are in the view";
    EXPECT_LT(double(black) / body, 0.01) << "lit bodies turn black";
    EXPECT_LT(sumDiff / body, 4.0) << "the draped image departs from its own pixels";
    EXPECT_LT(double(far) / body, 0.02);
    if (HasFailure()) {
      own.writePng(mt_test::binaryDir() + "/tests/demo_view_" + c.camera + ".png");
      draped.writePng(mt_test::binaryDir() + "/tests/demo_draped_" + c.camera + ".png");
      ADD_FAILURE() << trace;
    }
  }
}

// Every map projection of the comet with the demo's global map and the
// sequence's two camera images (draped at their times, as the sequence
// drapes them) shows what the 3-D view shows: the images over the map, the
// map wherever no image is. Each map is drawn four ways: with the map alone,
// the images alone, both, and neither (the facets' own colour, magenta). A
// pixel whose colour the images change (images alone against neither) shows
// the image with both; one that only the map changes shows the map with both.
TEST_F(DemoImagesInTheView, EveryMapShowsTheDrapedImagesOverTheGlobalMap) {
  std::string why;
  for (int j = 0; j < demo::kSequenceCount; ++j) {
    const demo::SequenceEntry& e = demo::kSequence[j];
    if (!e.texture[0]) continue;
    ASSERT_NO_FATAL_FAILURE(viewAt(e.camera, e.time));
    testing::internal::CaptureStdout();
    const bool draped = drapeImageFile(e.texture, &why);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(draped) << e.texture << ": " << why;
  }
  ASSERT_EQ(_nbTexturesStored, 2);
  testing::internal::CaptureStdout();
  const bool mapLoaded = loadFullMapFile(demo::kGlobalMapFile, &why);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(mapLoaded) << why;

  _showLabels = false;  // the facets alone, no grid, title or colour bar
  _showMap = true;
  // Facets drawn in their own colour show magenta, which neither the grey
  // images nor the map's colours come near.
  auto map = [&](int type, bool fullMap, bool images) {
    _mapType = type;
    _showFullMap = fullMap;
    _showImage = images;
    updateColors();
    const shapeModel& comet = _missionObjects[0].shape;
    for (int f = 0; f < comet.nbFacets; ++f) comet.facetArray[f]->displayColor = vect{1, 0, 1};
    return frame();
  };
  auto differ = [](const unsigned char* p, const unsigned char* q, int by) {
    return std::abs(p[0] - q[0]) > by || std::abs(p[1] - q[1]) > by || std::abs(p[2] - q[2]) > by;
  };
  const char* names[] = {"", "equirectangular", "north polar", "south polar", "Kavrayskiy VII"};
  for (int type = 1; type <= 4; ++type) {
    SCOPED_TRACE(names[type]);
    const mt_test::GlImage neither = map(type, false, false), onlyMap = map(type, true, false),
                           onlyImages = map(type, false, true), both = map(type, true, true);
    long imagePixels = 0, imageShown = 0, mapPixels = 0, mapShown = 0;
    for (int y = 0; y < kView; ++y)
      for (int x = 0; x < kView; ++x) {
        const unsigned char *n = neither.at(x, y), *m = onlyMap.at(x, y), *i = onlyImages.at(x, y),
                            *b = both.at(x, y);
        if (differ(i, n, 24)) {
          ++imagePixels;
          imageShown += !differ(b, i, 8);
        } else if (!differ(i, n, 2) && differ(m, n, 24)) {  // no image there
          ++mapPixels;
          mapShown += !differ(b, m, 8);
        }
      }
    ASSERT_GT(imagePixels, 1000) << "the images show on the map";
    ASSERT_GT(mapPixels, 1000) << "the global map shows on the map";
    EXPECT_GT(double(imageShown) / imagePixels, 0.99) << "the images under the global map";
    EXPECT_GT(double(mapShown) / mapPixels, 0.99) << "the global map where no image is";
    if (HasFailure()) {
      const std::string base = mt_test::binaryDir() + "/tests/demo_map" + std::to_string(type);
      onlyImages.writePng(base + "_images.png");
      both.writePng(base + "_both.png");
      return;
    }
  }
}

}  // namespace
