// Observation sequences: a file of observations (camera, time, optional image
// to drape), rendered frame by frame into numbered screenshots.
//
// File: a JSON object whose item "sequence" is an array of objects with the
// string items "camera" (display name of a loaded camera), "time" (a time the
// SPICE toolkit reads) and, optionally, "texture" (an image to drape; an empty
// string means none). Keys match without regard to case; texts are cut to
// 255 characters; other items are ignored.
//
// What the user sees on bad input (an alert; the loaded sequence, the scene
// and the image slots stay as they were):
//  - a file that cannot be opened or is empty, text that is not JSON, a
//    "sequence" item that is not an array, an element that is not an object;
//  - an element whose "camera" or "time" is missing or not a string, or whose
//    "texture" is not a string;
//  - a camera name that matches no loaded camera;
//  - more images than the free draping slots.
// A root without "sequence" is a sequence of no entry (the view still turns
// to the camera view). An image that cannot be read while rendering is reported and left out; the
// frame is still written.
#pragma once

#include <cstddef>

class Fl_Widget;

struct sequenceEntry {
  char camera[256];
  char time[256];
  char texture[256];  // "" when the entry drapes no image
};

struct observationSequence {
  int count;
  sequenceEntry* entries;  // heap array of count entries (null when count is 0)
};

// The loaded sequence (replaced by each successful load).
extern observationSequence _obsSequence;

// Reads and checks the sequence file. On success returns true and fills *out
// (a new heap array; release with freeSequence); otherwise returns false and
// says why in `error`, *out untouched. Prints the entries as it reads them.
bool readSequenceFile(const char* path, observationSequence* out, char* error, size_t errorSize);

// The same as a plain value: an empty sequence when the file is unusable.
observationSequence loadSequence(const char* path);

void freeSequence(observationSequence* seq);

// The name (without ".png") of frame j: "screenshots/%04i_%s_%s" with j, the
// camera's display name and the time text, each made one part of a file name
// (safeFileNamePart: no '/' or ".." reaches the path). False when it does not
// fit in 256 characters.
bool sequenceFrameName(int j, const char* camera, const char* timeText, char name[256]);

// What rendering needs from the rest of the program; each hook may be null
// until the code behind it exists (the step it serves is then skipped).
struct sequenceHooks {
  // Index of the loaded camera with this display name, -1 when none.
  int (*findCamera)(const char* displayName);
  // Makes camera `index` current.
  void (*useCamera)(int index);
  // Sets the scene at the time (spiceInit; an image-name time is rewritten
  // in place, and the frame name then uses the rewritten text). False when
  // the scene at that time cannot be computed (the scene before stays).
  bool (*setTime)(char* time);
  // Draping slots still free.
  int (*freeImageSlots)();
  // Loads the image into the next slot and drapes it over the facets the
  // current camera sees. False with a reason when the image cannot be read.
  bool (*drapeImage)(const char* path, char* why, size_t whySize);
  // The frame time text "YYYY-MM-DD_HR-MN-SC" of a time string.
  bool (*frameTime)(const char* time, char* out, size_t outSize);
  // Lets the toolkit redraw and handle events.
  void (*check)();
  // Saves the view as name + ".png" (takeScreenshot(name, 0, 0)).
  void (*screenshot)(const char* name);
  // Switches the view to the spacecraft camera view (_timeSet = 1).
  void (*cameraView)();
  // Display name of the current camera.
  const char* (*currentCameraName)();
};
extern sequenceHooks _sequenceHooks;

// The frame time text of a time string: str2et_c, then timout_c with the
// picture "YYYY-MM-DD_HR-MN-SC ::TRNC" and length 20. False ("" in out, the
// toolkit's failure flag reset) when the toolkit cannot read the time.
bool sequenceFrameTime(const char* time, char* out, size_t outSize);

// Checks seq against the loaded cameras and the free image slots. False with
// the reason in `error`.
bool checkSequence(const observationSequence& seq, char* error, size_t errorSize);

// Renders _obsSequence: for each entry, camera, time, image, redraw, frame.
void renderSequence();
// True while renderSequence runs (its check hook lets the toolkit handle
// events between entries, so other commands can run meanwhile).
bool sequenceIsRunning();
// The message of a command refused because a sequence is being rendered.
extern const char* const sequenceBusyMessage;

// Reads and checks the file, then makes it _obsSequence and renders it. On
// bad input: an alert, false, and nothing changes.
bool runSequenceFile(const char* path);

// "File/Load sequence...": choose a file (the scene's file dialog), then
// runSequenceFile.
void cb_loadSequence(Fl_Widget*, void*);
