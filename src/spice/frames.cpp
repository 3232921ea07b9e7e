#include "spice/frames.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "spice/bodies.h"
#include "spice/ck.h"
#include "spice/dynamic_frames.h"
#include "spice/errors.h"
#include "spice/pck.h"
#include "spice/pool.h"
#include "spice/rotation.h"
#include "spice/time_convert.h"

namespace spice {

namespace {

// ---- Built-in frames ---------------------------------------------------------
struct BuiltinFrame {
  int id;
  const char* name;
  int frameClass;
  int classId;
  int center;
};

const char* kInertialNames[] = {"J2000",  "B1950",  "FK4",      "DE-118",  "DE-96",      "DE-102",
                                "DE-108", "DE-111", "DE-114",   "DE-122",  "DE-125",     "DE-130",
                                "GALACTIC", "DE-200", "DE-202", "MARSIAU", "ECLIPJ2000", "ECLIPB1950",
                                "DE-140", "DE-142", "DE-143"};

// IAU body-fixed frames: frame ID, the name after "IAU_" (blanks become
// underscores) and the body's code; a code of 0 is taken from the built-in
// body table under that name.
struct IauFrame {
  int id;
  const char* body;
  int code;
};
const IauFrame kIauFrames[] = {
    {10001, "MERCURY_BARYCENTER", 1}, {10002, "VENUS_BARYCENTER", 2},
    {10003, "EARTH_BARYCENTER", 3},   {10004, "MARS_BARYCENTER", 4},
    {10005, "JUPITER_BARYCENTER", 5}, {10006, "SATURN_BARYCENTER", 6},
    {10007, "URANUS_BARYCENTER", 7},  {10008, "NEPTUNE_BARYCENTER", 8},
    {10009, "PLUTO_BARYCENTER", 9},
    {10010, "SUN", 0},        {10011, "MERCURY", 0},    {10012, "VENUS", 0},      {10013, "EARTH", 0},
    {10014, "MARS", 0},       {10015, "JUPITER", 0},    {10016, "SATURN", 0},     {10017, "URANUS", 0},
    {10018, "NEPTUNE", 0},    {10019, "PLUTO", 0},      {10020, "MOON", 0},       {10021, "PHOBOS", 0},
    {10022, "DEIMOS", 0},     {10023, "IO", 0},         {10024, "EUROPA", 0},     {10025, "GANYMEDE", 0},
    {10026, "CALLISTO", 0},   {10027, "AMALTHEA", 0},   {10028, "HIMALIA", 0},    {10029, "ELARA", 0},
    {10030, "PASIPHAE", 0},   {10031, "SINOPE", 0},     {10032, "LYSITHEA", 0},   {10033, "CARME", 0},
    {10034, "ANANKE", 0},     {10035, "LEDA", 0},       {10036, "THEBE", 0},      {10037, "ADRASTEA", 0},
    {10038, "METIS", 0},      {10039, "MIMAS", 0},      {10040, "ENCELADUS", 0},  {10041, "TETHYS", 0},
    {10042, "DIONE", 0},      {10043, "RHEA", 0},       {10044, "TITAN", 0},      {10045, "HYPERION", 0},
    {10046, "IAPETUS", 0},    {10047, "PHOEBE", 0},     {10048, "JANUS", 0},      {10049, "EPIMETHEUS", 0},
    {10050, "HELENE", 0},     {10051, "TELESTO", 0},    {10052, "CALYPSO", 0},    {10053, "ATLAS", 0},
    {10054, "PROMETHEUS", 0}, {10055, "PANDORA", 0},    {10056, "ARIEL", 0},      {10057, "UMBRIEL", 0},
    {10058, "TITANIA", 0},    {10059, "OBERON", 0},     {10060, "MIRANDA", 0},    {10061, "CORDELIA", 0},
    {10062, "OPHELIA", 0},    {10063, "BIANCA", 0},     {10064, "CRESSIDA", 0},   {10065, "DESDEMONA", 0},
    {10066, "JULIET", 0},     {10067, "PORTIA", 0},     {10068, "ROSALIND", 0},   {10069, "BELINDA", 0},
    {10070, "PUCK", 0},       {10071, "TRITON", 0},     {10072, "NEREID", 0},     {10073, "NAIAD", 0},
    {10074, "THALASSA", 0},   {10075, "DESPINA", 0},    {10076, "GALATEA", 0},    {10077, "LARISSA", 0},
    {10078, "PROTEUS", 0},    {10079, "CHARON", 0},     {10082, "PAN", 0},        {10083, "GASPRA", 0},
    {10084, "IDA", 0},        {10085, "EROS", 0},       {10086, "CALLIRRHOE", 0}, {10087, "THEMISTO", 0},
    {10088, "MEGACLITE", 519}, {10089, "TAYGETE", 0},   {10090, "CHALDENE", 0},   {10091, "HARPALYKE", 0},
    {10092, "KALYKE", 0},     {10093, "IOCASTE", 0},    {10094, "ERINOME", 0},    {10095, "ISONOE", 0},
    {10096, "PRAXIDIKE", 0},  {10097, "BORRELLY", 0},   {10098, "TEMPEL 1", 0},   {10099, "VESTA", 0},
    {10100, "ITOKAWA", 0},    {10101, "CERES", 0},      {10102, "PALLAS", 0},     {10103, "LUTETIA", 0},
    {10104, "DAVIDA", 0},     {10105, "STEINS", 0},     {10106, "BENNU", 0},
    {10107, "52_EUROPA", 2000052},           {10108, "NIX", 902},
    {10109, "HYDRA", 903},                   {10110, "RYUGU", 2162173},
    {10111, "ARROKOTH", 2486958},            {10112, "DIDYMOS_BARYCENTER", 20065803},
    {10113, "DIDYMOS", 920065803},           {10114, "DIMORPHOS", 120065803},
    {10115, "DONALDJOHANSON", 20052246},     {10116, "EURYBATES", 920003548},
    {10117, "EURYBATES_BARYCENTER", 20003548}, {10118, "QUETA", 120003548},
    {10119, "POLYMELE", 20015094},           {10120, "LEUCUS", 20011351},
    {10121, "ORUS", 20021900},               {10122, "PATROCLUS_BARYCENTER", 20000617},
    {10123, "PATROCLUS", 920000617},         {10124, "MENOETIUS", 120000617},
};

struct BuiltinTable {
  std::unordered_map<std::string, int> byName;
  std::unordered_map<int, FrameInfo> byId;
};

const BuiltinTable& builtins() {
  static const BuiltinTable t = [] {
    BuiltinTable b;
    for (int i = 0; i < 21; ++i) {
      FrameInfo f{i + 1, kInertialNames[i], 1, i + 1, 0};
      b.byName[f.name] = f.id;
      b.byId[f.id] = f;
    }
    for (const IauFrame& f : kIauFrames) {
      // From the built-in body table only: kernels may rename bodies later,
      // the built-in frames keep their bodies.
      int code = f.code;
      bool found = code != 0;
      for (int i = 0; i < kBuiltinBodyCount && !found; ++i)
        if (normalizeBodyName(kBuiltinBodies[i].name) == f.body) {
          code = kBuiltinBodies[i].code;
          found = true;
        }
      if (!found) continue;
      std::string name = std::string("IAU_") + f.body;
      for (char& c : name)
        if (c == ' ') c = '_';
      FrameInfo info{f.id, name, 2, code, code};
      b.byName[name] = f.id;
      b.byId[f.id] = info;
    }
    FrameInfo itrf{13000, "ITRF93", 2, 3000, 399};
    b.byName[itrf.name] = itrf.id;
    b.byId[itrf.id] = itrf;
    FrameInfo ef{10081, "EARTH_FIXED", 4, 10081, 399};
    b.byName[ef.name] = ef.id;
    b.byId[ef.id] = ef;
    return b;
  }();
  return t;
}

std::string upperTrim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  std::string r;
  for (size_t i = b; i < e; ++i) r += char(std::toupper(static_cast<unsigned char>(s[i])));
  return r;
}

// ---- Frames defined in kernels -------------------------------------------------
struct KernelFrames {
  std::uint64_t generation = 0;
  std::unordered_map<std::string, int> nameCache;  // name -> id (0 = not a kernel frame)
  std::unordered_map<int, FrameInfo> infoCache;
  std::unordered_map<int, bool> infoMissing;
};

KernelFrames& kernelFrames() {
  static KernelFrames k;
  if (k.generation != pool::generation()) {
    k.nameCache.clear();
    k.infoCache.clear();
    k.infoMissing.clear();
    k.generation = pool::generation();
  }
  return k;
}

bool kernelInt(const std::string& var, int& out) {
  if (pool::getInt(var, out)) return true;
  std::string s;
  if (pool::getString(var, s)) return bodyNameToCode(s, out);
  return false;
}

}  // namespace

