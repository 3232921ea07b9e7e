// Observation sequences: reading and checking the file, and the rendering
// loop on a real mission (NEAR at Eros on the kernels of tests/data): the
// cameras chosen by display name, the scene at each time, the frames handed
// to the view's screenshot (recorded through a whole _sceneHooks of the test).
#include "scene/sequence.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "scene/camera.h"
#include "scene/image_draping.h"
#include "scene/mission_load.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "spice/spice.h"
#include "support/headless_scene_hooks.h"
#include "support/paths.h"
#include "support/real_missions.h"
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

// The frames the sequence handed to the view, by name, with the camera view
// flag at that moment.
struct savedFrame {
  std::string name;
  bool cameraView;
};
std::vector<savedFrame> g_frames;
void recordFrame(const char* name) { g_frames.push_back({name, _timeSet}); }

std::vector<std::string> frameNames() {
  std::vector<std::string> names;
  for (const savedFrame& f : g_frames) names.push_back(f.name);
  return names;
}

// NEAR at Eros loaded as start-up loads a mission (cameras "MSI" and "Bus",
// the first current), the dialogs scripted, and the view's side of the scene
// a whole struct whose only hook records the frames. Everything is put back
// at the end.
class NearSequence : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_test::resetScene();
    const std::string mk = scene_test::writeMetaKernel(dir_, scene_test::kNear.set);
    dir_.write("missions/test/pkg.json", scene_test::missionJson(scene_test::kNear, mk));
    testing::internal::CaptureStdout();
    loadMissionPackage("missions/test/pkg.json");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(dialogs_.alerts.empty()) << dialogs_.alerts[0];
    ASSERT_TRUE(_isMissionLoaded);
    ASSERT_EQ(_nbCamerasLoaded, 2);
    _camera = _cameras[0];
    _currentCamera = 0;
    savedHooks_ = _sceneHooks;
    sceneHooks view = mt_test::headlessSceneHooks();
    view.screenshot = recordFrame;
    _sceneHooks = view;
    g_frames.clear();
  }
  void TearDown() override {
    _sceneHooks = savedHooks_;
    freeSequence(&_obsSequence);
    if (failed_c()) reset_c();
    scene_test::releaseLoadedMission();
    scene_test::resetScene();
  }
  scene_test::ScratchDir dir_;
  scene_test::ScriptedDialogs dialogs_;
  sceneHooks savedHooks_;
};

// Three times inside the kernels' coverage, in UTC; the second entry's keys
// in other cases, with an empty texture and an item that is ignored.
const char* kThree = R"({"sequence": [
  {"camera": "MSI", "time": "2000-02-25T11:38:12"},
  {"CAMERA": "Bus", "Time": "2000-02-25T11:39:12", "texture": "", "note": 1},
  {"camera": "MSI", "time": "2000-02-25T11:40:12"}]})";

TEST(Sequence, ReadsEntries) {
  observationSequence seq{0, nullptr};
  std::string error;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(readSequenceFile(tempFile(kThree).c_str(), &seq, &error)) << error;
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(seq.count, 3);
  EXPECT_STREQ(seq.entries[1].camera, "Bus");
  EXPECT_STREQ(seq.entries[1].time, "2000-02-25T11:39:12");
  EXPECT_STREQ(seq.entries[1].texture, "");
  EXPECT_EQ(
      out.find(
          "3 images in sequence\n\nImage 0:\n   Camera = MSI\n   Time = 2000-02-25T11:38:12\n\n"),
      0u)
      << out;
  freeSequence(&seq);

  // Long texts are cut to 255 characters.
  std::string longName(400, 'x');
  ASSERT_TRUE(readSequenceFile(
      tempFile("{\"sequence\":[{\"camera\":\"" + longName + "\",\"time\":\"t\"}]}").c_str(), &seq,
      &error));
  EXPECT_EQ(strlen(seq.entries[0].camera), 255u);
  freeSequence(&seq);
}

