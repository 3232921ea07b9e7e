// Observation sequences: reading and checking the file, and the rendering
// loop through its hooks (cameras, time, images and screenshots recorded).
#include "scene/sequence.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "scene/camera.h"
#include "scene/mission_load.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "spice/spice.h"
#include "support/paths.h"
#include "support/scene_fixtures.h"
#include "support/temp_dir.h"

namespace {

// A new file holding text, in a folder removed when the test program ends.
std::string tempFile(const std::string& text) {
  static mt_test::tempDir dir("sequence");
  static int n = 0;
  std::string name = "file" + std::to_string(n++);
  dir.write(name, text);
  return dir / name;
}

// A pretend program: two cameras, a few image slots, recorded calls.
struct world {
  std::vector<std::string> cameras = {"NAVCAM", "OSIRIS NAC"};
  int current = 0, freeSlots = 3;
  std::vector<std::string> log, alerts, frames;
};
world* w;

int findCamera(const char* name) {
  for (size_t i = 0; i < w->cameras.size(); i++)
    if (w->cameras[i] == name) return (int)i;
  return -1;
}
void useCamera(int i) { w->current = i; }
bool setTime(char* t) {
  w->log.push_back(std::string("time ") + t);
  return true;
}
int freeImageSlots() { return w->freeSlots; }
bool drapeImage(const char* path, char* why, size_t n) {
  if (std::string(path) == "broken.png") {
    snprintf(why, n, "unknown image format");
    return false;
  }
  w->freeSlots--;
  w->log.push_back(std::string("drape ") + path);
  return true;
}
bool frameTime(const char* t, char* out, size_t n) {
  // The test's times are ISO already: 2014-08-06T10:00:00 -> 2014-08-06_10-00-00
  std::string s(t);
  s = s.substr(0, 19);
  s[10] = '_';
  s[13] = '-';
  s[16] = '-';
  snprintf(out, n, "%s", s.c_str());
  return true;
}
void check() { w->log.push_back("check"); }
void screenshot(const char* name) { w->frames.push_back(name); }
void cameraView() { w->log.push_back("camera view"); }
const char* currentCameraName() { return w->cameras[(size_t)w->current].c_str(); }
void alert(const char* m) { w->alerts.push_back(m); }

struct hooked {
  sequenceHooks saved = _sequenceHooks;
  sceneDialogs savedDialogs = _sceneDialogs;
  world state;
  hooked() {
    w = &state;
    _sequenceHooks = {findCamera, useCamera,  setTime,    freeImageSlots,   drapeImage,
                      frameTime,  check,      screenshot, cameraView, currentCameraName};
    _sceneDialogs.alert = alert;
  }
  ~hooked() {
    _sequenceHooks = saved;
    _sceneDialogs = savedDialogs;
    freeSequence(&_obsSequence);
  }
};

const char* kThree = R"({"sequence": [
  {"camera": "NAVCAM", "time": "2014-08-06T10:00:00"},
  {"CAMERA": "OSIRIS NAC", "Time": "2014-08-06T11:30:00", "texture": "", "note": 1},
  {"camera": "NAVCAM", "time": "2014-08-06T12:00:05"}]})";

TEST(Sequence, ReadsEntries) {
  observationSequence seq{0, nullptr};
  char error[512];
  testing::internal::CaptureStdout();
  ASSERT_TRUE(readSequenceFile(tempFile(kThree).c_str(), &seq, error, sizeof error)) << error;
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(seq.count, 3);
  EXPECT_STREQ(seq.entries[1].camera, "OSIRIS NAC");
  EXPECT_STREQ(seq.entries[1].time, "2014-08-06T11:30:00");
  EXPECT_STREQ(seq.entries[1].texture, "");
  EXPECT_EQ(out.find("3 images in sequence\n\nImage 0:\n   Camera = NAVCAM\n   Time = 2014-08-06T10:00:00\n\n"), 0u) << out;
  freeSequence(&seq);

  // Long texts are cut to 255 characters.
  std::string longName(400, 'x');
  ASSERT_TRUE(readSequenceFile(tempFile("{\"sequence\":[{\"camera\":\"" + longName + "\",\"time\":\"t\"}]}").c_str(),
                               &seq, error, sizeof error));
  EXPECT_EQ(strlen(seq.entries[0].camera), 255u);
  freeSequence(&seq);
}

