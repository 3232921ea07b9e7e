// The toolkit's error state: the failure flag, the short, long and explanation
// messages, the error action (erract_c), the output device (errdev_c) and the
// message parts written there (errprt_c).
//
// Internal code signals with setError(); the C calls in spice_api.cpp check
// returnNow() on entry. A CallScope names the C call (and the modules under it)
// for the traceback written to the error device.
#pragma once
#include <string>

namespace spice {

enum class ErrorAction { Default, Abort, Report, Return, Ignore };

// Signals an error. shortMsg is the toolkit's short message, e.g.
// "SPICE(NOSUCHFILE)"; longMsg names the file, body, frame or time concerned;
// trace lists the modules below the current call, e.g. "SPKEZP --> SPKGPS".
// Under RETURN, a second error while failed keeps the first message and is not
// written; under REPORT the new message replaces the old one and is written;
// under IGNORE nothing is recorded; under ABORT/DEFAULT the message is written
// and the process exits with status 1 (the toolkit's behaviour).
void setError(const std::string& shortMsg, const std::string& longMsg,
              const std::string& trace = "");

// Signals the exception being handled as the toolkit's error: an allocation
// failure as SPICE(MALLOCFAILED), anything else as SPICE(BUG) with its text.
// Called from the catch block around every C call, so that no exception
// leaves the toolkit.
void signalCaughtException();

// True while an error is signalled and not yet reset.
bool failed();
// Clears the failure flag and the messages.
void resetError();
// True when a call must return at once: RETURN action and failed.
bool returnNow();

ErrorAction errorAction();
void setErrorAction(ErrorAction a);

const std::string& shortMessage();
const std::string& longMessage();
// The toolkit's fixed explanation of a short message ("" when it has none).
std::string explainShortMessage(const std::string& shortMsg);

// Output device: "SCREEN", "NULL" or a file name (appended to; a regular file
// only, opened without waiting).
const std::string& errorDevice();
void setErrorDevice(const std::string& dev);

// Message parts written to the device: bit set of the values below.
enum ErrorPart { PartShort = 1, PartLong = 2, PartExplain = 4, PartTraceback = 8, PartDefault = 16 };
int errorParts();
void setErrorParts(int parts);

// A number as the toolkit writes it into a long message: 14 significant
// digits in E format ("-4.1515841825999E+08"). The digits are those of the
// number scaled into [1, 10) by a power of ten and then rounded at its 14th
// digit, so a value just below a half in the 15th digit may round up.
std::string messageNumber(double v);

// A text as the toolkit writes it into a long message: without its leading
// and trailing blanks (spaces; other characters are kept), and a single blank
// when nothing is left.
std::string messageText(const std::string& s);

// Formats the text the toolkit writes to the device for one error (exposed for tests).
std::string formatErrorReport(const std::string& shortMsg, const std::string& longMsg,
                              const std::string& trace, int parts);

// Names the C call being made, e.g. CallScope s("spkpos_c --> SPKPOS").
// Nested scopes are not stacked: the outermost one names the call.
class CallScope {
 public:
  explicit CallScope(const char* name);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  bool outer_;
};

// The toolkit's check of a C string argument named `name`: false after
// signalling SPICE(NULLPOINTER) for a null pointer or SPICE(EMPTYSTRING) for
// a string of length zero.
bool checkInString(const char* s, const char* name);

// Copies s into a C buffer of len bytes (len counts the terminating NUL);
// nothing is written when out is null or len < 1.
void copyOut(const std::string& s, int len, char* out);

}  // namespace spice
