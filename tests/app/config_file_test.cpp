#include "app/config_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cjson/cJSON.h>
#include <string>

#include "app/app_globals.h"
#include "support/temp_dir.h"

namespace {

using mt_test::readWholeFile;
using mt_test::tempDir;

TEST(ConfigFile, DefaultContentIsFourLinesWithoutFinalLineEnd) {
  EXPECT_STREQ(defaultConfigContent(),
               "{\n"
               "    \"_comments\": \"configuration file for morlaTessix, do not edit\",\n"
               "    \"mission\": \"missions/Rosetta_67P/Rosetta_67P.json\"\n"
               "}");
}

TEST(ConfigFile, MissionChoiceContentEndsEveryLineAndEscapesThePath) {
  char out[kMissionConfigSize];
  ASSERT_TRUE(formatMissionConfig("missions/a b/\"x\".json", out, sizeof out));
  EXPECT_STREQ(out,
               "{\n"
               "    \"_comments\": \"configuration file for morlaTessix, do not edit\",\n"
               "    \"mission\": \"missions/a b/\\\"x\\\".json\"\n"
               "}\n");
  // Whatever the path holds, the content reads back as the same path, and the
  // longest path the configuration takes fits.
  for (const std::string& path :
       {std::string("missions/q\"uote\\back/p.json"), std::string("tab\there\x01.json"),
        std::string(kMissionPathSize - 1, '"')}) {
    ASSERT_TRUE(formatMissionConfig(path.c_str(), out, sizeof out)) << path;
    cJSON* document = nullptr;
    cJSON* mission = nullptr;
    ASSERT_EQ(parseConfigText(out, &document, &mission), ConfigStatus::Ok) << out;
    EXPECT_EQ(std::string(mission->valuestring), path);
    cJSON_Delete(document);
  }
  char tiny[40] = "unchanged?";
  EXPECT_FALSE(formatMissionConfig("missions/x.json", tiny, sizeof tiny));
  EXPECT_STREQ(tiny, "");
}

TEST(ConfigFile, WritesExactBytesAndReportsWhyItCannot) {
  tempDir t("config");
  std::string error;
  std::string path = t / kConfigFileName;
  ASSERT_TRUE(writeConfigFile(path.c_str(), defaultConfigContent(), &error));
  EXPECT_EQ(readWholeFile(path), defaultConfigContent());

  std::string nowhere = t / "no/such/dir/config.json";
  EXPECT_FALSE(writeConfigFile(nowhere.c_str(), "x", &error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(writeConfigFile(nowhere.c_str(), "x", nullptr));
}

struct ParseCase {
  const char* text;
  ConfigStatus status;
  const char* mission;
};

TEST(ConfigFile, ParseTable) {
  const std::string longPath = "{\"mission\": \"" + std::string(256, 'p') + "\"}";
  const std::string longestPath = "{\"mission\": \"" + std::string(255, 'p') + "\"}";
  const ParseCase cases[] = {
      {nullptr, ConfigStatus::Empty, nullptr},
      {"", ConfigStatus::Empty, nullptr},
      {"{\"mission\": \"missions/a/a.json\"}", ConfigStatus::Ok, "missions/a/a.json"},
      // Member names are matched without regard to case; the first one counts.
      {"{\"MISSION\": \"m/1.json\", \"mission\": \"m/2.json\"}", ConfigStatus::Ok, "m/1.json"},
      {"{\"mission\": \"\"}", ConfigStatus::Ok, ""},
      {"{\"mission\": 3}", ConfigStatus::NoMission, nullptr},
      {"{\"mission\": null}", ConfigStatus::NoMission, nullptr},
      {"{\"mission\": [\"a\"]}", ConfigStatus::NoMission, nullptr},
      {"{\"_comments\": \"x\"}", ConfigStatus::NoMission, nullptr},
      {"\"missions/a.json\"", ConfigStatus::NoMission, nullptr},
      {"{\"mission\": \"a.json\"", ConfigStatus::NotJson, nullptr},
      {"mission = a.json", ConfigStatus::NotJson, nullptr},
      {longPath.c_str(), ConfigStatus::PathTooLong, nullptr},
      {longestPath.c_str(), ConfigStatus::Ok, nullptr},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    cJSON* doc = reinterpret_cast<cJSON*>(1);
    cJSON* mission = reinterpret_cast<cJSON*>(1);
    EXPECT_EQ(parseConfigText(c.text, &doc, &mission), c.status);
    if (c.status == ConfigStatus::Ok) {
      ASSERT_NE(mission, nullptr);
      if (c.mission) {
        EXPECT_STREQ(mission->valuestring, c.mission);
      }
      cJSON_Delete(doc);
    } else {
      EXPECT_EQ(doc, nullptr);
      EXPECT_EQ(mission, nullptr);
      EXPECT_STRNE(configProblemMessage(c.status), "");
    }
  }
}

TEST(ConfigFile, UnreadFileIsEmptyOnlyWhenItIsAnEmptyRegularFile) {
  tempDir t("config");
  ASSERT_TRUE(t.write("empty.json", ""));
  ASSERT_TRUE(t.makeDir("dir.json"));
  EXPECT_EQ(unreadConfigStatus((t / "empty.json").c_str()), ConfigStatus::Empty);
  EXPECT_EQ(unreadConfigStatus((t / "dir.json").c_str()), ConfigStatus::Unreadable);
  EXPECT_EQ(unreadConfigStatus((t / "missing.json").c_str()), ConfigStatus::Unreadable);

  EXPECT_TRUE(pathIsTaken((t / "empty.json").c_str()));
  EXPECT_TRUE(pathIsTaken((t / "dir.json").c_str()));
  EXPECT_FALSE(pathIsTaken((t / "missing.json").c_str()));
  // A link to nowhere takes nothing: the file can be created through it.
  ASSERT_EQ(symlink("nowhere.json", (t / "link.json").c_str()), 0);
  EXPECT_FALSE(pathIsTaken((t / "link.json").c_str()));
}

}  // namespace
