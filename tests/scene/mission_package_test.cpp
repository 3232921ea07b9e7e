// Mission package text: what is read, and the message for every kind of
// malformed package. Layout of the objects before any time is set.
#include "scene/mission_package.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scene_fixtures.h"

namespace {

// A complete package; `replace` swaps one piece of it for a malformed one.
std::string package(const std::string& objects, const std::string& spacecraft,
                    const std::string& tail) {
  // Each piece must end with its own ",\n" (or be empty) so the pieces join into one JSON object.
  // The tail closes it and carries no trailing comma.
  return "{ \"mission\": \"Demo\",\n" + objects + spacecraft + tail + "}";
}
// An object with the three keys a package object needs; dropping SPICE_fixedFrame is one of the
// malformed cases below.
const std::string kObjects =
    "\"objects\": [ { \"shape\": \"a.obj\", \"SPICE_name\": \"EROS\", "
    "\"SPICE_fixedFrame\": \"EROS_FIXED\" } ],\n";
// imHeight is given as 244.9 so the truncation to an integer can be checked. The camera vectors
// are unit axes, so each shows as a single 1 in one component.
const std::string kInstrument =
    "{ \"SPICE_name\": \"NEAR_MSI\", \"displayName\": \"MSI\", \"imWidth\": 537, "
    "\"imHeight\": 244.9, \"IFOV\": 0.000161, \"camBoresight\": [1, 0, 0], "
    "\"camUp\": [0, 0, 1], \"camRight\": [0, 1, 0] }";
// An empty `instruments` string gives an empty "instruments": [] array, which the parser accepts.
std::string spacecraftWith(const std::string& instruments) {
  return "\"spacecraft\": { \"SPICE_spacecraftName\": \"NEAR\", \"SPICE_spacecraftFrame\": "
         "\"NEAR_SC_BUS_PRIME\", \"SPICE_metaKernel\": \"near.tm\", \"instruments\": [" +
         instruments + "] },\n";
}
// The last piece of the package. defaultMovieStep is 30.7, a fraction on an integer key.
const std::string kTail =
    "\"defaultTime\": \"2000-02-25T11:40:00\", \"defaultMovieStartTime\": \"2000-02-25T11:37\", "
    "\"defaultMovieEndTime\": \"2000-02-25T11:41\", \"defaultMovieStep\": 30.7\n";

TEST(MissionPackageText, ReadsEveryKey) {
  missionPackage p;
  std::string error;
  ASSERT_TRUE(parseMissionPackage(package(kObjects, spacecraftWith(kInstrument), kTail).c_str(), &p,
                                  &error))
      << error;
  EXPECT_STREQ(p.mission, "Demo");
  ASSERT_EQ(p.nbObjects, 1);
  EXPECT_STREQ(p.objects[0].shape, "a.obj");
  EXPECT_STREQ(p.objects[0].spiceName, "EROS");
  EXPECT_STREQ(p.objects[0].fixedFrame, "EROS_FIXED");
  EXPECT_STREQ(p.scName, "NEAR");
  EXPECT_STREQ(p.scFrame, "NEAR_SC_BUS_PRIME");
  EXPECT_STREQ(p.metaKernel, "near.tm");
  ASSERT_EQ(p.nbInstruments, 1);
  const missionInstrument& m = p.instruments[0];
  EXPECT_STREQ(m.displayName, "MSI");
  EXPECT_EQ(m.imWidth, 537);
  EXPECT_EQ(m.imHeight, 244);  // integer view: truncated
  EXPECT_FLOAT_EQ(m.IFOV, 0.000161f);
  EXPECT_EQ(m.camBoresight.x, 1);
  EXPECT_EQ(m.camUp.z, 1);
  EXPECT_EQ(m.camRight.y, 1);
  EXPECT_STREQ(p.defaultTime, "2000-02-25T11:40:00");
  EXPECT_STREQ(p.defaultMovieEndTime, "2000-02-25T11:41");
  // 30.7 is read into an int field and truncated to 30, like imHeight.
  EXPECT_EQ(p.defaultMovieStep, 30);
}

// Seven objects and twenty-two instruments overflow the caps of 5 and 20. The extra entries are
// dropped rather than refused, and the parse still succeeds.
TEST(MissionPackageText, KeysIgnoreCaseAndCountsAreCapped) {
  std::string objects = "\"Objects\": [";
  // Key case is varied ("Objects", "SHAPE", "spice_FIXEDframe") to show that keys match regardless
  // of case.
  for (int n = 0; n < 7; n++)
    objects += std::string(n ? "," : "") + "{ \"SHAPE\": \"s" + std::to_string(n) +
               ".obj\", \"spice_name\": \"B\", \"spice_FIXEDframe\": \"F\" }";
  objects += "],\n";
  std::string instruments;
  for (int i = 0; i < 22; i++) instruments += std::string(i ? "," : "") + kInstrument;
  missionPackage p;
  std::string error;
  ASSERT_TRUE(
      parseMissionPackage(package(objects, spacecraftWith(instruments), kTail).c_str(), &p, &error))
      << error;
  // nbObjectElements keeps the length of the array in the text (7), while nbObjects counts what
  // was stored (5, the first five in order).
  EXPECT_EQ(p.nbObjectElements, 7);
  EXPECT_EQ(p.nbObjects, 5);
  EXPECT_STREQ(p.objects[4].shape, "s4.obj");
  EXPECT_EQ(p.nbInstruments, 20);
}

// All four combinations of an absent or empty objects array with an absent or empty instruments
// array parse, each giving zero of both.
TEST(MissionPackageText, ObjectsAndInstrumentsMayBeAbsentOrEmpty) {
  const std::string spacecrafts[] = {
      spacecraftWith(""),
      "\"spacecraft\": { \"SPICE_spacecraftName\": \"N\", \"SPICE_spacecraftFrame\": \"F\", "
      "\"SPICE_metaKernel\": \"k.tm\" },\n"};
  const std::string objects[] = {"", "\"objects\": [],\n"};
  for (const std::string& sc : spacecrafts)
    for (const std::string& ob : objects) {
      missionPackage p;
      std::string error;
      ASSERT_TRUE(parseMissionPackage(package(ob, sc, kTail).c_str(), &p, &error)) << error;
      EXPECT_EQ(p.nbObjects, 0);
      EXPECT_EQ(p.nbInstruments, 0);
    }
}

// One malformed package and the exact message it must produce.
struct BadCase {
  std::string text;
  std::string message;
};

TEST(MissionPackageText, EveryMalformedPackageNamesItsFault) {
  const std::string longText(256, 'x');
  // Replaces the first occurrence of `from` in one copy of the instrument. `from` must occur in
  // it, or find gives npos and std::string::replace throws out_of_range.
  auto withInstrument = [](const std::string& from, const std::string& to) {
    std::string i = kInstrument;
    i.replace(i.find(from), from.size(), to);
    return package(kObjects, spacecraftWith(i), kTail);
  };
  auto withTail = [](const std::string& from, const std::string& to) {
    std::string t = kTail;
    t.replace(t.find(from), from.size(), to);
    return package(kObjects, spacecraftWith(kInstrument), t);
  };
  // Each text holds exactly one fault, so the message names that fault alone. The "mission is
  // missing" case overwrites the 9 characters from offset 2, the quoted key "mission", with the 9
  // characters of "name" plus three spaces. All offsets stay the same, and only the key changes.
  const BadCase cases[] = {
      {"", "the file is empty"},
      {"{ \"mission\": ", "the file is not valid JSON"},
      {"[1, 2]", "the file is not a JSON object"},
      {package(kObjects, spacecraftWith(kInstrument), kTail).replace(2, 9, "\"name\"   "),
       "key \"mission\" is missing"},
      {"{ \"mission\": 3 }", "key \"mission\" must be a text"},
      {"{ \"mission\": \"" + longText + "\" }", "key \"mission\" is longer than 255 characters"},
      {package("\"objects\": 5,\n", spacecraftWith(kInstrument), kTail),
       "key \"objects\" must be an array"},
      {package("\"objects\": [ 5 ],\n", spacecraftWith(kInstrument), kTail),
       "key \"objects[0]\" must be an object"},
      {package("\"objects\": [ { \"shape\": \"a\", \"SPICE_name\": \"E\" } ],\n",
               spacecraftWith(kInstrument), kTail),
       "key \"objects[0]/SPICE_fixedFrame\" is missing"},
      {package(kObjects, "", kTail), "key \"spacecraft\" is missing"},
      {package(kObjects, "\"spacecraft\": [],\n", kTail), "key \"spacecraft\" must be an object"},
      {package(kObjects,
               "\"spacecraft\": { \"SPICE_spacecraftName\": \"N\", \"SPICE_spacecraftFrame\": "
               "\"F\" },\n",
               kTail),
       "key \"spacecraft/SPICE_metaKernel\" is missing"},
      {withInstrument("\"imWidth\": 537", "\"imWidth\": \"537\""),
       "key \"spacecraft/instruments[0]/imWidth\" must be a number"},
      {withInstrument("\"IFOV\": 0.000161, ", ""),
       "key \"spacecraft/instruments[0]/IFOV\" is missing"},
      {withInstrument("[0, 0, 1]", "[0, 1]"),
       "key \"spacecraft/instruments[0]/camUp\" must be an array of three numbers"},
      {withInstrument("[0, 1, 0]", "[0, \"1\", 0]"),
       "key \"spacecraft/instruments[0]/camRight\" must be an array of three numbers"},
      {withInstrument("[1, 0, 0]", "1"),
       "key \"spacecraft/instruments[0]/camBoresight\" must be an array of three numbers"},
      {withInstrument("\"MSI\"", "\"" + longText + "\""),
       "key \"spacecraft/instruments[0]/displayName\" is longer than 255 characters"},
      {withTail("\"defaultMovieStep\": 30.7", "\"defaultMovieStep\": \"30\""),
       "key \"defaultMovieStep\" must be a number"},
      {withTail("\"defaultTime\": \"2000-02-25T11:40:00\", ", ""),
       "key \"defaultTime\" is missing"},
  };
  // Every case is parsed twice. The second pass uses a null error pointer and must still return
  // false.
  for (const BadCase& c : cases) {
    missionPackage p;
    std::string error;
    EXPECT_FALSE(parseMissionPackage(c.text.c_str(), &p, &error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
    EXPECT_FALSE(parseMissionPackage(c.text.c_str(), &p, nullptr)) << c.text;
  }
}

// 1e12 exceeds int, so defaultMovieStep is clamped to the largest int, 2147483647. It is not
// wrapped or refused.
TEST(MissionPackageText, IntegersAreHeldWithinTheIntRange) {
  std::string t = kTail;
  t.replace(t.find("30.7"), 4, "1e12");
  missionPackage p;
  std::string error;
  ASSERT_TRUE(
      parseMissionPackage(package(kObjects, spacecraftWith(kInstrument), t).c_str(), &p, &error));
  EXPECT_EQ(p.defaultMovieStep, 2147483647);
}

// With a slash, the result ends before the last one ("/abs/pkg.json" gives "/abs"). With no slash,
// the input comes back whole, and "" stays "".
TEST(MissionDirectory, IsThePathUpToItsLastSlash) {
  const char* cases[][2] = {{"missions/demo/pkg.json", "missions/demo"},
                            {"pkg.json", "pkg.json"},
                            {"/abs/pkg.json", "/abs"},
                            {"", ""}};
  for (auto& c : cases) {
    char out[256];
    // The buffer's full size is passed as the limit.
    missionDirectory(c[0], out, sizeof out);
    EXPECT_STREQ(out, c[1]) << c[0];
  }
}

// ---- Layout ---------------------------------------------------------------------

// A shape whose largest Y is maxY (a thin triangle from the origin).
shapeModel shapeWithMaxY(float maxY, float radius) {
  // The triangle's largest Y is maxY, and its reach along X is `radius`. The layout below reads
  // these as the object's Y extent and its radius.
  return scene_test::makeShape({{radius, 0, 0}, {0, maxY, 0}, {0, 0, 0.1f}}, {{0, 1, 2}});
}

// A tolerance is used where a rotation by -90 degrees leaves rounding residue on components that
// should be exactly 0 or 2.4.
void expectNear(vect got, vect want) {
  EXPECT_NEAR(got.x, want.x, 1e-6f);
  EXPECT_NEAR(got.y, want.y, 1e-6f);
  EXPECT_NEAR(got.z, want.z, 1e-6f);
}

TEST(MissionLayout, TwoObjects) {
  // Zero-initialised, so fields the layout does not write start at zero.
  missionObject objects[2] = {};
  objects[0].shape = shapeWithMaxY(1.2f, 1.5f);
  objects[1].shape = shapeWithMaxY(0.3f, 0.4f);
  // Returns the larger of the objects' radii and their offsets.
  float maxRadius = layoutMissionObjects(objects, 2);
  // Offset of object 1 = 2 x object 0's largest Y = 2 x 1.2 = 2.4 km, placing it at y = 2.4.
  EXPECT_FLOAT_EQ(objects[1].offset, 2.4f);
  EXPECT_TRUE(vectEqual(objects[0].position, vectDefine(0, 0, 0)));
  EXPECT_TRUE(vectEqual(objects[1].position, vectDefine(0, 2.4f, 0)));
  EXPECT_TRUE(vectEqual(objects[0].angles, vectDefine(0, 0, 0)));
  // Only object 1 is turned (-90 degrees about Z). In its axes, the scene's +X Sun direction
  // becomes +Y, as the next two checks show.
  EXPECT_TRUE(vectEqual(objects[1].angles, vectDefine(0, 0, -90)));
  EXPECT_TRUE(vectEqual(objects[0].sunDir, vectDefine(1, 1e-6f, 1e-6f)));
  EXPECT_TRUE(vectEqual(objects[1].sunDir, vectDefine(1e-6f, 1, 1e-6f)));
  EXPECT_TRUE(vectEqual(objects[1].scPos, vectDefine(1, 1e-6f, 1e-6f)));
  EXPECT_TRUE(vectEqual(objects[0].relPos[0], vectDefine(0, 0, 0)));
  EXPECT_TRUE(vectEqual(objects[0].relPos[1], vectDefine(0, 2.4f, 0)));
  // Object 0 seen from object 1, in object 1's axes (turned by -90 degrees
  // about Z): 2.4 km along its +X, which is object 0's -Y.
  expectNear(objects[1].relPos[0], vectDefine(2.4f, 0, 0));
  EXPECT_TRUE(vectEqual(objects[1].relPos[1], vectDefine(0, 0, 0)));
  EXPECT_FLOAT_EQ(maxRadius, 2.4f);  // the offset beats object 0's radius 1.5
}

// Each offset is twice the previous object's largest Y: 2 x 1.2 = 2.4 for object 1 and 2 x 0.5 =
// 1.0 for object 2. Each object sits at its own offset along Y, not at a running sum.
TEST(MissionLayout, OffsetsFollowThePreviousObjectAlone) {
  missionObject objects[3] = {};
  objects[0].shape = shapeWithMaxY(1.2f, 5.0f);
  objects[1].shape = shapeWithMaxY(0.5f, 1.0f);
  objects[2].shape = shapeWithMaxY(3.0f, 3.0f);
  float maxRadius = layoutMissionObjects(objects, 3);
  EXPECT_FLOAT_EQ(objects[0].offset, 0.0f);
  EXPECT_FLOAT_EQ(objects[1].offset, 2.4f);
  EXPECT_FLOAT_EQ(objects[2].offset, 1.0f);
  // Object 1 at y = 2.4 and object 2 at y = 1.0 are 1.4 km apart. Seen from object 2, which is
  // turned like object 1, that gap lies along its -X.
  expectNear(objects[2].relPos[1], vectDefine(-(2.4f - 1.0f), 0, 0));  // in object 2's axes
  // Object 0's radius of 5.0 exceeds both offsets, so it is the result.
  EXPECT_FLOAT_EQ(maxRadius, 5.0f);
}

}  // namespace
