#include "spice/pool.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "spice/time_parse.h"

namespace spice {
namespace pool {

// ---- Storage ---------------------------------------------------------------
namespace {
struct Variable {
  bool numeric = true;
  std::vector<double> numbers;
  std::vector<std::string> texts;
};
struct Pool {
  std::unordered_map<std::string, Variable> vars;
  std::uint64_t generation = 1;
};
Pool& thePool() {
  static Pool p;
  return p;
}
const Variable* find(const std::string& name) {
  const Pool& p = thePool();
  auto it = p.vars.find(name);
  return it == p.vars.end() ? nullptr : &it->second;
}
}  // namespace

bool exists(const std::string& name) { return find(name) != nullptr; }
bool isNumeric(const std::string& name) {
  const Variable* v = find(name);
  return v && v->numeric;
}
const std::vector<double>* doubles(const std::string& name) {
  const Variable* v = find(name);
  return v && v->numeric ? &v->numbers : nullptr;
}
const std::vector<std::string>* strings(const std::string& name) {
  const Variable* v = find(name);
  return v && !v->numeric ? &v->texts : nullptr;
}
bool getDoubles(const std::string& name, std::vector<double>& out) {
  const std::vector<double>* d = doubles(name);
  if (!d) return false;
  out = *d;
  return true;
}
bool getInts(const std::string& name, std::vector<int>& out) {
  const std::vector<double>* d = doubles(name);
  if (!d) return false;
  out.clear();
  for (double x : *d) {
    double r = std::round(x);
    if (r > 2147483647.0) r = 2147483647.0;
    if (r < -2147483648.0) r = -2147483648.0;
    out.push_back(int(r));
  }
  return true;
}
bool getStrings(const std::string& name, std::vector<std::string>& out) {
  const std::vector<std::string>* s = strings(name);
  if (!s) return false;
  out = *s;
  return true;
}
bool getDouble(const std::string& name, double& out) {
  const std::vector<double>* d = doubles(name);
  if (!d || d->empty()) return false;
  out = (*d)[0];
  return true;
}
bool getInt(const std::string& name, int& out) {
  std::vector<int> v;
  if (!getInts(name, v) || v.empty()) return false;
  out = v[0];
  return true;
}
bool getString(const std::string& name, std::string& out) {
  const std::vector<std::string>* s = strings(name);
  if (!s || s->empty()) return false;
  out = (*s)[0];
  return true;
}
std::vector<std::string> namesWithPrefix(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& kv : thePool().vars)
    if (kv.first.compare(0, prefix.size(), prefix) == 0) out.push_back(kv.first);
  return out;
}
std::uint64_t generation() { return thePool().generation; }

void putDoubles(const std::string& name, const std::vector<double>& values) {
  Variable& v = thePool().vars[name];
  v.numeric = true;
  v.numbers = values;
  v.texts.clear();
  ++thePool().generation;
}
void putStrings(const std::string& name, const std::vector<std::string>& values) {
  Variable& v = thePool().vars[name];
  v.numeric = false;
  v.texts = values;
  v.numbers.clear();
  ++thePool().generation;
}
void remove(const std::string& name) {
  thePool().vars.erase(name);
  ++thePool().generation;
}
void clear() {
  thePool().vars.clear();
  ++thePool().generation;
}

std::string mismatchMessage(const std::string& name, bool variableNumeric, int line,
                            const std::string& file) {
  const std::string held = variableNumeric ? "a numeric or time" : "a string";
  const std::string wrong = variableNumeric ? "a numeric or time" : "a string";
  return "The kernel variable " + name + " has been set up as " + held +
         " variable.  However, the value that you are attempting to assign to this variable "
         "on line " + std::to_string(line) + " of the kernel file '" + file + "' is not " + wrong +
         " value.";
}

bool apply(const std::vector<Assignment>& assignments, const std::string& file,
           KernelTextError& err) {
  Pool& p = thePool();
  for (const Assignment& a : assignments) {
    auto it = p.vars.find(a.name);
    if (a.append && it != p.vars.end()) {
      Variable& v = it->second;
      if (v.numeric != a.numeric) {
        err.shortMsg = "SPICE(TYPEMISMATCH)";
        err.longMsg = mismatchMessage(a.name, v.numeric, a.line, file);
        err.variable = a.name;
        p.vars.erase(it);
        ++p.generation;
        return false;
      }
      if (a.numeric) v.numbers.insert(v.numbers.end(), a.numbers.begin(), a.numbers.end());
      else v.texts.insert(v.texts.end(), a.texts.begin(), a.texts.end());
    } else {
      Variable& v = p.vars[a.name];
      v.numeric = a.numeric;
      v.numbers = a.numbers;
      v.texts = a.texts;
    }
  }
  ++p.generation;
  return true;
}

// ---- Numbers -----------------------------------------------------------------
namespace {

const double kPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// x times ten to the power e, applied as the toolkit applies it: in
// multiplications (or divisions) by at most 1e10, stopping once x is zero
// or no longer finite.
double scaleByTen(double x, long e) {
  while (e > 0 && x != 0.0 && std::isfinite(x)) {
    const long k = e < 10 ? e : 10;
    x *= kPowersOfTen[k];
    e -= k;
  }
  while (e < 0 && x != 0.0) {
    const long k = -e < 10 ? -e : 10;
    x /= kPowersOfTen[k];
    e += k;
  }
  return x;
}

// The token with the character at i marked, as the toolkit's messages show it.
std::string marked(const std::string& tok, size_t i) {
  const size_t n = 80;
  std::string head = tok.substr(0, std::min(i, n));
  std::string tail = i + 1 < tok.size() ? tok.substr(i + 1, n) : std::string();
  return head + "[" + tok[i] + "]" + tail;
}

}  // namespace

bool readKernelNumber(const std::string& tok, double& v, std::string* why) {
  auto refuse = [&](const std::string& w) {
    if (why) *why = w;
    return false;
  };
  // The shape: [sign] [digits] [. [digits]] [E|D [sign] [digits]]. A missing
  // mantissa reads as 1 ("E5" is 1e5), a missing exponent as 0 ("1.0E+").
  const size_t n = tok.size();
  size_t intBegin = 0, intEnd = 0, fracBegin = 0, fracEnd = 0;
  bool negative = false, havePoint = false, haveExp = false, expNegative = false;
  long exponent = 0;
  size_t i = 0;
  if (i < n && (tok[i] == '+' || tok[i] == '-')) negative = tok[i++] == '-';
  intBegin = i;
  while (i < n && tok[i] >= '0' && tok[i] <= '9') ++i;
  intEnd = fracBegin = fracEnd = i;
  if (i < n && tok[i] == '.') {
    havePoint = true;
    fracBegin = ++i;
    while (i < n && tok[i] >= '0' && tok[i] <= '9') ++i;
    fracEnd = i;
  }
  if (i < n && (tok[i] == 'E' || tok[i] == 'e' || tok[i] == 'D' || tok[i] == 'd')) {
    haveExp = true;
    ++i;
    if (i < n && (tok[i] == '+' || tok[i] == '-')) expNegative = tok[i++] == '-';
    while (i < n && tok[i] >= '0' && tok[i] <= '9') {
      if (exponent < 100000) exponent = exponent * 10 + (tok[i] - '0');
      ++i;
    }
  }
  if (i < n) {
    const char c = tok[i];
    if (c == '+' || c == '-')
      return refuse("An unexpected sign character was found in the input string. " + marked(tok, i));
    if (c == '.')
      return refuse("An unexpected decimal point was found in the input string. " + marked(tok, i));
    return refuse("An unexpected character was found while attempting to parse the input string. " +
                  marked(tok, i));
  }
  const bool digits = intEnd > intBegin || fracEnd > fracBegin;
  if (!digits && !haveExp)
    return refuse("The input string could not be recognized as a number.");
  (void)havePoint;
  if (expNegative) exponent = -exponent;

  // The toolkit's reading, to the bit. With integer digits: the first 16
  // accumulate in a double (rounded up by a 17th above 5; further ones only
  // scale), and when there are no more than 16 the first 15 fraction digits
  // are added as a whole number over a power of ten. Without integer digits
  // the first 16 significant fraction digits accumulate (rounded up by a
  // 17th of 5 or more). The power of ten is applied last (scaleByTen).
  size_t sig = intBegin;
  while (sig < intEnd && tok[sig] == '0') ++sig;
  double x = 0.0;
  long e = exponent;
  if (!digits) {
    x = 1.0;
  } else if (sig < intEnd) {
    const size_t count = intEnd - sig;
    const size_t kept = count < 16 ? count : 16;
    for (size_t k = sig; k < sig + kept; ++k) x = x * 10.0 + double(tok[k] - '0');
    if (count > 16) {
      if (tok[sig + 16] > '5') x += 1.0;
      e += long(std::min<size_t>(count - 16, 1000000));
    } else if (fracEnd > fracBegin) {
      const size_t nf = std::min<size_t>(fracEnd - fracBegin, 15);
      double f = 0.0;
      for (size_t k = fracBegin; k < fracBegin + nf; ++k) f = f * 10.0 + double(tok[k] - '0');
      x += f / kPowersOfTen[nf];
    }
  } else {
    size_t k = fracBegin;
    while (k < fracEnd && tok[k] == '0') ++k;
    const size_t end = std::min(fracEnd, k + 16);
    for (size_t m = fracBegin; m < end; ++m) x = x * 10.0 + double(tok[m] - '0');
    if (end < fracEnd && tok[end] >= '5') x += 1.0;
    e -= long(std::min<size_t>(end - fracBegin, 1000000));
  }
  x = scaleByTen(x, e);
  if (!std::isfinite(x))
    return refuse("The number represented by the input string is too large to be stored as a "
                  "double precision number.");
  v = negative ? -x : x;
  return true;
}

bool parseKernelNumber(const std::string& token, double& value) {
  return readKernelNumber(token, value, nullptr);
}

// ---- Text kernel parser ----------------------------------------------------
namespace {

// The toolkit reads a text kernel line by line into a buffer of this many
// characters: what lies beyond is not seen.
const size_t kLineLength = 132;
// Longest variable name and longest string value the pool keeps.
const size_t kNameLength = 32;
const size_t kStringLength = 80;
// A token quoted in a message is cut to this many characters.
const size_t kQuoteLength = 80;

std::string quoteCut(const std::string& s) {
  return s.size() <= kQuoteLength ? s : s.substr(0, kQuoteLength) + "...";
}

bool isBlank(char c) { return c == ' '; }

// One line of a data block, as the toolkit sees it: cut to kLineLength
// characters, tabs read as blanks.
struct Line {
  std::string text;
  int number = 0;  // 1-based line number in the file
};

// The lines of a text kernel, from memory or from an open file. Each line
// comes without its end (LF, CR LF or CR) and cut to kLineLength characters;
// what follows is skipped, so a line of any length costs no memory.
class LineReader {
 public:
  explicit LineReader(const std::string& text) : data_(text.data()), have_(text.size()) {}
  explicit LineReader(std::FILE* f) : file_(f), storage_(size_t(1) << 16) {}
  bool failed() const { return file_ && std::ferror(file_); }

