// The C calls against what the original toolkit returned for the real kernel
// sets (tests/data/reference): every spkpos, pxform, m2eul, str2et, et2utc,
// timout and furnsh case of each set, run in order through spice.h.
//
// Tolerances: positions within 1e-6 km or 1e-12 relative (whichever is
// larger), rotation elements and Euler angles within 1e-12, ET within 1e-6 s,
// time texts identical, errors by their short message. Aberration-corrected
// spkpos cases (the program asks only for geometric positions) must answer
// SPICE(NOTSUPPORTED); they are counted as such.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "spice/kernels.h"
#include "spice/spice.h"
#include "support/paths.h"
#include "support/reference_cases.h"
#include "toolkit_state.h"

namespace {

using spice_test::WorkingDir;

// unloadEverything and returnMode both run the same full reset through spice_test::freshToolkit,
// so runSet's two calls in a row reset the toolkit twice.
void unloadEverything() { spice_test::freshToolkit(); }
void returnMode() { spice_test::freshToolkit(); }
std::string shortMsg() { return spice_test::shortMessage(); }

// Per-set tally: compared counts every case that was checked, including the notSupported ones.
// Skipped cases are left out of compared and only noted. Each failure is one ready-to-print line.
struct Outcome {
  int compared = 0, skipped = 0;
  int notSupported = 0;  // aberration-corrected spkpos cases, answered SPICE(NOTSUPPORTED)
  std::vector<std::string> failures;
  std::vector<std::string> skipNotes;
};

// A missing argument reads as an empty string here, and as 0.0 in num, so a case with fewer
// arguments passes defaults instead of indexing past args.
const char* arg(const mt_test::RefCase& c, size_t i) {
  return i < c.args.size() ? c.args[i].text.c_str() : "";
}
double num(const mt_test::RefCase& c, size_t i) { return i < c.args.size() ? c.args[i].number : 0.0; }

// Runs one case; appends a failure description on mismatch.
void runCase(const std::string& set, const mt_test::RefCase& c, Outcome& out) {
  std::ostringstream why;
  why.precision(17);
  bool ok = true;
  // Clears any error left by the previous case, so failed_c and shortMsg below reflect only this
  // case's call.
  reset_c();
  if (c.call == "spkpos") {
    // Upper-cased copy used only for the comparison with "NONE", so "none" also counts as
    // geometric; spkpos_c still gets the argument as written.
    std::string corr = arg(c, 3);
    for (char& ch : corr) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    double p[3] = {0, 0, 0}, lt = 0;
    spkpos_c(arg(c, 0), num(c, 1), arg(c, 2), arg(c, 3), arg(c, 4), p, &lt);
    // A corrected case whose reference carries an error skips this branch and is judged by that
    // error in the next one.
    if (corr != "NONE" && c.errorShort.empty()) {
      // Aberration-corrected positions are outside this toolkit's scope (the
      // program only asks for geometric ones): a clear NOTSUPPORTED, counted.
      ++out.notSupported;
      ok = failed_c() && shortMsg() == "SPICE(NOTSUPPORTED)";
      why << "correction " << corr << ": expected SPICE(NOTSUPPORTED), got "
          << (failed_c() ? shortMsg() : "success");
    } else if (!c.errorShort.empty()) {
      ok = failed_c() && shortMsg() == c.errorShort;
      why << "expected " << c.errorShort << ", got " << (failed_c() ? shortMsg() : "success");
    } else if (failed_c()) {
      ok = false;
      why << "failed with " << shortMsg();
    } else {
      // Mixed tolerance: for a distance of 1.5e9 km, 1e-12 of it is 1.5e-3 km and wins; near 1e5
      // km that is 1e-7 km, so the 1e-6 km floor applies.
      const double mag = std::sqrt(c.result[0] * c.result[0] + c.result[1] * c.result[1] + c.result[2] * c.result[2]);
      const double tol = std::max(1e-6, 1e-12 * mag);
      for (int k = 0; k < 3; ++k)
        if (!(std::fabs(p[k] - c.result[size_t(k)]) <= tol)) ok = false;
      // Light time gets the same 1e-6 km floor turned into seconds at the speed of light, about
      // 3.3e-12 s, or 1e-12 relative.
      if (!(std::fabs(lt - c.result[3]) <= std::max(1e-6 / 299792.458, 1e-12 * c.result[3]))) ok = false;
      why << "got " << p[0] << " " << p[1] << " " << p[2] << " lt " << lt << " want " << c.result[0]
          << " " << c.result[1] << " " << c.result[2] << " lt " << c.result[3];
    }
  } else if (c.call == "pxform") {
    double r[3][3] = {{0}};
    pxform_c(arg(c, 0), arg(c, 1), num(c, 2), r);
    if (!c.errorShort.empty()) {
      ok = failed_c() && shortMsg() == c.errorShort;
      why << "expected " << c.errorShort << ", got " << (failed_c() ? shortMsg() : "success");
    } else if (failed_c()) {
      ok = false;
      why << "failed with " << shortMsg();
    } else {
      double worst = 0;
      // Reference elements are row-major: index i is row i/3, column i%3, so i=5 is r[1][2].
      for (int i = 0; i < 9; ++i) worst = std::max(worst, std::fabs(r[i / 3][i % 3] - c.result[size_t(i)]));
      ok = worst <= 1e-12;
      why << "largest element difference " << worst;
    }
  } else if (c.call == "m2eul") {
    double r[3][3];
    // The input matrix comes from the first argument's number array, read in the same row-major
    // order.
    for (int i = 0; i < 9; ++i) r[i / 3][i % 3] = c.args[0].array[size_t(i)];
    double a3 = 0, a2 = 0, a1 = 0;
    m2eul_c(r, int(num(c, 1)), int(num(c, 2)), int(num(c, 3)), &a3, &a2, &a1);
    if (!c.errorShort.empty()) {
      ok = failed_c() && shortMsg() == c.errorShort;
      why << "expected " << c.errorShort;
    } else {
      // There is no separate failure branch here: a signalled error makes ok false through
      // !failed_c().
      ok = !failed_c() && std::fabs(a3 - c.result[0]) <= 1e-12 && std::fabs(a2 - c.result[1]) <= 1e-12 &&
           std::fabs(a1 - c.result[2]) <= 1e-12;
      why << "got " << a3 << " " << a2 << " " << a1;
    }
  } else if (c.call == "str2et") {
    double et = 0;
    str2et_c(arg(c, 0), &et);
    if (!c.errorShort.empty()) {
      ok = failed_c() && shortMsg() == c.errorShort;
      why << "'" << arg(c, 0) << "' expected " << c.errorShort << ", got "
          << (failed_c() ? shortMsg() : "success");
    } else {
      ok = !failed_c() && std::fabs(et - c.result[0]) <= 1e-6;
      why << "'" << arg(c, 0) << "' got " << et << " want " << c.result[0] << " "
          << (failed_c() ? shortMsg() : "");
    }
  } else if (c.call == "et2utc" || c.call == "timout") {
    char buf[512];
    // The buffer is pre-filled with 'x' so bytes left over from an earlier case can never read as
    // the expected text.
    std::memset(buf, 'x', sizeof buf);
    const bool e2u = c.call == "et2utc";
    // The output length is argument 3 for et2utc (et, format, precision, length) and argument 2
    // for timout (et, picture, length).
    const int len = int(num(c, e2u ? 3 : 2));
    if (e2u) et2utc_c(num(c, 0), arg(c, 1), int(num(c, 2)), len, buf);
    else timout_c(num(c, 0), arg(c, 1), len, buf);
    if (!c.errorShort.empty()) {
      ok = failed_c() && shortMsg() == c.errorShort;
      why << "expected " << c.errorShort;
    } else {
      // Needs exactly one reference text; the char buffer is compared with it up to its
      // terminating NUL.
      ok = !failed_c() && c.resultText.size() == 1 && buf == c.resultText[0];
      why << "got '" << buf << "' want '" << (c.resultText.empty() ? "" : c.resultText[0]) << "'";
    }
  } else if (c.call == "furnsh") {
    furnsh_c(arg(c, 0));
    // Without an expected error any failure fails the case; with one, the short message must match
    // exactly.
    ok = c.errorShort.empty() ? !failed_c() : (failed_c() && shortMsg() == c.errorShort);
    why << (failed_c() ? shortMsg() : "loaded");
  } else {
    // Unknown calls return before compared is incremented, so they appear only in the skip notes.
    ++out.skipped;
    out.skipNotes.push_back("case " + std::to_string(c.index) + ": call " + c.call);
    return;
  }
  ++out.compared;
  if (!ok) {
    std::ostringstream line;
    line << "case " << c.index << " " << c.call;
    // Numeric arguments print through std::to_string, with six decimals, so the failure line can
    // round what was actually passed.
    for (const auto& a : c.args) line << " [" << (a.kind == mt_test::RefValue::Text ? a.text : std::to_string(a.number)) << "]";
    line << ": " << why.str();
    out.failures.push_back(line.str());
  }
}

void runSet(const std::string& name) {
  mt_test::RefSet rs;
  std::string err;
  // An ASSERT here only returns from runSet, ending this set's test.
  ASSERT_TRUE(mt_test::loadReferenceSet(mt_test::dataPath("reference/" + name + ".json"), rs, err)) << err;
  // Moves into the set's data directory so relative kernel names in the meta-kernel or kernel list
  // resolve.
  WorkingDir wd(mt_test::dataPath(rs.setDir));
  ASSERT_TRUE(wd.ok());
  returnMode();
  unloadEverything();
  // A meta-kernel takes precedence; the kernel list is used only when there is none.
  if (!rs.metaKernel.empty()) {
    furnsh_c(rs.metaKernel.c_str());
  } else {
    for (const std::string& k : rs.kernels) furnsh_c(k.c_str());
  }
  // A failing load from the list is seen only here, after every furnsh has run.
  ASSERT_FALSE(failed_c()) << shortMsg();
  Outcome out;
  // Cases run in file order, so furnsh cases within a set change what later cases see.
  for (const mt_test::RefCase& c : rs.cases) runCase(name, c, out);
  unloadEverything();
  if (out.notSupported)
    std::printf("[ reference %s ] %d cases compared, %d of them aberration-corrected positions "
                "answered SPICE(NOTSUPPORTED)\n",
                name.c_str(), out.compared, out.notSupported);
  if (out.skipped)
    std::printf("[ reference %s ] %d cases compared, %d skipped (outside this toolkit's scope):\n",
                name.c_str(), out.compared, out.skipped);
  for (const std::string& s : out.skipNotes) std::printf("    skipped %s\n", s.c_str());
  std::string list;
  // Lists at most 25 failures, while the message still reports the full count.
  for (size_t i = 0; i < out.failures.size() && i < 25; ++i) list += out.failures[i] + "\n";
  EXPECT_TRUE(out.failures.empty()) << out.failures.size() << " of " << out.compared
                                    << " cases differ from the toolkit:\n" << list;
}

class ReferenceSet : public ::testing::TestWithParam<const char*> {};

TEST_P(ReferenceSet, MatchesTheToolkit) {
  runSet(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sets, ReferenceSet,
                         ::testing::Values("time", "generic", "cassini", "near_eros",
                                           "hayabusa_itokawa_nirs", "orex_bennu",
                                           "inertial_frames", "binary_pck"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
