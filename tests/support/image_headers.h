// Image files that declare a size in their header, followed by too little
// data for it (as a truncated or hostile file is): what a reader must judge
// from the header alone, before any decoding.
#pragma once

#include <cstdint>
#include <string>

namespace mt_test {

// A PNG: signature, IHDR (8-bit RGB, CRC right) and the start of an IDAT
// chunk whose data stops after `dataBytes` zero bytes.
std::string pngDeclaring(uint32_t width, uint32_t height, size_t dataBytes = 1800);
// A baseline JPEG: SOI, an APP0 segment, then a frame header (3 components).
std::string jpegDeclaring(uint16_t width, uint16_t height);
// A BMP with a 40-byte information header (24 bits a pixel); a negative
// height stores the rows top first.
std::string bmpDeclaring(int32_t width, int32_t height);
// A GIF89a: screen of that size, no colour table, a comment extension, then
// an image descriptor of that size.
std::string gifDeclaring(uint16_t width, uint16_t height);
// A whole 2 x 2 GIF87a whose four pixels are white (a global colour table of
// black and white; the data a clear code before each pixel).
std::string whiteGif2x2();
// A binary PNM ("P6") with a comment line before the size.
std::string pnmDeclaring(uint64_t width, uint64_t height);

}  // namespace mt_test
