#include "spice/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

namespace spice {

namespace {

// The machine's physical memory in bytes (no file larger than that is read).
unsigned long long physicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page <= 0) return 1ULL << 32;
  return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page);
}

// Opens path for reading without blocking (a pipe would block) and checks
// that it is a regular file: fd open and st filled on Ok.
FileBytes openRegular(const std::string& path, int& fd, struct stat& st, std::string& problem) {
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    problem = "The file '" + path + "' could not be opened for reading.";
    return FileBytes::Missing;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fd = -1;
    // The toolkit opens a folder and fails on its first read.
    problem = S_ISDIR(st.st_mode) ? "Attempt to read from file '" + path + "' failed. IOSTAT = -1."
                                  : "The file '" + path + "' is not a regular file.";
    return FileBytes::NotRegular;
  }
  return FileBytes::Ok;
}

}  // namespace

FileBytes readFileBytes(const std::string& path, std::vector<unsigned char>& out,
                        std::string& problem) {
  out.clear();
  struct stat st = {};
  int fd = -1;
  const FileBytes opened = openRegular(path, fd, st, problem);
  if (opened != FileBytes::Ok) return opened;
  const unsigned long long size = static_cast<unsigned long long>(st.st_size);
  if (size > physicalMemory()) {
    ::close(fd);
    problem = "The file '" + path + "' (" + std::to_string(size) +
              " bytes) is larger than this machine's memory.";
    return FileBytes::TooLarge;
  }
  try {
    out.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    ::close(fd);
    out = std::vector<unsigned char>();
    problem = "There is not enough memory to read the file '" + path + "' (" +
              std::to_string(size) + " bytes).";
    return FileBytes::TooLarge;
  }
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got != out.size()) {
    out = std::vector<unsigned char>();
    problem = "The file '" + path + "' could not be read.";
    return FileBytes::ReadFailed;
  }
  return FileBytes::Ok;
}

FileBytes openFileWithHead(const std::string& path, size_t headSize, std::string& head,
                           std::FILE** f, std::string& problem) {
  *f = nullptr;
  head.clear();
  struct stat st = {};
  int fd = -1;
  const FileBytes opened = openRegular(path, fd, st, problem);
  if (opened != FileBytes::Ok) return opened;
  // Reads block from here on: the file is regular.
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    problem = "The file '" + path + "' could not be opened for reading.";
    return FileBytes::Missing;
  }
  head.resize(headSize);
  head.resize(std::fread(&head[0], 1, headSize, file));
  if (std::ferror(file) || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    problem = "Attempt to read from file '" + path + "' failed.";
    return FileBytes::ReadFailed;
  }
  *f = file;
  return FileBytes::Ok;
}

}  // namespace spice
