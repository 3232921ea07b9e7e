// Screenshots and the depth image.
#include "render/screenshot.h"

#include <FL/Fl.H>
#include <FL/gl.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/atomic_file.h"
#include "render/opengl_box.h"
#include "render/overlays.h"
#include "render/render_globals.h"
#include "scene/scene_hooks.h"

// Prefix pasted directly before the screenshot name with no separator added, so a folder must end
// in '/'. Empty means a path relative to the process's current directory.
char _workingDir[256] = "";

// ---- Plain parts ------------------------------------------------------------------

void depthToGrey(const float* depth, size_t n, unsigned char* grey) {
  // dmin starts at 1 and dmax at 0, so any covered pixel moves them; far-plane pixels (1.0) are
  // kept out of dmax.
  float dmin = 1.0f, dmax = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const float d = depth[i];
    if (d < dmin) dmin = d;
    if (d < 1.0f && d > dmax) dmax = d;
  }
  const float range = dmax - dmin;
  for (size_t i = 0; i < n; ++i) {
    const float d = depth[i];
    if (d == 1.0f) {
      // Far-plane pixels, where nothing was drawn, become white, kept apart from the 0..254 range
      // of covered pixels.
      grey[i] = 255;
    } else if (!(range > 0.0f)) {
      grey[i] = 0;  // every covered pixel at one depth
    } else {
      // Example with dmin 0.2 and dmax 0.6: depth 0.4 gives 0.2 / 0.4 * 254 = 127, so near pixels
      // are dark and far ones light.
      int v = (int)((d - dmin) / range * 254.0f);
      grey[i] = (unsigned char)(v < 0 ? 0 : (v > 254 ? 254 : v));
    }
  }
}

bool screenshotPath(const char* dir, const char* name, char* out, size_t size) {
  const int n = snprintf(out, size, "%s%s.png", dir ? dir : "", name ? name : "");
  // snprintf returns the length it needed, so a result at or above size means the path was cut
  // short and is refused.
  return n >= 0 && (size_t)n < size;
}

bool screenshotSizeAllowed(int width, int height, int maxSide, std::string* error) {
  if (width == 0) return true;  // the view's own size; the height is not used
  char text[160];
  if (width < 0 || height <= 0)
    snprintf(text, sizeof text,
             "the screenshot size %i x %i is not a size: both sides must be above 0", width,
             height);
  else if (width > maxSide || height > maxSide)
    snprintf(text, sizeof text,
             "the screenshot size %i x %i is larger than the %i pixels a side that can be rendered",
             width, height, maxSide);
  else
    return true;
  if (error) *error = text;
  return false;
}

