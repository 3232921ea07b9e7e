#include "scene/scene_hooks.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each text is also written to standard error, so that a run without a
// visible screen keeps a record of what the user was told.
void echo(const char* text) {
  size_t len = strlen(text);
  fputs(text, stderr);
  if (len == 0 || text[len - 1] != '\n') fputc('\n', stderr);
  fflush(stderr);
}

// Room that the toolkit's message box takes beside its text (the icon, the
// margins and the frame), pixels.
constexpr int kBoxRoom = 140;

// The text of a box wrapped to the screen's width in the boxes' font.
std::string fitToScreen(const char* text) {
  fl_open_display();
  fl_font(fl_message_font_, fl_message_size_ > 0 ? fl_message_size_ : FL_NORMAL_SIZE);
  const double room = Fl::w() - kBoxRoom > 200 ? Fl::w() - kBoxRoom : 200;
  return wrapToWidth(text ? text : "", room, [](const std::string& line) {
    return fl_width(line.c_str(), (int)line.size());
  });
}

void toolkitMessage(const char* text) {
  echo(text);
  fl_message("%s", fitToScreen(text).c_str());
}

void toolkitAlert(const char* text) {
  echo(text);
  fl_alert("%s", fitToScreen(text).c_str());
}
int toolkitChoice(const char* text, const char* button0, const char* button1) {
  return fl_choice("%s", button0, button1, nullptr, fitToScreen(text).c_str());
}
const char* toolkitInput(const char* label, const char* defaultText) {
  return fl_input("%s", defaultText, fitToScreen(label).c_str());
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

// Length in bytes of the UTF-8 sequence that begins with byte c (1 for a
// byte that begins none, so that a broken text still moves on).
size_t sequenceLength(unsigned char c) {
  if (c >= 0xF0 && c < 0xF8) return 4;
  if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}

// A word, or a part of one, that a line break may come before.
struct lineAtom {
  std::string text;
  bool afterSpace;  // follows a space, which a break there replaces
};

// The word split after each '/' (atSlashes) or into its characters.
std::vector<std::string> wordPieces(const std::string& word, bool atSlashes) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t i = 0; i < word.size();) {
    i += std::min(sequenceLength((unsigned char)word[i]), word.size() - i);
    if (!atSlashes || word[i - 1] == '/' || i == word.size()) {
      pieces.push_back(word.substr(start, i - start));
      start = i;
    }
  }
  return pieces;
}

// One line of the text (no '\n') broken into lines that fit: its words,
// a word too wide for a line in its parts after '/', a part still too wide
// in its characters, packed greedily.
void wrapLine(const std::string& line, double maxWidth,
              const std::function<double(const std::string&)>& width, std::string* out) {
  if (width(line) <= maxWidth) {
    *out += line;
    return;
  }
  std::vector<lineAtom> atoms;
  for (size_t begin = 0, w = 0; begin <= line.size(); ++w) {
    size_t end = line.find(' ', begin);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(begin, end - begin);
    bool first = true;
    for (const std::string& part :
         width(word) <= maxWidth ? std::vector<std::string>{word} : wordPieces(word, true)) {
      for (const std::string& piece :
           width(part) <= maxWidth ? std::vector<std::string>{part} : wordPieces(part, false)) {
        atoms.push_back({piece, first && w > 0});
        first = false;
      }
    }
    begin = end + 1;
  }
  std::string current;
  bool started = false;
  for (const lineAtom& a : atoms) {
    const std::string joined = current + (a.afterSpace ? " " : "") + a.text;
    if (!started || width(joined) <= maxWidth) {
      current = started ? joined : a.text;
      started = true;
    } else {
      *out += current + "\n";
      current = a.text;
    }
  }
  *out += current;
}

}  // namespace

std::string wrapToWidth(const std::string& text, double maxWidth,
                        const std::function<double(const std::string&)>& width) {
  std::string out;
  size_t begin = 0;
  while (true) {
    const size_t end = text.find('\n', begin);
    wrapLine(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin),
             maxWidth, width, &out);
    if (end == std::string::npos) break;
    out += '\n';
    begin = end + 1;
  }
  return out;
}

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

int showChoice(const char* text, const char* button0, const char* button1) {
  return _sceneDialogs.choice && _sceneDialogs.choice(text, button0, button1) == 1 ? 1 : 0;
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
