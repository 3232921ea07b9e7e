/*
 * Hands out a sceneHooks whose steps are no-ops and whose queries answer false, with one menu bar
 * and one window built on the first call and shared by every later result.
 */
#include "support/headless_scene_hooks.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>

namespace mt_test {

namespace {

void nothing() {}
void noProgress(float, float) {}
void noMap(unsigned int) {}
void noFraction(float) {}
void noFlag(bool) {}
bool noView(int*, int*) { return false; }
bool noFlagSet() { return false; }
void noFrame(const char*) {}

// The widgets of the headless run, made once and never shown (made outside
// any group a test may have open).
struct headlessWidgets {
  Fl_Menu_Bar* menuBar;
  Fl_Window* window;
  headlessWidgets() {
    // The current group is saved and cleared so neither widget joins a group a test has open, then
    // put back; window->end() first closes the window's own group, which constructing it made
    // current.
    Fl_Group* const current = Fl_Group::current();
    Fl_Group::current(nullptr);
    menuBar = new Fl_Menu_Bar(0, 0, 800, 20);
    window = new Fl_Window(800, 820, "headless");
    window->end();
    Fl_Group::current(current);
  }
};

}  // namespace

sceneHooks headlessSceneHooks() {
  // Function-local static: built once, on the first call, so every returned copy points at these
  // same two widgets.
  static headlessWidgets widgets;

  sceneHooks h;
  h.updateColors = nothing;
  h.updateBoundaries = nothing;
  h.redrawView = nothing;
  h.menuBar = widgets.menuBar;
  h.mainWindow = widgets.window;
  h.viewContext = noView;
  h.showImages = nothing;
  h.showFullMap = noMap;
  h.progressStart = nothing;
  h.progress = noProgress;
  h.progressEnd = nothing;
  h.progressBarOn = nothing;
  h.progressBarOff = nothing;
  h.setProgressBarShown = noFlag;
  h.setMovieProgress = noFraction;
  h.saveFrames = noFlagSet;
  h.setSaveFrames = noFlag;
  h.screenshot = noFrame;
  return h;
}

}  // namespace mt_test
