// The size an image file declares, from its header.
#include "scene/image_header.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/helpers.h"

namespace {

// How much of a file is read at most while looking for its header (a JPEG's
// metadata segments come before its frame header).
const size_t kHeaderChunk = 64 * 1024;
const size_t kHeaderMaxBytes = 16 * 1024 * 1024;

unsigned be16(const unsigned char* p) { return (unsigned)p[0] << 8 | p[1]; }
unsigned le16(const unsigned char* p) { return (unsigned)p[1] << 8 | p[0]; }
unsigned long be32(const unsigned char* p) {
  return (unsigned long)p[0] << 24 | (unsigned long)p[1] << 16 | (unsigned long)p[2] << 8 | p[3];
}
unsigned long le32(const unsigned char* p) {
  return (unsigned long)p[3] << 24 | (unsigned long)p[2] << 16 | (unsigned long)p[1] << 8 | p[0];
}

imageHeader bad(std::string* why, const char* text) {
  if (why) *why = text;
  return imageHeader::Bad;
}

imageHeader sized(long long w, long long h, long long* width, long long* height,
                  std::string* why) {
  if (w < 1 || h < 1) return bad(why, "the image header declares no pixels");
  *width = w;
  *height = h;
  return imageHeader::Size;
}

// PNG: the signature, then the IHDR chunk (length 13) with the width and the
// height, 4 bytes each, most significant first.
imageHeader pngSize(const unsigned char* b, size_t n, long long* width, long long* height,
                    std::string* why) {
  if (n < 24) return imageHeader::NeedMore;
  if (std::memcmp(b + 12, "IHDR", 4) != 0) return bad(why, "the PNG file has no IHDR header");
  return sized((long long)be32(b + 16), (long long)be32(b + 20), width, height, why);
}

// JPEG: segments from the start-of-image marker; the first frame header
// (SOF0 to SOF15 but DHT, JPG and DAC) holds the height and then the width.
imageHeader jpegSize(const unsigned char* b, size_t n, long long* width, long long* height,
                     std::string* why) {
  size_t i = 2;
  for (;;) {
    while (i < n && b[i] != 0xFF) {
      if (i == 2) return bad(why, "the JPEG file has no segment after its start marker");
      ++i;
    }
    while (i < n && b[i] == 0xFF) ++i;  // fill bytes
    if (i >= n) return imageHeader::NeedMore;
    const unsigned char marker = b[i++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x00)
      return bad(why, "the JPEG file has no frame header before its data");
    if (i + 2 > n) return imageHeader::NeedMore;
    const size_t length = be16(b + i);
    if (length < 2) return bad(why, "the JPEG file has a segment of a broken length");
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
    if (frame) {
      if (length < 8) return bad(why, "the JPEG frame header is too short");
      if (i + 7 > n) return imageHeader::NeedMore;
      return sized((long long)be16(b + i + 5), (long long)be16(b + i + 3), width, height, why);
    }
    i += length;
  }
}

// BMP: the file header (14 bytes), then the information header whose first 4
// bytes give its size: 12 for the old header (16-bit sizes and depth), 40 to
// 124 for the others (32-bit signed sizes, a negative height storing the rows
// top first; then the depth, the compression and the number of colours).
// The decoder trusts these fields: it skips a larger header byte by byte and
// reads as many colours as said into a table of 256, so only headers that
// exist, depths of 1, 4, 8, 16, 24 or 32 bits and at most 256 colours pass.
imageHeader bmpSize(const unsigned char* b, size_t n, long long* width, long long* height,
                    std::string* why) {
  if (n < 26) return imageHeader::NeedMore;
  const unsigned long info = le32(b + 14);
  auto depthKnown = [](unsigned depth) {
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
  };
  if (info == 12) {
    if (!depthKnown(le16(b + 24))) return bad(why, "the BMP file has a broken depth");
    return sized(le16(b + 18), le16(b + 20), width, height, why);
  }
  if (info != 40 && info != 52 && info != 56 && info != 64 && info != 108 && info != 124)
    return bad(why, "the BMP file has a broken information header");
  if (n < 50) return imageHeader::NeedMore;
  if (!depthKnown(le16(b + 28))) return bad(why, "the BMP file has a broken depth");
  if (le32(b + 30) > 3) return bad(why, "the BMP file has an unknown compression");
  if (le32(b + 46) > 256) return bad(why, "the BMP file declares more than 256 colours");
  const long long w = (long long)(int)(unsigned)le32(b + 18);
  const long long h = (long long)(int)(unsigned)le32(b + 22);
  return sized(w, h < 0 ? -h : h, width, height, why);
}

// PNM: "P1" to "P6", then the width and the height in decimal. Read as the
// decoder reads them, so that both see the same size: lines of at most 1023
// characters (a longer one goes on as the next), each ending at its first
// NUL; a '#' skips the rest of its line, any other character that is not a
// digit is passed over, and a number of 0 is read again.
imageHeader pnmSize(const unsigned char* b, size_t n, long long* width, long long* height,
                    std::string* why) {
  if (n < 3) return imageHeader::NeedMore;
  // The decoder reads every digit after 'P' as the format ("P66" is no P6).
  if (b[2] >= '0' && b[2] <= '9') return bad(why, "the PNM file has a broken format number");
  size_t next = 0;  // where the next line starts
  std::string line;
  // False when the bytes end before the line does.
  auto readLine = [&]() {
    line.clear();
    while (line.size() < 1023) {
      if (next >= n) return false;
      const char c = (char)b[next++];
      line += c;
      if (c == '\n') break;
    }
    line.resize(std::strlen(line.c_str()));
    return true;
  };
  if (!readLine()) return imageHeader::NeedMore;
  size_t at = 1;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
  long long values[2] = {0, 0};
  for (long long& v : values) {
    while (v == 0) {
      if (at >= line.size() || line[at] == '#') {
        if (!readLine()) return imageHeader::NeedMore;
        at = 0;
      } else if (line[at] >= '0' && line[at] <= '9') {
        for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at)
          if ((v = v * 10 + (line[at] - '0')) > 100000000000LL)
            return bad(why, "the PNM file declares a size beyond any image");
        // A number cut by the end of the bytes may go on past them.
        if (at >= line.size() && next >= n && line.back() != '\n') return imageHeader::NeedMore;
      } else {
        ++at;
      }
    }
  }
  return sized(values[0], values[1], width, height, why);
}

}  // namespace