// ---- Lookups ---------------------------------------------------------------------
bool frameNameToId(const std::string& name, int& id) {
  const std::string key = upperTrim(name);
  if (key.empty()) return false;
  // While an error is signalled the kernel pool is not consulted, and only
  // the built-in inertial frames are known (as with the toolkit under REPORT).
  if (failed()) {
    auto it = builtins().byName.find(key);
    if (it == builtins().byName.end() || it->second > 21) return false;
    id = it->second;
    return true;
  }
  KernelFrames& k = kernelFrames();
  auto c = k.nameCache.find(key);
  if (c == k.nameCache.end()) {
    int v = 0;
    if (!pool::getInt("FRAME_" + key, v)) v = 0;
    c = k.nameCache.emplace(key, v).first;
  }
  if (c->second != 0) {
    id = c->second;
    return true;
  }
  auto it = builtins().byName.find(key);
  if (it == builtins().byName.end()) return false;
  id = it->second;
  return true;
}

bool frameInfo(int id, FrameInfo& info) {
  if (!failed()) {
    KernelFrames& k = kernelFrames();
    auto c = k.infoCache.find(id);
    if (c != k.infoCache.end()) {
      info = c->second;
      return true;
    }
    if (!k.infoMissing.count(id)) {
      const std::string p = "FRAME_" + std::to_string(id) + "_";
      FrameInfo f;
      f.id = id;
      if (id >= 13001 && id <= 13999 && pool::getString(p + "NAME", f.name)) {
        // Earth-fixed frames of the range reserved for them: PCK frames of
        // the Earth with class ID id - 10000, whatever else a kernel says;
        // only the name comes from the kernel.
        f.frameClass = 2;
        f.classId = id - 10000;
        f.center = 399;
        k.infoCache[id] = f;
        info = f;
        return true;
      }
      if (pool::getString(p + "NAME", f.name) && kernelInt(p + "CLASS", f.frameClass) &&
          kernelInt(p + "CLASS_ID", f.classId)) {
        if (!kernelInt(p + "CENTER", f.center)) f.center = 0;
        k.infoCache[id] = f;
        info = f;
        return true;
      }
      k.infoMissing[id] = true;
    }
  }
  auto it = builtins().byId.find(id);
  if (it == builtins().byId.end()) return false;
  if (failed() && id > 21) return false;
  info = it->second;
  return true;
}

