// Start-up of the program: from the command line to the event loop.
#pragma once

#include "app/version.h"

// The window title, also used to find the window from outside.
constexpr const char* kWindowTitle = "morlaTessix " MT_VERSION;

// Runs the whole start-up, in this order: debug console ("debug" as first
// argument), global defaults, toolkit version line, main window centred on
// the screen with its menu bar, mission discovery into "File/Missions", the
// 3-D view, the window icon and close callback, the configuration file
// (created with its default content when missing, then read), the mission
// package it names, first camera, console, frame-rate timer, texture names,
// first colouring; then shows the window and runs the event loop.
//
// Returns the process exit status: 1 when the configuration file cannot be
// used (empty, unreadable, not JSON, no "mission" text, path too long) or the
// package it names cannot be opened, each with a message on standard output
// and in a message box, the window never shown; otherwise what the event
// loop returns (normally never: the exits end the process).
int startMorlaTessix(int argc, char** argv);

// The main window (800 x 820, centred on the screen, not shown) with its menu
// bar, the missions found under "missions" in "File/Missions" and the 3-D
// view, then the program's wiring (connectLayers). A hook the program needs
// that is still null after the wiring is a fault of the program: the names
// go to standard error and the process aborts.
void buildMainWindow(const char* title);

// After a mission load, at start-up and at every choice under
// "File/Missions" alike: the mission's first instrument camera becomes
// current (a mission without instruments keeps the free-view camera), framed
// on the working shape (distance twice its bounding radius, scroll step a
// tenth of it), and the window takes that camera's aspect below its menu bar
// (square without an instrument camera), its width kept. Before the window
// is shown it is centred on the screen; once shown it keeps its place unless
// it would reach below the screen.
void frameLoadedMission();
