// Writing a file whole or not at all: the new content replaces (or follows)
// the old only once all of it is on the disk; a failed write (a write limit
// as on a full disk, a missing folder, a folder or a pipe in the way) is
// reported with the path and the reason, leaves the old file as it was and
// no temporary file behind.
#include "geometry/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/write_limit.h"

namespace {

using mt_test::folderNames;
using mt_test::readWholeFile;

std::string written(AtomicFile& out, const std::string& text) {
  if (out.file()) std::fputs(text.c_str(), out.file());
  return out.commit() ? "" : out.error();
}

TEST(AtomicFile, ReplacesOrAppendsKeepingTheFilesModeAndLinks) {
  mt_test::tempDir dir("atomic");
  ASSERT_TRUE(dir.write("a.txt", "old\n"));
  chmod((dir / "a.txt").c_str(), 0640);
  ASSERT_EQ(symlink("a.txt", (dir / "link.txt").c_str()), 0);
  struct Case {
    AtomicFile::Mode mode;
    const char* name;
    const char* file;  // the file that holds the result
    const char* want;
  };
  const Case cases[] = {
      {AtomicFile::kReplace, "a.txt", "a.txt", "new\n"},
      {AtomicFile::kAppend, "a.txt", "a.txt", "new\nnew\n"},
      {AtomicFile::kAppend, "link.txt", "a.txt", "new\nnew\nnew\n"},
      {AtomicFile::kAppend, "b.txt", "b.txt", "new\n"},
      {AtomicFile::kReplace, "c.txt", "c.txt", "new\n"},
  };
  for (const Case& c : cases) {
    AtomicFile out(dir / c.name, c.mode);
    EXPECT_EQ(written(out, "new\n"), "") << c.name;
    EXPECT_EQ(readWholeFile(dir / c.file), c.want) << c.name;
  }
  struct stat st;
  ASSERT_EQ(stat((dir / "a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(lstat((dir / "link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(folderNames(dir.path()),
            (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "link.txt"}));
  // The one-call form.
  std::string error;
  EXPECT_TRUE(writeFileAtomically(dir / "a.txt", "xyz", 3, &error)) << error;
  EXPECT_EQ(readWholeFile(dir / "a.txt"), "xyz");
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  mt_test::tempDir dir("atomic");
  ASSERT_TRUE(dir.write("old.txt", "old content\n"));
  ASSERT_TRUE(dir.makeDir("folder"));
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("absent/new.txt", (dir / "dangling").c_str()), 0);
  const std::string big(100000, 'x');
  struct Case {
    std::string name;
    AtomicFile::Mode mode;
    bool limited;
    std::string reason;
  };
  const Case cases[] = {
      {"old.txt", AtomicFile::kReplace, true, "File too large"},
      {"old.txt", AtomicFile::kAppend, true, "File too large"},
      {"absent/new.txt", AtomicFile::kReplace, false, "No such file or directory"},
      {"dangling", AtomicFile::kReplace, false, "No such file or directory"},
      {"folder", AtomicFile::kReplace, false, "Is a directory"},
      {"pipe", AtomicFile::kReplace, false, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error, reason;
    {
      mt_test::writeLimit limit(c.limited ? 1000 : RLIM_INFINITY);
      AtomicFile out(dir / c.name, c.mode);
      error = written(out, big);
      reason = out.reason();
    }
    EXPECT_EQ(error, dir / c.name + ": " + c.reason);
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(readWholeFile(dir / "old.txt"), "old content\n");
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"dangling", "folder", "old.txt", "pipe"}));
    EXPECT_TRUE(folderNames(dir / "folder").empty());
  }
  struct stat st;
  ASSERT_EQ(stat((dir / "pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  std::string error;
  {
    mt_test::writeLimit limit(1000);
    EXPECT_FALSE(writeFileAtomically(dir / "old.txt", big.data(), big.size(), &error));
  }
  EXPECT_EQ(error, dir / "old.txt" + ": File too large");
  EXPECT_EQ(readWholeFile(dir / "old.txt"), "old content\n");
}

}  // namespace
