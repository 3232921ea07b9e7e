// The user manual's examples of the files the program reads are read by the
// program's own readers as the manual tells: the mission package, the user
// data file and the observation sequence, taken from the manual's groff
// source as a reader would copy them from the typeset page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/user_data.h"
#include "scene/mission_package.h"
#include "scene/scene_hooks.h"
#include "scene/sequence.h"
#include "support/paths.h"
#include "support/temp_dir.h"
#include "support/test_shapes.h"

namespace {

// The text of a display block as the page shows it: groff's escapes of the
// examples undone.
std::string unescaped(std::string text) {
  const std::pair<std::string, std::string> escapes[] = {{"\\(aq", "'"}, {"\\\\", "\\"}};
  for (const auto& e : escapes)
    for (size_t at = text.find(e.first); at != std::string::npos;
         at = text.find(e.first, at + e.second.size()))
      text.replace(at, e.first.size(), e.second);
  return text;
}

// The manual's display blocks (".DS L", ".CW", the lines, ".DE"), in order.
std::vector<std::string> manualExamples() {
  bool ok = false;
  const std::string manual =
      mt_test::readWholeFile(mt_test::sourceDir() + "/doc/manual/morlaTessix_UserManual.ms", &ok);
  EXPECT_TRUE(ok) << "the manual's source cannot be read";
  std::vector<std::string> blocks;
  const std::string start = ".DS L\n.CW\n";
  for (size_t at = manual.find(start); at != std::string::npos; at = manual.find(start, at + 1)) {
    const size_t begin = at + start.size(), end = manual.find(".DE\n", begin);
    if (end == std::string::npos) break;
    blocks.push_back(unescaped(manual.substr(begin, end - begin)));
  }
  return blocks;
}

// The one example that begins with `head`; "" with a failure when there is
// not exactly one.
std::string example(const std::string& head) {
  std::vector<std::string> found;
  for (const std::string& b : manualExamples())
    if (b.compare(0, head.size(), head) == 0) found.push_back(b);
  EXPECT_EQ(found.size(), 1u) << "examples beginning " << head;
  return found.size() == 1 ? found[0] : "";
}

TEST(ManualExamples, TheMissionPackageIsReadWithEveryKey) {
  const std::string text = example("{\n  \"mission\"");
  missionPackage p;
  std::string error;
  ASSERT_TRUE(parseMissionPackage(text.c_str(), &p, &error)) << error << "\n" << text;
  EXPECT_STREQ(p.mission, "NEAR at Eros");
  ASSERT_EQ(p.nbObjects, 1);
  EXPECT_STREQ(p.objects[0].fixedFrame, "EROS_FIXED");
  EXPECT_STREQ(p.metaKernel, "missions/NEAR_Eros/kernels/near_eros.tm");
  ASSERT_EQ(p.nbInstruments, 1);
  EXPECT_EQ(p.instruments[0].imWidth, 537);
  EXPECT_EQ(p.instruments[0].imHeight, 412);
  EXPECT_FLOAT_EQ(p.instruments[0].IFOV, 9.59e-5f);
  EXPECT_EQ(p.defaultMovieStep, 20);
  std::string note, why;
  EXPECT_TRUE(consistentCameraVectors(&p.instruments[0], &note, &why)) << why;
  EXPECT_EQ(note, "") << "the example's camera vectors agree";
}

std::vector<std::string> g_alerts;
void recordAlert(const char* text) { g_alerts.push_back(text); }

TEST(ManualExamples, TheUserDataFileGivesItsMarkersFacetAndValues) {
  const std::string text = example("# markers");
  mt_test::tempDir dir("manual-data");
  ASSERT_TRUE(dir.write("data.txt", text));
  mt_test::testShape t = mt_test::icosphere(4, 1.5f);  // 5120 facets
  vect* positions = nullptr;
  char** labels = nullptr;
  int count = 0;
  float low = -1, high = -1;
  userDataSummary summary;
  g_alerts.clear();
  const sceneDialogs saved = _sceneDialogs;
  _sceneDialogs.alert = recordAlert;
  testing::internal::CaptureStdout();
  const bool ok = applyUserData((dir / "data.txt").c_str(), &t.shape,
                                markerList{&positions, &labels, &count}, 8, &low, &high, &summary);
  const std::string trace = testing::internal::GetCapturedStdout();
  _sceneDialogs = saved;
  EXPECT_TRUE(ok);
  EXPECT_TRUE(g_alerts.empty()) << g_alerts[0];
  EXPECT_EQ(summary.skipped, 0) << trace;
  EXPECT_EQ(summary.markers, 3);
  EXPECT_EQ(summary.facetLines, 1);
  EXPECT_EQ(summary.geoLines, 3);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(labels[0], "Pit Anvo");
  EXPECT_STREQ(labels[2], "Rim");
  EXPECT_STREQ(t.shape.facetArray[1204]->dataText.c_str(), "182.5 K");
  EXPECT_FLOAT_EQ(low, 171.1f);  // the "g" lines' range
  EXPECT_FLOAT_EQ(high, 203.9f);
  for (int i = 0; i < count; i++) free(labels[i]);
  free(labels);
  free(positions);
}

TEST(ManualExamples, TheSequenceIsReadEntryByEntry) {
  const std::string text = example("{\n    \"sequence\"");
  mt_test::tempDir dir("manual-sequence");
  ASSERT_TRUE(dir.write("sequence.json", text));
  observationSequence seq = {0, nullptr};
  std::string error;
  testing::internal::CaptureStdout();
  const bool ok = readSequenceFile((dir / "sequence.json").c_str(), &seq, &error);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(ok) << error << "\n" << text;
  ASSERT_EQ(seq.count, 3);
  EXPECT_STREQ(seq.entries[0].camera, "Wide camera");
  EXPECT_STREQ(seq.entries[0].texture, "");
  EXPECT_STREQ(seq.entries[1].time, "2031-06-14T05:00:00");
  EXPECT_STREQ(seq.entries[2].texture, "missions/Demo_Comet/images/WAC_2031-06-14T05-30-00.png");
  freeSequence(&seq);
}

}  // namespace
