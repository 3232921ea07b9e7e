// The names of files the program writes, when they come from outside: a path
// typed in the console or read from a script, a camera's display name or a
// shape's file name that becomes part of a file name.
//
// Files are written only inside the working directory's tree: a path given
// by the user is relative, has no ".." part and follows no link out of the
// tree; a name put into a file name can neither leave its folder nor open
// another one.
#pragma once

#include <cstddef>
#include <string>

// True when `path` names a file inside the working directory's tree: not
// empty, relative (not starting with '/' or '~'), without a ".." part ('/'
// and '\' both separate parts), not itself a symbolic link (a write would
// replace the file the link names, wherever it is), and in a folder whose
// real path (links resolved; for a folder still to be created, its nearest
// existing ancestor's) lies inside the working directory. Otherwise false
// with the reason in *why (when not null): "no file name", "absolute path
// refused", "home folder path refused", "\"..\" refused", "symbolic link
// refused", "a link leads out of the working directory" or "its folder
// cannot be resolved (<system's reason>)".
bool isOutputPathAllowed(const char* path, std::string* why);

// The console's answer for a path that isOutputPathAllowed refuses:
// "; Err: <reason>, write inside the working directory: <path>" (cut to fit
// in `size`).
void outputPathRefusal(const char* path, const std::string& why, char* out, size_t size);

// `name` made fit to be one part of a file name: every '/' and '\' and every
// control character becomes '_', and so does each dot of a ".." sequence
// (null gives "").
std::string safeFileNamePart(const char* name);
