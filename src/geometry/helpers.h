// Small stateless helpers: file tests, whole-file reading, clamping,
// minimum/maximum, a pseudo-random number and two in-place quicksorts of row
// tables keyed on one column.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Some system headers define MIN and MAX as macros; ours are functions.
#ifdef MIN
#undef MIN
#endif
#ifdef MAX
#undef MAX
#endif

// 1 when the caller may read path (asked of the system without opening it, so
// that a pipe never makes it wait), else 0; a null path gives 0. Whether the
// file can be read as one is decided when it is opened (openRegularFile).
int file_exists(const char* path);

// Where the program's readers open their files, through the one check of
// spice/file_bytes.h (spice::openRegularFile). Only regular
// files are read: a folder, a device ("/dev/zero") or a pipe is refused, and
// so is a file larger than maxBytes, so that no reader can loop or allocate
// without end. Messages name the file: "\"<path>\": not a regular file", or
// its size when too large.
//
// Text files (scripts, user data, configuration, sequences, gravity caches,
// mission packages) are bounded by kTextFileMaxBytes; shape files by the
// machine's memory (memoryBytes()).
constexpr long long kTextFileMaxBytes = 1LL << 30;
// The machine's physical memory in bytes.
long long memoryBytes();

// Opens path for reading ("rb") under the rules above: the stream, or null
// with *error (when given) set and errno saying why: ENOENT (and the other
// causes of open) when it cannot be opened, EISDIR for a folder, EINVAL for
// another kind of file, EFBIG when larger than maxBytes.
FILE* openRegularFile(const char* path, long long maxBytes, std::string* error);

// Reads the whole file into *buffer followed by a NUL byte under the rules
// above; a failed allocation is reported, never thrown. False with *error
// (when given) set and errno as openRegularFile sets it, or ENOMEM (no memory
// for the content) or EIO (a read error, or the file shrank while read).
bool readRegularFile(const char* path, long long maxBytes, std::vector<char>* buffer,
                     std::string* error);

// The whole content of a text file in a new heap buffer (release with free)
// ended by a NUL. Null for an empty file, a missing or unreadable file, a
// directory or device, a file beyond kTextFileMaxBytes, or a null path.
char* bufferFromFile(const char* path);

// low when low > x, otherwise high when high < x, otherwise x (NaN stays NaN).
double clampf(double x, double low, double high);
int MIN(int a, int b);
int MAX(int a, int b);
// The smallest / largest of count doubles (floats arrive as doubles), scanned
// from the first; a NaN running value stays. A count of 0 or less gives NaN.
double minf(int count, ...);
double maxf(int count, ...);
// (b - a + 1) r + a with r = (rand() mod 32768) / 32767 in single precision:
// in [a, b + 1].
// Does not seed the generator.
double myRand(double a, double b);

// Sort count row pointers in place into ascending order of each row's value
// in column (0-based). Only the pointers move. Not stable.
void quicksort2di(int** rows, int count, int column);
void quicksort2df(float** rows, int count, int column);
