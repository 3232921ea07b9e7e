#include "dialog_watcher.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include "support/gl_window.h"

namespace mt_test {

namespace {

std::string* g_seen = nullptr;

void collectLabels(Fl_Widget* w, std::string& out) {
  if (w->label() && *w->label()) {
    if (!out.empty()) out += "|";
    out += w->label();
  }
  if (Fl_Group* g = w->as_group())
    for (int i = 0; i < g->children(); ++i) collectLabels(g->child(i), out);
}

void closeShown(void*) {
  Fl_Window* w = Fl::first_window();
  if (w && w->shown()) {
    std::string labels;
    collectLabels(w, labels);
    if (!g_seen->empty()) *g_seen += "||";
    *g_seen += labels;
    w->hide();
  }
}

}  // namespace

std::string closeDialogsDuring(const std::function<void()>& f) {
  std::string seen;
  // The display is opened here, with retries, rather than by the dialog:
  // the toolkit ends the process on the first refused connection.
  if (!haveDisplay()) {
    ADD_FAILURE() << "no X display: dialogs are tested under Xvfb";
    return seen;
  }
  g_seen = &seen;
  // A check runs before each wait for events: the dialog is read and closed
  // before any event (a key meant for another window, say) can reach it.
  Fl::add_check(closeShown);
  f();
  Fl::remove_check(closeShown);
  g_seen = nullptr;
  return seen;
}

std::string withoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n') out += c;
  return out;
}

}  // namespace mt_test
