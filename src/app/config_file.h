// The configuration file "morlaTessixConfig.json" in the working directory: a
// JSON object whose "mission" string names the mission package to load at
// start-up (relative to the working directory). Only "mission" is read.
#pragma once

#include <cstddef>
#include <string>

struct cJSON;

constexpr const char* kConfigFileName = "morlaTessixConfig.json";

// The content written when the file is missing: four lines, members indented
// by four blanks, no line end after the closing brace.
const char* defaultConfigContent();

// The content the menu's mission choice writes: the same four lines with
// `missionPath` as the "mission" value (a JSON string: '"', '\\' and control
// characters escaped) and a line end after every line. Fills `out`
// (NUL-terminated); false, with `out` left empty, when it does not fit in
// `size` bytes. Any path shorter than kMissionPathSize fits in
// kMissionConfigSize bytes.
constexpr size_t kMissionConfigSize = 2048;
bool formatMissionConfig(const char* missionPath, char* out, size_t size);

// Writes `content` as the whole file at `path`, through a temporary file
// renamed over it once complete (AtomicFile). False when the file cannot be
// created or written completely, the file at `path` then left as it was;
// `error` (when not null) then receives the system's reason, e.g.
// "Permission denied" or "No space left on device".
bool writeConfigFile(const char* path, const char* content, std::string* error);

// What reading the configuration found.
enum class ConfigStatus {
  Ok,           // "mission" is a string that fits a package path
  Empty,        // the file has no content
  Unreadable,   // the file exists but cannot be read (permissions, a directory)
  NotJson,      // the content does not parse as JSON
  NoMission,    // no root member "mission", or its value is not a string
  PathTooLong,  // the "mission" text has 256 characters or more
};

// Parses the file's text. On Ok, *document receives the parsed document
// (kept by the caller until exit) and *mission its "mission" item; otherwise
// both are null and nothing is kept. A null text counts as Empty.
ConfigStatus parseConfigText(const char* text, cJSON** document, cJSON** mission);

// Classifies a configuration file from which no text could be read:
// Unreadable when something other than an empty regular file is at `path`,
// Empty otherwise.
ConfigStatus unreadConfigStatus(const char* path);

// True when a file or directory is at `path` (following links), readable or
// not; start-up creates the default file only where nothing is.
bool pathIsTaken(const char* path);

// The message shown for a status other than Ok (one or two lines, no final
// line end), naming the file.
const char* configProblemMessage(ConfigStatus status);
