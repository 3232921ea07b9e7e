// Body orientation for PCK frames: binary PCK files (type 2 segments) and
// the constants of text PCKs (pole right ascension and declination, prime
// meridian, nutation-precession angles, constants frame and epoch).
#pragma once
#include <memory>
#include <string>

#include "spice/daf.h"

namespace spice {

void pckAddFile(std::shared_ptr<DafFile> file);
void pckRemoveFile(const std::string& path);

// Outcome of a PCK orientation query.
enum class PckStatus { Ok, NoData, Error };

// Rotation r from the body's reference frame (*refFrame) to the body-fixed
// frame of body `classId` at et: from a binary PCK segment covering et if
// any, else from text PCK constants. NoData when neither has the body (err
// names what is missing); Error for malformed data (err set).
PckStatus pckRotation(int classId, double et, double r[3][3], int* refFrame, std::string& errShort,
                      std::string& errLong);

}  // namespace spice
