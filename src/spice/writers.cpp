// SPK, CK and text kernel writers. See writers.h.
#include "spice/writers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "spice/pool.h"

namespace spice {

namespace {

// Highest interpolation degree accepted by both spkAddType9 and spkAddType13.
constexpr int kMaxDegree = 27;

// Always returns false, so a check can end with `return fail(...)`; with a null err the messages
// are dropped and only the false result remains.
bool fail(DafError* err, const std::string& s, const std::string& l) {
  if (err) {
    err->shortMsg = s;
    err->longMsg = l;
  }
  return false;
}

// Trailing blanks do not count toward the length: 40 characters followed by spaces pass, while 41
// non-blank-ended characters fail. The printable test still covers every character, trailing
// blanks included.
bool checkSegid(const std::string& segid, DafError* err) {
  const size_t last = segid.find_last_not_of(' ');
  if (last != std::string::npos && last >= 40)
    return fail(err, "SPICE(SEGIDTOOLONG)", "The segment identifier '" + segid + "' is longer than 40 characters.");
  for (char c : segid)
    if (c < 32 || c > 126)
      return fail(err, "SPICE(NONPRINTABLECHARS)", "The segment identifier contains non-printing characters.");
  return true;
}

// Strict order: equal neighbours fail, and so does a NaN, because the negated comparison is true
// for it. Empty and one-element vectors pass.
bool increasing(const std::vector<double>& t) {
  for (size_t i = 1; i < t.size(); ++i)
    if (!(t[i] > t[i - 1])) return false;
  return true;
}

// Every 100th value (indices 100, 200, ... below the count), the directory
// the readers use to narrow their searches.
void appendDirectory(const std::vector<double>& t, std::vector<double>& data) {
  const size_t n = t.size();
  // Traced: with n = 250, (n - 1) / 100 is 2, so t[99] and t[199] are appended; with n = 100
  // nothing is appended.
  for (size_t k = 1; k <= (n - 1) / 100; ++k) data.push_back(t[100 * k - 1]);
}

// Shared body of types 9 and 13. It checks the inputs, then lays out all state components, all
// epochs, the epoch directory, the type's trailer value and the state count. That order is what
// spk.addArray stores as the segment data.
bool spkDiscrete(DafWriter& spk, const SpkSegmentHeader& h, int type, int degree, size_t minStates,
                 double trailer, const std::vector<State>& states, const std::vector<double>& epochs,
                 DafError* err) {
  if (!checkSegid(h.segid, err)) return false;
  if (states.size() != epochs.size())
    return fail(err, "SPICE(BADARRAYSIZE)", "There are " + std::to_string(states.size()) + " states for " +
                                                std::to_string(epochs.size()) + " epochs.");
  if (states.size() < minStates)
    return fail(err, "SPICE(TOOFEWSTATES)", "A degree " + std::to_string(degree) + " type " +
                                                std::to_string(type) + " segment needs at least " +
                                                std::to_string(minStates) + " states; " +
                                                std::to_string(states.size()) + " were given.");
  // The time span must be non-empty; equal first and last are refused.
  if (!(h.first < h.last))
    return fail(err, "SPICE(BADDESCRTIMES)", "The segment start time is not before its end time.");
  if (!increasing(epochs))
    return fail(err, "SPICE(TIMESOUTOFORDER)", "The epochs are not strictly increasing.");
  // The epochs must bracket the descriptor span; they may extend past it on either side.
  if (epochs.front() > h.first || epochs.back() < h.last)
    return fail(err, "SPICE(BADDESCRTIMES)", "The epochs do not cover the segment's time span.");
  std::vector<double> data;
  // About seven doubles per state (its components plus an epoch), one per hundred for the
  // directory, and two for the trailer and count.
  data.reserve(states.size() * 7 + states.size() / 100 + 2);
  for (const State& s : states) data.insert(data.end(), s.begin(), s.end());
  data.insert(data.end(), epochs.begin(), epochs.end());
  appendDirectory(epochs, data);
  data.push_back(trailer);
  data.push_back(static_cast<double>(states.size()));
  // The descriptor carries the span as doubles and body, center, frame and type as integers.
  return spk.addArray({h.first, h.last}, {h.body, h.center, h.frame, type}, h.segid, data, err);
}

// True when the toolkit reads text back as exactly v.
bool readsBackAs(const std::string& text, double v) {
  // Uses the pool's own number reader, so equality here means the text kernel will yield exactly
  // v.
  double r;
  return pool::parseKernelNumber(text, r) && r == v;
}

// A text "W.FFFFFFFFFFFFFFFE<e>" with W the whole part of x (below 2^53) and
// the 15 fraction digits nearest to its fraction.
std::string wholeFractionText(double x, int e, const char* sign) {
  const double w = std::floor(x);
  const long long whole = static_cast<long long>(w);
  // Traced: when the fraction rounds up to 10^15 (x just below a whole number), the branch below
  // writes whole + 1 with fifteen zeros instead of a sixteen-digit fraction.
  const long long frac = std::llround((x - w) * 1e15);
  char buf[64];
  if (frac >= 1000000000000000LL)
    std::snprintf(buf, sizeof buf, "%s%lld.%015lldE%d", sign, whole + 1, 0LL, e);
  else
    std::snprintf(buf, sizeof buf, "%s%lld.%015lldE%d", sign, whole, frac, e);
  return buf;
}

// Number in a text kernel: the shortest text the toolkit reads back as
// exactly v. Its reading is not always the nearest double, so when the plain
// 15 to 17 digit forms miss, a whole part of 6 to 16 digits with 15
// fraction digits (which the reader adds exactly) and an exponent is searched
// for: the reading grows with the written value, so a bisection over the
// doubles finds the text when one exists; the 17 digit form is the fallback
// (then within a unit or two in the last place).
std::string kernelNumber(double v) {
  char buf[48];
  // Whole values below 1e15 are written with one decimal, such as 3 as "3.0", which needs no
  // search.
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
  }
  for (int p = 15; p <= 17; ++p) {
    // p significant digits means p - 1 after the point, for example "%.14E" for p = 15.
    std::snprintf(buf, sizeof buf, "%.*E", p - 1, v);
    if (readsBackAs(buf, v)) return buf;
  }
  // buf now holds the 17-digit form, the last one tried.
  const std::string fallback = buf;
  if (!std::isfinite(v) || v == 0.0) return fallback;
  const double a = std::fabs(v);
  const char* sign = v < 0 ? "-" : "";
  // Power of ten of the leading digit; for a = 1234.5 it is 3.
  const int decade = int(std::floor(std::log10(a)));
  auto bitsOf = [](double x) {
    long long b;
    std::memcpy(&b, &x, sizeof b);
    return b;
  };
  auto fromBits = [](long long b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
  };
  auto reading = [&](double x, int e) {
    double r;
    return pool::parseKernelNumber(wholeFractionText(x, e, ""), r) ? r : HUGE_VAL;
  };
  // Fewer whole digits are tried in turn, down to six, until one gives an exact reading.
  for (int digits = 16; digits >= 6; --digits) {
    // Traced for a = 1234.5 with 16 digits: e = 3 - 16 + 1 = -12, so x is about 1.2345e15.
    const int e = decade - digits + 1;  // a ~ x * 10^e with x of `digits` whole digits
    // Positive doubles order the same way as their bit patterns read as integers, so bisecting the
    // bits bisects the values. The range runs from half the smallest x with that many whole digits
    // up to 2^53 - 1, where wholeFractionText still holds x exactly.
    long long lo = bitsOf(std::pow(10.0, digits - 1) * 0.5);
    long long hi = bitsOf(9007199254740991.0);
    // The first x whose reading is not below a.
    while (lo < hi) {
      const long long mid = lo + (hi - lo) / 2;
      // The reading is compared with the magnitude a, because the searched text carries no sign. A
      // failed parse reads as HUGE_VAL and so moves hi down.
      if (reading(fromBits(mid), e) < a) lo = mid + 1;
      else hi = mid;
    }
    // The bisection bound may sit a step or two from the exact text, so two neighbours on each
    // side are tried, now with the sign.
    for (long long b = lo - 2; b <= lo + 2; ++b) {
      const std::string text = wholeFractionText(fromBits(b), e, sign);
      if (readsBackAs(text, v)) return text;
    }
  }
  // Fractions "0.<zeros><16 digits>": the zeros change how the power of ten
  // is applied, so a near mantissa with some count of them often reads
  // back exactly.
  std::snprintf(buf, sizeof buf, "%.15E", a);
  // The mantissa digits without the point: "1.234567890123456E+03" gives "1234567890123456".
  std::string digits(buf, 1);
  digits.append(buf + 2, 15);
  const long long m0 = std::atoll(digits.c_str());
  for (int zeros = 0; zeros <= 12; ++zeros)
    for (long long m = m0 - 3; m <= m0 + 3; ++m) {
      // Only candidates that still have exactly sixteen digits are written.
      if (m < 1000000000000000LL || m > 9999999999999999LL) continue;
      // The text 0.<zeros>m times 10^(decade + 1 + zeros) stays near a: each added zero divides
      // the fraction by ten, and the exponent rises by one to match.
      std::snprintf(buf, sizeof buf, "%s0.%s%lldE%d", sign, std::string(size_t(zeros), '0').c_str(),
                    m, decade + 1 + zeros);
      if (readsBackAs(buf, v)) return buf;
    }
  return fallback;
}

std::string quoted(const std::string& s) {
  // A quote inside the string is doubled, so it's becomes 'it''s'.
  std::string out = "'";
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace

// ---- SPK ---------------------------------------------------------------------
bool spkAddType9(DafWriter& spk, const SpkSegmentHeader& h, int degree, const std::vector<State>& states,
                 const std::vector<double>& epochs, DafError* err) {
  // Type 9 takes any degree in 1..kMaxDegree.
  if (degree < 1 || degree > kMaxDegree)
    return fail(err, "SPICE(INVALIDDEGREE)", "The degree " + std::to_string(degree) + " is not within 1.." +
                                                 std::to_string(kMaxDegree) + ".");
  // A degree d needs d + 1 states and stores d as the trailer; degree 5, for example, needs six
  // states.
  return spkDiscrete(spk, h, 9, degree, static_cast<size_t>(degree) + 1, degree, states, epochs, err);
}

bool spkAddType13(DafWriter& spk, const SpkSegmentHeader& h, int degree, const std::vector<State>& states,
                  const std::vector<double>& epochs, DafError* err) {
  // Type 13 takes odd degrees only, since the window is (degree + 1) / 2 states.
  if (degree < 1 || degree > kMaxDegree || degree % 2 == 0)
    return fail(err, "SPICE(INVALIDDEGREE)", "The degree " + std::to_string(degree) + " is not an odd number within 1.." +
                                                 std::to_string(kMaxDegree) + ".");
  // Traced: degree 7 gives a window of 4, so at least four states, and 3 is stored as the trailer.
  const int window = (degree + 1) / 2;
  return spkDiscrete(spk, h, 13, degree, static_cast<size_t>(window), window - 1, states, epochs, err);
}

bool spkAddType2(DafWriter& spk, const SpkSegmentHeader& h, double init, double intlen,
                 const std::vector<std::vector<double>>& records, DafError* err) {
  if (!checkSegid(h.segid, err)) return false;
  if (records.empty()) return fail(err, "SPICE(NUMCOEFFSNOTPOS)", "No records were given.");
  if (!(intlen > 0)) return fail(err, "SPICE(INTLENNOTPOS)", "The record length must be positive.");
  if (!(h.first < h.last))
    return fail(err, "SPICE(BADDESCRTIMES)", "The segment start time is not before its end time.");
  // The first record fixes the coefficient count; every later record is checked against it in the
  // loop.
  const size_t ncoef3 = records[0].size();
  if (ncoef3 == 0 || ncoef3 % 3 != 0)
    return fail(err, "SPICE(NUMCOEFFSNOTPOS)", "Each record must hold the same positive number of x, y and z coefficients.");
  // The records span from init to init + intlen times the record count, and that range must
  // contain the segment's span.
  if (h.first < init || h.last > init + intlen * static_cast<double>(records.size()))
    return fail(err, "SPICE(BADDESCRTIMES)", "The records do not cover the segment's time span.");
  std::vector<double> data;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].size() != ncoef3)
      return fail(err, "SPICE(NUMCOEFFSNOTPOS)", "The records do not all hold the same number of coefficients.");
    // Each record is stored as its midpoint and half-length, then its coefficients. With init 0
    // and intlen 10, record 1 gets midpoint 15 and radius 5.
    data.push_back(init + (static_cast<double>(i) + 0.5) * intlen);
    data.push_back(intlen / 2);
    data.insert(data.end(), records[i].begin(), records[i].end());
  }
  data.push_back(init);
  data.push_back(intlen);
  // Record size counts the midpoint and radius besides the coefficients.
  data.push_back(static_cast<double>(ncoef3 + 2));
  data.push_back(static_cast<double>(records.size()));
  return spk.addArray({h.first, h.last}, {h.body, h.center, h.frame, 2}, h.segid, data, err);
}

