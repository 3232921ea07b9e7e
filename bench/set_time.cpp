// Start-up colouring and "View/Set time " as the user feels them, in one
// process with the program's own view (an 800 x 800 window) and wiring:
// - start-up: from the shown window to the end of its first frame, which
//   colours the shapes (with the Sun shadows) and draws them;
// - Set time: from the answer of the time dialog to the end of the new
//   frame (the scene computed, coloured, drawn), seven times at times that
//   alternate;
// - a key at rest (an arrow key, handled by the view) to the end of the
//   frame that shows it, beside a frame the program asks for alone.
// - the renderer's floor: a sphere of as many facets drawn in an 800 x 800
//   window with one glDrawArrays of every corner (float positions, byte
//   colours, depth test on, nothing culled), its frames taken between the
//   program's, and the frame alone and Set time as multiples of it. Every
//   frame, the program's and the floor's, ends when the GL has finished it.
// Each figure is the median wall time and the process's processor time, with
// the number of recolourings; the goals are printed beside them (demo:
// under 0.1 s; 3 M facets: under 1.0 s, both on an idle machine), with the
// load average before and after (the machine may be shared).
//
// Run in a working directory that holds the mission package:
//   bench_set_time MISSION_JSON TIME1 TIME2 [GOAL_SECONDS]
// bench/rest_cpu.sh prepares the demo and the demo with a 3 M-facet comet.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/gl.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/global_defaults.h"
#include "app/layer_wiring.h"
#include "bench_support.h"
#include "render/opengl_box.h"
#include "render/render_globals.h"
#include "render/update_colors.h"
#include "scene/camera.h"
#include "scene/mission_load.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "scene/set_time.h"
#include "scene/shape_hierarchy.h"

namespace {

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Counts the view's frames. The GL is made to finish the frame first, as the
// floor's frame does: a software renderer rasterises what it was given when
// it is flushed, so a frame's end without it would leave that work out.
int frames = 0;
void countFrame(OpenGL_Box*) {
  glFinish();
  ++frames;
}

// Runs the event loop until the view has drawn a frame more than `before`.
void waitForFrame(int before) {
  while (frames <= before) Fl::wait(0.001);
}

const char* answer = nullptr;
const char* answerTime(const char*, const char*) { return answer; }

struct measure {
  double wall, cpu;
  unsigned long colourings;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int floorFacets = 0;  // the floor sphere's facets
const int kRuns = 7;  // Set time runs, and frames alone and keys

// ---- The renderer's floor -----------------------------------------------------
// A UV sphere of about `facets` facets drawn as the cheapest frame of that
// many facets can be: one glDrawArrays of every corner, float positions, byte
// colours, depth test on, nothing culled, in the benchmarks' 800 x 800 window
// (which finishes each frame), shown beside the view so that its frames can be
// taken between the program's, under the same load.
std::vector<float> floorPos;
std::vector<unsigned char> floorCol;
int floorFrames = 0;

void drawFloor() {
  glViewport(0, 0, 800, 800);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1.1, 1.1, -1.1, 1.1, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(-70, 1, 0, 0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, floorPos.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, floorCol.data());
  glDrawArrays(GL_TRIANGLES, 0, (GLsizei)(floorPos.size() / 3));
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  ++floorFrames;
}

// The floor's corners and colours, and its window shown.
bench::BenchWindow* makeFloor(int facets) {
  bench::benchShape sphere;
  bench::buildUvSphere(&sphere, std::max(2, (int)std::lround(std::sqrt(facets / 4.0))));
  floorPos.reserve(sphere.facets.size() * 9);
  floorCol.reserve(sphere.facets.size() * 12);
  for (const facet& f : sphere.facets)
    for (int k = 0; k < 3; ++k) {
      const vect p = sphere.v[(size_t)f.vertexIndices[k]];
      floorPos.insert(floorPos.end(), {p.x, p.y, p.z});
      const unsigned char shade = (unsigned char)(64 + 191 * (0.5 + 0.5 * p.x));
      floorCol.insert(floorCol.end(), {shade, shade, (unsigned char)(255 - shade), 255});
    }
  floorFacets = (int)sphere.facets.size();
  bench::BenchWindow* w = bench::window();
  w->fn = drawFloor;
  return w;
}

// One frame of the floor asked for alone, as the view's are (a redraw, then
// the event loop until it is drawn).
double floorFrameSeconds(bench::BenchWindow* w) {
  Fl::wait(0.05);
  const int before = floorFrames;
  const double w0 = wallSeconds();
  w->redraw();
  while (floorFrames <= before) Fl::wait(0.001);
  return wallSeconds() - w0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s MISSION_JSON TIME1 TIME2 [GOAL_SECONDS]\n", argv[0]);
    return 2;
  }
  const double goal = argc > 4 ? std::atof(argv[4]) : 0;
  std::printf("load average before: %s\n", bench::loadAverage().c_str());
  std::fflush(stdout);

