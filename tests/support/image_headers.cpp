/*
 * Builds image files byte by byte from header fields, using helpers for a CRC and for fixed-width
 * integers in either byte order; each builder returns the whole file as a string.
 */
#include "support/image_headers.h"

#include <vector>

namespace mt_test {

namespace {

uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    // CRC-32 as PNG chunks carry it, bit by bit: 0u - (crc & 1u) is all ones when the low bit is
    // set, so the polynomial is XORed in only then.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

std::string be32(uint32_t v) {
  return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}
std::string be16(uint16_t v) { return std::string{(char)(v >> 8), (char)v}; }
std::string le32(uint32_t v) {
  return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)};
}
std::string le16(uint16_t v) { return std::string{(char)v, (char)(v >> 8)}; }

}  // namespace

std::string pngDeclaring(uint32_t width, uint32_t height, size_t dataBytes) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  const std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
  // IHDR data is 13 bytes (width 4, height 4, five one-byte fields); the CRC covers type and data
  // but not the length.
  png += be32(13) + ihdr + be32(crc32(ihdr));
  // The chunk declares 1048576 data bytes while only dataBytes follow (1800 by default), with no
  // CRC or IEND after them.
  png += be32(1u << 20) + "IDAT" + std::string(dataBytes, '\0');  // cut short
  return png;
}

std::string jpegDeclaring(uint16_t width, uint16_t height) {
  std::string jpg("\xFF\xD8", 2);
  jpg += std::string("\xFF\xE0", 2) + be16(16) + std::string("JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00", 14);
  // Segment lengths count their own two bytes: APP0 is 2 + 14 = 16, the frame header 2 + 1 + 2 + 2
  // + 1 + 3 x 3 = 17; height precedes width.
  jpg += std::string("\xFF\xC0", 2) + be16(17) + "\x08" + be16(height) + be16(width) + "\x03";
  jpg += std::string("\x01\x11\x00\x02\x11\x00\x03\x11\x00", 9);
  return jpg;
}

std::string bmpDeclaring(int32_t width, int32_t height) {
  // 54 is the 14-byte file header plus the 40-byte information header, given as file size and
  // pixel offset though 64 zero bytes follow.
  std::string bmp = "BM" + le32(54) + le32(0) + le32(54);
  bmp += le32(40) + le32((uint32_t)width) + le32((uint32_t)height) + le16(1) + le16(24);
  bmp += le32(0) + le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0);
  return bmp + std::string(64, '\0');
}

std::string gifDeclaring(uint16_t width, uint16_t height) {
  std::string gif = "GIF89a" + le16(width) + le16(height) + std::string("\x00\x00\x00", 3);
  gif += std::string("\x21\xFE\x05hello\x00", 9);  // a comment
  gif += std::string("\x2C", 1) + le16(0) + le16(0) + le16(width) + le16(height) + std::string("\x00\x02\x02\x4C\x01\x00\x3B", 7);
  return gif;
}

std::string whiteGif2x2() {
  std::string gif = "GIF87a" + le16(2) + le16(2) + std::string("\x80\x00\x00", 3);
  gif += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
  gif += std::string("\x2C", 1) + le16(0) + le16(0) + le16(2) + le16(2) + std::string("\x00", 1);
  // Minimum code size 2: codes of 3 bits, clear (4), 1, clear, 1, clear, 1,
  // clear, 1, end (5), packed from the lowest bit.
  gif += std::string("\x02\x04\x0C\xC3\x30\x05\x00\x3B", 8);
  return gif;
}

// Sizes are decimal text, so uint64_t lets a header declare sizes no 32-bit field could hold.
std::string pnmDeclaring(uint64_t width, uint64_t height) {
  return "P6\n# made by a test\n" + std::to_string(width) + " " + std::to_string(height) +
         "\n255\n" + std::string(64, '\0');
}

}  // namespace mt_test
