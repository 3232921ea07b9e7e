// The time conversions behind str2et_c, et2utc_c and timout_c. Each signals
// the toolkit's error and returns false on failure (output untouched).
#pragma once
#include <string>

namespace spice {

// Text to ET (TDB seconds past J2000). Needs the leapseconds kernel unless the
// text is a TDB time. When a UTC time fails for want of leapseconds, `et` is
// given the first value the text was read into (its year, or its Julian
// date), as the toolkit leaves it; on any other failure it is untouched.
bool textToEt(const std::string& text, double& et);

// ET to UTC text in format "C", "D", "J", "ISOC" or "ISOD" with prec decimals
// of seconds (of days for "J"); prec is clamped to 0..14.
bool etToUtcText(double et, const std::string& format, int prec, std::string& out);

// ET to text following a picture (see timout_c).
bool etToPicture(double et, const std::string& picture, std::string& out);

}  // namespace spice
