// A small directory listing used by the mission discovery: a cursor over the
// entries of one directory, in the order the runtime's listing returns them.
//
// Failures are reported through errno and leave the records as described:
//   EINVAL        tinydir_open with an empty path (cursor untouched)
//   ENAMETOOLONG  a path of 260 characters or more given to tinydir_open
//                 (cursor untouched); an entry whose name has 256 characters
//                 or more, or whose joined path would have 260 or more
//                 (entry untouched)
//   ENOENT        reading or advancing when no entry is current
// A directory that cannot be opened gives a cleared cursor (hasNext 0).
#pragma once

#include <dirent.h>

constexpr int kDirPathSize = 260;
constexpr int kDirNameSize = 256;

struct dirCursor {
  char path[kDirPathSize];  // as opened, trailing '/' and '\\' removed
  int hasNext;              // 1 while `current` has not been advanced past
  DIR* handle;              // null when not open
  struct dirent* current;   // the entry tinydir_readfile reads next
};

struct dirEntry {
  char path[kDirPathSize];  // cursor path + '/' (left out after "/") + name
  char name[kDirNameSize];
  char* extension;          // text after the last '.' of name, or "" at its end
  int isDir;                // 1 when the entry's status says directory
};

// Opens `path` and reads its first entry.
void tinydir_open(dirCursor* c, const char* path);
// Fills `e` from the cursor's current entry. When the entry's status cannot
// be read, path and name are filled and extension/isDir are left unchanged.
void tinydir_readfile(const dirCursor* c, dirEntry* e);
// Advances to the next entry; hasNext becomes 0 after the last one.
void dirCursorNext(dirCursor* c);
// Closes the directory and clears the cursor. Safe on a cleared cursor.
void tinydir_close(dirCursor* c);
