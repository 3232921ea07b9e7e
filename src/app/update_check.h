// The update check: asks the update server for the number and name of the
// latest released build and tells the user whether this build is older,
// current or newer.
#pragma once

#include <cstddef>

class Fl_Widget;

// Address of the update server's reply "%i\n%s" (build number, version
// name). Plain HTTP: the client speaks no TLS.
extern char _updateAddress[256];
// Longest time, in seconds, the update check waits for the reply.
extern double _updateTimeout;

// What the update check found.
enum UpdateOutcome {
  UPDATE_INVALID_REQUEST,  // no request could be made (address, resolution, connect)
  UPDATE_FAILED,           // the request failed or timed out
  UPDATE_UNREADABLE,       // the reply did not hold "%i\n%s"
  UPDATE_NEWER_AVAILABLE,  // the server's build is newer than this one
  UPDATE_LATEST,           // this is the latest build
  UPDATE_DEVELOPMENT,      // this build is newer than the last release
};

// Runs the check against url, waiting at most timeoutSeconds. Fills printed
// with the text for standard output and shown with the text of the alert
// (empty when no alert is shown); both are cut to their capacities.
UpdateOutcome updateCheck(const char* url, double timeoutSeconds, char* printed,
                          size_t printedSize, char* shown, size_t shownSize);

// Menu-callback form: runs updateCheck on _updateAddress, prints its text on
// standard output and shows its alert through the dialogs (showAlert).
void cb_update(Fl_Widget* w, void* data);
