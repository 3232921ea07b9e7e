// DAF reader: real files of both byte orders and old-style ID words, and small
// damaged fixtures made from them (truncated, wrong ID word, garbage).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "spice/daf.h"
#include "spice/daf_writer.h"
#include "support/paths.h"

namespace {

std::vector<unsigned char> slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Overwrites bytes of `b` from `offset` with the characters of `text`.
void patch(std::vector<unsigned char>& b, size_t offset, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) b.at(offset + i) = static_cast<unsigned char>(text[i]);
}

std::string writeTemp(const std::string& name, const std::vector<unsigned char>& bytes) {
  const std::string path = ::testing::TempDir() + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

struct RealFile {
  const char* rel;
  const char* idWord;
  const char* kind;
  bool big;
  int nd, ni;
  size_t segments;
};

const RealFile kRealFiles[] = {
    {"kernels/cassini/13056_13057ra.bc", "DAF/CK", "CK", true, 2, 6, 1},
    {"kernels/cassini/130220AP_SE_13043_13073.bsp", "DAF/SPK", "SPK", true, 2, 6, 22},
    {"kernels/cassini/130212AP_SK_13043_13058.bsp", "DAF/SPK", "SPK", true, 2, 6, 4},
    {"kernels/generic/de405s_littleendian.bsp", "NAIF/DAF", "SPK", false, 2, 6, 0},
    {"kernels/generic/de405s_bigendian.bsp", "NAIF/DAF", "SPK", true, 2, 6, 0},
    {"kernels/near_eros/near_2000056_v01_0_sliced_-93000.bc", "DAF/CK", "CK", false, 2, 6, 0},
};

TEST(DafReader, ReadsRealFilesOfBothByteOrders) {
  for (const RealFile& rf : kRealFiles) {
    SCOPED_TRACE(rf.rel);
    spice::DafError err;
    auto f = spice::DafFile::open(mt_test::dataPath(rf.rel), &err);
    ASSERT_TRUE(f) << err.shortMsg << " " << err.longMsg;
    EXPECT_EQ(f->idWord(), rf.idWord);
    EXPECT_EQ(f->kind(), rf.kind);
    EXPECT_EQ(f->bigEndian(), rf.big);
    EXPECT_EQ(f->nd(), rf.nd);
    EXPECT_EQ(f->ni(), rf.ni);
    if (rf.segments) {
      EXPECT_EQ(f->segments().size(), rf.segments);
    }
    ASSERT_FALSE(f->segments().empty());
    for (const auto& s : f->segments()) {
      ASSERT_TRUE(f->words(s.begin, s.end));
      // Epoch bounds of a segment are ordered.
      EXPECT_LE(s.dc[0], s.dc[1]);
    }
  }
}

TEST(DafReader, CkSummaryOfCassini) {
  auto f = spice::DafFile::open(mt_test::dataPath("kernels/cassini/13056_13057ra.bc"), nullptr);
  ASSERT_TRUE(f);
  const auto& s = f->segments().at(0);
  EXPECT_EQ(s.ic[0], -82000);  // instrument
  EXPECT_EQ(s.ic[1], 1);       // J2000
  EXPECT_EQ(s.ic[2], 3);       // type
  EXPECT_EQ(s.ic[3], 1);       // angular velocity present
  EXPECT_EQ(s.dc[0], 267832537952.0);
  EXPECT_EQ(s.dc[1], 267876773792.0);
  EXPECT_EQ(s.name, "TELEMETRY CASSINI S/C ATTITUDE");
}

TEST(DafReader, BothByteOrdersGiveTheSameNumbers) {
  auto a = spice::DafFile::open(mt_test::dataPath("kernels/generic/de405s_littleendian.bsp"), nullptr);
  auto b = spice::DafFile::open(mt_test::dataPath("kernels/generic/de405s_bigendian.bsp"), nullptr);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->segments().size(), b->segments().size());
  for (size_t i = 0; i < a->segments().size(); ++i) {
    const auto& sa = a->segments()[i];
    const auto& sb = b->segments()[i];
    EXPECT_EQ(sa.dc, sb.dc);
    EXPECT_EQ(sa.ic, sb.ic);
    EXPECT_EQ(sa.name, sb.name);
    const double* wa = a->words(sa.begin, sa.end);
    const double* wb = b->words(sb.begin, sb.end);
    ASSERT_TRUE(wa && wb);
    for (int k = 0; k <= sa.end - sa.begin; ++k) ASSERT_EQ(wa[k], wb[k]) << "segment " << i << " word " << k;
  }
}

