// User data files: markers (labelled points) and values on the surface of
// the active object, facet by facet or by geographic position, and their
// export.
//
// File: text, one item per line, selected by the line's first characters;
// every other line is ignored (comments may begin with '#'):
//   "mc x y z label"          marker at (x, y, z) km
//   "ms lat lon r label"      marker at latitude, longitude (degrees), r km
//   "f i r g b text"          facet i (decimal, 0-based) gets colour (r, g, b)
//                             and the text; a text beginning with a digit is
//                             a value (its first token) for the colour range
//   "g lat lon radius value"  radius 0: the facet where the ray from the
//                             centre towards (lat, lon) leaves the body last
//                             (the surface seen from outside); otherwise every facet
//                             whose centre is within radius degrees of it
// Line ends "\n" or "\r\n"; a line is read up to 4096 characters (a longer
// one is a bad line), texts are cut to 254 characters, labels to 255. Only a
// regular file of at most 1 GiB is read (see openRegularFile).
//
// Bad lines (a missing or unreadable field, a NaN or infinite number, a
// missing label or text, a facet index outside the shape): the line is
// skipped, standard output names the file and line number and why, and once
// the file is read an alert gives the count and the first reasons; the good
// lines still apply. A file that cannot be opened changes nothing; one that
// exists but is no data file (a folder, a device, too large) is also told
// through the alert.
#pragma once

#include <cstddef>

#include "geometry/vectors.h"

struct shapeModel;
class Fl_Widget;

// Labels of the markers: heap array of _nbMarkers heap buffers of 256
// characters, alongside the positions _markers (scene globals).
extern char** _markers_data;
// The label of marker k (the view draws it beside the marker); null when k is
// not a marker or the marker has no label.
const char* markerLabel(int k);


// What one file gave.
struct userDataSummary {
  int markers = 0;       // marker lines added
  int facetLines = 0;    // "f" lines applied
  int geoLines = 0;      // "g" lines applied
  int skipped = 0;       // bad lines
  bool hasRange = false; // the file gave values: [low, high] is its range
  float low = 0, high = 0;
  int facetsWithData = 0;  // facets of the shape carrying data afterwards
  // The file held a "g" line or an "f" line with an index (in range or not):
  // the data display is switched on.
  bool showsData = false;
};

// The markers that a file extends: positions and labels, grown with realloc.
struct markerList {
  vect** positions;
  char*** labels;
  int* count;
};

// Reads path and applies it to shape (facet data) and markers. The colour
// range *low, *high is replaced by the file's range when it gives values
// ("g" lines' range wins over "f" lines'); "g" facets take their colour from
// colormap over that range. False when the file cannot be opened.
bool applyUserData(const char* path, shapeModel* shape, markerList markers, int colormap,
                   float* low, float* high, userDataSummary* summary);

// Writes the facets of shape that carry data: a header line, then
// "f %i %f %f %f %s %g\n" with index, data colour, data text ("-" when it has
// none) and area. False (with an alert) when the file cannot be written.
bool exportShapeData(const char* path, const shapeModel& shape);

// Writes every vertex and the selected facets of shape as an OBJ surface to
// name + ".obj"; stores the selected count in shape->nbSelected. False
// (with an alert) when no facet is selected or the file cannot be written.
bool exportSelectedSurface(shapeModel* shape, const char* name);

// ---- The operations of the menus and the console -----------------------------
// loadData(path): applyUserData on the active mission object and the
// markers; sets _showMarkers / _showUserData and the colour range, then
// recolours. exportData(path): exportShapeData of the active object; false
// when there is none or the file was not written (after the alert).
// Without a loaded active object loadData says so and changes nothing.
void loadData(const char* path);
bool exportData(const char* path);
// Releases every marker (positions and labels): the console's data clear
// command and the exit.
void clearMarkers();
// Clears the data flag (painted field of view, user data) of every facet of
// every mission object, and with outlines also the field-of-view outlines:
// the data may have been loaded onto any active object and the outlines cut
// on every object. Objects without facets are passed over; no recolouring.
void clearFacetMarks(bool outlines);
// The area tool's export: asks a name, writes the selected facets of the
// working shape `_shape` (nothing when the name prompt is cancelled).
void cb_exportSelectedSurface(Fl_Widget* w, void* data);
