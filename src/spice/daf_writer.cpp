// DAF writer. See daf_writer.h.
#include "spice/daf_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace spice {

namespace {

// Records are 1024 bytes, so each holds 128 eight-byte words; word w of the file starts at byte (w
// - 1) * 8.
constexpr size_t kRecord = 1024;

// Copied unchanged to byte 699 of the file record by bytes().
const unsigned char kFtp[28] = {'F', 'T', 'P', 'S', 'T', 'R', ':', '\r', ':', '\n', ':',  '\r', '\n', ':',
                                '\r', 0,  ':', 0x81, ':', 0x10, 0xce, ':', 'E', 'N', 'D', 'F', 'T', 'P'};

// The value's two's-complement bits are written byte by byte; with big set, the least significant
// byte goes last (p[3]), otherwise first.
void putInt(unsigned char* p, int32_t v, bool big) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[big ? 3 - i : i] = static_cast<unsigned char>(u >> (8 * i));
}

// memcpy takes the double's bit pattern without aliasing casts; the bytes are then ordered as in
// putInt.
void putDouble(unsigned char* p, double d, bool big) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  for (int i = 0; i < 8; ++i) p[big ? 7 - i : i] = static_cast<unsigned char>(u >> (8 * i));
}

// Blank-pads to width and cuts anything longer; no terminating NUL is written.
void putText(unsigned char* p, const std::string& s, size_t width) {
  for (size_t i = 0; i < width; ++i) p[i] = i < s.size() ? static_cast<unsigned char>(s[i]) : ' ';
}

void fail(DafError* err, const std::string& s, const std::string& l) {
  if (err) {
    err->shortMsg = s;
    err->longMsg = l;
  }
}

}  // namespace

DafWriter::DafWriter(const std::string& kind, int nd, int ni, const std::string& internalName,
                     const std::string& comments)
    : kind_(kind), internalName_(internalName.substr(0, 60)), comments_(comments), nd_(nd), ni_(ni) {}

bool DafWriter::addArray(const std::vector<double>& dc, const std::vector<int>& ic, const std::string& name,
                         const std::vector<double>& data, DafError* err) {
  // ic omits the last two integers: bytes() writes each array's begin and end addresses there.
  if (static_cast<int>(dc.size()) != nd_ || static_cast<int>(ic.size()) != ni_ - 2) {
    fail(err, "SPICE(BADARRAYSIZE)",
         "An array summary needs " + std::to_string(nd_) + " doubles and " + std::to_string(ni_ - 2) +
             " integers; " + std::to_string(dc.size()) + " and " + std::to_string(ic.size()) + " were given.");
    return false;
  }
  // Names take as many characters as a summary has bytes: for nd 2, ni 6 a summary is 2 + 3 = 5
  // words, so nc is 40.
  const size_t nc = static_cast<size_t>(8 * (nd_ + (ni_ + 1) / 2));
  size_t last = name.find_last_not_of(' ');
  // Trailing blanks are not counted, so a blank-padded name of exactly nc characters passes; an
  // all-blank name gives length 0.
  const size_t len = last == std::string::npos ? 0 : last + 1;
  if (len > nc) {
    fail(err, "SPICE(SEGIDTOOLONG)", "The array name '" + name + "' is longer than " + std::to_string(nc) +
                                         " characters.");
    return false;
  }
  for (char c : name)
    if (c < 32 || c > 126) {
      fail(err, "SPICE(NONPRINTABLECHARS)", "The array name '" + name + "' contains non-printing characters.");
      return false;
    }
  if (data.empty()) {
    fail(err, "SPICE(EMPTYARRAY)", "An array must hold at least one number.");
    return false;
  }
  arrays_.push_back({dc, ic, name.substr(0, len), data});
  return true;
}

