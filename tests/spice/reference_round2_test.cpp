// The C calls against the original toolkit, one behaviour a file
// (tests/data/reference: bit_exact_*, frame_chains_*, frames_dynamic_*,
// builtin_frames, time_forms, time_output, sclk_edges, text_numbers,
// kernel_errors). Every case is run and sorted into one of four kinds:
//   exact        every output bit-identical (a negative zero included), or
//                the expected error by its short message (and its long
//                message, in the files whose long messages all agree);
//   within       every number within 1e-12 of the expected one, relative to
//                the largest magnitude among the call's outputs (at least 1);
//   wrong        a number outside that, or a text, flag or count that differs;
//   wrong error  an error where none is expected, none where one is, or
//                another one.
// A case passes when it is exact, or within in a file not named bit_exact.
// Each file prints its four counts, so a run shows where the toolkit stands.
//
// kernel_errors.json holds sequences of calls, each from a fresh toolkit in
// its own working directory; a sequence counts as one case, as its worst step.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "spice/spice.h"
#include "spice/version.h"
#include "support/paths.h"
#include "support/temp_dir.h"
#include "toolkit_state.h"

namespace {

using spice_test::WorkingDir;

// ---- Outputs of a call, flattened in the layout of the files' "result" --------

struct Out {
  enum Kind { Number, Text, Flag, Skip } kind = Number;
  double number = 0;
  std::string text;
};

Out num(double v) { return {Out::Number, v, {}}; }
Out txt(const std::string& s) { return {Out::Text, 0, s}; }
Out flag(int b) { return {Out::Flag, b ? 1.0 : 0.0, {}}; }

// The expected outputs: numbers, strings, booleans, nested arrays flattened,
// null for what the toolkit left undefined.
void flatten(const cJSON* v, std::vector<Out>& out) {
  if (cJSON_IsArray(v)) {
    for (const cJSON* e = v->child; e; e = e->next) flatten(e, out);
  } else if (cJSON_IsString(v)) {
    out.push_back(txt(v->valuestring));
  } else if (cJSON_IsBool(v)) {
    out.push_back(flag(cJSON_IsTrue(v)));
  } else if (cJSON_IsNumber(v)) {
    out.push_back(num(v->valuedouble));
  } else {
    out.push_back(Out{Out::Skip, 0, {}});
  }
}

std::string argText(const cJSON* args, int i) {
  const cJSON* v = cJSON_GetArrayItem(args, i);
  return cJSON_IsString(v) ? v->valuestring : "";
}
double argNumber(const cJSON* args, int i) {
  const cJSON* v = cJSON_GetArrayItem(args, i);
  return cJSON_IsNumber(v) ? v->valuedouble : 0.0;
}
int argInt(const cJSON* args, int i) { return int(argNumber(args, i)); }

std::string shortMsg() { return spice_test::shortMessage(); }

// Runs one call with its outputs preset to zero, empty or false (as the
// reference driver did) and appends them to `got`. False for a call this
// harness does not know.
bool runCall(const std::string& call, const cJSON* args, const mt_test::tempDir* tmp,
             std::vector<Out>& got) {
  char buf[4096];
  std::memset(buf, 0, sizeof buf);
  if (call == "spkpos") {
    double p[3] = {0, 0, 0}, lt = 0;
    spkpos_c(argText(args, 0).c_str(), argNumber(args, 1), argText(args, 2).c_str(),
             argText(args, 3).c_str(), argText(args, 4).c_str(), p, &lt);
    got = {num(p[0]), num(p[1]), num(p[2]), num(lt)};
  } else if (call == "pxform") {
    double r[3][3] = {{0}};
    pxform_c(argText(args, 0).c_str(), argText(args, 1).c_str(), argNumber(args, 2), r);
    for (int i = 0; i < 9; ++i) got.push_back(num(r[i / 3][i % 3]));
  } else if (call == "m2eul") {
    double r[3][3];
    const cJSON* m = cJSON_GetArrayItem(args, 0);
    for (int i = 0; i < 9; ++i) r[i / 3][i % 3] = argNumber(m, i);
    double a3 = 0, a2 = 0, a1 = 0;
    m2eul_c(r, argInt(args, 1), argInt(args, 2), argInt(args, 3), &a3, &a2, &a1);
    got = {num(a3), num(a2), num(a1)};
  } else if (call == "str2et") {
    double et = 0;
    str2et_c(argText(args, 0).c_str(), &et);
    got = {num(et)};
  } else if (call == "et2utc") {
    et2utc_c(argNumber(args, 0), argText(args, 1).c_str(), argInt(args, 2), argInt(args, 3), buf);
    got = {txt(buf)};
  } else if (call == "timout") {
    timout_c(argNumber(args, 0), argText(args, 1).c_str(), argInt(args, 2), buf);
    got = {txt(buf)};
  } else if (call == "ckgp") {
    double c[3][3] = {{0}}, clkout = 0;
    int found = 0;
    ckgp_c(argInt(args, 0), argNumber(args, 1), argNumber(args, 2), argText(args, 3).c_str(), c,
           &clkout, &found);
    for (int i = 0; i < 9; ++i) got.push_back(num(c[i / 3][i % 3]));
    got.push_back(num(clkout));
    got.push_back(flag(found));
  } else if (call == "sce2c" || call == "sct2e" || call == "scencd") {
    double v = 0;
    if (call == "sce2c") sce2c_c(argInt(args, 0), argNumber(args, 1), &v);
    else if (call == "sct2e") sct2e_c(argInt(args, 0), argNumber(args, 1), &v);
    else scencd_c(argInt(args, 0), argText(args, 1).c_str(), &v);
    got = {num(v)};
  } else if (call == "gdpool") {
    const int room = argInt(args, 2);
    std::vector<double> values(size_t(std::max(room, 1)), 0.0);
    int n = 0, found = 0;
    gdpool_c(argText(args, 0).c_str(), argInt(args, 1), room, &n, values.data(), &found);
    got.push_back(num(n));
    for (int i = 0; i < n && i < int(values.size()); ++i) got.push_back(num(values[size_t(i)]));
    got.push_back(flag(found));
  } else if (call == "gcpool") {
    const int room = argInt(args, 2), lenout = 1024;
    std::vector<char> values(size_t(std::max(room, 1)) * lenout, '\0');
    int n = 0, found = 0;
    gcpool_c(argText(args, 0).c_str(), argInt(args, 1), room, lenout, &n, values.data(), &found);
    got.push_back(num(n));
    for (int i = 0; i < n && i < std::max(room, 1); ++i) got.push_back(txt(&values[size_t(i) * lenout]));
    got.push_back(flag(found));
  } else if (call == "dtpool") {
    int found = 0, n = 0;
    char type[2] = {0, 0};
    dtpool_c(argText(args, 0).c_str(), &found, &n, type);
    got = {flag(found), num(n), txt(type)};
  } else if (call == "namfrm") {
    int code = 0;
    namfrm_c(argText(args, 0).c_str(), &code);
    got = {num(code)};
  } else if (call == "frmnam") {
    frmnam_c(argInt(args, 0), 256, buf);
    got = {txt(buf)};
  } else if (call == "frinfo") {
    int cent = 0, cls = 0, clsid = 0, found = 0;
    frinfo_c(argInt(args, 0), &cent, &cls, &clsid, &found);
    got = {num(cent), num(cls), num(clsid), flag(found)};
  } else if (call == "furnsh") {
    furnsh_c(argText(args, 0).c_str());
  } else if (call == "unload") {
    unload_c(argText(args, 0).c_str());
  } else if (call == "reset") {
    reset_c();
  } else if (call == "failed") {
    got = {flag(failed_c())};
  } else if (call == "getmsg") {
    getmsg_c(argText(args, 0).c_str(), sizeof buf, buf);
    std::string msg = buf;
    // The version of this toolkit stands where the original names its own.
    const std::string theirs = "N0067", ours = spice::kToolkitVersion;
    for (size_t at; (at = msg.find(ours)) != std::string::npos && ours != theirs;)
      msg.replace(at, ours.size(), theirs);
    got = {txt(msg)};
  } else if (call == "erract" || call == "errdev" || call == "errprt") {
    const std::string op = argText(args, 0);
    std::string value = argText(args, 1);
    if (call == "errdev" && tmp && value.find_first_not_of(' ') != std::string::npos) {
      std::string u;
      for (char ch : value) u += char(std::toupper(static_cast<unsigned char>(ch)));
      if (u.find("NULL") == std::string::npos && u.find("SCREEN") == std::string::npos)
        value = *tmp / value;
    }
    std::strncpy(buf, value.c_str(), sizeof buf - 1);
    if (call == "erract") erract_c(op.c_str(), sizeof buf, buf);
    else if (call == "errdev") errdev_c(op.c_str(), sizeof buf, buf);
    else errprt_c(op.c_str(), sizeof buf, buf);
    std::string opWord;  // the toolkit reads the operation in any case, blanks around it
    for (char ch : op)
      if (ch != ' ') opWord += char(std::toupper(static_cast<unsigned char>(ch)));
    if (opWord == "GET") got = {txt(buf)};
  } else {
    return false;
  }
  return true;
}

// ---- Verdicts ------------------------------------------------------------------

enum Verdict { Exact = 0, Within = 1, Wrong = 2, WrongError = 3 };

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares outputs; `why` gets the first difference.
Verdict compareOutputs(const std::vector<Out>& got, const std::vector<Out>& want, std::string& why) {
  std::ostringstream s;
  s.precision(17);
  if (got.size() != want.size()) {
    s << got.size() << " outputs, want " << want.size();
    why = s.str();
    return Wrong;
  }
  double scale = 1;
  for (const Out& w : want)
    if (w.kind == Out::Number && std::isfinite(w.number)) scale = std::max(scale, std::fabs(w.number));
  Verdict v = Exact;
  for (size_t i = 0; i < want.size(); ++i) {
    const Out& w = want[i];
    const Out& g = got[i];
    if (w.kind == Out::Skip) continue;
    if (w.kind == Out::Text) {
      if (g.kind != Out::Text || g.text != w.text) {
        s << "output " << i << " '" << g.text << "', want '" << w.text << "'";
        why = s.str();
        return Wrong;
      }
    } else if (w.kind == Out::Flag) {
      if (g.number != w.number) {
        s << "flag " << i << " " << g.number << ", want " << w.number;
        why = s.str();
        return Wrong;
      }
    } else if (!sameBits(g.number, w.number)) {
      if (!(std::fabs(g.number - w.number) <= 1e-12 * scale)) {
        s << "output " << i << " " << g.number << ", want " << w.number;
        why = s.str();
        return Wrong;
      }
      if (v == Exact) {
        s << "output " << i << " " << g.number << ", want " << w.number << " (within)";
        why = s.str();
      }
      v = Within;
    }
  }
  return v;
}

// One case of a "spice-reference/1" file (no error pending before it); an
// expected error is compared by its short message, and by its long one too
// when `longMessages`.
Verdict runCase(const cJSON* c, bool longMessages, std::string& why) {
  const std::string call = cJSON_GetObjectItem(c, "call")->valuestring;
  const cJSON* args = cJSON_GetObjectItem(c, "args");
  const cJSON* errorShort = cJSON_GetObjectItem(c, "error_short");
  reset_c();
  std::vector<Out> got, want;
  if (!runCall(call, args, nullptr, got)) {
    why = "unknown call " + call;
    return WrongError;
  }
  if (cJSON_IsString(errorShort)) {
    const std::string expected = errorShort->valuestring;
    const cJSON* expectedLong = cJSON_GetObjectItem(c, "error_long");
    if (failed_c() && shortMsg() == expected) {
      if (!longMessages || !cJSON_IsString(expectedLong) ||
          spice_test::longMessage() == expectedLong->valuestring)
        return Exact;
      why = "long message '" + spice_test::longMessage() + "', want '" + expectedLong->valuestring + "'";
      return WrongError;
    }
    why = "expected " + expected + ", got " + (failed_c() ? shortMsg() : std::string("success"));
    return WrongError;
  }
  if (failed_c()) {
    why = "failed with " + shortMsg();
    return WrongError;
  }
  flatten(cJSON_GetObjectItem(c, "result"), want);
  return compareOutputs(got, want, why);
}

// One step of a sequence: the outputs (written or left preset) and the
// failure flag as the toolkit had them.
Verdict runStep(const cJSON* step, const mt_test::tempDir& tmp, std::string& why) {
  const std::string call = cJSON_GetObjectItem(step, "call")->valuestring;
  const cJSON* result = cJSON_GetObjectItem(step, "result");
  std::vector<Out> got, want;
  if (!runCall(call, cJSON_GetObjectItem(step, "args"), &tmp, got)) {
    why = "unknown call " + call;
    return WrongError;
  }
  if (cJSON_IsNull(result) || !result) return Exact;  // outputs the toolkit left undefined
  flatten(result, want);
  const Verdict v = compareOutputs(got, want, why);
  if (v != Exact && (call == "failed" || call == "getmsg")) return WrongError;
  return v;
}

// ---- Files -----------------------------------------------------------------------

struct Tally {
  int cases = 0, counts[4] = {0, 0, 0, 0};
  std::vector<std::string> failures;
};

// The kernels of a file whose set folder is the data tree's root name the
// mission kernels as "data/kernels/..."; here they are in "kernels/...".
std::string fromDataRoot(const std::string& path) {
  return path.compare(0, 5, "data/") == 0 ? path.substr(5) : path;
}

void record(Tally& t, Verdict v, bool bitExact, const std::string& what, const std::string& why) {
  ++t.cases;
  ++t.counts[v];
  const bool pass = v == Exact || (v == Within && !bitExact);
  if (!pass) t.failures.push_back(what + ": " + why);
}

Tally runCaseFile(const std::string& name, bool longMessages, const cJSON* root) {
  Tally t;
  const bool bitExact = name.compare(0, 10, "bit_exact_") == 0;
  const std::string setDir = cJSON_GetObjectItem(root, "set_dir")->valuestring;
  WorkingDir wd(setDir == "." ? mt_test::dataDir() : mt_test::dataPath(setDir));
  EXPECT_TRUE(wd.ok()) << setDir;
  spice_test::freshToolkit();
  const cJSON* meta = cJSON_GetObjectItem(root, "meta_kernel");
  if (cJSON_IsString(meta)) {
    furnsh_c(meta->valuestring);
  } else {
    const cJSON* k = nullptr;
    cJSON_ArrayForEach(k, cJSON_GetObjectItem(root, "kernels")) furnsh_c(fromDataRoot(k->valuestring).c_str());
  }
  // A kernel the toolkit loads and this one refuses shows in the cases that
  // read it; the refusal itself is only reported.
  if (failed_c()) std::printf("[ round2 %s ] loading its kernels: %s\n", name.c_str(), shortMsg().c_str());
  reset_c();
  const cJSON* c = nullptr;
  int index = 0;
  cJSON_ArrayForEach(c, cJSON_GetObjectItem(root, "cases")) {
    std::string why;
    const Verdict v = runCase(c, longMessages, why);
    char* args = cJSON_PrintUnformatted(cJSON_GetObjectItem(c, "args"));
    record(t, v, bitExact,
           "case " + std::to_string(index) + " " + cJSON_GetObjectItem(c, "call")->valuestring + " " + args,
           why);
    cJSON_free(args);
    ++index;
  }
  spice_test::freshToolkit();
  return t;
}

Tally runSequenceFile(const cJSON* root) {
  Tally t;
  const std::string setDir = cJSON_GetObjectItem(root, "set_dir")->valuestring;
  const cJSON* seq = nullptr;
  cJSON_ArrayForEach(seq, cJSON_GetObjectItem(root, "sequences")) {
    const std::string name = cJSON_GetObjectItem(seq, "name")->valuestring;
    const cJSON* cwd = cJSON_GetObjectItem(seq, "cwd");
    const std::string dir = cJSON_IsString(cwd) ? cwd->valuestring : setDir;
    mt_test::tempDir tmp("round2-errors");
    spice_test::freshToolkit();
    Verdict worst = Exact;
    std::string worstWhy;
    {
      WorkingDir wd(dir == "." ? mt_test::dataDir() : mt_test::dataPath(dir));
      EXPECT_TRUE(wd.ok()) << dir;
      const cJSON* step = nullptr;
      int i = 0;
      cJSON_ArrayForEach(step, cJSON_GetObjectItem(seq, "steps")) {
        std::string why;
        const Verdict v = runStep(step, tmp, why);
        if (v > worst) {
          char* args = cJSON_PrintUnformatted(cJSON_GetObjectItem(step, "args"));
          worst = v;
          worstWhy = "step " + std::to_string(i) + " " + cJSON_GetObjectItem(step, "call")->valuestring +
                     " " + args + ": " + why;
          cJSON_free(args);
        }
        ++i;
      }
    }
    spice_test::freshToolkit();
    record(t, worst, false, "sequence " + name, worstWhy);
  }
  return t;
}

// The files, each run as one test that fails on any case not agreeing with
// the toolkit (the failing cases listed, up to 30).
struct RoundFile {
  const char* file;
  bool longMessages = true;  // expected errors compared by their long message too
};
const RoundFile kFiles[] = {
    {"bit_exact_generic"},
    {"bit_exact_cassini"},
    {"bit_exact_near_eros"},
    {"bit_exact_hayabusa_itokawa_nirs"},
    {"bit_exact_orex_bennu"},
    {"frame_chains_generic"},
    {"frame_chains_cassini"},
    {"frame_chains_near_eros"},
    {"frame_chains_hayabusa_itokawa_nirs"},
    {"frame_chains_orex_bennu"},
    {"frames_dynamic_hayabusa_itokawa_nirs"},
    {"frames_dynamic_orex_bennu"},
    {"builtin_frames"},
    {"time_forms"},
    {"time_output"},
    {"sclk_edges"},
    {"text_numbers"},
    {"kernel_errors"},
};

class Round2 : public ::testing::TestWithParam<RoundFile> {};

TEST_P(Round2, AgreesWithTheToolkit) {
  const RoundFile& a = GetParam();
  const std::string json = mt_test::readWholeFile(mt_test::dataPath(std::string("reference/") + a.file + ".json"));
  cJSON* root = cJSON_Parse(json.c_str());
  ASSERT_TRUE(root) << a.file << ".json is missing or not JSON";
  const std::string format = cJSON_GetObjectItem(root, "format")->valuestring;
  const Tally t = format == "spice-error-sequences/1" ? runSequenceFile(root) : runCaseFile(a.file, a.longMessages, root);
  cJSON_Delete(root);
  std::printf("[ round2 %s ] %d cases: %d exact, %d within 1e-12, %d wrong, %d wrong error\n", a.file,
              t.cases, t.counts[Exact], t.counts[Within], t.counts[Wrong], t.counts[WrongError]);
  EXPECT_GT(t.cases, 0);
  std::string list;
  for (size_t i = 0; i < t.failures.size() && i < 30; ++i) list += "  " + t.failures[i] + "\n";
  EXPECT_TRUE(t.failures.empty()) << t.failures.size() << " of " << t.cases
                                  << " cases differ from the toolkit:\n"
                                  << list;
}

INSTANTIATE_TEST_SUITE_P(Files, Round2, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<RoundFile>& i) { return std::string(i.param.file); });