// ---- Built-in inertial frames ------------------------------------------------------
namespace {

// Each inertial frame is its base frame turned by up to three rotations,
// angles in arcseconds, applied first to last. The last three are the
// ephemerides' own mean equator and equinox of J2000.
struct InertialDefinition {
  int base;  // index into the table (0 = J2000)
  int count;
  double arcsec[3];
  int axis[3];
};
const InertialDefinition kInertialDefinitions[21] = {
    {0, 1, {0.0}, {3}},                                                             // J2000
    {0, 3, {1153.04066200330, -1002.26108439117, 1152.84248596724}, {3, 2, 3}},     // B1950
    {1, 1, {0.525}, {3}},                                                           // FK4
    {1, 1, {0.53155}, {3}},                                                         // DE-118
    {1, 1, {0.4107}, {3}},                                                          // DE-96
    {1, 1, {0.1359}, {3}},                                                          // DE-102
    {1, 1, {0.4775}, {3}},                                                          // DE-108
    {1, 1, {0.5880}, {3}},                                                          // DE-111
    {1, 1, {0.5529}, {3}},                                                          // DE-114
    {1, 1, {0.5316}, {3}},                                                          // DE-122
    {1, 1, {0.5754}, {3}},                                                          // DE-125
    {1, 1, {0.5247}, {3}},                                                          // DE-130
    {2, 3, {1016100.0, 225360.0, 1177200.0}, {3, 1, 3}},                            // GALACTIC
    {0, 1, {0.0}, {3}},                                                             // DE-200
    {0, 1, {0.0}, {3}},                                                             // DE-202
    {0, 3, {-152348.4, 133610.4, 324000.0}, {3, 2, 3}},                             // MARSIAU
    {0, 1, {84381.448}, {1}},                                                       // ECLIPJ2000
    {1, 1, {84404.836}, {1}},                                                       // ECLIPB1950
    {0, 3, {1153.75719544491, -1002.25042010533, 1152.71013777252}, {3, 2, 3}},     // DE-140
    {0, 3, {1153.74663857521, -1002.25052830351, 1152.72061453864}, {3, 2, 3}},     // DE-142
    {0, 3, {1153.42900222357, -1002.24822382286, 1153.03919093833}, {3, 2, 3}},     // DE-143
};

}  // namespace

