// The defaults of the global state, set once at the start of the program
// before any window exists. Every global starts zero (null, false, empty);
// this sets the ones whose start value is not zero and re-zeroes the others.
#pragma once

void setGlobalDefaults();
