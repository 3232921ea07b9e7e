/*
 * Turns a package's JSON text into a checked missionPackage, puts an instrument's camera vectors
 * into one consistent frame, lays the objects out before any time is set and takes the directory
 * part of a path. parseMissionPackage reads the document in a fixed order: mission, objects,
 * spacecraft, instruments, then the default times. It goes through a checker that stops at the
 * first bad key and writes one message into the caller's error string. consistentCameraVectors
 * computes in double precision with small vector helpers and rewrites the vectors only when they
 * disagree. layoutMissionObjects sets poses from the shapes, then hands them to
 * relativePositionsFromPoses.
 */
#include "scene/mission_package.h"

#include <cjson/cJSON.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>


// ---- Reading and checking the package text --------------------------------------

namespace {

// Each reader returns false after writing its message through fail or failWith, so callers chain
// reads with || and return at the first failure; the message is always that of the first bad key.
struct checker {
  std::string* error;  // may be null

  bool fail(const std::string& key, const char* what) {
    return failWith("key \"" + key + "\" " + what);
  }
  bool failWith(const std::string& message) {
    if (error) *error = message;
    return false;
  }

  // The member `key` of obj (case-insensitive), or null.
  static const cJSON* member(const cJSON* obj, const char* key) {
    return cJSON_GetObjectItem(obj, key);
  }

  // Texts must fit the 256-byte fields, so 255 characters is the limit and the copy never
  // truncates.
  bool text(const cJSON* obj, const std::string& prefix, const char* key, char out[256]) {
    const cJSON* item = member(obj, key);
    std::string name = prefix + key;
    if (!item) return fail(name, "is missing");
    if (!cJSON_IsString(item) || !item->valuestring) return fail(name, "must be a text");
    if (strlen(item->valuestring) > 255) return fail(name, "is longer than 255 characters");
    snprintf(out, 256, "%s", item->valuestring);
    return true;
  }

  bool number(const cJSON* obj, const std::string& prefix, const char* key, double* out) {
    const cJSON* item = member(obj, key);
    std::string name = prefix + key;
    if (!item) return fail(name, "is missing");
    if (!cJSON_IsNumber(item)) return fail(name, "must be a number");
    *out = item->valuedouble;
    return true;
  }

  // The integer view of a number: truncated toward zero, held within int.
  bool integer(const cJSON* obj, const std::string& prefix, const char* key, int* out) {
    double v = 0;
    if (!number(obj, prefix, key, &v)) return false;
    // Clamps before the cast, because converting a double outside int's range to int is undefined:
    // 3e10 gives INT_MAX, and -2.7 gives -2 by the cast.
    if (v >= (double)INT_MAX)
      *out = INT_MAX;
    else if (v <= (double)INT_MIN)
      *out = INT_MIN;
    else
      *out = (int)v;
    return true;
  }

  bool direction(const cJSON* obj, const std::string& prefix, const char* key, vect* out) {
    const cJSON* item = member(obj, key);
    std::string name = prefix + key;
    if (!item) return fail(name, "is missing");
    // Arrays longer than three pass; only elements 0 to 2 are read and checked.
    if (!cJSON_IsArray(item) || cJSON_GetArraySize(item) < 3)
      return fail(name, "must be an array of three numbers");
    float v[3];
    for (int k = 0; k < 3; k++) {
      const cJSON* e = cJSON_GetArrayItem(item, k);
      if (!cJSON_IsNumber(e)) return fail(name, "must be an array of three numbers");
      v[k] = (float)e->valuedouble;
    }
    *out = vectDefine(v[0], v[1], v[2]);
    return true;
  }

