#include "scene/scene_hooks.h"

#include <FL/Fl_Native_File_Chooser.H>
#include <FL/fl_ask.H>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Each text is also written to standard error, so that a run without a
// visible screen keeps a record of what the user was told.
void echo(const char* text) {
  size_t len = strlen(text);
  fputs(text, stderr);
  if (len == 0 || text[len - 1] != '\n') fputc('\n', stderr);
  fflush(stderr);
}

void toolkitMessage(const char* text) {
  echo(text);
  fl_message("%s", text);
}

void toolkitAlert(const char* text) {
  echo(text);
  fl_alert("%s", text);
}
const char* toolkitInput(const char* label, const char* defaultText) {
  return fl_input("%s", defaultText, label);
}
const char* toolkitChooseFile(const char* title) {
  static std::string chosen;
  Fl_Native_File_Chooser chooser;
  chooser.title(title);
  chooser.type(Fl_Native_File_Chooser::BROWSE_FILE);
  if (chooser.show() != 0) return nullptr;  // cancelled (1) or failed (-1)
  const char* name = chooser.filename();
  if (!name || !name[0]) return nullptr;
  chosen = name;
  return chosen.c_str();
}

}  // namespace

sceneDialogs toolkitDialogs() {
  sceneDialogs d;
  d.message = toolkitMessage;
  d.alert = toolkitAlert;
  d.input = toolkitInput;
  d.chooseFile = toolkitChooseFile;
  return d;
}

sceneHooks _sceneHooks;

std::vector<std::string> missingSceneHooks(const sceneHooks& h) {
  const struct {
    const char* name;
    bool set;
  } hooks[] = {
      {"updateColors", h.updateColors != nullptr},
      {"updateBoundaries", h.updateBoundaries != nullptr},
      {"getLocalInformation", h.getLocalInformation != nullptr},
      {"menuBar", h.menuBar != nullptr},
      {"view", h.view != nullptr},
      {"mainWindow", h.mainWindow != nullptr},
      {"viewContext", h.viewContext != nullptr},
      {"showImages", h.showImages != nullptr},
      {"showFullMap", h.showFullMap != nullptr},
      {"progressStart", h.progressStart != nullptr},
      {"progress", h.progress != nullptr},
      {"progressEnd", h.progressEnd != nullptr},
      {"progressBarOn", h.progressBarOn != nullptr},
      {"progressBarOff", h.progressBarOff != nullptr},
      {"setProgressBarShown", h.setProgressBarShown != nullptr},
      {"setMovieProgress", h.setMovieProgress != nullptr},
      {"saveFrames", h.saveFrames != nullptr},
      {"setSaveFrames", h.setSaveFrames != nullptr},
  };
  std::vector<std::string> missing;
  for (const auto& hook : hooks)
    if (!hook.set) missing.push_back(std::string("sceneHooks.") + hook.name);
  return missing;
}
sceneDialogs _sceneDialogs = toolkitDialogs();

void sceneUpdateColors() {
  if (_sceneHooks.updateColors) _sceneHooks.updateColors();
}

void sceneGetLocalInformation() {
  if (_sceneHooks.getLocalInformation) _sceneHooks.getLocalInformation();
}

void sceneRedrawView() {
  if (_sceneHooks.view) _sceneHooks.view->redraw();
}
