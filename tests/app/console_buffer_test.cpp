// The console's buffer and line editor, without a display.
#include <FL/Enumerations.H>
#include <FL/Fl_Menu_Bar.H>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_globals.h"
#include "app/console_buffer.h"
#include "app/console_commands.h"
#include "app/exits.h"
#include "render/render_globals.h"

namespace {

std::string row(int i) { return std::string(_console[i]); }

class ConsoleBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    _isConsoleActive = false;
    _saveScreenOnRotate = false;
    console_init();
  }
  void type(const std::string& text) {
    for (char c : text) console_key(0, std::string(1, c).c_str());
  }
  // Every row keeps its NUL within its 80 bytes.
  void expectRowsBounded() {
    for (int i = 0; i < kConsoleRows; i++) EXPECT_LT(strnlen(_console[i], kConsoleRowSize), 80u);
  }
};

TEST_F(ConsoleBuffer, StateAfterInit) {
  for (int i = 0; i < 5; i++) EXPECT_EQ(row(i), "") << i;
  EXPECT_EQ(row(5), "; morlaTessix Console");
  EXPECT_EQ(row(6), "; Toggle with [F12] or [=], type \"help\" for a list of commands");
  EXPECT_EQ(row(7), "; Menu options and keyboard shortcuts are disabled in console mode");
  EXPECT_EQ(row(8), "");
  EXPECT_EQ(row(9), "> ");
  EXPECT_EQ(_console_history, 9);
}

TEST_F(ConsoleBuffer, PrintScrollsAndCopiesPercentAsText) {
  console_printStr("a %s %d 100%");
  EXPECT_EQ(row(8), "a %s %d 100%");
  EXPECT_EQ(row(7), "");
  EXPECT_EQ(row(6), "; Menu options and keyboard shortcuts are disabled in console mode");
  EXPECT_EQ(row(9), "> ");
  console_printStr(nullptr);
  EXPECT_EQ(row(8), "");
}

TEST_F(ConsoleBuffer, TypingBackspaceAndDeleteChar) {
  type("zo");
  EXPECT_EQ(row(9), "> zo");
  console_key(FL_BackSpace, "");
  console_key(FL_BackSpace, "");
  console_key(FL_BackSpace, "");
  EXPECT_EQ(row(9), "> ");  // BackSpace keeps the prompt
  console_key(0, "\b");     // the backspace character removes it
  EXPECT_EQ(row(9), ">");
  console_printChar(8);
  console_printChar(8);
  EXPECT_EQ(row(9), "");
  console_key(FL_Left, "");  // no text: nothing
  EXPECT_EQ(row(9), "");
  console_key(FL_Tab, "\t");   // control characters and non-ASCII bytes: nothing
  console_key(0, "\xc3\xa9");
  console_key(0, "\x7f");
  EXPECT_EQ(row(9), "");
}

TEST_F(ConsoleBuffer, LongTextIsCutAtTheRowEnd) {
  // Decided: typing past the row, a long printed line and a long recalled row
  // stay within the row's 80 bytes.
  type(std::string(200, 'x'));
  EXPECT_EQ(row(9), "> " + std::string(77, 'x'));
  console_printStr(std::string(300, 'y').c_str());
  EXPECT_EQ(row(8), std::string(79, 'y'));
  console_recall(-1);  // "yyy..." qualifies: 79 characters after the prompt are cut to 77
  EXPECT_EQ(row(9), "> " + std::string(77, 'y'));
  expectRowsBounded();
}

TEST_F(ConsoleBuffer, SplitLikeStrtok) {
  struct Case {
    const char* text;
    int n;
    const char* words[4];
  } cases[] = {
      {"", 0, {}},
      {"   ", 0, {}},
      {"help", 1, {"help"}},
      {"  shift   10 5 ", 3, {"shift", "10", "5"}},
      {"a\tb", 1, {"a\tb"}},  // blanks only
  };
  for (const Case& c : cases) {
    char text[64];
    std::strcpy(text, c.text);
    char* words[8];
    ASSERT_EQ(console_strsplit(text, words, 7), c.n) << c.text;
    for (int i = 0; i < c.n; i++) EXPECT_STREQ(words[i], c.words[i]);
    EXPECT_EQ(words[c.n], nullptr);
  }
  char many[] = "a b c d e";
  char* words[5];
  EXPECT_EQ(console_strsplit(many, words, 4), -1);  // more words than the table holds
}

TEST_F(ConsoleBuffer, RecallRightAfterStartup) {
  console_key(FL_Up, "");
  EXPECT_EQ(row(9), "> ");
  EXPECT_EQ(_console_history, 8);
  console_init();
  console_key(FL_Down, "");
  EXPECT_EQ(row(9), "> ");
  EXPECT_EQ(_console_history, 0);
}

TEST_F(ConsoleBuffer, RecallOfEnteredLines) {
  type("zoom 2");
  console_key(FL_Enter, "\r");
  type("fps 1");
  console_key(FL_Enter, "\r");
  EXPECT_EQ(_console_history, 9);
  // Up: newest first, then older, then wraps to the newest again.
  console_key(FL_Up, "");
  EXPECT_EQ(row(9), "> fps 1");
  EXPECT_EQ(_console_history, 8);
  console_key(FL_Up, "");
  EXPECT_EQ(row(9), "> zoom 2");
  EXPECT_EQ(_console_history, 7);
  console_key(FL_Up, "");
  EXPECT_EQ(row(9), "> fps 1");
  // Down from there wraps to the oldest command line.
  console_key(FL_Down, "");
  EXPECT_EQ(row(9), "> zoom 2");
  EXPECT_EQ(_console_history, 7);
  // Enter evaluates the recalled line without its prompt.
  console_key(FL_Enter, "\r");
  EXPECT_EQ(row(8), "zoom 2");
  EXPECT_EQ(row(9), "> ");
}

TEST_F(ConsoleBuffer, ToggleKeepsTextStopsScreenshotSeriesAndClearKeepsInput) {
  type("abc");
  _saveScreenOnRotate = true;
  console_key('=', "=");
  EXPECT_TRUE(_isConsoleActive);
  EXPECT_FALSE(_saveScreenOnRotate);
  console_key(FL_F + 12, "");
  EXPECT_FALSE(_isConsoleActive);
  EXPECT_EQ(row(9), "> abc");  // '=' never types
  console_clear();
  for (int i = 0; i < 9; i++) EXPECT_EQ(row(i), "");
  EXPECT_EQ(row(9), "> abc");
}

TEST_F(ConsoleBuffer, MenuBarInactiveAndCloseRequestIgnoredWhileShown) {
  Fl_Menu_Bar bar(0, 0, 800, 20);
  _mb = &bar;
  cb_console();
  EXPECT_TRUE(_isConsoleActive);
  EXPECT_FALSE(bar.active());
  cb_window_callback(nullptr, nullptr);  // returns: the program goes on
  cb_console(nullptr, nullptr);          // the menu row's callback
  EXPECT_FALSE(_isConsoleActive);
  EXPECT_TRUE(bar.active());
  _mb = nullptr;
}

}  // namespace