  // The IFOV of a camera, as the program keeps it (single precision): a
  // positive number whose field across the image's larger side (IFOV x
  // pixels) stays below 180 degrees, the widest a perspective view can show.
  // (A focal length and a pixel pitch in different units make it a thousand
  // times too large.)
  bool fieldOfView(const std::string& prefix, const missionInstrument& m, double ifov) {
    const double kPi = 3.14159265358979323846;
    const std::string key = prefix + "IFOV";
    // The check uses the float value the instrument will keep, so it tests what the program
    // actually uses. The negated comparison also rejects NaN. Example: 1e-4 rad per pixel on a
    // 2048 x 1024 image gives 0.2048 rad (about 11.7 degrees) and passes, while 0.1 gives 204.8
    // rad and fails.
    const float kept = (float)ifov;
    char text[1024];
    if (!(kept > 0) || !std::isfinite(kept)) {
      snprintf(text, sizeof text,
               "camera \"%s\": key \"%s\" must be a positive number of radians per pixel "
               "(it is %g)",
               m.displayName, key.c_str(), ifov);
      return failWith(text);
    }
    const int side = m.imWidth > m.imHeight ? m.imWidth : m.imHeight;
    const double field = (double)kept * side;
    if (field >= kPi) {
      snprintf(text, sizeof text,
               "camera \"%s\": key \"%s\" (%g radians per pixel) gives a field of %.4g "
               "radians (%.4g degrees) across %i pixels; the field must be narrower than 180 "
               "degrees. The IFOV is in radians per pixel: the pixel pitch over the focal "
               "length, both in the same unit",
               m.displayName, key.c_str(), ifov, field, field * 180 / kPi, side);
      return failWith(text);
    }
    return true;
  }

  // An optional array member: null when absent, false when of another type.
  bool optionalArray(const cJSON* obj, const std::string& prefix, const char* key,
                     const cJSON** out) {
    const cJSON* item = member(obj, key);
    *out = nullptr;
    // A JSON null counts as absent, like a missing key; out is cleared first so both cases give
    // null.
    if (!item || cJSON_IsNull(item)) return true;
    if (!cJSON_IsArray(item)) return fail(prefix + key, "must be an array");
    *out = item;
    return true;
  }
};

}  // namespace

