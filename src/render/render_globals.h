// The globals that the view owns: display switches, colour range and
// colormap, photometric model, overlay state and the view widget itself.
//
// Every global starts zero (false); start-up sets the defaults named here.
// The scene's globals (objects, cameras, time, zoom, pan) live in
// scene/scene_globals.h.
#pragma once

#include "geometry/vectors.h"

// _showAngle: what the facets' colours show ("View/i, e, phase... " rows).
enum {
  ANGLE_NONE = 0,       // the photometric shading ("Sun elevation")
  ANGLE_INCIDENCE = 1,  // through the colormap, 0 to 90 degrees
  ANGLE_EMISSION = 2,   // through the colormap, 0 to 90 degrees
  ANGLE_PHASE = 3,      // through the colormap, 0 to 180 degrees
  ANGLE_ALL = 4,        // incidence, emission and phase as red, green and blue
};

// _bgcol: the colour of the view's background (text and lines take the other).
enum {
  BACKGROUND_BLACK = 0,
  BACKGROUND_WHITE = 1,
};

class OpenGL_Box;
class Fl_Valuator;
typedef unsigned int GLuint;

// ---- Colour modes (first one that is set wins, see facet_colors.h) ---------
extern bool _useShadowMask;
extern bool _showGravity;
extern bool _showSlopes;
extern bool _showElevation;
extern bool _showRoughness;
extern bool _showFullMap;
extern bool _isPink;
extern bool _showUserData;
extern int _showAngle;        // ANGLE_*, default ANGLE_NONE
extern bool _realColors;      // default true: darker shadows and wider contrast
extern bool _useVertexColor;  // smooth vertex shading of object 0
extern bool _isFirstRender;   // default true until the first frame has coloured once
extern vect _activeColor;     // default (0, 0, 1): selected facets and outlines

// ---- Photometry -------------------------------------------------------------
extern int _photModel;            // PHOT_* (photometry.h), default PHOT_LAMBERT
extern Fl_Valuator* _photSlider;  // the L or k slider, null until the model's window exists

// ---- Colormap and range ------------------------------------------------------
extern int _currentColormap;  // CMAP_* (colors.h), default CMAP_TURBO
extern float _lowBoundary;
extern float _highBoundary;

// ---- Drawing switches --------------------------------------------------------
extern bool _showImage;
extern bool _showWireframe;
extern bool _showEdges;
extern bool _showLabels;
extern int _bgcol;  // BACKGROUND_BLACK (default) or BACKGROUND_WHITE
extern bool _showAxis;
extern bool _showSunDir;
extern bool _showSCDir;
extern bool _showGraticule;
extern bool _showGravityArrows;
extern bool _showMarkers;
extern bool _showScalebar;
extern float _scalebarDist;  // length of the scale bar, m
extern bool _showFPS;
extern int _fps;
extern int _frameCount;
extern bool _raytracing;  // default true: cast shadows are computed

// ---- Map views -----------------------------------------------------------------
extern bool _showMap;
extern int _mapType;  // 1 equirectangular, 2 north polar, 3 south polar, 4 Kavrayskiy VII
extern vect _mapShift;  // pan of the maps in map degrees (x, y used)

// ---- Free view -----------------------------------------------------------------
extern float _distInit;  // free view half-height in units of _maxRadius

// ---- Spin ------------------------------------------------------------------------
extern bool _spinOn;
extern float _rotationRate;  // degrees per idle step
extern bool _saveScreenOnRotate;
extern bool _saveFrames;  // movie frames are saved

// ---- Progress bar ------------------------------------------------------------------
struct progressBar {
  vect backColor;
  vect foreColor;
  float progress;   // 0..1, grey bar
  float progress2;  // 0..1, yellow bar over the grey one
};
extern progressBar _progressBar;
extern bool _showProgressBar;

// ---- The view widget and its GL state ---------------------------------------------
extern OpenGL_Box* _GL_Box;
extern bool _isGL;    // initGL has run
extern GLuint _TexID;  // the bound 2-D texture of draped images

// Sets the defaults of every global above (start-up calls it once).
void setRenderDefaults();