bool makeParentDirectories(const char* path) {
  std::string p(path ? path : "");
  // k starts at 1, so a leading '/' gives no empty prefix. Each prefix ending just before a '/' is
  // a folder, so for a/b/c.png it makes a and then a/b; the last part, the file name, is never
  // created.
  for (size_t k = 1; k < p.size(); ++k) {
    if (p[k] != '/') continue;
    const std::string dir = p.substr(0, k);
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) {
      // An existing path part that is not a folder cannot hold the file.
      if (!S_ISDIR(st.st_mode)) return false;
      continue;
    }
    // EEXIST is accepted in case the folder appeared between the stat and the mkdir.
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

namespace {
void appendToFile(void* file, void* data, int size) {
  // Write callback for stb: appends each encoded chunk to the open file.
  std::fwrite(data, 1, (size_t)size, static_cast<FILE*>(file));
}
}  // namespace

bool writePngFile(const char* path, int width, int height, int channels,
                  const unsigned char* pixels, bool flip, std::string* error) {
  AtomicFile out(path);
  bool encoded = false;
  if (FILE* f = out.file()) {
    // The flip flag is global to stb, so it is set on every call instead of being left from a
    // previous one.
    stbi_flip_vertically_on_write(flip ? 1 : 0);
    // The stride is channels * width, so rows must be packed with no padding.
    encoded = stbi_write_png_to_func(appendToFile, f, width, height, channels, pixels,
                                     channels * width) != 0;
  }
  // Returns true only when both encoding and commit succeed; otherwise AtomicFile's error is
  // preferred over the generic encoding message.
  if (encoded && out.commit()) return true;
  if (error)
    *error = !out.error().empty() ? out.error() : std::string(path) + ": the image cannot be encoded";
  return false;
}

bool writeReadbackPng(const char* path, const unsigned char* pixels, int W, int H, int channels,
                      int width, int height, std::string* error) {
  auto refuse = [&](const char* why) {
    if (error) *error = std::string(path) + ": " + why;
    return false;
  };
  if (!pixels || W <= 0 || H <= 0) return refuse("no pixels");
  // A width of 0 writes the image at its read-back size. flip is true because GL returns rows
  // bottom-up.
  if (width == 0) return writePngFile(path, W, H, channels, pixels, true, error);
  // Only three-channel images are resized, so the one-channel depth image is always written at the
  // view's size.
  if (channels != 3) return refuse("only colour images are resized");
  std::vector<unsigned char> resized;
  try {
    // Multiplying in size_t keeps width * height * 3 from overflowing int.
    resized.assign((size_t)width * height * 3, 0);
  } catch (const std::bad_alloc&) {
    return refuse("not enough memory to resize the image");
  }
  if (stbir_resize_uint8(pixels, W, H, 0, resized.data(), width, height, 0, 3) == 0)
    return refuse("the image cannot be resized");
  return writePngFile(path, width, height, 3, resized.data(), true, error);
}

// ---- Read-back ----------------------------------------------------------------------
namespace {

// The largest side GL renders in this context.
int maxRenderSide() {
  // Makes the view's context current when it is shown, so the limit queried is that context's.
  if (_GL_Box && _GL_Box->shown()) _GL_Box->make_current();
  GLint dims[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  // Without a valid answer the limit is 16384; otherwise it is the smaller of the two maximum
  // dimensions.
  if (glGetError() != GL_NO_ERROR || dims[0] <= 0) return 16384;
  return dims[0] < dims[1] ? dims[0] : dims[1];
}

// A read of the view's colour or depth buffer: the size, then the pixels.
struct viewRead {
  bool depth;  // depth (floats) instead of RGB bytes
  int W = 0, H = 0;
  std::vector<unsigned char> rgb;
  std::vector<float> values;
  bool noMemory = false;
};

void readBuffer(void* data) {
  viewRead* r = static_cast<viewRead*>(data);
  viewSize(&r->W, &r->H);
  // An empty view leaves both vectors empty, which the callers report as no pixels.
  if (r->W <= 0 || r->H <= 0) return;
  glReadBuffer(GL_BACK);
  // Alignment 1 packs rows tightly: a 101-pixel RGB row takes 303 bytes, not the 304 that 4-byte
  // alignment would pad it to. This matches the packed stride writePngFile passes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  try {
    if (r->depth) {
      r->values.assign((size_t)r->W * r->H, 0.0f);
      glReadPixels(0, 0, r->W, r->H, GL_DEPTH_COMPONENT, GL_FLOAT, r->values.data());
    } else {
      r->rgb.assign((size_t)r->W * r->H * 3, 0);
      glReadPixels(0, 0, r->W, r->H, GL_RGB, GL_UNSIGNED_BYTE, r->rgb.data());
    }
  } catch (const std::bad_alloc&) {
    // A failed allocation is recorded rather than thrown, for the callers to report.
    r->noMemory = true;
  }
}

// The view's frame before its swap; without a view on screen, the current
// context's back buffer as it stands.
void readView(viewRead* r) {
  if (!readViewAtFrameEnd(readBuffer, r)) readBuffer(r);
}

void complain(const char* text) { fprintf(stderr, "%s\n", text); }

}  // namespace

bool saveScreenshot(const char* name, int width, int height, std::string* error) {
  auto refuse = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  char path[1024];
  // The limit sizeof path - 5 leaves room for ".png" and the terminating NUL: 1019 characters.
  if (!screenshotPath(_workingDir, name, path, sizeof path))
    return refuse("the screenshot name is too long (at most " + std::to_string(sizeof path - 5) +
                  " characters with its folder)");
  // The size is checked against GL's limit before any pixels are read.
  if (!screenshotSizeAllowed(width, height, maxRenderSide(), error)) return false;
  viewRead r;
  r.depth = false;
  readView(&r);
  const int W = r.W, H = r.H;
  if (r.noMemory)
    return refuse("not enough memory for a " + std::to_string(W) + " x " + std::to_string(H) +
                  " screenshot");
  if (W <= 0 || H <= 0 || r.rgb.empty()) return refuse("the view has no pixels to save");
  // The printed size is the requested one, or the view's own size when width is 0.
  if (width != 0)
    printf("Rendering scene at resolution: %ix%i px\n", width, height);
  else
    printf("Rendering scene at resolution: %ix%i px\n", W, H);
  if (!makeParentDirectories(path))
    return refuse(std::string("cannot create the folder of ") + path);
  // The read-back is always RGB and is resized only when a width is given.
  return writeReadbackPng(path, r.rgb.data(), W, H, 3, width, height, error);
}

void takeScreenshot(const char* name, int width, int height) {
  std::string why;
  if (!saveScreenshot(name, width, height, &why))
    complain(("Screenshot not saved: " + why).c_str());
}

void cb_exportView(Fl_Widget*, void*) {
  const char* answer =
      showInput("Enter file name without extension\n(screenshot will be saved as png)", "");
  if (!answer) return;
  std::string name(answer);  // the dialog's buffer is not ours to keep
  std::string why;
  // A size of 0 x 0 saves the screenshot at the view's own size.
  if (saveScreenshot(name.c_str(), 0, 0, &why)) {
    const std::string text = "screenshot saved as " + name + ".png";
    showMessage(text.c_str());
  } else {
    const std::string text = "The screenshot was not saved: " + why;
    complain(text.c_str());
    showAlert(text.c_str());
  }
}

bool exportDepthBuffer() {
  viewRead r;
  r.depth = true;
  readView(&r);
  std::vector<unsigned char> grey;
  try {
    // grey gets one byte per depth value. It is allocated before the checks, so either memory
    // shortage is reported by the same message.
    grey.assign(r.values.size(), 0);
  } catch (const std::bad_alloc&) {
    r.noMemory = true;
  }
  if (r.noMemory) {
    complain("Depth image not saved: not enough memory");
    return false;
  }
  if (r.values.empty()) {
    complain("Depth image not saved: the view has no pixels");
    return false;
  }
  depthToGrey(r.values.data(), r.values.size(), grey.data());
  std::string error;
  // Writes a one-channel image at the view's size, named depth.png relative to the process's
  // current directory, not _workingDir.
  if (!writeReadbackPng("depth.png", grey.data(), r.W, r.H, 1, 0, 0, &error)) {
    complain(("Depth image not saved: " + error).c_str());
    return false;
  }
  return true;
}
