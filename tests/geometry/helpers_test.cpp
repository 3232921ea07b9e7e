/*
 * Exercises the geometry helpers with Google Test: the file checks and whole-file reading against
 * real files made under the test temp folder, the clamp, minimum, maximum and random-range
 * helpers, and the two row sorts. Each file test builds its own path with tempPath, writes it with
 * writeFile, calls the helper and removes the file afterwards, so no test depends on a file left
 * by another.
 */
#include "geometry/helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The process id keeps two runs of the test binary at once from sharing a file name.
std::string tempPath(const char* name) {
  return testing::TempDir() + "/helpers_" + std::to_string(getpid()) + "_" + name;
}

void writeFile(const std::string& path, const std::string& content) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // ASSERT_NE inside a void helper only returns from writeFile; the calling test carries on and
  // fails at its own checks.
  ASSERT_NE(f, nullptr);
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
}

TEST(Helpers, FileExists) {
  std::string p = tempPath("exists.txt");
  writeFile(p, "x");
  EXPECT_EQ(file_exists(p.c_str()), 1);
  EXPECT_EQ(file_exists((p + ".missing").c_str()), 0);
  EXPECT_EQ(file_exists(nullptr), 0);
  std::remove(p.c_str());
}

TEST(Helpers, BufferFromFile) {
  std::string p = tempPath("buffer.txt");
  const std::string content = "{\"mission\": \"demo\"}\r\nline two\n";
  writeFile(p, content);
  // The caller owns the result and releases it with std::free below; the \r\n must come back
  // unchanged, byte for byte.
  char* b = bufferFromFile(p.c_str());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::string(b), content);
  // The byte just past the content must be a terminating NUL, so the buffer can be used as a C
  // string.
  EXPECT_EQ(b[content.size()], '\0');
  std::free(b);

  // An empty file gives null rather than an empty string.
  writeFile(p, "");
  EXPECT_EQ(bufferFromFile(p.c_str()), nullptr);
  std::remove(p.c_str());
}

// Missing, unreadable and directory paths give null instead of a crash.
TEST(Helpers, BufferFromFileUnreadable) {
  EXPECT_EQ(bufferFromFile(tempPath("never-written").c_str()), nullptr);
  EXPECT_EQ(bufferFromFile(nullptr), nullptr);
  EXPECT_EQ(bufferFromFile(testing::TempDir().c_str()), nullptr);
  if (getuid() != 0) {  // root reads anything
    std::string p = tempPath("noread.txt");
    writeFile(p, "secret");
    // Mode 0 removes every permission; file_exists is then expected to answer 0, so it reports
    // whether the file can be read, not only whether it is present.
    chmod(p.c_str(), 0);
    EXPECT_EQ(bufferFromFile(p.c_str()), nullptr);
    EXPECT_EQ(file_exists(p.c_str()), 0);
    std::remove(p.c_str());
  }
}

// A pipe is never waited for: asking whether it is there does not open it,
// and the readers refuse it before any read, saying why.
TEST(Helpers, PipesAreNeitherOpenedToWaitNorRead) {
  const std::string p = tempPath("pipe");
  ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
  EXPECT_EQ(file_exists(p.c_str()), 1);
  EXPECT_EQ(bufferFromFile(p.c_str()), nullptr);
  std::string why;
  // Cleared first, so an EINVAL seen afterwards can only have come from openRegularFile.
  errno = 0;
  EXPECT_EQ(openRegularFile(p.c_str(), kTextFileMaxBytes, &why), nullptr);
  EXPECT_EQ(errno, EINVAL);
  // The reason quotes the path and then says why it was refused.
  EXPECT_EQ(why, "\"" + p + "\": not a regular file");
  std::vector<char> text;
  EXPECT_FALSE(readRegularFile(p.c_str(), kTextFileMaxBytes, &text, &why));
  EXPECT_EQ(why, "\"" + p + "\": not a regular file");
  std::remove(p.c_str());
}

