// The two menu callbacks that put the user in the spacecraft camera view:
// "View/Set time " asks for a time and computes the scene for it; the items of
// "View/Field of View... " make an instrument the current camera.
#pragma once

#include <cstddef>
#include <ctime>

class Fl_Widget;

// "View/Set time ": resets the free view's frame (axes, pan, spin, zoom) and
// makes the chosen instrument current; then, with a meta-kernel loaded, asks
// "Time of observation:" and computes the scene. Only a new time changes the
// scene: a cancelled dialog, a refusal, a time text over 255 characters and a
// time the toolkit cannot use (its alert shown) leave the scene's Sun and
// spacecraft (`_Sun`, `_Spacecraft`), `_spiceK` and `_timeSet` as they were.
// Messages:
//  - movie controls open: "Close the movie control window if you want to set
//    the time manually" (nothing changes);
//  - no meta-kernel: "You must load a SPICE meta kernel first.";
//  - no instrument camera: "The mission has no instrument camera.".
void cb_setTime(Fl_Widget*, void*);

// "View/Field of View... /<name> ": data is the camera's index. Makes it the
// current camera, recomputes the scene at the current time when one is set,
// clears every camera's field-of-view offset and gives the main window the
// camera's aspect ratio. A camera whose image width, height or IFOV is not
// positive, or an index without camera, is refused with a message and changes
// nothing. When the scene cannot be computed through the new camera, the
// previous camera stays current.
void cb_FoV(Fl_Widget*, void* data);

// The answer the time dialog offers: the scene's time when one is set, else
// the mission's default time when there is one, else the local clock `now`
// written "%d-%02d-%02dT%02d:%02d:%02d".
void defaultTimeText(time_t now, char* out, size_t outSize);

// The least height of the view below the menu bar: the labels of the camera
// view run down to 185 pixels below its top edge, and the colour bar with its
// ticks and title takes the 100 pixels above its bottom edge.
constexpr int kMinViewHeight = 300;

// Height of the main window of width w for a camera of imWidth x imHeight
// pixels: w x imHeight / imWidth (product first, truncated), at least
// kMinViewHeight (a line instrument's field is then a band across the view),
// plus the 20 pixels of the menu bar.
int windowHeightForCamera(int w, int imWidth, int imHeight);