imageHeader imageHeaderSize(const unsigned char* b, size_t n, long long* width, long long* height,
                            std::string* why) {
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n >= 8 && std::memcmp(b, kPng, 8) == 0) return pngSize(b, n, width, height, why);
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return jpegSize(b, n, width, height, why);
  if (n >= 2 && b[0] == 'B' && b[1] == 'M') return bmpSize(b, n, width, height, why);
  // The toolkit's GIF decoder overruns its own tables on damaged data
  // (found by fuzzing): GIF files are refused rather than decoded.
  if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0))
    return bad(why, "GIF images are not read (a damaged one could crash the program): convert it to PNG");
  if (n >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6') return pnmSize(b, n, width, height, why);
  if (n < 8) return imageHeader::NeedMore;
  return imageHeader::Unknown;
}

std::string textureTooLargeText(long long width, long long height, int maxSide) {
  return "the image of " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels is larger than the " + std::to_string(maxSide) + " pixels a side a texture holds";
}

bool checkImageFile(const char* path, int maxSide, int* width, int* height, std::string* error) {
  if (!path) path = "";
  const std::string name(path);
  std::string why;
  FILE* f = openRegularFile(path, memoryBytes(), &why);
  if (!f) {
    if (error) *error = why;
    return false;
  }
  std::vector<unsigned char> head;
  long long w = 0, h = 0;
  imageHeader found = imageHeader::NeedMore;
  bool atEnd = false;
  while (found == imageHeader::NeedMore && !atEnd && head.size() < kHeaderMaxBytes) {
    const size_t had = head.size();
    head.resize(had + kHeaderChunk);
    const size_t got = std::fread(head.data() + had, 1, kHeaderChunk, f);
    head.resize(had + got);
    atEnd = got < kHeaderChunk;
    found = imageHeaderSize(head.data(), head.size(), &w, &h, &why);
  }
  std::fclose(f);
  switch (found) {
    case imageHeader::Size: break;
    case imageHeader::Unknown:
      if (error) *error = name + ": unknown image format";
      return false;
    case imageHeader::NeedMore:
      if (error)
        *error = name + (atEnd ? ": the file ends inside its image header"
                               : ": no image size in the first 16 MB of the file");
      return false;
    case imageHeader::Bad:
      if (error) *error = name + ": " + why;
      return false;
  }
  if (maxSide > 0 && (w > maxSide || h > maxSide)) {
    if (error) *error = name + ": " + textureTooLargeText(w, h, maxSide);
    return false;
  }
  // Each side is checked alone first, so that the product cannot overflow.
  const long long maxPixels = kImageMaxDecodedBytes / 4;
  if (w > maxPixels || h > maxPixels || w * h > maxPixels) {
    if (error)
      *error = name + ": the image of " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels is larger than the " + std::to_string(maxPixels) +
               " pixels (1 GB decoded) an image may hold";
    return false;
  }
  *width = (int)w;
  *height = (int)h;
  return true;
}
