/*
 * Keeps one process-wide error state, reached only through state(), and turns each signalled error
 * into a written report. setError records the messages and builds the text with formatErrorReport:
 * the long message is wrapped by wrap80, and the traceback is headed by the call a CallScope
 * named. writeReport then prints the text to stdout, drops it, or appends it to a regular file,
 * keeping in reportProblem why an append failed. The error action decides whether a signal is
 * ignored, kept, replaced or ends the process.
 */
#include "spice/errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "spice/spice.h"
#include "spice/version.h"

namespace spice {

// ---- State -----------------------------------------------------------------
namespace {
struct ErrorState {
  bool failed = false;
  std::string shortMsg;
  std::string longMsg;
  ErrorAction action = ErrorAction::Default;
  std::string device = "SCREEN";
  int parts = PartShort | PartLong | PartExplain | PartTraceback | PartDefault;
  // Stores the pointer handed to the outermost CallScope, not a copy, so that name must stay valid
  // while the scope lives; null while no call is in progress.
  const char* call = nullptr;  // the C call in progress
  std::string reportProblem;   // why the last report missed the device ("" when written)
};
ErrorState& state() {
  static ErrorState s;
  return s;
}

// Eighty '=' characters: the line that opens and closes every report.
const std::string kRule(80, '=');

// Greedy word wrap to lines of at most 79 characters, as the toolkit writes
// long messages; a word longer than a line is cut into lines. Linear in the
// length of the text, whatever its words.
std::string wrap80(const std::string& text) {
  const size_t kWidth = 79;
  std::string out;
  // Room for the text, one newline per full 79-character line, and the final newline.
  out.reserve(text.size() + text.size() / kWidth + 2);
  size_t lineLength = 0;  // characters on the line being built (0: none yet)
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && text[i] == ' ') ++i;
    size_t j = i;
    while (j < n && text[j] != ' ') ++j;
    // Reached only when the rest of the text is blanks, so trailing blanks add nothing; empty or
    // all-blank text gives an empty result.
    if (j == i) break;
    // Trace for a 100-character word at the start: 79 characters and a newline, then the last 21
    // characters open a fresh line that later words may join.
    size_t w = i;
    while (j - w > kWidth) {  // a word longer than the line is cut
      if (lineLength) out += '\n';
      out.append(text, w, kWidth);
      out += '\n';
      lineLength = 0;
      w += kWidth;
    }
    const size_t len = j - w;
    // A word joins the current line when it and one separating blank still fit in 79 characters;
    // otherwise it opens a new line.
    if (lineLength && lineLength + 1 + len <= kWidth) {
      out += ' ';
      out.append(text, w, len);
      lineLength += 1 + len;
    } else {
      if (lineLength) out += '\n';
      out.append(text, w, len);
      lineLength = len;
    }
    i = j;
  }
  // Every non-empty result ends in a newline.
  if (lineLength) out += '\n';
  return out;
}

void writeReport(const std::string& text) {
  ErrorState& s = state();
  // A NULL or SCREEN device leaves reportProblem as it was; it is cleared only before a file is
  // tried.
  if (s.device == "NULL") return;
  if (s.device == "SCREEN") {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return;
  }
  s.reportProblem.clear();
  // Without waiting (a pipe with no reader would block the open), and only
  // into a regular file.
  const int fd = ::open(s.device.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  struct stat st = {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // ENXIO: a pipe without a reader, or a device without its driver.
    s.reportProblem = fd < 0 && errno != ENXIO ? std::strerror(errno) : "not a regular file";
    if (fd >= 0) ::close(fd);
    return;
  }
  size_t done = 0;
  // write may take only part of the text, so the loop continues from where it stopped, retries
  // after a signal interruption, and gives up on an error or a zero-byte write.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      s.reportProblem = n < 0 ? std::strerror(errno) : "nothing written";
      break;
    }
    done += static_cast<size_t>(n);
  }
  // A close failure is kept only when no write problem was recorded, so the first cause is the one
  // reported.
  if (::close(fd) != 0 && s.reportProblem.empty()) s.reportProblem = std::strerror(errno);
}
}  // namespace

// ---- Signalling ------------------------------------------------------------
std::string formatErrorReport(const std::string& shortMsg, const std::string& longMsg,
                              const std::string& trace, int parts) {
  std::string t = " \n" + kRule + "\n \n";
  t += std::string("Toolkit version: ") + kToolkitVersion + "\n \n";
  // With both parts on, the heading reads 'SPICE(X) -- explanation'; with only the explanation
  // part, the explanation alone; a message with no known explanation leaves 'SPICE(X) --'.
  if (parts & (PartShort | PartExplain)) {
    std::string head;
    if (parts & PartShort) head = shortMsg + " --";
    std::string ex = (parts & PartExplain) ? explainShortMessage(shortMsg) : "";
    if (!ex.empty()) head += (head.empty() ? "" : " ") + ex;
    if (!head.empty()) t += head + "\n \n";
  }
  if ((parts & PartLong) && !longMsg.empty()) t += wrap80(longMsg) + " \n";
  if ((parts & PartTraceback) && !trace.empty()) {
    t += "A traceback follows.  The name of the highest level module is first.\n";
    t += trace + "\n \n";
  }
  t += kRule + "\n";
  return t;
}

