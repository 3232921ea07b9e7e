// Names of files the program writes: a user's path stays inside the working
// directory's tree, a name put into a file name stays one part.
#include "geometry/output_paths.h"

#include <gtest/gtest.h>

#include <string>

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