bool parseMissionPackage(const char* text, missionPackage* out, std::string* error) {
  // Zeroing first makes the counts start at 0 and the unread strings empty. A failure can still
  // leave the fields read before it filled in.
  memset(out, 0, sizeof *out);
  if (error) error->clear();
  checker c{error};
  if (!text || !text[0]) return c.failWith("the file is empty");
  cJSON* doc = cJSON_Parse(text);
  if (!doc) return c.failWith("the file is not valid JSON");
  // Owns the parsed tree so that cJSON_Delete runs on every return below, early failures included.
  std::unique_ptr<cJSON, void (*)(cJSON*)> hold(doc, cJSON_Delete);
  if (!cJSON_IsObject(doc)) return c.failWith("the file is not a JSON object");
  if (!c.text(doc, "", "mission", out->mission)) return false;

  const cJSON* objects;
  if (!c.optionalArray(doc, "", "objects", &objects)) return false;
  // The file's element count is kept even past the cap, so a caller can compare it with nbObjects
  // to see that elements were dropped; elements past the cap are never checked.
  out->nbObjectElements = objects ? cJSON_GetArraySize(objects) : 0;
  for (int n = 0; n < out->nbObjectElements && out->nbObjects < MAX_MISSION_OBJECTS; n++) {
    const cJSON* e = cJSON_GetArrayItem(objects, n);
    std::string prefix = "objects[" + std::to_string(n) + "]/";
    if (!cJSON_IsObject(e)) return c.fail("objects[" + std::to_string(n) + "]", "must be an object");
    missionObjectEntry& o = out->objects[out->nbObjects];
    if (!c.text(e, prefix, "shape", o.shape) || !c.text(e, prefix, "SPICE_name", o.spiceName) ||
        !c.text(e, prefix, "SPICE_fixedFrame", o.fixedFrame))
      return false;
    out->nbObjects++;
  }

  // Unlike objects and instruments, spacecraft is required and must be an object.
  const cJSON* sc = checker::member(doc, "spacecraft");
  if (!sc) return c.fail("spacecraft", "is missing");
  if (!cJSON_IsObject(sc)) return c.fail("spacecraft", "must be an object");
  if (!c.text(sc, "spacecraft/", "SPICE_spacecraftName", out->scName) ||
      !c.text(sc, "spacecraft/", "SPICE_spacecraftFrame", out->scFrame) ||
      !c.text(sc, "spacecraft/", "SPICE_metaKernel", out->metaKernel))
    return false;

  const cJSON* instruments;
  if (!c.optionalArray(sc, "spacecraft/", "instruments", &instruments)) return false;
  out->nbInstrumentElements = instruments ? cJSON_GetArraySize(instruments) : 0;
  for (int i = 0; i < out->nbInstrumentElements && out->nbInstruments < MAX_CAMERAS; i++) {
    const cJSON* e = cJSON_GetArrayItem(instruments, i);
    std::string prefix = "spacecraft/instruments[" + std::to_string(i) + "]/";
    if (!cJSON_IsObject(e))
      return c.fail("spacecraft/instruments[" + std::to_string(i) + "]", "must be an object");
    missionInstrument& m = out->instruments[out->nbInstruments];
    double ifov = 0;
    if (!c.text(e, prefix, "SPICE_name", m.spiceName) ||
        !c.text(e, prefix, "displayName", m.displayName) ||
        !c.integer(e, prefix, "imWidth", &m.imWidth) ||
        !c.integer(e, prefix, "imHeight", &m.imHeight) || !c.number(e, prefix, "IFOV", &ifov) ||
        !c.direction(e, prefix, "camBoresight", &m.camBoresight) ||
        !c.direction(e, prefix, "camUp", &m.camUp) ||
        !c.direction(e, prefix, "camRight", &m.camRight))
      return false;
    // Runs after imWidth and imHeight are read, since the field is IFOV times the larger side.
    if (!c.fieldOfView(prefix, m, ifov)) return false;
    m.IFOV = (float)ifov;
    out->nbInstruments++;
  }

  // The default times are checked last, so a package with a bad instrument reports that instrument
  // even if these keys are missing too.
  return c.text(doc, "", "defaultTime", out->defaultTime) &&
         c.text(doc, "", "defaultMovieStartTime", out->defaultMovieStartTime) &&
         c.text(doc, "", "defaultMovieEndTime", out->defaultMovieEndTime) &&
         c.integer(doc, "", "defaultMovieStep", &out->defaultMovieStep);
}

// ---- Camera vectors -----------------------------------------------------------------