bool inertialFromJ2000(int id, double r[3][3]) {
  if (id < 1 || id > 21) return false;
  // Rotations from J2000, built once: each frame's own rotations (arcseconds
  // to degrees to radians, in that order, for the last bit), times its base's.
  static const struct Table {
    double m[21][3][3];
    Table() {
      const double degreesPerRadian = 180.0 / M_PI;
      identity(m[0]);
      for (int f = 1; f < 21; ++f) {
        const InertialDefinition& d = kInertialDefinitions[f];
        double own[3][3], next[3][3];
        axisRotation(d.axis[0], d.arcsec[0] / 3600.0 / degreesPerRadian, own);
        for (int k = 1; k < d.count; ++k) {
          rotateMatrix(own, d.arcsec[k] / 3600.0 / degreesPerRadian, d.axis[k], next);
          std::memcpy(own, next, sizeof own);
        }
        matMul(own, m[d.base], m[f]);
      }
    }
  } table;
  std::memcpy(r, table.m[id - 1], sizeof table.m[0]);
  return true;
}

// ---- Angle units -------------------------------------------------------------------
bool angleUnitDegrees(const std::string& units, double& degreesPerUnit) {
  const std::string u = upperTrim(units);
  if (u == "DEGREES") degreesPerUnit = 1.0;
  else if (u == "RADIANS") degreesPerUnit = 0.0;
  else if (u == "ARCSECONDS") degreesPerUnit = 1.0 / 3600.0;
  else if (u == "ARCMINUTES") degreesPerUnit = 1.0 / 60.0;
  else if (u == "HOURANGLE") degreesPerUnit = 15.0;
  else if (u == "MINUTEANGLE") degreesPerUnit = 0.25;
  else if (u == "SECONDANGLE") degreesPerUnit = 15.0 / 3600.0;
  else return false;
  return true;
}

double angleInRadians(double value, double degreesPerUnit) {
  if (degreesPerUnit == 0.0) return value;
  return value * degreesPerUnit / (180.0 / M_PI);
}

