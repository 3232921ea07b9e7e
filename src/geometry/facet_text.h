// facetText: the user-data text of one facet (at most 254 characters and the
// terminating NUL), kept out of line so that a shape of millions of facets
// does not carry 255 unused bytes per facet. Storage is allocated when the
// text is first written; a text never written reads as "".
//
//   const char* s = f->dataText;                 // read (no allocation)
//   printf("%s", f->dataText.c_str());           // read in varargs
//   f->dataText.set("3.5 K");                    // write (truncated to 254)
//   snprintf(f->dataText.data(), facetText::size, "%f", v);  // write in place
#pragma once

#include <cstddef>

class facetText {
 public:
  static constexpr int size = 255;  // bytes of storage, the NUL included

  facetText() = default;
  facetText(const facetText& other);
  facetText& operator=(const facetText& other);
  facetText(facetText&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
  facetText& operator=(facetText&& other) noexcept;
  ~facetText();

  // The text, "" when never written. Never allocates.
  const char* c_str() const { return text_ ? text_ : ""; }
  operator const char*() const { return c_str(); }
  // Writable storage of `size` bytes, allocated (zero-filled) on first use.
  char* data();
  // Copies text (null means ""), truncated to size - 1 characters.
  void set(const char* text);
  // Releases the storage; the text reads as "" again.
  void clear();
  bool isSet() const { return text_ != nullptr; }

 private:
  char* text_ = nullptr;
};
