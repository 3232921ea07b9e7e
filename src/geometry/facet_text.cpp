/*
 * Implements the facet text with storage allocated on first write: a copy gets its own zero-filled
 * buffer through data() only when the source has one, and a move hands over the pointer.
 */
#include "geometry/facet_text.h"

#include <cstdlib>
#include <cstring>

facetText::facetText(const facetText& other) {
  // A source never written leaves this copy unallocated, so it still reads as "".
  if (other.text_) std::memcpy(data(), other.text_, size);
}

facetText& facetText::operator=(const facetText& other) {
  if (this == &other) return *this;
  if (other.text_)
    std::memcpy(data(), other.text_, size);
  else
    clear();
  return *this;
}

facetText& facetText::operator=(facetText&& other) noexcept {
  if (this != &other) {
    std::free(text_);
    text_ = other.text_;
    other.text_ = nullptr;
  }
  return *this;
}

facetText::~facetText() { std::free(text_); }

char* facetText::data() {
  if (!text_) text_ = (char*)std::calloc(size, 1);
  return text_;
}

void facetText::set(const char* text) {
  char* d = data();
  if (!d) return;
  std::strncpy(d, text ? text : "", size - 1);
  d[size - 1] = '\0';
}

void facetText::clear() {
  std::free(text_);
  text_ = nullptr;
}