// ---- Links of the frame tree -------------------------------------------------------
namespace {

enum class Link { Root, Ok, Broken, Error };

struct LinkResult {
  Link status;
  int parent = 0;
  double rot[3][3];      // parent -> frame
  std::string errShort;  // for Broken/Error
  std::string errLong;
};


// A TK frame's fixed rotation from its RELATIVE frame.
bool tkLink(const FrameInfo& f, LinkResult& out) {
  // Cached per pool generation.
  struct Tk {
    bool ok;
    int parent;
    double rot[3][3];
    std::string errShort, errLong;
  };
  static std::unordered_map<int, Tk> cache;
  static std::uint64_t gen = 0;
  if (gen != pool::generation()) {
    cache.clear();
    gen = pool::generation();
  }
  auto it = cache.find(f.id);
  if (it == cache.end()) {
    Tk tk{false, 0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, "", ""};
    auto fail = [&](const std::string& what) {
      tk.errShort = "SPICE(BADFRAMESPEC)";
      tk.errLong = "The fixed-offset frame " + f.name + " (" + std::to_string(f.id) +
                   ") is not defined correctly: " + what;
    };
    // Variables are keyed by the class ID, or by the frame name.
    std::string p = "TKFRAME_" + std::to_string(f.classId) + "_";
    const std::string byName = "TKFRAME_" + f.name + "_";
    if (!pool::exists(p + "SPEC") && !pool::exists(p + "RELATIVE") &&
        (pool::exists(byName + "SPEC") || pool::exists(byName + "RELATIVE")))
      p = byName;
    std::string spec, rel;
    int parent = 0;
    auto missing = [&](const std::string& var) {
      tk.errShort = "SPICE(VARIABLENOTFOUND)";
      tk.errLong = "TKFRAM: The kernel pool variable '" + var +
                   "' is not currently present in the kernel pool. Possible reasons are that the "
                   "appropriate text kernel file has not been loaded or that the kernel pool has "
                   "been cleared after loading the appropriate text kernel file.";
    };
    if (!pool::getString(p + "SPEC", spec)) missing(p + "SPEC");
    else if (!pool::getString(p + "RELATIVE", rel)) missing(p + "RELATIVE");
    else if (!frameNameToId(rel, parent)) {
      tk.errShort = "SPICE(BADFRAMESPEC)";
      tk.errLong = "The frame to which frame " + std::to_string(f.id) +
                   " is relatively defined is not recognized. The kernel pool specification of "
                   "the relative frame is '" + rel + "'.  This is not a recognized frame.";
    } else {
      spec = upperTrim(spec);
      double m[3][3];  // TK frame -> RELATIVE
      bool ok = false;
      // A variable the frame's SPEC form needs and the pool lacks (or holds as
      // strings where numbers are wanted) is named as a missing variable.
      if (spec == "MATRIX" && !pool::doubles(p + "MATRIX")) missing(p + "MATRIX");
      else if (spec == "ANGLES" && !pool::doubles(p + "ANGLES")) missing(p + "ANGLES");
      else if (spec == "ANGLES" && !pool::doubles(p + "AXES")) missing(p + "AXES");
      else if (spec == "ANGLES" && !pool::strings(p + "UNITS")) missing(p + "UNITS");
      else if (spec == "QUATERNION" && !pool::doubles(p + "Q")) missing(p + "Q");
      else if (spec == "MATRIX") {
        const std::vector<double>* v = pool::doubles(p + "MATRIX");
        if (!v || v->size() != 9) fail("TKFRAME_..._MATRIX must hold 9 numbers.");
        else {
          for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) m[i][j] = (*v)[size_t(j * 3 + i)];
          // Matrices typed with a few digits are made exactly orthonormal.
          orthonormalizeColumns(m);
          ok = true;
        }
      } else if (spec == "ANGLES") {
        const std::vector<double>* a = pool::doubles(p + "ANGLES");
        const std::vector<double>* x = pool::doubles(p + "AXES");
        std::string units;
        bool uok = false;
        double unit = 0.0;
        if (pool::getString(p + "UNITS", units)) uok = angleUnitDegrees(units, unit);
        if (!a || a->size() != 3 || !x || x->size() != 3) fail("ANGLES and AXES must hold 3 numbers each.");
        else if (!uok) fail("the UNITS '" + units + "' are not recognised.");
        else {
          int ax[3];
          bool axok = true;
          for (int i = 0; i < 3; ++i) {
            ax[i] = int(std::lround((*x)[size_t(i)]));
            if (ax[i] < 1 || ax[i] > 3) axok = false;
          }
          if (!axok) fail("AXES must be 1, 2 or 3.");
          else {
            eulerToMatrix(angleInRadians((*a)[0], unit), angleInRadians((*a)[1], unit),
                          angleInRadians((*a)[2], unit), ax[0], ax[1], ax[2], m);
            ok = true;
          }
        }
      } else if (spec == "QUATERNION") {
        const std::vector<double>* q = pool::doubles(p + "Q");
        if (!q || q->size() != 4) fail("TKFRAME_..._Q must hold 4 numbers.");
        else {
          // Unitised first, then made a matrix.
          const double qq[4] = {(*q)[0], (*q)[1], (*q)[2], (*q)[3]};
          double unit[4];
          unitQuaternion(qq, unit);
          quaternionToMatrix(unit, m);
          ok = true;
        }
      } else {
        fail("the SPEC '" + spec + "' is not MATRIX, ANGLES or QUATERNION.");
      }
      if (ok) {
        tk.ok = true;
        tk.parent = parent;
        transpose(m, tk.rot);
      }
    }
    it = cache.emplace(f.id, tk).first;
  }
  const Tk& tk = it->second;
  if (!tk.ok) {
    out.status = Link::Error;
    out.errShort = tk.errShort;
    out.errLong = tk.errLong;
    return false;
  }
  out.status = Link::Ok;
  out.parent = tk.parent;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.rot[i][j] = tk.rot[i][j];
  return true;
}

