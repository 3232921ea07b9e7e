/*
 * Walks one directory's entries through a cursor. tinydir_open opens the directory and preloads
 * its first entry, tinydir_readfile copies the current entry into a dirEntry with its joined path,
 * extension and directory flag, dirCursorNext moves on, and tinydir_close releases the handle;
 * failures are reported through errno.
 */
#include "app/dir_listing.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

void clearCursor(dirCursor* c) {
  c->path[0] = '\0';
  c->hasNext = 0;
  c->handle = nullptr;
  c->current = nullptr;
}

}  // namespace

void tinydir_open(dirCursor* c, const char* path) {
  if (path == nullptr || path[0] == '\0') {
    errno = EINVAL;
    return;
  }
  size_t len = std::strlen(path);
  // A path of kDirPathSize - 1 characters still fits with its NUL. A longer one is refused before
  // clearCursor, so the cursor stays as it was.
  if (len >= static_cast<size_t>(kDirPathSize)) {
    errno = ENAMETOOLONG;
    return;
  }
  clearCursor(c);
  std::memcpy(c->path, path, len + 1);
  // Trailing separators go, but never the first character ("/" stays "/").
  while (len > 1 && (c->path[len - 1] == '/' || c->path[len - 1] == '\\')) {
    c->path[--len] = '\0';
  }
  c->handle = opendir(path);
  if (c->handle == nullptr) {
    // The handle is null here, so this only clears the cursor.
    tinydir_close(c);
    return;
  }
  c->hasNext = 1;
  c->current = readdir(c->handle);
  if (c->current == nullptr) c->hasNext = 0;
}

void tinydir_readfile(const dirCursor* c, dirEntry* e) {
  if (c->current == nullptr) {
    errno = ENOENT;
    return;
  }
  const char* name = c->current->d_name;
  size_t nameLen = std::strlen(name);
  size_t dirLen = std::strlen(c->path);
  // After "/" the name is appended without a separator, giving "/etc" rather than "//etc".
  bool root = std::strcmp(c->path, "/") == 0;
  size_t sepLen = root ? 0 : 1;
  if (nameLen >= static_cast<size_t>(kDirNameSize) ||
      dirLen + sepLen + nameLen >= static_cast<size_t>(kDirPathSize)) {
    errno = ENAMETOOLONG;
    return;
  }
  std::memcpy(e->path, c->path, dirLen);
  if (sepLen) e->path[dirLen] = '/';
  std::memcpy(e->path + dirLen + sepLen, name, nameLen + 1);
  std::memcpy(e->name, name, nameLen + 1);

  struct stat st;
  if (stat(e->path, &st) != 0) return;
  char* dot = std::strrchr(e->name, '.');
  // With no dot, extension points at the NUL ending name, an empty string; "a.tar.gz" gives "gz".
  e->extension = dot ? dot + 1 : e->name + nameLen;
  e->isDir = S_ISDIR(st.st_mode) ? 1 : 0;
}

void dirCursorNext(dirCursor* c) {
  if (!c->hasNext) {
    errno = ENOENT;
    return;
  }
  c->current = readdir(c->handle);
  if (c->current == nullptr) c->hasNext = 0;
}

void tinydir_close(dirCursor* c) {
  c->path[0] = '\0';
  c->hasNext = 0;
  if (c->handle) closedir(c->handle);
  c->handle = nullptr;
  c->current = nullptr;
}