namespace {

// Double-precision copies of the vectors, so the 1e-3 checks and the rebuilt frame don't pick up
// float rounding.
struct dvec {
  double x, y, z;
};
dvec d(vect v) { return {v.x, v.y, v.z}; }
double dotd(dvec a, dvec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double lengthd(dvec a) { return std::sqrt(dotd(a, a)); }
dvec scaled(dvec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
dvec crossd(dvec a, dvec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
vect f(dvec a) { return vectDefine((float)a.x, (float)a.y, (float)a.z); }
std::string text(vect v) {
  char out[128];
  snprintf(out, sizeof out, "[%g, %g, %g]", v.x, v.y, v.z);
  return out;
}

}  // namespace

// Worked case: boresight (0,0,2) and up (0,1,0.1) give a unit boresight (0,0,1), up across it
// (0,1,0) and right (0,0,1) x (0,1,0) = (-1,0,0). Reasons are "not a unit vector" for the
// boresight, "not orthogonal", and camRight if it differs from (-1,0,0).
bool consistentCameraVectors(missionInstrument* m, std::string* note, std::string* error) {
  const double tolerance = 1e-3;
  note->clear();
  const dvec b = d(m->camBoresight), u = d(m->camUp), r = d(m->camRight);
  const double lb = lengthd(b), lu = lengthd(u);
  // Written as !(x > limit) so that NaN lengths fail too.
  if (!(lb > 1e-6) || !(lu > 1e-6) || !std::isfinite(lb) || !std::isfinite(lu)) {
    *error = std::string("camBoresight and camUp of instrument \"") + m->displayName +
             "\" must be finite and not zero";
    return false;
  }
  // The frame the view is drawn in: the boresight, the part of up across it,
  // and their cross product, which is the view's right.
  const dvec bn = scaled(b, 1 / lb);
  const double along = dotd(u, bn);
  const dvec across = {u.x - along * bn.x, u.y - along * bn.y, u.z - along * bn.z};
  const double la = lengthd(across);
  // The threshold scales with up's length, so only an up whose part across the boresight is near
  // zero relative to its own size is refused.
  if (!(la > 1e-6 * lu)) {
    *error = std::string("camUp of instrument \"") + m->displayName +
             "\" is parallel to its camBoresight";
    return false;
  }
  const dvec un = scaled(across, 1 / la);
  const dvec rn = crossd(bn, un);
  std::vector<std::string> reasons;
  if (std::fabs(lb - 1) > tolerance) reasons.push_back("camBoresight is not a unit vector");
  if (std::fabs(lu - 1) > tolerance) reasons.push_back("camUp is not a unit vector");
  // The orthogonality test divides out both lengths, so it judges the angle alone.
  if (std::fabs(dotd(b, u)) > tolerance * lb * lu)
    reasons.push_back("camUp is not orthogonal to camBoresight");
  const dvec dr = {r.x - rn.x, r.y - rn.y, r.z - rn.z};
  if (std::fabs(dr.x) > tolerance || std::fabs(dr.y) > tolerance || std::fabs(dr.z) > tolerance)
    reasons.push_back("camRight " + text(m->camRight) + " is not camBoresight x camUp " +
                      text(f(rn)));
  if (reasons.empty()) return true;
  // The given vectors are saved before being overwritten so that the note can show both sets.
  const vect given[3] = {m->camBoresight, m->camUp, m->camRight};
  m->camBoresight = f(bn);
  m->camUp = f(un);
  m->camRight = f(rn);
  *note = std::string("The camera vectors of instrument \"") + m->displayName + "\" disagree: ";
  for (size_t k = 0; k < reasons.size(); k++) *note += (k ? "; " : "") + reasons[k];
  *note += ".\nThe package gives camBoresight " + text(given[0]) + ", camUp " + text(given[1]) +
           ", camRight " + text(given[2]) + ".\nThe program uses camBoresight " +
           text(m->camBoresight) + ", camUp " + text(m->camUp) + ", camRight " +
           text(m->camRight) +
           " (camBoresight x camUp), so that the view, the FITS render, the field-of-view "
           "outline and the draping show the same picture.";
  return true;
}

// ---- Layout before any time is set ------------------------------------------------

float layoutMissionObjects(missionObject* objects, int count) {
  // The returned radius starts at object 0's bounding radius; an empty list gives 0.
  float maxRadius = count > 0 ? objects[0].shape.boundingRadius : 0.0f;
  for (int n = 0; n < count; n++)
    objects[n].offset = n == 0 ? 0.0f : 2.0f * objects[n - 1].shape.maxY;
  const float tiny = 1e-6f;
  for (int j = 0; j < count; j++) {
    missionObject& o = objects[j];
    o.position = vectDefine(0, o.offset, 0);
    o.angles = vectDefine(0, 0, 0);
    // The tiny components keep these directions from lying exactly on an axis.
    o.sunDir = vectDefine(1, tiny, tiny);
    o.scPos = vectDefine(1, tiny, tiny);
    if (j >= 1) {
      o.sunDir = vectDefine(tiny, 1, tiny);
      o.angles = vectDefine(0, 0, -90);
    }
    if (o.offset > maxRadius) maxRadius = o.offset;
  }
  relativePositionsFromPoses(objects, count);
  return maxRadius;
}

void missionDirectory(const char* path, char* out, size_t outSize) {
  // With a zero size nothing is written. Otherwise snprintf truncates long paths, and "a/b/c.json"
  // becomes "a/b".
  if (!outSize) return;
  snprintf(out, outSize, "%s", path ? path : "");
  char* slash = strrchr(out, '/');
  if (slash) *slash = '\0';
}