  bool next(std::string& line) {
    line.clear();
    if (!fill()) return false;
    for (;;) {
      const char* b = data_ + at_;
      const char* e = data_ + have_;
      const char* p = b;
      while (p < e && *p != '\n' && *p != '\r') ++p;
      const size_t room = kLineLength - line.size();
      line.append(b, std::min(size_t(p - b), room));
      at_ += size_t(p - b);
      if (p < e) {
        ++at_;
        if (*p == '\r' && fill() && data_[at_] == '\n') ++at_;
        return true;
      }
      if (!fill()) return true;  // the last line has no end
    }
  }

 private:
  std::FILE* file_ = nullptr;
  std::vector<char> storage_;
  const char* data_ = nullptr;
  size_t have_ = 0, at_ = 0;

  // True when a byte is available at at_ (reading the next block of the file
  // once the current one is used up).
  bool fill() {
    if (at_ < have_) return true;
    if (!file_) return false;
    have_ = std::fread(storage_.data(), 1, storage_.size(), file_);
    data_ = storage_.data();
    at_ = 0;
    return have_ > 0;
  }
};

// The toolkit's bounds on what the kernel pool holds.
const size_t kMaxNumbers = 400000;
const size_t kMaxStrings = 15000;

class Parser {
 public:
  Parser(LineReader& in, const std::string& file, std::vector<Assignment>& out,
         KernelTextError& err)
      : in_(in), file_(file), out_(out), err_(err) {
    for (const auto& kv : thePool().vars) {
      numbers_ += kv.second.numbers.size();
      strings_ += kv.second.texts.size();
    }
  }

