// The menu callbacks' effects on the program's state, picked as the toolkit
// picks them (toggle flipped or radio ticked first, then the callback), by
// their rows and by their shortcuts; dialogs answered by the test.
#include "app/menu_callbacks.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Valuator.H>
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/global_defaults.h"
#include "app/gravity_cache.h"
#include "app/menu_bar.h"
#include "geometry/gravity.h"
#include "geometry/linkedList.h"
#include "geometry/shape_files.h"
#include "render/render_globals.h"
#include "scene/camera.h"
#include "scene/image_draping.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "support/gl_window.h"
#include "support/process_state.h"
#include "support/temp_dir.h"
#include "support/test_shapes.h"

namespace {

// Texts of every alert and message shown while a test runs; SetUp routes both dialogs here.
std::vector<std::string> g_alerts;
// Answers for the file chooser, one taken per call. An empty queue stands for a cancelled chooser.
std::deque<std::string> g_files;
// Holds the current answer so the pointer returned by answerChooser stays valid until the next
// call replaces it.
std::string g_chosen;
// Titles of every chooser opened, in order, including the cancelled ones.
std::vector<std::string> g_chooserTitles;

void recordAlert(const char* text) { g_alerts.push_back(text); }
// Records the title before answering, so a cancelled chooser is still seen by the tests on titles.
// Returns nullptr when no answer is queued.
const char* answerChooser(const char* title) {
  g_chooserTitles.push_back(title);
  if (g_files.empty()) return nullptr;
  g_chosen = g_files.front();
  g_files.pop_front();
  return g_chosen.c_str();
}
// Answer 0 to the gravity-computation question, which the tests treat as the user cancelling.
int cancelGravity(const char*, const char*, const char*) { return 0; }

// Closed octahedron: 6 vertices and 8 faces, with 1-based indices as OBJ requires.
const char* const kOctahedron =
    "v 1 0 0\nv -1 0 0\nv 0 1 0\nv 0 -1 0\nv 0 0 1\nv 0 0 -1\n"
    "f 1 3 5\nf 3 2 5\nf 2 4 5\nf 4 1 5\nf 3 1 6\nf 2 3 6\nf 4 2 6\nf 1 4 6\n";

class MenuCallbacks : public ::testing::Test {
 protected:
  // The process state is reset first and the defaults set after it. The dialog hooks are saved
  // before they are replaced, so TearDown can put them back.
  void SetUp() override {
    mt_test::resetProcessState();
    setGlobalDefaults();
    saved_ = _sceneDialogs;
    _sceneDialogs.alert = recordAlert;
    _sceneDialogs.message = recordAlert;
    _sceneDialogs.chooseFile = answerChooser;
    _sceneDialogs.choice = cancelGravity;
    g_alerts.clear();
    g_files.clear();
    g_chooserTitles.clear();
    // Published in _mb so that callbacks which tick or untick rows act on this bar.
    bar_ = new Fl_Menu_Bar(0, 0, 800, 20);
    addStaticMenuRows(bar_);
    _mb = bar_;
    // A unit icosphere; _missionObjects[0].shape and _shape both get its shapeModel, and object 0
    // is made the active one.
    sphere_ = mt_test::icosphere(2, 1.0f);
    sphere_.shape.graticuleRes = 30;  // as loadShape sets it
    _nbMissionObjects = 1;
    _missionObjects[0] = missionObject();
    _missionObjects[0].shape = sphere_.shape;
    _missionObjects[0].sunDir = vect{1, 0, 0};
    _missionObjects[0].scPos = vect{100, 0, 0};
    _shape = sphere_.shape;
    _currentActiveObject = 0;
  }
  void TearDown() override {
    // The dialogs are restored and _mb is cleared before the bar is deleted, so the global never
    // names a freed bar.
    _sceneDialogs = saved_;
    _mb = nullptr;
    delete bar_;
    // The grid's label points that a test built live only in the records.
    for (missionObject& o : _missionObjects)
      o.shape.graticulePoints = emptyList(o.shape.graticulePoints);
    // Reset again so the next test does not see this test's globals.
    mt_test::resetProcessState();
  }
  // The toolkit's pick of a row: toggle flipped or radio ticked, then the
  // callback with the row's user data.
  void pick(const char* path) {
    // ASSERT inside a helper leaves only pick itself. The calling test goes on, with the failure
    // recorded.
    const Fl_Menu_Item* item = bar_->find_item(path);
    ASSERT_NE(item, nullptr) << path;
    bar_->picked(item);
  }
  // The path must name an existing row; find_item's result is used without a check.
  bool ticked(const char* path) { return bar_->find_item(path)->value() != 0; }
  // Every row's path as the menu shows it: no '&' of the shortcut letter,
  // no blanks after a label ("File/Project image...").
  std::set<std::string> shownRows() {
    // Example: "File/Project &image... " loses its '&' and then the trailing blank of each part,
    // giving "File/Project image...". The loop runs while from <= size, so the part after the last
    // slash is handled; slash is set to size when no '/' is left, and from becomes size + 1 to
    // stop. Submenu terminators (null labels) and items the toolkit cannot give a path for are
    // skipped.
    std::set<std::string> rows;
    for (int i = 0; i < bar_->size(); i++) {
      const Fl_Menu_Item* item = &bar_->menu()[i];
      char path[512];
      if (!item->label() || bar_->item_pathname(path, sizeof path, item) != 0) continue;
      std::string shown;
      for (const char* c = path; *c; c++)
        if (*c != '&') shown += *c;
      std::string trimmed;
      for (size_t from = 0; from <= shown.size();) {
        size_t slash = shown.find('/', from);
        if (slash == std::string::npos) slash = shown.size();
        std::string part = shown.substr(from, slash - from);
        while (!part.empty() && part.back() == ' ') part.pop_back();
        trimmed += (trimmed.empty() ? "" : "/") + part;
        from = slash + 1;
      }
      rows.insert(trimmed);
    }
    return rows;
  }
  // The key as the window hands it to the menu bar when the view passes it on.
  int shortcut(int key, int state = 0, const char* text = "") {
    Fl::e_keysym = key;
    Fl::e_state = state;
    Fl::e_text = const_cast<char*>(text);
    Fl::e_length = (int)strlen(text);
    return bar_->handle(FL_SHORTCUT);
  }

