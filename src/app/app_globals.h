// Global state of the application shell: the main window and its menu bar,
// the discovered mission packages and the configuration. Every global starts
// zero; start-up gives them their defaults (setGlobalDefaults).
#pragma once

struct cJSON;
class Fl_Double_Window;
class Fl_Menu_Bar;

// Capacity of the "File/Missions" menu and of each stored package path
// (255 characters and the NUL).
constexpr int kMaxMissions = 32;
constexpr int kMissionPathSize = 256;

extern Fl_Double_Window* _morlaTessixWindow;  // the main window, 800 x 820
extern Fl_Menu_Bar* _mb;                      // its menu bar, 800 x 20
// Entry n: path of the n-th package listed under "File/Missions" (user data n).
extern char _missionPaths[kMaxMissions][kMissionPathSize];
// The configuration file's "mission" item; its document lives until exit.
extern cJSON* _missionPackage;

extern float _zoomFactor;       // zoom change per mouse-wheel step
extern bool _measureArea;       // the right button selects an area
extern bool _isGravityLoaded;   // gravity and slopes are known for the shape

// ---- The command console (console_buffer.h) ----------------------------------
constexpr int kConsoleRows = 10;     // rows 0..8 scroll-back (8 newest), 9 input
constexpr int kConsoleRowSize = 80;  // 79 characters and the NUL
extern char _console[kConsoleRows][kConsoleRowSize];
// Scroll-back row last recalled into the input row; 9 when none.
extern int _console_history;
extern bool _isConsoleActive;  // shown, and receiving the view's keys
