/*
 * Defines the shell's globals declared in app_globals.h; at namespace scope each starts zeroed.
 */
#include "app/app_globals.h"

Fl_Double_Window* _morlaTessixWindow;
Fl_Menu_Bar* _mb;
char _missionPaths[kMaxMissions][kMissionPathSize];
cJSON* _missionPackage;

float _zoomFactor;
bool _measureArea;
bool _isGravityLoaded;

char _console[kConsoleRows][kConsoleRowSize];
int _console_history;
bool _isConsoleActive;