  // Created in SetUp and deleted in TearDown.
  Fl_Menu_Bar* bar_ = nullptr;
  // Keeps the arrays that the shapes in the globals point to alive for the whole test.
  mt_test::testShape sphere_;
  sceneDialogs saved_;
};

}  // namespace

// ---- Colour modes ----------------------------------------------------------------

TEST_F(MenuCallbacks, ElevationTwiceIsOnThenOffWithNoModeRowTicked) {
  // The callbacks print progress; capturing keeps the test output quiet.
  testing::internal::CaptureStdout();
  pick(kMenuElevation);
  EXPECT_TRUE(_showElevation);
  EXPECT_TRUE(ticked(kMenuElevation));
  // Turning elevation on sets the colour range from the shape's own elevation extremes.
  EXPECT_EQ(_lowBoundary, sphere_.shape.minElevation);
  pick(kMenuElevation);
  testing::internal::GetCapturedStdout();
  // The second pick of the same row turns the mode off, and none of the four exclusive colour-mode
  // rows stays ticked.
  EXPECT_FALSE(_showElevation || _showRoughness || _showGravity || _showSlopes);
  for (const char* p : {kMenuElevation, kMenuRoughness, kMenuGravity, kMenuSlopes}) EXPECT_FALSE(ticked(p)) << p;
}