// An epoch as the frame system's messages show it.
std::string tdbText(double et) {
  std::string cal = "?";
  if (std::fabs(et) < 1e14) etToPicture(et, "YYYY MON DD HR:MN:SC.### ::TDB", cal);
  return cal;
}

LinkResult linkOf(int id, double et) {
  LinkResult out;
  out.status = Link::Error;
  if (id == 1) {
    out.status = Link::Root;
    return out;
  }
  FrameInfo f;
  if (!frameInfo(id, f)) {
    out.errShort = "SPICE(UNKNOWNFRAME)";
    out.errLong = "The reference frame with ID code " + std::to_string(id) + " is not recognized.";
    return out;
  }
  switch (f.frameClass) {
    case 1:
      if (!inertialFromJ2000(f.classId, out.rot)) {
        out.errShort = "SPICE(UNKNOWNFRAME)";
        out.errLong = "The inertial frame " + f.name + " has class ID " + std::to_string(f.classId) +
                      ", which is not one of the built-in inertial frames.";
        return out;
      }
      out.parent = 1;
      out.status = Link::Ok;
      return out;
    case 2: {
      int ref = 1;
      PckStatus s = pckRotation(f.classId, et, out.rot, &ref, out.errShort, out.errLong);
      if (s == PckStatus::NoData) {
        // Signalled as soon as the link is needed, as the toolkit does.
        out.status = Link::Error;
        out.errShort = "SPICE(FRAMEDATANOTFOUND)";
        out.errLong = "PCK data required to compute the orientation of the body-fixed frame " +
                      f.name + " for epoch " + tdbText(et) +
                      " TDB were not found. If these data were to be provided by a binary PCK "
                      "file, then it is possible that the PCK file does not have coverage for "
                      "the specified body-fixed frame at the time of interest. If the data were "
                      "to be provided by a text PCK file, then possibly the file does not "
                      "contain data for the specified body-fixed frame. In either case it is "
                      "possible that a required PCK file was not loaded at all.";
        return out;
      }
      if (s != PckStatus::Ok) {
        out.status = Link::Error;
        return out;
      }
      out.parent = ref;
      out.status = Link::Ok;
      return out;
    }
    case 3: {
      int ref = 0;
      if (!ckFrameRotation(f.classId, et, out.rot, &ref)) {
        out.status = failed() ? Link::Error : Link::Broken;
        out.errShort = "SPICE(NOFRAMECONNECT)";
        return out;
      }
      out.parent = ref;
      out.status = Link::Ok;
      return out;
    }
    case 4:
      tkLink(f, out);
      return out;
    case 5:
      if (!dynamicFrameRotation(f, et, out.rot, &out.parent)) {
        out.status = Link::Error;
        return out;
      }
      out.status = Link::Ok;
      return out;
    default:
      out.errShort = "SPICE(NOTSUPPORTED)";
      out.errLong = "The frame " + f.name + " is of class " + std::to_string(f.frameClass) +
                    " (switch frame), which this toolkit does not support.";
      return out;
  }
}

struct Chain {
  std::vector<int> ids;
  std::vector<LinkResult> links;  // links[i]: ids[i+1] -> ids[i]
  bool broken = false;            // ended at a CK frame without data
};

