// The callbacks of the menu bar's fixed rows that belong to the application
// shell: display toggles, colour modes, projections, photometric models and
// angle modes, centring the view, loading a shape or a user data file, and
// the picked-point modes. Every callback has the toolkit's form; data carries
// the row's user data word as an integer.
//
// Dialogs go through _sceneDialogs (file chooser, alert), so tests answer
// them without a person.
#pragma once

#include <FL/Fl_Widget.H>

class Fl_Double_Window;

// The parameter window of the Lunar-Lambert and Minnaert models (null until
// one of them is chosen); replaced at each such choice.
extern Fl_Double_Window* _photModelWindow;

// ---- Display toggles: each flips its flag ----------------------------------
void cb_showAxis(Fl_Widget* w, void* data);        // _showAxis, redraw
void cb_showSunDir(Fl_Widget* w, void* data);      // _showSunDir, redraw
void cb_showSCDir(Fl_Widget* w, void* data);       // _showSCDir, redraw
void cb_showLabels(Fl_Widget* w, void* data);      // _showLabels
// Builds the graticule of every mission object that has none yet, then flips
// _showGraticule.
void cb_showGraticule(Fl_Widget* w, void* data);
void cb_showObservedFacets(Fl_Widget* w, void* data);  // flag, recolour
void cb_realColors(Fl_Widget* w, void* data);          // flag, recolour
// Flips _raytracing, prints "Rendering options: shading + shadows" or
// "Rendering options: shading only", recolours.
void cb_raytracing(Fl_Widget* w, void* data);

// ---- Overlays that need loaded data -----------------------------------------
// Without a draped image / loaded map: the alert "You must set a time/camera
// and then load an image with [File/Project image...]" / "You must load a
// map first with [File/Load map overlay...]", the row's tick taken back and the
// flag unchanged.
void cb_overlayImage(Fl_Widget* w, void* data);
void cb_overlayMap(Fl_Widget* w, void* data);

// ---- Exclusive colour modes ----------------------------------------------------
// Flip the own flag, clear the three others, colour range and colours, ticks
// in menu order. Gravity and slopes read or compute the gravity first; while
// a gravity computation runs they are refused with its message, and when the
// gravity is still not there afterwards (the user cancelled) the mode stays
// off and its row unticked (nothing to colour by).
void cb_showElevation(Fl_Widget* w, void* data);
void cb_showRoughness(Fl_Widget* w, void* data);
void cb_showGravity(Fl_Widget* w, void* data);
void cb_showSlopes(Fl_Widget* w, void* data);

// ---- Views and colouring ----------------------------------------------------------
// data 0 the 3-D view, 1 equirectangular, 2 orthographic north, 3 south, 4
// Kavrayskiy VII; zoom 1 and no pan in every case.
void cb_proj(Fl_Widget* w, void* data);
// data 0 Lambert, 1 Lommel-Seeliger, 2 Lunar-Lambert (window "Adjust 'L'",
// slider 0.49), 3 Minnaert (window "Adjust 'k'", slider 0.42).
void cb_photModel(Fl_Widget* w, void* data);
// data 0 Sun elevation, 1 incidence (range 0..90), 2 emission (0..90),
// 3 phase (0..180), 4 all three.
void cb_Angles(Fl_Widget* w, void* data);
// data 0..5: light and view on +X, +Y, +Z, -X, -Y, -Z after resetFrame.
// Refused with a message while the gravity is computed or an image draped
// (the reset turns the shapes back).
void cb_centerView(Fl_Widget* w, void* data);

// ---- Files ---------------------------------------------------------------------------
// "Open shape file (OBJ, PLY, SHAPE, SHP, SHB or VER)": the chosen file replaces the active object's shape only
// when it loads; a file that does not load shows an alert with the reason and
// leaves everything as it was. The new shape starts without gravity, slopes,
// graticule, draped image or picked point; gravity and slope colouring are
// switched off. Refused with a message while the gravity is computed or an
// image draped.
void cb_loadShape(Fl_Widget* w, void* data);
// "Select user data file (text, as the user manual describes)": loadData of the chosen file.
void cb_loadData(Fl_Widget* w, void* data);

// ---- Picked-point modes ---------------------------------------------------------------
void cb_localInfo(Fl_Widget* w, void* data);       // coordinates shown, no area tool
void cb_coordinates(Fl_Widget* w, void* data);     // the same
void cb_timeDist(Fl_Widget* w, void* data);        // neither
void cb_solarElevation(Fl_Widget* w, void* data);  // neither
void cb_topography(Fl_Widget* w, void* data);      // neither
// Area tool on; clears the data flag of every facet of _shape.
void cb_area(Fl_Widget* w, void* data);
// Flips the spin.
void cb_spinShape(Fl_Widget* w, void* data);
// "Tools/Clear selection" (k): no picked point; the row greyed out again.
void cb_clearLocalSelection(Fl_Widget* w, void* data);
