// Observation sequences: the file, its checks and the rendering loop.
#include "scene/sequence.h"

#include <FL/Fl.H>
#include <cjson/cJSON.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/helpers.h"
#include "geometry/output_paths.h"
#include "scene/camera.h"
#include "scene/event_check.h"
#include "scene/image_draping.h"
#include "scene/scene_globals.h"
#include "scene/scene_at_time.h"
#include "scene/scene_hooks.h"
#include "spice/spice.h"

namespace {
// Index of the loaded camera with this display name, -1 when none.
int loadedCamera(const char* displayName) {
  // The bound on both counts keeps the index inside _cameras; null slots are skipped, and when two
  // cameras share a display name the first one wins.
  for (int i = 0; i < _nbCamerasLoaded && i < MAX_CAMERAS; i++)
    if (_cameras[i] && strcmp(_cameras[i]->displayName, displayName) == 0) return i;
  return -1;
}
// Sets the pointer and the index together, so _currentCamera names the camera actually shown.
void makeCameraCurrent(int index) {
  _camera = _cameras[index];
  _currentCamera = index;
}
// With no current camera the frame name gets an empty camera part.
const char* currentCameraDisplayName() { return _camera ? _camera->displayName : ""; }

// Said when the view's screenshot is not wired: the frames would be lost.
const char* const kNoScreenshot =
    "The sequence's frames cannot be saved: no view is connected (sceneHooks.screenshot); "
    "nothing was rendered";
}  // namespace

// Starts empty so that the first runSequenceFile can call freeSequence on it, which then frees
// only a null pointer.
observationSequence _obsSequence = {0, nullptr};

bool sequenceFrameTime(const char* time, char* out, size_t outSize) {
  // Set first, so every failure leaves "" in out.
  if (outSize > 0) out[0] = '\0';
  double et = 0;
  str2et_c(time, &et);
  char text[32] = "";
  // timout_c runs only when str2et_c raised no toolkit error. Its length of 20 holds the 19
  // characters of the picture plus the terminator, and TRNC truncates the seconds rather than
  // rounding them: 2015-08-13T02:00:00.7 gives "2015-08-13_02-00-00".
  if (!failed_c()) timout_c(et, "YYYY-MM-DD_HR-MN-SC ::TRNC", 20, text);
  if (failed_c()) {
    reset_c();  // the scene at this time has already reported the failure
    return false;
  }
  snprintf(out, outSize, "%s", text);
  return true;
}

// ---- Reading ------------------------------------------------------------------
namespace {

// Item `key` of obj as a string: 1 present and a string, 0 absent, -1 another type.
int stringItem(const cJSON* obj, const char* key, const char** value) {
  const cJSON* item = cJSON_GetObjectItem(obj, key);
  if (!item) return 0;
  // A string item without text is counted as another type, not as absent.
  if (!cJSON_IsString(item) || !item->valuestring) return -1;
  *value = item->valuestring;
  return 1;
}

// Texts longer than 255 characters are cut, and the terminator always fits.
void copyText(char dst[256], const char* src) { snprintf(dst, 256, "%s", src); }

}  // namespace

