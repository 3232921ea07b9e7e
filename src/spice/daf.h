// Reader of the toolkit's binary array files (DAF): SPK, CK and binary PCK.
//
// A DAF is a sequence of 1024-byte records: the file record (ID word, ND, NI,
// internal name, first/last summary record, first free address, binary
// format), the comment records, then chains of summary records each followed
// by its name record, with the arrays' double precision elements in between.
// Addresses are 1-based double-precision word numbers: word w lives at byte
// (w - 1) * 8 of the file.
//
// DafFile::open reads the file once into memory (the words of a file of the
// other byte order swapped there), so segment data is always a plain native
// `const double*`, valid however the file on disk changes afterwards.
//
// What open() does with bad input (the file is never trusted; it never
// crashes, it returns null and fills DafError):
//   - file missing or unreadable:          SPICE(FILEOPENFAILED)
//   - shorter than one record:             SPICE(FILEREADFAILED)
//   - ID word neither "DAF/xxxx" nor "NAIF/DAF":  SPICE(NOTADAFFILE)
//   - format word neither "LTL-IEEE" nor "BIG-IEEE" (and no order that
//     gives a valid ND/NI for an older file):     SPICE(UNKNOWNBFF)
//   - ND/NI out of their ranges:           SPICE(INVALIDND) / SPICE(INVALIDNI)
//   - FTP validation string damaged (file sent in text mode): SPICE(FTPXFERERROR)
//   - summary record beyond the end of the file, a cycle in the summary
//     chain, a count of summaries that does not fit its record, or a segment
//     whose address range lies outside the file:  SPICE(BADDAFSUMMARY) /
//     SPICE(DAFBADADDRESS) (the file is truncated or corrupt)
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace spice {

// Why a DAF could not be opened: the toolkit-style short message
// ("SPICE(...)") and a long message naming the file.
struct DafError {
  std::string shortMsg;
  std::string longMsg;
};

// One array of a DAF with its unpacked summary and its name.
struct DafSegment {
  std::vector<double> dc;  // ND double precision components
  std::vector<int> ic;     // NI integer components (the last two: begin, end address)
  std::string name;        // trailing blanks removed
  int begin = 0;           // first word address (1-based), ic[NI-2]
  int end = 0;             // last word address, ic[NI-1]
};

class DafFile {
 public:
  // Opens and indexes `path`. Returns null and fills *err (when given) on
  // failure. The file handle is not kept: the data is held in memory.
  static std::shared_ptr<DafFile> open(const std::string& path, DafError* err);

  // Indexes a DAF image already in memory (tests, writers). Same checks.
  static std::shared_ptr<DafFile> fromBytes(const std::string& path,
                                            std::vector<unsigned char> bytes,
                                            DafError* err, bool deferSummaryErrors = false);
  ~DafFile();
  DafFile(const DafFile&) = delete;
  DafFile& operator=(const DafFile&) = delete;

  const std::string& path() const { return path_; }
  // The ID word with trailing blanks removed: "DAF/SPK", "DAF/CK", "NAIF/DAF"...
  const std::string& idWord() const { return idWord_; }
  // "SPK", "CK", "PCK" or another DAF kind; for an old "NAIF/DAF" file the kind
  // is inferred from ND/NI (2/6 SPK, 1/5 CK, 2/5 PCK) and "" when unknown.
  const std::string& kind() const { return kind_; }
  const std::string& internalName() const { return internalName_; }
  int nd() const { return nd_; }
  int ni() const { return ni_; }
  bool bigEndian() const { return bigEndian_; }
  // Record number of the first summary record (FWARD) and first free address.
  int forward() const { return fward_; }
  int freeAddress() const { return free_; }

  // The arrays in file order (summary records walked forward, summaries in
  // each record in order). The toolkit searches them backwards: later wins.
  const std::vector<DafSegment>& segments() const { return segments_; }
  // When read with deferSummaryErrors, a file whose file record is sound but
  // whose summaries lie beyond its end (a truncated file) is kept without
  // segments and with the error here, for the search that reaches it (the
  // toolkit reads summaries only when it searches); null otherwise.
  const DafError* deferredError() const { return deferred_.shortMsg.empty() ? nullptr : &deferred_; }

  // Native doubles of words [first, last] (1-based, inclusive); null when the
  // range is empty or outside the file. The pointer lives as long as the file.
  const double* words(long first, long last) const;
  // Copies words [first, last] into out; false when outside the file.
  bool read(long first, long last, double* out) const;
  // Number of whole words in the file.
  long wordCount() const { return static_cast<long>(size_ / 8); }

  // The comment area's text, lines joined with '\n' (NULs end lines, EOT ends
  // the area).
  const std::string& comments() const { return comments_; }

 private:
  DafFile() = default;
  bool index(DafError* err);

  std::string path_;
  std::string idWord_, kind_, internalName_;
  DafError deferred_;
  int nd_ = 0, ni_ = 0, fward_ = 0, bward_ = 0, free_ = 0;
  bool bigEndian_ = false;
  std::vector<DafSegment> segments_;
  std::string comments_;

  // The file's bytes.
  std::vector<unsigned char> buffer_;
  const unsigned char* bytes_ = nullptr;
  size_t size_ = 0;
};

}  // namespace spice
