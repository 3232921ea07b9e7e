/*
 * Tests a directory cursor that is opened on a path, read one entry at a time and then closed.
 * Each listing reads the current entry into a dirEntry with tinydir_readfile, then moves on with
 * dirCursorNext while hasNext is set. The cases cover how names are split into extensions, how
 * trailing separators are trimmed, how errno and the records are left after failures, and how an
 * entry whose joined path is too long is refused.
 */
#include "app/dir_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace {

using mt_test::tempDir;

// Every entry of `dir` as "name:extension:isDir", read through the cursor.
std::set<std::string> listAll(const std::string& dir) {
  // A set makes the comparison independent of the order in which the directory yields its entries.
  std::set<std::string> seen;
  dirCursor c;
  tinydir_open(&c, dir.c_str());
  while (c.hasNext) {
    // Each entry is read before the cursor is advanced, and the joined path must be the directory,
    // one '/', then the name.
    dirEntry e{};
    tinydir_readfile(&c, &e);
    EXPECT_EQ(std::string(e.path), dir + "/" + e.name);
    seen.insert(std::string(e.name) + ":" + e.extension + ":" + std::to_string(e.isDir));
    dirCursorNext(&c);
  }
  tinydir_close(&c);
  return seen;
}

TEST(DirListing, ListsNamesExtensionsAndKinds) {
  tempDir t("dirlist");
  ASSERT_TRUE(t.write("a.json", "{}"));
  ASSERT_TRUE(t.write("b.tar.gz", ""));
  ASSERT_TRUE(t.write("noext", ""));
  ASSERT_TRUE(t.write(".hidden", ""));
  ASSERT_TRUE(t.makeDir("sub.d"));
  // The extension is the text after the last dot: b.tar.gz gives gz, .hidden gives hidden, and
  // ".", ".." and noext give an empty one.
  std::set<std::string> expected = {".::1",          "..::1",       "a.json:json:0", "b.tar.gz:gz:0",
                                    "noext::0",      ".hidden:hidden:0", "sub.d:d:1"};
  EXPECT_EQ(listAll(t.path()), expected);
}

TEST(DirListing, TrailingSeparatorsAreRemovedButNotTheFirstCharacter) {
  tempDir t("dirlist");
  ASSERT_TRUE(t.write("x", ""));
  dirCursor c;
  // Both trailing slashes are trimmed, so the cursor's path equals the folder's own.
  tinydir_open(&c, (t.path() + "//").c_str());
  EXPECT_EQ(std::string(c.path), t.path());
  EXPECT_EQ(c.hasNext, 1);
  tinydir_close(&c);

  tinydir_open(&c, "/");
  EXPECT_STREQ(c.path, "/");
  dirEntry e{};
  tinydir_readfile(&c, &e);
  EXPECT_EQ(std::string(e.path), std::string("/") + e.name);  // no doubled '/'
  tinydir_close(&c);
}

TEST(DirListing, FailuresLeaveTheRecordsAsDocumented) {
  dirCursor c;
  // Every byte is set to 0x5a, so an int field that open does not write reads 0x5a5a5a5a.
  std::memset(&c, 0x5a, sizeof c);
  errno = 0;
  tinydir_open(&c, "");
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(c.hasNext, 0x5a5a5a5a);  // untouched

  errno = 0;
  tinydir_open(&c, std::string(260, 'a').c_str());
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(c.hasNext, 0x5a5a5a5a);

  // A directory that cannot be opened gives a cleared cursor.
  tinydir_open(&c, "/no/such/directory/here");
  // Unlike the two argument errors above, a failed open clears the cursor.
  EXPECT_EQ(c.hasNext, 0);
  EXPECT_EQ(c.handle, nullptr);
  EXPECT_STREQ(c.path, "");

  errno = 0;
  dirEntry e{};
  tinydir_readfile(&c, &e);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  dirCursorNext(&c);
  EXPECT_EQ(errno, ENOENT);
  tinydir_close(&c);  // safe on a cleared cursor
  tinydir_close(&c);
}

TEST(DirListing, EntryWhoseJoinedPathIsTooLongIsNotRead) {
  // A directory path of 250 characters plus '/' and a 10-character name makes
  // 261: over the limit, so the entry is refused and left untouched.
  tempDir t("dirlist");
  std::string dir = t.path();
  // Segments of at most 60 'd's are appended, each keeping the total within 250 characters
  // including its '/'.
  while (dir.size() < 250) {
    std::string part(std::min<size_t>(60, 250 - dir.size() - 1), 'd');
    if (part.empty()) break;
    dir += "/" + part;
  }
  dir.resize(250);
  ASSERT_TRUE(t.makeDir(dir.substr(t.path().size() + 1)));
  ASSERT_TRUE(t.write(dir.substr(t.path().size() + 1) + "/abcdefghij", ""));

  dirCursor c;
  tinydir_open(&c, dir.c_str());
  ASSERT_EQ(c.hasNext, 1);
  bool refused = false;
  while (c.hasNext) {
    dirEntry e{};
    errno = 0;
    tinydir_readfile(&c, &e);
    // The raw d_name identifies the entry even when e is left as zero-initialised.
    if (std::string(c.current->d_name) == "abcdefghij") {
      refused = errno == ENAMETOOLONG && e.extension == nullptr && e.name[0] == '\0';
    }
    dirCursorNext(&c);
  }
  tinydir_close(&c);
  EXPECT_TRUE(refused);
}

}  // namespace