std::vector<unsigned char> DafWriter::bytes() const {
  const bool big = bigEndian_;
  const int ss = nd_ + (ni_ + 1) / 2;
  const size_t nc = static_cast<size_t>(8 * ss);
  // The first three words of a summary record hold the next and previous record numbers and the
  // summary count, leaving 125 words: 25 summaries when ss is 5.
  const size_t perRecord = static_cast<size_t>(125 / ss);

  // Comment area: lines end with NUL, the text with EOT; 1000 characters per
  // record.
  std::string area;
  // Empty comments give no EOT and no comment records at all.
  if (!comments_.empty()) {
    for (char c : comments_) area += c == '\n' ? '\0' : c;
    if (comments_.back() != '\n') area += '\0';
    area += '\x04';
  }
  // 1000 characters per comment record, rounded up; the rest of each record stays zero.
  const size_t commentRecords = (area.size() + 999) / 1000;

  std::vector<unsigned char> out(kRecord * (1 + commentRecords), 0);
  for (size_t r = 0; r < commentRecords; ++r) {
    const size_t n = std::min<size_t>(1000, area.size() - r * 1000);
    std::memcpy(out.data() + (r + 1) * kRecord, area.data() + r * 1000, n);
  }

  auto ensure = [&](size_t records) {
    if (out.size() < records * kRecord) out.resize(records * kRecord, 0);
  };
  const long fward = static_cast<long>(commentRecords) + 2;
  long summary = fward;  // current summary record number
  ensure(static_cast<size_t>(summary + 1));
  // The data starts at the record after the name record: with no comments, fward is 2, the name
  // record is 3 and freeAddr is 385.
  long freeAddr = (summary + 1) * 128 + 1;  // first word after the name record
  size_t inRecord = 0;
  for (const Array& a : arrays_) {
    if (inRecord == perRecord) {
      // New summary/name record pair after the data written so far.
      const long next = (freeAddr - 1 + 127) / 128 + 1;
      // Word 1 of the full record points forward to the new one; word 2 of the new one points
      // back; the last record's forward word stays 0.
      putDouble(out.data() + (summary - 1) * kRecord, static_cast<double>(next), big);
      ensure(static_cast<size_t>(next + 1));
      putDouble(out.data() + (next - 1) * kRecord + 8, static_cast<double>(summary), big);
      summary = next;
      freeAddr = (summary + 1) * 128 + 1;
      inRecord = 0;
    }
    const long begin = freeAddr, end = freeAddr + static_cast<long>(a.data.size()) - 1;
    ensure(static_cast<size_t>((end + 127) / 128));
    for (size_t i = 0; i < a.data.size(); ++i) putDouble(out.data() + (begin - 1 + static_cast<long>(i)) * 8, a.data[i], big);
    freeAddr = end + 1;
    unsigned char* sr = out.data() + (summary - 1) * kRecord;
    // Summaries begin after the three control words (24 bytes).
    unsigned char* sp = sr + 24 + inRecord * static_cast<size_t>(ss) * 8;
    for (int i = 0; i < nd_; ++i) putDouble(sp + 8 * i, a.dc[static_cast<size_t>(i)], big);
    for (int i = 0; i < ni_ - 2; ++i) putInt(sp + 8 * nd_ + 4 * i, a.ic[static_cast<size_t>(i)], big);
    // The integers pack four bytes each after the doubles, (ni + 1) / 2 words in all.
    putInt(sp + 8 * nd_ + 4 * (ni_ - 2), static_cast<int32_t>(begin), big);
    putInt(sp + 8 * nd_ + 4 * (ni_ - 1), static_cast<int32_t>(end), big);
    ++inRecord;
    // The count word is rewritten after each summary, so it always matches the summaries stored so
    // far.
    putDouble(sr + 16, static_cast<double>(inRecord), big);
    // The name record directly follows its summary record, so it starts at byte summary * kRecord.
    putText(out.data() + summary * kRecord + (inRecord - 1) * nc, a.name, nc);
  }
  // Trailing element record is written whole, as the toolkit writes it.
  ensure(static_cast<size_t>((freeAddr - 1 + 127) / 128));

  // File record.
  unsigned char* fr = out.data();
  putText(fr, "DAF/" + kind_, 8);
  putInt(fr + 8, nd_, big);
  putInt(fr + 12, ni_, big);
  putText(fr + 16, internalName_, 60);
  putInt(fr + 76, static_cast<int32_t>(fward), big);
  // The last summary record written, followed by the first word after all the data.
  putInt(fr + 80, static_cast<int32_t>(summary), big);
  putInt(fr + 84, static_cast<int32_t>(freeAddr), big);
  std::memcpy(fr + 88, big ? "BIG-IEEE" : "LTL-IEEE", 8);
  std::memcpy(fr + 699, kFtp, 28);
  return out;
}

bool DafWriter::write(const std::string& path, DafError* err) const {
  const std::vector<unsigned char> b = bytes();
  return writeFileReplacing(path, b.data(), b.size(), err);
}

bool writeFileReplacing(const std::string& path, const void* data, size_t size, DafError* err) {
  // Written beside the target and renamed over it: readers holding the old
  // file keep it whole, and a failed write leaves it unchanged.
  const std::string tmp = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    fail(err, "SPICE(FILEOPENFAILED)", "The file '" + path + "' could not be opened for writing.");
    return false;
  }
  const bool ok = std::fwrite(data, 1, size, f) == size;
  const bool closed = std::fclose(f) == 0;
  // The rename happens only after a full write and a successful close; on any failure the
  // temporary file is removed.
  if (!ok || !closed || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    fail(err, "SPICE(FILEWRITEFAILED)", "Writing the file '" + path + "' failed (disk full or no permission?).");
    return false;
  }
  return true;
}

}  // namespace spice