TEST_F(MenuCallbacks, GravityAfterElevationSwitchesTheModeOnceTheGravityIsThere) {
  // Gravity data is given to the sphere, and rebind makes its shapeModel point at the new array
  // before the object gets a fresh copy.
  sphere_.gravMag.assign(sphere_.shape.nbFacets, 0.5f);
  sphere_.rebind();
  _missionObjects[0].shape = sphere_.shape;
  // Set on the object's copy only: the expected bounds below come from the active object's shape,
  // not from _shape.
  _missionObjects[0].shape.minGrav = 0.25f;
  _missionObjects[0].shape.maxGrav = 0.75f;
  testing::internal::CaptureStdout();
  pick(kMenuElevation);
  pick(kMenuGravity);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(_showElevation);
  EXPECT_TRUE(_showGravity);
  EXPECT_FALSE(ticked(kMenuElevation));
  EXPECT_TRUE(ticked(kMenuGravity));
  EXPECT_EQ(_lowBoundary, 0.25f);
  EXPECT_EQ(_highBoundary, 0.75f);
}

TEST_F(MenuCallbacks, GravityCancelledOrBusyLeavesTheModesAsTheyWere) {
  // No gravity arrays and the user cancels the computation.
  sphere_.shape.gravArray = nullptr;
  _missionObjects[0].shape = sphere_.shape;
  testing::internal::CaptureStdout();
  pick(kMenuElevation);
  pick(kMenuSlopes);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(_showSlopes);
  EXPECT_FALSE(ticked(kMenuSlopes));
  EXPECT_TRUE(_showElevation);
  EXPECT_TRUE(ticked(kMenuElevation));

  // While a gravity computation runs, a second one is refused.
  gravityRunMark running;
  // Cleared so that exactly the one busy alert is counted.
  g_alerts.clear();
  pick(kMenuGravity);
  EXPECT_FALSE(_showGravity);
  EXPECT_FALSE(ticked(kMenuGravity));
  ASSERT_EQ(g_alerts.size(), 1u);
  EXPECT_EQ(g_alerts[0], gravityBusyMessage);
}

// ---- Overlays, projections, angles, centring -----------------------------------------

TEST_F(MenuCallbacks, OverlaysWithoutDataAlertAndTakeTheTickBack) {
  pick(kMenuOverlayImage);
  pick(kMenuOverlayMap);
  ASSERT_EQ(g_alerts.size(), 2u);
  EXPECT_EQ(g_alerts[0],
            "You must set a time/camera and then load an image with [File/Project image...]");
  EXPECT_EQ(g_alerts[1], "You must load a map first with [File/Load map overlay...]");
  // The rows they name are rows of the menu, as it shows them.
  for (const std::string& alert : g_alerts) {
    // The row named between brackets in each alert must exist in the menu as shownRows writes it,
    // so a renamed row breaks this check.
    const size_t open = alert.find('['), close = alert.find(']');
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << alert;
    EXPECT_TRUE(shownRows().count(alert.substr(open + 1, close - open - 1))) << alert;
  }
  EXPECT_FALSE(ticked(kMenuOverlayImage));
  EXPECT_FALSE(ticked(kMenuOverlayMap));
  EXPECT_FALSE(_showImage);
  EXPECT_FALSE(_showFullMap);

  // Once an image is draped and a map loaded, the rows toggle the overlays.
  _isImageLoaded = true;
  _isMapLoaded = true;
  pick(kMenuOverlayImage);
  pick(kMenuOverlayMap);
  // The count stays at 2: with data present, the picks raise no new alert.
  EXPECT_EQ(g_alerts.size(), 2u);
  EXPECT_TRUE(_showImage && ticked(kMenuOverlayImage));
  EXPECT_TRUE(_showFullMap && ticked(kMenuOverlayMap));
  pick(kMenuOverlayImage);
  EXPECT_FALSE(_showImage || ticked(kMenuOverlayImage));
  // Restored so nothing later in the test depends on this test's overlay state.
  _isImageLoaded = _isMapLoaded = false;
  _showFullMap = false;
}

