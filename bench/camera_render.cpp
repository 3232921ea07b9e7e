// Camera-view render: 1024 x 1024 rays into a shape of about one million
// facets (the 67P model, each facet cut into 16), through the facet BVH, and
// the same rays through Embree when it is installed; the hierarchy's build
// beside Embree's scene build over the same triangles. A few rays of the
// plain scan of every facet give its cost per ray for comparison. After the
// report a table gives ours / Embree's wall time for the build (goal: at most
// 1.5) and the render (goal: at most 3).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "geometry/facet_bvh.h"
#include "geometry/parallel.h"
#include "geometry/shapes.h"
#include "geometry/vectors.h"
#include "scene/camera_render.h"

#ifdef MT_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

namespace {

struct Mesh {
  std::vector<vect> vertices;
  std::vector<int> indices;
  std::vector<vect> normals;
  int facets() const { return (int)normals.size(); }
};

// A real shape through the project's reader, as plain arrays.
bool readShape(const char* path, Mesh& m) {
  shapeModel s = loadShape(path);
  if (!isShapeLoaded(s)) return false;
  m.vertices.assign(s.vertexArray, s.vertexArray + s.nbVertices);
  for (int f = 0; f < s.nbFacets; ++f)
    m.indices.insert(m.indices.end(), s.facetArray[f]->vertexIndices, s.facetArray[f]->vertexIndices + 3);
  freeShape(&s);
  return true;
}

// Cuts every facet into four (edge midpoints); corner order kept.
void subdivide(Mesh& m) {
  std::vector<int> out;
  out.reserve(m.indices.size() * 4);
  for (size_t f = 0; f < m.indices.size() / 3; ++f) {
    int a = m.indices[3 * f], b = m.indices[3 * f + 1], c = m.indices[3 * f + 2];
    auto mid = [&](int i, int j) {
      m.vertices.push_back(vectMult(vectAdd(m.vertices[(size_t)i], m.vertices[(size_t)j]), 0.5f));
      return (int)m.vertices.size() - 1;
    };
    int ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
    out.insert(out.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
  }
  m.indices.swap(out);
}

void addNormals(Mesh& m) {
  m.normals.resize(m.indices.size() / 3);
  for (size_t f = 0; f < m.normals.size(); ++f) {
    vect p0 = m.vertices[(size_t)m.indices[3 * f]], p1 = m.vertices[(size_t)m.indices[3 * f + 1]],
         p2 = m.vertices[(size_t)m.indices[3 * f + 2]];
    m.normals[f] = normalize(cross(vectSubtract(p1, p0), vectSubtract(p2, p0)));
  }
}

struct Scene {
  Mesh mesh;
  FacetBvh bvh;
  CameraRenderInput cam;
  std::vector<vect> rays;  // the rays of the render, row after row
  bool ok = false;
};

// The shape seen from 3 km, the detector framing about 1.5 times its width.
Scene& scene() {
  static Scene s;
  static bool made = false;
  if (made) return s;
  made = true;
  if (!readShape(MT_SOURCE_DIR "/tests/data/shapes/67P_lowres.obj", s.mesh)) return s;
  subdivide(s.mesh);
  subdivide(s.mesh);
  addNormals(s.mesh);
  s.bvh.build(s.mesh.vertices.data(), (int)s.mesh.vertices.size(), s.mesh.indices.data(),
              s.mesh.normals.data(), s.mesh.facets());
  CameraRenderInput& c = s.cam;
  c.imWidth = c.imHeight = 1024;
  c.IFOV = 0.0006f;
  c.camBoresight = vectDefine(0, 0, 1);
  c.camUp = vectDefine(0, 1, 0);
  c.camRight = vectDefine(1, 0, 0);
  // Camera frame -> body: camera z (boresight) along -origin direction.
  vect eye = vectMult(normalize(vectDefine(0.6f, -0.7f, 0.4f)), 3.0f);
  vect z = normalize(vectMult(eye, -1));
  vect x = normalize(cross(vectDefine(0, 0, 1), z));
  vect y = cross(z, x);
  float m[3][3] = {{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c.cameraToBody[i][j] = m[i][j];
  c.origin = eye;
  c.sun = normalize(vectDefine(1, 0.2f, 0.3f));
  for (int row = 0; row < c.imHeight; ++row)
    for (int column = 0; column < c.imWidth; ++column) s.rays.push_back(renderPixelRay(c, row, column));
  s.ok = true;
  return s;
}

void BM_BuildFacetBvh(benchmark::State& state) {
  Scene& s = scene();
  if (!s.ok) return state.SkipWithError("shape not found");
  for (auto _ : state) {
    FacetBvh b;
    b.build(s.mesh.vertices.data(), (int)s.mesh.vertices.size(), s.mesh.indices.data(),
            s.mesh.normals.data(), s.mesh.facets());
    benchmark::DoNotOptimize(b.facetCount());
  }
  state.counters["facets"] = s.mesh.facets();
}
BENCHMARK(BM_BuildFacetBvh)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The whole render as renderToFITS runs it (threads over rows).
void BM_RenderBvh(benchmark::State& state) {
  Scene& s = scene();
  if (!s.ok) return state.SkipWithError("shape not found");
  std::vector<float> image((size_t)s.cam.imWidth * (size_t)s.cam.imHeight);
  for (auto _ : state) renderCameraImage(s.cam, s.bvh, s.mesh.normals.data(), image.data());
  size_t lit = 0;
  for (float v : image) lit += v != 0;
  state.counters["pixels_hit"] = (double)lit;
  state.counters["facets"] = s.mesh.facets();
}
BENCHMARK(BM_RenderBvh)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One thread, the same rays (made beforehand): the cost of the hierarchy
// alone, a figure that other work on the machine disturbs less.
void BM_RenderBvhOneThread(benchmark::State& state) {
  Scene& s = scene();
  if (!s.ok) return state.SkipWithError("shape not found");
  std::vector<float> image(s.rays.size());
  for (auto _ : state) {
    for (size_t i = 0; i < s.rays.size(); ++i) {
      int f = s.bvh.nearestHit(s.cam.origin, s.rays[i], nullptr);
      image[i] = f >= 0 ? dot(s.mesh.normals[(size_t)f], s.cam.sun) : 0.0f;
    }
  }
}
BENCHMARK(BM_RenderBvhOneThread)->Unit(benchmark::kMillisecond)->Iterations(2);

// The plain scan of every facet, for a few rays of the middle row.
void BM_ScanPerRay(benchmark::State& state) {
  Scene& s = scene();
  if (!s.ok) return state.SkipWithError("shape not found");
  const Mesh& m = s.mesh;
  int column = 0;
  for (auto _ : state) {
    vect ray = renderPixelRay(s.cam, 512, 384 + (column++ % 256));
    int kept = -1;
    float keptDist = 0;
    for (int f = 0; f < m.facets(); ++f) {
      rayHit h = testIntersection(s.cam.origin, ray, m.vertices[(size_t)m.indices[3 * f]],
                                  m.vertices[(size_t)m.indices[3 * f + 1]],
                                  m.vertices[(size_t)m.indices[3 * f + 2]], m.normals[(size_t)f]);
      if (!h.hit) continue;
      float d = norm(vectSubtract(h.point, s.cam.origin));
      if (kept < 0 || d < keptDist) {
        kept = f;
        keptDist = d;
      }
    }
    benchmark::DoNotOptimize(kept);
  }
}
BENCHMARK(BM_ScanPerRay)->Unit(benchmark::kMillisecond)->Iterations(8);

#ifdef MT_HAVE_EMBREE
// An Embree scene of the mesh's triangles, committed (built).
RTCScene embreeScene(RTCDevice device, const Mesh& m) {
  RTCScene es = rtcNewScene(device);
  RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
  float* vb = (float*)rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                              3 * sizeof(float), m.vertices.size());
  unsigned* ib = (unsigned*)rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                    3 * sizeof(unsigned), (size_t)m.facets());
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    vb[3 * i] = m.vertices[i].x;
    vb[3 * i + 1] = m.vertices[i].y;
    vb[3 * i + 2] = m.vertices[i].z;
  }
  for (size_t i = 0; i < m.indices.size(); ++i) ib[i] = (unsigned)m.indices[i];
  rtcCommitGeometry(g);
  rtcAttachGeometry(es, g);
  rtcReleaseGeometry(g);
  rtcCommitScene(es);
  return es;
}

// Embree's build of the same triangles (its default quality, all threads).
void BM_BuildEmbree(benchmark::State& state) {
  Scene& s = scene();
  if (!s.ok) return state.SkipWithError("shape not found");
  RTCDevice device = rtcNewDevice(nullptr);
  for (auto _ : state) rtcReleaseScene(embreeScene(device, s.mesh));
  rtcReleaseDevice(device);
}
BENCHMARK(BM_BuildEmbree)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same rays through Embree (closest hit, no back-face rule), over the
// same number of threads.
void BM_RenderEmbree(benchmark::State& state) {
  const bool oneThread = state.range(0) == 1;
  Scene& s = scene();
  if (!s.ok) return state.SkipWithError("shape not found");
  const Mesh& m = s.mesh;
  RTCDevice device = rtcNewDevice(nullptr);
  RTCScene es = embreeScene(device, m);

  const CameraRenderInput& c = s.cam;
  std::vector<float> image((size_t)c.imWidth * (size_t)c.imHeight);
  for (auto _ : state) {
    std::atomic<int> next{0};
    auto work = [&]() {
      RTCIntersectContext ctx;
      rtcInitIntersectContext(&ctx);
      for (int row; (row = next.fetch_add(1)) < c.imHeight;) {
        for (int column = 0; column < c.imWidth; ++column) {
          vect ray = s.rays[(size_t)row * (size_t)c.imWidth + (size_t)column];
          RTCRayHit rh;
          rh.ray.org_x = c.origin.x;
          rh.ray.org_y = c.origin.y;
          rh.ray.org_z = c.origin.z;
          rh.ray.dir_x = ray.x;
          rh.ray.dir_y = ray.y;
          rh.ray.dir_z = ray.z;
          rh.ray.tnear = 0;
          rh.ray.tfar = INFINITY;
          rh.ray.mask = 0xffffffffu;
          rh.ray.flags = 0;
          rh.ray.time = 0;
          rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
          rtcIntersect1(es, &ctx, &rh);
          image[(size_t)row * (size_t)c.imWidth + (size_t)column] =
              rh.hit.geomID == RTC_INVALID_GEOMETRY_ID ? 0.0f : dot(m.normals[rh.hit.primID], c.sun);
        }
      }
    };
    unsigned threads = oneThread ? 1 : (unsigned)workerCount();
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
  }
  size_t lit = 0;
  for (float v : image) lit += v != 0;
  state.counters["pixels_hit"] = (double)lit;
  rtcReleaseScene(es);
  rtcReleaseDevice(device);
}
BENCHMARK(BM_RenderEmbree)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RenderEmbree)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
#endif

