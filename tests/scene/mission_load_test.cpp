// Loading mission packages into the scene without kernels: objects, layout,
// cameras and the three run-time submenus; every malformed package gets its
// alert and leaves the mission loaded before as it was.
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/camera.h"
#include "scene/field_of_view.h"
#include "scene/mission_load.h"
#include "scene/mission_package.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "scene/set_time.h"
#include "support/scene_fixtures.h"

namespace {

// A regular tetrahedron scaled by s (largest Y = s, bounding radius s sqrt 3).
std::string tetrahedron(double s) {
  // Four vertices with alternating signs, each at distance s sqrt 3 from the origin with largest Y
  // equal to s. The header "4 4" gives the vertex and facet counts, and the facets are 1-based
  // vertex triples.
  char text[512];
  snprintf(text, sizeof text,
           "4 4\n%g %g %g\n%g %g %g\n%g %g %g\n%g %g %g\n1 2 3\n1 4 2\n1 3 4\n2 4 3\n", s, s, s, s,
           -s, -s, -s, s, -s, -s, -s, s);
  return text;
}

// SPICE_name becomes FRAME_<name> and displayName the bare name. The literal 1e-4 is the IFOV text
// that withIfov below finds and replaces, so its spelling here must stay.
std::string instrument(const std::string& name, int w = 1024, int h = 512) {
  return "{ \"SPICE_name\": \"FRAME_" + name + "\", \"displayName\": \"" + name +
         "\", \"imWidth\": " + std::to_string(w) + ", \"imHeight\": " + std::to_string(h) +
         ", \"IFOV\": 1e-4, \"camBoresight\": [0, 0, 1], \"camUp\": [0, 1, 0], "
         "\"camRight\": [-1, 0, 0] }";
}

// Object n is named BODYn with fixed frame FRAMEn. defaultTime is "<mission> time", which the
// tests use to tell which package is loaded. The default meta-kernel file is never written, so the
// package loads with SPICE off.
std::string package(const std::string& mission, const std::vector<std::string>& shapes,
                    const std::vector<std::string>& instruments,
                    const std::string& metaKernel = "missing.tm") {
  std::string objects;
  for (size_t n = 0; n < shapes.size(); n++)
    objects += std::string(n ? ", " : "") + "{ \"shape\": \"" + shapes[n] +
               "\", \"SPICE_name\": \"BODY" + std::to_string(n) +
               "\", \"SPICE_fixedFrame\": \"FRAME" + std::to_string(n) + "\" }";
  std::string inst;
  for (size_t i = 0; i < instruments.size(); i++) inst += (i ? ", " : "") + instruments[i];
  return "{ \"mission\": \"" + mission + "\", \"objects\": [" + objects +
         "], \"spacecraft\": { \"SPICE_spacecraftName\": \"SC\", \"SPICE_spacecraftFrame\": "
         "\"SC_BUS\", \"SPICE_metaKernel\": \"" +
         metaKernel + "\", \"instruments\": [" + inst +
         "] }, \"defaultTime\": \"" + mission +
         " time\", \"defaultMovieStartTime\": \"s\", \"defaultMovieEndTime\": \"e\", "
         "\"defaultMovieStep\": 60 }";
}

// Each test gets a fresh scene and a menu bar whose four View entries the loader fills. Alerts go
// to dialogs.alerts, so a test can count them and read their text.
class MissionLoad : public ::testing::Test {
 protected:
  scene_test::ScratchDir dir;
  scene_test::ScriptedDialogs dialogs;
  Fl_Menu_Bar* menu = nullptr;

  // The labels, trailing space included, must match the paths used by items() and item() below.
  // The three FL_SUBMENU entries start empty.
  void SetUp() override {
    scene_test::resetScene();
    menu = new Fl_Menu_Bar(0, 0, 800, 20);
    menu->add("View/Set &time ", 't', nullptr);
    menu->add("View/Active Object... ", 0, nullptr, nullptr, FL_SUBMENU);
    menu->add("View/Field of View... ", 0, nullptr, nullptr, FL_SUBMENU);
    menu->add("View/Footprint... ", 0, nullptr, nullptr, FL_SUBMENU);
    // Points the loader at this bar, so its submenus are the ones filled.
    _sceneHooks.menuBar = menu;
    // Three sizes of the same shape. In the first test their bounding radii and Y extents set the
    // expected offsets and _maxRadius.
    dir.write("shapes/unit.shape", tetrahedron(1.0));
    dir.write("shapes/big.shape", tetrahedron(1.2));
    dir.write("shapes/small.shape", tetrahedron(0.5));
  }
  void TearDown() override {
    // Frees the bar, then the loaded mission and the scene globals, so no state leaks into the
    // next test.
    delete menu;
    scene_test::releaseLoadedMission();
    scene_test::resetScene();
  }

