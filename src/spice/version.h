// The version text of this toolkit subset (tkvrsn_c, error reports).
#pragma once

namespace spice {
// Returned by tkvrsn_c("TOOLKIT") and written as "Toolkit version: ..." in error reports.
inline constexpr const char* kToolkitVersion = "MT_SPICE_1.0";
}  // namespace spice