// Follows c from its last frame towards J2000, link by link, until J2000,
// the frame `stop`, a frame of `other` (when given), or a CK frame without
// data at et. False after signalling the error of a link that cannot be
// evaluated.
bool walk(Chain& c, double et, int stop, const Chain* other) {
  for (;;) {
    const int cur = c.ids.back();
    if (cur == stop) return true;
    if (other)
      for (int id : other->ids)
        if (id == cur) return true;
    if (c.ids.size() > 64) return true;  // a cycle in the frame definitions
    LinkResult l = linkOf(cur, et);
    if (l.status == Link::Root) return true;
    if (l.status == Link::Error) {
      if (!failed()) setError(l.errShort, l.errLong);
      return false;
    }
    if (l.status == Link::Broken) {
      c.broken = true;
      return true;
    }
    c.ids.push_back(l.parent);
    c.links.push_back(l);
  }
}

int indexIn(const Chain& c, int id) {
  for (size_t i = 0; i < c.ids.size(); ++i)
    if (c.ids[i] == id) return int(i);
  return -1;
}

// R(ids[k] -> ids[0]) along the chain, as the toolkit multiplies a chain:
// the link nearest ids[0] first, each further one on the right; a single
// link is taken as it is. False (r untouched) for no links.
bool fromAncestor(const Chain& c, int k, double r[3][3]) {
  if (k <= 0) return false;
  std::memcpy(r, c.links[0].rot, sizeof(double[3][3]));
  for (int i = 1; i < k; ++i) {
    double t[3][3];
    matMul(r, c.links[size_t(i)].rot, t);
    std::memcpy(r, t, sizeof t);
  }
  return true;
}

// The rotation from a.ids[0] to b.ids[0] through their common node
// a.ids[ia] == b.ids[ib]: (common -> to) (common -> from)^T, where a side
// without links is left out rather than multiplied as the identity.
void composeChains(const Chain& a, int ia, const Chain& b, int ib, double r[3][3]) {
  double ra[3][3], rb[3][3];
  const bool hasA = fromAncestor(a, ia, ra), hasB = fromAncestor(b, ib, rb);
  if (hasA && hasB) matMulT(rb, ra, r);
  else if (hasA) transpose(ra, r);
  else if (hasB) std::memcpy(r, rb, sizeof rb);
  else identity(r);
}

std::string frameLabel(int id) {
  FrameInfo f;
  if (frameInfo(id, f)) return std::to_string(id) + " (" + f.name + ")";
  return std::to_string(id);
}

// What a chain reached, as the toolkit's NOFRAMECONNECT message tells it;
// ckDataMissing is set when it ended at a CK frame whose clock is loaded.
std::string chainStory(const Chain& c, bool& ckDataMissing) {
  std::string msg;
  FrameInfo first, last;
  frameInfo(c.ids.front(), first);
  if (c.ids.size() > 1) msg += " Frame " + first.name + " could be transformed to frame " + frameLabel(c.ids.back()) + ".";
  if (c.broken && frameInfo(c.ids.back(), last) && last.frameClass == 3) {
    msg += " " + (c.ids.size() > 1 ? std::string("The latter") : last.name) +
           " is a CK frame; a CK file containing data for instrument or structure " +
           std::to_string(last.classId) +
           " at the epoch shown above, as well as a corresponding SCLK kernel, must be loaded in "
           "order to use this frame.";
    const int clock = ckClockId(last.classId);
    if (!ckClockLoaded(last.classId))
      msg += " No SCLK kernel for instrument or structure " + std::to_string(last.classId) +
             ", with corresponding SCLK ID " + std::to_string(clock) + ", is currently loaded.";
    else
      ckDataMissing = true;
  }
  return msg;
}

}  // namespace

