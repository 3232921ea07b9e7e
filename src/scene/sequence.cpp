// Observation sequences: the file, its checks and the rendering loop.
#include "scene/sequence.h"

#include <FL/Fl.H>
#include <cjson/cJSON.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "geometry/helpers.h"
#include "geometry/output_paths.h"
#include "scene/camera.h"
#include "scene/image_draping.h"
#include "scene/scene_globals.h"
#include "scene/scene_at_time.h"
#include "scene/scene_hooks.h"
#include "spice/spice.h"

namespace {
// Index of the loaded camera with this display name, -1 when none.
int loadedCamera(const char* displayName) {
  for (int i = 0; i < _nbCamerasLoaded && i < MAX_CAMERAS; i++)
    if (_cameras[i] && strcmp(_cameras[i]->displayName, displayName) == 0) return i;
  return -1;
}
void makeCameraCurrent(int index) {
  _camera = _cameras[index];
  _currentCamera = index;
}
const char* currentCameraDisplayName() { return _camera ? _camera->displayName : ""; }

// Said when the view's screenshot is not wired: the frames would be lost.
const char* const kNoScreenshot =
    "The sequence's frames cannot be saved: no view is connected (sceneHooks.screenshot); "
    "nothing was rendered";
}  // namespace

observationSequence _obsSequence = {0, nullptr};

bool sequenceFrameTime(const char* time, char* out, size_t outSize) {
  if (outSize > 0) out[0] = '\0';
  double et = 0;
  str2et_c(time, &et);
  char text[32] = "";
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
  if (!cJSON_IsString(item) || !item->valuestring) return -1;
  *value = item->valuestring;
  return 1;
}

void copyText(char dst[256], const char* src) { snprintf(dst, 256, "%s", src); }

}  // namespace

