// Letting the toolkit answer events in the middle of long work (a sequence,
// a gravity computation, draping): the view redraws, menus and the console
// answer. Every such check goes through checkEvents, which knows how deep the
// checks are nested, so that quitting can tell whether the main loop or a
// piece of long work is below it.
#pragma once

// Handles the pending events (Fl::check), counting itself as nested work.
void checkEvents();

// How many checkEvents calls are running now (0 from the main loop itself).
int eventCheckDepth();
