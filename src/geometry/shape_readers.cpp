/*
 * Parses shape files held in memory into shapeFileData (vertices, triangles and, for PLY, colours
 * and header counts), and on failure writes a message with the file's name, and often a line
 * number, into an optional error string. The text formats go line by line through lineReader and
 * the strict token parsers parseInt and parseFloat. ".shb" is read as fixed-size little-endian
 * records and checked in parallel pieces. PLY parses its header into elements and properties, then
 * one templated body reader runs over either a binary or an ascii value reader. OBJ cuts the
 * buffer at line ends and runs two parallel passes, one that counts and one that parses into
 * place, joined by prefix sums.
 */
#include "geometry/shape_readers.h"

#include <sys/stat.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "geometry/parallel.h"

namespace {

// ---- Messages --------------------------------------------------------------

std::string quoted(const char* name) { return std::string("\"") + name + "\""; }

// Always returns false, so callers can write "return failAt(...)"; with a null error it only
// returns false. The message reads "name", line N: what.
bool failAt(std::string* error, const char* name, long line, const std::string& what) {
  if (error) *error = quoted(name) + ", line " + std::to_string(line) + ": " + what;
  return false;
}

// Like failAt without a line number; also always returns false.
bool fail(std::string* error, const char* name, const std::string& what) {
  if (error) *error = quoted(name) + ": " + what;
  return false;
}

// At most 24 characters of the token at p, for messages.
std::string tokenAt(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) p++;
  // The token starts after leading blanks and stops at a blank, a newline, the buffer's end or 24
  // characters, whichever comes first.
  const char* e = p;
  while (e < end && e - p < 24 && *e != ' ' && *e != '\t' && *e != '\r' && *e != '\n') e++;
  // Nothing but blanks before the line's end, so the message names the end of the line instead of
  // a token.
  if (p == e) return "end of line";
  std::string t = "\"";
  for (const char* q = p; q < e; q++) {
    unsigned char c = (unsigned char)*q;
    // Printable ASCII is kept as it is; any other byte is written as \xNN, so byte 0x01 shows as
    // \x01.
    if (c >= 32 && c < 127) {
      t += (char)c;
    } else {  // binary bytes shown as \xNN
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      t += hex;
    }
  }
  return t + "\"";
}

// ---- Text lines and numbers ------------------------------------------------

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A view into the buffer, not a copy; end excludes the '\n' itself.
struct textLine {
  const char* p;    // first character
  const char* end;  // the '\n' or the end of the buffer
  long number;      // 1-based
};

// Walks the lines of [begin, end); lines end at '\n', a '\r' before it is a
// blank.
class lineReader {
 public:
  lineReader(const char* begin, const char* end, long firstNumber = 1)
      : p_(begin), end_(end), number_(firstNumber) {}

  // Returns false only once p_ has reached end_. A last line without '\n' is still returned, and a
  // buffer ending in '\n' yields no empty line after it. Every line, blank or not, takes a number.
  bool next(textLine* line) {
    if (p_ >= end_) return false;
    const char* nl = (const char*)std::memchr(p_, '\n', (size_t)(end_ - p_));
    line->p = p_;
    line->end = nl ? nl : end_;
    line->number = number_++;
    p_ = nl ? nl + 1 : end_;
    return true;
  }

  // The next line that holds something other than blanks.
  bool nextContent(textLine* line) {
    // Lines made only of blanks are skipped, and '\r' counts as a blank, so CRLF files and blank
    // lines between records are accepted.
    while (next(line))
      for (const char* q = line->p; q < line->end; q++)
        if (!isBlank(*q)) return true;
    return false;
  }

  // The first character after the last line returned; parsePly takes this as the start of the body
  // after "end_header".
  const char* position() const { return p_; }
  // The number of the last line returned, or firstNumber - 1 when none has been returned; after a
  // piece read from 1 it equals that piece's line count.
  long lastNumber() const { return number_ - 1; }

 private:
  const char* p_;
  const char* end_;
  long number_;
};

inline void skipBlanks(const char*& p, const char* end) {
  while (p < end && isBlank(*p)) p++;
}

inline bool atTokenEnd(const char* p, const char* end) { return p == end || isBlank(*p); }

// A decimal integer with an optional sign (a leading zero is not octal). The
// token must end at a blank or the line's end, or at a '/' when slashOk.
bool parseInt(const char*& p, const char* end, long long* value, bool slashOk = false) {
  // Leading blanks are skipped. p moves only on success, so a caller's message from tokenAt shows
  // the token that failed.
  skipBlanks(p, end);
  const char* q = p;
  bool negative = false;
  // Only one sign is taken; "+-3" fails at the digit test below.
  if (q < end && (*q == '+' || *q == '-')) negative = (*q++ == '-');
  if (q == end || *q < '0' || *q > '9') return false;
  long long v = 0;
  while (q < end && *q >= '0' && *q <= '9') {
    v = v * 10 + (*q++ - '0');
    // Stopping past INT_MAX + 1 keeps v * 10 from overflowing long long and still admits
    // -2147483648. A positive INT_MAX + 1 also gets through, so callers must check the range.
    if (v > (long long)INT_MAX + 1) return false;
  }
  // The token must end here. "12abc" is refused, while with slashOk an OBJ corner "12/3/4" stops
  // at the '/'.
  if (!(atTokenEnd(q, end) || (slashOk && *q == '/'))) return false;
  *value = negative ? -v : v;
  p = q;
  return true;
}

