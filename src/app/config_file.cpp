#include "app/config_file.h"

#include <cerrno>
#include <cjson/cJSON.h>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "app/app_globals.h"
#include "geometry/atomic_file.h"

namespace {

const char kDefaultContent[] =
    "{\n"
    "    \"_comments\": \"configuration file for morlaTessix, do not edit\",\n"
    "    \"mission\": \"missions/Rosetta_67P/Rosetta_67P.json\"\n"
    "}";

}  // namespace

const char* defaultConfigContent() { return kDefaultContent; }

bool formatMissionConfig(const char* missionPath, char* out, size_t size) {
  // The path as a JSON string: quotes, backslashes and control characters
  // escaped, so that the next start reads back the same path.
  cJSON* value = cJSON_CreateString(missionPath ? missionPath : "");
  char* quoted = value ? cJSON_PrintUnformatted(value) : nullptr;
  cJSON_Delete(value);
  int n = quoted ? std::snprintf(out, size,
                                 "{\n"
                                 "    \"_comments\": \"configuration file for morlaTessix, do not edit\",\n"
                                 "    \"mission\": %s\n"
                                 "}\n",
                                 quoted)
                 : -1;
  cJSON_free(quoted);
  if (n < 0 || static_cast<size_t>(n) >= size) {
    if (size > 0) out[0] = '\0';
    return false;
  }
  return true;
}

bool writeConfigFile(const char* path, const char* content, std::string* error) {
  AtomicFile out(path);
  if (out.file()) std::fputs(content, out.file());
  if (out.commit()) return true;
  if (error) *error = out.reason();
  return false;
}

ConfigStatus unreadConfigStatus(const char* path) {
  struct stat st;
  if (stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) return ConfigStatus::Empty;
  return ConfigStatus::Unreadable;
}

bool pathIsTaken(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

ConfigStatus parseConfigText(const char* text, cJSON** document, cJSON** mission) {
  *document = nullptr;
  *mission = nullptr;
  if (text == nullptr || text[0] == '\0') return ConfigStatus::Empty;
  cJSON* doc = cJSON_Parse(text);
  if (doc == nullptr) return ConfigStatus::NotJson;
  cJSON* item = cJSON_GetObjectItem(doc, "mission");
  if (!cJSON_IsString(item) || item->valuestring == nullptr) {
    cJSON_Delete(doc);
    return ConfigStatus::NoMission;
  }
  if (std::strlen(item->valuestring) >= static_cast<size_t>(kMissionPathSize)) {
    cJSON_Delete(doc);
    return ConfigStatus::PathTooLong;
  }
  *document = doc;
  *mission = item;
  return ConfigStatus::Ok;
}

const char* configProblemMessage(ConfigStatus status) {
  switch (status) {
    case ConfigStatus::Ok:
      return "";
    case ConfigStatus::Empty:
      return "The configuration file \"morlaTessixConfig.json\" is empty.\n"
             "Delete it and morlaTessix will generate a new one.";
    case ConfigStatus::Unreadable:
      return "The configuration file \"morlaTessixConfig.json\" cannot be read.\n"
             "Check that it is a readable file.";
    case ConfigStatus::NotJson:
      return "The configuration file \"morlaTessixConfig.json\" is not valid JSON.\n"
             "Delete it and morlaTessix will generate a new one.";
    case ConfigStatus::NoMission:
      return "The configuration file \"morlaTessixConfig.json\" has no \"mission\" text.\n"
             "Delete it and morlaTessix will generate a new one.";
    case ConfigStatus::PathTooLong:
      return "The mission path in \"morlaTessixConfig.json\" is longer than 255 characters.\n"
             "Choose a mission package with a shorter path.";
  }
  return "";
}
