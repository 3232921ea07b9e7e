// Body names and NAIF ID codes: the built-in table, overridden by the
// NAIF_BODY_NAME / NAIF_BODY_CODE assignments of loaded kernels (the later
// assignment wins). Names match without regard to case, leading/trailing
// blanks and repeated inner blanks.
#pragma once
#include <string>

namespace spice {

struct BuiltinBody {
  int code;
  const char* name;
};
extern const BuiltinBody kBuiltinBodies[];
extern const int kBuiltinBodyCount;

// Upper case, trimmed, inner blanks collapsed to one.
std::string normalizeBodyName(const std::string& name);

// Name (or integer string) to code; false when unknown.
bool bodyNameToCode(const std::string& name, int& code);
// Code to its preferred name; false when the code has no name.
bool bodyCodeToName(int code, std::string& name);
// "399 (EARTH)" or "-999999" as the toolkit's messages name a body.
std::string bodyLabel(int code);

}  // namespace spice