// A finite number in the forms of "%f" (fixed or exponent notation).
bool parseFloat(const char*& p, const char* end, float* value) {
  skipBlanks(p, end);
  const char* q = p;
  // from_chars takes no leading '+', so it is stripped here. "+-1" is refused, because from_chars
  // would otherwise accept the "-1" after the plus.
  if (q < end && *q == '+') {
    q++;
    if (q < end && *q == '-') return false;
  }
  if (q == end) return false;
  float f;
  // The general format takes both fixed and exponent notation; it also parses inf and nan, which
  // are refused at the isfinite test.
  auto r = std::from_chars(q, end, f, std::chars_format::general);
  // A float underflow or overflow is parsed again as a double. Values beyond FLT_MAX are refused,
  // and tiny ones are cast to float, so 1e-50 becomes zero.
  if (r.ec == std::errc::result_out_of_range) {
    // Too small for a float rounds towards zero; too large is an error.
    double d;
    auto rd = std::from_chars(q, end, d, std::chars_format::general);
    if (rd.ec != std::errc() || !(std::fabs(d) <= FLT_MAX)) return false;
    f = (float)d;
    r.ptr = rd.ptr;
  } else if (r.ec != std::errc()) {
    return false;
  }
  // Refuses inf, nan and trailing characters such as "1.5x"; p is left unchanged on any failure.
  if (!std::isfinite(f) || !atTokenEnd(r.ptr, end)) return false;
  *value = f;
  p = r.ptr;
  return true;
}

// Works on a copy of p, so the caller's position does not move.
bool restIsBlank(const char* p, const char* end) {
  skipBlanks(p, end);
  return p == end;
}

}  // namespace

// ---- Formats and files -----------------------------------------------------

bool shapeFormatOf(const char* path, shapeFormat* format) {
  // The extension is everything after the last '.', compared case-sensitively. ".PLY" is not
  // recognised, and "dir.d/file" gives ".d/file", which matches nothing, so the result is false.
  const char* dot = path ? std::strrchr(path, '.') : nullptr;
  if (!dot) return false;
  static const struct {
    const char* ext;
    shapeFormat format;
  } table[] = {{".shape", shapeFormat::shape}, {".shp", shapeFormat::shape},
               {".shb", shapeFormat::shb},     {".ver", shapeFormat::ver},
               {".ply", shapeFormat::ply},     {".obj", shapeFormat::obj}};
  for (const auto& t : table)
    if (std::strcmp(dot, t.ext) == 0) {
      *format = t.format;
      return true;
    }
  return false;
}

// ---- ".shape", ".shp", ".ver": counts, vertex lines, facet lines ----------

bool parseShapeText(const char* name, const char* buffer, size_t size, bool verFormat,
                    shapeFileData* out, std::string* error) {
  // Layout: a line with the vertex and facet counts, then one line per vertex, then one per facet
  // (two for ".ver"); blank lines may appear anywhere.
  lineReader lines(buffer, buffer + size);
  textLine l;
  // A buffer holding only blanks counts as empty.
  if (!lines.nextContent(&l)) return fail(error, name, "the file is empty");
  const char* p = l.p;
  long long nv, nf;
  // The first non-blank line must hold exactly two integers and nothing after them.
  if (!parseInt(p, l.end, &nv) || !parseInt(p, l.end, &nf) || !restIsBlank(p, l.end))
    return failAt(error, name, l.number,
                  "the first line must hold the vertex and facet counts, found " +
                      tokenAt(l.p, l.end));
  // nv may be 0; any facet then fails the index range check, since no index lies in 1..0.
  if (nv < 0 || nf < 0 || nv > INT_MAX || nf > INT_MAX)
    return failAt(error, name, l.number, "invalid vertex or facet count");
  if (nf == 0) return failAt(error, name, l.number, "no facets: a shape needs at least one facet");
  // Trust no count before the data confirms it: reserve only what the file
  // can hold (a line takes at least two bytes).
  out->vertices.reserve((size_t)std::min<long long>(nv, (long long)size / 2));
  // Each vertex line holds exactly three finite numbers; a fourth value is an error.
  for (long long i = 0; i < nv; i++) {
    if (!lines.nextContent(&l))
      return failAt(error, name, lines.lastNumber(),
                    "the file ends after " + std::to_string(i) + " of " + std::to_string(nv) +
                        " vertices");
    p = l.p;
    vect v;
    if (!parseFloat(p, l.end, &v.x) || !parseFloat(p, l.end, &v.y) ||
        !parseFloat(p, l.end, &v.z) || !restIsBlank(p, l.end))
      return failAt(error, name, l.number,
                    "a vertex line must hold three numbers x y z, found " + tokenAt(p, l.end));
    out->vertices.push_back(v);
  }

  out->triangles.reserve((size_t)std::min<long long>(nf, (long long)size / 2) * 3);
  for (long long i = 0; i < nf; i++) {
    bool have = lines.nextContent(&l);
    // In ".ver" each facet takes two non-blank lines, and only the second is parsed.
    if (have && verFormat) have = lines.nextContent(&l);  // the facet's first line is skipped
    if (!have)
      return failAt(error, name, lines.lastNumber(),
                    "the file ends after " + std::to_string(i) + " of " + std::to_string(nf) +
                        " facets");
    p = l.p;
    for (int k = 0; k < 3; k++) {
      long long idx;
      if (!parseInt(p, l.end, &idx))
        return failAt(error, name, l.number,
                      "a facet line must hold three vertex indices, found " + tokenAt(p, l.end));
      // Indices in the file are 1-based and stored 0-based, so index 1 becomes vertex 0.
      if (idx < 1 || idx > nv)
        return failAt(error, name, l.number,
                      "vertex index " + std::to_string(idx) + " is outside 1.." +
                          std::to_string(nv));
      // The cast is exact, since idx lies in 1..nv and nv is at most INT_MAX.
      out->triangles.push_back((int)(idx - 1));
    }
    if (!restIsBlank(p, l.end))
      return failAt(error, name, l.number,
                    "a facet line must hold three vertex indices, found more: " +
                        tokenAt(p, l.end));
  }
  // Any non-blank line left after the counted records is an error, so the counts must match the
  // data exactly.
  if (lines.nextContent(&l))
    return failAt(error, name, l.number,
                  "more data than the header's counts (" + std::to_string(nv) + " vertices, " +
                      std::to_string(nf) + " facets)");
  return true;
}

