#include "scene/scene_hooks.h"

#include <FL/Fl_Native_File_Chooser.H>
#include <FL/fl_ask.H>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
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
int toolkitChoice(const char* text, const char* button0, const char* button1) {
  return fl_choice("%s", button0, button1, nullptr, text);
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
  d.choice = toolkitChoice;
  return d;
}

void showMessage(const char* text) {
  if (_sceneDialogs.message) _sceneDialogs.message(text);
}

void showAlert(const char* text) {
  if (_sceneDialogs.alert) _sceneDialogs.alert(text);
}

const char* showInput(const char* label, const char* defaultText) {
  return _sceneDialogs.input ? _sceneDialogs.input(label, defaultText) : nullptr;
}

void showAlertf(const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  showAlert(text);
}

void traceAndAlert(const char* text) {
  trace("%s", text);
  showAlert(text);
}

void trace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string line(n > 0 ? (size_t)n : 0, '\0');
  if (n > 0) vsnprintf(&line[0], line.size() + 1, format, again);
  va_end(again);
  if (line.empty() || line.back() != '\n') line += '\n';
  fputs(line.c_str(), stdout);
  fflush(stdout);
}

sceneHooks _sceneHooks;

std::vector<std::string> missingSceneHooks(const sceneHooks& h) {
  const struct {
    const char* name;
    bool set;
  } hooks[] = {
      {"updateColors", h.updateColors != nullptr},
      {"updateBoundaries", h.updateBoundaries != nullptr},
      {"redrawView", h.redrawView != nullptr},
      {"menuBar", h.menuBar != nullptr},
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
      {"screenshot", h.screenshot != nullptr},
  };
  std::vector<std::string> missing;
  for (const auto& hook : hooks)
    if (!hook.set) missing.push_back(std::string("sceneHooks.") + hook.name);
  return missing;
}
sceneDialogs _sceneDialogs = toolkitDialogs();

void hookNotConnected(const char* name) {
  fprintf(stderr, "%s is not connected\n", name);
  fflush(stderr);
  abort();
}
