/*
 * Two fixed mission descriptions for the tests, and missionJson, which turns one description into
 * mission package text. The objects array starts with the mission's own body, whose shape path
 * goes through mt_test::dataPath. Any extra objects follow, written exactly as given. One
 * formatted entry per instrument then goes inside the spacecraft block, along with the caller's
 * meta-kernel path and the mission's time text. Values are spliced into the text without escaping.
 */
#include "real_missions.h"

#include <cstdio>

#include "support/paths.h"

namespace scene_test {

// Fields follow missionSpec's order: set, shape, body, body frame, spacecraft, spacecraft frame,
// instruments, the epoch as a number, and the same epoch as text.
const missionSpec kNear = {
    "near_eros", "shapes/eros_64.obj", "EROS", "EROS_FIXED", "NEAR", "NEAR_SC_BUS_PRIME",
    // This set's NEAR_MSI frame is the one of the planetary image software:
    // the camera looks along its +Z.
    {{"NEAR_MSI", "MSI", 537, 244, 1.6e-4, "[0, 0, 1]", "[0, -1, 0]", "[1, 0, 0]"},
     {"NEAR_SC_BUS", "Bus", 1024, 1024, 1e-3, "[0, 0, 1]", "[0, 1, 0]", "[-1, 0, 0]"}},
    4750816.53996159, "2000 FEB 25 11:40:16.53996159 TDB"};

// The two instruments here share size, IFOV and axes; only the frame and display names differ.
const missionSpec kHayabusa = {
    "hayabusa_itokawa_nirs", "shapes/itokawa_32.obj", "ITOKAWA", "ITOKAWA_FIXED",
    "HAYABUSA", "HAYABUSA_SC_BUS_PRIME",
    {{"HAYABUSA_NIRS", "NIRS", 64, 64, 1.7e-3, "[0, 0, 1]", "[0, 1, 0]", "[-1, 0, 0]"},
     {"HAYABUSA_NIRS_IDEAL", "NIRS ideal", 64, 64, 1.7e-3, "[0, 0, 1]", "[0, 1, 0]",
      "[-1, 0, 0]"}},
    180486501.50056908, "2005 SEP 20 11:08:21.50056908 TDB"};

std::string missionJson(const missionSpec& m, const std::string& metaKernel,
                        const std::vector<extraObject>& more) {
  // Only the mission's own shape goes through dataPath; the shapes of extra objects in `more` are
  // used exactly as passed.
  std::string objects = "{ \"shape\": \"" + mt_test::dataPath(m.shape) +
                        "\", \"SPICE_name\": \"" + m.body + "\", \"SPICE_fixedFrame\": \"" +
                        m.bodyFrame + "\" }";
  for (const extraObject& o : more)
    objects += std::string(", { \"shape\": \"") + o.shape + "\", \"SPICE_name\": \"" + o.body +
               "\", \"SPICE_fixedFrame\": \"" + o.frame + "\" }";
  std::string instruments;
  // Each entry but the first gets a leading ", " (the `i ?` test), so the array needs no
  // trailing-comma cleanup.
  for (size_t i = 0; i < m.instruments.size(); i++) {
    const instrumentSpec& s = m.instruments[i];
    // snprintf cuts off at 512 bytes, so all of an instrument's strings together must fit there.
    char text[512];
    snprintf(text, sizeof text,
             "%s{ \"SPICE_name\": \"%s\", \"displayName\": \"%s\", \"imWidth\": %d, "
             "\"imHeight\": %d, \"IFOV\": %g, \"camBoresight\": %s, \"camUp\": %s, "
             "\"camRight\": %s }",
             i ? ", " : "", s.frame, s.name, s.width, s.height, s.ifov, s.boresight, s.up,
             s.right);
    instruments += text;
  }
  // The movie start and end times are always empty and the movie step is always 60, whatever the
  // mission.
  return std::string("{ \"mission\": \"") + m.set + "\", \"objects\": [" + objects +
         "], \"spacecraft\": { \"SPICE_spacecraftName\": \"" + m.spacecraft +
         "\", \"SPICE_spacecraftFrame\": \"" + m.spacecraftFrame +
         "\", \"SPICE_metaKernel\": \"" + metaKernel + "\", \"instruments\": [" + instruments +
         "] }, \"defaultTime\": \"" + m.time +
         "\", \"defaultMovieStartTime\": \"\", \"defaultMovieEndTime\": \"\", "
         "\"defaultMovieStep\": 60 }";
}

}  // namespace scene_test
