// Writer of DAF files in the standard layout (little-endian "LTL-IEEE", or
// "BIG-IEEE" on request): the
// file record with its FTP validation string, a comment area, summary/name
// record pairs and the arrays' elements, as the toolkit itself lays them out,
// so that its readers (and ours, daf.h) read them like their own.
//
// Arrays are kept in memory until bytes() or write(); files are small next to
// memory (a demo mission writes a few MB).
#pragma once

#include <string>
#include <vector>

#include "spice/daf.h"

namespace spice {

class DafWriter {
 public:
  // kind: "SPK", "CK", "PCK"... (the ID word is "DAF/" + kind); nd, ni: the
  // summary's double and integer counts (SPK 2/6, CK 2/6, PCK 2/5).
  // internalName: up to 60 characters (longer is cut). comments: text with
  // '\n' between lines, stored in the comment area ("" for none).
  DafWriter(const std::string& kind, int nd, int ni, const std::string& internalName,
            const std::string& comments = "");

  // Appends an array. dc: nd doubles; ic: the first ni-2 integers (the
  // begin/end addresses are filled in); name: up to 8*(nd+(ni+1)/2)
  // characters. False with *err set (SPICE(BADARRAYSIZE) for wrong counts,
  // SPICE(SEGIDTOOLONG) / SPICE(NONPRINTABLECHARS) for a bad name,
  // SPICE(EMPTYARRAY) for no data).
  bool addArray(const std::vector<double>& dc, const std::vector<int>& ic, const std::string& name,
                const std::vector<double>& data, DafError* err);

  // Writes "BIG-IEEE" files instead (other machines' files; tests of readers).
  void setBigEndian(bool big) { bigEndian_ = big; }

  int nd() const { return nd_; }
  int ni() const { return ni_; }
  size_t arrayCount() const { return arrays_.size(); }

  // The complete file image.
  std::vector<unsigned char> bytes() const;
  // Writes the file (replacing it). False with *err set on an I/O failure
  // (SPICE(FILEOPENFAILED) / SPICE(FILEWRITEFAILED)); the earlier file, if
  // any, is then left as it was.
  bool write(const std::string& path, DafError* err) const;

 private:
  struct Array {
    std::vector<double> dc;
    std::vector<int> ic;
    std::string name;
    std::vector<double> data;
  };
  std::string kind_, internalName_, comments_;
  int nd_, ni_;
  bool bigEndian_ = false;
  std::vector<Array> arrays_;
};

// Writes size bytes to path through a temporary file renamed over it (see
// DafWriter::write for the errors).
bool writeFileReplacing(const std::string& path, const void* data, size_t size, DafError* err);

}  // namespace spice