TEST_F(MenuCallbacks, ProjectionsAnglesAndToggles) {
  struct Case {
    const char* path;
    bool showMap;
    int mapType;
  } cases[] = {
      {"View/Projection... /&Kavrayskiy VII ", true, 4},
      {"View/Projection... /Orthographic &N ", true, 2},
      {"View/Projection... /Orthographic &S ", true, 3},
      {"View/Projection... /&Equirectangular ", true, 1},
      {"View/Projection... /3D View ", false, 1},
  };
  // Every projection row resets zoom to 1 and the shift to zero. The 3D View row only clears
  // _showMap and keeps the map type (1) left by Equirectangular just before it, so the order of
  // the cases matters.
  for (const Case& c : cases) {
    _zoom = 3;
    _shiftShape = vect{1, 2, 0};
    pick(c.path);
    EXPECT_EQ(_showMap, c.showMap) << c.path;
    EXPECT_EQ(_mapType, c.mapType) << c.path;
    EXPECT_EQ(_zoom, 1);
    EXPECT_TRUE(vectEqual(_shiftShape, vect{0, 0, 0}));
  }

  // The first "all" keeps -5, so it does not set the range itself. The final 0..90 is what the
  // single-angle rows before it left: incidence and emission give 90, phase gives 180.
  _lowBoundary = -5;
  _highBoundary = 5;
  pick("View/i, e, phase... /all ");
  EXPECT_EQ(_showAngle, 4);
  EXPECT_EQ(_lowBoundary, -5);
  pick("View/i, e, phase... /incidence ");
  EXPECT_EQ(_highBoundary, 90);
  pick("View/i, e, phase... /phase ");
  EXPECT_EQ(_highBoundary, 180);
  pick("View/i, e, phase... /emission ");
  EXPECT_EQ(_highBoundary, 90);
  pick("View/i, e, phase... /all ");
  EXPECT_EQ(_lowBoundary, 0);
  EXPECT_EQ(_highBoundary, 90);
  EXPECT_EQ(_showAngle, 4);

  // Flips are checked against the starting values, so the test does not depend on the defaults.
  const bool axis = _showAxis, sun = _showSunDir, sc = _showSCDir, labels = _showLabels;
  pick("View/Toggle display... /&Axes ");
  pick("View/Toggle display... /&Sun ");
  pick("View/Toggle display... /&Observer ");
  pick("View/Toggle display... /&Labels ");
  EXPECT_EQ(_showAxis, !axis);
  EXPECT_EQ(_showSunDir, !sun);
  EXPECT_EQ(_showSCDir, !sc);
  EXPECT_EQ(_showLabels, !labels);

  // The Shadows row starts ticked (TV in the menu table). Two picks print off and then on, and
  // _raytracing ends true.
  testing::internal::CaptureStdout();
  pick("View/Photometric model... /Shadows (raytracing) ");
  pick("View/Photometric model... /Shadows (raytracing) ");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Rendering options: shading only\nRendering options: shading + shadows\n");
  EXPECT_TRUE(_raytracing);
}

TEST_F(MenuCallbacks, GridIsBuiltOnceForEveryObject) {
  testing::internal::CaptureStdout();
  pick("View/Toggle display... /&Coordinates grid ");
  EXPECT_TRUE(_showGraticule);
  EXPECT_EQ(_missionObjects[0].shape.isGraticuleLoaded, 1);
  pick("View/Toggle display... /&Coordinates grid ");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(_showGraticule);
  // find == rfind means the message appears at most once; the second pick only hides the grid
  // without rebuilding it.
  EXPECT_EQ(out.find("graticule points"), out.rfind("graticule points"));  // built once
}

