// Mission package text: the JSON file that describes one observation
// campaign (up to five objects, the spacecraft with its meta-kernel and
// instruments, the default times), read and checked into a plain record, and
// the layout of the objects before any time is set. Loading a package into
// the scene is mission_load.h.
#pragma once

#include <cstddef>
#include <string>

#include "geometry/vectors.h"
#include "scene/scene_globals.h"

// One element of "objects".
struct missionObjectEntry {
  char shape[256];       // shape model file, relative to the working directory
  char spiceName[256];
  char fixedFrame[256];
};

// One element of "spacecraft/instruments".
struct missionInstrument {
  char spiceName[256];
  char displayName[256];
  int imWidth;
  int imHeight;
  float IFOV;
  vect camBoresight;
  vect camUp;
  vect camRight;
};

// What a package file says, checked.
struct missionPackage {
  char mission[256];
  int nbObjectElements;   // elements of "objects" in the file
  int nbObjects;          // those read (at most 5)
  missionObjectEntry objects[MAX_MISSION_OBJECTS];
  char scName[256];
  char scFrame[256];
  char metaKernel[256];
  int nbInstrumentElements;
  int nbInstruments;      // those read (at most 20)
  missionInstrument instruments[MAX_CAMERAS];
  char defaultTime[256];
  char defaultMovieStartTime[256];
  char defaultMovieEndTime[256];
  int defaultMovieStep;
};

// Parses and checks the package text. Keys are matched without regard to
// case, the first matching member counting. Every key is required except
// "objects" and "instruments" (absent or empty: none). Returns false with a
// message naming the key in `error` when the text is not valid JSON, a
// required key is missing or of another type, a direction holds fewer than
// three numbers, a text has more than 255 characters, or a camera's "IFOV"
// is not a positive finite number of radians per pixel or gives a field of
// 180 degrees or more across the image's larger side (that message names the
// camera, the key and the field; error may be null; "" on success). Numbers
// read as integers are truncated toward zero and held within the int range.
bool parseMissionPackage(const char* text, missionPackage* out, std::string* error);

// Checks that an instrument's camUp and camBoresight are orthogonal unit
// vectors and that camRight is camBoresight x camUp, each within 1e-3: the
// view's right is that cross product, while the FITS render, the field-of-view
// outline and the draping turn about camRight. When they disagree, the
// instrument takes the consistent frame (the unit boresight, the unit part of
// camUp across it, and their cross product as camRight) and `note` says what
// was wrong, what the package gave and what is used; `note` is empty when
// the vectors agree (they are then left exactly as given). Returns false
// with `error` set, the instrument unchanged, when no frame can be made: a
// zero or non-finite boresight or up, or an up parallel to the boresight.
bool consistentCameraVectors(missionInstrument* m, std::string* note, std::string* error);

// The part of path before its last '/' (the whole path when it has none).
void missionDirectory(const char* path, char* out, size_t outSize);

// Layout of the objects before any time is set: object n lies at twice the
// largest Y of object n-1's shape along +Y; objects after the first are turned
// by -90 degrees about Z and lit from +Y. Fills position, angles, sunDir,
// scPos and relPos (in each object's own turned axes) of each object from
// its shape and offset (offsets are set here too) and returns the larger of
// object 0's bounding radius and the largest offset.
float layoutMissionObjects(missionObject* objects, int count);