// ---- CK ------------------------------------------------------------------------
bool ckAddType3(DafWriter& ck, const CkSegmentHeader& h, const std::vector<double>& sclk,
                const std::vector<Quaternion>& quats, const std::vector<Vector3>& av,
                const std::vector<double>& starts, DafError* err) {
  if (!checkSegid(h.segid, err)) return false;
  if (sclk.empty()) return fail(err, "SPICE(INVALIDNUMRECS)", "A segment needs at least one pointing instance.");
  if (starts.empty()) return fail(err, "SPICE(INVALIDNUMINTS)", "A segment needs at least one interval.");
  // Angular velocities are counted only when the header says the segment has them; otherwise av is
  // not read.
  if (quats.size() != sclk.size() || (h.hasAv && av.size() != sclk.size()))
    return fail(err, "SPICE(BADARRAYSIZE)", "The quaternion or angular velocity count differs from the time count.");
  if (sclk[0] < 0) return fail(err, "SPICE(INVALIDSCLKTIME)", "The first clock time is negative.");
  if (!increasing(sclk)) return fail(err, "SPICE(TIMESOUTOFORDER)", "The clock times are not strictly increasing.");
  if (h.begin > sclk.front() || h.end < sclk.back())
    return fail(err, "SPICE(INVALIDDESCRTIME)", "The segment's time span does not cover its pointing instances.");
  if (!increasing(starts))
    return fail(err, "SPICE(TIMESOUTOFORDER)", "The interval start times are not strictly increasing.");
  if (starts[0] != sclk[0])
    return fail(err, "SPICE(TIMESDONTMATCH)", "The first interval does not start at the first pointing instance.");
  // binary_search relies on sclk being strictly increasing, which the earlier check ensured.
  for (double s : starts)
    if (!std::binary_search(sclk.begin(), sclk.end(), s))
      return fail(err, "SPICE(INVALIDSTARTTIME)", "An interval start time is not the time of a pointing instance.");
  // Only an all-zero quaternion is refused; others are stored as given.
  for (const Quaternion& q : quats)
    if (q[0] == 0 && q[1] == 0 && q[2] == 0 && q[3] == 0)
      return fail(err, "SPICE(ZEROQUATERNION)", "A quaternion has magnitude zero.");
  std::vector<double> data;
  // Each pointing instance is its quaternion followed, when present, by its angular velocity.
  for (size_t i = 0; i < sclk.size(); ++i) {
    data.insert(data.end(), quats[i].begin(), quats[i].end());
    if (h.hasAv) data.insert(data.end(), av[i].begin(), av[i].end());
  }
  // The clock times, their directory, the interval starts and their directory follow the records,
  // then the interval count and the instance count.
  data.insert(data.end(), sclk.begin(), sclk.end());
  appendDirectory(sclk, data);
  data.insert(data.end(), starts.begin(), starts.end());
  appendDirectory(starts, data);
  data.push_back(static_cast<double>(starts.size()));
  data.push_back(static_cast<double>(sclk.size()));
  // Integer descriptor: instrument, reference, type 3 and the angular velocity flag (1 or 0).
  return ck.addArray({h.begin, h.end}, {h.inst, h.ref, 3, h.hasAv ? 1 : 0}, h.segid, data, err);
}