  setGlobalDefaults();
  Fl_Double_Window* window = new Fl_Double_Window(0, 0, 800, 820, "bench set time");
  _mb = new Fl_Menu_Bar(0, 0, 800, 20);  // the mission's submenus go there
  OpenGL_Box* box = new OpenGL_Box(0, 20, 800, 800);
  window->resizable(box);
  window->end();
  _GL_Box = box;
  _morlaTessixWindow = window;
  connectLayers();  // as start-up wires the program
  _viewHooks.frameEnd = countFrame;

  // The program's trace goes to /dev/null during the runs.
  std::fflush(stdout);
  const int savedStdout = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
  loadMissionPackage(argv[1]);
  const bool loaded = _isMissionLoaded && _nbCamerasLoaded > 0;
  if (loaded) _camera = _cameras[0];

  const unsigned long c0 = _colorGeneration;
  double w0 = wallSeconds(), p0 = bench::processCpuSeconds();
  window->show();
  waitForFrame(0);
  measure startup{wallSeconds() - w0, bench::processCpuSeconds() - p0, _colorGeneration - c0};

  // The objects' ray-casting hierarchies are built on threads of their own
  // from the mission's load on; the runs below start once they are ready,
  // as for a user who sets the time a few seconds after the first frame.
  for (int i = 0; i < _nbMissionObjects && loaded; ++i) shapeHierarchy(_missionObjects[i].shape);

  // The floor, in the same run and between the program's frames, so that
  // both meet the same load: a frame alone within 0.75 of it and Set time
  // within 1.5 of it are the goals for a large shape.
  int facets = 0;
  for (int i = 0; i < _nbMissionObjects; ++i) facets += _missionObjects[i].shape.nbFacets;
  bench::BenchWindow* floorView = loaded ? makeFloor(facets) : nullptr;
  std::vector<double> floorWalls;
  if (floorView) floorFrameSeconds(floorView);  // the first frame warms up

  std::vector<double> walls, cpus;
  unsigned long colourings = 0;
  _sceneDialogs.input = answerTime;
  for (int k = 0; k < kRuns && loaded; ++k) {
    floorWalls.push_back(floorFrameSeconds(floorView));
    answer = argv[2 + k % 2];
    Fl::wait(0.05);
    const int before = frames;
    const unsigned long g = _colorGeneration;
    w0 = wallSeconds();
    p0 = bench::processCpuSeconds();
    cb_setTime(nullptr, nullptr);
    waitForFrame(before);
    walls.push_back(wallSeconds() - w0);
    cpus.push_back(bench::processCpuSeconds() - p0);
    colourings = std::max(colourings, _colorGeneration - g);
  }

  // A key at rest (an arrow pans the camera view) to the end of its frame,
  // beside a frame asked for by the program alone.
  std::vector<double> keyWalls, frameWalls;
  for (int k = 0; k < kRuns && loaded; ++k) {
    floorWalls.push_back(floorFrameSeconds(floorView));
    Fl::wait(0.05);
    int before = frames;
    w0 = wallSeconds();
    box->redraw();
    waitForFrame(before);
    frameWalls.push_back(wallSeconds() - w0);
    Fl::wait(0.05);
    before = frames;
    w0 = wallSeconds();
    Fl::focus(box);
    Fl::e_keysym = k % 2 ? FL_Left : FL_Right;
    Fl::handle(FL_KEYDOWN, window);
    waitForFrame(before);
    keyWalls.push_back(wallSeconds() - w0);
  }
  std::fflush(stdout);
  dup2(savedStdout, 1);
  close(savedStdout);
  if (!loaded) {
    std::fprintf(stderr, "the mission did not load\n");
    return 1;
  }
  std::printf("mission %s: %d facets in %d objects\n", argv[1], facets, _nbMissionObjects);
  std::printf("start-up, first frame: %.3f s wall, %.3f s cpu, %lu recolouring(s) (goal: one)\n",
              startup.wall, startup.cpu, startup.colourings);
  std::printf(
      "Set time to the new frame: median %.3f s wall, %.3f s cpu over %zu runs, at most "
      "%lu recolouring(s) (goal: one",
      median(walls), median(cpus), walls.size(), colourings);
  if (goal > 0) std::printf("; under %.2f s on an idle machine", goal);
  std::printf(
      ")\nkey at rest to the end of its frame: median %.3f s; a frame alone: median %.3f s "
      "(goal: within one frame's drawing time)\n",
      median(keyWalls), median(frameWalls));
  const double floor = median(floorWalls);
  std::printf(
      "renderer's floor (%d facets, one glDrawArrays, nothing culled): median %.3f s over "
      "%zu frames taken between the program's; a frame alone %.2fx of it (goal: 0.75x), Set "
      "time %.2fx (goal: 1.5x)\n",
      floorFacets, floor, floorWalls.size(), median(frameWalls) / floor, median(walls) / floor);
  std::printf("load average after: %s\n", bench::loadAverage().c_str());
  return 0;
}
