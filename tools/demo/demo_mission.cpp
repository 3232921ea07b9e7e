// The demo mission as a whole (see demo_mission.h).
#include "demo/demo_mission.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "demo/demo_images.h"
#include "demo/demo_kernels.h"
#include "demo/demo_model.h"
#include "demo/demo_shape.h"
#include "geometry/atomic_file.h"
#include "spice/daf_writer.h"
#include "spice/spice.h"

namespace demo {

// Entries with an empty texture still appear in the sequence JSON, but the image loop in
// generateDemoMission skips them, so they get no camera image.
const SequenceEntry kSequence[] = {
    {kWacDisplayName, "2031-06-14T04:30:00", ""},
    {kNacDisplayName, "2031-06-14T05:00:00", "missions/Demo_Comet/images/NAC_2031-06-14T05-00-00.png"},
    {kWacDisplayName, "2031-06-14T05:30:00", "missions/Demo_Comet/images/WAC_2031-06-14T05-30-00.png"},
    {kNacDisplayName, "2031-06-14T06:00:00", ""},
};
const int kSequenceCount = sizeof(kSequence) / sizeof(kSequence[0]);

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Creates each prefix that ends before a '/' and finally the whole path:
// "missions/Demo_Comet/images" makes "missions", then "missions/Demo_Comet", then itself. EEXIST
// counts as success, so a rerun over an existing tree passes.
bool makeDirs(const std::string& path, std::string* error) {
  for (size_t at = path.find('/'); ; at = path.find('/', at + 1)) {
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      *error = "cannot create " + part + ": " + std::strerror(errno);
      return false;
    }
    if (at == std::string::npos) return true;
  }
}

bool writeText(const std::string& path, const std::string& text, std::string* error) {
  return writeFileAtomically(path, text.data(), text.size(), error);
}

// Four doubles are always passed, and a format that uses fewer, such as the "ms" line, ignores the
// rest. Output longer than 159 characters is cut off.
std::string format(const char* fmt, double a, double b, double c, double d) {
  char line[160];
  std::snprintf(line, sizeof line, fmt, a, b, c, d);
  return line;
}

// The axes written here match the image convention of writeCameraImage: +Z boresight, +X up, +Y
// right. Width and height are both size, because every camera image is square.
std::string camera(const char* frame, const char* name, int size, double ifov) {
  char text[512];
  std::snprintf(text, sizeof text,
                "            {\n"
                "                \"SPICE_name\": \"%s\",\n"
                "                \"displayName\": \"%s\",\n"
                "                \"imWidth\": %d,\n"
                "                \"imHeight\": %d,\n"
                "                \"IFOV\": %g,\n"
                "                \"camBoresight\": [0, 0, 1],\n"
                "                \"camUp\": [1, 0, 0],\n"
                "                \"camRight\": [0, 1, 0]\n"
                "            }",
                frame, name, size, size, ifov);
  return text;
}

std::string packageJson() {
  char head[1024];
  std::snprintf(head, sizeof head,
                "{\n"
                "    \"mission\": \"%s\",\n"
                "    \"objects\": [\n"
                "        {\n"
                "            \"shape\": \"%s\",\n"
                "            \"SPICE_name\": \"%s\",\n"
                "            \"SPICE_fixedFrame\": \"%s\"\n"
                "        },\n"
                "        {\n"
                "            \"shape\": \"%s\",\n"
                "            \"SPICE_name\": \"%s\",\n"
                "            \"SPICE_fixedFrame\": \"%s\"\n"
                "        }\n"
                "    ],\n"
                "    \"spacecraft\": {\n"
                "        \"SPICE_spacecraftName\": \"%s\",\n"
                "        \"SPICE_spacecraftFrame\": \"%s\",\n"
                "        \"SPICE_metaKernel\": \"%s\",\n"
                "        \"instruments\": [\n",
                kMissionName, kCometShapeFile, kCometName, kCometFrame, kMoonletShapeFile, kMoonletName,
                kMoonletFrame, kProbeName, kProbeFrame, kMetaKernel);
  char tail[512];
  std::snprintf(tail, sizeof tail,
                "\n        ]\n"
                "    },\n"
                "    \"defaultTime\": \"%s\",\n"
                "    \"defaultMovieStartTime\": \"%s\",\n"
                "    \"defaultMovieEndTime\": \"%s\",\n"
                "    \"defaultMovieStep\": %d\n"
                "}\n",
                kDefaultTime, kMovieStart, kMovieEnd, kMovieStep);
  // The head ends inside the open instruments array and the tail closes it, so the two camera
  // entries go between them, joined by ",\n".
  return std::string(head) + camera(kNacFrame, kNacDisplayName, kNacSize, kNacIfov) + ",\n" +
         camera(kWacFrame, kWacDisplayName, kWacSize, kWacIfov) + tail;
}

