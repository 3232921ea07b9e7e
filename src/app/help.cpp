// The "Help" menu; see help.h.
#include "app/help.h"

#include <FL/Fl.H>
#include <FL/filename.H>
#include <FL/fl_ask.H>

#include <cstdio>
#include <cstring>

#include "app/version.h"
#include "geometry/helpers.h"

void aboutText(char* out, size_t outSize) {
  std::snprintf(out, outSize, "morlaTessix %s - %s\n%s\n\n%s", MT_VERSION, MT_RELEASE_DATE, "",
                MT_WEB_ADDRESS);
}

int manualAddress(const char* absolutePath, char* out, size_t outSize) {
  static const char hex[] = "0123456789ABCDEF";
  static const char prefix[] = "file://";
  if (outSize < sizeof prefix) {
    if (outSize > 0) out[0] = 0;
    return 0;
  }
  size_t n = sizeof prefix - 1;
  std::memcpy(out, prefix, n);
  for (const unsigned char* p = (const unsigned char*)absolutePath; *p; ++p) {
    unsigned char c = *p;
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    size_t need = keep ? 1 : 3;
    if (n + need + 1 > outSize) {
      out[0] = 0;
      return 0;
    }
    if (keep) {
      out[n++] = (char)c;
    } else {
      out[n++] = '%';
      out[n++] = hex[c >> 4];
      out[n++] = hex[c & 15];
    }
  }
  out[n] = 0;
  return 1;
}

void cb_about(Fl_Widget*, void*) {
  char text[256];
  aboutText(text, sizeof text);
  fl_message("%s", text);
}

void cb_manual(Fl_Widget*, void*) {
  char path[512], address[512], reason[512];
  reason[0] = 0;
  fl_filename_absolute(path, sizeof path, MT_MANUAL_FILE);
  if (!file_exists(path)) {
    std::snprintf(reason, sizeof reason, "the user manual %.440s was not found", path);
  } else if (!manualAddress(path, address, sizeof address)) {
    std::snprintf(reason, sizeof reason, "the path of the user manual is too long: %.400s", path);
  } else if (fl_open_uri(address, reason, sizeof reason)) {
    return;
  }
  fl_alert("Error: %s", reason);
}
