// morlaTessix: entry point. Start-up lives in the app library.
#include "app/startup.h"

int main(int argc, char** argv) { return startMorlaTessix(argc, argv); }