// ---- ".shb": int32 counts, float32 vertices, int32 0-based facets ---------

namespace {

inline int32_t loadI32(const char* p) {
  uint32_t u;
  std::memcpy(&u, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  u = __builtin_bswap32(u);
#endif
  return (int32_t)u;
}

inline float loadF32(const char* p) {
  int32_t i = loadI32(p);
  float f;
  std::memcpy(&f, &i, 4);
  return f;
}

}  // namespace

bool parseShapeBinary(const char* name, const char* buffer, size_t size, shapeFileData* out,
                      std::string* error) {
  // The header is two int32 values: vertex count, then facet count.
  if (size < 8) return fail(error, name, "the file is shorter than its 8-byte header");
  // The counts are signed int32 widened to long long, so 12 * nv below cannot overflow.
  long long nv = loadI32(buffer), nf = loadI32(buffer + 4);
  if (nv < 0 || nf < 0)
    return fail(error, name,
                "invalid counts in the header (" + std::to_string(nv) + " vertices, " +
                    std::to_string(nf) + " facets)");
  if (nf == 0) return fail(error, name, "no facets: a shape needs at least one facet");
  // Each vertex takes three float32 and each facet three int32, so nv = 4 and nf = 2 need 8 + 48 +
  // 24 = 80 bytes. Any other size is refused, extra bytes included.
  long long expected = 8 + 12 * nv + 12 * nf;
  if (expected != (long long)size)
    return fail(error, name,
                "the header's counts (" + std::to_string(nv) + " vertices, " +
                    std::to_string(nf) + " facets) need " + std::to_string(expected) +
                    " bytes but the file has " + std::to_string(size) +
                    (expected > (long long)size ? " (truncated)" : ""));
  out->vertices.resize((size_t)nv);
  out->triangles.resize((size_t)nf * 3);
  const char* v = buffer + 8;
  const char* f = v + 12 * nv;
  // One slot for each piece of 65536 vertices; each piece records the first non-finite vertex it
  // meets and writes only its own slot, so the pieces need no lock.
  std::vector<long long> badVertex(pieceCount((size_t)nv, 1 << 16), -1);
  parallelPieces((size_t)nv, 1 << 16, [&](size_t piece, size_t b, size_t e) {
    for (size_t i = b; i < e; i++) {
      vect& d = out->vertices[i];
      d.x = loadF32(v + 12 * i);
      d.y = loadF32(v + 12 * i + 4);
      d.z = loadF32(v + 12 * i + 8);
      // The check runs only while this piece has found nothing, so the slot keeps the first bad
      // index in that piece.
      if (badVertex[piece] < 0 && !(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z)))
        badVertex[piece] = (long long)i;
    }
  });
  // Slots are scanned in order and the first one set is reported.
  for (long long i : badVertex)
    if (i >= 0) return fail(error, name, "vertex " + std::to_string(i) + " is not a finite number");
  // Same scheme for indices, with pieces of 262144 values over the flat array of nf * 3.
  std::vector<long long> badIndex(pieceCount((size_t)nf * 3, 1 << 18), -1);
  parallelPieces((size_t)nf * 3, 1 << 18, [&](size_t piece, size_t b, size_t e) {
    for (size_t i = b; i < e; i++) {
      int32_t idx = loadI32(f + 4 * i);
      // The value is stored before it is checked, so the report below can read the bad index back
      // from out->triangles.
      out->triangles[i] = idx;
      if (badIndex[piece] < 0 && (idx < 0 || idx >= nv)) badIndex[piece] = (long long)i;
    }
  });
  // i is a flat position, so i / 3 is the facet.
  for (long long i : badIndex)
    if (i >= 0)
      return fail(error, name,
                  "facet " + std::to_string(i / 3) + " has the vertex index " +
                      std::to_string(out->triangles[(size_t)i]) + ", outside 0.." +
                      std::to_string(nv - 1));
  return true;
}

// ---- ".ply": header, then ascii or binary body -----------------------------

