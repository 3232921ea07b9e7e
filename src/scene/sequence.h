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
//  - a file that cannot be opened or is empty, a folder, pipe or device, a
//    file of more than kSequenceFileMaxBytes ("... too large to read: <size>,
//    at most 4.0 MB (4194304 bytes)"), text that is not JSON, a "sequence"
//    item that is not an array, more than kSequenceMaxEntries elements ("...
//    has <n> entries; a sequence holds at most 10000"), an element that is
//    not an object;
//  - an element whose "camera" or "time" is missing or not a string, or whose
//    "texture" is not a string;
//  - a camera name that matches no loaded camera;
//  - more images than the free draping slots;
//  - no view to save the frames (the view's screenshot not wired in
//    _sceneHooks: a fault of the program's start-up, said loudly).
// A root without "sequence" is a sequence of no entry (the view still turns
// to the camera view). An image that cannot be read while rendering is reported and left out; the
// frame is still written.
#pragma once

#include <cstddef>
#include <string>

class Fl_Widget;

// What a sequence file may make the program hold: the file's size, and the
// number of entries (each holds three texts of 256 characters).
constexpr long long kSequenceFileMaxBytes = 4LL << 20;
constexpr int kSequenceMaxEntries = 10000;
// A sequence of more frames than this renders only once the user agrees
// (each frame is a redraw and a screenshot).
constexpr int kSequenceFramesWithoutAsking = 300;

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
// says why in *error (when not null), *out untouched. Prints the entries as
// it reads them.
bool readSequenceFile(const char* path, observationSequence* out, std::string* error);

// The same as a plain value: an empty sequence when the file is unusable.
observationSequence loadSequence(const char* path);

void freeSequence(observationSequence* seq);

// The name (without ".png") of frame j: "screenshots/%04i_%s_%s" with j, the
// camera's display name and the time text, each made one part of a file name
// (safeFileNamePart: no '/' or ".." reaches the path). False when it does not
// fit in 256 characters.
bool sequenceFrameName(int j, const char* camera, const char* timeText, char name[256]);

// The frame time text of a time string: str2et_c, then timout_c with the
// picture "YYYY-MM-DD_HR-MN-SC ::TRNC" and length 20. False ("" in out, the
// toolkit's failure flag reset) when the toolkit cannot read the time.
bool sequenceFrameTime(const char* time, char* out, size_t outSize);

// Checks seq against the loaded cameras and the free image slots, and that
// the view's screenshot (_sceneHooks.screenshot) is wired. False with the
// reason in *error (when not null).
bool checkSequence(const observationSequence& seq, std::string* error);

// Renders _obsSequence in the spacecraft camera view: for each entry, the
// loaded camera of that display name made current, the scene at its time
// (spiceInit; an entry without a scene saves no frame), its image draped
// (drapeImageFile; one that cannot be read is reported and left out), a
// redraw (Fl::check), then the frame saved through _sceneHooks.screenshot.
// Without that hook: an alert, and nothing is rendered.
void renderSequence();
// True while renderSequence runs (it lets the toolkit handle events between
// entries, so other commands can run meanwhile).
bool sequenceIsRunning();
// The message of a command refused because a sequence is being rendered.
extern const char* const sequenceBusyMessage;

// Reads and checks the file, then makes it _obsSequence and renders it. On
// bad input: an alert, false, and nothing changes. A sequence of more than
// kSequenceFramesWithoutAsking entries is first put to the user (showChoice,
// "Cancel" or "Render"); cancelled, it returns false and nothing changes.
bool runSequenceFile(const char* path);

// "File/Load sequence...": choose a file (the scene's file dialog), then
// runSequenceFile.
void cb_loadSequence(Fl_Widget*, void*);