  // Labels of the items of a submenu, in order.
  std::vector<std::string> items(const char* submenu) {
    std::vector<std::string> out;
    // find_index gives the index of the submenu title. Its items run from the next slot up to the
    // null-label entry FLTK uses to end a submenu. Without the submenu the list is empty.
    int k = menu->find_index(submenu);
    if (k < 0) return out;
    const Fl_Menu_Item* m = menu->menu();
    for (int i = k + 1; m[i].label(); i++) out.push_back(m[i].label());
    return out;
  }
  // A full slash-separated path, such as "View/Field of View... /a1 ", so the trailing spaces of
  // the labels are part of it.
  const Fl_Menu_Item* item(const std::string& path) { return menu->find_item(path.c_str()); }
};

TEST_F(MissionLoad, ObjectsCamerasAndMenus) {
  dir.write("missions/demo/pkg.json",
            package("Demo", {"shapes/big.shape", "shapes/small.shape", "shapes/unit.shape"},
                    {instrument("a1"), instrument("a2"), instrument("a3")}));
  loadMissionPackage("missions/demo/pkg.json");
  ASSERT_TRUE(dialogs.alerts.empty()) << dialogs.alerts[0];
  EXPECT_TRUE(_isMissionLoaded);
  EXPECT_FALSE(_isSpiceLoaded) << "the meta-kernel file does not exist";
  // The mission path is the package's folder here. At 436 a package without a folder keeps the
  // file name itself.
  EXPECT_STREQ(_currentMissionPath, "missions/demo");

  ASSERT_EQ(_nbMissionObjects, 3);
  // The expected offsets are twice the largest Y of the object before: 2 x 1.2 after the big
  // shape, and 2 x 0.5 after the small one.
  EXPECT_FLOAT_EQ(_missionObjects[1].offset, 2.4f);
  EXPECT_FLOAT_EQ(_missionObjects[2].offset, 1.0f);
  EXPECT_STREQ(_missionObjects[2].spiceName, "BODY2");
  EXPECT_STREQ(_missionObjects[2].fixedFrame, "FRAME2");
  // Equal pointers: the current shape uses object 0's arrays rather than a copy of them.
  EXPECT_EQ(_shape.vertexArray, _missionObjects[0].shape.vertexArray) << "shares object 0's arrays";
  EXPECT_EQ(_shapeDefault.facetArray, _missionObjects[0].shape.facetArray);
  // 2.4 is larger than 1.2 sqrt 3 (about 2.08), so the bound comes from the offset, not from a
  // shape's radius.
  EXPECT_FLOAT_EQ(_maxRadius, 2.4f);  // the offset beats the radius 1.2 sqrt 3
  EXPECT_EQ(_currentActiveObject, 0);

  ASSERT_EQ(_nbCamerasLoaded, 3);
  EXPECT_EQ(_currentCamera, 0);
  EXPECT_STREQ(_cameras[2]->displayName, "a3");
  EXPECT_STREQ(_cameras[2]->spiceName, "FRAME_a3");
  EXPECT_EQ(_cameras[2]->imWidth, 1024);
  EXPECT_TRUE(vectEqual(_cameras[2]->camBoresight, vectDefine(0, 0, 1)));
  EXPECT_STREQ(_defaultTime, "Demo time");
  EXPECT_EQ(_defaultMovieStep, 60);

  EXPECT_EQ(items("View/Active Object... "),
            (std::vector<std::string>{"BODY0", "BODY1", "BODY2"}));
  // Camera items are the display names with a trailing space. Active Object items are the objects'
  // SPICE names, without one.
  EXPECT_EQ(items("View/Field of View... "), (std::vector<std::string>{"a1 ", "a2 ", "a3 "}));
  EXPECT_EQ(items("View/Footprint... "), (std::vector<std::string>{"a1 ", "a2 ", "a3 "}));
  for (int i = 0; i < 3; i++) {
    std::string name = "a" + std::to_string(i + 1) + " ";
    const Fl_Menu_Item* fov = item("View/Field of View... /" + name);
    const Fl_Menu_Item* foot = item("View/Footprint... /" + name);
    ASSERT_TRUE(fov && foot);
    // Camera i gets Ctrl+('1'+i) for its field of view and Alt+('1'+i) for its footprint.
    EXPECT_EQ(fov->shortcut(), FL_CTRL + '1' + i);
    EXPECT_EQ(foot->shortcut(), FL_ALT + '1' + i);
    EXPECT_EQ(fov->callback(), cb_FoV);
    EXPECT_EQ(foot->callback(), cb_Footprint);
    EXPECT_EQ(fov->argument(), i);
    EXPECT_TRUE(fov->radio());
    // The field-of-view items are radio items with the first camera selected. The footprint items
    // are checkboxes, all off.
    EXPECT_EQ(fov->value() != 0, i == 0);
    EXPECT_TRUE(foot->checkbox());
    EXPECT_FALSE(foot->value());
  }
  const Fl_Menu_Item* body1 = item("View/Active Object... /BODY1");
  ASSERT_TRUE(body1);
  EXPECT_EQ(body1->callback(), cb_setActiveObject);
  // Running the item's callback selects object 1 through its stored argument.
  body1->do_callback(menu);
  EXPECT_EQ(_currentActiveObject, 1);
  // An index past the three objects leaves the active object unchanged.
  cb_setActiveObject(nullptr, (void*)(fl_intptr_t)7);  // no such object
  EXPECT_EQ(_currentActiveObject, 1);
}

// The trace lists every camera of the package, numbered from 1.
TEST_F(MissionLoad, TheTraceListsEveryCameraNumberedFromOne) {
  const std::vector<std::vector<std::string>> missions = {{"solo"}, {"a1", "a2", "a3"}};
  // The second package replaces the first. Each load's stdout is captured on its own.
  for (const std::vector<std::string>& names : missions) {
    std::vector<std::string> inst;
    for (const std::string& n : names) inst.push_back(instrument(n));
    dir.write("pkg.json", package("Cams", {"shapes/unit.shape"}, inst));
    testing::internal::CaptureStdout();
    loadMissionPackage("pkg.json");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(_nbCamerasLoaded, (int)names.size());
    std::string listed;
    // Collects each camera block from its "    - camera #" line up to its SPICE name line, so only
    // the number and display name are compared.
    for (size_t at = out.find("    - camera #"); at != std::string::npos;
         at = out.find("    - camera #", at + 1))
      listed += out.substr(at, out.find("      | SPICE name", at) - at);
    std::string wanted;
    for (size_t i = 0; i < names.size(); i++)
      wanted +=
          "    - camera #" + std::to_string(i + 1) + ":\n      | display name: " + names[i] + "\n";
    EXPECT_EQ(listed, wanted) << out;
  }
}

// An IFOV that is no positive finite number, or whose field across the
// image's larger side is 180 degrees or more (here a focal length in metres
// over a pixel pitch in millimetres), refuses the package with an alert that
// names the camera, the key and the field; the mission loaded before stays.
TEST_F(MissionLoad, AnIfovThatGivesNoCameraFieldIsRefused) {
  dir.write("good.json", package("Good", {"shapes/unit.shape"}, {instrument("a1")}));
  loadMissionPackage("good.json");
  ASSERT_TRUE(dialogs.alerts.empty());
  TrackBallCamera* cam0 = _cameras[0];
  // Replaces the IFOV of the second instrument only, so the alert must name instruments[1]. The
  // first instrument stays valid.
  auto withIfov = [&](const std::string& ifov, int w, int h) {
    std::string inst = instrument("wide", w, h);
    inst.replace(inst.find("1e-4"), 4, ifov);
    return package("Bad", {"shapes/unit.shape"}, {instrument("first"), inst});
  };
  const std::string key = "key \"spacecraft/instruments[1]/IFOV\"";
  struct Case {
    std::string ifov;
    int w, h;
    std::vector<std::string> inAlert;
  } cases[] = {
      {"0.0993",
       1024,
       1024,
       {"camera \"wide\"", key, "0.0993 radians per pixel", "field of 101.7 radians",
        "5826 degrees", "across 1024 pixels", "narrower than 180 degrees"}},
      {"0.0031",
       512,
       1024,
       {"camera \"wide\"", key, "field of 3.174 radians", "across 1024 pixels"}},
      {"0.003068", 1024, 1, {"camera \"wide\"", key, "field of 3.142 radians"}},  // just over pi
      {"0", 1024, 1024, {"camera \"wide\"", key, "must be a positive number", "(it is 0)"}},
      {"-1e-4",
       1024,
       1024,
       {"camera \"wide\"", key, "must be a positive number", "(it is -0.0001)"}},
      {"1e999", 1024, 1024, {"camera \"wide\"", key, "must be a positive number", "(it is inf)"}},
      {"1e-60", 1024, 1024, {"camera \"wide\"", key, "must be a positive number"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ifov);
    dialogs.alerts.clear();
    dir.write("bad.json", withIfov(c.ifov, c.w, c.h));
    loadMissionPackage("bad.json");
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    for (const std::string& part : c.inAlert)
      EXPECT_NE(dialogs.alerts[0].find(part), std::string::npos) << part << " in\n"
                                                                 << dialogs.alerts[0];
    EXPECT_NE(dialogs.alerts[0].find("bad.json"), std::string::npos) << dialogs.alerts[0];
    // A refused package leaves the earlier camera, its count and its default time as they were.
    EXPECT_EQ(_cameras[0], cam0);
    EXPECT_EQ(_nbCamerasLoaded, 1);
    EXPECT_STREQ(_defaultTime, "Good time");
  }
  // Just below 180 degrees across the larger side is a camera's field.
  dialogs.alerts.clear();
  // 0.003067 x 1024 = 3.1406, just under pi, so it loads. 0.003068 above gives 3.1416, just over.
  dir.write("wide.json", withIfov("0.003067", 1024, 2));
  loadMissionPackage("wide.json");
  EXPECT_TRUE(dialogs.alerts.empty()) << dialogs.alerts[0];
  EXPECT_EQ(_nbCamerasLoaded, 2);
}

TEST_F(MissionLoad, TheTenthInstrumentGetsTheColonShortcut) {
  std::vector<std::string> inst;
  for (int i = 0; i < 12; i++) inst.push_back(instrument("c" + std::to_string(i)));
  dir.write("pkg.json", package("Ten", {"shapes/unit.shape"}, inst));
  loadMissionPackage("pkg.json");
  ASSERT_EQ(_nbCamerasLoaded, 12);
  EXPECT_STREQ(_currentMissionPath, "pkg.json");
  const Fl_Menu_Item* tenth = item("View/Field of View... /c9 ");
  ASSERT_TRUE(tenth);
  // The shortcut is Ctrl+('1'+i). For the tenth camera (i = 9) that is the character after '9',
  // which is ':'.
  EXPECT_EQ(tenth->shortcut(), FL_CTRL + ':');
}

TEST_F(MissionLoad, NamesWithMenuCharactersStayOneItem) {
  dir.write("pkg.json", package("Odd", {"shapes/unit.shape"}, {instrument("A/B & C")}));
  loadMissionPackage("pkg.json");
  // "/" separates FLTK menu paths and "&" marks a shortcut. One item each shows the name did not
  // become a submenu.
  EXPECT_EQ(items("View/Field of View... ").size(), 1u);
  EXPECT_EQ(items("View/Footprint... ").size(), 1u);
}

TEST_F(MissionLoad, WithoutInstrumentsTheSubmenusStayEmptyAndAFreeCameraRemains) {
  dir.write("first.json", package("First", {"shapes/unit.shape"}, {instrument("a1")}));
  loadMissionPackage("first.json");
  TrackBallCamera* first = _cameras[0];
  dir.write("bare.json", package("Bare", {"shapes/unit.shape"}, {}));
  loadMissionPackage("bare.json");
  EXPECT_TRUE(dialogs.alerts.empty());
  EXPECT_EQ(_nbCamerasLoaded, 0);
  // With no instruments a camera still exists. It is a new one with an empty SPICE name, not the
  // earlier mission's.
  ASSERT_NE(_cameras[0], nullptr);
  EXPECT_NE(_cameras[0], first) << "not the earlier mission's instrument";
  EXPECT_STREQ(_cameras[0]->spiceName, "");
  EXPECT_TRUE(items("View/Field of View... ").empty());
  EXPECT_TRUE(items("View/Footprint... ").empty());
}

TEST_F(MissionLoad, WithoutObjectsTheSubmenuStaysEmpty) {
  dir.write("first.json", package("First", {"shapes/unit.shape"}, {instrument("a1")}));
  loadMissionPackage("first.json");
  dir.write("none.json", package("None", {}, {instrument("a1")}));
  loadMissionPackage("none.json");
  EXPECT_EQ(_nbMissionObjects, 0);
  EXPECT_TRUE(items("View/Active Object... ").empty());
  // Without objects no shape is current, and the scene bound drops to zero.
  EXPECT_EQ(_shape.nbFacets, 0);
  EXPECT_EQ(_maxRadius, 0.0f);
}

// Every bad package after a good one: its alert names the file and the key,
// and the good mission stays loaded in full.
TEST_F(MissionLoad, MalformedPackagesLeaveTheEarlierMission) {
  dir.write("good.json", package("Good", {"shapes/unit.shape", "shapes/small.shape"},
                                 {instrument("a1"), instrument("a2")}));
  loadMissionPackage("good.json");
  ASSERT_TRUE(dialogs.alerts.empty());
  TrackBallCamera* cam0 = _cameras[0];
  // Kept to check that a refused package leaves the loaded vertex array in place.
  const vect* vertices = _shape.vertexArray;

  std::string good = package("Good2", {"shapes/unit.shape"}, {instrument("b1")});
  // Alters the first occurrence of `from` in a valid one-object package, so each case is broken in
  // one key only.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Case {
    std::string file, text, inAlert;
  };
  // The alerts name keys as slash paths with array indices. The display-name limit is 255
  // characters, and the case uses 300.
  const Case cases[] = {
      {"empty.json", "", "the file is empty"},
      {"broken.json", "{ \"mission\": \"x\", ", "not valid JSON"},
      {"nomission.json", replaced("\"mission\"", "\"missio\""), "\"mission\" is missing"},
      {"badshape.json", replaced("shapes/unit.shape", "shapes/absent.shape"),
       "\"objects[0]/shape\""},
      {"badup.json", replaced("\"camUp\": [0, 1, 0]", "\"camUp\": [0, 1]"),
       "\"spacecraft/instruments[0]/camUp\""},
      {"badwidth.json", replaced("\"imWidth\": 1024", "\"imWidth\": true"),
       "\"spacecraft/instruments[0]/imWidth\""},
      {"longname.json", replaced("\"b1\"", "\"" + std::string(300, 'n') + "\""),
       "\"spacecraft/instruments[0]/displayName\" is longer than 255"},
      {"nospacecraft.json", replaced("\"spacecraft\"", "\"spacecraf\""),
       "\"spacecraft\" is missing"},
  };
  for (const Case& c : cases) {
    dialogs.alerts.clear();
    dir.write(c.file, c.text);
    loadMissionPackage(c.file.c_str());
    ASSERT_EQ(dialogs.alerts.size(), 1u) << c.file;
    EXPECT_NE(dialogs.alerts[0].find(c.file), std::string::npos) << dialogs.alerts[0];
    EXPECT_NE(dialogs.alerts[0].find(c.inAlert), std::string::npos) << dialogs.alerts[0];
    EXPECT_EQ(_nbMissionObjects, 2) << c.file;
    EXPECT_EQ(_nbCamerasLoaded, 2);
    EXPECT_EQ(_cameras[0], cam0);
    EXPECT_EQ(_shape.vertexArray, vertices);
    EXPECT_STREQ(_defaultTime, "Good time");
    EXPECT_STREQ(_currentMissionPath, "good.json");
    EXPECT_EQ(items("View/Field of View... "), (std::vector<std::string>{"a1 ", "a2 "}));
    EXPECT_EQ(items("View/Active Object... "), (std::vector<std::string>{"BODY0", "BODY1"}));
  }
  dialogs.alerts.clear();
  loadMissionPackage("absent.json");
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  // A file that cannot be opened gives this exact alert, without a key.
  EXPECT_EQ(dialogs.alerts[0], "Cannot open the mission package absent.json");
  EXPECT_EQ(_nbMissionObjects, 2);
  // A pipe is refused at once: nothing waits for a writer.
  ASSERT_EQ(mkfifo("pipe.json", 0600), 0);
  dialogs.alerts.clear();
  loadMissionPackage("pipe.json");
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0], "Mission package pipe.json: \"pipe.json\": not a regular file");
  EXPECT_EQ(_nbMissionObjects, 2);
}

}  // namespace
