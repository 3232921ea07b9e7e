// Saving what the view shows: a PNG screenshot of the colour buffer, at the
// view's size or resized to a requested size, and an 8-bit grey image of the
// depth buffer ("depth.png").
//
// Both read the frame before its buffers are swapped: called inside a frame
// (movie frames) they read what that frame has drawn so far; called between
// frames (menu, console, spin, sequences) they draw a fresh frame of the view
// into its back buffer first and read that. Without a shown view they read
// the current GL context's back buffer as it stands.
//
// What the user sees on bad input (a line on standard error; no file, nothing
// else changes):
//  - a path ("%s%s.png" of _workingDir and the name) longer than 1023 bytes;
//  - a requested width that is negative, or a width above 0 with a height of
//    0 or less, or either side above the largest size GL can render
//    (GL_MAX_VIEWPORT_DIMS, 16384 without a context);
//  - memory that cannot be had;
//  - a directory that cannot be created or a file that cannot be written.
// Missing directories of the path (e.g. "screenshots") are created.
#pragma once

#include <cstddef>
#include <string>

class Fl_Widget;

// Prefix of every screenshot path; empty: relative to the working directory.
extern char _workingDir[256];

// Writes "%s%s.png" (_workingDir, name): width 0 writes the view's size (the
// height is then ignored); any other width writes the image resized to
// width x height. Reports failures as said above.
void takeScreenshot(const char* name, int width, int height);
// The same, telling whether the PNG was written: false with the reason in
// *error (when not null) instead of the line on standard error.
bool saveScreenshot(const char* name, int width, int height, std::string* error);

// "File/Export view...": asks for a name, then takeScreenshot(name, 0, 0);
// "screenshot saved as %s.png" only when the file was written, else an alert
// that says why.
void cb_exportView(Fl_Widget*, void*);

// Writes "depth.png" (working directory, _workingDir ignored) from the view's
// depth buffer; false (and a line on standard error) when it was not written.
bool exportDepthBuffer();

// ---- Plain parts (no GL) ------------------------------------------------------

// Grey levels of n depth values: 255 where the depth is 1 (nothing drawn),
// else int((d - dmin) / (dmax - dmin) x 254), dmin the smallest depth and dmax
// the largest below 1; when every covered pixel has the same depth
// (dmax = dmin) they are 0, black.
void depthToGrey(const float* depth, size_t n, unsigned char* grey);

// The screenshot path "%s%s.png"; false when it does not fit in `size`.
bool screenshotPath(const char* dir, const char* name, char* out, size_t size);

// Checks a requested size against the largest side maxSide; false with the
// reason in *error (when not null).
bool screenshotSizeAllowed(int width, int height, int maxSide, std::string* error);

// Creates every missing directory of a file path ("a/b/c.png": a and a/b).
// False when one cannot be made.
bool makeParentDirectories(const char* path);

// Writes a PNG of a GL read-back (rows from the bottom, tightly packed,
// `channels` bytes a pixel) of W x H: as it stands when width is 0, else
// resized to width x height (three channels only). Rows are written top-down.
// False with "<path>: <reason>" in *error (when not null) when it was not
// written; an older file at `path` is then left as it was.
bool writeReadbackPng(const char* path, const unsigned char* pixels, int W, int H, int channels,
                      int width, int height, std::string* error = nullptr);

// Writes width x height pixels (tightly packed, `channels` bytes a pixel,
// rows from the top, or from the bottom when `flip`) as the PNG file `path`,
// whole or not at all (AtomicFile). False with "<path>: <reason>" in *error
// (when not null) when it was not written.
bool writePngFile(const char* path, int width, int height, int channels,
                  const unsigned char* pixels, bool flip, std::string* error);
