// Runs code that opens a modal FLTK dialog (fl_alert, fl_message) under
// Xvfb, reads the texts of the dialog's widgets and closes it.
#pragma once

#include <functional>
#include <string>

namespace mt_test {

// Calls f; while it runs, every window that shows up is read (the labels of
// its widgets, joined with '|') and hidden before it handles any event.
// Returns what was read, dialogs in the order they appeared, separated by
// "||".
std::string closeDialogsDuring(const std::function<void()>& f);

// The text without spaces and line breaks. A dialog wraps its text to the
// screen, replacing a space by a line break or breaking a long path after a
// '/', so where the breaks fall depends on the path: compare texts squeezed.
std::string withoutBlanks(const std::string& text);

}  // namespace mt_test
