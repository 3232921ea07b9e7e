/*
 * Supplies expected SPICE results for tests. Each named reference set is loaded from its JSON file
 * on first use and cached, and both lookups scan its cases for the first error-free case whose
 * call name and arguments match, returning its result or an empty vector.
 */
#include "reference_values.h"

#include <cmath>
#include <map>

#include "support/paths.h"
#include "support/reference_cases.h"

namespace scene_test {

namespace {

const mt_test::RefSet& referenceSet(const std::string& set) {
  static std::map<std::string, mt_test::RefSet> sets;
  auto it = sets.find(set);
  if (it == sets.end()) {
    mt_test::RefSet s;
    std::string err;
    // The set is stored whatever the load left in it, so each file is read at most once per
    // process.
    mt_test::loadReferenceSet(mt_test::dataPath("reference/" + set + ".json"), s, err);
    it = sets.emplace(set, s).first;
  }
  return it->second;
}

bool isText(const mt_test::RefValue& v, const std::string& text) {
  return v.kind == mt_test::RefValue::Text && v.text == text;
}

bool isNumber(const mt_test::RefValue& v, double number) {
  // The tolerance is absolute: an et of 0.0 matches 5e-7 but not 2e-6.
  return v.kind == mt_test::RefValue::Number && std::fabs(v.number - number) < 1e-6;
}

}  // namespace

std::vector<double> referenceSpkpos(const std::string& set, const std::string& target, double et,
                                    const std::string& frame, const std::string& observer) {
  // Only cases called with the "NONE" correction can match.
  for (const mt_test::RefCase& c : referenceSet(set).cases)
    if (c.call == "spkpos" && c.errorShort.empty() && c.args.size() == 5 &&
        isText(c.args[0], target) && isNumber(c.args[1], et) && isText(c.args[2], frame) &&
        isText(c.args[3], "NONE") && isText(c.args[4], observer))
      return c.result;
  return {};
}

std::vector<double> referencePxform(const std::string& set, const std::string& from,
                                    const std::string& to, double et) {
  for (const mt_test::RefCase& c : referenceSet(set).cases)
    if (c.call == "pxform" && c.errorShort.empty() && c.args.size() == 3 &&
        isText(c.args[0], from) && isText(c.args[1], to) && isNumber(c.args[2], et))
      return c.result;
  return {};
}

}  // namespace scene_test