TEST_F(MenuCallbacks, CentreViewOnEachAxis) {
  struct Case {
    const char* path;
    vect sun;
    double angleZ, angleY;
  } cases[] = {
      {"View/Center view, light on... /&X axis ", {1, 0, 0}, 0, 0},
      {"View/Center view, light on... /&Y axis ", {0, 1, 0}, 270, 0},
      {"View/Center view, light on... /&Z axis ", {0, 0, 1}, 90, 90},
      {"View/Center view, light on... /-X axis ", {-1, 0, 0}, 180, 0},
      {"View/Center view, light on... /-Y axis ", {0, -1, 0}, 90, 0},
      {"View/Center view, light on... /-Z axis ", {0, 0, -1}, 90, 270},
  };
  // Each centring row points the sun along its axis, sets the camera angles and clears zoom,
  // rotation and the picked point.
  for (const Case& c : cases) {
    _zoom = 4;
    _rotation = 30;
    _isRClicked = true;
    pick(c.path);
    EXPECT_TRUE(vectEqual(_missionObjects[0].sunDir, c.sun)) << c.path;
    EXPECT_EQ(_camera->getAngleZ(), c.angleZ) << c.path;
    EXPECT_EQ(_camera->getAngleY(), c.angleY) << c.path;
    EXPECT_EQ(_zoom, 1);
    EXPECT_EQ(_rotation, 0);
    EXPECT_FALSE(_isRClicked);
  }
  // Not while the gravity is computed: the shapes stay as they are.
  gravityRunMark running;
  // While the mark lives, centring is refused: rotation keeps 30 and the busy alert is shown.
  _rotation = 30;
  pick("View/Center view, light on... /&Z axis ");
  EXPECT_EQ(_rotation, 30);
  ASSERT_FALSE(g_alerts.empty());
  EXPECT_EQ(g_alerts.back(), gravityBusyMessage);
}

// ---- Shortcuts ------------------------------------------------------------------------------

TEST_F(MenuCallbacks, ShortcutsReachTheirRowsHiddenOnesTooButNotInactiveOnes) {
  const bool real = _realColors;
  // Hidden rows still answer their shortcut; the return value 1 shows the bar took the key.
  EXPECT_EQ(shortcut('9', 0, "9"), 1);  // the hidden "Real colors " row
  EXPECT_EQ(_realColors, !real);
  EXPECT_EQ(shortcut('K', FL_SHIFT, "K"), 1);
  EXPECT_EQ(_mapType, 4);
  EXPECT_EQ(shortcut(FL_F + 4), 1);
  EXPECT_EQ(_showAngle, 3);
  // The key text is "Z" while the keysym is 'z', matching the row whose shortcut is FL_SHIFT +
  // 'z'.
  EXPECT_EQ(shortcut('z', FL_SHIFT, "Z"), 1);
  EXPECT_TRUE(vectEqual(_missionObjects[0].sunDir, vect{0, 0, -1}));

  // "Tools/Clear selection" is inactive until a pick: k does nothing.
  _isRClicked = true;
  _unProj = vect{1, 2, 3};
  // 0: the inactive row ignores the key and the selection stays.
  EXPECT_EQ(shortcut('k', 0, "k"), 0);
  EXPECT_TRUE(_isRClicked);
  setMenuPathInactive(bar_, kMenuClearSelection, false);
  // Once active, the key clears the selection and the callback makes the row inactive again.
  EXPECT_EQ(shortcut('k', 0, "k"), 1);
  EXPECT_FALSE(_isRClicked);
  EXPECT_TRUE(vectEqual(_unProj, vect{0, 0, 0}));
  EXPECT_FALSE(bar_->find_item(kMenuClearSelection)->active());
}

// ---- Picked-point modes and spin -------------------------------------------------------------

TEST_F(MenuCallbacks, PickModes) {
  struct Case {
    Fl_Callback* cb;
    bool disp, area;
  } cases[] = {{cb_area, false, true},         {cb_localInfo, true, false},
               {cb_timeDist, false, false},    {cb_coordinates, true, false},
               {cb_solarElevation, false, false}, {cb_topography, false, false}};
  // Called directly, not through pick, so no row is ticked; each mode sets its own pair of flags.
  for (const Case& c : cases) {
    c.cb(bar_, nullptr);
    EXPECT_EQ(_dispCoordinates, c.disp);
    EXPECT_EQ(_measureArea, c.area);
  }
  // cb_area clears the facets' data marks, shown here on facet 3.
  _shape.facetArray[3]->hasData = 1;
  cb_area(bar_, nullptr);
  EXPECT_EQ(_shape.facetArray[3]->hasData, 0);
  const bool spin = _spinOn;
  cb_spinShape(bar_, nullptr);
  EXPECT_EQ(_spinOn, !spin);
}

// ---- Photometric models (their window needs a display) ---------------------------------------

