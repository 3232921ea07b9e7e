// Image draping and the global map.
//
// A camera image taken at the current time is draped over the facets that
// the current camera sees: each such facet gets isTextured, textureIndex and
// the image coordinates (u, v) of its corners (u 0 at the image's left edge,
// v 0 at its top row). Two methods:
//  - the pinhole method (projectImage_old, "File/Project image..."): facet
//    centres and corners through each object's camera model, oriented by the
//    spacecraft, hidden facets found by comparing projected triangles;
//  - the depth method (projectImage, observation sequences): corners through
//    the view's camera, tested against a depth pass of the shapes drawn with
//    that same camera.
// A global map in longitude and latitude can be loaded too
// ("File/Load map overlay..."); the drawing maps it by latitude/longitude.
//
// Every image is uploaded once, when it is loaded, into its own texture name
// (_allTextures[index], requested when missing; the global map into a name
// of its own), so drawing
// never uploads pixels.
//
// What the user sees on bad input (an alert; the images, facets, counters
// and flags stay as they were, the process goes on):
//  - "You must first set a time and camera" without a scene time;
//  - all 10 image slots used;
//  - a file that no loader decodes, or an image that has no pixels, or whose
//    channel count is not 1 (grey), 2 (grey and alpha), 3 or 4 (grey images
//    are used as grey RGB), or that is larger than GL can hold as a texture;
//  - a draping request while another one runs;
//  - no view to draw the depth pass in (depth method).
// A cancelled file chooser changes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "geometry/vectors.h"
#include "scene/scene_globals.h"

class Fl_Shared_Image;
class Fl_Image;
class Fl_Widget;
typedef unsigned int GLuint;

enum { MAX_DRAPED_IMAGES = 10 };

// ---- Globals ---------------------------------------------------------------------
// (_allTextures, the texture name of each image index, and _textureFiles,
// their file names, are in scene_globals.h.)
extern Fl_Shared_Image* _imageOverlay[MAX_DRAPED_IMAGES];  // draped images, load order
extern int _nbTexturesStored;                              // images draped so far
extern Fl_Shared_Image* _fullMap;                          // last global map (released after upload)
extern GLuint _fullMapTextureName;                         // the global map's own texture
extern bool _isImageLoaded;
extern bool _isMapLoaded;
extern bool _replaceTexture;  // draping also overwrites facets that carry an image

// What draping needs from the view is in _sceneHooks (scene_hooks.h): its GL
// context, the switches that show images and the map, the progress bar.

// ---- Images -------------------------------------------------------------------------

// Pixels ready for upload: 3 (RGB) or 4 (RGBA) channels, rows from the top.
struct textureImage {
  int w = 0, h = 0, channels = 0;
  std::vector<unsigned char> pixels;
};
// Converts a decoded image: grey becomes grey RGB, grey with alpha grey RGB
// (the alpha dropped), RGB and RGBA stay. Rows with padding (ld) are read as
// such. False with the reason in *error (when not null) for any other channel
// count, no pixels, or an indexed pixmap (XPM data).
bool imageToTexture(const Fl_Image* image, textureImage* out, std::string* error);
// Checks the file and the size its header declares (checkImageFile of
// image_header.h: a regular file, PNG, JPEG, BMP or PNM, within the
// current context's texture size and the decoded-size bound), then decodes it
// with the toolkit's loaders and converts it; *shared gets the toolkit's
// image (release it) when not null. False with the reason ("<path>: unknown
// image format", "<path>: the image of W x H pixels is larger than ...",
// "<path>: not enough memory to decode ...", "<path>: <why it cannot be
// converted>"); a failed allocation is reported, never thrown.
bool loadDrapeImage(const char* path, textureImage* out, Fl_Shared_Image** shared,
                    std::string* error);
// Uploads into `texture` (current context), linear filters. False with the
// reason when the image is larger than GL holds.
bool uploadTexture(GLuint texture, const textureImage& image, std::string* error);

// ---- Pinhole method -------------------------------------------------------------

// Image orientation by the spacecraft's SPICE name (exact, whole string).
enum imageOrientation { ORIENT_DEFAULT, ORIENT_DAWN, ORIENT_HAYABUSA2, ORIENT_HAYABUSA };
imageOrientation orientationOf(const char* scName);

// Image position (x, y) of a point Q of object o in an image of W x H pixels:
// c = toCamera (Q - scPos); column = floor(c.y / (c.z IFOV) + W / 2),
// row = floor(H / 2 - c.x / (c.z IFOV)), then turned by the orientation.
// False for a point not in front of the camera (c.z <= 0): it is never
// projected (it would land mirrored in the image).
bool pinholeProject(vect Q, const missionObject& o, float IFOV, float W, float H,
                    imageOrientation orient, float* x, float* y);

// The working record of a candidate facet: its corners and centre in image
// units (x / W, y / H) and the centre's distance to the spacecraft.
struct facetProjection {
  float x1, y1, x2, y2, x3, y3, xc, yc, dist;
};

// First pass for object o (index k of the scene's n objects): the facets that
// face the spacecraft, are not hidden behind another object (a sphere of its
// mean radius) and whose centre and corners project strictly inside the
// image; in facet order.
void pinholeCandidates(int k, float IFOV, float W, float H, imageOrientation orient,
                       std::vector<int>* facets, std::vector<facetProjection>* records);
// Second pass: candidate a is hidden when a nearer candidate's triangle
// contains a's centre. Fast (a grid over the image, threads) and the plain
// pairwise reference; both give the same flags (1 = hidden).
std::vector<char> hiddenCandidates(const std::vector<facetProjection>& c);
std::vector<char> hiddenCandidatesReference(const std::vector<facetProjection>& c);

// Drapes _imageOverlay[_nbTexturesStored] (of w x h pixels) with that index
// over every object; prints the candidates and covered counts. Returns the
// facets covered.
int projectImage_old();
int projectImageSized(int imageW, int imageH);

// ---- Depth method -------------------------------------------------------------------

// Window position of a point through column-major modelview and projection
// matrices and a viewport; false when the point is not in front of the
// camera (clip w <= 0).
bool projectToWindow(vect p, const double modelview[16], const double projection[16],
                     const int viewport[4], double* x, double* y, double* z);

// Drapes image index _nbTexturesStored over every object by the depth method
// (draws its own depth pass with the view's camera into the view's back
// buffer). Returns the facets textured, -1 when there is no view.
int projectImage();

// ---- Commands -------------------------------------------------------------------------

// True while an image is being draped (its progress lets the toolkit handle
// events, so other commands can run meanwhile).
bool drapingIsRunning();
// The message of a command refused because an image is being draped.
extern const char* const drapingBusyMessage;

// "File/Project image...": the pinhole method.
void cb_loadImage(Fl_Widget*, void*);
// "File/Load map overlay...".
void cb_loadFullMap(Fl_Widget*, void*);
// For observation sequences: loads the image into the next slot, uploads it,
// traces "<path> loaded.\nCalculating projection... ", drapes it by the depth
// method, then counts it and shows the images. False
// with the reason in *error (when not null; nothing changed) when it cannot.
bool drapeImageFile(const char* path, std::string* error);
int freeImageSlots();
// Loads a global map file (no dialog); false with the reason in *error (when
// not null).
bool loadFullMapFile(const char* path, std::string* error);