void setError(const std::string& shortMsg, const std::string& longMsg, const std::string& trace) {
  ErrorState& s = state();
  // Ignore records and writes nothing; under Return the first error stays until resetError clears
  // the flag.
  if (s.action == ErrorAction::Ignore) return;
  if (s.failed && s.action == ErrorAction::Return) return;
  s.failed = true;
  s.shortMsg = shortMsg;
  s.longMsg = longMsg;
  // The traceback starts at the call named by the outermost CallScope, e.g. 'spkpos_c --> SPKPOS
  // --> SPKEZP' when trace is 'SPKEZP'.
  std::string full = s.call ? s.call : "";
  if (!trace.empty()) full += (full.empty() ? "" : " --> ") + trace;
  writeReport(formatErrorReport(shortMsg, longMsg, full, s.parts));
  // Report and Return carry on after writing; Default and Abort end the process with status 1
  // right after the report.
  if (s.action == ErrorAction::Default || s.action == ErrorAction::Abort) std::exit(1);
}

bool failed() { return state().failed; }

const std::string& errorReportProblem() { return state().reportProblem; }

// Leaves the action, device, parts and the call name untouched.
void resetError() {
  ErrorState& s = state();
  s.failed = false;
  s.shortMsg.clear();
  s.longMsg.clear();
}

bool returnNow() { return state().failed && state().action == ErrorAction::Return; }

ErrorAction errorAction() { return state().action; }
void setErrorAction(ErrorAction a) { state().action = a; }
const std::string& shortMessage() { return state().shortMsg; }
const std::string& longMessage() { return state().longMsg; }

std::string explainShortMessage(const std::string& m) {
  struct Entry { const char* shortMsg; const char* text; };
  static const Entry kTable[] = {
      {"SPICE(INVALIDTIMEFORMAT)", "Specification of Time String Format Was Not Recognized"},
      {"SPICE(ZERORADIUS)", "Invalid Radius--Equatorial or Polar Radius is Zero"},
  };
  // A linear search of the short table; any message not in it explains as empty.
  for (const Entry& e : kTable)
    if (m == e.shortMsg) return e.text;
  return "";
}

const std::string& errorDevice() { return state().device; }
void setErrorDevice(const std::string& dev) { state().device = dev; }
int errorParts() { return state().parts; }
void setErrorParts(int parts) { state().parts = parts; }

// ---- Call scope --------------------------------------------------------------
CallScope::CallScope(const char* name) : outer_(state().call == nullptr) {
  // Only a scope opened while no call is named takes the name; nested scopes leave it alone, and
  // so do their destructors.
  if (outer_) state().call = name;
}
CallScope::~CallScope() {
  if (outer_) state().call = nullptr;
}

bool checkInString(const char* s, const char* name) {
  if (!s) {
    setError("SPICE(NULLPOINTER)", std::string("Pointer \"") + name + "\" is null.");
    return false;
  }
  if (!*s) {
    setError("SPICE(EMPTYSTRING)", std::string("String \"") + name + "\" has length zero.");
    return false;
  }
  return true;
}

void copyOut(const std::string& s, int len, char* out) {
  if (!out || len < 1) return;
  // At most len - 1 bytes are copied and a NUL always ends the buffer: 'hello' with len 4 gives
  // 'hel'.
  size_t n = s.size() < size_t(len - 1) ? s.size() : size_t(len - 1);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

void signalCaughtException() {
  try {
    // Rethrows the exception being handled, so this must run inside a catch block; std::bad_alloc
    // is tried before std::exception because it derives from it.
    throw;
  } catch (const std::bad_alloc&) {
    setError("SPICE(MALLOCFAILED)", "There is not enough memory to complete the request.");
  } catch (const std::exception& e) {
    setError("SPICE(BUG)", std::string("An unexpected failure occurred: ") + e.what() + ".");
  } catch (...) {
    setError("SPICE(BUG)", "An unexpected failure occurred.");
  }
}

std::string messageText(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  // Empty or all-blank text becomes a single blank.
  if (first == std::string::npos) return " ";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string messageNumber(double v) {
  char buf[64];
  if (v == 0.0) return "0.0000000000000E+00";
  // Zero has a fixed text; non-finite values and extreme magnitudes go straight to printf, which
  // keeps the power of ten used by scaled within the range a double holds.
  if (!std::isfinite(v) || std::fabs(v) < 1e-300 || std::fabs(v) > 1e300) {
    std::snprintf(buf, sizeof buf, "%.13E", v);
    return buf;
  }
  const double x = std::fabs(v);
  // The factor 10^-e is parsed from text, which gives the double nearest that power.
  auto scaled = [x](int e) { return x * std::strtod(("1e" + std::to_string(-e)).c_str(), nullptr); };
  int e = int(std::floor(std::log10(x)));
  double y = scaled(e);
  // log10 can land one off near a power of ten, so the scaled value is moved back into [1, 10).
  if (y >= 10.0) y = scaled(++e);
  if (y < 1.0) y = scaled(--e);
  double n = std::floor(y * 1e13 + 0.5);
  // Rounding can carry into a fifteenth digit: 9.999999999999996 gives 1e14, which becomes
  // 10000000000000 with the exponent raised by one.
  if (n >= 1e14) {
    n = std::floor(n / 10.0 + 0.5);
    ++e;
  }
  const long long digits = (long long)n;
  // Example: 123.456 gives e = 2 and n = 12345600000000, written as '1.2345600000000E+02'.
  std::snprintf(buf, sizeof buf, "%s%lld.%013lldE%c%02d", v < 0 ? "-" : "", digits / 10000000000000LL,
                digits % 10000000000000LL, e < 0 ? '-' : '+', e < 0 ? -e : e);
  return buf;
}

}  // namespace spice