bool rotationById(int from, int to, double et, double r[3][3]) {
  if (from == to) {
    FrameInfo f;
    if (!frameInfo(from, f)) {
      setError("SPICE(UNKNOWNFRAME)", "The reference frame with ID code " + std::to_string(from) +
                                          " is not recognized.");
      return false;
    }
    identity(r);
    return true;
  }
  // The chain of `from` first, every link evaluated, until J2000 or `to`;
  // only then the chain of `to`, until it meets the first one.
  Chain a, b;
  a.ids.push_back(from);
  if (!walk(a, et, to, nullptr)) return false;
  int ia = -1, ib = -1;
  if (a.ids.back() == to) {
    ia = int(a.ids.size()) - 1;
    ib = 0;
    b.ids.push_back(to);
  } else {
    b.ids.push_back(to);
    if (!walk(b, et, 0, &a)) return false;
    ib = int(b.ids.size()) - 1;
    ia = indexIn(a, b.ids.back());
  }
  if (ia < 0) {
    std::string msg = "At epoch " + messageNumber(et) + " TDB (" + tdbText(et) +
                      " TDB), there is insufficient information available to transform from "
                      "reference frame " + frameLabel(from) + " to reference frame " +
                      frameLabel(to) + ".";
    bool ckDataMissing = false;
    msg += chainStory(a, ckDataMissing);
    msg += chainStory(b, ckDataMissing);
    if (ckDataMissing)
      msg += " Failure to find required CK data could be due to one or more CK files not having "
             "been loaded, or to the epoch shown above lying within a coverage gap or beyond the "
             "coverage bounds of the loaded CK files. It is also possible that no loaded CK file "
             "has required angular velocity data for the input epoch, even if a loaded CK does "
             "have attitude data for that epoch. You can use CKBRIEF with the -dump option to "
             "display coverage intervals of a CK file.";
    setError("SPICE(NOFRAMECONNECT)", msg);
    return false;
  }
  composeChains(a, ia, b, ib, r);
  return true;
}

namespace {

// rotationById at t without signalling: false, with the error state as it
// was, when the rotation is not available then.
bool quietRotation(int from, int to, double t, double r[3][3]) {
  const ErrorAction action = errorAction();
  const std::string device = errorDevice();
  setErrorAction(ErrorAction::Return);
  setErrorDevice("NULL");
  const bool ok = rotationById(from, to, t, r);
  if (!ok) resetError();
  setErrorAction(action);
  setErrorDevice(device);
  return ok;
}

}  // namespace

bool stateRotation(int from, int to, double et, double r[3][3], double dr[3][3]) {
  if (!rotationById(from, to, et, r)) return false;
  FrameInfo f, t;
  const bool inertial = frameInfo(from, f) && frameInfo(to, t) && f.frameClass == 1 && t.frameClass == 1;
  if (inertial || from == to) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) dr[i][j] = 0.0;
    return true;
  }
  // The rate from central differences 10 s and 20 s wide, combined to
  // cancel their leading error (Richardson): for a body turning at the
  // Earth's rate, about 1e-13 of the rate. Near the end of the frame's data
  // a difference one second wide, central or one-sided, stands in.
  const double h = 10.0;
  double a[3][3], b[3][3], a2[3][3], b2[3][3];
  if (quietRotation(from, to, et + h, a) && quietRotation(from, to, et - h, b) &&
      quietRotation(from, to, et + 2 * h, a2) && quietRotation(from, to, et - 2 * h, b2)) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        dr[i][j] = (8.0 * (a[i][j] - b[i][j]) - (a2[i][j] - b2[i][j])) / (12.0 * h);
    return true;
  }
  const bool after = quietRotation(from, to, et + 1.0, a), before = quietRotation(from, to, et - 1.0, b);
  if (!after && !before) return rotationById(from, to, et + 1.0, a);  // signals why
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      dr[i][j] = after && before ? 0.5 * (a[i][j] - b[i][j]) : after ? a[i][j] - r[i][j] : r[i][j] - b[i][j];
  return true;
}

bool rotationByName(const std::string& from, const std::string& to, double et, double r[3][3]) {
  int f, t;
  if (!frameNameToId(from, f)) {
    setError("SPICE(UNKNOWNFRAME)",
             "The frame " + upperTrim(from) + " was not recognized as a known reference frame.");
    return false;
  }
  if (!frameNameToId(to, t)) {
    setError("SPICE(UNKNOWNFRAME)",
             "The frame " + upperTrim(to) + " was not recognized as a known reference frame.");
    return false;
  }
  return rotationById(f, t, et, r);
}

}  // namespace spice
