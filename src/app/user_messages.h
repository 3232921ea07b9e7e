// Messages of the application shell to the person at the screen.
#pragma once

// Shows `text` in the toolkit's modal message box (showMessage) or alert box
// (showAlert) and waits until it is closed. The text is shown as it stands,
// never used as a format. It is also written to standard error, so that a run
// without a visible screen (a script, a test) keeps a record of it.
void showMessage(const char* text);
void showAlert(const char* text);
