// The error subsystem against the toolkit's recorded error sequences
// (tests/data/reference/errors.json): the failure flag, the messages, what
// calls return while an error is signalled under REPORT and RETURN, the
// settings of erract/errdev/errprt, and the complete text written to the
// error file.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "spice/kernels.h"
#include "spice/spice.h"
#include "spice/version.h"
#include "support/paths.h"
#include "support/temp_dir.h"
#include "toolkit_state.h"

namespace {

// Yields an empty string when the item is absent or not a string, so missing arguments reach the
// calls as "".
std::string text(const cJSON* a, int i) {
  const cJSON* v = cJSON_GetArrayItem(a, i);
  return cJSON_IsString(v) ? v->valuestring : "";
}
// Yields 0.0 for an absent or non-numeric item, so a missing epoch or length argument becomes
// zero.
double number(const cJSON* a, int i) {
  const cJSON* v = cJSON_GetArrayItem(a, i);
  return cJSON_IsNumber(v) ? v->valuedouble : 0.0;
}

using spice_test::freshToolkit;
using Chdir = spice_test::WorkingDir;

// Runs one step; returns "" when it matches, else a description.
std::string runStep(const cJSON* step, const mt_test::tempDir& tmp) {
  const std::string call = cJSON_GetObjectItem(step, "call")->valuestring;
  const cJSON* args = cJSON_GetObjectItem(step, "args");
  const cJSON* res = cJSON_GetObjectItem(step, "result");
  // Captured before the call so the check after the dispatch can tell whether this step is the one
  // that raised the error.
  const bool wasFailed = failed_c();
  std::vector<double> nums;
  std::string str;
  bool haveNums = false, haveStr = false;
  // Zero-filled so that getmsg and the GET queries always leave a terminated string, and so the
  // strncpy below keeps its last byte as the terminator.
  char buf[2048] = "";
  if (call == "furnsh") furnsh_c(text(args, 0).c_str());
  else if (call == "unload") unload_c(text(args, 0).c_str());
  else if (call == "reset") reset_c();
  else if (call == "failed") nums = {double(failed_c())}, haveNums = true;
  else if (call == "getmsg") getmsg_c(text(args, 0).c_str(), sizeof buf, buf), str = buf, haveStr = true;
  else if (call == "erract" || call == "errdev" || call == "errprt") {
    const std::string op = text(args, 0);
    std::string value = text(args, 1);
    // A file name given to errdev SET is placed inside the temporary directory, e.g. "err.log"
    // becomes tmp/err.log; NULL and SCREEN pass through unchanged.
    if (call == "errdev" && op == "SET" && value != "NULL" && value != "SCREEN") value = tmp / value;
    std::strncpy(buf, value.c_str(), sizeof buf - 1);
    if (call == "erract") erract_c(op.c_str(), sizeof buf, buf);
    else if (call == "errdev") errdev_c(op.c_str(), sizeof buf, buf);
    else errprt_c(op.c_str(), sizeof buf, buf);
    if (op == "GET") {
      str = buf;
      // Undoes that prefix on GET, so tmp/err.log reads back as "err.log" and matches the recorded
      // answer.
      if (str.compare(0, tmp.path().size() + 1, tmp.path() + "/") == 0) str = str.substr(tmp.path().size() + 1);
      haveStr = true;
    }
  } else if (call == "str2et") {
    double et = 0;
    str2et_c(text(args, 0).c_str(), &et);
    nums = {et}, haveNums = true;
  } else if (call == "timout") {
    timout_c(number(args, 0), text(args, 1).c_str(), int(number(args, 2)), buf);
    str = buf, haveStr = true;
  } else if (call == "et2utc") {
    et2utc_c(number(args, 0), text(args, 1).c_str(), int(number(args, 2)), int(number(args, 3)), buf);
    str = buf, haveStr = true;
  } else if (call == "spkpos") {
    double p[3] = {0, 0, 0}, lt = 0;
    spkpos_c(text(args, 0).c_str(), number(args, 1), text(args, 2).c_str(), text(args, 3).c_str(),
             text(args, 4).c_str(), p, &lt);
    nums = {p[0], p[1], p[2], lt}, haveNums = true;
  } else if (call == "pxform") {
    double r[3][3] = {{0}};
    pxform_c(text(args, 0).c_str(), text(args, 1).c_str(), number(args, 2), r);
    // Flattened row by row: i = 5 reads r[1][2], matching the nine recorded numbers.
    for (int i = 0; i < 9; ++i) nums.push_back(r[i / 3][i % 3]);
    haveNums = true;
  } else {
    return "unknown call " + call;
  }
  // The outputs of the call that signals an error are unspecified.
  if (!wasFailed && failed_c() && call != "failed" && call != "getmsg") return "";
  std::ostringstream why;
  why.precision(17);
  if (haveStr) {
    const std::string want = text(res, 0);
    if (str != want) why << call << " gave '" << str << "', want '" << want << "'";
  } else if (haveNums) {
    for (size_t i = 0; i < nums.size(); ++i) {
      // The toolkit records failed as a JSON boolean, mapped here to 1 or 0.
      const double want = call == "failed" ? (cJSON_IsTrue(cJSON_GetArrayItem(res, int(i))) ? 1.0 : 0.0)
                                           : number(res, int(i));
      // Allowed error is the larger of 1e-6 absolute and 1e-12 relative, e.g. 1e-4 for a value of
      // 1e8; the negated form also counts a NaN as a mismatch.
      if (!(std::fabs(nums[i] - want) <= std::max(1e-6, 1e-12 * std::fabs(want))))
        why << call << " value " << i << " is " << nums[i] << ", want " << want << "; ";
    }
  }
  return why.str();
}

TEST(ErrorSequences, MatchTheToolkit) {
  std::string json = mt_test::readWholeFile(mt_test::dataPath("reference/errors.json"));
  cJSON* root = cJSON_Parse(json.c_str());
  ASSERT_TRUE(root);
  const cJSON* seqs = cJSON_GetObjectItem(root, "sequences");
  const cJSON* seq = nullptr;
  cJSON_ArrayForEach(seq, seqs) {
    const std::string name = cJSON_GetObjectItem(seq, "name")->valuestring;
    SCOPED_TRACE(name);
    // Each sequence gets its own directory and a fresh toolkit so error settings and loaded
    // kernels from one sequence cannot leak into the next.
    mt_test::tempDir tmp("spice-errors");
    freshToolkit();
    // Sequences named with other_directory run from the kernels directory, so their relative
    // kernel paths resolve one level higher.
    const bool parent = name.find("other_directory") != std::string::npos;
    Chdir cd(mt_test::dataPath(parent ? "kernels" : "kernels/generic"));
    ASSERT_TRUE(cd.ok());
    const cJSON* step = nullptr;
    int i = 0;
    cJSON_ArrayForEach(step, cJSON_GetObjectItem(seq, "steps")) {
      const std::string why = runStep(step, tmp);
      EXPECT_EQ(why, "") << "step " << i;
      ++i;
    }
    const cJSON* log = cJSON_GetObjectItem(seq, "log_text");
    if (cJSON_IsString(log)) {
      std::string want = log->valuestring;
      const std::string tk = "Toolkit version: N0067";
      // The recorded version text in the expected log is replaced with this build's version before
      // the byte-for-byte comparison.
      for (size_t at; (at = want.find(tk)) != std::string::npos;)
        want.replace(at, tk.size(), std::string("Toolkit version: ") + spice::kToolkitVersion);
      const std::string file = cJSON_GetObjectItem(seq, "log_file")->valuestring;
      // The log file name is relative to the temporary directory, where the errdev redirection
      // above sent it.
      EXPECT_EQ(mt_test::readWholeFile(tmp / file), want);
    }
    freshToolkit();
  }
  cJSON_Delete(root);
}

}  // namespace
