// Returns to the free view: the scene operations that the menus, the mission
// choice and "View/Set time " share.
#pragma once

// One step of the free view's spin: every mission shape, marker and the axes
// X and Y turned by `degrees` about Z, and _rotation (kept in [0, 360))
// counting the turn that resetFreeViewFrame undoes.
void spinFreeView(float degrees);

// Back to the body-fixed free view's frame: axes X, Y, Z as the body's; no
// pan; the spin undone on every mission shape and marker (_rotation back to
// 0); zoom 1. The scene stays: the camera, the object poses, the time set
// and the scene's Sun and spacecraft (_Sun, _Spacecraft), which only a new
// time (or resetFrame) changes.
void resetFreeViewFrame();

// The whole free view: resetFreeViewFrame, then the free view's Sun
// (1, 0, 0) and spacecraft (1000, 0, 0), the camera's angles 0, no picked
// point (coordinates shown again), every object at its offset on Y with no
// turn (and the objects' relative positions to match) and its Sun and
// spacecraft along +X, and no time set.
void resetFrame();