TEST(Sequence, BadFilesAreRefused) {
  struct row {
    const char* text;  // null: no such file
    const char* why;
  } rows[] = {
      {nullptr, "Cannot open the sequence file @"},
      {"", "The sequence file @ is empty"},
      {"{\"sequence\": [", "The sequence file @ is not valid JSON"},
      {"{\"sequence\": 5}", "The sequence file @ has a \"sequence\" item that is not an array"},
      {"{\"sequence\": [3]}", "@: sequence element 0 is not an object"},
      {"{\"sequence\": [{\"time\": \"2014-01-01\"}]}",
       "@: sequence element 0 needs the texts \"camera\" and \"time\""},
      {"{\"sequence\": [{\"camera\": \"NAVCAM\", \"time\": \"t\"}, {\"camera\": \"NAVCAM\"}]}",
       "@: sequence element 1 needs the texts \"camera\" and \"time\""},
      {"{\"sequence\": [{\"camera\": 7, \"time\": \"2014-01-01\"}]}",
       "@: sequence element 0 needs the texts \"camera\" and \"time\""},
      {"{\"sequence\": [{\"camera\": \"NAVCAM\", \"time\": \"t\", \"texture\": 1}]}",
       "@: \"texture\" of sequence element 0 is not a text"},
  };
  for (const row& r : rows) {
    observationSequence seq{42, nullptr};
    std::string error;
    std::string path = r.text ? tempFile(r.text) : "/no/such/sequence.json";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(readSequenceFile(path.c_str(), &seq, &error)) << (r.text ? r.text : "");
    EXPECT_FALSE(readSequenceFile(path.c_str(), &seq, nullptr));  // the reason is optional
    testing::internal::GetCapturedStdout();
    std::string expected = r.why;  // "@" stands for the file's path
    expected.replace(expected.find('@'), 1, path);
    EXPECT_EQ(error, expected);
    EXPECT_EQ(seq.count, 42);  // untouched
  }
  // No "sequence" item: no entry, not an error.
  observationSequence seq{42, nullptr};
  std::string error;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(readSequenceFile(tempFile("{\"other\": 1}").c_str(), &seq, &error));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "0 images in sequence\n\n");
  EXPECT_EQ(seq.count, 0);
}

// A pipe is refused at once (no writer is awaited); a file past the size
// bound and a sequence of more entries than a sequence holds are refused
// before their entries are made, the bound said in the message.
TEST(Sequence, PipesAndFilesPastTheBoundsAreRefusedAtOnce) {
  mt_test::tempDir dir("sequence-bounds");
  ASSERT_EQ(mkfifo((dir / "pipe.json").c_str(), 0600), 0);
  const std::string entry = "{\"camera\": \"MSI\", \"time\": \"2000-02-25T11:38:12\"}";
  // Valid JSON: three entries, then blanks up to 5 MB.
  std::string big = "{\"sequence\": [" + entry + "," + entry + "," + entry + "]}";
  big += std::string(5 * 1048576 - big.size(), ' ');
  ASSERT_TRUE(dir.write("big.json", big));
  std::string many = "{\"sequence\": [" + entry;
  for (int i = 1; i <= kSequenceMaxEntries; ++i) many += "," + entry;
  ASSERT_TRUE(dir.write("many.json", many + "]}"));
  const struct {
    const char* name;
    std::string why;
  } cases[] = {
      {"pipe.json", "The sequence file cannot be read: \"" + dir / "pipe.json" + "\": not a regular file"},
      {"big.json", "The sequence file cannot be read: \"" + dir / "big.json" +
                       "\": the file is too large to read: 5.0 MB (5242880 bytes), at most 4.0 MB "
                       "(4194304 bytes)"},
      {"many.json", "The sequence file " + dir / "many.json" + " has 10001 entries; a sequence holds at most 10000"},
  };
  for (const auto& c : cases) {
    observationSequence seq{42, nullptr};
    std::string error;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(readSequenceFile((dir / c.name).c_str(), &seq, &error)) << c.name;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, c.why);
    EXPECT_EQ(seq.count, 42);
  }
}