TEST_F(MenuCallbacks, LunarLambertTwiceLeavesOneWindowAndLambertKeepsIt) {
  // The test is skipped when there is no display, since the photometric window must be shown.
  MT_REQUIRE_DISPLAY();
  pick("View/Photometric model... /Lunar-Lambert ");
  ASSERT_NE(_photModelWindow, nullptr);
  _photSlider->value(0.9);
  // Picking the same model again reuses its window and resets the slider to 0.49, overriding the
  // 0.9 set above.
  pick("View/Photometric model... /Lunar-Lambert ");
  EXPECT_STREQ(_photModelWindow->label(), "Adjust 'L'");
  EXPECT_DOUBLE_EQ(_photSlider->value(), 0.49);
  int windows = 0;
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    windows += w->label() && std::string(w->label()).rfind("Adjust", 0) == 0;
  EXPECT_EQ(windows, 1);

  pick("View/Photometric model... /Minnaert ");
  // Lambert keeps the window open and relabels it "Adjust 'k'" with 0.42.
  pick("View/Photometric model... /Lambert ");
  EXPECT_EQ(_photModel, 0);
  ASSERT_NE(_photModelWindow, nullptr);
  EXPECT_STREQ(_photModelWindow->label(), "Adjust 'k'");
  EXPECT_TRUE(_photModelWindow->shown());
  EXPECT_DOUBLE_EQ(_photSlider->value(), 0.42);
  // Deleted here and the globals cleared, so neither TearDown nor later tests see a dangling
  // window.
  delete _photModelWindow;
  _photModelWindow = nullptr;
  _photSlider = nullptr;
}

// ---- Shape loading ------------------------------------------------------------------------------

TEST_F(MenuCallbacks, ABadShapeFileChangesNothingAGoodOneReplacesTheShape) {
  mt_test::tempDir dir("menu-shape");
  ASSERT_TRUE(dir.write("octa.obj", kOctahedron));
  // Its face uses vertices 2 and 3, which the file never defines.
  ASSERT_TRUE(dir.write("bad.obj", "v 1 0 0\nf 1 2 3\n"));
  testing::internal::CaptureStdout();
  // The first shape of the object, owned as the program owns its shapes.
  _missionObjects[0].shape = loadShape((dir / "octa.obj").c_str());
  ASSERT_TRUE(isShapeLoaded(_missionObjects[0].shape));
  _shape = _missionObjects[0].shape;
  // Identity of the vertex array shows whether the shape was replaced.
  const vect* before = _missionObjects[0].shape.vertexArray;

  // Cancelled chooser, then a file that does not load.
  cb_loadShape(bar_, nullptr);
  g_files = {dir / "bad.obj"};
  cb_loadShape(bar_, nullptr);
  EXPECT_EQ(_missionObjects[0].shape.vertexArray, before);
  EXPECT_EQ(_shape.vertexArray, before);
  ASSERT_EQ(g_alerts.size(), 1u);
  EXPECT_NE(g_alerts[0].find("bad.obj"), std::string::npos);
  EXPECT_EQ(g_chooserTitles[0], "Open shape file (OBJ, PLY, SHAPE, SHP, SHB or VER)");

  // A good file while gravity colouring, a grid and a picked point are on.
  _showGravity = true;
  setMenuPathState(bar_, kMenuGravity, 1);
  _showGraticule = true;
  setMenuPathState(bar_, kMenuCoordinatesGrid, 1);
  _isRClicked = true;
  _missionObjects[0].shape.selectedFacet = 5;
  g_files = {dir / "octa.obj"};
  cb_loadShape(bar_, nullptr);
  testing::internal::GetCapturedStdout();
  const shapeModel& s = _missionObjects[0].shape;
  EXPECT_TRUE(isShapeLoaded(s));
  EXPECT_NE(s.latLonArray, nullptr);  // buildMap ran
  EXPECT_EQ(_shape.vertexArray, s.vertexArray);
  EXPECT_EQ(s.selectedFacet, -1);
  EXPECT_EQ(s.gravArray, nullptr);
  EXPECT_FALSE(_showGravity);
  EXPECT_FALSE(ticked(kMenuGravity));
  EXPECT_FALSE(_showGraticule);
  EXPECT_FALSE(ticked(kMenuCoordinatesGrid));
  EXPECT_FALSE(_isRClicked);
  EXPECT_FALSE(_isGravityLoaded);

  // Refused while the gravity is computed: the chooser is not even shown.
  g_files = {dir / "octa.obj"};
  const vect* current = s.vertexArray;
  {
    gravityRunMark running;
    cb_loadShape(bar_, nullptr);
  }
  EXPECT_EQ(_missionObjects[0].shape.vertexArray, current);
  EXPECT_EQ(g_files.size(), 1u);
  EXPECT_EQ(g_alerts.back(), gravityBusyMessage);
  // The loaded shape belongs to the object now and must be freed here.
  freeShape(&_missionObjects[0].shape);
}