namespace {

// none marks a type name plyTypeOf does not know.
enum class plyType { none, i8, u8, i16, u16, i32, u32, f32, f64 };

plyType plyTypeOf(const std::string& s) {
  static const struct {
    const char* name;
    plyType type;
  } table[] = {{"char", plyType::i8},     {"int8", plyType::i8},     {"uchar", plyType::u8},
               {"uint8", plyType::u8},    {"short", plyType::i16},   {"int16", plyType::i16},
               {"ushort", plyType::u16},  {"uint16", plyType::u16},  {"int", plyType::i32},
               {"int32", plyType::i32},   {"uint", plyType::u32},    {"uint32", plyType::u32},
               {"float", plyType::f32},   {"float32", plyType::f32}, {"double", plyType::f64},
               {"float64", plyType::f64}};
  for (const auto& t : table)
    if (s == t.name) return t.type;
  return plyType::none;
}

// none has size 0, so callers refuse it before reading.
int plySize(plyType t) {
  switch (t) {
    case plyType::i8: case plyType::u8: return 1;
    case plyType::i16: case plyType::u16: return 2;
    case plyType::i32: case plyType::u32: case plyType::f32: return 4;
    case plyType::f64: return 8;
    default: return 0;
  }
}

// none counts as an integer here, so the count type is tested for none separately.
bool plyIsInteger(plyType t) { return t != plyType::f32 && t != plyType::f64; }

// Scalar properties have countType none; list properties have an integer countType and item type
// in type.
struct plyProperty {
  std::string name;
  plyType type = plyType::none;   // the value's type, or the list items' type
  // The count is read first and then that many items of type.
  plyType countType = plyType::none;  // a list's count type, none for a scalar
};

struct plyElement {
  std::string name;
  long long count = 0;
  std::vector<plyProperty> properties;
};

// The body's encoding, chosen by the header's "format" line.
enum class plyFormat { ascii, binaryLittle, binaryBig };

// Splits a header line into words.
std::vector<std::string> words(const char* p, const char* end) {
  // Words are split at blanks only, so '\r' at a line's end never joins the last word.
  std::vector<std::string> w;
  while (true) {
    skipBlanks(p, end);
    if (p == end) break;
    const char* s = p;
    while (p < end && !isBlank(*p)) p++;
    w.emplace_back(s, p);
  }
  return w;
}

// Binary values with bounds checks.
class plyBinary {
 public:
  // Reads consecutive values from [p, end); bigEndian gives the file's byte order.
  plyBinary(const char* p, const char* end, bool bigEndian) : p_(p), end_(end), big_(bigEndian) {}

  // The bounds check comes before the copy. Bytes are reversed only when the file's order differs
  // from the host's, and every type is then widened to double, which holds each of them exactly.
  bool read(plyType t, double* v) {
    int n = plySize(t);
    if (end_ - p_ < n) return false;
    unsigned char b[8];
    std::memcpy(b, p_, (size_t)n);
    p_ += n;
    bool swap = big_ != (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__);
    if (swap)
      for (int i = 0; i < n / 2; i++) std::swap(b[i], b[n - 1 - i]);
    switch (t) {
      case plyType::i8: *v = (int8_t)b[0]; break;
      case plyType::u8: *v = b[0]; break;
      case plyType::i16: { int16_t x; std::memcpy(&x, b, 2); *v = x; break; }
      case plyType::u16: { uint16_t x; std::memcpy(&x, b, 2); *v = x; break; }
      case plyType::i32: { int32_t x; std::memcpy(&x, b, 4); *v = x; break; }
      case plyType::u32: { uint32_t x; std::memcpy(&x, b, 4); *v = x; break; }
      case plyType::f32: { float x; std::memcpy(&x, b, 4); *v = x; break; }
      case plyType::f64: { double x; std::memcpy(&x, b, 8); *v = x; break; }
      default: return false;
    }
    return true;
  }

  // Moves past n items; a negative byte count or one past the end is refused.
  bool skipList(plyType t, long long n) {
    long long bytes = n * plySize(t);
    if (bytes < 0 || end_ - p_ < bytes) return false;
    p_ += bytes;
    return true;
  }

  // Binary instances have no line structure, so each instance always begins and messages carry no
  // line number.
  bool nextInstance() { return true; }
  std::string where() const { return ""; }
  // Completes messages such as "the file ends before value of ..." for binary bodies.
  const char* missing() const { return "the file ends before"; }

 private:
  const char* p_;
  const char* end_;
  bool big_;
};

// ASCII values: the tokens of one line per element instance.
class plyAscii {
 public:
  // firstLine is the number of the body's first line, so messages count from the top of the file.
  plyAscii(const char* p, const char* end, long firstLine) : lines_(p, end, firstLine) {}

  // Each element instance must begin on its own non-blank line and cannot continue on the next
  // one. Tokens left after its properties are not checked.
  bool nextInstance() {
    if (!lines_.nextContent(&line_)) return false;
    p_ = line_.p;
    return true;
  }

  // Integer types go through parseInt, so "3.0" for an int property fails. Float types go through
  // from_chars as a double, which also takes inf and nan; vertices are checked for finiteness
  // later.
  bool read(plyType t, double* v) {
    if (plyIsInteger(t)) {
      long long i;
      if (!parseInt(p_, line_.end, &i)) return false;
      *v = (double)i;
      return true;
    }
    skipBlanks(p_, line_.end);
    const char* q = p_;
    // Strips a leading '+', which from_chars does not accept.
    if (q < line_.end && *q == '+') q++;
    double d;
    auto r = std::from_chars(q, line_.end, d, std::chars_format::general);
    if (r.ec != std::errc() || !atTokenEnd(r.ptr, line_.end)) return false;
    *v = d;
    p_ = r.ptr;
    return true;
  }

