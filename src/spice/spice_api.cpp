// The C calls of spice.h: argument checks, the error action on entry, and
// the hand-over to the C++ pieces of this folder.
#include "spice/spice.h"

#include <cctype>
#include <cstring>
#include <string>

#include "spice/bodies.h"
#include "spice/errors.h"
#include "spice/frames.h"
#include "spice/kernels.h"
#include "spice/rotation.h"
#include "spice/spk.h"
#include "spice/time_convert.h"
#include "spice/version.h"

using namespace spice;

namespace {

std::string upperTrim(const char* s) {
  std::string r;
  if (!s) return r;
  size_t b = 0, e = std::strlen(s);
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  for (size_t i = b; i < e; ++i) r += char(std::toupper(static_cast<unsigned char>(s[i])));
  return r;
}

// The toolkit's checks of a C string argument.
bool checkInString(const char* s, const char* name) {
  if (!s) {
    setError("SPICE(NULLPOINTER)", std::string("Pointer \"") + name + "\" is null.");
    return false;
  }
  if (!*s) {
    setError("SPICE(EMPTYSTRING)", std::string("String \"") + name +
                                       "\" has length zero.");
    return false;
  }
  return true;
}
bool checkOutString(char* s, int len, const char* name) {
  if (!s) {
    setError("SPICE(NULLPOINTER)", std::string("Pointer \"") + name + "\" is null.");
    return false;
  }
  if (len < 2) {
    setError("SPICE(STRINGTOOSHORT)", std::string("String \"") + name + "\" has length " +
                                          std::to_string(len) + "; must be >= 2.");
    return false;
  }
  return true;
}

}  // namespace

// ---- Kernels ---------------------------------------------------------------
void furnsh_c(const char* file) try {
  CallScope scope("furnsh_c --> FURNSH");
  if (returnNow() || !checkInString(file, "file")) return;
  loadKernel(file);
} catch (...) {
  signalCaughtException();
}

void unload_c(const char* file) try {
  CallScope scope("unload_c --> UNLOAD");
  if (returnNow() || !checkInString(file, "file")) return;
  unloadKernel(file);
} catch (...) {
  signalCaughtException();
}

// ---- Errors ----------------------------------------------------------------
void erract_c(const char* op, int actlen, char* action) try {
  CallScope scope("erract_c --> ERRACT");
  const std::string o = upperTrim(op);
  if (o == "GET") {
    static const char* kNames[] = {"DEFAULT", "ABORT", "REPORT", "RETURN", "IGNORE"};
    copyOut(kNames[int(errorAction())], actlen, action);
  } else if (o == "SET") {
    const std::string a = upperTrim(action);
    if (a == "DEFAULT") setErrorAction(ErrorAction::Default);
    else if (a == "ABORT") setErrorAction(ErrorAction::Abort);
    else if (a == "REPORT") setErrorAction(ErrorAction::Report);
    else if (a == "RETURN") setErrorAction(ErrorAction::Return);
    else if (a == "IGNORE") setErrorAction(ErrorAction::Ignore);
    else setError("SPICE(INVALIDACTION)", "ERRACT: An invalid value of ACTION was supplied.  The value was:  " + a);
  } else {
    setError("SPICE(INVALIDOPERATION)", "ERRACT: An invalid value of OP was supplied.  The value was:  " + o);
  }
} catch (...) {
  signalCaughtException();
}

void errdev_c(const char* op, int devlen, char* device) try {
  CallScope scope("errdev_c --> ERRDEV");
  const std::string o = upperTrim(op);
  if (o == "GET") {
    copyOut(errorDevice(), devlen, device);
  } else if (o == "SET") {
    std::string d = device ? device : "";
    while (!d.empty() && d.back() == ' ') d.pop_back();
    while (!d.empty() && d.front() == ' ') d.erase(d.begin());
    const std::string u = upperTrim(device);
    if (u == "SCREEN" || u == "NULL") d = u;
    setErrorDevice(d);
  } else {
    setError("SPICE(INVALIDOPERATION)", "ERRDEV: An invalid value of OP was supplied.  The value was:  " + o);
  }
} catch (...) {
  signalCaughtException();
}