// ---- Text kernels ------------------------------------------------------------
std::string textKernel(const std::string& kind, const std::string& comments,
                       const std::vector<KernelAssignment>& assignments) {
  std::string out = "KPL/" + kind + "\n\n";
  // Comments end with a newline of their own, followed by a blank line before the data.
  if (!comments.empty()) out += comments + (comments.back() == '\n' ? "" : "\n") + "\n";
  out += "\\begindata\n\n";
  for (const KernelAssignment& a : assignments) {
    std::vector<std::string> values;
    // Within one assignment, numbers come first, then quoted strings, then "@" dates, whatever
    // order the caller meant.
    for (double v : a.numbers) values.push_back(kernelNumber(v));
    for (const std::string& s : a.strings) values.push_back(quoted(s));
    for (const std::string& d : a.dates) values.push_back("@" + d);
    std::string line = a.name + " = (";
    // Continuation lines are indented by the name's length plus four.
    const std::string indent(a.name.size() + 4, ' ');
    for (size_t i = 0; i < values.size(); ++i) {
      const std::string piece = (i ? " " : " ") + values[i];
      // A value moves to a new line only when it would push the line past 78 characters. The first
      // value is never moved, so a long first value can exceed that width.
      if (i > 0 && line.size() + piece.size() > 78) {
        out += line + "\n";
        line = indent + values[i];
      } else {
        line += piece;
      }
    }
    out += line + " )\n\n";
  }
  out += "\\begintext\n";
  return out;
}

