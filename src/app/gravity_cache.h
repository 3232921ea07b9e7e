// The surface gravity of the mission objects, kept in a cache file per shape,
// and the slopes derived from it.
//
// loadGravity gives every mission object its gravity (read from its gravity
// file, or computed after asking the user and then written there) and its
// slopes (always recomputed, written to the slope file). The dialogs go
// through the program's dialogs (_sceneDialogs) so that tests can answer them.
//
// Files (text, one line per facet, in facet order):
//   gravity "%.9g %.9g %.9g %.9g\n": unit direction x, y, z and magnitude m/s^2
//   slopes  "%.2f\n": degrees
// Names: "<mission directory>/data/gravity_<shape file>.dat" and
// ".../data/slopes_<shape file>.dat", or "gravity_current_shape.txt" and
// "slopes_current_shape.txt" in the working directory without a mission.
#pragma once

#include <cstddef>
#include <string>

#include "geometry/gravity.h"
#include "geometry/vectors.h"

struct shapeModel;

// The question before a computation ("Cancel" / "Calculate gravity"), the
// value prompts and the problems go through the program's dialogs
// (_sceneDialogs: choice, input, alert).

// ---- Pieces of the load ---------------------------------------------------
// Builds the two file names. False (and an empty name) when a name would not
// fit in 256 characters.
bool gravityFileNames(bool missionLoaded, const char* missionPath, const char* shapeName,
                      char gravityName[256], char slopeName[256]);

// The estimate shown before a computation: 30 * (nbFacets / 50000)^2 s.
float gravityTimeEstimate(int nbFacets);
// The question shown before a computation, naming the file (by its last 64
// characters when it is longer) and the estimate, and telling how to follow
// the progress (the "debug" argument), in lines of at most about 70
// characters so that the box fits the screen.
std::string gravityPromptMessage(const char* gravityName, int nbFacets);

enum gravityFileStatus { gravityFileMissing, gravityFileRead, gravityFileRejected };

// Reads a gravity file for nbFacets facets into dirs and mags. A line that
// begins with 'n' (a NaN as text) takes the values of the facet before it,
// with the trace "Unphysical gravity value at line #%i\n".
// Rejected (*error, when not null, says which line and what, or why the file
// cannot be opened): a first line beginning with 'n', a
// line that is not exactly four numbers, a NaN or infinite number, a line
// longer than 255 characters, fewer or more lines than facets. The outputs
// are undefined after a rejection; callers read into scratch arrays.
gravityFileStatus readGravityFile(const char* path, int nbFacets, vect* dirs, float* mags,
                                  std::string* error);

// Writes the gravity / slope file, creating its folder when missing. False
// when the file cannot be written.
bool writeGravityFile(const char* path, int nbFacets, const vect* dirs, const float* mags);
bool writeSlopeFile(const char* path, int nbFacets, const float* slopes);

// Slope of each facet: angleV(-dir, normal), degrees; widens [lo, hi].
void computeSlopes(int nbFacets, const vect* dirs, const vect* normals, float* slopes, float* lo,
                   float* hi);

// Asks for a number until it is neither 0 nor unreadable nor infinite/NaN.
// False when the user cancels.
bool askGravityNumber(const char* label, const char* defaultText, float* value);

// One object's pass: reads or computes (after the prompts) its gravity, then
// its slopes, and stores arrays and ranges in shape. Returns false when the
// user cancelled (shape unchanged). Until it succeeds the shape keeps its
// previous arrays and ranges. check (may be null) runs before a computation
// and while it goes on (see gravityCheng), so that a window can redraw and
// answer events.
bool loadShapeGravity(shapeModel* shape, const char* gravityName, const char* slopeName,
                      gravityCheckFn check);

// ---- The operation of the menus and the console -----------------------------
// Gravity and slopes for every mission object, in index order. Refused with a
// message (gravityBusyMessage) while a gravity computation runs. Stops at the
// first object whose prompt is cancelled (objects before it keep their new
// gravity). Afterwards _isGravityLoaded tells whether every object has it;
// since a mission load replaces the shapes without touching that flag, ask
// isMissionGravityLoaded() rather than the flag. check is given to every
// object's pass (loadShapeGravity).
void loadMissionGravity(gravityCheckFn check);
// The menus' and the console's load: loadMissionGravity with Fl::check, so
// that the window redraws and answers while gravity is computed.
void loadGravity();

// True when the shape has gravity directions, magnitudes and slopes. The
// state belongs to the shape: a newly loaded mission has none until asked.
bool isGravityLoaded(const shapeModel& shape);
// True when every mission object's shape has its gravity.
bool isMissionGravityLoaded();