  bool run() {
    Line line;
    while (nextDataLine(line)) {
      if (!assignmentStartingOn(line)) return false;
    }
    if (in_.failed())
      return fail("SPICE(FILEREADFAILED)", "Attempt to read from file '" + file_ + "' failed.");
    if (inList_) {
      if (out_.back().numbers.empty() && out_.back().texts.empty()) out_.pop_back();
      return closeAssignment();
    }
    return true;
  }

 private:
  LineReader& in_;
  const std::string& file_;
  std::vector<Assignment>& out_;
  KernelTextError& err_;
  int lineNo_ = 0;     // number of the last line read
  bool inData_ = false;
  bool inList_ = false;       // a "( ..." list continues on the next line
  bool nameTooLong_ = false;  // the assignment being read had its name cut
  size_t fullNameLength_ = 0;
  std::string fullName_;
  size_t numbers_ = 0, strings_ = 0;  // values in the pool and read so far

  // Reads the next line of a data block into line; false at the end.
  bool nextDataLine(Line& line) {
    while (in_.next(line.text)) {
      ++lineNo_;
      // Control words: alone on their line, blanks around them allowed.
      const std::string& t = line.text;
      size_t tb = 0, te = t.size();
      while (tb < te && (t[tb] == ' ' || t[tb] == '\t')) ++tb;
      while (te > tb && (t[te - 1] == ' ' || t[te - 1] == '\t')) --te;
      const size_t tl = te - tb;
      if (tl == 10 && t.compare(tb, tl, "\\begindata") == 0) { inData_ = true; continue; }
      if (tl == 10 && t.compare(tb, tl, "\\begintext") == 0) { inData_ = false; continue; }
      if (!inData_) continue;
      for (char& c : line.text)
        if (c == '\t') c = ' ';
      line.number = lineNo_;
      return true;
    }
    return false;
  }