bool readSequenceFile(const char* path, observationSequence* out, std::string* error) {
  // A null path is read as "" so that the std::string built from it is valid.
  if (!path) path = "";
  const std::string file(path);
  std::vector<char> buffer;
  std::string why;
  if (!readRegularFile(path, kSequenceFileMaxBytes, &buffer, &why)) {
    // A folder, a pipe, a device or a file past the bound: the reader's own
    // words; otherwise the file is missing or unreadable.
    const bool refused = errno == EISDIR || errno == EINVAL || errno == EFBIG || errno == ENOMEM;
    // The choice rests on errno as readRegularFile leaves it.
    if (error) *error = refused ? "The sequence file cannot be read: " + why : "Cannot open the sequence file " + file;
    return false;
  }
  // A buffer of fewer than two bytes is reported as empty and never reaches the parser.
  if (buffer.size() < 2) {
    printf("File is empty\n");
    if (error) *error = "The sequence file " + file + " is empty";
    return false;
  }
  cJSON* root = cJSON_Parse(buffer.data());
  // Releases up to kSequenceFileMaxBytes before the entries are allocated.
  std::vector<char>().swap(buffer);
  if (!root) {
    if (error) *error = "The sequence file " + file + " is not valid JSON";
    return false;
  }
  // A root without "sequence" is an empty sequence; one of another type is
  // an error.
  const cJSON* list = cJSON_GetObjectItem(root, "sequence");
  if (list && !cJSON_IsArray(list)) {
    if (error)
      *error = "The sequence file " + file + " has a \"sequence\" item that is not an array";
    cJSON_Delete(root);
    return false;
  }
  // A missing "sequence" item gives zero entries, and the call still succeeds.
  const int count = list ? cJSON_GetArraySize(list) : 0;
  // Checked before the allocation: 10000 entries of 768 bytes each come to 7,680,000 bytes at
  // most.
  if (count > kSequenceMaxEntries) {
    if (error)
      *error = "The sequence file " + file + " has " + std::to_string(count) +
               " entries; a sequence holds at most " + std::to_string(kSequenceMaxEntries);
    cJSON_Delete(root);
    return false;
  }
  // calloc zero-fills each entry, so a text that is never copied stays "".
  sequenceEntry* entries =
      count > 0 ? (sequenceEntry*)calloc((size_t)count, sizeof(sequenceEntry)) : nullptr;
  if (count > 0 && !entries) {
    if (error) *error = "Not enough memory for the sequence " + file;
    cJSON_Delete(root);
    return false;
  }
  int i = 0;
  // Any text in why marks a bad element. The loop stops at the first one.
  why.clear();  // empty while every element is good
  for (const cJSON* el = list ? list->child : nullptr; el && i < count; el = el->next, i++) {
    // texture starts as "" because stringItem writes its value only when it returns 1, so an
    // absent "texture" drapes nothing.
    const char *camera = nullptr, *time = nullptr, *texture = "";
    const std::string element = "sequence element " + std::to_string(i);
    if (!cJSON_IsObject(el)) {
      why = file + ": " + element + " is not an object";
      break;
    }
    // Both an absent item (0) and one of another type (-1) are refused.
    if (stringItem(el, "camera", &camera) != 1 || stringItem(el, "time", &time) != 1) {
      why = file + ": " + element + " needs the texts \"camera\" and \"time\"";
      break;
    }
    // Only the wrong type is refused here; an absent "texture" is accepted.
    if (stringItem(el, "texture", &texture) < 0) {
      why = file + ": \"texture\" of " + element + " is not a text";
      break;
    }
    copyText(entries[i].camera, camera);
    copyText(entries[i].time, time);
    copyText(entries[i].texture, texture);
  }
  // All texts are already copied into entries, so the tree can go before the error check.
  cJSON_Delete(root);
  if (!why.empty()) {
    free(entries);
    if (error) *error = why;
    return false;
  }

  printf("%i images in sequence\n\n", count);
  for (int j = 0; j < count; j++) {
    printf("Image %i:\n", j);
    printf("   Camera = %s\n", entries[j].camera);
    printf("   Time = %s\n", entries[j].time);
    if (entries[j].texture[0]) printf("   Texture = %s\n", entries[j].texture);
    printf("\n");
  }
  // out is written only here, so every failure leaves *out as it was.
  out->count = count;
  out->entries = entries;
  return true;
}

observationSequence loadSequence(const char* path) {
  observationSequence seq = {0, nullptr};
  std::string error;
  // On failure seq keeps {0, nullptr}, the empty sequence.
  if (!readSequenceFile(path, &seq, &error)) traceAndAlert(error.c_str());
  return seq;
}

// Leaves seq empty, so calling it a second time frees only a null pointer.
void freeSequence(observationSequence* seq) {
  free(seq->entries);
  seq->entries = nullptr;
  seq->count = 0;
}

bool sequenceFrameName(int j, const char* camera, const char* timeText, char name[256]) {
  // A camera's display name is no path: it stays one part of the file name.
  int n = snprintf(name, 256, "screenshots/%04i_%s_%s", j, safeFileNamePart(camera).c_str(),
                   safeFileNamePart(timeText).c_str());
  // A negative n is an output error; n of 256 or more means the name was cut. For example, j=7,
  // camera "NAC" and time "2015-08-13_02-00-00" give "screenshots/0007_NAC_2015-08-13_02-00-00",
  // 41 characters, when safeFileNamePart keeps both parts as they are.
  return n >= 0 && n < 256;
}

// ---- Checks and rendering -----------------------------------------------------------
bool checkSequence(const observationSequence& seq, std::string* error) {
  // Slots are compared once, after the loop, so every camera name is checked before any image
  // count is reported.
  int images = 0;
  for (int j = 0; j < seq.count; j++) {
    const sequenceEntry& e = seq.entries[j];
    if (loadedCamera(e.camera) < 0) {
      if (error)
        *error = "Sequence entry " + std::to_string(j) + ": no loaded camera is named \"" +
                 e.camera + "\"";
      return false;
    }
    if (e.texture[0]) images++;
  }
  if (images > 0) {
    // This local shadows free() inside the block.
    const int free = freeImageSlots();
    if (images > free) {
      if (error)
        *error = "The sequence drapes " + std::to_string(images) + " images but only " +
                 std::to_string(free) + " image slots are free; nothing was rendered";
      return false;
    }
  }
  // Checked last, so a bad camera or too many images is reported first.
  if (!_sceneHooks.screenshot) {
    if (error) *error = kNoScreenshot;
    return false;
  }
  return true;
}