TEST(DafReader, WordsOutsideTheFileAreRefused) {
  auto f = spice::DafFile::open(mt_test::dataPath("kernels/cassini/13056_13057ra.bc"), nullptr);
  ASSERT_TRUE(f);
  double x[2];
  EXPECT_EQ(f->words(0, 1), nullptr);
  EXPECT_EQ(f->words(5, 4), nullptr);
  EXPECT_EQ(f->words(1, f->wordCount() + 1), nullptr);
  EXPECT_FALSE(f->read(f->wordCount(), f->wordCount() + 1, x));
  EXPECT_TRUE(f->read(f->wordCount() - 1, f->wordCount(), x));
}

// Damaged copies of a real CK: each must be refused with its message, never crash.
TEST(DafReader, DamagedFilesAreRefused) {
  const auto good = slurp(mt_test::dataPath("kernels/near_eros/near_2000056_v01_0_sliced_-93000.bc"));
  ASSERT_GT(good.size(), 4096u);

  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* shortMsg;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, "SPICE(FILEREADFAILED)"});
  cases.push_back({"half_record", std::vector<unsigned char>(good.begin(), good.begin() + 500), "SPICE(FILEREADFAILED)"});
  cases.push_back({"file_record_only", std::vector<unsigned char>(good.begin(), good.begin() + 1024), "SPICE(BADDAFSUMMARY)"});
  cases.push_back({"truncated_in_data", std::vector<unsigned char>(good.begin(), good.end() - 3000), "SPICE(DAFBADADDRESS)"});
  {
    auto b = good;
    patch(b, 0, "DAX/CK  ");
    cases.push_back({"wrong_id_word", b, "SPICE(NOTADAFFILE)"});
  }
  {
    auto b = good;
    patch(b, 88, "XYZ-IEEE");
    // ND/NI of a little-endian file still tell its order.
    cases.push_back({"unknown_format_word_detected", b, ""});
    b[8] = 0xff;
    b[11] = 0xff;
    cases.push_back({"unknown_format_word_bad_nd", b, "SPICE(UNKNOWNBFF)"});
  }
  {
    auto b = good;
    b[8] = 200;  // ND
    cases.push_back({"nd_out_of_range", b, "SPICE(INVALIDND)"});
  }
  {
    auto b = good;
    b[706] = '\n';  // "\r" changed as a text-mode transfer would
    cases.push_back({"ftp_damaged", b, "SPICE(FTPXFERERROR)"});
  }
  {
    auto b = good;
    // FWARD points at itself through the summary record's NEXT.
    const int fward = b[76] | (b[77] << 8);
    const double self = fward;
    std::memcpy(b.data() + (fward - 1) * 1024, &self, 8);
    cases.push_back({"summary_cycle", b, "SPICE(BADDAFSUMMARY)"});
    auto c = good;
    const double many = 1000;
    std::memcpy(c.data() + (fward - 1) * 1024 + 16, &many, 8);
    cases.push_back({"summary_count_too_big", c, "SPICE(BADDAFSUMMARY)"});
  }
  std::mt19937 rng(7);
  std::vector<unsigned char> garbage(8192);
  for (auto& g : garbage) g = static_cast<unsigned char>(rng());
  cases.push_back({"garbage", garbage, "SPICE(NOTADAFFILE)"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeTemp(std::string("daf_") + c.name + ".bc", c.bytes);
    spice::DafError err;
    auto f = spice::DafFile::open(path, &err);
    if (*c.shortMsg == 0) {
      EXPECT_TRUE(f) << err.shortMsg;
      continue;
    }
    EXPECT_FALSE(f);
    EXPECT_EQ(err.shortMsg, c.shortMsg) << err.longMsg;
    EXPECT_NE(err.longMsg.find(path), std::string::npos) << err.longMsg;
    // The in-memory path gives the same verdict.
    spice::DafError err2;
    EXPECT_FALSE(spice::DafFile::fromBytes(path, c.bytes, &err2));
    EXPECT_EQ(err2.shortMsg, c.shortMsg);
    std::remove(path.c_str());
  }
}

TEST(DafReader, MissingFile) {
  spice::DafError err;
  EXPECT_FALSE(spice::DafFile::open("/nonexistent/dir/file.bc", &err));
  EXPECT_EQ(err.shortMsg, "SPICE(FILEOPENFAILED)");
}