  // Reads and drops n values, so a bad token inside a skipped list still fails.
  bool skipList(plyType t, long long n) {
    double skip;
    for (long long j = 0; j < n; j++)
      if (!read(t, &skip)) return false;
    return true;
  }

  // Prefixes messages with the number of the line that holds the current instance.
  std::string where() const { return "line " + std::to_string(lines_.lastNumber()) + ", "; }
  const char* missing() const { return "missing or bad"; }

 private:
  lineReader lines_;
  textLine line_{};
  const char* p_ = nullptr;
};

// Reads the body with either value reader; shared by both encodings.
template <class Reader>
bool readPlyBody(const char* name, Reader& in, const std::vector<plyElement>& elements,
                 long long nbVertices, shapeFileData* out, std::string* error) {
  // Elements are read in header order; each is read in full even when it is neither "vertex" nor
  // "face", because its values must be passed over.
  for (const plyElement& el : elements) {
    bool isVertex = el.name == "vertex", isFace = el.name == "face";
    // slot[s] is the property index for x, y, z, red, green and blue of a vertex element; the
    // first scalar property with each name wins, and -1 means absent.
    int slot[6] = {-1, -1, -1, -1, -1, -1};  // x y z red green blue
    int listSlot = -1;
    static const char* names[6] = {"x", "y", "z", "red", "green", "blue"};
    for (size_t k = 0; k < el.properties.size(); k++) {
      const plyProperty& pr = el.properties[k];
      if (isVertex && pr.countType == plyType::none)
        for (int s = 0; s < 6; s++)
          if (pr.name == names[s] && slot[s] < 0) slot[s] = (int)k;
      // For a face, a list named "vertex_indices" or "vertex_index" is taken first; failing that,
      // the first list of any name is used, and any other lists are skipped.
      if (isFace && pr.countType != plyType::none && listSlot < 0 &&
          (pr.name == "vertex_indices" || pr.name == "vertex_index"))
        listSlot = (int)k;
    }
    if (isFace && listSlot < 0)
      for (size_t k = 0; k < el.properties.size(); k++)
        if (el.properties[k].countType != plyType::none) {
          listSlot = (int)k;
          break;
        }
    // Colours are produced only when red, green and blue are all present.
    bool coloured = isVertex && slot[3] >= 0 && slot[4] >= 0 && slot[5] >= 0;
    if (coloured) out->colours.resize((size_t)el.count);
    // Reserves one triangle per face; parsePly has already bounded the face count by the body's
    // size.
    if (isFace) out->triangles.reserve((size_t)el.count * 3);

    for (long long i = 0; i < el.count; i++) {
      auto where = [&]() {
        return in.where() + el.name + " " + std::to_string(i) + " of " + std::to_string(el.count);
      };
      // In binary this always succeeds; in ascii it fails when no non-blank line is left.
      if (!in.nextInstance())
        return fail(error, name, "the file ends before " + el.name + " " + std::to_string(i) +
                                     " of " + std::to_string(el.count));
      double value[6] = {0, 0, 0, 0, 0, 0};
      for (size_t k = 0; k < el.properties.size(); k++) {
        const plyProperty& pr = el.properties[k];
        if (pr.countType == plyType::none) {
          double v;
          if (!in.read(pr.type, &v))
            return fail(error, name, where() + ": " + in.missing() + " value of \"" + pr.name + "\"");
          for (int s = 0; s < 6; s++)
            if (slot[s] == (int)k) value[s] = v;
          continue;
        }
        double c;
        // The count type is an integer by the header check, so c is whole; a negative one from a
        // signed type is refused.
        if (!in.read(pr.countType, &c) || c < 0)
          return fail(error, name, where() + ": " + in.missing() + " list count of \"" + pr.name + "\"");
        long long n = (long long)c;
        if ((int)k != listSlot) {
          if (!in.skipList(pr.type, n))
            return fail(error, name, where() + ": " + in.missing() + " items of the list \"" + pr.name + "\"");
          continue;
        }
        // The type check applies only to the chosen face list; other lists are skipped whatever
        // their type.
        if (!plyIsInteger(pr.type))
          return fail(error, name, "the face list \"" + pr.name + "\" must hold integers");
        if (n < 3)
          return fail(error, name, where() + ": a face needs at least three vertices, it has " +
                                       std::to_string(n));
        // Fan triangulation: corners a b c d give (a, b, c) and (a, c, d), so n corners give n - 2
        // triangles.
        int first = -1, previous = -1;
        for (long long j = 0; j < n; j++) {
          double d;
          if (!in.read(pr.type, &d))
            return fail(error, name, where() + ": " + in.missing() + " vertex index");
          // The range is checked on the double, so a uint32 index above INT_MAX is refused before
          // the int cast.
          if (d < 0 || d >= (double)nbVertices)
            return fail(error, name, where() + ": vertex index " + std::to_string((long long)d) +
                                         " is outside 0.." + std::to_string(nbVertices - 1));
          int idx = (int)d;
          if (j == 0) {
            first = idx;
          } else if (j >= 2) {
            // Keeps the triangle count, size / 3, within INT_MAX.
            if (out->triangles.size() >= (size_t)INT_MAX * 3 - 3)
              return fail(error, name, "too many facets");
            out->triangles.push_back(first);
            out->triangles.push_back(previous);
            out->triangles.push_back(idx);
          }
          previous = idx;
        }
      }
      // Writes by index into vertices, which parsePly has already sized; only one element named
      // "vertex" can exist.
      if (isVertex) {
        vect v = {(float)value[0], (float)value[1], (float)value[2]};
        if (!(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)))
          return fail(error, name, where() + ": the coordinates are not finite numbers");
        out->vertices[(size_t)i] = v;
        if (coloured) {
          // Integer channels are divided by 255 and float channels kept as they are, so a uchar
          // red of 51 becomes 0.2.
          double scale[3];
          for (int s = 0; s < 3; s++)
            scale[s] = plyIsInteger(el.properties[(size_t)slot[3 + s]].type) ? 255.0 : 1.0;
          out->colours[(size_t)i] = {(float)(value[3] / scale[0]), (float)(value[4] / scale[1]),
                                     (float)(value[5] / scale[2])};
        }
      }
    }
  }
  return true;
}

}  // namespace

