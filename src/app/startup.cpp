#include "app/startup.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/gl.h>
#include <cjson/cJSON.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "app/app_globals.h"
#include "app/config_file.h"
#include "app/exits.h"
#include "app/global_defaults.h"
#include "app/layer_wiring.h"
#include "app/menu_bar.h"
#include "app/mission_discovery.h"
#include "app/console_buffer.h"
#include "scene/scene_hooks.h"
#include "geometry/helpers.h"
#include "platform/debug_console.h"
#include "platform/window_icon.h"
#include "render/opengl_box.h"
#include "render/render_globals.h"
#include "render/update_colors.h"
#include "scene/camera.h"
#include "scene/event_check.h"
#include "scene/scene_globals.h"
#include "scene/mission_load.h"
#include "scene/set_time.h"
#include "scene/spice_errors.h"
#include "spice/spice.h"

// ---- Window and menu bar ----------------------------------------------------

void buildMainWindow(const char* title) {
  int x = (Fl::w() - 800) / 2;
  int y = (Fl::h() - 820) / 2;
  _morlaTessixWindow = new Fl_Double_Window(x, y, 800, 820, title);

  _mb = new Fl_Menu_Bar(0, 0, 800, 20);
  _mb->textfont(0);
  _mb->textsize(14);
  addStaticMenuRows(_mb);

  std::memset(_missionPaths, 0, sizeof _missionPaths);
  std::printf("Searching for available missions\n");
  addMissionMenuItems(_mb, "missions");
  std::printf("Finished creating menus.\n\n");

  _GL_Box = new OpenGL_Box(0, 20, 800, 800);
  _GL_Box->box(FL_UP_BOX);
  _morlaTessixWindow->resizable(_GL_Box);
  _morlaTessixWindow->end();

  setWindowIcon(_morlaTessixWindow);
  _morlaTessixWindow->callback(cb_window_callback);
  std::string error;
  if (!connectAndCheckLayers(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
}

namespace {

// ---- Configuration file -------------------------------------------------------

// Creates the configuration file with its default content when nothing is at
// its path. A file that is there but cannot be read is left alone (reading it
// reports it). When the file cannot be written, start-up goes on with the
// default content; returns that content then, null otherwise.
const char* createMissingConfig() {
  if (file_exists(kConfigFileName) || pathIsTaken(kConfigFileName)) return nullptr;
  std::string error;
  if (writeConfigFile(kConfigFileName, defaultConfigContent(), &error)) {
    showMessage(
        "morlaTessix could not find the required file \"morlaTessixConfig.json\".\n"
        "and generated one for you.");
    return nullptr;
  }
  std::printf("Could not create %s: %s\n", kConfigFileName, error.c_str());
  char text[512];
  std::snprintf(text, sizeof text,
                "morlaTessix could not find the required file \"morlaTessixConfig.json\"\n"
                "and could not create one in the working directory: %s.\n"
                "It goes on with the default mission.",
                error.c_str());
  showAlert(text);
  return defaultConfigContent();
}

// Reads the configuration (the file, or `fallback` when the file could not be
// created) into _missionPackage. False, after the message, when it gives no
// usable mission path.
bool readConfig(const char* fallback) {
  std::printf("Loading configuration\n");
  char* buffer = fallback ? strdup(fallback) : bufferFromFile("./morlaTessixConfig.json");
  ConfigStatus status;
  if (buffer) {
    std::printf("Success\n");
    // The document _missionPackage points into, kept until the next read.
    static cJSON* held = nullptr;
    cJSON* document = nullptr;
    status = parseConfigText(buffer, &document, &_missionPackage);
    if (document) {
      cJSON_Delete(held);
      held = document;
    }
    if (status == ConfigStatus::Ok) std::printf("mission: %s\n", _missionPackage->valuestring);
  } else {
    status = unreadConfigStatus(kConfigFileName);
    if (status == ConfigStatus::Empty) std::printf("File is empty\n");
  }
  std::free(buffer);
  if (status == ConfigStatus::Ok) return true;
  std::printf("%s\n", configProblemMessage(status));
  showAlert(configProblemMessage(status));
  return false;
}

// ---- After the mission load -----------------------------------------------------

// The mission's first instrument camera becomes current, framed on the
// working shape (distance 2 R, scroll step R / 10 with R its bounding
// radius). A mission without instruments keeps the free-view camera; a
// package that could not be loaded (its loader said why) leaves no shape to
// frame, and the camera keeps its framing: the window still opens so that
// another mission can be chosen.
void chooseFirstCamera() {
  if (_nbCamerasLoaded > 0 && _cameras[0] != nullptr) {
    _camera = _cameras[0];
  } else {
    std::printf("The mission has no instrument camera: the free view camera stays current.\n");
  }
  double r = _shape.boundingRadius;
  if (r > 0) {
    _camera->setDistance(2 * r);
    _camera->setScrollSensivity(r / 10);
  }
  std::printf("Current camera: %s\n", _camera->displayName);
}

// The window takes the first camera's aspect below its menu bar (a square
// view without instrument camera), so that the first time set shows that
// camera's whole field. Before the window is shown it is centred on the
// screen; once shown it keeps its place, moved up when it would reach below
// the screen.
void fitWindowToCamera() {
  const TrackBallCamera* first = _nbCamerasLoaded > 0 ? _cameras[0] : nullptr;
  const int w = _morlaTessixWindow->w();
  const int h = windowHeightForCamera(w, first ? first->imWidth : 0, first ? first->imHeight : 0);
  int y = (Fl::h() - h) / 2;
  if (_morlaTessixWindow->shown()) {
    y = _morlaTessixWindow->y();
    if (y + h > Fl::h()) y = Fl::h() - h;
  }
  if (y < 0) y = 0;
  _morlaTessixWindow->resize(_morlaTessixWindow->x(), y, w, h);
}

}  // namespace

void frameLoadedMission() {
  chooseFirstCamera();
  fitWindowToCamera();
}

namespace {

void setSceneAfterLoad() {
  _X = vect{1, 0, 0};
  _Y = vect{0, 1, 0};
  _Z = vect{0, 0, 1};
  _movie.playing = 0;
  _movie.controlsOpen = 0;
  _shiftShape = vect{0, 0, 0};
  if (_shape.hasVertexColor != 0) _useVertexColor = true;
}

// The file names of the draped images: one buffer of 256 characters per
// texture, released by "File/Exit".
void allocateTextureFiles() {
  _textureFiles = static_cast<char**>(std::calloc(MAX_TEXTURES, sizeof(char*)));
  for (int i = 0; i < MAX_TEXTURES; ++i) _textureFiles[i] = static_cast<char*>(std::calloc(256, 1));
}

// Texture names belong to the GL context current when they are requested:
// the view's, which exists once the window is shown.
void requestTextureNames() {
  _GL_Box->make_current();
  glGenTextures(MAX_TEXTURES, _allTextures);
}

// True when `path` is a regular file that can be opened for reading.
bool isReadableFile(const char* path) {
  struct stat st;
  return file_exists(path) && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int startMorlaTessix(int argc, char** argv) {
  // The toolkit's default reaction to an error ends the process: it reports
  // and goes on from the very first call, whatever the first call is (a
  // sequence's times on a mission without kernels, a console command).
  spiceErrorSettings();
  // A write past the file size limit fails with its error and is reported
  // like a full disk, instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  if (isDebugArgument(argc, argv)) openDebugConsole();
  setGlobalDefaults();
  std::printf("Compiled with SPICE version %s\n", tkvrsn_c("TOOLKIT"));

  static char title[256];
  std::snprintf(title, sizeof title, "%s", kWindowTitle);
  buildMainWindow(title);

  const char* fallback = createMissingConfig();
  if (!readConfig(fallback)) return 1;

  const char* missionPath = _missionPackage->valuestring;
  if (!isReadableFile(missionPath)) {
    std::printf("No mission file. Many functionalities will not be available.\n");
    showMessage("No mission file. Please check your installation.\n");
    return 1;
  }
  std::printf("Configuration file morlaTessixConfig.json found.\n\n");
  loadMissionPackage(missionPath);
  frameLoadedMission();
  setSceneAfterLoad();
  console_init();

  _frameCount = 0;
  _fps = 0;
  Fl::add_timeout(0.25, cb_resetFrameCount, nullptr);
  allocateTextureFiles();

  // The first frame colours the shapes (with their shadows): nothing is
  // drawn before it.
  checkEvents();

  _morlaTessixWindow->show();
  requestTextureNames();
  // Quitting hides every window (see exits.cpp), which releases the GL
  // contexts and their drawing threads; the main loop then returns.
  return Fl::run();
}
