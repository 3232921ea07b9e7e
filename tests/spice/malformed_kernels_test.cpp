// Kernels crafted to break the readers, loaded and used through the C calls:
// segments whose records do not fit their buffers or whose counts are out of
// range, meta-kernels that list themselves or each other, folders and files
// too large for memory in place of kernels. Each gives the toolkit's error,
// never a crash, an exception or a hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "spice/daf_writer.h"
#include "spice/kernels.h"
#include "spice/pool.h"
#include "spice/spice.h"
#include "support/temp_dir.h"
#include "toolkit_state.h"

namespace {

using spice_test::freshToolkit;
using spice_test::longMessage;
using spice_test::shortMessage;

// Writes one SPK segment (body 1000 relative to the solar system
// barycentre, in J2000) of the given type and data, covering [start, stop].
bool writeSpk(const std::string& path, int type, const std::vector<double>& data, double start,
              double stop) {
  spice::DafWriter spk("SPK", 2, 6, "MALFORMED");
  spice::DafError err;
  return spk.addArray({start, stop}, {1000, 0, 1, type}, "SEG", data, &err) &&
         spk.write(path, &err);
}

// Position of body 1000 from the barycentre at et; false when the toolkit
// signalled an error (left for the caller to read).
bool position(double et, double p[3]) {
  double lt;
  spkpos_c("1000", et, "J2000", "NONE", "0", p, &lt);
  return !failed_c();
}

double chebyshevT(int n, double s) { return std::cos(n * std::acos(s)); }

}  // namespace

// A type 20 segment may hold as many coefficients per component as its
// record size says; fifty per component (degree 48 of the velocity) evaluate
// exactly, where a fixed buffer of forty terms used to overflow.
TEST(MalformedKernels, ChebyshevVelocityRecordsOfAnyDegree) {
  freshToolkit();
  mt_test::tempDir tmp("spice-t20");
  const int per = 50;  // 49 velocity coefficients and the position at the midpoint
  std::vector<double> rec(3 * per, 0.0);
  for (int k = 0; k < 3; ++k) rec[size_t(k * per + per - 1)] = 100.0 * (k + 1);
  rec[size_t(per - 2)] = 1e-3;  // x: T_48 of the velocity
  std::vector<double> data = rec;
  // Scales (km, s), initial epoch as a Julian date split in two, interval
  // length (days), record size and count: one record centred on J2000.
  data.insert(data.end(), {1.0, 1.0, 2451545.0, -0.5, 1.0, double(3 * per), 1.0});
  ASSERT_TRUE(writeSpk(tmp / "t20.bsp", 20, data, -43200.0, 43200.0));
  furnsh_c((tmp / "t20.bsp").c_str());
  ASSERT_FALSE(failed_c()) << shortMessage() << " " << longMessage();
  double p[3];
  ASSERT_TRUE(position(21600.0, p)) << shortMessage() << " " << longMessage();
  // Integral of T_48 from 0 to s: (T_49 / 49 - T_47 / 47) / 2 taken from 0.
  const double s = 0.5;
  const double integral = 0.5 * ((chebyshevT(49, s) - chebyshevT(49, 0)) / 49 -
                                 (chebyshevT(47, s) - chebyshevT(47, 0)) / 47);
  EXPECT_NEAR(p[0], 100.0 + 43200.0 * 1e-3 * integral, 1e-9);
  EXPECT_NEAR(p[1], 200.0, 1e-12);
  EXPECT_NEAR(p[2], 300.0, 1e-12);
  freshToolkit();
}

