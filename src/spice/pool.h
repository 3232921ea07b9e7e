// The kernel pool: the variables assigned by text kernels (leapseconds, PCK,
// frames, clocks, instruments, meta-kernels). Names are case-sensitive; every
// variable holds either numbers (stored as doubles) or strings, never both.
//
// Readers cache what they derive from the pool by generation(): it grows by
// one on every change (assignment, load, clear), so a cached value is current
// while the generation it was built from equals generation().
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace spice {
namespace pool {

// ---- Reading ---------------------------------------------------------------
bool exists(const std::string& name);
// True when name holds numbers.
bool isNumeric(const std::string& name);
// Values of name, or null when absent or of the other type. The pointer is
// valid until the next change of the pool.
const std::vector<double>* doubles(const std::string& name);
const std::vector<std::string>* strings(const std::string& name);
// Copying forms: false (out untouched) when absent or of the other type.
bool getDoubles(const std::string& name, std::vector<double>& out);
// Numbers rounded to the nearest integer (as the toolkit's gipool).
bool getInts(const std::string& name, std::vector<int>& out);
bool getStrings(const std::string& name, std::vector<std::string>& out);
// First value only: false when absent, empty or of the other type.
bool getDouble(const std::string& name, double& out);
bool getInt(const std::string& name, int& out);
bool getString(const std::string& name, std::string& out);
// Names of all variables starting with prefix, in no set order.
std::vector<std::string> namesWithPrefix(const std::string& prefix);

// Change counter (see above).
std::uint64_t generation();

// ---- Writing ---------------------------------------------------------------
void putDoubles(const std::string& name, const std::vector<double>& values);
void putStrings(const std::string& name, const std::vector<std::string>& values);
void remove(const std::string& name);
void clear();

// One assignment read from a text kernel, in file order.
struct Assignment {
  std::string name;
  bool append = false;  // "+=" rather than "="
  bool numeric = true;
  std::vector<double> numbers;
  std::vector<std::string> texts;
  int line = 0;  // the line of the file where it starts
};

// What stopped the reading of a text kernel, in the toolkit's words: the
// short message (e.g. "SPICE(NUMBEREXPECTED)"), the long message naming the
// line and the file, and the variable whose assignment failed (the toolkit
// deletes it from the pool; "" when none).
struct KernelTextError {
  std::string shortMsg;
  std::string longMsg;
  std::string variable;
};

// Reads the data blocks of a text kernel (the whole file contents) as the
// toolkit reads them: line by line, each line cut to its first 132
// characters, tabs read as blanks, CR LF line ends accepted; a value list
// may run over several lines and what follows its ')' on that line is not
// read; strings keep at most 80 characters, trailing blanks dropped, a
// doubled quote reads as one; names are what precedes "=" or "+=" (any
// printing characters), cut to 32 characters. On an error returns false
// with err set (messages name `file`) and assignments holding those read
// before it: the toolkit keeps them in the pool. A name longer than 32
// characters is the one error after which its (cut) assignment is kept.
// Errors: SPICE(BADVARASSIGN) (no "=" or "+=", no value after it),
// SPICE(NUMBEREXPECTED), SPICE(BADTIMESPEC) (a bad "@" date or a lone "@"),
// SPICE(TYPEMISMATCH) (numbers and strings in one variable, an empty
// string), SPICE(BADVARNAME).
// The values of all the text kernels are bounded as in the toolkit (400000
// numbers, 15000 strings, counting those in the pool): SPICE(KERNELPOOLFULL)
// names the limit.
bool parseTextKernel(const std::string& text, const std::string& file,
                     std::vector<Assignment>& assignments, KernelTextError& err);
// The same, reading an open file from its current position: only one line is
// held at a time, so the file's size costs no memory.
bool parseTextKernel(std::FILE* f, const std::string& file, std::vector<Assignment>& assignments,
                     KernelTextError& err);

// Reads a number as text kernels write it to the same bits as the toolkit,
// which does not always round to nearest: [sign] [digits] [. [digits]]
// [E|D|e|d [sign] [digits]]; a missing mantissa reads as 1 ("E5"), a missing
// exponent as 0 ("1.0E+"). On failure `why` (when given) holds the toolkit's
// reason, marking the offending character: "1[_]000".
bool readKernelNumber(const std::string& token, double& value, std::string* why);
bool parseKernelNumber(const std::string& token, double& value);

// The toolkit's message for a value of the other type given to a variable.
std::string mismatchMessage(const std::string& name, bool variableNumeric, int line,
                            const std::string& file);

// Applies assignments to the pool in order. A "+=" of a type other than the
// variable's stops there: SPICE(TYPEMISMATCH) in err, the variable deleted,
// the earlier assignments applied.
bool apply(const std::vector<Assignment>& assignments, const std::string& file,
           KernelTextError& err);

}  // namespace pool
}  // namespace spice