// Small files written in both byte orders, with the modern format word and as
// old files (ID word "NAIF/DAF", no format word): all read the same.
TEST(DafReader, WrittenFixturesOfBothOrdersAndOldIdWords) {
  std::vector<std::vector<unsigned char>> images;
  for (bool big : {false, true}) {
    spice::DafWriter w("CK", 1, 5, "ORDERS", "one\ntwo");
    w.setBigEndian(big);
    spice::DafError err;
    for (int a = 0; a < 30; ++a)  // two summary records (ND 1, NI 5: 4 words a summary)
      ASSERT_TRUE(w.addArray({a + 0.5}, {-a, a * 1000, 7}, "A" + std::to_string(a),
                             std::vector<double>(size_t(a + 1), -1.25 * a), &err));
    images.push_back(w.bytes());
  }
  struct Variant {
    const char* name;
    size_t image;
    bool oldStyle;
  };
  const Variant variants[] = {{"little", 0, false}, {"big", 1, false}, {"old little", 0, true}, {"old big", 1, true}};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    std::vector<unsigned char> b = images[v.image];
    if (v.oldStyle) {
      patch(b, 0, "NAIF/DAF");
      patch(b, 88, std::string(8, '\0'));
    }
    spice::DafError err;
    auto f = spice::DafFile::fromBytes(v.name, b, &err);
    ASSERT_TRUE(f) << err.shortMsg << " " << err.longMsg;
    EXPECT_EQ(f->bigEndian(), v.image == 1);
    EXPECT_EQ(f->kind(), v.oldStyle ? "CK" : "CK");  // ND 1 / NI 5 is a CK for old files
    EXPECT_EQ(f->comments(), "one\ntwo\n");
    ASSERT_EQ(f->segments().size(), 30u);
    for (int a = 0; a < 30; ++a) {
      const auto& s = f->segments()[size_t(a)];
      EXPECT_EQ(s.dc[0], a + 0.5);
      EXPECT_EQ(s.ic[0], -a);
      EXPECT_EQ(s.ic[1], a * 1000);
      EXPECT_EQ(s.name, "A" + std::to_string(a));
      ASSERT_EQ(s.end - s.begin, a);
      EXPECT_EQ(f->words(s.begin, s.end)[a], -1.25 * a);
    }
  }
}

// Random damage to the file record and the summary and name records of a
// real file: each open either fails with a message or gives segments whose
// words all lie in the file.
TEST(DafReader, RandomDamageNeverCrashes) {
  const auto good = slurp(mt_test::dataPath("kernels/near_eros/near_2000056_v01_0_sliced_-93000.bc"));
  ASSERT_GT(good.size(), 4096u);
  std::mt19937 rng(2024);
  for (int trial = 0; trial < 2000; ++trial) {
    auto b = good;
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < flips; ++k) b[rng() % 4096] = static_cast<unsigned char>(rng());
    if (rng() % 4 == 0) b.resize(rng() % b.size());
    spice::DafError err;
    auto f = spice::DafFile::fromBytes("damaged", b, &err);
    if (!f) {
      EXPECT_EQ(err.shortMsg.compare(0, 6, "SPICE("), 0);
      continue;
    }
    for (const auto& s : f->segments()) ASSERT_TRUE(f->words(s.begin, s.end) || s.end < s.begin);
  }
}

// A loaded file keeps its data when the file on disk is truncated or
// rewritten afterwards.
TEST(DafReader, DataOutlivesChangesToTheFileOnDisk) {
  spice::DafWriter w("SPK", 2, 6, "KEEP");
  spice::DafError err;
  ASSERT_TRUE(w.addArray({0, 1}, {1, 0, 1, 9}, "A", std::vector<double>(5000, 2.5), &err));
  const std::string path = ::testing::TempDir() + "/daf_keep_" + std::to_string(getpid()) + ".bsp";
  ASSERT_TRUE(w.write(path, &err)) << err.longMsg;
  auto f = spice::DafFile::open(path, &err);
  ASSERT_TRUE(f) << err.longMsg;
  { std::ofstream truncate(path, std::ios::binary | std::ios::trunc); }
  const auto& s = f->segments().at(0);
  const double* d = f->words(s.begin, s.end);
  ASSERT_TRUE(d);
  EXPECT_EQ(d[4999], 2.5);
  // Writing to a directory that does not exist fails cleanly.
  EXPECT_FALSE(w.write(::testing::TempDir() + "/no/such/dir/x.bsp", &err));
  EXPECT_EQ(err.shortMsg, "SPICE(FILEOPENFAILED)");
  std::remove(path.c_str());
}

}  // namespace
