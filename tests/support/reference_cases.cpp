// Reference file reader. See reference_cases.h.
#include "support/reference_cases.h"

#include <cjson/cJSON.h>

#include <fstream>
#include <sstream>

namespace mt_test {

namespace {

// Strings become Text and arrays become Array, each element taken by its valuedouble. Anything
// else, booleans and null included, stays a Number holding valuedouble.
RefValue valueOf(const cJSON* v) {
  RefValue r;
  if (cJSON_IsString(v)) {
    r.kind = RefValue::Text;
    r.text = v->valuestring;
  } else if (cJSON_IsArray(v)) {
    r.kind = RefValue::Array;
    for (const cJSON* e = v->child; e; e = e->next) r.array.push_back(e->valuedouble);
  } else {
    r.number = v->valuedouble;
  }
  return r;
}

// A missing key or a non-string value both give "", so an absent error_short reads as "no error".
std::string stringOf(const cJSON* obj, const char* key) {
  const cJSON* v = cJSON_GetObjectItemCaseSensitive(obj, key);
  return cJSON_IsString(v) ? v->valuestring : "";
}

}  // namespace

bool loadReferenceSet(const std::string& path, RefSet& out, std::string& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = "cannot open " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  cJSON* root = cJSON_Parse(text.c_str());
  if (!root) {
    err = "malformed JSON in " + path;
    return false;
  }
  // out is reset only after parsing succeeds. On an open or parse failure the caller's RefSet is
  // left as it was; on "no cases" it has already been overwritten.
  out = RefSet();
  out.set = stringOf(root, "set");
  out.setDir = stringOf(root, "set_dir");
  out.metaKernel = stringOf(root, "meta_kernel");
  const cJSON* kernels = cJSON_GetObjectItemCaseSensitive(root, "kernels");
  for (const cJSON* k = kernels ? kernels->child : nullptr; k; k = k->next)
    if (cJSON_IsString(k)) out.kernels.push_back(k->valuestring);
  const cJSON* cases = cJSON_GetObjectItemCaseSensitive(root, "cases");
  size_t index = 0;
  // index counts every entry of "cases", so rc.index is the case's position in the JSON list.
  for (const cJSON* c = cases ? cases->child : nullptr; c; c = c->next, ++index) {
    RefCase rc;
    rc.index = index;
    rc.call = stringOf(c, "call");
    const cJSON* args = cJSON_GetObjectItemCaseSensitive(c, "args");
    for (const cJSON* a = args ? args->child : nullptr; a; a = a->next) rc.args.push_back(valueOf(a));
    const cJSON* result = cJSON_GetObjectItemCaseSensitive(c, "result");
    // Results are split by type: strings go to resultText, everything else to result, so their
    // relative order is not kept.
    for (const cJSON* r = result ? result->child : nullptr; r; r = r->next) {
      if (cJSON_IsString(r))
        rc.resultText.push_back(r->valuestring);
      else
        rc.result.push_back(r->valuedouble);
    }
    rc.errorShort = stringOf(c, "error_short");
    rc.errorLong = stringOf(c, "error_long");
    rc.note = stringOf(c, "note");
    out.cases.push_back(std::move(rc));
  }
  // The tree is freed only after every string has been copied into a std::string.
  cJSON_Delete(root);
  // An absent or empty "cases" list counts as a failure.
  if (out.cases.empty()) {
    err = "no cases in " + path;
    return false;
  }
  return true;
}

}  // namespace mt_test