// More frames than kSequenceFramesWithoutAsking are rendered only once the
// user agrees; declined, nothing changes.
TEST_F(NearSequence, ALongSequenceIsRenderedOnlyOnceAgreed) {
  auto sequenceOf = [](int n) {
    std::string text = "{\"sequence\": [";
    for (int i = 0; i < n; ++i)
      text += std::string(i ? "," : "") + "{\"camera\": \"MSI\", \"time\": \"2000-02-25T11:38:12\"}";
    return tempFile(text + "]}");
  };
  const std::string longOne = sequenceOf(kSequenceFramesWithoutAsking + 1);
  testing::internal::CaptureStdout();
  dialogs_.choices = {0};
  EXPECT_FALSE(runSequenceFile(longOne.c_str()));
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(dialogs_.questions[0], "The sequence " + longOne + " renders 301 frames, each saved into "
                                   "\"screenshots\". Render them all?");
  EXPECT_TRUE(g_frames.empty());
  EXPECT_EQ(_obsSequence.count, 0);
  dialogs_.choices = {1};
  EXPECT_TRUE(runSequenceFile(longOne.c_str()));
  EXPECT_EQ(g_frames.size(), 301u);
  EXPECT_EQ(_obsSequence.count, 301);
  // Up to the bound, no question.
  dialogs_.questions.clear();
  g_frames.clear();
  EXPECT_TRUE(runSequenceFile(sequenceOf(kSequenceFramesWithoutAsking).c_str()));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(dialogs_.questions.empty());
  EXPECT_EQ(g_frames.size(), 300u);
  EXPECT_TRUE(dialogs_.alerts.empty()) << dialogs_.alerts[0];
}

TEST_F(NearSequence, ThreeEntriesGiveThreeFrames) {
  // A file without "sequence" renders no frame but still turns the view to
  // the camera view.
  _timeSet = false;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(runSequenceFile(tempFile("{\"other\": 1}").c_str()));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(_timeSet);
  EXPECT_TRUE(g_frames.empty());

  std::string error;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(readSequenceFile(tempFile(kThree).c_str(), &_obsSequence, &error));
  ASSERT_TRUE(checkSequence(_obsSequence, &error)) << error;
  _timeSet = false;
  renderSequence();
  std::string out = testing::internal::GetCapturedStdout();
  // Named after the loaded camera of each entry and the entry's time.
  std::vector<std::string> expected = {"screenshots/0000_MSI_2000-02-25_11-38-12",
                                       "screenshots/0001_Bus_2000-02-25_11-39-12",
                                       "screenshots/0002_MSI_2000-02-25_11-40-12"};
  EXPECT_EQ(frameNames(), expected);
  EXPECT_NE(out.find(">>  Frame 0001 -> screenshots/0001_Bus_2000-02-25_11-39-12.png\n"),
            std::string::npos)
      << out;
  for (const savedFrame& f : g_frames) EXPECT_TRUE(f.cameraView) << f.name;
  EXPECT_EQ(_camera, _cameras[0]);  // the last entry's camera
  EXPECT_EQ(_currentCamera, 0);
  EXPECT_EQ(freeImageSlots(), MAX_DRAPED_IMAGES);  // the empty "texture" drapes nothing
  EXPECT_TRUE(dialogs_.alerts.empty()) << dialogs_.alerts[0];
}

TEST_F(NearSequence, UnknownCameraIsRefused) {
  // Names match exactly: another camera, or a loaded one in other case.
  for (const char* text : {R"({"sequence":[{"camera":"HRI","time":"2005-07-04"}]})",
                           R"({"sequence":[{"camera":"msi","time":"2000-02-25T11:38:12"}]})"}) {
    observationSequence seq{0, nullptr};
    std::string error;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(readSequenceFile(tempFile(text).c_str(), &seq, &error));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(checkSequence(seq, &error)) << text;
    EXPECT_FALSE(checkSequence(seq, nullptr));  // the reason is optional
    EXPECT_EQ(error, std::string("Sequence entry 0: no loaded camera is named \"") +
                         seq.entries[0].camera + "\"");
    freeSequence(&seq);
  }
}

// An entry whose time names no date (a time of day alone) gets no frame;
// the entries after it are rendered.
TEST_F(NearSequence, ATimeOfDayAloneGivesNoFrame) {
  const char* text = R"({"sequence": [
    {"camera": "MSI", "time": "12:00:00"},
    {"camera": "MSI", "time": "2000-02-25T11:38:12"}]})";
  std::string error;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(runSequenceFile(tempFile(text).c_str()));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(">>  Frame 0000 skipped: no scene at 12:00:00"), std::string::npos) << out;
  EXPECT_EQ(frameNames(), std::vector<std::string>{"screenshots/0001_MSI_2000-02-25_11-38-12"});
  char frameTime[32];
  EXPECT_FALSE(sequenceFrameTime("12:00:00", frameTime, sizeof frameTime));
  EXPECT_STREQ(frameTime, "");
}

