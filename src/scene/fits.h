// FITS writing of a 2-D image of 32-bit floats: one 2880-byte header block of
// 80-character cards (SIMPLE, BITPIX -32, NAXIS 2, NAXIS1, NAXIS2, ORIGIN,
// END), then the values big-endian, padded with zero bytes to a whole block.
#pragma once

#include <string>

// The value with its four bytes in reverse order.
float float_swap(float value);

// Writes the image of rows x columns values (row 0 first, columns values per
// row) to path, created or truncated: NAXIS1 = columns, NAXIS2 = rows. data
// is not changed. An empty image (a zero dimension) writes the header alone.
// False when the file cannot be created or written completely (an older file
// at path is then left as it was) or a dimension is negative or data is null
// for a non-empty image, with the reason in *error (when not null): "cannot
// write FITS file <path>", followed by ": <system's reason>" for a failed write.
bool fitswrite(const char* path, const float* data, int rows, int columns, std::string* error);
