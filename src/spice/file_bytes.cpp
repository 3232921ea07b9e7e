/*
 * Opens named files for reading through one gate, openRegularFile. It opens without blocking,
 * checks with fstat that the file is regular and within a size bound, then makes the descriptor
 * blocking again and hands it over. readFileBytes sets the bound at physical memory and reads
 * every byte into a vector. openFileWithHead sets no bound, wraps the descriptor in a FILE, reads
 * a head and rewinds. Both turn a refusal into a loader message through refusal.
 */
#include "spice/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace spice {

unsigned long long physicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
  // When sysconf cannot tell, 4 GiB (2^32 bytes) is assumed; the product is taken in unsigned 64
  // bits so that a large memory does not overflow.
  if (pages <= 0 || page <= 0) return 1ULL << 32;
  return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page);
}

FileBytes openRegularFile(const std::string& path, unsigned long long maxBytes, OpenedFile* out) {
  *out = OpenedFile();
  // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // errno is read at once, before another call can change it; cause is set only for Missing.
    out->cause = errno;
    return FileBytes::Missing;
  }
  struct stat st = {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // st starts zeroed, so when fstat itself fails, folder stays false.
    out->folder = S_ISDIR(st.st_mode);
    return FileBytes::NotRegular;
  }
  // The size is recorded before the bound check so that a TooLarge refusal can quote it.
  out->size = static_cast<unsigned long long>(st.st_size);
  if (out->size > maxBytes) {
    ::close(fd);
    return FileBytes::TooLarge;
  }
  // Reads block from here on: the file is regular.
  const int flags = fcntl(fd, F_GETFL);
  // If F_GETFL fails, the descriptor keeps O_NONBLOCK.
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  out->fd = fd;
  return FileBytes::Ok;
}

namespace {

// The kernel loaders' sentence for a file openRegularFile refused.
std::string refusal(FileBytes status, const std::string& path, const OpenedFile& file) {
  switch (status) {
    case FileBytes::Missing: return "The file '" + path + "' could not be opened for reading.";
    case FileBytes::NotRegular:
      // The toolkit opens a folder and fails on its first read.
      return file.folder ? "Attempt to read from file '" + path + "' failed. IOSTAT = -1."
                         : "The file '" + path + "' is not a regular file.";
    case FileBytes::TooLarge:
      return "The file '" + path + "' (" + std::to_string(file.size) +
             " bytes) is larger than this machine's memory.";
    default: return "The file '" + path + "' could not be read.";
  }
}

}  // namespace

FileBytes readFileBytes(const std::string& path, std::vector<unsigned char>& out,
                        std::string& problem) {
  out.clear();
  OpenedFile file;
  const FileBytes opened = openRegularFile(path, physicalMemoryBytes(), &file);
  if (opened != FileBytes::Ok) {
    problem = refusal(opened, path, file);
    return opened;
  }
  const int fd = file.fd;
  const unsigned long long size = file.size;
  try {
    // An allocation failure is caught here and reported as TooLarge with the size rather than
    // thrown on.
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
    // A read error or an early end of file stops the loop; bytes added after fstat are never read,
    // since the vector was sized then.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  // Fewer bytes than fstat reported, e.g. from a file truncated meanwhile, discard everything
  // read.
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
  OpenedFile opened;
  // Streamed, not held: no bound on the size here.
  const FileBytes status = openRegularFile(path, ~0ULL, &opened);
  if (status != FileBytes::Ok) {
    problem = refusal(status, path, opened);
    return status;
  }
  // On success fdopen takes over the descriptor, so the later fclose closes it; on failure the
  // descriptor is still open and is closed here.
  std::FILE* file = fdopen(opened.fd, "rb");
  if (!file) {
    ::close(opened.fd);
    problem = "The file '" + path + "' could not be opened for reading.";
    return FileBytes::Missing;
  }
  // Sized to headSize, then cut to what fread returned, so a file shorter than headSize gives a
  // shorter head.
  head.resize(headSize);
  head.resize(std::fread(&head[0], 1, headSize, file));
  // The rewind lets the caller read the file from its first byte, head included.
  if (std::ferror(file) || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    problem = "Attempt to read from file '" + path + "' failed.";
    return FileBytes::ReadFailed;
  }
  *f = file;
  return FileBytes::Ok;
}

}  // namespace spice