  bool fail(const std::string& shortMsg, const std::string& longMsg) {
    err_.shortMsg = shortMsg;
    err_.longMsg = longMsg;
    return false;
  }
  bool failInAssignment(const std::string& shortMsg, const std::string& longMsg) {
    err_.variable = out_.empty() ? std::string() : out_.back().name;
    if (!out_.empty()) out_.pop_back();
    return fail(shortMsg, longMsg);
  }
  std::string onLine(const Line& l) const {
    return "on line " + std::to_string(l.number) + " of the text kernel file '" + file_ + "'";
  }

  // A line inside a data block: either the continuation of a list, a blank
  // line, or a new assignment.
  bool assignmentStartingOn(const Line& line) {
    size_t i = 0;
    const std::string& s = line.text;
    if (inList_) return values(line, i);
    while (i < s.size() && isBlank(s[i])) ++i;
    if (i == s.size()) return true;
    // The name: everything up to a blank or '='; "+=" ends it too.
    const size_t nb = i;
    while (i < s.size() && !isBlank(s[i]) && s[i] != '=') ++i;
    std::string name = s.substr(nb, i - nb);
    bool append = false;
    if (i < s.size() && s[i] == '=' && !name.empty() && name.back() == '+') {
      name.pop_back();
      append = true;
    }
    size_t j = i;
    while (j < s.size() && isBlank(s[j])) ++j;
    if (!append && j + 1 < s.size() && s[j] == '+' && s[j + 1] == '=') {
      append = true;
      ++j;
    }
    if (name.empty() || j >= s.size() || s[j] != '=') {
      std::string shown = s;
      while (!shown.empty() && shown.back() == ' ') shown.pop_back();
      return fail("SPICE(BADVARASSIGN)",
                  "A kernel variable was not properly formed on line " +
                      std::to_string(line.number) + " of the file " + file_ +
                      ". Such an assignment should have the form: '<variable name> [+]= "
                      "<values>'.  More specifically, the assignment operator did not have one "
                      "of the expected forms: '=' or '+='. The line was '" +
                      quoteCut(shown.substr(shown.find_first_not_of(' ') == std::string::npos
                                                ? shown.size()
                                                : shown.find_first_not_of(' '))) +
                      "'.");
    }
    i = j + 1;
    nameTooLong_ = name.size() > kNameLength;
    if (nameTooLong_) {
      fullNameLength_ = name.size();
      fullName_ = name;
      name.resize(kNameLength);
    }
    Assignment a;
    a.name = name;
    a.append = append;
    a.line = line.number;
    out_.push_back(std::move(a));
    // The first item: a value, or '(' followed by a value.
    while (i < s.size() && (isBlank(s[i]) || s[i] == ',')) ++i;
    if (i < s.size() && s[i] == '(') {
      ++i;
      while (i < s.size() && (isBlank(s[i]) || s[i] == ',')) ++i;
      if (i < s.size() && (s[i] == ')' || s[i] == '(' || s[i] == '='))
        return failInAssignment("SPICE(BADVARASSIGN)", firstItemMessage(line));
      inList_ = true;
      return values(line, i);
    }
    if (i >= s.size() || s[i] == ')' || s[i] == '=')
      return failInAssignment("SPICE(BADVARASSIGN)", firstItemMessage(line));
    // A single value without parentheses.
    if (!value(line, i)) return false;
    return closeAssignment();
  }

