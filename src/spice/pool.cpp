#include "spice/pool.h"

#include <cctype>
#include <cmath>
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

bool apply(const std::vector<Assignment>& assignments, std::string& err) {
  Pool& p = thePool();
  for (const Assignment& a : assignments) {
    auto it = p.vars.find(a.name);
    if (a.append && it != p.vars.end()) {
      Variable& v = it->second;
      if (v.numeric != a.numeric) {
        ++p.generation;
        err = "The variable " + a.name + " holds " + (v.numeric ? "numbers" : "strings") +
              "; values of the other type cannot be appended to it.";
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

// ---- Text kernel parser ----------------------------------------------------
namespace {

// The data blocks of a kernel, as one text with the line number of each line.
struct DataText {
  std::string text;            // data lines joined by '\n'
  std::vector<size_t> starts;  // offset in text of each data line
  std::vector<int> lineNos;    // its line number in the file (1-based)
};

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

DataText dataBlocks(const std::string& text) {
  DataText d;
  bool inData = false;
  int lineNo = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t e = i;
    while (e < text.size() && text[e] != '\n' && text[e] != '\r') ++e;
    std::string line = text.substr(i, e - i);
    ++lineNo;
    if (e < text.size() && text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ++e;
    i = e + 1;
    std::string t = trim(line);
    if (t == "\\begindata") { inData = true; continue; }
    if (t == "\\begintext") { inData = false; continue; }
    if (!inData) continue;
    d.starts.push_back(d.text.size());
    d.lineNos.push_back(lineNo);
    d.text += line;
    d.text += '\n';
  }
  return d;
}

class Parser {
 public:
  Parser(const DataText& d, std::vector<Assignment>& out) : d_(d), out_(out) {}

  bool run(std::string& err) {
    for (;;) {
      skipBlanks();
      if (pos_ >= d_.text.size()) return true;
      if (!assignment(err)) return false;
    }
  }

 private:
  const DataText& d_;
  std::vector<Assignment>& out_;
  size_t pos_ = 0;

  int lineAt(size_t p) const {
    size_t lo = 0, hi = d_.starts.size();
    while (hi - lo > 1) {
      size_t mid = (lo + hi) / 2;
      if (d_.starts[mid] <= p) lo = mid;
      else hi = mid;
    }
    return d_.lineNos.empty() ? 0 : d_.lineNos[lo];
  }
  bool fail(std::string& err, const std::string& what) {
    err = what + " (line " + std::to_string(lineAt(pos_)) + ")";
    return false;
  }
  char peek() const { return pos_ < d_.text.size() ? d_.text[pos_] : '\0'; }
  void skipBlanks() {
    while (pos_ < d_.text.size()) {
      char c = d_.text[pos_];
      if (c == ' ' || c == '\t' || c == '\n') ++pos_;
      else break;
    }
  }
  static bool nameChar(char c) {
    return c > ' ' && c < 127 && c != '.' && c != '(' && c != ')' && c != '=' && c != ',' &&
           c != '\'';
  }

  bool assignment(std::string& err) {
    size_t b = pos_;
    while (pos_ < d_.text.size() && nameChar(d_.text[pos_])) ++pos_;
    Assignment a;
    a.name = d_.text.substr(b, pos_ - b);
    if (a.name.size() > 1 && a.name.back() == '+' && peek() == '=') {
      a.name.pop_back();
      a.append = true;
    }
    if (a.name.empty()) {
      char c = peek();
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
        return fail(err, "A non-printing character was found where a variable name was expected");
      return fail(err, std::string("A variable name was expected; found '") + c + "'");
    }
    if (a.name.size() > 32)
      return fail(err, "The variable name " + a.name + " is longer than 32 characters");
    skipBlanks();
    if (!a.append && peek() == '+' && pos_ + 1 < d_.text.size() && d_.text[pos_ + 1] == '=') {
      a.append = true;
      ++pos_;
    }
    if (peek() != '=') return fail(err, "The assignment of " + a.name + " has no '=' or '+='");
    ++pos_;
    skipBlanks();
    bool list = false;
    if (peek() == '(') {
      list = true;
      ++pos_;
    }
    bool haveType = false;
    for (;;) {
      skipBlanks();
      if (list && peek() == ',') { ++pos_; continue; }
      if (pos_ >= d_.text.size()) {
        if (list) return fail(err, "The value list of " + a.name + " has no closing ')'");
        return fail(err, "The assignment of " + a.name + " has no value");
      }
      if (list && peek() == ')') { ++pos_; break; }
      bool isText = peek() == '\'';
      if (haveType && isText == a.numeric)
        return fail(err, "The values of " + a.name + " mix numbers and strings");
      haveType = true;
      a.numeric = !isText;
      if (isText) {
        if (!quoted(a, err)) return false;
      } else if (!numberOrDate(a, err)) {
        return false;
      }
      if (!list) break;
    }
    out_.push_back(std::move(a));
    return true;
  }

  bool quoted(Assignment& a, std::string& err) {
    ++pos_;
    std::string s;
    for (;;) {
      if (pos_ >= d_.text.size() || d_.text[pos_] == '\n')
        return fail(err, "A string value of " + a.name + " has no closing quote");
      char c = d_.text[pos_++];
      if (c == '\'') {
        if (peek() == '\'') { s += '\''; ++pos_; continue; }
        break;
      }
      s += c;
    }
    a.texts.push_back(std::move(s));
    return true;
  }

  bool numberOrDate(Assignment& a, std::string& err) {
    size_t b = pos_;
    while (pos_ < d_.text.size()) {
      char c = d_.text[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == ',' || c == ')' || c == '(') break;
      ++pos_;
    }
    std::string tok = d_.text.substr(b, pos_ - b);
    if (tok.empty()) return fail(err, "A value of " + a.name + " was expected");
    double v = 0.0;
    if (tok[0] == '@') {
      if (!parseAtDate(tok.substr(1), v))
        return fail(err, "The date '" + tok + "' assigned to " + a.name + " is not a valid date");
    } else if (!parseKernelNumber(tok, v)) {
      return fail(err, "The value '" + tok + "' assigned to " + a.name + " is not a number");
    }
    a.numbers.push_back(v);
    return true;
  }
};

}  // namespace

namespace {
const double kPowersOfTen[11] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
}  // namespace

bool parseKernelNumber(const std::string& tok, double& v) {
  // [sign] digits [. digits] [E|D [sign] digits], at least one mantissa digit.
  size_t i = 0;
  const size_t n = tok.size();
  bool negative = false;
  if (i < n && (tok[i] == '+' || tok[i] == '-')) negative = tok[i++] == '-';
  auto isDigit = [&](size_t k) { return k < n && tok[k] >= '0' && tok[k] <= '9'; };
  // The toolkit's reading, to the bit: the integer digits accumulate in a
  // double (once it reaches 1e15 further digits only scale the value), the
  // fraction digits as a whole number divided by ten to their count, and the
  // exponent is applied in multiplications (divisions) by at most 1e10.
  const double kFull = 1e15;
  double whole = 0.0, frac = 0.0, fracScale = 1.0;
  long scale = 0;
  bool digit = false;
  for (; isDigit(i); ++i) {
    digit = true;
    if (whole < kFull) whole = whole * 10.0 + double(tok[i] - '0');
    else ++scale;
  }
  if (i < n && tok[i] == '.') {
    for (++i; isDigit(i); ++i) {
      digit = true;
      if (scale == 0 && frac < kFull) {
        frac = frac * 10.0 + double(tok[i] - '0');
        fracScale *= 10.0;
      }
    }
  }
  if (!digit) return false;
  long exponent = 0;
  if (i < n && (tok[i] == 'E' || tok[i] == 'e' || tok[i] == 'D' || tok[i] == 'd')) {
    ++i;
    bool expNegative = false;
    if (i < n && (tok[i] == '+' || tok[i] == '-')) expNegative = tok[i++] == '-';
    if (!isDigit(i)) return false;
    for (; isDigit(i); ++i)
      if (exponent < 100000) exponent = exponent * 10 + (tok[i] - '0');
    if (expNegative) exponent = -exponent;
  }
  if (i != n) return false;
  double x = whole + frac / fracScale;
  exponent += scale;
  while (exponent > 0 && x != 0.0 && std::isfinite(x)) {
    const long k = exponent < 10 ? exponent : 10;
    x *= kPowersOfTen[k];
    exponent -= k;
  }
  while (exponent < 0 && x != 0.0) {
    const long k = -exponent < 10 ? -exponent : 10;
    x /= kPowersOfTen[k];
    exponent += k;
  }
  if (!std::isfinite(x)) return false;
  v = negative ? -x : x;
  return true;
}

bool parseTextKernel(const std::string& text, std::vector<Assignment>& assignments,
                     std::string& err) {
  DataText d = dataBlocks(text);
  Parser p(d, assignments);
  return p.run(err);
}

}  // namespace pool
}  // namespace spice