std::string leapsecondsKernel(const std::vector<LeapSecond>& table, double deltaTA, double k, double eb, double m0,
                              double m1) {
  std::vector<KernelAssignment> as;
  as.push_back({"DELTET/DELTA_T_A", {deltaTA}, {}, {}});
  as.push_back({"DELTET/K", {k}, {}, {}});
  as.push_back({"DELTET/EB", {eb}, {}, {}});
  as.push_back({"DELTET/M", {m0, m1}, {}, {}});
  // DELTA_AT alternates numbers and dates: written by hand.
  std::string text = textKernel("LSK", "Leapseconds and the TDB - TDT model.", as);
  // Each pair is written as the TAI-UTC number followed by its "@" date on a line of its own.
  std::string table1 = "DELTET/DELTA_AT        = (";
  for (size_t i = 0; i < table.size(); ++i)
    table1 += std::string(i ? "\n                           " : " ") + kernelNumber(table[i].deltaAt) + ",   @" +
              table[i].date;
  table1 += " )\n\n";
  // Inserted before the final \begintext, so the table falls inside the data section that
  // textKernel opened.
  const size_t at = text.rfind("\\begintext");
  text.insert(at, table1);
  return text;
}

std::string pckKernel(const std::vector<PckBody>& bodies, const std::string& comments) {
  std::vector<KernelAssignment> as;
  for (const PckBody& b : bodies) {
    const std::string p = "BODY" + std::to_string(b.id);
    // All three radii are always written; the pole and prime meridian lists only when they are
    // non-empty.
    as.push_back({p + "_RADII", {b.radii[0], b.radii[1], b.radii[2]}, {}, {}});
    if (!b.poleRa.empty()) as.push_back({p + "_POLE_RA", b.poleRa, {}, {}});
    if (!b.poleDec.empty()) as.push_back({p + "_POLE_DEC", b.poleDec, {}, {}});
    if (!b.pm.empty()) as.push_back({p + "_PM", b.pm, {}, {}});
  }
  return textKernel("PCK", comments, as);
}

