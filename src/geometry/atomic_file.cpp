#include "geometry/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The mode a plain fopen would give a new file: 0666 less the umask.
mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

// The stream writes through here so that the cause of a failed write (a full
// disk, a write limit) is kept: the standard streams keep only a flag.
ssize_t AtomicFile::sinkWrite(void* cookie, const char* data, size_t size) {
  AtomicFile* self = static_cast<AtomicFile*>(cookie);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(self->fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (self->writeError_ == 0) self->writeError_ = n < 0 ? errno : EIO;
      break;
    }
    done += (size_t)n;
  }
  return (ssize_t)done;
}

int AtomicFile::sinkClose(void* cookie) {
  AtomicFile* self = static_cast<AtomicFile*>(cookie);
  const int result = ::close(self->fd_);
  if (result != 0 && self->writeError_ == 0) self->writeError_ = errno;
  self->fd_ = -1;
  return result;
}

AtomicFile::AtomicFile(const std::string& path, Mode mode) : path_(path), target_(path) {
  if (path.empty()) {
    fail("no file name", EINVAL);
    return;
  }
  // A link keeps pointing at the file: the file it names is the one replaced.
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    } else {
      // A link to nothing yet: the file it names is created, where it says.
      std::vector<char> text((size_t)st.st_size + 2);
      const ssize_t n = readlink(path.c_str(), text.data(), text.size() - 1);
      if (n > 0) {
        const std::string named(text.data(), (size_t)n);
        const size_t slash = path.rfind('/');
        target_ = named[0] == '/' || slash == std::string::npos ? named
                                                                : path.substr(0, slash + 1) + named;
      }
    }
  }
  const bool existing = stat(target_.c_str(), &st) == 0;
  // Only a regular file is replaced: never a folder, and never a device, a
  // pipe or a socket (a rename would put a plain file in its place).
  if (existing && S_ISDIR(st.st_mode)) {
    fail(nullptr, EISDIR);
    return;
  }
  if (existing && !S_ISREG(st.st_mode)) {
    fail("not a regular file", EINVAL);
    return;
  }
  const size_t slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  if (name.empty()) {
    fail(nullptr, EISDIR);
    return;
  }
  std::vector<char> pattern(folder.size() + name.size() + 9);
  std::snprintf(pattern.data(), pattern.size(), "%s.%s.XXXXXX", folder.c_str(), name.c_str());
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    fail(nullptr, errno);
    return;
  }
  temp_ = pattern.data();
  fchmod(fd, existing ? (st.st_mode & 07777) : newFileMode());
  fd_ = fd;
  file_ = fopencookie(this, "wb", cookie_io_functions_t{nullptr, sinkWrite, nullptr, sinkClose});
  if (!file_) {
    const int code = errno;
    ::close(fd);
    fd_ = -1;
    fail(nullptr, code);
    return;
  }
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  if (mode == kAppend && existing) {
    FILE* old = std::fopen(target_.c_str(), "rb");
    if (!old) {
      fail("cannot be read to append to it", errno);
      return;
    }
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, old)) > 0)
      if (std::fwrite(buffer, 1, n, file_) != n) break;
    const bool readFailed = std::ferror(old) != 0;
    std::fclose(old);
    if (readFailed) fail("cannot be read to append to it", EIO);
  }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::fail(const char* what, int code) {
  if (reason_.empty()) {
    reason_ = (what ? std::string(what) + ": " : std::string()) +
              std::strerror(code != 0 ? code : EIO);
    if (what && code == EINVAL) reason_ = what;
    error_ = path_ + ": " + reason_;
  }
  discard();
}

void AtomicFile::discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    std::remove(temp_.c_str());
    temp_.clear();
  }
}

bool AtomicFile::commit() {
  if (!file_) {
    if (reason_.empty()) fail("written already", EINVAL);
    return false;
  }
  // A write that failed earlier (a full disk, a write limit) is named by
  // the cause the sink kept.
  const bool flushed = std::fflush(file_) == 0;
  if (!flushed || std::ferror(file_) || writeError_ != 0) {
    fail(nullptr, writeError_);
    return false;
  }
  if (fsync(fd_) != 0) {
    fail(nullptr, errno);
    return false;
  }
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) {
    fail(nullptr, writeError_);
    return false;
  }
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    fail(nullptr, errno);
    return false;
  }
  temp_.clear();
  return true;
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string* error) {
  AtomicFile out(path);
  if (out.file() && size > 0) std::fwrite(data, 1, size, out.file());
  const bool ok = out.commit();
  if (!ok && error) *error = out.error();
  return ok;
}

bool commitOrReport(AtomicFile& out) {
  if (out.commit()) return true;
  std::printf("Error: cannot write %s\n", out.error().c_str());
  return false;
}
