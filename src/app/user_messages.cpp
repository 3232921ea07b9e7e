/*
 * Echoes each message to standard error, then shows it in an FLTK modal box, passing it through a
 * "%s" format.
 */
#include "app/user_messages.h"

#include <FL/fl_ask.H>
#include <cstdio>
#include <cstring>

namespace {

void echo(const char* text) {
  size_t len = std::strlen(text);
  std::fputs(text, stderr);
  // An empty text still gets its newline.
  if (len == 0 || text[len - 1] != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

void showMessage(const char* text) {
  echo(text);
  fl_message("%s", text);
}

void showAlert(const char* text) {
  echo(text);
  fl_alert("%s", text);
}