  std::string firstItemMessage(const Line& line) const {
    return "The first item following the assignment operator should be the value of a "
           "variable or a left parenthesis '(' followed by a value for a variable. This is "
           "not true " + onLine(line) + ".";
  }

  // Values of a list from position i of line, up to its ')' (which ends
  // the assignment; the rest of that line is not read).
  bool values(const Line& line, size_t i) {
    const std::string& s = line.text;
    for (;;) {
      while (i < s.size() && (isBlank(s[i]) || s[i] == ',')) ++i;
      if (i >= s.size()) return true;  // the list goes on on the next line
      if (s[i] == ')') {
        inList_ = false;
        return closeAssignment();
      }
      if (!value(line, i)) return false;
    }
  }

  // The assignment just read is complete.
  bool closeAssignment() {
    inList_ = false;
    if (!nameTooLong_) return true;
    nameTooLong_ = false;
    return fail("SPICE(BADVARNAME)",
                "A kernel pool variable name read from a kernel file exceeds the maximum "
                "allowed length " + std::to_string(kNameLength) +
                    ". The actual length of the variable name is " +
                    std::to_string(fullNameLength_) +
                    ", the offending variable name to 132 characters: '" +
                    quoteCut(fullName_) + "'.");
  }

  // One value at position i (advanced past it): a quoted string, an
  // "@" date or a number.
  bool value(const Line& line, size_t& i) {
    const std::string& s = line.text;
    Assignment& a = out_.back();
    const bool first = a.numbers.empty() && a.texts.empty();
    if (s[i] == '\'') {
      std::string v;
      size_t k = i + 1;
      for (;;) {
        if (k >= s.size()) break;  // an unclosed string runs to the end of the line
        if (s[k] == '\'') {
          if (k + 1 < s.size() && s[k + 1] == '\'') {
            v += '\'';
            k += 2;
            continue;
          }
          ++k;
          break;
        }
        v += s[k++];
      }
      i = k;
      if (v.empty())
        return failInAssignment("SPICE(TYPEMISMATCH)",
                                "There is a quoted string with no characters " + onLine(line) + ".");
      if (!first && a.numeric) return failInAssignment("SPICE(TYPEMISMATCH)", mismatch(line, true));
      a.numeric = false;
      if (v.size() > kStringLength) v.resize(kStringLength);
      while (!v.empty() && v.back() == ' ') v.pop_back();
      if (++strings_ > kMaxStrings) return poolFull(line, "strings", kMaxStrings);
      a.texts.push_back(std::move(v));
      return true;
    }
    const size_t b = i;
    while (i < s.size() && !isBlank(s[i]) && s[i] != ',' && s[i] != '(' && s[i] != ')' &&
           s[i] != '\'')
      ++i;
    if (i == b) {
      ++i;  // a stray '('
      return failInAssignment("SPICE(NUMBEREXPECTED)", numberMessage(line, s.substr(b, 1),
                                                                     "The input string could not be recognized as a number."));
    }
    const std::string tok = s.substr(b, i - b);
    if (!first && !a.numeric) return failInAssignment("SPICE(TYPEMISMATCH)", mismatch(line, false));
    a.numeric = true;
    double v = 0.0;
    if (tok[0] == '@') {
      if (tok.size() == 1)
        return failInAssignment(
            "SPICE(BADTIMESPEC)",
            "At character " + std::to_string(b + 1) + " of  line " + std::to_string(line.number) +
                " in the text kernel file '" + file_ +
                "' the character '@' appears.  This character is reserved for identifying time "
                "values in assignments to kernel pool variables.  However it is not being used "
                "in this fashion for the variable '" + a.name + "'.");
      std::string why;
      if (!parseAtDate(tok.substr(1), v, &why))
        return failInAssignment("SPICE(BADTIMESPEC)",
                                "Encountered '" + quoteCut(tok.substr(1)) +
                                    "' while attempting to parse a time " + onLine(line) +
                                    ".  Error message: '" + why + "'");
    } else {
      std::string why;
      if (!readKernelNumber(tok, v, &why))
        return failInAssignment("SPICE(NUMBEREXPECTED)", numberMessage(line, tok, why));
    }
    if (++numbers_ > kMaxNumbers) return poolFull(line, "numbers", kMaxNumbers);
    a.numbers.push_back(v);
    return true;
  }

  bool poolFull(const Line& line, const char* what, size_t limit) {
    return failInAssignment("SPICE(KERNELPOOLFULL)",
                            "The kernel pool cannot hold the values " + onLine(line) +
                                ": it holds at most " + std::to_string(limit) + " " + what +
                                " of all the text kernels loaded.");
  }

  std::string numberMessage(const Line& line, const std::string& tok, const std::string& why) const {
    return "Encountered '" + quoteCut(tok) + "' while attempting to parse a number " + onLine(line) +
           ".  Error message: '" + why + "'";
  }
  std::string mismatch(const Line& line, bool variableNumeric) const {
    return mismatchMessage(out_.back().name, variableNumeric, line.number, file_);
  }
};

}  // namespace

bool parseTextKernel(const std::string& text, const std::string& file,
                     std::vector<Assignment>& assignments, KernelTextError& err) {
  LineReader in(text);
  Parser p(in, file, assignments, err);
  return p.run();
}

bool parseTextKernel(std::FILE* f, const std::string& file, std::vector<Assignment>& assignments,
                     KernelTextError& err) {
  LineReader in(f);
  Parser p(in, file, assignments, err);
  return p.run();
}

}  // namespace pool
}  // namespace spice
