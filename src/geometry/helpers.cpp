#include "geometry/helpers.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

// ---- Files -----------------------------------------------------------------

int file_exists(const char* path) {
  if (!path) return 0;
  FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  std::fclose(f);
  return 1;
}

char* bufferFromFile(const char* path) {
  if (!path) return nullptr;
  FILE* f = std::fopen(path, "r");
  if (!f) return nullptr;
  // A directory opens on Linux but has no content to read.
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  if (std::fseek(f, 0, SEEK_END) != 0) {
    std::fclose(f);
    return nullptr;
  }
  long length = std::ftell(f);
  if (length <= 0) {
    std::fclose(f);
    return nullptr;
  }
  char* buffer = (char*)std::calloc((size_t)length + 1, 1);
  if (!buffer) {
    std::fclose(f);
    return nullptr;
  }
  std::rewind(f);
  size_t got = std::fread(buffer, 1, (size_t)length, f);
  std::fclose(f);
  buffer[got] = '\0';
  return buffer;
}

// ---- Numbers ---------------------------------------------------------------

double clampf(double x, double low, double high) {
  if (low > x) return low;
  if (high < x) return high;
  return x;
}

int MIN(int a, int b) { return a <= b ? a : b; }
int MAX(int a, int b) { return a >= b ? a : b; }

namespace {

// Scans count doubles from the first: a value replaces the running one when
// better(value, running) holds (so a NaN running value stays).
template <class Better>
double scanValues(int count, va_list args, Better better) {
  if (count <= 0) return NAN;
  double m = va_arg(args, double);
  for (int i = 1; i < count; i++) {
    double v = va_arg(args, double);
    if (better(v, m)) m = v;
  }
  return m;
}

}  // namespace

double minf(int count, ...) {
  va_list args;
  va_start(args, count);
  double m = scanValues(count, args, [](double v, double m) { return v < m; });
  va_end(args);
  return m;
}

double maxf(int count, ...) {
  va_list args;
  va_start(args, count);
  double m = scanValues(count, args, [](double v, double m) { return v > m; });
  va_end(args);
  return m;
}

double myRand(double a, double b) {
  // The runtime's generator gives 31 bits here; its low 15 bits keep the
  // documented 0..32767 grid and so the range [a, b + 1].
  float r = (float)(std::rand() % 32768) / 32767.0f;
  return (b - a + 1) * (double)r + a;
}

// ---- Sorting ---------------------------------------------------------------

namespace {

// Hoare partition around the middle row's key. The two parts are independent,
// so the smaller one is sorted by recursion and the larger one by looping:
// the stack stays O(log n) deep whatever the keys.
template <typename T>
void quicksortRows(T** rows, int count, int column) {
  while (count > 1) {
    T p = rows[count / 2][column];
    int i = 0, j = count - 1;
    for (;;) {
      while (rows[i][column] < p) i++;
      while (p < rows[j][column]) j--;
      if (i >= j) break;
      std::swap(rows[i], rows[j]);
      i++;
      j--;
    }
    if (i <= count - i) {
      quicksortRows(rows, i, column);
      rows += i;
      count -= i;
    } else {
      quicksortRows(rows + i, count - i, column);
      count = i;
    }
  }
}

}  // namespace

void quicksort2di(int** rows, int count, int column) {
  if (rows) quicksortRows(rows, count, column);
}

void quicksort2df(float** rows, int count, int column) {
  if (rows) quicksortRows(rows, count, column);
}
