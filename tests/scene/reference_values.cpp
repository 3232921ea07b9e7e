#include "reference_values.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "geometry/helpers.h"
#include "support/paths.h"

namespace scene_test {

namespace {

const cJSON* cases(const std::string& set) {
  static std::map<std::string, cJSON*> docs;
  auto it = docs.find(set);
  if (it == docs.end()) {
    std::string path = mt_test::sharedPath("reference/" + set + ".json");
    char* text = bufferFromFile(path.c_str());
    cJSON* doc = text ? cJSON_Parse(text) : nullptr;
    free(text);
    it = docs.emplace(set, doc).first;
  }
  return it->second ? cJSON_GetObjectItemCaseSensitive(it->second, "cases") : nullptr;
}

bool argMatches(const cJSON* a, const std::string* text, double number) {
  if (text) return cJSON_IsString(a) && *text == a->valuestring;
  return cJSON_IsNumber(a) && std::fabs(a->valuedouble - number) < 1e-6;
}

std::vector<double> result(const cJSON* c) {
  std::vector<double> out;
  const cJSON* r = cJSON_GetObjectItemCaseSensitive(c, "result");
  const cJSON* e;
  cJSON_ArrayForEach(e, r) out.push_back(e->valuedouble);
  return out;
}

}  // namespace

std::vector<double> referenceSpkpos(const std::string& set, const std::string& target, double et,
                                    const std::string& frame, const std::string& observer) {
  const cJSON* c;
  const std::string none = "NONE";
  cJSON_ArrayForEach(c, cases(set)) {
    const cJSON* call = cJSON_GetObjectItemCaseSensitive(c, "call");
    const cJSON* args = cJSON_GetObjectItemCaseSensitive(c, "args");
    if (!cJSON_IsString(call) || std::string(call->valuestring) != "spkpos" ||
        cJSON_GetArraySize(args) != 5)
      continue;
    if (argMatches(cJSON_GetArrayItem(args, 0), &target, 0) &&
        argMatches(cJSON_GetArrayItem(args, 1), nullptr, et) &&
        argMatches(cJSON_GetArrayItem(args, 2), &frame, 0) &&
        argMatches(cJSON_GetArrayItem(args, 3), &none, 0) &&
        argMatches(cJSON_GetArrayItem(args, 4), &observer, 0))
      return result(c);
  }
  return {};
}

std::vector<double> referencePxform(const std::string& set, const std::string& from,
                                    const std::string& to, double et) {
  const cJSON* c;
  cJSON_ArrayForEach(c, cases(set)) {
    const cJSON* call = cJSON_GetObjectItemCaseSensitive(c, "call");
    const cJSON* args = cJSON_GetObjectItemCaseSensitive(c, "args");
    if (!cJSON_IsString(call) || std::string(call->valuestring) != "pxform" ||
        cJSON_GetArraySize(args) != 3)
      continue;
    if (argMatches(cJSON_GetArrayItem(args, 0), &from, 0) &&
        argMatches(cJSON_GetArrayItem(args, 1), &to, 0) &&
        argMatches(cJSON_GetArrayItem(args, 2), nullptr, et))
      return result(c);
  }
  return {};
}

}  // namespace scene_test