TEST_F(MenuCallbacks, VertexColoursOfANewShapeSwitchVertexShadingOnAndItStaysOn) {
  mt_test::tempDir dir("menu-colours");
  shape_files::mesh m;
  m.vertices = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // The same faces as kOctahedron, written with 0-based indices.
  m.triangles = {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};
  m.colours.assign(6, vect{0.2f, 0.4f, 0.6f});
  shape_files::writePly(dir / "coloured.ply", m);
  ASSERT_TRUE(dir.write("plain.obj", kOctahedron));
  testing::internal::CaptureStdout();
  _missionObjects[0].shape = loadShape((dir / "plain.obj").c_str());
  _shape = _missionObjects[0].shape;
  _useVertexColor = false;
  // Two answers for two loads: the coloured PLY first, then the plain OBJ.
  g_files = {dir / "coloured.ply", dir / "plain.obj"};
  cb_loadShape(bar_, nullptr);
  EXPECT_NE(_missionObjects[0].shape.hasVertexColor, 0);
  EXPECT_TRUE(_useVertexColor);
  cb_loadShape(bar_, nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(_missionObjects[0].shape.hasVertexColor, 0);
  // A later shape without colours leaves vertex shading on.
  EXPECT_TRUE(_useVertexColor);
  EXPECT_TRUE(g_alerts.empty());
  freeShape(&_missionObjects[0].shape);
}

TEST_F(MenuCallbacks, LoadDataAsksForATextFile) {
  cb_loadData(bar_, nullptr);
  ASSERT_EQ(g_chooserTitles.size(), 1u);
  EXPECT_EQ(g_chooserTitles[0], "Select user data file (text, as the user manual describes)");
}

// ---- File choosers -------------------------------------------------------------------

TEST_F(MenuCallbacks, EveryFileChooserTitleNamesTheFormatItReads) {
  // Without a time set, "Project image" does not reach its chooser.
  _timeSet = true;  // an image is draped only once a time is set
  struct Case {
    const char* row;
    const char* title;
  } cases[] = {
      {"File/Load &shape... ", "Open shape file (OBJ, PLY, SHAPE, SHP, SHB or VER)"},
      {"File/Load SPICE meta &kernel... ", "Select SPICE meta kernel (text kernel, .tm)"},
      {"File/Load map &overlay... ", "Open map overlay image (PNG, JPEG, BMP or PNM)"},
      {"File/Load &data... ", "Select user data file (text, as the user manual describes)"},
      {"File/Load sequence... ", "Select sequence file (JSON)"},
      {"File/Project &image... ", "Open image (PNG, JPEG, BMP or PNM)"},
  };
  for (const Case& c : cases) {
    g_chooserTitles.clear();
    // The queue is empty, so every chooser is cancelled after its title is recorded.
    pick(c.row);  // the chooser is cancelled: nothing else happens
    ASSERT_EQ(g_chooserTitles.size(), 1u) << c.row;
    EXPECT_EQ(g_chooserTitles[0], c.title) << c.row;
  }
  EXPECT_TRUE(g_alerts.empty()) << g_alerts[0];
  _timeSet = false;
}