// The long messages of the time strings str2et refuses (time_forms) on
// their own, apart from the file's other cases. Messages that still differ
// from the toolkit's: none.
const int kTimeFormsLongMessagesDiffering = 0;

TEST(Round2Messages, TimeFormsLongMessagesAsTheToolkit) {
  const std::string json = mt_test::readWholeFile(mt_test::dataPath("reference/time_forms.json"));
  cJSON* root = cJSON_Parse(json.c_str());
  ASSERT_TRUE(root) << "time_forms.json is missing or not JSON";
  spice_test::freshToolkit();
  int cases = 0;
  std::vector<std::string> differing;
  const cJSON* c = nullptr;
  cJSON_ArrayForEach(c, cJSON_GetObjectItem(root, "cases")) {
    const cJSON* want = cJSON_GetObjectItem(c, "error_long");
    if (!cJSON_IsString(want) || std::string(cJSON_GetObjectItem(c, "call")->valuestring) != "str2et")
      continue;
    const std::string text = cJSON_GetArrayItem(cJSON_GetObjectItem(c, "args"), 0)->valuestring;
    reset_c();
    double et = 0;
    str2et_c(text.c_str(), &et);
    ++cases;
    const std::string got = spice_test::longMessage();
    if (got != want->valuestring)
      differing.push_back("'" + text + "': '" + got + "', want '" + want->valuestring + "'");
  }
  cJSON_Delete(root);
  spice_test::freshToolkit();
  EXPECT_GT(cases, 900);
  std::string list;
  for (size_t i = 0; i < differing.size() && i < 30; ++i) list += "  " + differing[i] + "\n";
  EXPECT_LE(int(differing.size()), kTimeFormsLongMessagesDiffering)
      << differing.size() << " of " << cases << " long messages differ:\n" << list;
  if (int(differing.size()) < kTimeFormsLongMessagesDiffering)
    std::printf("[ round2 time_forms ] long messages: %d differ; lower the count to that\n",
                int(differing.size()));
}

}  // namespace