// The header is parsed into elements first; the body is read only after its counts have been
// checked against the bytes left.
bool parsePly(const char* name, const char* buffer, size_t size, shapeFileData* out,
              std::string* error) {
  lineReader lines(buffer, buffer + size);
  textLine l;
  // The first line must be the single word "ply"; blanks and a '\r' around it are allowed.
  if (!lines.next(&l) || words(l.p, l.end) != std::vector<std::string>{"ply"})
    return fail(error, name, "not a PLY file (the first line must be \"ply\")");
  bool haveFormat = false, ended = false;
  plyFormat format = plyFormat::ascii;
  std::vector<plyElement> elements;
  int propertyLines = 0;
  while (lines.next(&l)) {
    std::vector<std::string> w = words(l.p, l.end);
    // Blank lines, comments and obj_info lines are ignored wherever they appear in the header.
    if (w.empty() || w[0] == "comment" || w[0] == "obj_info") continue;
    if (w[0] == "end_header") {
      ended = true;
      break;
    }
    if (w[0] == "format") {
      // Only version "1.0" is accepted; any words after it are ignored.
      if (w.size() < 3 || w[2] != "1.0")
        return failAt(error, name, l.number, "unsupported format line");
      if (w[1] == "ascii")
        format = plyFormat::ascii;
      else if (w[1] == "binary_little_endian")
        format = plyFormat::binaryLittle;
      else if (w[1] == "binary_big_endian")
        format = plyFormat::binaryBig;
      else
        return failAt(error, name, l.number, "unknown format \"" + w[1] + "\"");
      haveFormat = true;
    } else if (w[0] == "element") {
      long long count = -1;
      // c has to be a named pointer, because parseInt advances it; a line with the wrong word
      // count uses "", which fails to parse.
      const char* c = w.size() == 3 ? w[2].c_str() : "";
      if (w.size() != 3 || !parseInt(c, c + std::strlen(c), &count) || count < 0 || count > INT_MAX)
        return failAt(error, name, l.number, "an element line must be \"element <name> <count>\"");
      plyElement e;
      e.name = w[1];
      e.count = count;
      elements.push_back(e);
    } else if (w[0] == "property") {
      // Every failing line returns, so on success this equals the number of properties in the
      // header.
      propertyLines++;
      if (elements.empty())
        return failAt(error, name, l.number, "a property before any element");
      plyProperty pr;
      if (w.size() == 3) {
        pr.type = plyTypeOf(w[1]);
        pr.name = w[2];
      } else if (w.size() == 5 && w[1] == "list") {
        pr.countType = plyTypeOf(w[2]);
        pr.type = plyTypeOf(w[3]);
        pr.name = w[4];
        if (pr.countType == plyType::none || !plyIsInteger(pr.countType))
          return failAt(error, name, l.number, "a list count must have an integer type");
      } else {
        return failAt(error, name, l.number, "a property line must be \"property <type> <name>\"");
      }
      if (pr.type == plyType::none)
        return failAt(error, name, l.number, "unknown property type");
      elements.back().properties.push_back(pr);
    } else {
      return failAt(error, name, l.number, "unknown header line " + tokenAt(l.p, l.end));
    }
  }
  // A file without "end_header" has no body start and is refused.
  if (!ended) return fail(error, name, "the header has no \"end_header\" line");
  if (!haveFormat) return fail(error, name, "the header has no \"format\" line");
  const plyElement* vertex = nullptr;
  const plyElement* face = nullptr;
  // The first elements named "vertex" and "face" are the ones used.
  for (const plyElement& e : elements) {
    if (e.name == "vertex" && !vertex) vertex = &e;
    if (e.name == "face" && !face) face = &e;
  }
  if (!vertex) return fail(error, name, "the header declares no \"element vertex\"");
  // x, y and z must all be scalar properties of the vertex element.
  for (const char* axis : {"x", "y", "z"}) {
    bool found = false;
    for (const plyProperty& pr : vertex->properties)
      found = found || (pr.name == axis && pr.countType == plyType::none);
    if (!found) return fail(error, name, std::string("the vertices have no property \"") + axis + "\"");
  }
  // Any later element with one of those names is refused, so each appears at most once.
  for (const plyElement& e : elements)
    if (e.name == "vertex" || e.name == "face")
      if (&e != vertex && &e != face)
        return fail(error, name, "the header declares \"element " + e.name + "\" twice");
  // The casts are exact, since the element counts were bounded by INT_MAX when their lines were
  // parsed.
  out->plyVertices = (int)vertex->count;
  out->plyFaces = face ? (int)face->count : 0;
  out->plyProperties = propertyLines;

  // The body starts right after the '\n' of the "end_header" line.
  const char* body = lines.position();
  const char* end = buffer + size;
  // Each instance takes at least the bytes of its scalar values and list
  // counts (binary), or two characters per property (ascii, the last one
  // may end the file): counts the file cannot hold are refused before any
  // loop over them, and so are instances of an element without properties.
  double need = 0;
  // Lower bound on the body's size. Binary, 100 vertices with three float properties: 1200 bytes.
  // Ascii, 4 vertices with three properties plus 2 faces with one list: 24 + 4 - 1 = 27.
  for (const plyElement& e : elements) {
    // Such instances would add nothing to the bound, so their count could never be checked.
    if (e.count > 0 && e.properties.empty())
      return fail(error, name, "element \"" + e.name + "\" declares " + std::to_string(e.count) +
                                   " instances but no property");
    double per = 0;
    for (const plyProperty& pr : e.properties)
      per += format == plyFormat::ascii
                 ? 2
                 : plySize(pr.countType == plyType::none ? pr.type : pr.countType);
    // Accumulated in double so that per * count cannot overflow.
    need += per * (double)e.count;
  }
  // In ascii the last value of the file needs no separator after it.
  if (format == plyFormat::ascii) need -= 1;
  if (need > (double)(end - body))
    return fail(error, name, "the file is too short for the element counts of its header: it ends " +
                                 std::to_string(end - body) + " bytes after the header, where they need " +
                                 std::to_string((long long)need) + " at least");
  // Each vertex takes at least one byte (two in ascii): trust no count the
  // file cannot hold before allocating for it.
  if (vertex->count > (long long)(end - body))
    return fail(error, name, "the file is too short for its " + std::to_string(vertex->count) +
                                 " vertices");
  // Sized before reading, since readPlyBody stores vertices by index.
  out->vertices.resize((size_t)vertex->count);
  if (face && face->count > (long long)(end - body))
    return fail(error, name, "the file is too short for its " + std::to_string(face->count) +
                                 " faces");
  bool read;
  if (format == plyFormat::ascii) {
    // l is still the "end_header" line, so the body's numbering continues from the line after it.
    plyAscii in(body, end, l.number + 1);
    read = readPlyBody(name, in, elements, vertex->count, out, error);
  } else {
    plyBinary in(body, end, format == plyFormat::binaryBig);
    read = readPlyBody(name, in, elements, vertex->count, out, error);
  }
  // A header without a face element, or with zero faces, leaves no triangles and is refused.
  if (read && out->triangles.empty())
    return fail(error, name, "no facets: a shape needs at least one facet");
  return read;
}

