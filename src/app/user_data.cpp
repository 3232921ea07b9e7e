// User data files: reading, checking and applying their lines; exports.
#include "app/user_data.h"

#include <FL/fl_ask.H>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "geometry/atomic_file.h"
#include "geometry/direction_index.h"
#include "geometry/helpers.h"
#include "geometry/shapes.h"
#include "render/colors.h"
#include "render/render_globals.h"
#include "render/update_colors.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"


char** _markers_data = nullptr;

const char* markerLabel(int k) {
  if (k < 0 || k >= _nbMarkers || !_markers_data) return nullptr;
  return _markers_data[k];
}

// ---- Reading lines ---------------------------------------------------------
namespace {

// No line of a user data file is longer (a line holds a few numbers and a
// label of at most 255 characters).
constexpr size_t kMaxLineLength = 4096;

// One line without its "\n" or "\r\n", cut at kMaxLineLength. False at the
// end.
bool readLine(FILE* f, std::string& line) {
  line.clear();
  char buf[512];
  bool any = false;
  while (fgets(buf, sizeof buf, f)) {
    any = true;
    const bool ends = std::strchr(buf, '\n') != nullptr;
    // A line is kept up to kMaxLineLength characters (a longer one fails to
    // parse and is reported); the rest of it is read and dropped.
    if (line.size() < kMaxLineLength) line += buf;
    if (ends) break;
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// Field readers: skip blanks, read one field, advance p. False when absent.
void skipBlanks(const char*& p) {
  while (*p == ' ' || *p == '\t') p++;
}
bool readFloat(const char*& p, float* v) {
  skipBlanks(p);
  char* end;
  float x = strtof(p, &end);
  if (end == p || !std::isfinite(x)) return false;
  p = end;
  *v = x;
  return true;
}
bool readIndex(const char*& p, long* v) {
  skipBlanks(p);
  if (!(*p >= '0' && *p <= '9') && *p != '-' && *p != '+') return false;
  char* end;
  errno = 0;
  long x = strtol(p, &end, 10);
  if (end == p || errno == ERANGE) return false;
  p = end;
  *v = x;
  return true;
}
// The rest of the line after blanks; false when empty. The field before it
// must end at a blank.
bool readRest(const char*& p, std::string* text) {
  if (*p != ' ' && *p != '\t') return false;
  skipBlanks(p);
  if (*p == '\0') return false;
  *text = p;
  return true;
}

enum lineKind { lineOther, lineMarkerC, lineMarkerS, lineFacet, lineGeo };

struct parsedLine {
  lineKind kind = lineOther;
  int number = 0;  // 1-based line number
  float a = 0, b = 0, c = 0, d = 0;
  long index = 0;
  bool hasIndex = false;  // an "f" line whose index was read (in range or not)
  std::string text;
};

lineKind kindOf(const std::string& line) {
  if (line.compare(0, 2, "mc") == 0) return lineMarkerC;
  if (line.compare(0, 2, "ms") == 0) return lineMarkerS;
  if (!line.empty() && line[0] == 'f') return lineFacet;
  if (!line.empty() && line[0] == 'g') return lineGeo;
  return lineOther;
}

// Parses one line of a known kind; on failure *why says what is wrong.
bool parseLine(const std::string& line, int nbFacets, parsedLine* out, const char** why) {
  const char* p = line.c_str();
  out->kind = kindOf(line);
  switch (out->kind) {
    case lineMarkerC:
    case lineMarkerS:
      p += 2;
      if (!readFloat(p, &out->a) || !readFloat(p, &out->b) || !readFloat(p, &out->c)) {
        *why = "a marker needs three numbers";
        return false;
      }
      if (!readRest(p, &out->text)) {
        *why = "the marker has no label";
        return false;
      }
      if (out->text.size() > 255) out->text.resize(255);
      return true;
    case lineFacet:
      p += 1;
      if (!readIndex(p, &out->index)) {
        *why = "no facet index";
        return false;
      }
      out->hasIndex = true;
      if (!readFloat(p, &out->a) || !readFloat(p, &out->b) || !readFloat(p, &out->c)) {
        *why = "a facet line needs an index and three colour numbers";
        return false;
      }
      if (!readRest(p, &out->text)) {
        *why = "the facet line has no text";
        return false;
      }
      if (out->index < 0 || out->index >= nbFacets) {
        *why = "facet index out of range";
        return false;
      }
      if (out->text.size() > 254) out->text.resize(254);
      return true;
    case lineGeo:
      p += 1;
      if (!readFloat(p, &out->a) || !readFloat(p, &out->b) || !readFloat(p, &out->c) ||
          !readFloat(p, &out->d)) {
        *why = "a geographic line needs four numbers";
        return false;
      }
      return true;
    default:
      return true;
  }
}

// The value of a facet text: its first token when the text begins with a
// decimal digit and the number is finite.
bool textValue(const std::string& text, float* v) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  double x = atof(text.c_str());
  if (!std::isfinite((float)x)) return false;
  *v = (float)x;
  return true;
}

void widen(bool& has, float& lo, float& hi, float v) {
  if (!has) {
    lo = hi = v;
    has = true;
  } else {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
}

}  // namespace

// ---- Loading ---------------------------------------------------------------
bool applyUserData(const char* path, shapeModel* shape, markerList markers, int colormap,
                   float* low, float* high, userDataSummary* summary) {
  userDataSummary result;
  printf("Loading data from %s\n", path);
  std::string why;
  FILE* f = openRegularFile(path, kTextFileMaxBytes, &why);
  if (!f) {
    printf("%s\n", why.c_str());
    // A missing file is only traced (as always); one that exists but is no
    // readable data file (a folder, a device, too large) is told.
    if (errno != ENOENT) showAlert(why.c_str());
    return false;
  }

  // Read and check every line first; bad lines are reported and left out.
  const int N = shape->nbFacets > 0 ? shape->nbFacets : 0;
  std::vector<parsedLine> lines;
  std::vector<std::string> reasons;
  std::string line;
  int number = 0;
  while (readLine(f, line)) {
    number++;
    if (kindOf(line) == lineOther) continue;
    parsedLine pl;
    const char* why = "";
    if (!parseLine(line, N, &pl, &why)) {
      char text[512];
      snprintf(text, sizeof text, "%s: line %i skipped: %s", path, number, why);
      printf("%s\n", text);
      reasons.push_back(text);
      // A facet line with an index asks for the data display even when the
      // index is out of range.
      if (pl.hasIndex) result.showsData = true;
      continue;
    }
    pl.number = number;
    lines.push_back(std::move(pl));
  }
  fclose(f);
  result.skipped = (int)reasons.size();

  // Markers, in file order, appended after the existing ones.
  int M = 0;
  for (const parsedLine& pl : lines) M += pl.kind == lineMarkerC || pl.kind == lineMarkerS;
  if (M > 0) {
    int old = *markers.count;
    vect* pos = (vect*)realloc(*markers.positions, sizeof(vect) * (size_t)(old + M));
    if (pos) *markers.positions = pos;
    char** lab = pos ? (char**)realloc(*markers.labels, sizeof(char*) * (size_t)(old + M)) : nullptr;
    if (lab) *markers.labels = lab;
    if (!pos || !lab) {
      reasons.push_back("not enough memory for the markers");
      M = 0;
    }
    int k = old;
    for (const parsedLine& pl : lines) {
      if (M == 0) break;
      if (pl.kind != lineMarkerC && pl.kind != lineMarkerS) continue;
      vect p = pl.kind == lineMarkerC ? vectDefine(pl.a, pl.b, pl.c)
                                      : sph2vect(sphVect{pl.a, pl.b, pl.c});
      char* label = (char*)calloc(256, 1);
      if (!label) break;
      snprintf(label, 256, "%s", pl.text.c_str());
      (*markers.positions)[k] = p;
      (*markers.labels)[k] = label;
      printf("%i: %f %f %f %s\n", k + 1, p.x, p.y, p.z, label);
      k++;
    }
    result.markers = k - old;
    *markers.count = k;
  }

  // Facet lines.
  bool hasFacetRange = false;
  float flo = 0, fhi = 0;
  for (const parsedLine& pl : lines) {
    if (pl.kind != lineFacet) continue;
    facet* fc = shape->facetArray[pl.index];
    fc->dataColor = vectDefine(pl.a, pl.b, pl.c);
    fc->hasData = 1;
    fc->dataText.set(pl.text.c_str());
    float v;
    if (textValue(pl.text, &v)) widen(hasFacetRange, flo, fhi, v);
    result.facetLines++;
  }
  if (hasFacetRange) {
    *low = flo;
    *high = fhi;
    result.hasRange = true;
  }
  if (result.facetLines > 0) {
    printf("Read %i facet data points\n", result.facetLines);
    printf("min: %f, max: %f\n", *low, *high);
  }

  // Geographic lines: their range replaces the facet range.
  bool hasGeoRange = false;
  float glo = 0, ghi = 0;
  for (const parsedLine& pl : lines)
    if (pl.kind == lineGeo) {
      widen(hasGeoRange, glo, ghi, pl.d);
      result.geoLines++;
    }
  if (result.geoLines > 0) {
    *low = glo;
    *high = ghi;
    result.hasRange = true;
    printf("Read %i geo data points\n", result.geoLines);
    printf("min: %f, max: %f\n", *low, *high);
    printf("Assigning data to facets...\n");
    facetDirectionIndex index(*shape, result.geoLines);
    std::vector<int> within;
    const int G = result.geoLines;
    const int tenth = G >= 10 ? G / 10 : 1;
    int done = 0;
    for (const parsedLine& pl : lines) {
      if (pl.kind != lineGeo) continue;
      done++;
      if (done % tenth == 0) printf("    %i%%\n", (int)(100LL * done / G));
      double lat = pl.a * 3.141592 / 180.0, lon = pl.b * 3.141592 / 180.0;
      vect d = vectDefine((float)(std::cos(lat) * std::cos(lon)),
                          (float)(std::cos(lat) * std::sin(lon)), (float)std::sin(lat));
      rgbColor c = cmap2rgb(colormap, pl.d, *low, *high);
      vect colour = vectDefine((float)(c.r / 255.0), (float)(c.g / 255.0), (float)(c.b / 255.0));
      char text[64];
      snprintf(text, sizeof text, "%f", pl.d);
      auto paint = [&](int fi) {
        facet* fc = shape->facetArray[fi];
        fc->dataColor = colour;
        fc->dataText.set(text);
        fc->hasData = 1;
      };
      if (pl.c == 0.0f) {
        int hit = index.outermostFacetHit(d);
        if (hit >= 0) paint(hit);
      } else {
        index.facetsWithin(d, pl.c, within);
        for (int fi : within) paint(fi);
      }
    }
  }

  if (result.facetLines > 0 || result.geoLines > 0) {
    result.showsData = true;
    int D = 0;
    for (int i = 0; i < N; i++) D += shape->facetArray[i]->hasData != 0;
    result.facetsWithData = D;
    printf("%i facets out of %i carry data (%.2f%%)\n", D, N, N > 0 ? 100.0 * D / N : 0.0);
  }

  if (!reasons.empty()) {
    std::string text = std::to_string(reasons.size()) + " line(s) of " + path + " skipped:";
    for (size_t i = 0; i < reasons.size() && i < 5; i++) text += "\n" + reasons[i];
    if (reasons.size() > 5) text += "\n...";
    showAlert(text.c_str());
  }
  fflush(stdout);
  if (summary) *summary = result;
  return true;
}

// ---- Exports -----------------------------------------------------------------
namespace {

// The alert for a file that could not be written (it is left as it was);
// always false.
bool reportUnwritten(const AtomicFile& out) {
  std::string text = "Cannot write " + out.error();
  std::printf("%s\n", text.c_str());
  showAlert(text.c_str());
  return false;
}

}  // namespace

bool exportShapeData(const char* path, const shapeModel& shape) {
  printf("Saving data to %s\n", path);
  AtomicFile out(path);
  FILE* f = out.file();
  if (!f) return reportUnwritten(out);
  fprintf(f, "#f facet_id RED_[0.0-1.0] GREEN_[0.0-1.0] BLUE_[0.0-1.0] data_value facet_area\n");
  for (int i = 0; i < shape.nbFacets; i++) {
    const facet* fc = shape.facetArray[i];
    if (!fc->hasData) continue;
    const char* text = fc->dataText.c_str();
    fprintf(f, "f %i %f %f %f %s %g\n", i, fc->dataColor.x, fc->dataColor.y, fc->dataColor.z,
            text[0] ? text : "-", fc->facetArea);
  }
  return out.commit() || reportUnwritten(out);
}

bool exportSelectedSurface(shapeModel* shape, const char* name) {
  int count = 0;
  for (int i = 0; i < shape->nbFacets; i++) count += shape->facetArray[i]->isSelected != 0;
  shape->nbSelected = count;
  if (count == 0) {
    showAlert("You must select at least one facet with the area tool");
    return false;
  }
  std::string path = std::string(name) + ".obj";
  AtomicFile out(path);
  FILE* f = out.file();
  if (!f) return reportUnwritten(out);
  fprintf(f, "# surface extracted with morlaTessix\n# Tormequist - ZVK\n");
  for (int v = 0; v < shape->nbVertices; v++)
    fprintf(f, "v %f %f %f\n", shape->vertexArray[v].x, shape->vertexArray[v].y,
            shape->vertexArray[v].z);
  for (int i = 0; i < shape->nbFacets; i++) {
    const facet* fc = shape->facetArray[i];
    if (fc->isSelected)
      fprintf(f, "f %i %i %i\n", fc->vertexIndices[0] + 1, fc->vertexIndices[1] + 1,
              fc->vertexIndices[2] + 1);
  }
  return out.commit() || reportUnwritten(out);
}

// ---- The operations of the menus and the console -----------------------------
namespace {

// The shape of the active mission object, or null when there is none.
shapeModel* activeShape() {
  if (_currentActiveObject < 0 || _currentActiveObject >= _nbMissionObjects ||
      _currentActiveObject >= MAX_MISSION_OBJECTS)
    return nullptr;
  shapeModel* s = &_missionObjects[_currentActiveObject].shape;
  return isShapeLoaded(*s) ? s : nullptr;
}

}  // namespace

void loadData(const char* path) {
  shapeModel* shape = activeShape();
  if (!shape) {
    showAlert("Load a mission before loading user data.");
    return;
  }
  userDataSummary summary;
  if (!applyUserData(path, shape, markerList{&_markers, &_markers_data, &_nbMarkers},
                     _currentColormap, &_lowBoundary, &_highBoundary, &summary))
    return;
  if (summary.markers > 0) _showMarkers = true;
  if (summary.showsData) {
    _showUserData = true;
    updateColors();
  }
}

bool exportData(const char* path) {
  shapeModel* shape = activeShape();
  return shape && exportShapeData(path, *shape);
}

void clearMarkers() {
  for (int i = 0; i < _nbMarkers; i++)
    if (_markers_data) free(_markers_data[i]);
  free(_markers_data);
  free(_markers);
  _markers_data = nullptr;
  _markers = nullptr;
  _nbMarkers = 0;
}

void clearFacetMarks(bool outlines) {
  for (int k = 0; k < _nbMissionObjects && k < MAX_MISSION_OBJECTS; k++) {
    const shapeModel& s = _missionObjects[k].shape;
    for (int i = 0; i < s.nbFacets && s.facetArray; i++) {
      s.facetArray[i]->hasData = 0;
      if (outlines) s.facetArray[i]->hasOutline = false;
    }
  }
  // The frames ask again whether any outline is left (they stop looking).
  if (outlines) ++_outlineGeneration;
}

void cb_exportSelectedSurface(Fl_Widget*, void*) {
  int count = 0;
  for (int i = 0; i < _shape.nbFacets; i++) count += _shape.facetArray[i]->isSelected != 0;
  _shape.nbSelected = count;
  if (count == 0) {
    showAlert("You must select at least one facet with the area tool");
    return;
  }
  const char* name =
      showInput("Enter file name without extension\n(surface will be saved as OBJ)", "");
  if (!name || !name[0]) return;
  std::string saved = name;  // the dialog's buffer is reused by the next dialog
  if (exportSelectedSurface(&_shape, saved.c_str())) {
    const std::string text = "surface saved as " + saved + ".obj";
    showMessage(text.c_str());
  }
}
