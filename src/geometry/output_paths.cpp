#include "geometry/output_paths.h"

#include <cstdio>
#include <cstring>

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
