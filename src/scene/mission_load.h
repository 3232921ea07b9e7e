// Loading a mission package into the scene, the menu command that loads a
// further meta-kernel and the choice of the active object.
//
// A package is read and checked in full, and its shapes and meta-kernel are
// loaded, before anything of the scene changes: a package that cannot be used
// shows an alert naming the file and the key, and the mission loaded before
// stays as it was (objects, cameras, menus, kernels).
#pragma once

class Fl_Widget;

// Reads the package at path (relative to the working directory) into the
// scene: objects and their layout before any time is set, the working shape,
// the spacecraft names, the meta-kernel, one camera per instrument, the
// "View/Active Object... ", "View/Field of View... " and "View/Footprint... "
// submenus and the default times. What the mission loaded before owned is
// released: its shapes and its cameras; `_camera`, when it was one of them,
// becomes the new mission's first camera (the free-view camera stays current
// otherwise). Kernels of earlier missions stay loaded.
//
// What the user sees on bad input (and the scene is left as it was):
//  - file missing or unreadable: "Cannot open the mission package <path>"
//  - empty file, invalid JSON, bad key: "Mission package <path>: <what>"
//  - a shape that cannot be loaded: the same, naming objects[n]/shape
//  - a meta-kernel the toolkit cannot load: the toolkit's long message; the
//    kernels go back to exactly those loaded before (files it shares with
//    the current mission included).
// While a long job that reads the shapes runs (shapesBusyMessage) the load is
// refused with that job's message.
// A meta-kernel file that does not exist is only reported on standard output
// and the mission loads without kernel. A package without instruments loads
// with empty camera submenus and a plain free camera in `_cameras`[0].
// True when the mission was loaded, false when it was refused or failed.
bool loadMissionPackage(const char* path);

// The one check of every action that replaces a shape or the mission: the
// message of the long job that reads the shapes now, null when none runs.
// The jobs whose progress lets the toolkit handle events (so that a menu
// command can run in the middle of them): the surface gravity
// (gravityBusyMessage), the draping of an image by File/Project image or a
// sequence (drapingBusyMessage), and a sequence between its entries
// (sequenceBusyMessage). The FITS render and the saving of a movie frame
// let no event in while they run.
const char* shapesBusyMessage();

// "File/Load SPICE meta kernel...": unloads the meta-kernel chosen earlier
// from the menu, then loads the chosen one and reports a toolkit failure at
// once.
void cb_loadSpiceKernel(Fl_Widget*, void*);

// "View/Active Object... /<name>": data is the object's index.
void cb_setActiveObject(Fl_Widget*, void* data);