TEST(Sequence, BadFilesAreRefused) {
  struct row {
    const char* text;  // null: no such file
    const char* why;
  } rows[] = {
      {nullptr, "Cannot open"},
      {"", "empty"},
      {"{\"sequence\": [", "not valid JSON"},
      {"{\"sequence\": 5}", "not an array"},
      {"{\"sequence\": [3]}", "not an object"},
      {"{\"sequence\": [{\"time\": \"2014-01-01\"}]}", "\"camera\" and \"time\""},
      {"{\"sequence\": [{\"camera\": \"NAVCAM\"}]}", "\"camera\" and \"time\""},
      {"{\"sequence\": [{\"camera\": 7, \"time\": \"2014-01-01\"}]}", "\"camera\" and \"time\""},
      {"{\"sequence\": [{\"camera\": \"NAVCAM\", \"time\": \"t\", \"texture\": 1}]}", "texture"},
  };
  for (const row& r : rows) {
    observationSequence seq{42, nullptr};
    char error[512] = "";
    std::string path = r.text ? tempFile(r.text) : "/no/such/sequence.json";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(readSequenceFile(path.c_str(), &seq, error, sizeof error)) << (r.text ? r.text : "");
    testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string(error).find(r.why), std::string::npos) << error;
    EXPECT_EQ(seq.count, 42);  // untouched
  }
  // No "sequence" item: no entry, not an error.
  observationSequence seq{42, nullptr};
  char error[512];
  testing::internal::CaptureStdout();
  EXPECT_TRUE(readSequenceFile(tempFile("{\"other\": 1}").c_str(), &seq, error, sizeof error));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0 images in sequence\n\n");
  EXPECT_EQ(seq.count, 0);
}

TEST(Sequence, ThreeEntriesGiveThreeFrames) {
  hooked h;
  char error[512];
  testing::internal::CaptureStdout();
  ASSERT_TRUE(readSequenceFile(tempFile(kThree).c_str(), &_obsSequence, error, sizeof error));
  ASSERT_TRUE(checkSequence(_obsSequence, error, sizeof error)) << error;
  renderSequence();
  std::string out = testing::internal::GetCapturedStdout();
  std::vector<std::string> expected = {"screenshots/0000_NAVCAM_2014-08-06_10-00-00",
                                       "screenshots/0001_OSIRIS NAC_2014-08-06_11-30-00",
                                       "screenshots/0002_NAVCAM_2014-08-06_12-00-05"};
  EXPECT_EQ(h.state.frames, expected);
  EXPECT_NE(out.find(">>  Frame 0001 -> screenshots/0001_OSIRIS NAC_2014-08-06_11-30-00.png\n"), std::string::npos);
  EXPECT_EQ(h.state.log.front(), "camera view");
  EXPECT_EQ(h.state.freeSlots, 3);  // the empty "texture" drapes nothing
  EXPECT_TRUE(h.state.alerts.empty());
}

