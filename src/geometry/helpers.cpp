/*
 * Stateless helpers built on the system and C library. The file readers chain: openRegularFile
 * turns the outcome of spice::openRegularFile into a stdio stream or an errno with a message,
 * readRegularFile reads that stream whole into a vector ending in a NUL, and bufferFromFile copies
 * that vector into a malloc'd buffer. The numeric helpers share no state: minf and maxf run one
 * variadic scan with opposite comparisons, and both row sorts use one templated quicksort.
 */
#include "geometry/helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "spice/file_bytes.h"

// ---- Files -----------------------------------------------------------------

int file_exists(const char* path) {
  // Asked without opening: opening a pipe would wait for a writer.
  return path && access(path, R_OK) == 0 ? 1 : 0;
}

long long memoryBytes() { return (long long)spice::physicalMemoryBytes(); }

namespace {

std::string quotedPath(const char* path) { return std::string("\"") + path + "\""; }

// "1.5 GB (1610612736 bytes)", "4.0 MB (4194304 bytes)" or "120 bytes".
std::string sizeText(long long bytes) {
  char text[80];
  // The thresholds are 2^30 and 2^20. For 4194304 bytes the first test fails and the second holds,
  // giving 4194304 / 1048576 = 4.0 MB.
  if (bytes >= 1073741824LL)
    std::snprintf(text, sizeof text, "%.1f GB (%lld bytes)", bytes / 1073741824.0, bytes);
  else if (bytes >= 1048576LL)
    std::snprintf(text, sizeof text, "%.1f MB (%lld bytes)", bytes / 1048576.0, bytes);
  else
    std::snprintf(text, sizeof text, "%lld bytes", bytes);
  return text;
}

}  // namespace

FILE* openRegularFile(const char* path, long long maxBytes, std::string* error) {
  if (!path) path = "";
  spice::OpenedFile opened;
  // A negative bound is passed as 0, not converted to a huge unsigned limit.
  switch (spice::openRegularFile(path, maxBytes < 0 ? 0 : (unsigned long long)maxBytes, &opened)) {
    case spice::FileBytes::Ok: break;
    case spice::FileBytes::Missing:
      if (error) *error = quotedPath(path) + ": cannot open the file: " + std::strerror(opened.cause);
      errno = opened.cause;
      return nullptr;
    case spice::FileBytes::NotRegular:
      if (error) *error = quotedPath(path) + (opened.folder ? ": a folder, not a file" : ": not a regular file");
      errno = opened.folder ? EISDIR : EINVAL;
      return nullptr;
    case spice::FileBytes::TooLarge:
    case spice::FileBytes::ReadFailed:
      if (error)
        *error = quotedPath(path) + ": the file is too large to read: " + sizeText((long long)opened.size) +
                 ", at most " + sizeText(maxBytes);
      errno = EFBIG;
      return nullptr;
  }
  // From here the stream owns the descriptor. Only when fdopen fails is it closed by hand, and
  // errno is saved first because close may overwrite it.
  FILE* f = fdopen(opened.fd, "rb");
  if (!f) {
    const int cause = errno;
    close(opened.fd);
    if (error) *error = quotedPath(path) + ": cannot open the file: " + std::strerror(cause);
    errno = cause;
  }
  return f;
}

bool readRegularFile(const char* path, long long maxBytes, std::vector<char>* buffer,
                     std::string* error) {
  FILE* f = openRegularFile(path, maxBytes, error);
  if (!f) return false;
  struct stat st = {};
  fstat(fileno(f), &st);
  const size_t size = (size_t)st.st_size;
  try {
    buffer->clear();
    // One extra byte holds the terminating NUL, so an empty file gives the single byte '\0'.
    buffer->resize(size + 1);
  } catch (const std::bad_alloc&) {
    std::fclose(f);
    // Swapping with an empty vector also releases the capacity, which clear would keep.
    std::vector<char>().swap(*buffer);
    if (error) *error = quotedPath(path) + ": not enough memory to read the file (" + sizeText(size) + ")";
    errno = ENOMEM;
    return false;
  }
  // fread is skipped for an empty file. got != size also catches a file that shrank after fstat.
  const size_t got = size ? std::fread(buffer->data(), 1, size, f) : 0;
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError || got != size) {
    std::vector<char>().swap(*buffer);
    if (error) *error = quotedPath(path) + ": cannot read the whole file";
    errno = EIO;
    return false;
  }
  (*buffer)[size] = '\0';
  return true;
}

char* bufferFromFile(const char* path) {
  if (!path) return nullptr;
  std::vector<char> text;
  // A size below 2 means only the NUL was read, so an empty file gives null.
  if (!readRegularFile(path, kTextFileMaxBytes, &text, nullptr) || text.size() < 2) return nullptr;
  char* buffer = (char*)std::malloc(text.size());
  if (buffer) std::memcpy(buffer, text.data(), text.size());
  return buffer;
}

// ---- Numbers ---------------------------------------------------------------

double clampf(double x, double low, double high) {
  // The bounds are not swapped when low > high: for low 5 and high 2, x 3 gives 5 and x 6 gives 2.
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
  // Returning before the first va_arg matters, because reading an argument that was never passed
  // is undefined.
  if (count <= 0) return NAN;
  double m = va_arg(args, double);
  for (int i = 1; i < count; i++) {
    double v = va_arg(args, double);
    // Any comparison with NaN is false, so a NaN value v is skipped.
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
  // For a = 0 and b = 9, a remainder of 0 gives 0 and a remainder of 32767 gives r = 1 and so 10.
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
    // The pivot key is copied, not referenced, because the swaps below can move the row it came
    // from.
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
    // After the break, rows [0, i) hold keys not above the pivot and [i, count) keys not below it.
    // Recursing into the smaller side and looping on the larger is what bounds the depth.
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
