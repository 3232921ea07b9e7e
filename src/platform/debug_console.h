// The "debug" start-up argument: where the start-up trace goes.
#pragma once

// True when the program was started with "debug" as its first argument.
bool isDebugArgument(int argc, char** argv);

// Makes the program's trace visible. On Linux standard output already reaches
// the terminal the program was started from, so it stays where it is; it is
// made line buffered so each trace line appears (and keeps its order with
// standard error) as soon as it is printed. Standard input is left as is.
void openDebugConsole();
