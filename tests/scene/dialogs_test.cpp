// The one dialogs interface fits every box to the screen's width: the text
// is wrapped at spaces, a long path after its '/' characters, and the boxes
// of the toolkit (alert, message, question, input) never reach beyond the
// screen, whatever the text.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "scene/scene_hooks.h"
#include "support/gl_window.h"

namespace {

// A text's width as its count of bytes.
double bytes(const std::string& s) { return (double)s.size(); }

TEST(WrapToWidth, BreaksAtSpacesThenAfterSlashesThenBetweenCharacters) {
  struct Case {
    const char* text;
    double width;
    const char* wrapped;
  } cases[] = {
      {"short line", 20, "short line"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"keep\nlines as they are", 20, "keep\nlines as they are"},
      {"file missions/alpha/beta/gamma.json is gone", 16,
       "file missions/\nalpha/beta/\ngamma.json is\ngone"},
      {"abcdefghij", 4, "abcd\nefgh\nij"},
      {"/abcdefgh/ij", 4, "/abc\ndefg\nh/ij"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 4, "\xc3\xa9\xc3\xa9\n\xc3\xa9"},  // never inside a character
      {"    indented long line", 12, "    indented\nlong line"},
      {"ab cd", 0.5, "a\nb\nc\nd"},
      {"", 10, ""},
      {"\n\n", 1, "\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(wrapToWidth(c.text, c.width, bytes), c.wrapped) << c.text;
}

// A path of `parts` folders of 20 characters, under a mission's folder.
std::string longPath(int parts) {
  std::string path = "missions/Hayabusa_Itokawa";
  for (int i = 0; i < parts; ++i) path += "/folder_with_a_long_name_" + std::to_string(10 + i);
  return path + "/itokawa_f3145728.obj";
}

// What a box showed: its width and position, and the labels of its widgets.
struct shownBox {
  int x = 0, w = 0;
  std::string labels;
};
shownBox g_shown;

// Measures the first window shown, then closes it (the dialog returns as
// cancelled) before it takes any event.
void measureAndClose(void*) {
  Fl_Window* w = Fl::first_window();
  if (!w || !w->shown() || g_shown.w) return;
  g_shown.x = w->x();
  g_shown.w = w->w();
  for (int i = 0; i < w->children(); i++)
    if (w->child(i)->label()) g_shown.labels += std::string(w->child(i)->label()) + "|";
  w->hide();
}

// The text without spaces and line breaks, to compare a wrapped text with
// the text it wraps.
std::string squeezed(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\n') out += c;
  return out;
}

TEST(ToolkitDialogs, EveryBoxFitsTheScreenAndShowsTheWholeText) {
  MT_REQUIRE_DISPLAY();
  const std::string path = longPath(7);
  ASSERT_LT(path.size(), 256u);
  const std::string text =
      "Mission package missions/Hayabusa_Itokawa/Hayabusa_Itokawa.json: the shape of key "
      "\"objects[0]/shape\" cannot be loaded: Cannot open " +
      path + ": No such file or directory";
  const sceneDialogs d = toolkitDialogs();
  const struct {
    const char* name;
    std::function<void()> show;
  } boxes[] = {
      {"alert", [&] { d.alert(text.c_str()); }},
      {"message", [&] { d.message(text.c_str()); }},
      {"question", [&] { d.choice(text.c_str(), "Cancel", "Go on"); }},
      {"input", [&] { d.input(text.c_str(), "2000-02-25T11:40:00"); }},
      {"one long word", [&] { d.alert((path + path).c_str()); }},
  };
  testing::internal::CaptureStderr();  // the echo of alerts and messages
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.name);
    g_shown = shownBox();
    Fl::add_check(measureAndClose);
    box.show();
    Fl::remove_check(measureAndClose);
    ASSERT_GT(g_shown.w, 0) << "no box shown";
    EXPECT_LE(g_shown.w, Fl::w()) << g_shown.labels;
    EXPECT_GE(g_shown.x, 0);
    EXPECT_LE(g_shown.x + g_shown.w, Fl::w());
    const std::string shown = std::string(box.name) == "one long word" ? path + path : text;
    EXPECT_NE(squeezed(g_shown.labels).find(squeezed(shown)), std::string::npos) << g_shown.labels;
  }
  const std::string echoed = testing::internal::GetCapturedStderr();
  EXPECT_NE(echoed.find(text + "\n"), std::string::npos) << "the echo keeps the text as it stands";
}

}  // namespace
