// The size an image file declares, read from its header before any decoding:
// an image is decoded only once its size is known to fit what the program can
// hold (the toolkit's decoders take the header's word and allocate for it).
//
// Formats: PNG, JPEG, BMP and PNM (P1 to P6), decoded by the toolkit's image
// readers. A GIF is Bad (the toolkit's GIF decoder is not safe on damaged
// data); any other content is "unknown image format".
#pragma once

#include <cstddef>
#include <string>

// The largest decoded image (width x height x 4 bytes) the program makes:
// 16384 x 16384 pixels in RGBA.
constexpr long long kImageMaxDecodedBytes = 1LL << 30;

enum class imageHeader {
  Size,      // *width and *height are set
  NeedMore,  // the bytes end before the header does
  Unknown,   // not one of the formats above
  Bad,       // one of them, with a broken header (the reason in *why)
};

// Reads the declared size from the first n bytes of an image file. A JPEG's
// frame header may follow long metadata: NeedMore then asks for more of the
// file. Sizes are at least
// 1; a declared size beyond what a long long holds is Bad.
imageHeader imageHeaderSize(const unsigned char* bytes, size_t n, long long* width,
                            long long* height, std::string* why);

// Opens the file through the one check of regular files (a pipe, a folder or
// a device is refused), reads the header and checks the size against
// kImageMaxDecodedBytes and, when maxSide > 0, against maxSide pixels a side
// (the largest texture). False with "<path>: <why>" in *error (when not null).
bool checkImageFile(const char* path, int maxSide, int* width, int* height, std::string* error);

// "the image of W x H pixels is larger than the M pixels a side a texture
// holds": the one wording for an image past the texture size.
std::string textureTooLargeText(long long width, long long height, int maxSide);
