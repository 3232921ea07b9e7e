// The kernel pool: the variables assigned by text kernels (leapseconds, PCK,
// frames, clocks, instruments, meta-kernels). Names are case-sensitive; every
// variable holds either numbers (stored as doubles) or strings, never both.
//
// Readers cache what they derive from the pool by generation(): it grows by
// one on every change (assignment, load, clear), so a cached value is current
// while the generation it was built from equals generation().
#pragma once
#include <cstdint>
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
};

// Parses the data blocks of a text kernel (the whole file contents). On a
// syntax error returns false, sets err to a message naming the line (the
// caller prefixes the file name) and leaves assignments holding those read
// before the error. CR LF line ends are accepted.
bool parseTextKernel(const std::string& text, std::vector<Assignment>& assignments,
                     std::string& err);

// Reads a number as text kernels write it (optional sign, D or E exponent)
// to the same bits as the toolkit, which does not always round to nearest.
bool parseKernelNumber(const std::string& token, double& value);

// Applies assignments to the pool in order. A "+=" of a type other than the
// variable's is refused: returns false with err set (earlier ones stay applied).
bool apply(const std::vector<Assignment>& assignments, std::string& err);

}  // namespace pool
}  // namespace spice