TEST(Sequence, ImagesUseSlotsAndTooManyAreRefused) {
  hooked h;
  const std::string two = R"({"sequence": [
    {"camera": "NAVCAM", "time": "2014-08-06T10:00:00", "texture": "a.png"},
    {"camera": "NAVCAM", "time": "2014-08-06T10:00:00", "texture": "broken.png"},
    {"camera": "NAVCAM", "time": "2014-08-06T11:00:00", "texture": "b.png"}]})";
  observationSequence seq{0, nullptr};
  char error[512];
  testing::internal::CaptureStdout();
  ASSERT_TRUE(readSequenceFile(tempFile(two).c_str(), &seq, error, sizeof error));
  h.state.freeSlots = 2;
  EXPECT_FALSE(checkSequence(seq, error, sizeof error));
  EXPECT_NE(std::string(error).find("3 images but only 2"), std::string::npos) << error;
  h.state.freeSlots = 3;
  ASSERT_TRUE(checkSequence(seq, error, sizeof error));
  _sequenceHooks.drapeImage = nullptr;  // no draping in this build: refused as well
  EXPECT_FALSE(checkSequence(seq, error, sizeof error));
  EXPECT_NE(std::string(error).find("cannot be draped"), std::string::npos) << error;
  _sequenceHooks.drapeImage = drapeImage;
  _obsSequence = seq;
  renderSequence();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(h.state.freeSlots, 1);
  ASSERT_EQ(h.state.alerts.size(), 1u);  // the unreadable image, reported; its frame still written
  EXPECT_NE(h.state.alerts[0].find("broken.png"), std::string::npos);
  EXPECT_EQ(h.state.frames.size(), 3u);
}

TEST(Sequence, UnknownCameraIsRefused) {
  hooked h;
  observationSequence seq{0, nullptr};
  char error[512];
  testing::internal::CaptureStdout();
  ASSERT_TRUE(readSequenceFile(tempFile(R"({"sequence":[{"camera":"HRI","time":"2005-07-04"}]})").c_str(), &seq,
                               error, sizeof error));
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(checkSequence(seq, error, sizeof error));
  EXPECT_NE(std::string(error).find("\"HRI\""), std::string::npos);
  freeSequence(&seq);
}

TEST(Sequence, FrameNamesMustFit) {
  char name[256];
  ASSERT_TRUE(sequenceFrameName(7, "NAVCAM", "2014-08-06_10-00-00", name));
  EXPECT_STREQ(name, "screenshots/0007_NAVCAM_2014-08-06_10-00-00");
  EXPECT_FALSE(sequenceFrameName(7, std::string(250, 'c').c_str(), "t", name));
}

// With the scene's own hooks: the loaded cameras are matched by display name
// and the view turns to the camera view.
std::vector<std::string> shots;
void recordShot(const char* name) { shots.push_back(name); }

// The scene's own hooks but the screenshot (recorded), the time and the
// frame time (no kernels here); two loaded cameras, the first current.
// Everything is put back at the end.
struct twoCameras {
  sequenceHooks saved = _sequenceHooks;
  TrackBallCamera nav, nac;
  explicit twoCameras(void (*check)()) {
    _sequenceHooks.screenshot = recordShot;
    _sequenceHooks.check = check;
    _sequenceHooks.setTime = nullptr;
    _sequenceHooks.frameTime = nullptr;
    snprintf(nav.displayName, sizeof nav.displayName, "NAVCAM");
    snprintf(nac.displayName, sizeof nac.displayName, "OSIRIS NAC");
    _cameras[0] = &nav;
    _cameras[1] = &nac;
    _nbCamerasLoaded = 2;
    _camera = &nav;
    _currentCamera = 0;
    shots.clear();
  }
  ~twoCameras() {
    freeSequence(&_obsSequence);
    _cameras[0] = _cameras[1] = nullptr;
    _nbCamerasLoaded = 0;
    _camera = nullptr;
    _sequenceHooks = saved;
  }
};

TEST(Sequence, SceneHooksChooseTheLoadedCamera) {
  twoCameras c(nullptr);
  TrackBallCamera& nav = c.nav;
  _timeSet = false;
  char error[512];
  testing::internal::CaptureStdout();
  ASSERT_TRUE(readSequenceFile(tempFile(kThree).c_str(), &_obsSequence, error, sizeof error));
  EXPECT_TRUE(checkSequence(_obsSequence, error, sizeof error)) << error;
  renderSequence();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(_timeSet);
  EXPECT_EQ(_camera, &nav);  // the last entry's camera
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[1], "screenshots/0001_OSIRIS NAC_");  // no time text until the toolkit's time calls exist
  observationSequence bad{0, nullptr};
  ASSERT_TRUE(readSequenceFile(tempFile(R"({"sequence":[{"camera":"navcam","time":"t"}]})").c_str(), &bad,
                               error, sizeof error));
  EXPECT_FALSE(checkSequence(bad, error, sizeof error));  // names match exactly
  freeSequence(&bad);
}

