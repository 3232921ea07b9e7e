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
#include "spice/pool.h"
#include "spice/rotation.h"
#include "spice/spk.h"
#include "spice/time_convert.h"
#include "spice/version.h"

using namespace spice;

namespace {

// Drops whitespace of any kind (tabs too, not only blanks) from both ends and upper-cases the
// rest, so "  get\t" becomes "GET". A null pointer gives the empty string, which matches no
// keyword. The casts to unsigned char keep bytes above 127 valid arguments for isspace and
// toupper.
std::string upperTrim(const char* s) {
  std::string r;
  if (!s) return r;
  size_t b = 0, e = std::strlen(s);
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  for (size_t i = b; i < e; ++i) r += char(std::toupper(static_cast<unsigned char>(s[i])));
  return r;
}

// An output string needs room for at least one character and its NUL, hence the minimum of 2. On
// failure it signals the error and returns false, and the caller then simply returns.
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
// A file or variable name as the toolkit takes it: trailing blanks dropped
// (leading ones stay part of the name).
std::string withoutTrailingBlanks(const char* file) {
  // Only ' ' is stripped, not tabs. A std::string is built straight from the pointer, so callers
  // pass it only after checkInString has accepted it.
  std::string name = file;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// Each entry point here has the same shape. The CallScope names the routine for the traceback,
// returnNow() can end the call before any work, the arguments are checked, and the
// function-try-block turns any C++ exception into a signalled error so that none crosses the C
// boundary.
void furnsh_c(const char* file) try {
  CallScope scope("furnsh_c --> FURNSH");
  if (returnNow() || !checkInString(file, "file")) return;
  const std::string name = withoutTrailingBlanks(file);
  // Trailing blanks are already gone, so this matches only an empty name, as left by "" or "   ".
  if (name.find_first_not_of(' ') == std::string::npos) {
    setError("SPICE(BLANKFILENAME)", "The file name is blank.");
    return;
  }
  loadKernel(name);
} catch (...) {
  signalCaughtException();
}

// Unlike furnsh_c there is no blank-name check; the stripped name goes to unloadKernel as it is.
void unload_c(const char* file) try {
  CallScope scope("unload_c --> UNLOAD");
  if (returnNow() || !checkInString(file, "file")) return;
  unloadKernel(withoutTrailingBlanks(file));
} catch (...) {
  signalCaughtException();
}

// ---- Errors ----------------------------------------------------------------
// While an error is signalled under RETURN the GET operations write nothing,
// as the toolkit's.
void erract_c(const char* op, int actlen, char* action) try {
  CallScope scope("erract_c --> ERRACT");
  // The op check and SET run without returnNow(), so the action can be changed while an error is
  // pending; only GET stops early.
  if (!checkInString(op, "op")) return;
  const std::string o = upperTrim(op);
  if (o == "GET") {
    if (returnNow()) return;
    static const char* kNames[] = {"DEFAULT", "ABORT", "REPORT", "RETURN", "IGNORE"};
    // The index is the integer value of ErrorAction, so this table's order has to follow the
    // enum's order.
    copyOut(kNames[int(errorAction())], actlen, action);
  } else if (o == "SET") {
    if (!checkInString(action, "action")) return;
    const std::string a = upperTrim(action);
    if (a == "DEFAULT") setErrorAction(ErrorAction::Default);
    else if (a == "ABORT") setErrorAction(ErrorAction::Abort);
    else if (a == "REPORT") setErrorAction(ErrorAction::Report);
    else if (a == "RETURN") setErrorAction(ErrorAction::Return);
    else if (a == "IGNORE") setErrorAction(ErrorAction::Ignore);
    else setError("SPICE(INVALIDACTION)", "ERRACT: An invalid value of ACTION was supplied.  The value was:  " + a);
  } else {
    // The message shows op after upperTrim, so it is upper-cased and trimmed.
    setError("SPICE(INVALIDOPERATION)", "ERRACT: An invalid value of OP was supplied.  The value was:  " + o);
  }
} catch (...) {
  signalCaughtException();
}

void errdev_c(const char* op, int devlen, char* device) try {
  CallScope scope("errdev_c --> ERRDEV");
  if (!checkInString(op, "op")) return;
  const std::string o = upperTrim(op);
  if (o == "GET") {
    if (returnNow()) return;
    copyOut(errorDevice(), devlen, device);
  } else if (o == "SET") {
    if (!checkInString(device, "device")) return;
    // Blanks are stripped from both ends and case is kept, except that SCREEN and NULL are
    // recognised in any case and stored upper-case: " screen " gives "SCREEN", " out.log " gives
    // "out.log".
    std::string d = device;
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

// The list of errprt_c: comma-separated words, acted on from the left (the
// first ten): SHORT, LONG, EXPLAIN, TRACEBACK switch one part on, ALL the
// four of them, DEFAULT all five (the default message too), NONE all off.
// A word it does not know is signalled, SPICE(INVALIDLISTITEM), once the
// others have been acted on.
void errprt_c(const char* op, int lislen, char* list) try {
  CallScope scope("errprt_c --> ERRPRT");
  if (!checkInString(op, "op")) return;
  const std::string o = upperTrim(op);
  static const char* kNames[] = {"SHORT", "LONG", "EXPLAIN", "TRACEBACK", "DEFAULT"};
  if (o == "GET") {
    if (returnNow()) return;
    std::string s;
    // Bit i of errorParts stands for kNames[i], and the words come out in this fixed order: bits 0
    // and 3 set give "SHORT, TRACEBACK".
    for (int i = 0; i < 5; ++i)
      if (errorParts() & (1 << i)) s += (s.empty() ? "" : ", ") + std::string(kNames[i]);
    copyOut(s, lislen, list);
  } else if (o == "SET") {
    if (!checkInString(list, "list")) return;
    // SET starts from the current parts, so single words add to what is already on.
    int parts = errorParts();
    const std::string l = list;
    std::string unknown;
    size_t i = 0;
    // The test i <= l.size() lets the item after a final comma be read, empty. For "short,,long"
    // the items are "SHORT", "", "LONG", and the empty one is skipped. After the last item i is
    // size+1, which ends the loop.
    for (int item = 0; item < 10 && i <= l.size(); ++item) {
      size_t j = l.find(',', i);
      if (j == std::string::npos) j = l.size();
      const std::string w = upperTrim(l.substr(i, j - i).c_str());
      i = j + 1;
      if (w.empty()) continue;
      // Order matters: "LONG, NONE" leaves nothing on, while "NONE, LONG" leaves LONG alone. ALL
      // keeps the DEFAULT bit as it was.
      if (w == "ALL") parts |= PartShort | PartLong | PartExplain | PartTraceback;
      else if (w == "DEFAULT") parts = PartShort | PartLong | PartExplain | PartTraceback | PartDefault;
      else if (w == "NONE") parts = 0;
      else {
        bool known = false;
        // Only the first four names can be switched on one by one; DEFAULT was handled above, as
        // bit 4 with the rest.
        for (int k = 0; k < 4; ++k)
          if (w == kNames[k]) parts |= 1 << k, known = true;
        // Only the first unknown word is kept for the message.
        if (!known && unknown.empty()) unknown = w;
      }
    }
    // The parts are stored even when an unknown word was found, before that word is signalled.
    setErrorParts(parts);
    if (!unknown.empty())
      setError("SPICE(INVALIDLISTITEM)",
               "ERRPRT: An invalid item was found in the list: " + unknown + ".");
  } else {
    setError("SPICE(INVALIDOPERATION)", "ERRPRT: An invalid value of OP was supplied.  The value was:  " + o);
  }
} catch (...) {
  signalCaughtException();
}

// Needs no CallScope and no try, as it only reads the error state.
int failed_c(void) { return failed() ? 1 : 0; }

void getmsg_c(const char* option, int msglen, char* msg) try {
  // There is no CallScope and no returnNow() here, so the messages can be read while an error is
  // pending. A null option trims to "" and falls to the error branch.
  const std::string o = upperTrim(option);
  if (o == "SHORT") copyOut(shortMessage(), msglen, msg);
  else if (o == "LONG") copyOut(longMessage(), msglen, msg);
  else if (o == "EXPLAIN") copyOut(explainShortMessage(shortMessage()), msglen, msg);
  else {
    // The scope is opened only here, so GETMSG appears in the traceback only when it signals.
    CallScope scope("getmsg_c --> GETMSG");
    setError("SPICE(INVALIDMSGTYPE)",
             "GETMSG: An invalid value of OPTION was input.  Valid choices are 'SHORT',       "
             "'EXPLAIN', or 'LONG'.  The value that was input was:  " + o);
  }
} catch (...) {
  signalCaughtException();
}

void reset_c(void) { resetError(); }

// ---- Time ------------------------------------------------------------------
void str2et_c(const char* str, double* et) try {
  CallScope scope("str2et_c --> STR2ET");
  // A null et returns without signalling anything.
  if (returnNow() || !checkInString(str, "str") || !et) return;
  // textToEt starts from the caller's *et, and its result is not tested: whatever it leaves in v
  // is written back.
  double v = *et;
  textToEt(str, v);
  *et = v;
} catch (...) {
  signalCaughtException();
}

namespace {
// A time text cut to the room of a C string of `len` characters (its NUL
// included), then without the blanks that end it, as the toolkit returns it.
std::string cutForOutput(std::string s, int len) {
  // len below 1 means no cut. Example: "2000 JAN 01" with len 10 keeps 9 characters, "2000 JAN ",
  // then loses the trailing blank to give "2000 JAN".
  if (len >= 1 && s.size() > size_t(len - 1)) s.resize(size_t(len - 1));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
}  // namespace

void et2utc_c(double et, const char* format, int prec, int utclen, char* utcstr) try {
  CallScope scope("et2utc_c --> ET2UTC");
  if (returnNow() || !checkInString(format, "format") || !checkOutString(utcstr, utclen, "utcstr"))
    return;
  std::string s;
  // On failure the output is set to the empty string, so no earlier text is left in the caller's
  // buffer.
  if (etToUtcText(et, format, prec, s)) copyOut(cutForOutput(s, utclen), utclen, utcstr);
  else copyOut("", utclen, utcstr);
} catch (...) {
  signalCaughtException();
}

void timout_c(double et, const char* pictur, int outlen, char* output) try {
  CallScope scope("timout_c --> TIMOUT");
  if (returnNow() || !checkInString(pictur, "pictur") || !checkOutString(output, outlen, "output"))
    return;
  std::string s;
  if (etToPicture(et, pictur, s)) copyOut(cutForOutput(s, outlen), outlen, output);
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
  // The results land in locals and are copied out only on success, so ptarg and lt keep their
  // earlier values when positionByName fails.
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
  // sizeof r covers all nine doubles; rotate is left untouched when the lookup fails.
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

// ---- Kernel pool -------------------------------------------------------------
// gdpool_c / gcpool_c: values start..start+room-1 of a numeric / string
// variable (start below 0 counts as 0; past the end, n = 0 and found true).
// Outputs are written only when the variable exists with that type. The
// name's trailing blanks are not part of it, as in the toolkit.
namespace {

// room below 1 signals SPICE(BADARRAYSIZE) and returns false.
bool checkRoom(int room) {
  if (room >= 1) return true;
  setError("SPICE(BADARRAYSIZE)", "The output array size, ROOM, was " + std::to_string(room) +
                                      ". It must be at least 1.");
  return false;
}

}  // namespace

void gdpool_c(const char* name, int start, int room, int* n, double* values, int* found) try {
  CallScope scope("gdpool_c --> GDPOOL");
  if (returnNow() || !checkInString(name, "name") || !n || !values || !found) return;
  *found = 0;
  // found is already 0 when the room check fails, and n is still untouched.
  if (!checkRoom(room)) return;
  const std::vector<double>* v = pool::doubles(withoutTrailingBlanks(name));
  if (!v) return;
  const size_t first = size_t(start < 0 ? 0 : start);
  int count = 0;
  // Example: with 5 values, start 3 and room 4, values[0] and values[1] get v[3] and v[4], and n
  // is 2.
  for (size_t i = first; i < v->size() && count < room; ++i) values[count++] = (*v)[i];
  *n = count;
  *found = 1;
} catch (...) {
  signalCaughtException();
}

void gcpool_c(const char* name, int start, int room, int lenout, int* n, void* cvals, int* found) try {
  CallScope scope("gcpool_c --> GCPOOL");
  if (returnNow() || !checkInString(name, "name") || !n || !found) return;
  // cvals is checked before found is written, so a bad cvals leaves found as it was.
  if (!checkOutString(static_cast<char*>(cvals), lenout, "cvals")) return;
  *found = 0;
  if (!checkRoom(room)) return;
  const std::vector<std::string>* v = pool::strings(withoutTrailingBlanks(name));
  if (!v) return;
  const size_t first = size_t(start < 0 ? 0 : start);
  int count = 0;
  for (size_t i = first; i < v->size() && count < room; ++i)
    copyOut((*v)[i], lenout, static_cast<char*>(cvals) + size_t(count++) * size_t(lenout));
  *n = count;
  *found = 1;
} catch (...) {
  signalCaughtException();
}

void dtpool_c(const char* name, int* found, int* n, char type[1]) try {
  CallScope scope("dtpool_c --> DTPOOL");
  if (returnNow() || !checkInString(name, "name") || !found || !n || !type) return;
  // The numeric pool is searched first, so a name present in both pools reports 'N'.
  if (const std::vector<double>* d = pool::doubles(withoutTrailingBlanks(name))) {
    *found = 1, *n = int(d->size()), type[0] = 'N';
  } else if (const std::vector<std::string>* c = pool::strings(withoutTrailingBlanks(name))) {
    *found = 1, *n = int(c->size()), type[0] = 'C';
  } else {
    *found = 0, *n = 0, type[0] = 'X';
  }
} catch (...) {
  signalCaughtException();
}

// ---- Frame names and attributes ---------------------------------------------
void namfrm_c(const char* frname, int* frcode) try {
  CallScope scope("namfrm_c --> NAMFRM");
  if (returnNow() || !checkInString(frname, "frname") || !frcode) return;
  // An unknown name gives 0 and nothing is signalled here.
  int id = 0;
  *frcode = frameNameToId(frname, id) ? id : 0;
} catch (...) {
  signalCaughtException();
}

void frmnam_c(int frcode, int frnlen, char* frname) try {
  CallScope scope("frmnam_c --> FRMNAM");
  if (returnNow() || !checkOutString(frname, frnlen, "frname")) return;
  FrameInfo info;
  // An unknown code gives the empty string.
  copyOut(frameInfo(frcode, info) ? info.name : std::string(), frnlen, frname);
} catch (...) {
  signalCaughtException();
}

void frinfo_c(int frcode, int* cent, int* frclss, int* clssid, int* found) try {
  CallScope scope("frinfo_c --> FRINFO");
  if (returnNow() || !cent || !frclss || !clssid || !found) return;
  FrameInfo info;
  *found = frameInfo(frcode, info) ? 1 : 0;
  // cent, frclss and clssid are written only when the frame is found.
  if (*found) *cent = info.center, *frclss = info.frameClass, *clssid = info.classId;
} catch (...) {
  signalCaughtException();
}

// ---- Version ---------------------------------------------------------------
const char* tkvrsn_c(const char* item) {
  // No error handling at all: any other item, or a null one (which trims to ""), gets the fixed
  // text below.
  if (upperTrim(item) == "TOOLKIT") return kToolkitVersion;
  return "No version found.";
}