// The console report, keeping each run's wall time per iteration (ms).
class timesReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred) ms[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  timesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nOurs against Embree in this run (wall time; load average %s)\n",
              bench::loadAverage().c_str());
  std::printf("%-28s %10s %10s %8s %6s\n", "", "ours ms", "Embree ms", "ratio", "goal");
  const struct {
    const char* what;
    const char* ours;
    const char* embree;
    double goal;
  } rows[] = {{"build", "BM_BuildFacetBvh/iterations:3/real_time", "BM_BuildEmbree/iterations:3/real_time", 1.5},
              {"render, all threads", "BM_RenderBvh/iterations:3/real_time",
               "BM_RenderEmbree/8/iterations:3/real_time", 3},
              {"render, one thread", "BM_RenderBvhOneThread/iterations:2",
               "BM_RenderEmbree/1/iterations:2", 3}};
  for (const auto& r : rows) {
    auto o = reporter.ms.find(r.ours), e = reporter.ms.find(r.embree);
    if (o == reporter.ms.end() || e == reporter.ms.end()) {
      std::printf("%-28s %s\n", r.what, "not run here (filtered out, or no Embree: libembree-dev is optional)");
      continue;
    }
    std::printf("%-28s %10.1f %10.1f %7.2fx %5.1fx\n", r.what, o->second, e->second,
                o->second / e->second, r.goal);
  }
  return 0;
}
