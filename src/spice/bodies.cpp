/*
 * Maps body names to NAIF codes and codes to names. Lookups try the pool's
 * NAIF_BODY_NAME/NAIF_BODY_CODE pairs first, then the built-in table; for names, a plain integer
 * string is tried last. Both name maps are keyed by normalized names, so every lookup normalizes
 * first. The built-in maps are built once, on first use. The kernel maps are held in a static and
 * rebuilt whenever the pool's generation changes.
 */
#include "spice/bodies.h"

#include <cctype>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "spice/errors.h"
#include "spice/pool.h"

namespace spice {

// For example, "  earth   bary " gives "EARTH BARY". A space is written only before the next
// non-blank, so leading and trailing blanks vanish.
std::string normalizeBodyName(const std::string& name) {
  std::string out;
  bool blank = false;
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (std::isspace(c)) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += char(std::toupper(c));
  }
  return out;
}

namespace {

struct Maps {
  std::unordered_map<std::string, int> nameToCode;
  std::unordered_map<int, std::string> codeToName;
};

const Maps& builtinMaps() {
  static const Maps m = [] {
    Maps b;
    for (int i = 0; i < kBuiltinBodyCount; ++i) {
      b.nameToCode[normalizeBodyName(kBuiltinBodies[i].name)] = kBuiltinBodies[i].code;
      b.codeToName[kBuiltinBodies[i].code] = kBuiltinBodies[i].name;  // the last listed wins
    }
    return b;
  }();
  return m;
}

// Mappings from NAIF_BODY_NAME / NAIF_BODY_CODE, rebuilt when the pool changes.
const Maps& kernelMaps() {
  static Maps m;
  static std::uint64_t gen = 0;
  if (gen == pool::generation()) return m;
  gen = pool::generation();
  m = Maps();
  const std::vector<std::string>* names = pool::strings("NAIF_BODY_NAME");
  // Codes as every integer is read from the pool: rounded to the nearest,
  // held within the integers' range.
  std::vector<int> codes;
  // If either variable is missing, the kernel maps stay empty and lookups fall through to the
  // built-in table.
  if (names && pool::getInts("NAIF_BODY_CODE", codes)) {
    // Names and codes are paired up to the shorter list, so 3 names and 2 codes give 2 mappings. A
    // later pair overwrites an earlier one for the same name or code.
    const size_t n = names->size() < codes.size() ? names->size() : codes.size();
    for (size_t i = 0; i < n; ++i) {
      m.nameToCode[normalizeBodyName((*names)[i])] = codes[i];
      m.codeToName[codes[i]] = (*names)[i];
    }
  }
  return m;
}

bool parseInteger(const std::string& s, int& v) {
  // Without this check an empty string would pass, because strtoll leaves end at the terminator
  // and yields 0.
  if (s.empty()) return false;
  char* end = nullptr;
  long long x = std::strtoll(s.c_str(), &end, 10);
  // Trailing characters, as in "399X", or values outside the 32-bit int range are rejected.
  if (*end != '\0' || x < -2147483648LL || x > 2147483647LL) return false;
  v = int(x);
  return true;
}

}  // namespace

bool bodyNameToCode(const std::string& name, int& code) {
  const std::string key = normalizeBodyName(name);
  if (key.empty()) return false;
  // While a toolkit failure is pending, the pool is not consulted, and only the built-in table and
  // integer parsing answer.
  if (!failed()) {
    const Maps& k = kernelMaps();
    auto it = k.nameToCode.find(key);
    if (it != k.nameToCode.end()) { code = it->second; return true; }
  }
  const Maps& b = builtinMaps();
  auto it = b.nameToCode.find(key);
  if (it != b.nameToCode.end()) { code = it->second; return true; }
  return parseInteger(key, code);
}

bool bodyCodeToName(int code, std::string& name) {
  if (!failed()) {
    const Maps& k = kernelMaps();
    auto it = k.codeToName.find(code);
    if (it != k.codeToName.end()) { name = it->second; return true; }
  }
  const Maps& b = builtinMaps();
  auto it = b.codeToName.find(code);
  if (it != b.codeToName.end()) { name = it->second; return true; }
  return false;
}

std::string bodyLabel(int code) {
  std::string name;
  if (bodyCodeToName(code, name)) return std::to_string(code) + " (" + name + ")";
  return std::to_string(code);
}

}  // namespace spice
