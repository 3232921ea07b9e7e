/*
 * Defines the view's globals with zero or false starting values. setRenderDefaults then overwrites
 * a subset of them with their start-up values, so the zero values hold for every global until it
 * runs.
 */
#include "render/render_globals.h"

#include "render/colors.h"
#include "render/photometry.h"

bool _useShadowMask = false;
bool _showGravity = false;
bool _showSlopes = false;
bool _showElevation = false;
bool _showRoughness = false;
bool _showFullMap = false;
bool _isPink = false;
bool _showUserData = false;
int _showAngle = ANGLE_NONE;
bool _realColors = false;
bool _useVertexColor = false;
bool _isFirstRender = false;
vect _activeColor = {0, 0, 0};

int _photModel = PHOT_LAMBERT;
Fl_Valuator* _photSlider = nullptr;

int _currentColormap = 0;
float _lowBoundary = 0;
float _highBoundary = 0;

bool _showImage = false;
bool _showWireframe = false;
bool _showEdges = false;
bool _showLabels = false;
int _bgcol = BACKGROUND_BLACK;
bool _showAxis = false;
bool _showSunDir = false;
bool _showSCDir = false;
bool _showGraticule = false;
bool _showGravityArrows = false;
bool _showMarkers = false;
bool _showScalebar = false;
float _scalebarDist = 0;
bool _showFPS = false;
int _fps = 0;
int _frameCount = 0;
bool _raytracing = false;

bool _showMap = false;
int _mapType = 0;
vect _mapShift;

float _distInit = 0;

bool _spinOn = false;
float _rotationRate = 0;
bool _saveScreenOnRotate = false;
bool _saveFrames = false;

progressBar _progressBar;
bool _showProgressBar = false;

OpenGL_Box* _GL_Box = nullptr;
bool _isGL = false;
GLuint _TexID = 0;

// Only the globals assigned here change; all others keep their zero start values. Calling it again
// resets just this subset, leaving display switches such as the colour modes as they are.
void setRenderDefaults() {
  _realColors = true;
  _isFirstRender = true;
  _activeColor = vect{0, 0, 1};
  _currentColormap = CMAP_TURBO;
  _raytracing = true;
  _photModel = PHOT_LAMBERT;
  _showLabels = true;
  _distInit = 1.5f;
  _rotationRate = 0.5f;
  _scalebarDist = 200.0f;
  _bgcol = BACKGROUND_BLACK;
}
