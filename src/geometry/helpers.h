// Small stateless helpers: file tests, whole-file reading, clamping,
// minimum/maximum, a pseudo-random number and two in-place quicksorts of row
// tables keyed on one column.
#pragma once

// Some system headers define MIN and MAX as macros; ours are functions.
#ifdef MIN
#undef MIN
#endif
#ifdef MAX
#undef MAX
#endif

// 1 when path can be opened for reading (closed again at once), else 0; a
// null path gives 0.
int file_exists(const char* path);

// The whole content of a text file in a new heap buffer (release with free)
// ended by a NUL. Null for an empty file, a missing or unreadable file, a
// directory, or a null path.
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
