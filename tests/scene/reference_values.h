// Values of the original SPICE toolkit for the shared kernel sets
// (tests/data/reference/<set>.json), looked up by call and arguments.
#pragma once

#include <string>
#include <vector>

namespace scene_test {

// The result of spkpos(target, et, frame, "NONE", observer): x, y, z, lt.
// Empty when the reference has no such case (or the case is an error).
std::vector<double> referenceSpkpos(const std::string& set, const std::string& target, double et,
                                    const std::string& frame, const std::string& observer);

// The result of pxform(from, to, et): nine elements, row-major; empty when absent.
std::vector<double> referencePxform(const std::string& set, const std::string& from,
                                    const std::string& to, double et);

}  // namespace scene_test