namespace {
bool sequenceRunning = false;
}  // namespace

const char* const sequenceBusyMessage = "A sequence is being rendered: wait until it is done";

bool sequenceIsRunning() { return sequenceRunning; }

void renderSequence() {
  printf("render sequence\n");
  // The destructor clears the flag on every way out of the function, the early return included.
  struct runningMark {
    runningMark() { sequenceRunning = true; }
    ~runningMark() { sequenceRunning = false; }
  } running;
  // Checked again because renderSequence can be reached without checkSequence.
  if (!_sceneHooks.screenshot) {
    traceAndAlert(kNoScreenshot);
    return;
  }
  // Set before the loop, so a sequence with no entries still turns the view to the camera view.
  _timeSet = true;  // the spacecraft camera view
  for (int j = 0; j < _obsSequence.count; j++) {
    const sequenceEntry& e = _obsSequence.entries[j];
    const int c = loadedCamera(e.camera);
    // A name that no longer matches a camera, for instance after commands ran during checkEvents,
    // leaves the previous camera current.
    if (c >= 0) makeCameraCurrent(c);
    // An entry whose scene cannot be computed would show the one before
    // under its own name: no frame for it, and on to the next. (An image-name
    // time is rewritten in place; the frame name then uses the new text.)
    if (!spiceInit(_obsSequence.entries[j].time)) {
      printf(">>  Frame %04i skipped: no scene at %s\n", j, e.time);
      fprintf(stderr, "Sequence entry %i: no scene at %s, no frame saved\n", j, e.time);
      continue;
    }
    if (e.texture[0]) {
      std::string why;
      // A failed drape is only reported: the frame is still saved, without that image.
      if (!drapeImageFile(e.texture, &why)) {
        const std::string text = "Sequence entry " + std::to_string(j) + ": the image " +
                                 e.texture + " is left out: " + why;
        traceAndAlert(text.c_str());
      }
    }
    checkEvents();  // the view redraws; other commands may run meanwhile
    char timeText[64] = "";
    // The result is ignored. On failure timeText stays "" and the name ends in "_", as in
    // "screenshots/0003_NAC_".
    sequenceFrameTime(e.time, timeText, sizeof timeText);
    char name[256];
    // The name uses the current camera's display name, which can differ from e.camera when that
    // camera was not found.
    if (!sequenceFrameName(j, currentCameraDisplayName(), timeText, name)) {
      printf(">>  Frame %04i skipped: its name is too long\n", j);
      continue;
    }
    printf(">>  Frame %04i -> %s.png\n", j, name);
    // The hook receives the name without ".png".
    SCENE_HOOK(screenshot)(name);
  }
  fflush(stdout);
}

bool runSequenceFile(const char* path) {
  observationSequence seq = {0, nullptr};
  std::string error;
  // checkSequence runs only after a successful read. After a failed read, freeSequence frees only
  // the null array.
  if (!readSequenceFile(path, &seq, &error) || !checkSequence(seq, &error)) {
    freeSequence(&seq);
    traceAndAlert(error.c_str());
    return false;
  }
  if (seq.count > kSequenceFramesWithoutAsking) {
    const std::string question = "The sequence " + std::string(path) + " renders " +
                                 std::to_string(seq.count) +
                                 " frames, each saved into \"screenshots\". Render them all?";
    // Any answer other than 1 cancels the run.
    if (showChoice(question.c_str(), "Cancel", "Render") != 1) {
      trace("Sequence %s not rendered (%i frames): cancelled", path, seq.count);
      freeSequence(&seq);
      return false;
    }
  }
  // The old sequence is freed only once the new one has passed every check, so a refusal leaves
  // _obsSequence as it was.
  freeSequence(&_obsSequence);
  // _obsSequence now owns seq's array, and the local copy is not freed.
  _obsSequence = seq;
  renderSequence();
  return true;
}

void cb_loadSequence(Fl_Widget*, void*) {
  const char* path =
      _sceneDialogs.chooseFile ? _sceneDialogs.chooseFile("Select sequence file (JSON)") : nullptr;
  // With no chooser wired, or a cancelled dialog, path is null and nothing happens.
  if (path) runSequenceFile(path);
}
