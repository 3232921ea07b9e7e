// The "Help" menu: the about box and the user manual.
#pragma once

#include <cstddef>

class Fl_Widget;

// File name of the user manual, looked up in the working directory.
#define MT_MANUAL_FILE "morlaTessix_UserManual.pdf"

// The about text: "morlaTessix 4.1.1 - 10/01/2024\n\n\n" then the web
// address (no line end after it). out holds at least 256 characters.
void aboutText(char* out, size_t outSize);

// "file://" followed by absolutePath with every byte other than letters,
// digits, '-', '.', '_', '~' and '/' percent-encoded (a blank becomes %20).
// Returns 1, or 0 (out emptied) when the address does not fit in outSize.
int manualAddress(const char* absolutePath, char* out, size_t outSize);

// "Help/About morlaTessix ": shows aboutText with fl_message.
void cb_about(Fl_Widget* w, void* data);

// "Help/User manual ": opens the manual of the working directory with the
// desktop's opener (xdg-open, or the toolkit's search for a helper when
// there is none). A missing manual, an address that does not fit or a
// desktop without a handler shows the alert "Error: %s" with the reason; an
// opener that ends with a failure (no program for PDF files) shows "Error: no
// program could open the user manual <path>." once it has ended. The opener
// is watched from the event loop; a second request while it runs is ignored.
void cb_manual(Fl_Widget* w, void* data);

// True while the opener started by cb_manual has not ended.
bool manualOpenerRunning();
