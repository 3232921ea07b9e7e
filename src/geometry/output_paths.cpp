#include "geometry/output_paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The real path of `path` (links, "." and ".." resolved); false with errno
// set when it cannot be resolved.
bool realPath(const std::string& path, std::string* out) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return false;
  *out = real;
  std::free(real);
  return true;
}

// True when the folder that would hold `path` (relative) lies, once its links
// are resolved, inside the working directory. A folder that does not exist
// yet (a write may create it) is judged by its nearest existing ancestor:
// what is created inside that is a real folder. False with the reason.
bool folderInsideWorkingDirectory(const char* path, std::string* why) {
  std::string home;
  if (!realPath(".", &home)) {
    *why = std::string("the working directory cannot be resolved: ") + std::strerror(errno);
    return false;
  }
  const std::string file(path);
  const size_t last = file.find_last_of('/');
  std::string folder = last == std::string::npos ? "" : file.substr(0, last);
  std::string real;
  for (;;) {
    if (folder.empty()) folder = ".";
    if (realPath(folder, &real)) break;
    if (errno != ENOENT || folder == ".") {
      *why = "its folder cannot be resolved (" + std::string(std::strerror(errno)) + ")";
      return false;
    }
    const size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
  }
  const bool inside = home == "/" || real == home ||
                      (real.size() > home.size() && real.compare(0, home.size(), home) == 0 &&
                       real[home.size()] == '/');
  if (!inside) *why = "a link leads out of the working directory";
  return inside;
}

}  // namespace

bool isOutputPathAllowed(const char* path, std::string* why) {
  auto refuse = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (!path || !path[0]) return refuse("no file name");
  if (path[0] == '/' || path[0] == '\\') return refuse("absolute path refused");
  if (path[0] == '~') return refuse("home folder path refused");
  // Each part between separators: ".." leaves the folder.
  for (const char* part = path; *part;) {
    const size_t len = std::strcspn(part, "/\\");
    if (len == 2 && part[0] == '.' && part[1] == '.') return refuse("\"..\" refused");
    part += len;
    if (*part) part++;
  }
  // Lexically inside, the path may still lead out through a link: the file
  // itself (a write would replace the file it names) or one of its folders.
  struct stat st;
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) return refuse("symbolic link refused");
  std::string reason;
  if (!folderInsideWorkingDirectory(path, &reason)) return refuse(reason.c_str());
  return true;
}

void outputPathRefusal(const char* path, const std::string& why, char* out, size_t size) {
  std::snprintf(out, size, "; Err: %s, write inside the working directory: %s", why.c_str(),
                path ? path : "");
}

std::string safeFileNamePart(const char* name) {
  std::string s = name ? name : "";
  for (size_t i = 0; i < s.size(); i++) {
    const unsigned char c = (unsigned char)s[i];
    if (c == '/' || c == '\\' || c < 32 || c == 127) s[i] = '_';
  }
  for (size_t at = s.find(".."); at != std::string::npos; at = s.find("..", at))
    s[at] = s[at + 1] = '_';
  return s;
}