// Between entries the sequence lets the toolkit handle events: a mission
// chosen then is refused with the sequence's message.
std::vector<bool> loadsDuringSequence;
void loadMissionBetweenEntries() {
  loadsDuringSequence.push_back(loadMissionPackage("missions/other/other.json"));
}

TEST(Sequence, AMissionChosenBetweenEntriesIsRefused) {
  scene_test::ScriptedDialogs dialogs;
  twoCameras c(loadMissionBetweenEntries);
  loadsDuringSequence.clear();
  char error[512];
  testing::internal::CaptureStdout();
  ASSERT_TRUE(readSequenceFile(tempFile(kThree).c_str(), &_obsSequence, error, sizeof error));
  renderSequence();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(loadsDuringSequence, std::vector<bool>(3, false));
  ASSERT_EQ(dialogs.alerts.size(), 3u);
  EXPECT_EQ(dialogs.alerts[0], sequenceBusyMessage);
  EXPECT_EQ(shots.size(), 3u);
  EXPECT_FALSE(sequenceIsRunning());
}

TEST(Sequence, RefusedFileLeavesTheLoadedSequence) {
  hooked h;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(runSequenceFile(tempFile(kThree).c_str()));
  sequenceEntry* loaded = _obsSequence.entries;
  size_t frames = h.state.frames.size();
  for (const char* bad : {"{\"sequence\": [{\"camera\": \"NAVCAM\"}]}",
                          "{\"sequence\": [{\"camera\": \"HRI\", \"time\": \"t\"}]}", "not json"}) {
    EXPECT_FALSE(runSequenceFile(tempFile(bad).c_str())) << bad;
    EXPECT_EQ(_obsSequence.entries, loaded);
    EXPECT_EQ(_obsSequence.count, 3);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(h.state.frames.size(), frames);
  EXPECT_EQ(h.state.alerts.size(), 3u);
}

std::string chosenPath;
const char* choose(const char* title) {
  EXPECT_STREQ(title, "Select sequence file (JSON)");
  return chosenPath.empty() ? nullptr : chosenPath.c_str();
}

TEST(Sequence, MenuItemChoosesThenRenders) {
  hooked h;
  sceneDialogs saved = _sceneDialogs;
  _sceneDialogs.chooseFile = choose;
  chosenPath.clear();
  cb_loadSequence(nullptr, nullptr);  // cancelled: nothing
  EXPECT_EQ(_obsSequence.count, 0);
  EXPECT_TRUE(h.state.frames.empty());
  chosenPath = tempFile(kThree);
  testing::internal::CaptureStdout();
  cb_loadSequence(nullptr, nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(_obsSequence.count, 3);
  EXPECT_EQ(h.state.frames.size(), 3u);
  _sceneDialogs = saved;
}

TEST(Sequence, FrameTimeFromTheToolkit) {
  erract_c("SET", 0, (char*)"RETURN");
  errdev_c("SET", 0, (char*)"NULL");
  furnsh_c(mt_test::dataPath("kernels/generic/naif0012.tls").c_str());
  ASSERT_FALSE(failed_c());
  char text[64];
  ASSERT_TRUE(sequenceFrameTime("2014-08-06T10:00:00.6", text, sizeof text));
  EXPECT_STREQ(text, "2014-08-06_10-00-00");
  EXPECT_FALSE(sequenceFrameTime("not a time", text, sizeof text));
  EXPECT_STREQ(text, "");
  EXPECT_FALSE(failed_c());
  ASSERT_TRUE(sequenceFrameTime("2005 JUL 04 05:44:11", text, sizeof text));
  EXPECT_STREQ(text, "2005-07-04_05-44-11");
}

}  // namespace
