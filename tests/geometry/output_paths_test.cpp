// Names of files the program writes: a user's path stays inside the working
// directory's tree, a name put into a file name stays one part.
#include "geometry/output_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace {

TEST(OutputPaths, OnlyRelativePathsWithoutParentParts) {
  const struct {
    const char* path;
    const char* why;  // null: allowed
  } cases[] = {
      {"x", nullptr},
      {"screenshots/a.b/c", nullptr},
      {"a..b/..c/d..", nullptr},
      {"./x", nullptr},
      {"", "no file name"},
      {"/tmp/x", "absolute path refused"},
      {"\\x", "absolute path refused"},
      {"~/.bashrc", "home folder path refused"},
      {"..", "\"..\" refused"},
      {"../x", "\"..\" refused"},
      {"a/../../x", "\"..\" refused"},
      {"a/..", "\"..\" refused"},
      {"a\\..\\x", "\"..\" refused"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(isOutputPathAllowed(c.path, &why), c.why == nullptr) << c.path;
    EXPECT_EQ(why, c.why ? c.why : "") << c.path;
  }
  EXPECT_FALSE(isOutputPathAllowed(nullptr, nullptr));
  char text[200];
  outputPathRefusal("../x", "\"..\" refused", text, sizeof text);
  EXPECT_STREQ(text, "; Err: \"..\" refused, write inside the working directory: ../x");
}

// In a working directory holding links: a path that is lexically inside but
// leads out through a folder link, or that is itself a link, is refused;
// links that stay inside are followed.
TEST(OutputPaths, LinksOutOfTheWorkingDirectoryAreRefused) {
  mt_test::tempDir outside("paths-outside"), work("paths-work");
  ASSERT_TRUE(outside.write("target.txt", "old"));
  ASSERT_TRUE(work.makeDir("sub"));
  ASSERT_TRUE(work.write("sub/file.txt", "x"));
  ASSERT_EQ(symlink(outside.path().c_str(), (work / "escape").c_str()), 0);
  ASSERT_EQ(symlink((outside / "target.txt").c_str(), (work / "link.txt").c_str()), 0);
  ASSERT_EQ(symlink("sub", (work / "inner").c_str()), 0);
  ASSERT_EQ(symlink("sub/file.txt", (work / "innerlink.txt").c_str()), 0);
  ASSERT_EQ(symlink("loop", (work / "loop").c_str()), 0);
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(work.path().c_str()), 0);
  const struct {
    const char* path;
    const char* why;  // null: allowed
  } cases[] = {
      {"new.txt", nullptr},
      {"sub/new.txt", nullptr},
      {"sub/not/yet/made.txt", nullptr},  // folders a write creates
      {"inner/new.txt", nullptr},         // a folder link that stays inside
      {"./sub/./new.txt", nullptr},
      {"escape/shot", "a link leads out of the working directory"},
      {"escape/new/deeper/shot", "a link leads out of the working directory"},
      {"escape", "symbolic link refused"},
      {"link.txt", "symbolic link refused"},
      {"innerlink.txt", "symbolic link refused"},  // a write would replace another file
      {"loop/x", "its folder cannot be resolved (Too many levels of symbolic links)"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(isOutputPathAllowed(c.path, &why), c.why == nullptr) << c.path;
    EXPECT_EQ(why, c.why ? c.why : "") << c.path;
  }
  ASSERT_EQ(chdir(before), 0);
}

TEST(OutputPaths, NamesBecomeOnePartOfAFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Narrow camera", "Narrow camera"}, {"a/b", "a_b"},     {"../../etc", "______etc"},
      {"a\\..\\b", "a____b"},             {"v1.2", "v1.2"},   {"...", "__."},
      {"line\nbreak", "line_break"},      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(safeFileNamePart(c.first), c.second) << c.first;
  EXPECT_EQ(safeFileNamePart(nullptr), "");
}

}  // namespace