std::string framesKernel(const std::vector<FrameDefinition>& frames, const std::string& comments) {
  std::vector<KernelAssignment> as;
  for (const FrameDefinition& f : frames) {
    const std::string id = std::to_string(f.id);
    // Both directions of the name/id mapping are written: FRAME_<name> holds the id, and
    // FRAME_<id>_NAME holds the name.
    as.push_back({"FRAME_" + f.name, {static_cast<double>(f.id)}, {}, {}});
    as.push_back({"FRAME_" + id + "_NAME", {}, {f.name}, {}});
    as.push_back({"FRAME_" + id + "_CLASS", {static_cast<double>(f.frameClass)}, {}, {}});
    as.push_back({"FRAME_" + id + "_CLASS_ID", {static_cast<double>(f.classId)}, {}, {}});
    as.push_back({"FRAME_" + id + "_CENTER", {static_cast<double>(f.center)}, {}, {}});
    // Only for class 4 are the TKFRAME variables written, always as a MATRIX specification.
    if (f.frameClass == 4) {
      as.push_back({"TKFRAME_" + id + "_RELATIVE", {}, {f.relative}, {}});
      as.push_back({"TKFRAME_" + id + "_SPEC", {}, {"MATRIX"}, {}});
      // The kernel's matrix is stored column by column: element (i,j) of the
      // rotation from this frame to the relative one is value 3*j+i.
      std::vector<double> m(9);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[static_cast<size_t>(3 * j + i)] = f.matrix[static_cast<size_t>(3 * i + j)];
      as.push_back({"TKFRAME_" + id + "_MATRIX", m, {}, {}});
    }
    if (f.frameClass == 3) {
      // Zero values leave these two variables out.
      if (f.ckSclk) as.push_back({"CK_" + id + "_SCLK", {static_cast<double>(f.ckSclk)}, {}, {}});
      if (f.ckSpk) as.push_back({"CK_" + id + "_SPK", {static_cast<double>(f.ckSpk)}, {}, {}});
    }
  }
  return textKernel("FK", comments, as);
}