std::string userData() {
  std::string text =
      "# Demo comet: user data (made up)\n"
      "# Markers at the centres of the depressions, 100 m above the surface:\n"
      "#   ms latitude longitude distance-from-centre(km) label\n";
  for (int k = 0; k < kDepressionCount; ++k) {
    const Depression& p = kDepressions[k];
    // This gives the surface distance along the depression's latitude/longitude direction, and
    // adding 0.1 km puts the marker 100 m above the surface.
    const double r = cometRadius({std::cos(p.lat * kDeg) * std::cos(p.lon * kDeg),
                                  std::cos(p.lat * kDeg) * std::sin(p.lon * kDeg), std::sin(p.lat * kDeg)});
    text += format("ms %.1f %.1f %.3f ", p.lat, p.lon, r + 0.1, 0) + p.name + "\n";
  }
  text +=
      "# A surface temperature (K) at geographic positions, spread over 25 degrees:\n"
      "#   g latitude longitude radius(degrees) value\n";
  for (int lat = -60; lat <= 60; lat += 30)
    for (int lon = -180; lon < 180; lon += 60) {
      // The grid has 5 latitudes × 6 longitudes = 30 points, rounded to a tenth. At latitude 0 the
      // value is 240 at longitude 40 and falls to 170 at longitude -140; higher latitudes scale
      // the varying part down by cos(lat).
      const double value = 170.0 + 70.0 * std::cos(lat * kDeg) * (0.5 + 0.5 * std::cos((lon - 40) * kDeg));
      text += format("g %.1f %.1f %.1f %.1f\n", lat, lon, 25.0, std::round(value * 10) / 10);
    }
  return text;
}

std::string sequenceJson() {
  std::string text = "{\n    \"sequence\": [\n";
  for (int i = 0; i < kSequenceCount; ++i) {
    const SequenceEntry& e = kSequence[i];
    text += std::string("        {\"camera\": \"") + e.camera + "\", \"time\": \"" + e.time + "\"";
    if (*e.texture) text += std::string(", \"texture\": \"") + e.texture + "\"";
    // Only the last entry lacks a trailing comma, which keeps the array valid JSON.
    text += i + 1 < kSequenceCount ? "},\n" : "}\n";
  }
  return text + "    ]\n}\n";
}

}  // namespace

bool generateDemoMission(std::string* error) {
  // Toolkit errors come back as failed_c(), never as an exit.
  erract_c("SET", 0, const_cast<char*>("RETURN"));
  errdev_c("SET", 0, const_cast<char*>("NULL"));
  for (const char* dir : {kKernelDir, "missions/Demo_Comet/shapes", "missions/Demo_Comet/images"})
    if (!makeDirs(dir, error)) return false;

  Epochs epochs;
  // The leapseconds come first because the epochs they yield define every sampling grid in
  // writeKernels.
  if (!writeLeapsecondsAndEpochs(&epochs, error) || !writeKernels(epochs, error)) return false;

  // Both meshes are built once and reused for the OBJ files and for the camera images.
  const Mesh comet = cometShape(), moonlet = moonletShape();
  if (!writeObj(kCometShapeFile, comet,
                "Demo comet nucleus (made up): 200000 facets, km, body-fixed frame " + std::string(kCometFrame),
                error) ||
      !writeObj(kMoonletShapeFile, moonlet,
                "Demo moonlet (made up), km, body-fixed frame " + std::string(kMoonletFrame), error))
    return false;

  if (!writeGlobalMap(kGlobalMapFile, 1024, 512, error)) return false;
  // The camera images need the whole kernel set loaded. It is unloaded at the end whatever the
  // outcome, even when loading itself failed.
  furnsh_c(kMetaKernel);
  bool ok = !failed_c();
  if (!ok) *error = std::string(kMetaKernel) + " cannot be loaded";
  // Every object of the package, each image at its camera's full size.
  const std::vector<ImagedBody> bodies = {{&comet, kCometName, kCometFrame, cometAlbedo},
                                          {&moonlet, kMoonletName, kMoonletFrame, nullptr}};
  // ok ends the loop at the first failed image, leaving that image's message in *error.
  for (int i = 0; ok && i < kSequenceCount; ++i) {
    const SequenceEntry& e = kSequence[i];
    if (!*e.texture) continue;
    const bool nac = std::strcmp(e.camera, kNacDisplayName) == 0;
    const int size = nac ? kNacSize : kWacSize;
    ok = writeCameraImage(e.texture, bodies, e.time, nac ? kNacFrame : kWacFrame, nac ? kNacIfov : kWacIfov, size,
                          size, error);
  }
  unload_c(kMetaKernel);
  if (!ok) return false;

  // The text files are written only after every image succeeded, and && stops at the first failing
  // write.
  return writeText(kUserDataFile, userData(), error) && writeText(kSequenceFile, sequenceJson(), error) &&
         writeText(kPackageFile, packageJson(), error);
}

}  // namespace demo