// ---- ".obj": "v" and "f" lines, in parallel pieces -------------------------

namespace {

// One piece of the file, cut at line ends.
struct objPiece {
  // [begin, end) holds whole lines, and the pieces tile the buffer in order.
  const char* begin;
  const char* end;
  // lines is the piece's line count; vertices and triangles count "v" lines and fan triangles.
  long lines = 0, vertices = 0, triangles = 0;  // counted in the first pass
  // Exclusive prefix sums over the earlier pieces: the piece's first global line number, vertex
  // and triangle.
  long firstLine = 1, firstVertex = 0, firstTriangle = 0;
  // 0 means no error; real line numbers start at 1.
  long errorLine = 0;
  std::string error;
};

// The keyword of an OBJ line: 'v' or 'f' when the line is a vertex or facet
// line ("v"/"f" followed by a blank), else 0. p is left after the keyword.
inline char objKeyword(const char*& p, const char* end) {
  // "v" or "f" followed by a blank. "vt", "vn", "vp", comments, "o", "g", "usemtl" and every other
  // line give 0 and are ignored.
  skipBlanks(p, end);
  if (end - p >= 2 && (p[0] == 'v' || p[0] == 'f') && isBlank(p[1])) return *p++;
  // A bare "v" or "f" at a line's end is still a keyword; its line then fails in the second pass.
  if (end - p == 1 && (p[0] == 'v' || p[0] == 'f')) return *p++;
  return 0;
}

// Counts blank-separated tokens; "1/2/3 4//6 7" counts as three corners.
inline long countTokens(const char* p, const char* end) {
  long n = 0;
  while (true) {
    skipBlanks(p, end);
    if (p == end) return n;
    n++;
    while (p < end && !isBlank(*p)) p++;
  }
}

}  // namespace