std::string sclkKernel(const SclkDefinition& c, const std::string& comments) {
  // The suffix is the negation of c.sc: a c.sc of 5 gives "-5".
  const std::string s = std::to_string(-static_cast<long long>(c.sc));
  std::vector<KernelAssignment> as;
  // The kernel id is written as an "@" date.
  as.push_back({"SCLK_KERNEL_ID", {}, {}, {"2000-01-01"}});
  as.push_back({"SCLK_DATA_TYPE_" + s, {1.0}, {}, {}});
  as.push_back({"SCLK01_TIME_SYSTEM_" + s, {static_cast<double>(c.timeSystem)}, {}, {}});
  as.push_back({"SCLK01_N_FIELDS_" + s, {static_cast<double>(c.moduli.size())}, {}, {}});
  as.push_back({"SCLK01_MODULI_" + s, c.moduli, {}, {}});
  as.push_back({"SCLK01_OFFSETS_" + s, c.offsets, {}, {}});
  as.push_back({"SCLK01_OUTPUT_DELIM_" + s, {static_cast<double>(c.outputDelim)}, {}, {}});
  as.push_back({"SCLK_PARTITION_START_" + s, c.partitionStart, {}, {}});
  as.push_back({"SCLK_PARTITION_END_" + s, c.partitionEnd, {}, {}});
  KernelAssignment coef{"SCLK01_COEFFICIENTS_" + s, {}, {}, {}};
  // The coefficient rows are flattened one after another, in their given order, into a single
  // list.
  for (const auto& t : c.coefficients) coef.numbers.insert(coef.numbers.end(), t.begin(), t.end());
  as.push_back(coef);
  return textKernel("SCLK", comments, as);
}

bool writeTextFile(const std::string& path, const std::string& text, DafError* err) {
  // The whole text is handed to writeFileReplacing as one buffer, and its result is returned
  // unchanged.
  return writeFileReplacing(path, text.data(), text.size(), err);
}

}  // namespace spice