TEST(Helpers, Numbers) {
  EXPECT_EQ(clampf(5, 0, 1), 1);
  EXPECT_EQ(clampf(-1, 0, 1), 0);
  EXPECT_EQ(clampf(0.5, 0, 1), 0.5);
  // A NaN value is expected to come out as NaN, not as either bound.
  EXPECT_TRUE(std::isnan(clampf(NAN, 0, 1)));
  EXPECT_EQ(MIN(3, 3), 3);
  EXPECT_EQ(MAX(3, 3), 3);
  EXPECT_EQ(MIN(-2, 7), -2);
  EXPECT_EQ(MAX(-2, 7), 7);
  // minf and maxf take a count and then that many values; the float arguments given to maxf are
  // promoted to double by the variadic call.
  EXPECT_EQ(minf(4, 3.0, -1.5, 2.0, 8.0), -1.5);
  EXPECT_EQ(maxf(4, 3.0, -1.5, 2.0, 8.0), 8.0);
  EXPECT_EQ(minf(1, 4.0), 4.0);
  EXPECT_EQ(maxf(2, 1.0f, 2.0f), 2.0);
  // With a count of zero the result is NaN.
  EXPECT_TRUE(std::isnan(minf(0)));
  EXPECT_TRUE(std::isnan(minf(2, NAN, 1.0)));  // a NaN running minimum stays
  for (int i = 0; i < 100; i++) {
    double r = myRand(2, 5);
    EXPECT_GE(r, 2);
    EXPECT_LE(r, 6);
  }
}

TEST(Helpers, Quicksort2di) {
  int r0[] = {5, 0}, r1[] = {1, 1}, r2[] = {3, 2};
  int* rows[] = {r0, r1, r2};
  // Sorting on column 0 with keys 5, 1 and 3 only reorders the pointers: r1 (1), r2 (3), r0 (5).
  quicksort2di(rows, 3, 0);
  EXPECT_EQ(rows[0], r1);
  EXPECT_EQ(rows[1], r2);
  EXPECT_EQ(rows[2], r0);
  EXPECT_EQ(r0[0], 5);  // rows themselves untouched
  // Counts of 0 and 1 must leave the pointer array as it was.
  quicksort2di(rows, 0, 0);
  quicksort2di(rows, 1, 1);
  EXPECT_EQ(rows[0], r1);
}

// Random tables, with many equal keys and sorted or reversed inputs, come out
// ordered, with every row kept.
TEST(Helpers, QuicksortsOrderAnyTable) {
  // A fixed seed makes the random keys the same on every run.
  std::srand(7);
  for (int n : {2, 3, 17, 1000, 50000}) {
    for (int kind = 0; kind < 4; kind++) {
      std::vector<std::vector<int>> data(n, std::vector<int>(2));
      std::vector<std::vector<float>> fdata(n, std::vector<float>(3));
      for (int i = 0; i < n; i++) {
        // kind 0: random keys 0 to 999; kind 1: ascending i; kind 2: descending n - i; kind 3:
        // every key equal to 4.
        int key = kind == 0 ? std::rand() % 1000 : kind == 1 ? i : kind == 2 ? n - i : 4;
        // Column 0 holds the row's original index for the checksum below.
        data[i] = {i, key};
        fdata[i] = {0, 0, key * 0.5f};
      }
      std::vector<int*> rows;
      std::vector<float*> frows;
      for (auto& r : data) rows.push_back(r.data());
      for (auto& r : fdata) frows.push_back(r.data());
      quicksort2di(rows.data(), n, 1);
      quicksort2df(frows.data(), n, 2);
      long sum = 0;
      for (int i = 0; i < n; i++) {
        sum += rows[i][0];
        if (i == 0) continue;
        // ASSERT stops the test at the first out-of-order pair instead of reporting thousands of
        // failures for the large tables.
        ASSERT_LE(rows[i - 1][1], rows[i][1]);
        ASSERT_LE(frows[i - 1][2], frows[i][2]);
      }
      // Indices 0 to n-1 add up to n(n-1)/2, for n = 17 that is 136, so a dropped or duplicated
      // row would in general change the sum.
      EXPECT_EQ(sum, (long)n * (n - 1) / 2);
    }
  }
}

}  // namespace