// Segments whose sizes, counts or orders do not fit: SPICE(BADSPKSEGMENT)
// naming the file, and the next request works again.
TEST(MalformedKernels, SegmentsWhoseCountsDoNotFitAreRefused) {
  struct Case {
    const char* what;
    int type;
    std::vector<double> data;
  };
  // A type 1 difference line of 71 words with the given integration order
  // and difference counts in its last four words.
  auto mda = [](double kqmax1, double kq) {
    std::vector<double> d(71, 1.0);
    d[67] = kqmax1;
    d[68] = d[69] = d[70] = kq;
    d.push_back(100.0);  // epoch
    d.push_back(1.0);    // record count
    return d;
  };
  const std::vector<Case> cases = {
      {"type 1 integration order out of the int range", 1, mda(1e300, 3)},
      {"type 1 integration order not a number", 1, mda(NAN, 3)},
      {"type 1 difference count negative and huge", 1, mda(5, -1e19)},
      {"type 1 integration order above the table", 1, mda(17, 3)},
      // Type 2: record size 2 + 3 * 50 declared, segment too short for it.
      {"type 2 record longer than the segment", 2, {0, 1, 1, 2, 3, 0.0, 10.0, 152, 1}},
      // Type 20: record size not a multiple of three.
      {"type 20 record size not a multiple of 3", 20,
       std::vector<double>{1, 2, 3, 4, 5, 6, 7, 1, 1, 2451545, 0, 1, 7, 1}},
      // Type 14 meta data whose reference and packet counts exceed the segment.
      {"type 14 meta data with counts past the segment", 14,
       std::vector<double>{0, 1, 0, 0, 0, 0, 1e9, 0, 0, 0, 0, 1e9, 0, 0, 8, 15}},
  };
  mt_test::tempDir tmp("spice-bad-seg");
  for (const Case& c : cases) {
    freshToolkit();
    const std::string path = tmp / "bad.bsp";
    ASSERT_TRUE(writeSpk(path, c.type, c.data, 0.0, 200.0)) << c.what;
    furnsh_c(path.c_str());
    ASSERT_FALSE(failed_c()) << c.what << ": " << longMessage();
    double p[3];
    EXPECT_FALSE(position(100.0, p)) << c.what;
    EXPECT_EQ(shortMessage(), "SPICE(BADSPKSEGMENT)") << c.what;
    EXPECT_NE(longMessage().find(path), std::string::npos) << c.what << ": " << longMessage();
    reset_c();
    unload_c(path.c_str());
  }
  freshToolkit();
}

// A type 5 C-kernel whose second interpolation interval starts before the
// first instance: the first interval holds no instance. Refused with
// SPICE(BADCKSEGMENT) rather than read before the segment's time tags.
TEST(MalformedKernels, PointingIntervalWithoutInstancesIsRefused) {
  freshToolkit();
  mt_test::tempDir tmp("spice-ck5");
  const int n = 4;
  std::vector<double> d;
  for (int i = 0; i < n; ++i) d.insert(d.end(), {1.0, 0.0, 0.0, 50.0});  // subtype 1: quaternions
  for (int i = 0; i < n; ++i) d.push_back(10.0 + i);                  // time tags
  d.insert(d.end(), {5.0, 6.0});                                      // interval starts
  d.insert(d.end(), {1.0, 1.0, 4.0, 2.0, double(n)});  // rate, subtype, window, starts, packets
  spice::DafWriter ck("CK", 2, 6, "MALFORMED CK");
  spice::DafError err;
  ASSERT_TRUE(ck.addArray({0.0, 20.0}, {-77001, 1, 5, 0}, "SEG", d, &err));
  ASSERT_TRUE(ck.write(tmp / "bad.bc", &err));
  furnsh_c((tmp / "bad.bc").c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
  double cmat[3][3], clk = 0;
  int found = 1;
  ckgp_c(-77001, 5.5, 0.0, "J2000", cmat, &clk, &found);
  EXPECT_EQ(shortMessage(), "SPICE(BADCKSEGMENT)");
  EXPECT_NE(longMessage().find("holds no instance"), std::string::npos) << longMessage();
  EXPECT_EQ(found, 0);
  freshToolkit();
}

// Meta-kernels do not load meta-kernels: one listing itself, or two listing
// each other, end at once with SPICE(RECURSIVELOADING); the kernels listed
// before stay loaded, as for any failure within a meta-kernel.
TEST(MalformedKernels, MetaKernelsListingMetaKernelsAreRefused) {
  mt_test::tempDir tmp("spice-loop");
  ASSERT_TRUE(tmp.write("a.tk", "\\begindata\nA = 1\n"));
  ASSERT_TRUE(tmp.write("self.tm", "\\begindata\nKERNELS_TO_LOAD = ( '" + (tmp / "a.tk") + "' '" +
                                       (tmp / "self.tm") + "' )\n"));
  ASSERT_TRUE(tmp.write("one.tm", "\\begindata\nKERNELS_TO_LOAD = ( '" + (tmp / "two.tm") + "' )\n"));
  ASSERT_TRUE(tmp.write("two.tm", "\\begindata\nKERNELS_TO_LOAD = ( '" + (tmp / "one.tm") + "' )\n"));
  for (const char* top : {"self.tm", "one.tm"}) {
    freshToolkit();
    furnsh_c((tmp / top).c_str());
    EXPECT_EQ(shortMessage(), "SPICE(RECURSIVELOADING)") << top;
    EXPECT_NE(longMessage().find(tmp / top), std::string::npos) << longMessage();
    reset_c();
    std::vector<std::string> loaded;
    for (const spice::LoadedKernel& k : spice::loadedKernels()) loaded.push_back(k.path);
    if (std::string(top) == "self.tm")
      EXPECT_EQ(loaded, (std::vector<std::string>{tmp / "self.tm", tmp / "a.tk"}));
    else
      EXPECT_EQ(loaded, std::vector<std::string>{tmp / "one.tm"});
    unload_c((tmp / top).c_str());
    EXPECT_TRUE(spice::loadedKernels().empty());
  }
  freshToolkit();
}

// What is not a kernel file at all: a folder given directly or through a
// meta-kernel entry resolving to ".", a device, and a sparse file of 100 GB
// (more than memory holds). Each is refused with the toolkit's error naming
// it; nothing is thrown and nothing is allocated for it.
TEST(MalformedKernels, FoldersDevicesAndHugeFilesAreRefused) {
  mt_test::tempDir tmp("spice-nonfile");
  ASSERT_TRUE(tmp.write("dot.tm", "\\begindata\nPATH_VALUES = ( '" + tmp.path() +
                                      "' )\nPATH_SYMBOLS = ( 'D' )\n"
                                      "KERNELS_TO_LOAD = ( '$D/.' )\n"));
  const std::string huge = tmp / "huge.bsp";
  {
    const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "DAF/SPK ", 8), 8);
    ASSERT_EQ(::ftruncate(fd, off_t(100) << 30), 0);
    ::close(fd);
  }
  struct Case {
    std::string path, shortMsg, inLong;
  };
  const std::vector<Case> cases = {
      {tmp.path(), "SPICE(FILEREADFAILED)",
       "Attempt to read from file '" + tmp.path() + "' failed. IOSTAT = -1."},
      {tmp / "dot.tm", "SPICE(FILEREADFAILED)", tmp.path() + "/."},
      {"/dev/zero", "SPICE(FILEOPENFAILED)", "/dev/zero"},
      {huge, "SPICE(FILEREADFAILED)", "107374182400 bytes"},
  };
  for (const Case& c : cases) {
    freshToolkit();
    furnsh_c(c.path.c_str());
    EXPECT_EQ(shortMessage(), c.shortMsg) << c.path;
    EXPECT_NE(longMessage().find(c.inLong), std::string::npos) << c.path << ": " << longMessage();
  }
  freshToolkit();
}

