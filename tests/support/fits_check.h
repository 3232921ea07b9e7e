// Checks of written FITS files: fitsverify's verdict and, through CFITSIO,
// the image's size and pixels.
#pragma once

#include <string>
#include <vector>

#include "support/process.h"

#ifdef MT_HAVE_CFITSIO
#include <fitsio.h>
#endif

namespace fits_check {

// fitsverify's one-line verdict on path ("verification OK: ..." when the
// file has no error and no warning), or what went wrong running it.
inline std::string verify(const std::string& path) {
  mt_test::toolResult r = mt_test::runTool({"fitsverify", "-q", path}, mt_test::environmentWith("LANG", "C"), 30);
  return r.status < 0 ? "fitsverify could not run" : r.out;
}

inline bool verified(const std::string& path) { return verify(path).rfind("verification OK", 0) == 0; }

struct image {
  bool read = false;
  int bitpix = 0, naxis = 0;
  long width = 0, height = 0;  // NAXIS1, NAXIS2
  std::string origin;
  std::vector<float> pixels;   // row after row
};

// The primary image of path through CFITSIO (read stays false without it).
inline image readImage(const std::string& path) {
  image out;
#ifdef MT_HAVE_CFITSIO
  fitsfile* f = nullptr;
  int status = 0;
  if (fits_open_file(&f, path.c_str(), READONLY, &status)) return out;
  long naxes[2] = {0, 0};
  fits_get_img_param(f, 2, &out.bitpix, &out.naxis, naxes, &status);
  out.width = naxes[0];
  out.height = naxes[1];
  char origin[FLEN_VALUE] = "";
  fits_read_key(f, TSTRING, "ORIGIN", origin, nullptr, &status);
  out.origin = origin;
  long n = out.width * out.height;
  out.pixels.resize((size_t)n);
  int anynul = 0;
  if (n > 0) fits_read_img(f, TFLOAT, 1, n, nullptr, out.pixels.data(), &anynul, &status);
  int closeStatus = 0;
  fits_close_file(f, &closeStatus);
  out.read = status == 0;
#else
  (void)path;
#endif
  return out;
}

}  // namespace fits_check
