// Reader of the reference files in tests/data/reference (what the original
// toolkit returned for a list of calls), for table-driven tests.
#pragma once
#include <string>
#include <vector>

namespace mt_test {

// One argument of a call: a string, a number, or an array of numbers.
struct RefValue {
  enum Kind { Number, Text, Array } kind = Number;
  double number = 0;
  std::string text;
  std::vector<double> array;
};

struct RefCase {
  size_t index = 0;                 // position in the file's case list
  std::string call;                 // "pxform", "spkpos", "str2et", ...
  std::vector<RefValue> args;
  std::vector<double> result;       // numeric results
  std::vector<std::string> resultText;  // text results
  std::string errorShort, errorLong, note;  // errorShort empty: no error
};

struct RefSet {
  std::string set, setDir, metaKernel;
  std::vector<std::string> kernels;  // relative to setDir, in load order
  std::vector<RefCase> cases;
};

// Reads a reference file (format "spice-reference/1"). False with err set
// when the file is missing or malformed.
bool loadReferenceSet(const std::string& path, RefSet& out, std::string& err);

}  // namespace mt_test
