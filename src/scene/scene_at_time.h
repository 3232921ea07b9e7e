// The scene at a time: where the Sun, the spacecraft and every mission object
// are and how the frames of the objects, the spacecraft and the current camera
// are turned, from the SPICE toolkit, and the surface point the boresight
// meets. The world frame is the body-fixed frame of mission object 0, in km;
// positions are geometric (aberration correction "NONE").
#pragma once

#include <cstddef>

// Computes the whole scene for time (a SPICE time text, or an image name
// beginning "FC", rewritten in place) through the instrument
// `_cameras`[`_currentCamera`], stores it in `_spiceK`, the mission objects,
// `_Sun`, `_Spacecraft`, `_displayTime` and the current camera's eye, finds the
// boresight's surface point on `_shape`, recolours and switches the view to
// the spacecraft camera view (`_timeSet` 1, `_zoom` 1). Returns 1.
//
// When the toolkit cannot convert the time or fails on any request of the
// scene (a time outside the kernels' coverage, an unknown frame or body), its
// message is shown by spiceReport, nothing of the scene changes (not even
// `timeString` or `_timeSet`) and 0 is returned. A text of more than 255
// characters is refused with an alert and 0, as is a call without any camera.
int spiceInit(char* time);

// Image-name form of a time: a text beginning "FC" of at least 24 characters
// whose characters 13 to 23 are digits is overwritten with
// "%i-%iT%i:%i:%i" (year 2000 + c13c14, day of year c15c16c17, hour c18c19,
// minute c20c21, second c22c23; no zero padding). Anything else is left as
// it is. Returns 1 when the text was rewritten. The result is shorter than the
// name, so the caller's buffer is never written past the name's end.
int imageNameToTime(char* text);