bool parseObj(const char* name, const char* buffer, size_t size, shapeFileData* out,
              std::string* error) {
  // Pieces of about 4 MiB; size / pieceBytes + 1 gives at least one piece, even for an empty
  // buffer.
  const size_t pieceBytes = 4 << 20;
  size_t nPieces = size / pieceBytes + 1;
  std::vector<objPiece> pieces(nPieces);
  const char* end = buffer + size;
  const char* at = buffer;
  for (size_t k = 0; k < nPieces; k++) {
    pieces[k].begin = at;
    // Cuts start at equal shares and move past the next '\n'. max(at, ...) stops a cut going back
    // when the previous piece's last line crossed this share, which leaves that piece empty. A 10
    // MiB file gets 3 pieces, cut after the line ends following about 3.3 and 6.7 MiB.
    const char* cut = k + 1 == nPieces ? end : std::max(at, buffer + (k + 1) * (size / nPieces));
    if (cut < end) {
      const char* nl = (const char*)std::memchr(cut, '\n', (size_t)(end - cut));
      cut = nl ? nl + 1 : end;
    }
    pieces[k].end = cut;
    at = cut;
  }

  // First pass: count lines, vertices and fan triangles of each piece.
  parallelPieces(nPieces, 1, [&](size_t k, size_t, size_t) {
    objPiece& pc = pieces[k];
    lineReader lines(pc.begin, pc.end);
    textLine l;
    while (lines.next(&l)) {
      const char* p = l.p;
      char key = objKeyword(p, l.end);
      if (key == 'v') {
        pc.vertices++;
      } else if (key == 'f') {
        long corners = countTokens(p, l.end);
        if (corners >= 3) pc.triangles += corners - 2;
      }
    }
    // The reader numbered this piece's lines from 1, so this is their count.
    pc.lines = lines.lastNumber();
  });
  // Walks the pieces in file order so that each gets its global starting line, vertex and
  // triangle.
  long nv = 0, nt = 0, line = 1;
  for (objPiece& pc : pieces) {
    pc.firstLine = line;
    pc.firstVertex = nv;
    pc.firstTriangle = nt;
    line += pc.lines;
    nv += pc.vertices;
    nt += pc.triangles;
  }
  // Checked before the counts are used as sizes or as int indices.
  if (nv > INT_MAX || nt > INT_MAX) return fail(error, name, "too many vertices or facets");
  out->vertices.resize((size_t)nv);
  out->triangles.resize((size_t)nt * 3);

  // Second pass: parse each piece into its place.
  parallelPieces(nPieces, 1, [&](size_t k, size_t, size_t) {
    objPiece& pc = pieces[k];
    lineReader lines(pc.begin, pc.end, pc.firstLine);
    textLine l;
    // Each piece writes only its own ranges of vertices and triangles, so the pieces need no lock.
    vect* v = out->vertices.data() + pc.firstVertex;
    int* t = out->triangles.data() + pc.firstTriangle * 3;
    // Negative indices are relative to this count: with seen = 10, -1 gives vertex 9, and -11
    // gives -1, which is refused.
    long seen = pc.firstVertex;  // vertices defined before the current line
    while (lines.next(&l)) {
      const char* p = l.p;
      char key = objKeyword(p, l.end);
      if (key == 'v') {
        // Only the first three values are read; anything after them, such as a w or colours, is
        // ignored.
        if (!parseFloat(p, l.end, &v->x) || !parseFloat(p, l.end, &v->y) ||
            !parseFloat(p, l.end, &v->z)) {
          pc.errorLine = l.number;
          pc.error = "a vertex line must begin with three numbers x y z, found " + tokenAt(p, l.end);
          return;
        }
        v++;
        seen++;
      } else if (key == 'f') {
        int first = -1, previous = -1, corners = 0;
        while (true) {
          skipBlanks(p, l.end);
          if (p == l.end) break;
          long long idx;
          // slashOk stops at the '/' of "12/3/4"; the loop below then moves past the texture and
          // normal indices.
          if (!parseInt(p, l.end, &idx, true)) {
            pc.errorLine = l.number;
            pc.error = "bad vertex index " + tokenAt(p, l.end);
            return;
          }
          while (p < l.end && !isBlank(*p)) p++;  // "/vt/vn"
          long long resolved = idx > 0 ? idx - 1 : seen + idx;
          // Positive indices are checked against the file's total, so they may name vertices
          // defined later; negative ones reach only earlier vertices. 0 is never valid.
          if (idx == 0 || resolved < 0 || resolved >= nv) {
            pc.errorLine = l.number;
            pc.error = "vertex index " + std::to_string(idx) +
                       (idx < 0 ? " reaches before the first vertex"
                                : " is outside 1.." + std::to_string(nv));
            return;
          }
          int r = (int)resolved;
          // The same fan as in the PLY reader: after two corners, each new corner adds the
          // triangle (first, previous, r).
          if (corners == 0) {
            first = r;
          } else if (corners >= 2) {
            *t++ = first;
            *t++ = previous;
            *t++ = r;
          }
          previous = r;
          corners++;
        }
        // The first pass counted no triangles for such a line, and none was written, so the
        // piece's ranges still match.
        if (corners < 3) {
          pc.errorLine = l.number;
          pc.error = "a facet needs at least three vertices, this one has " + std::to_string(corners);
          return;
        }
      }
    }
  });
  // Pieces are checked in file order and each stops at its first error, so the earliest failing
  // line in the file is reported.
  for (const objPiece& pc : pieces)
    if (pc.errorLine) return failAt(error, name, pc.errorLine, pc.error);
  // A file with vertices but no "f" lines is refused, like the other formats with zero facets.
  if (nt == 0) return fail(error, name, "no facets (\"f\" lines) in the file");
  return true;
}