// A token of 10 MB in a text kernel: the toolkit reads only the first 132
// characters of a line, and the message written to the error device quotes
// at most 80 characters of it, so the report stays small (it used to hold
// the whole token, written in a time quadratic in its length).
TEST(MalformedKernels, AHugeTokenIsQuotedByItsFirstCharacters) {
  freshToolkit();
  mt_test::tempDir tmp("spice-token");
  const std::string token(10 << 20, 'A');
  struct Case {
    std::string text, shortMsg;
  };
  const Case cases[] = {
      {"\\begindata\nX = ( " + token + " )\n", "SPICE(NUMBEREXPECTED)"},
      {"\\begindata\n" + token + " = 1\n", "SPICE(BADVARASSIGN)"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(tmp.write("token.tk", c.text));
    const std::string log = tmp / "errors.txt";
    std::remove(log.c_str());
    char dev[4096], act[] = "REPORT";
    std::snprintf(dev, sizeof dev, "%s", log.c_str());
    errdev_c("SET", 0, dev);
    erract_c("SET", 0, act);
    furnsh_c((tmp / "token.tk").c_str());
    EXPECT_EQ(shortMessage(), c.shortMsg);
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string written = ss.str();
    EXPECT_LT(written.size(), 4000u);
    EXPECT_NE(written.find(std::string(70, 'A')), std::string::npos) << written;
    EXPECT_EQ(written.find(std::string(133, 'A')), std::string::npos);
    freshToolkit();
  }
}

// A text kernel of 2 GB (a sparse file: no disk used) is read line by line
// from the file: the program holds one line of it, not the file (it used to
// hold the file twice over).
TEST(MalformedKernels, AHugeTextKernelIsReadInBoundedMemory) {
  freshToolkit();
  mt_test::tempDir tmp("spice-sparse");
  ASSERT_TRUE(tmp.write("sparse.tk", "KPL/PCK\n\\begindata\nSPARSE_VALUE = ( 1 2 3 )\n\\begintext\n"));
  const std::string path = tmp / "sparse.tk";
  ASSERT_EQ(::truncate(path.c_str(), off_t(2) << 30), 0);
  struct rusage before = {}, after = {};
  getrusage(RUSAGE_SELF, &before);
  furnsh_c(path.c_str());
  getrusage(RUSAGE_SELF, &after);
  EXPECT_FALSE(failed_c()) << longMessage();
  std::vector<double> v;
  EXPECT_TRUE(spice::pool::getDoubles("SPARSE_VALUE", v));
  EXPECT_EQ(v.size(), 3u);
  // ru_maxrss is in kilobytes: the peak grew by less than 256 MB.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024);
  freshToolkit();
}