TEST(Sequence, FrameNamesMustFit) {
  char name[256];
  ASSERT_TRUE(sequenceFrameName(7, "NAVCAM", "2014-08-06_10-00-00", name));
  EXPECT_STREQ(name, "screenshots/0007_NAVCAM_2014-08-06_10-00-00");
  EXPECT_FALSE(sequenceFrameName(7, std::string(250, 'c').c_str(), "t", name));
}

// Without the view's screenshot the frames would be lost: the file is
// refused with an alert and nothing is rendered, whether it is run or
// rendered directly.
TEST_F(NearSequence, WithoutTheScreenshotHookNothingIsRendered) {
  _sceneHooks = sceneHooks();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(runSequenceFile(tempFile(kThree).c_str()));
  EXPECT_EQ(_obsSequence.count, 0);
  std::string error;
  ASSERT_TRUE(readSequenceFile(tempFile(kThree).c_str(), &_obsSequence, &error));
  renderSequence();
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(dialogs_.alerts.size(), 2u);
  for (const std::string& alert : dialogs_.alerts)
    EXPECT_NE(alert.find("sceneHooks.screenshot"), std::string::npos) << alert;
  EXPECT_EQ(out.find(">>  Frame"), std::string::npos) << out;
  EXPECT_FALSE(sequenceIsRunning());
}

// Between entries the sequence lets the toolkit handle events: a mission
// chosen then (a check of the toolkit's event loop) is refused with the
// sequence's message.
std::vector<bool> loadsDuringSequence;
void loadMissionBetweenEntries(void*) {
  if (sequenceIsRunning())
    loadsDuringSequence.push_back(loadMissionPackage("missions/other/other.json"));
}

TEST_F(NearSequence, AMissionChosenBetweenEntriesIsRefused) {
  loadsDuringSequence.clear();
  std::string error;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(readSequenceFile(tempFile(kThree).c_str(), &_obsSequence, &error));
  Fl::add_check(loadMissionBetweenEntries);
  renderSequence();
  Fl::remove_check(loadMissionBetweenEntries);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(loadsDuringSequence, std::vector<bool>(3, false));
  ASSERT_EQ(dialogs_.alerts.size(), 3u);
  EXPECT_EQ(dialogs_.alerts[0], sequenceBusyMessage);
  EXPECT_EQ(g_frames.size(), 3u);
  EXPECT_EQ(_nbCamerasLoaded, 2);  // the mission stays
  EXPECT_FALSE(sequenceIsRunning());
}

TEST_F(NearSequence, RefusedFileLeavesTheLoadedSequence) {
  testing::internal::CaptureStdout();
  ASSERT_TRUE(runSequenceFile(tempFile(kThree).c_str()));
  sequenceEntry* loaded = _obsSequence.entries;
  size_t frames = g_frames.size();
  for (const char* bad : {"{\"sequence\": [{\"camera\": \"MSI\"}]}",
                          "{\"sequence\": [{\"camera\": \"HRI\", \"time\": \"t\"}]}", "not json"}) {
    EXPECT_FALSE(runSequenceFile(tempFile(bad).c_str())) << bad;
    EXPECT_EQ(_obsSequence.entries, loaded);
    EXPECT_EQ(_obsSequence.count, 3);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(frames, 3u);
  EXPECT_EQ(g_frames.size(), frames);
  EXPECT_EQ(dialogs_.alerts.size(), 3u);
}

std::string chosenPath;
const char* choose(const char* title) {
  EXPECT_STREQ(title, "Select sequence file (JSON)");
  return chosenPath.empty() ? nullptr : chosenPath.c_str();
}

TEST_F(NearSequence, MenuItemChoosesThenRenders) {
  _sceneDialogs.chooseFile = choose;  // the scripted dialogs put it back
  chosenPath.clear();
  cb_loadSequence(nullptr, nullptr);  // cancelled: nothing
  EXPECT_EQ(_obsSequence.count, 0);
  EXPECT_TRUE(g_frames.empty());
  chosenPath = tempFile(kThree);
  testing::internal::CaptureStdout();
  cb_loadSequence(nullptr, nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(_obsSequence.count, 3);
  EXPECT_EQ(g_frames.size(), 3u);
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
