// Reader of DAF files: file record, comment area, summary/name record chain,
// native access to the array elements. See daf.h.
#include "spice/daf.h"

#include <cstring>
#include <set>

#include "spice/file_bytes.h"

namespace spice {

namespace {

// Every DAF record is this many bytes, and record r starts at byte (r-1)*1024, so record 2 starts
// at byte 1024.
constexpr size_t kRecordBytes = 1024;
// Only the first 1000 bytes of a comment or name record hold characters; each summary record is
// followed directly by its name record.
constexpr size_t kNameRecordChars = 1000;

// The FTP validation string of the file record (at byte 699): characters that
// a text-mode transfer would alter.
const unsigned char kFtpString[28] = {'F', 'T', 'P', 'S', 'T', 'R', ':', '\r', ':', '\n',
                                      ':', '\r', '\n', ':', '\r', 0,  ':', 0x81, ':', 0x10,
                                      0xce, ':', 'E', 'N', 'D', 'F', 'T', 'P'};

// Stores a 16-bit 1 and looks at its first byte: zero there means the host stores the high byte
// first.
bool hostIsBigEndian() {
  const uint16_t one = 1;
  unsigned char c;
  std::memcpy(&c, &one, 1);
  return c == 0;
}

// Assembles the four bytes in the file's order and reinterprets them as signed through memcpy, so
// the host's order plays no part; bytes 01 00 00 00 read as 1 little-endian and 16777216
// big-endian.
int32_t readInt(const unsigned char* p, bool big) {
  uint32_t v;
  if (big)
    v = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
  else
    v = (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
  int32_t s;
  std::memcpy(&s, &v, 4);
  return s;
}

// Builds the 64-bit pattern most significant byte first: p[0] leads for a big-endian file and p[7]
// for a little-endian one, and the bits are then copied into a double.
double readDouble(const unsigned char* p, bool big) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) {
    const int k = big ? i : 7 - i;
    v = (v << 8) | p[k];
  }
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// Fixed-width fields may be padded with blanks or NULs, so both are stripped from the end.
std::string trimRight(const std::string& s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return s.substr(0, n);
}

// True when ND/NI are within the ranges a DAF allows.
bool validNdNi(int nd, int ni) {
  // A summary takes ND + (NI+1)/2 words and must fit in one summary record with its three control
  // words; ND 2, NI 6 gives 5 words.
  return nd >= 0 && nd <= 124 && ni >= 2 && ni <= 250 && nd + (ni + 1) / 2 <= 125;
}

// Converts a stored double to a record number or count; false for values that
// are not small non-negative integers.
bool toCount(double d, long limit, long* out) {
  // The first test also rejects NaN, and the limit test runs before the cast, so only in-range
  // values are converted; the last test rejects fractions such as 2.5.
  if (!(d >= 0.0) || d > double(limit) || d != static_cast<double>(static_cast<long>(d))) return false;
  *out = static_cast<long>(d);
  return true;
}

// Reverses the bytes of every 8-byte word (the other byte order).
void swapWords(std::vector<unsigned char>& b) {
  // Any trailing part shorter than 8 bytes is left unswapped.
  for (size_t w = 0; w + 8 <= b.size(); w += 8) {
    std::swap(b[w], b[w + 7]);
    std::swap(b[w + 1], b[w + 6]);
    std::swap(b[w + 2], b[w + 5]);
    std::swap(b[w + 3], b[w + 4]);
  }
}

// With a null err the message is dropped and only the caller's false return reports the failure.
void fail(DafError* err, const std::string& shortMsg, const std::string& longMsg) {
  if (err) {
    err->shortMsg = shortMsg;
    err->longMsg = longMsg;
  }
}

}  // namespace

DafFile::~DafFile() = default;

std::shared_ptr<DafFile> DafFile::open(const std::string& path, DafError* err) {
  // Read once into memory: unlike a mapping, the data stays valid (and
  // reading it cannot fault) if the file is rewritten or truncated while
  // loaded.
  std::vector<unsigned char> buf;
  std::string problem;
  // On Ok, buf holds the whole file; open failures and read failures map to different short
  // messages.
  switch (readFileBytes(path, buf, problem)) {
    case FileBytes::Ok: break;
    case FileBytes::Missing:
    case FileBytes::NotRegular: fail(err, "SPICE(FILEOPENFAILED)", problem); return nullptr;
    case FileBytes::TooLarge:
    case FileBytes::ReadFailed: fail(err, "SPICE(FILEREADFAILED)", problem); return nullptr;
  }
  return fromBytes(path, std::move(buf), err);
}

std::shared_ptr<DafFile> DafFile::fromBytes(const std::string& path,
                                            std::vector<unsigned char> bytes,
                                            DafError* err, bool deferSummaryErrors) {
  // bytes_ points into buffer_, so buffer_ must not be resized afterwards; the later swap changes
  // bytes in place only.
  std::shared_ptr<DafFile> f(new DafFile());
  f->path_ = path;
  f->buffer_ = std::move(bytes);
  f->bytes_ = f->buffer_.data();
  f->size_ = f->buffer_.size();
  // index reads fields up to byte 727 of the first record, so anything shorter than a record is
  // refused first.
  if (f->size_ < kRecordBytes) {
    fail(err, "SPICE(FILEREADFAILED)",
         "The file '" + path + "' is too short (" + std::to_string(f->size_) +
             " bytes) to hold a DAF file record.");
    return nullptr;
  }
  DafError indexErr;
  // index parses the raw bytes in the file's order, so it must run before swapWords. With
  // deferSummaryErrors only a BADDAFSUMMARY failure is tolerated: the file is returned with no
  // segments and the error kept in deferred_, while any other error still yields null.
  if (!f->index(&indexErr)) {
    if (!deferSummaryErrors || indexErr.shortMsg != "SPICE(BADDAFSUMMARY)") {
      if (err) *err = indexErr;
      return nullptr;
    }
    f->segments_.clear();
    f->deferred_ = indexErr;
  }
  // After this swap, every 8-byte word is in host order, which words() and read() rely on.
  if (f->bigEndian_ != hostIsBigEndian()) {
    swapWords(f->buffer_);
  }
  return f;
}

// ---- Indexing: file record, comments, summaries ----------------------------
bool DafFile::index(DafError* err) {
  const unsigned char* b = bytes_;
  const std::string& p = path_;

  // ID word.
  const std::string id(reinterpret_cast<const char*>(b), 8);
  // idWord_ keeps the trimmed form, while the tests below use all eight raw characters.
  idWord_ = trimRight(id);
  const bool oldStyle = id == "NAIF/DAF";
  if (!oldStyle && id.compare(0, 4, "DAF/") != 0) {
    fail(err, "SPICE(NOTADAFFILE)",
         "The file '" + p + "' is not a DAF: its ID word is '" + trimRight(std::string(id.c_str())) +
             "' where 'DAF/<kind>' or 'NAIF/DAF' was expected.");
    return false;
  }

  // Byte order: the format word, or for files without one the order in which
  // ND and NI are valid.
  const std::string fmt(reinterpret_cast<const char*>(b + 88), 8);
  if (fmt == "LTL-IEEE") {
    bigEndian_ = false;
  } else if (fmt == "BIG-IEEE") {
    bigEndian_ = true;
  } else {
    // Without a format word, ND and NI at bytes 8 and 12 are read both ways, and the order in
    // which exactly one reading is valid wins.
    const bool ltl = validNdNi(readInt(b + 8, false), readInt(b + 12, false));
    const bool big = validNdNi(readInt(b + 8, true), readInt(b + 12, true));
    if (ltl == big) {
      // Neither, or both (ambiguous only for absurd files): refuse.
      fail(err, "SPICE(UNKNOWNBFF)",
           "The binary format of the DAF '" + p +
               "' could not be determined: its format word is neither LTL-IEEE nor BIG-IEEE.");
      return false;
    }
    bigEndian_ = big;
  }
  nd_ = readInt(b + 8, bigEndian_);
  ni_ = readInt(b + 12, bigEndian_);
  // ND is checked on its own first so that the two faults get distinct short messages.
  if (nd_ < 0 || nd_ > 124) {
    fail(err, "SPICE(INVALIDND)",
         "The DAF '" + p + "' has ND = " + std::to_string(nd_) + "; it must be from 0 to 124.");
    return false;
  }
  if (ni_ < 2 || ni_ > 250 || !validNdNi(nd_, ni_)) {
    fail(err, "SPICE(INVALIDNI)",
         "The DAF '" + p + "' has NI = " + std::to_string(ni_) + " with ND = " + std::to_string(nd_) +
             "; NI must be from 2 to 250 and ND + (NI+1)/2 at most 125.");
    return false;
  }
  internalName_ = trimRight(std::string(reinterpret_cast<const char*>(b + 16), 60));
  // The forward, backward and free pointers follow the 60-character internal name at bytes 76, 80
  // and 84.
  fward_ = readInt(b + 76, bigEndian_);
  bward_ = readInt(b + 80, bigEndian_);
  free_ = readInt(b + 84, bigEndian_);

  // FTP validation string: absent in old files, but when present it must be
  // intact (a text-mode transfer damages it).
  if (std::memcmp(b + 699, kFtpString, 7) == 0 && std::memcmp(b + 699, kFtpString, 28) != 0) {
    // Reached when the first 7 bytes match the start of the validation string but the full 28 do
    // not; files lacking even that start are accepted.
    fail(err, "SPICE(FTPXFERERROR)",
         "The DAF '" + p + "' has a damaged FTP validation string: it was probably transferred "
                           "in text (ASCII) mode and is unusable.");
    return false;
  }

  // Kind.
  if (oldStyle) {
    // Old-style files carry no kind, so it is inferred from ND/NI; any other pair leaves kind_
    // unset here.
    if (nd_ == 2 && ni_ == 6) kind_ = "SPK";
    else if (nd_ == 1 && ni_ == 5) kind_ = "CK";
    else if (nd_ == 2 && ni_ == 5) kind_ = "PCK";
  } else {
    // The kind is whatever follows "DAF/" in the trimmed ID, so "DAF/CK" gives "CK".
    kind_ = idWord_.substr(4);
  }

  // A partial last record counts as a record: 2500 bytes give 3.
  const long records = static_cast<long>(size_ / kRecordBytes) +
                       (size_ % kRecordBytes ? 1 : 0);
  // Record 1 is the file record, so the first summary record is at least record 2.
  if (fward_ < 2 || fward_ > records) {
    fail(err, "SPICE(BADDAFSUMMARY)",
         "The DAF '" + p + "' names record " + std::to_string(fward_) +
             " as its first summary record, but the file has " + std::to_string(records) +
             " records: it is truncated or corrupt.");
    return false;
  }

  // Comment area: records 2 .. fward-1, 1000 characters each, NUL ends a
  // line, EOT ends the text.
  comments_.clear();
  for (long r = 2; r < fward_; ++r) {
    const size_t off = static_cast<size_t>(r - 1) * kRecordBytes;
    // An incomplete comment record ends the text silently rather than failing.
    if (off + kNameRecordChars > size_) break;
    bool done = false;
    for (size_t i = 0; i < kNameRecordChars; ++i) {
      const char c = static_cast<char>(b[off + i]);
      if (c == '\x04') {
        done = true;
        break;
      }
      // Each NUL becomes a newline.
      comments_ += c == '\0' ? '\n' : c;
    }
    if (done) break;
  }

  // Summary chain.
  const int ss = nd_ + (ni_ + 1) / 2;
  // Each summary's name takes 8 characters per summary word, so 5 words give 40 characters.
  const int nc = 8 * ss;
  // For a summary size of 5, at most 25 summaries fit in one record, which bounds the stored
  // count.
  const int maxPerRecord = 125 / ss;
  // Recording visited records stops a chain that points back to itself from looping forever.
  std::set<long> visited;
  long rec = fward_;
  segments_.clear();
  while (rec != 0) {
    if (rec < 2 || rec > records || !visited.insert(rec).second) {
      fail(err, "SPICE(BADDAFSUMMARY)",
           "The DAF '" + p + "' has a broken summary record chain at record " + std::to_string(rec) +
               ": the file is truncated or corrupt.");
      return false;
    }
    const size_t off = static_cast<size_t>(rec - 1) * kRecordBytes;
    // The summary record and its name record must both be in the file.
    if (off + kRecordBytes + kNameRecordChars > size_) {
      fail(err, "SPICE(BADDAFSUMMARY)",
           "The DAF '" + p + "' ends inside summary record " + std::to_string(rec) +
               " or its name record: the file is truncated.");
      return false;
    }
    long next = 0, nsum = 0;
    // Word 1 of a summary record is the next record (0 ends the chain) and word 3 the summary
    // count; each must be a whole number within its bound.
    if (!toCount(readDouble(b + off, bigEndian_), records, &next) ||
        !toCount(readDouble(b + off + 16, bigEndian_), maxPerRecord, &nsum)) {
      fail(err, "SPICE(BADDAFSUMMARY)",
           "The DAF '" + p + "' has an invalid summary record " + std::to_string(rec) +
               " (its next-record pointer or its summary count is out of range).");
      return false;
    }
    const size_t nameOff = off + kRecordBytes;
    for (long s = 0; s < nsum; ++s) {
      DafSegment seg;
      // Summaries start after the three control words (24 bytes) and take ss words each.
      const unsigned char* sp = b + off + 24 + static_cast<size_t>(s) * ss * 8;
      seg.dc.resize(static_cast<size_t>(nd_));
      for (int i = 0; i < nd_; ++i) seg.dc[static_cast<size_t>(i)] = readDouble(sp + 8 * i, bigEndian_);
      seg.ic.resize(static_cast<size_t>(ni_));
      // The integers are packed two per word after the ND doubles and are read in the file's byte
      // order, since the buffer is not yet swapped.
      for (int i = 0; i < ni_; ++i) seg.ic[static_cast<size_t>(i)] = readInt(sp + 8 * nd_ + 4 * i, bigEndian_);
      seg.name = trimRight(std::string(reinterpret_cast<const char*>(b + nameOff + static_cast<size_t>(s) * nc),
                                       static_cast<size_t>(nc)));
      // The last two integers are the array's first and last word addresses.
      seg.begin = seg.ic[static_cast<size_t>(ni_ - 2)];
      seg.end = seg.ic[static_cast<size_t>(ni_ - 1)];
      // end may equal begin-1, which describes an empty array.
      if (seg.begin < 1 || seg.end < seg.begin - 1 || seg.end > wordCount()) {
        fail(err, "SPICE(DAFBADADDRESS)",
             "The DAF '" + p + "' has an array ('" + seg.name + "') at addresses " +
                 std::to_string(seg.begin) + ".." + std::to_string(seg.end) +
                 " beyond the end of the file (" + std::to_string(wordCount()) +
                 " words): the file is truncated or corrupt.");
        return false;
      }
      segments_.push_back(std::move(seg));
    }
    rec = next;
  }
  return true;
}

// ---- Element access ---------------------------------------------------------
const double* DafFile::words(long first, long last) const {
  // Addresses are 1-based and inclusive; the pointer aims into the host-order buffer and stays
  // valid only while this DafFile exists.
  if (first < 1 || last < first || last > wordCount()) return nullptr;
  return reinterpret_cast<const double*>(bytes_ + static_cast<size_t>(first - 1) * 8);
}

bool DafFile::read(long first, long last, double* out) const {
  const double* w = words(first, last);
  if (!w) return false;
  // Copies last-first+1 words, so out must have room for that many.
  std::memcpy(out, w, static_cast<size_t>(last - first + 1) * 8);
  return true;
}

}  // namespace spice