bool readSequenceFile(const char* path, observationSequence* out, char* error, size_t errorSize) {
  FILE* f = fopen(path, "rb");
  if (!f) {
    snprintf(error, errorSize, "Cannot open the sequence file %s", path);
    return false;
  }
  fclose(f);
  char* text = bufferFromFile(path);
  if (!text) {
    printf("File is empty\n");
    snprintf(error, errorSize, "The sequence file %s is empty", path);
    return false;
  }
  cJSON* root = cJSON_Parse(text);
  free(text);
  if (!root) {
    snprintf(error, errorSize, "The sequence file %s is not valid JSON", path);
    return false;
  }
  // A root without "sequence" is an empty sequence; one of another type is
  // an error.
  const cJSON* list = cJSON_GetObjectItem(root, "sequence");
  if (list && !cJSON_IsArray(list)) {
    snprintf(error, errorSize, "The sequence file %s has a \"sequence\" item that is not an array", path);
    cJSON_Delete(root);
    return false;
  }
  const int count = list ? cJSON_GetArraySize(list) : 0;
  sequenceEntry* entries =
      count > 0 ? (sequenceEntry*)calloc((size_t)count, sizeof(sequenceEntry)) : nullptr;
  if (count > 0 && !entries) {
    snprintf(error, errorSize, "Not enough memory for the sequence %s", path);
    cJSON_Delete(root);
    return false;
  }
  int i = 0;
  bool ok = true;
  for (const cJSON* el = list ? list->child : nullptr; el && i < count; el = el->next, i++) {
    const char *camera = nullptr, *time = nullptr, *texture = "";
    if (!cJSON_IsObject(el)) {
      snprintf(error, errorSize, "%s: sequence element %i is not an object", path, i);
      ok = false;
      break;
    }
    if (stringItem(el, "camera", &camera) != 1 || stringItem(el, "time", &time) != 1) {
      snprintf(error, errorSize, "%s: sequence element %i needs the texts \"camera\" and \"time\"",
               path, i);
      ok = false;
      break;
    }
    if (stringItem(el, "texture", &texture) < 0) {
      snprintf(error, errorSize, "%s: \"texture\" of sequence element %i is not a text", path, i);
      ok = false;
      break;
    }
    copyText(entries[i].camera, camera);
    copyText(entries[i].time, time);
    copyText(entries[i].texture, texture);
  }
  cJSON_Delete(root);
  if (!ok) {
    free(entries);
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
  out->count = count;
  out->entries = entries;
  return true;
}

observationSequence loadSequence(const char* path) {
  observationSequence seq = {0, nullptr};
  char error[512];
  if (!readSequenceFile(path, &seq, error, sizeof error)) traceAndAlert(error);
  return seq;
}

void freeSequence(observationSequence* seq) {
  free(seq->entries);
  seq->entries = nullptr;
  seq->count = 0;
}

bool sequenceFrameName(int j, const char* camera, const char* timeText, char name[256]) {
  // A camera's display name is no path: it stays one part of the file name.
  int n = snprintf(name, 256, "screenshots/%04i_%s_%s", j, safeFileNamePart(camera).c_str(),
                   safeFileNamePart(timeText).c_str());
  return n >= 0 && n < 256;
}

// ---- Checks and rendering -----------------------------------------------------------
bool checkSequence(const observationSequence& seq, char* error, size_t errorSize) {
  int images = 0;
  for (int j = 0; j < seq.count; j++) {
    const sequenceEntry& e = seq.entries[j];
    if (loadedCamera(e.camera) < 0) {
      snprintf(error, errorSize, "Sequence entry %i: no loaded camera is named \"%s\"", j, e.camera);
      return false;
    }
    if (e.texture[0]) images++;
  }
  if (images > 0) {
    const int free = freeImageSlots();
    if (images > free) {
      snprintf(error, errorSize,
               "The sequence drapes %i images but only %i image slots are free; nothing was "
               "rendered",
               images, free);
      return false;
    }
  }
  if (!_sceneHooks.screenshot) {
    snprintf(error, errorSize, "%s", kNoScreenshot);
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
  struct runningMark {
    runningMark() { sequenceRunning = true; }
    ~runningMark() { sequenceRunning = false; }
  } running;
  if (!_sceneHooks.screenshot) {
    traceAndAlert(kNoScreenshot);
    return;
  }
  _timeSet = true;  // the spacecraft camera view
  for (int j = 0; j < _obsSequence.count; j++) {
    const sequenceEntry& e = _obsSequence.entries[j];
    const int c = loadedCamera(e.camera);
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
      char why[256] = "";
      if (!drapeImageFile(e.texture, why, sizeof why)) {
        char text[600];
        snprintf(text, sizeof text, "Sequence entry %i: the image %s is left out: %s", j,
                 e.texture, why);
        traceAndAlert(text);
      }
    }
    Fl::check();  // the view redraws; other commands may run meanwhile
    char timeText[64] = "";
    sequenceFrameTime(e.time, timeText, sizeof timeText);
    char name[256];
    if (!sequenceFrameName(j, currentCameraDisplayName(), timeText, name)) {
      printf(">>  Frame %04i skipped: its name is too long\n", j);
      continue;
    }
    printf(">>  Frame %04i -> %s.png\n", j, name);
    _sceneHooks.screenshot(name);
  }
  fflush(stdout);
}

bool runSequenceFile(const char* path) {
  observationSequence seq = {0, nullptr};
  char error[512];
  if (!readSequenceFile(path, &seq, error, sizeof error) ||
      !checkSequence(seq, error, sizeof error)) {
    freeSequence(&seq);
    traceAndAlert(error);
    return false;
  }
  freeSequence(&_obsSequence);
  _obsSequence = seq;
  renderSequence();
  return true;
}

void cb_loadSequence(Fl_Widget*, void*) {
  const char* path =
      _sceneDialogs.chooseFile ? _sceneDialogs.chooseFile("Select sequence file (JSON)") : nullptr;
  if (path) runSequenceFile(path);
}
