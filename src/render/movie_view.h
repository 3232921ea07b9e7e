// What the view gives movie mode: its progress bar and the frame-saving flag.
#pragma once

// Fills _movieHooks (start-up calls it).
void connectMovieToView();
