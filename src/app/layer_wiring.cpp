/*
 * Fills the two upward hook tables with functions and widgets from the app, render and view code,
 * then reports by name any entry still null. connectLayers copies the current _mb and
 * _morlaTessixWindow pointers, so it must run after the menu bar and main window exist.
 * connectAndCheckLayers runs the wiring and then the check, so the check always sees fresh values.
 */
#include "app/layer_wiring.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Bar.H>

#include "app/app_globals.h"
#include "app/console_overlay.h"
#include "app/user_data.h"
#include "app/view_input.h"
#include "render/draping_view.h"
#include "render/movie_view.h"
#include "render/opengl_box.h"
#include "render/overlays.h"
#include "render/render_globals.h"
#include "render/screenshot.h"
#include "render/update_colors.h"
#include "render/view_labels.h"
#include "scene/scene_hooks.h"

namespace {

// Adapts takeScreenshot to the one-argument screenshot hook by passing 0 for both of its other
// arguments.
void sequenceScreenshot(const char* name) { takeScreenshot(name, 0, 0); }

}  // namespace

void connectLayers() {
  sceneHooks& s = _sceneHooks;
  s.updateColors = updateColors;
  s.updateBoundaries = updateBoundaries;
  s.redrawView = redrawView;
  s.menuBar = _mb;
  s.mainWindow = _morlaTessixWindow;
  s.viewContext = drapingViewContext;
  s.showImages = showDrapedImages;
  s.showFullMap = showDrapedFullMap;
  // The draping progress end and the movie progress bar's off hook both go to the same
  // disableProgressBar.
  s.progressStart = enableProgressBar;
  s.progress = setDrapingProgress;
  s.progressEnd = disableProgressBar;
  s.progressBarOn = movieProgressBarOn;
  s.progressBarOff = disableProgressBar;
  s.setProgressBarShown = setMovieProgressBarShown;
  s.setMovieProgress = setMovieProgressBar;
  s.saveFrames = movieSavesFrames;
  s.setSaveFrames = setMovieSavesFrames;
  s.screenshot = sequenceScreenshot;

  viewHooks& v = _viewHooks;
  v.handle = handleViewEvent;
  v.consoleDraw = console_draw;
  v.consoleActive = consoleShown;
  v.markerLabel = markerLabel;
  v.pickedPoint = pickedPointHook;
}

std::vector<std::string> missingLayerHooks() {
  std::vector<std::string> missing = missingSceneHooks(_sceneHooks);
  // Scene hook names come first, followed by view hook names.
  for (const std::string& name : missingViewHooks(_viewHooks)) missing.push_back(name);
  return missing;
}

bool connectAndCheckLayers(std::string* error) {
  connectLayers();
  const std::vector<std::string> missing = missingLayerHooks();
  if (missing.empty()) return true;
  // error may be null, in which case only the result is reported; on success *error is left as it
  // was.
  if (error) {
    *error = "Start-up wiring incomplete:";
    for (const std::string& name : missing) *error += " " + name;
  }
  return false;
}