void errprt_c(const char* op, int lislen, char* list) try {
  CallScope scope("errprt_c --> ERRPRT");
  const std::string o = upperTrim(op);
  static const char* kNames[] = {"SHORT", "LONG", "EXPLAIN", "TRACEBACK", "DEFAULT"};
  if (o == "GET") {
    std::string s;
    for (int i = 0; i < 5; ++i)
      if (errorParts() & (1 << i)) s += (s.empty() ? "" : ", ") + std::string(kNames[i]);
    copyOut(s, lislen, list);
  } else if (o == "SET") {
    int parts = errorParts();
    std::string l = upperTrim(list);
    size_t i = 0;
    while (i <= l.size()) {
      size_t j = l.find_first_of(", ", i);
      if (j == std::string::npos) j = l.size();
      std::string w = l.substr(i, j - i);
      i = j + 1;
      if (w.empty()) continue;
      if (w == "ALL") parts = 31;
      else if (w == "NONE") parts = 0;
      else
        for (int k = 0; k < 5; ++k)
          if (w == kNames[k]) parts |= 1 << k;
    }
    setErrorParts(parts);
  } else {
    setError("SPICE(INVALIDOPERATION)", "ERRPRT: An invalid value of OP was supplied.  The value was:  " + o);
  }
} catch (...) {
  signalCaughtException();
}

int failed_c(void) { return failed() ? 1 : 0; }

void getmsg_c(const char* option, int msglen, char* msg) try {
  const std::string o = upperTrim(option);
  if (o == "SHORT") copyOut(shortMessage(), msglen, msg);
  else if (o == "LONG") copyOut(longMessage(), msglen, msg);
  else if (o == "EXPLAIN") copyOut(explainShortMessage(shortMessage()), msglen, msg);
  else {
    CallScope scope("getmsg_c --> GETMSG");
    setError("SPICE(INVALIDMSGTYPE)", "The option \"" + o + "\" is not one of SHORT, EXPLAIN, LONG.");
  }
} catch (...) {
  signalCaughtException();
}

void reset_c(void) { resetError(); }

// ---- Time ------------------------------------------------------------------
void str2et_c(const char* str, double* et) try {
  CallScope scope("str2et_c --> STR2ET");
  if (returnNow() || !checkInString(str, "str") || !et) return;
  double v;
  if (textToEt(str, v)) *et = v;
} catch (...) {
  signalCaughtException();
}

void et2utc_c(double et, const char* format, int prec, int utclen, char* utcstr) try {
  CallScope scope("et2utc_c --> ET2UTC");
  if (returnNow() || !checkInString(format, "format") || !checkOutString(utcstr, utclen, "utcstr"))
    return;
  std::string s;
  if (etToUtcText(et, format, prec, s)) copyOut(s, utclen, utcstr);
  else copyOut("", utclen, utcstr);
} catch (...) {
  signalCaughtException();
}

void timout_c(double et, const char* pictur, int outlen, char* output) try {
  CallScope scope("timout_c --> TIMOUT");
  if (returnNow() || !checkInString(pictur, "pictur") || !checkOutString(output, outlen, "output"))
    return;
  std::string s;
  if (etToPicture(et, pictur, s)) copyOut(s, outlen, output);
  else copyOut("", outlen, output);
} catch (...) {
  signalCaughtException();
}

// ---- Positions and frames --------------------------------------------------
void spkpos_c(const char* targ, double et, const char* ref, const char* abcorr, const char* obs,
              double ptarg[3], double* lt) try {
  CallScope scope("spkpos_c --> SPKPOS");
  // While an error is signalled (under REPORT too) no position comes back.
  if (failed() || !checkInString(targ, "targ") || !checkInString(ref, "ref") ||
      !checkInString(abcorr, "abcorr") || !checkInString(obs, "obs") || !ptarg || !lt)
    return;
  double p[3], l;
  if (positionByName(targ, et, ref, abcorr, obs, p, l)) {
    ptarg[0] = p[0];
    ptarg[1] = p[1];
    ptarg[2] = p[2];
    *lt = l;
  }
} catch (...) {
  signalCaughtException();
}

void pxform_c(const char* from, const char* to, double et, double rotate[3][3]) try {
  CallScope scope("pxform_c --> PXFORM");
  if (returnNow() || !checkInString(from, "from") || !checkInString(to, "to") || !rotate) return;
  double r[3][3];
  if (rotationByName(from, to, et, r)) std::memcpy(rotate, r, sizeof r);
} catch (...) {
  signalCaughtException();
}

void m2eul_c(const double r[3][3], int axis3, int axis2, int axis1, double* angle3,
             double* angle2, double* angle1) try {
  CallScope scope("m2eul_c --> M2EUL");
  if (returnNow() || !r || !angle3 || !angle2 || !angle1) return;
  double a3, a2, a1;
  if (matrixToEuler(r, axis3, axis2, axis1, a3, a2, a1)) {
    *angle3 = a3;
    *angle2 = a2;
    *angle1 = a1;
  }
} catch (...) {
  signalCaughtException();
}

// ---- Version ---------------------------------------------------------------
const char* tkvrsn_c(const char* item) {
  if (upperTrim(item) == "TOOLKIT") return kToolkitVersion;
  return "No version found.";
}
