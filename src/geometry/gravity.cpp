// Surface gravity of a homogeneous body: the facet sum, spread over threads
// and vector lanes with each point's sum kept in facet order.
#include "geometry/gravity.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "geometry/parallel.h"
#include "geometry/shapes.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// Counts live gravityRunMark objects, so nested marks (a caller's plus gravitySum's own) keep
// gravityIsRunning true until the outermost one ends.
std::atomic<int> runningSums{0};
// 0 means workerCount(); gravitySetThreadCount clamps negatives to 0.
std::atomic<int> threadCountSetting{0};
std::atomic<bool> useWideLanes{true};

// Points are handled in blocks of kBlock, one vector lane each.
constexpr int kBlock = 16;

// Facet data as separate contiguous columns, so the inner loop streams them.
struct sourceColumns {
  // Facet count; gravitySum resizes every column to exactly n entries.
  int n = 0;
  std::vector<float> cx, cy, cz, wx, wy, wz;
};

// The pair term of one facet at one point, in the written order. The vector
// code below performs exactly these IEEE operations lane by lane.
inline void pairTerm(float px, float py, float pz, float cx, float cy, float cz, float wx,
                     float wy, float wz, float& tx, float& ty, float& tz) {
  // d points from the facet centre to the evaluation point; r2 and wd add x and y first, then z,
  // the order the vector lanes repeat.
  float dx = px - cx, dy = py - cy, dz = pz - cz;
  float r2 = dx * dx + dy * dy;
  r2 = r2 + dz * dz;
  float r = std::sqrt(r2);
  float wd = wx * dx + wy * dy;
  wd = wd + wz * dz;
  // r3 is formed as (r*r)*r rather than r2*r, the rounding the vector code repeats; changing one
  // side alone would make the paths disagree.
  float r3 = r * r * r;
  tx = wx / r - dx * wd / r3;
  ty = wy / r - dy * wd / r3;
  tz = wz / r - dz * wd / r3;
}

// Adds the terms of facets [k0, k1) to the accumulators of `count` points
// (px, py, pz). Each lane performs the IEEE operations of pairTerm in the
// same order, so every point's sum is the plain loop's, bit for bit.
#if defined(__SSE2__)
void addRangeSse(const sourceColumns& s, int k0, int k1, const float* px, const float* py,
                 const float* pz, float* gx, float* gy, float* gz) {
  // Two 4-wide registers hold 8 points, so addRange calls this twice per 16-point block, at
  // offsets 0 and 8.
  constexpr int L = 4, V = 2;  // 8 points
  __m128 ax[V], ay[V], az[V], qx[V], qy[V], qz[V];
  for (int v = 0; v < V; v++) {
    qx[v] = _mm_loadu_ps(px + v * L);
    qy[v] = _mm_loadu_ps(py + v * L);
    qz[v] = _mm_loadu_ps(pz + v * L);
    // The accumulators are loaded, not zeroed, so successive ranges (before, own, after) continue
    // one running sum per point.
    ax[v] = _mm_loadu_ps(gx + v * L);
    ay[v] = _mm_loadu_ps(gy + v * L);
    az[v] = _mm_loadu_ps(gz + v * L);
  }
  // Facet k is broadcast to every lane and added before facet k+1, which keeps facet order within
  // each point's sum.
  for (int k = k0; k < k1; k++) {
    const __m128 cx = _mm_set1_ps(s.cx[k]), cy = _mm_set1_ps(s.cy[k]), cz = _mm_set1_ps(s.cz[k]);
    const __m128 wx = _mm_set1_ps(s.wx[k]), wy = _mm_set1_ps(s.wy[k]), wz = _mm_set1_ps(s.wz[k]);
    for (int v = 0; v < V; v++) {
      __m128 dx = _mm_sub_ps(qx[v], cx), dy = _mm_sub_ps(qy[v], cy), dz = _mm_sub_ps(qz[v], cz);
      __m128 r2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
      __m128 r = _mm_sqrt_ps(r2);
      __m128 wd = _mm_add_ps(_mm_add_ps(_mm_mul_ps(wx, dx), _mm_mul_ps(wy, dy)), _mm_mul_ps(wz, dz));
      __m128 r3 = _mm_mul_ps(_mm_mul_ps(r, r), r);
      ax[v] = _mm_add_ps(ax[v], _mm_sub_ps(_mm_div_ps(wx, r), _mm_div_ps(_mm_mul_ps(dx, wd), r3)));
      ay[v] = _mm_add_ps(ay[v], _mm_sub_ps(_mm_div_ps(wy, r), _mm_div_ps(_mm_mul_ps(dy, wd), r3)));
      az[v] = _mm_add_ps(az[v], _mm_sub_ps(_mm_div_ps(wz, r), _mm_div_ps(_mm_mul_ps(dz, wd), r3)));
    }
  }
  for (int v = 0; v < V; v++) {
    _mm_storeu_ps(gx + v * L, ax[v]);
    _mm_storeu_ps(gy + v * L, ay[v]);
    _mm_storeu_ps(gz + v * L, az[v]);
  }
}

// The same with 8-wide registers where the processor has them. No fused
// multiply-add is enabled: each product and sum is rounded on its own.
__attribute__((target("avx"))) void addRangeAvx(const sourceColumns& s, int k0, int k1,
                                                const float* px, const float* py, const float* pz,
                                                float* gx, float* gy, float* gz) {
  // 16 points in two 8-wide registers: one call covers a whole block.
  constexpr int L = 8, V = 2;  // 16 points
  __m256 ax[V], ay[V], az[V], qx[V], qy[V], qz[V];
  for (int v = 0; v < V; v++) {
    qx[v] = _mm256_loadu_ps(px + v * L);
    qy[v] = _mm256_loadu_ps(py + v * L);
    qz[v] = _mm256_loadu_ps(pz + v * L);
    ax[v] = _mm256_loadu_ps(gx + v * L);
    ay[v] = _mm256_loadu_ps(gy + v * L);
    az[v] = _mm256_loadu_ps(gz + v * L);
  }
  for (int k = k0; k < k1; k++) {
    const __m256 cx = _mm256_set1_ps(s.cx[k]), cy = _mm256_set1_ps(s.cy[k]),
                 cz = _mm256_set1_ps(s.cz[k]);
    const __m256 wx = _mm256_set1_ps(s.wx[k]), wy = _mm256_set1_ps(s.wy[k]),
                 wz = _mm256_set1_ps(s.wz[k]);
    for (int v = 0; v < V; v++) {
      __m256 dx = _mm256_sub_ps(qx[v], cx), dy = _mm256_sub_ps(qy[v], cy),
             dz = _mm256_sub_ps(qz[v], cz);
      __m256 r2 = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)),
                                _mm256_mul_ps(dz, dz));
      __m256 r = _mm256_sqrt_ps(r2);
      __m256 wd = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(wx, dx), _mm256_mul_ps(wy, dy)),
                                _mm256_mul_ps(wz, dz));
      __m256 r3 = _mm256_mul_ps(_mm256_mul_ps(r, r), r);
      ax[v] = _mm256_add_ps(
          ax[v], _mm256_sub_ps(_mm256_div_ps(wx, r), _mm256_div_ps(_mm256_mul_ps(dx, wd), r3)));
      ay[v] = _mm256_add_ps(
          ay[v], _mm256_sub_ps(_mm256_div_ps(wy, r), _mm256_div_ps(_mm256_mul_ps(dy, wd), r3)));
      az[v] = _mm256_add_ps(
          az[v], _mm256_sub_ps(_mm256_div_ps(wz, r), _mm256_div_ps(_mm256_mul_ps(dz, wd), r3)));
    }
  }
  for (int v = 0; v < V; v++) {
    _mm256_storeu_ps(gx + v * L, ax[v]);
    _mm256_storeu_ps(gy + v * L, ay[v]);
    _mm256_storeu_ps(gz + v * L, az[v]);
  }
}

// Tested once at start-up; the 8-wide path runs only when this holds and gravityUseWideLanes has
// not turned it off.
const bool haveAvx = __builtin_cpu_supports("avx");
#endif

// Adds the terms of facets [k0, k1) to the kBlock accumulators.
void addRange(const sourceColumns& s, int k0, int k1, const float* px, const float* py,
              const float* pz, float* gx, float* gy, float* gz) {
  // sumBlock passes empty ranges, for example before the first block and after the last one.
  if (k0 >= k1) return;
#if defined(__SSE2__)
  if (haveAvx && useWideLanes) {
    addRangeAvx(s, k0, k1, px, py, pz, gx, gy, gz);
    return;
  }
  for (int h = 0; h < kBlock; h += 8)
    addRangeSse(s, k0, k1, px + h, py + h, pz + h, gx + h, gy + h, gz + h);
#else
  for (int k = k0; k < k1; k++)
    for (int l = 0; l < kBlock; l++) {
      float tx, ty, tz;
      pairTerm(px[l], py[l], pz[l], s.cx[k], s.cy[k], s.cz[k], s.wx[k], s.wy[k], s.wz[k], tx, ty,
               tz);
      gx[l] += tx;
      gy[l] += ty;
      gz[l] += tz;
    }
#endif
}

// The sums of the points [i0, i0 + kBlock) (fewer at the end), each added in
// facet order; with own terms, facet i adds w_i * s_i at point i.
void sumBlock(const sourceColumns& s, const gravitySources& src, int nbPoints, const vect* points,
              int i0, vect* sums) {
  float px[kBlock], py[kBlock], pz[kBlock], gx[kBlock] = {}, gy[kBlock] = {}, gz[kBlock] = {};
  // Example: 37 points give blocks at 0, 16 and 32; the last has count 5, lanes 5..15 repeat point
  // 36, and their sums are discarded.
  int count = std::min(kBlock, nbPoints - i0);
  for (int l = 0; l < kBlock; l++) {
    const vect& p = points[i0 + std::min(l, count - 1)];  // spare lanes repeat the last point
    px[l] = p.x;
    py[l] = p.y;
    pz[l] = p.z;
  }
  if (src.ownFactor == nullptr) {
    addRange(s, 0, s.n, px, py, pz, gx, gy, gz);
  } else {
    // Facets before the block, the block's own facets one by one (each lane
    // takes its own term at its own index), then the facets after it.
    int kOwnEnd = std::min(i0 + kBlock, s.n);
    // Only facets i0..i0+15 can be own facets of this block, so facets before i0 and from kOwnEnd
    // on go through the vector path.
    addRange(s, 0, std::min(i0, s.n), px, py, pz, gx, gy, gz);
    for (int k = i0; k < kOwnEnd; k++) {
      for (int l = 0; l < kBlock; l++) {
        float tx, ty, tz;
        // Lane l owns facet i0+l and takes w_k * s_k in place of the pair term, whose r would be
        // zero at its own centre.
        if (i0 + l == k) {
          float f = src.ownFactor[k];
          tx = s.wx[k] * f;
          ty = s.wy[k] * f;
          tz = s.wz[k] * f;
        } else {
          pairTerm(px[l], py[l], pz[l], s.cx[k], s.cy[k], s.cz[k], s.wx[k], s.wy[k], s.wz[k], tx,
                   ty, tz);
        }
        gx[l] += tx;
        gy[l] += ty;
        gz[l] += tz;
      }
    }
    // Facets after the block; empty for the last block. When i0 lies past the last facet, the
    // first range already took every facet.
    addRange(s, std::max(kOwnEnd, 0), s.n, px, py, pz, gx, gy, gz);
  }
  // Only the count real points are written back, so a short last block writes nothing past
  // sums[nbPoints - 1].
  for (int l = 0; l < count; l++) sums[i0 + l] = vect{gx[l], gy[l], gz[l]};
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Weighted normals w_k = n_k * (2 * area_k).
std::vector<vect> weightedNormals(const shapeModel& shape) {
  std::vector<vect> w((size_t)shape.nbFacets);
  for (int k = 0; k < shape.nbFacets; k++)
    w[k] = vectMult(shape.normArray[k], 2.0f * shape.facetArray[k]->facetArea);
  return w;
}

// |g| * 1000 and g / |g| into the shape's arrays.
void storeResult(shapeModel* shape, int i, vect g) {
  shape->gravMagArray[i] = norm(g) * 1000.0f;
  shape->gravArray[i] = normalize(g);
}

}  // namespace

const char* const gravityBusyMessage =
    "The surface gravity is being computed; please wait until it is done.";

bool gravityIsRunning() { return runningSums.load() > 0; }
gravityRunMark::gravityRunMark() { runningSums++; }
gravityRunMark::~gravityRunMark() { runningSums--; }

void gravitySetThreadCount(int count) { threadCountSetting = std::max(0, count); }

void gravityUseWideLanes(bool use) { useWideLanes = use; }

int gravityThreadCount() {
  int n = threadCountSetting.load();
  return n > 0 ? n : workerCount();
}

// ---- The facet sum ----------------------------------------------------------
void gravitySum(const gravitySources& src, int nbPoints, const vect* points, vect* sums,
                float* progress, gravityCheckFn check, bool printSteps) {
  // Held across the joins too, so gravityIsRunning stays true until every sum is written.
  gravityRunMark mark;
  // With no point, nothing is allocated and no thread starts.
  if (nbPoints <= 0) return;
  sourceColumns s;
  // A negative facet count acts as none: every range is empty and every sum stays zero.
  s.n = std::max(0, src.nbFacets);
  for (auto* col : {&s.cx, &s.cy, &s.cz, &s.wx, &s.wy, &s.wz}) col->resize((size_t)s.n);
  for (int k = 0; k < s.n; k++) {
    s.cx[k] = src.centres[k].x;
    s.cy[k] = src.centres[k].y;
    s.cz[k] = src.centres[k].z;
    s.wx[k] = src.weighted[k].x;
    s.wy[k] = src.weighted[k].y;
    s.wz[k] = src.weighted[k].z;
  }

  // Workers take block indices from nextBlock as they finish, which balances uneven blocks; there
  // are never more threads than blocks, and at least one.
  const int nbBlocks = (nbPoints + kBlock - 1) / kBlock;
  const int nbThreads = std::max(1, std::min(gravityThreadCount(), nbBlocks));
  // Progress step: every nbPoints / 20 points, at least every point.
  const int step = std::max(1, nbPoints / 20);

  std::atomic<int> nextBlock{0}, done{0};
  std::mutex mutex;
  std::condition_variable wake;
  auto worker = [&]() {
    for (;;) {
      int b = nextBlock.fetch_add(1);
      if (b >= nbBlocks) break;
      int i0 = b * kBlock;
      sumBlock(s, src, nbPoints, points, i0, sums);
      // done counts points, not blocks. Example: nbPoints 100, step 5; a block taking done from 32
      // to 48 crosses from step 6 to step 9 and wakes the reporter.
      int before = done.fetch_add(std::min(kBlock, nbPoints - i0));
      int after = before + std::min(kBlock, nbPoints - i0);
      if (after / step != before / step || after == nbPoints) {
        // Notifying under the mutex means the wake cannot fall between the reporter's predicate
        // check and its wait.
        std::lock_guard<std::mutex> lock(mutex);
        wake.notify_one();
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < nbThreads; t++) threads.emplace_back(worker);

  // This thread reports progress and keeps the toolkit running.
  int reported = 0;  // progress steps already reported
  auto lastCheck = std::chrono::steady_clock::now();
  for (;;) {
    int d;
    {
      std::unique_lock<std::mutex> lock(mutex);
      // Wakes on a crossed step or on completion, or after at most 50 ms, so check still runs when
      // no step is reached.
      wake.wait_for(lock, std::chrono::milliseconds(50), [&] {
        int now = done.load();
        return now == nbPoints || now / step > reported;
      });
      d = done.load();
    }
    bool stepped = false;
    // Reports every step reached since the last pass. Example: nbPoints 100, step 5, d 48 reports
    // steps up to 9, and the last line printed is 45%.
    while ((reported + 1) * step <= d) {
      reported++;
      int i = reported * step - 1;
      if (printSteps || progress || check) printf("\t %i%%\n", (int)(100LL * (i + 1) / nbPoints));
      // i is the last point of the step, so the value stays below 1: 44/100 = 0.44 for the 45%
      // line.
      if (progress) *progress = (float)i / (float)nbPoints;
      stepped = true;
    }
    // check runs after any step and otherwise every 50 ms, always on this calling thread.
    if (check && (stepped || secondsSince(lastCheck) >= 0.05)) {
      check();
      lastCheck = std::chrono::steady_clock::now();
    }
    // Leaves only once every point is counted; join then waits for the workers to exit.
    if (d == nbPoints) break;
  }
  for (auto& t : threads) t.join();
  fflush(stdout);
}

// ---- The three operations ---------------------------------------------------
void gravityCheng(shapeModel* shape, float density, float period, float* progress,
                  gravityCheckFn check) {
  gravityRunMark mark;
  printf("Calculating gravity for density = %.2f kg.m^-3 and period = %.2f h\n", density, period);
  auto t0 = std::chrono::steady_clock::now();
  // Example: a period of 6 h is 21600 s, giving omega of about 2.909e-4 rad/s.
  const float omega = (float)(6.283184 / (double)(period * 3600.0f));
  const float omega2 = omega * omega;
  const int n = shape->nbFacets;
  // Without facets or either output array nothing is computed or stored, but the timing line still
  // prints.
  if (n > 0 && shape->gravArray && shape->gravMagArray) {
    std::vector<vect> w = weightedNormals(*shape);
    std::vector<float> own((size_t)n);
    for (int i = 0; i < n; i++) {
      const int* v = shape->facetArray[i]->vertexIndices;
      vect a = shape->vertexArray[v[0]], b = shape->vertexArray[v[1]], c = shape->vertexArray[v[2]];
      // The three reciprocals are added in a fixed order; a corner arrangement that makes one of
      // these vectors zero gives inf here.
      float s = 3.0f / norm(vectSubtract(vectSubtract(vectMult(a, 2.0f), b), c));
      s = s + 3.0f / norm(vectSubtract(vectSubtract(vectMult(b, 2.0f), a), c));
      s = s + 3.0f / norm(vectSubtract(vectSubtract(vectMult(c, 2.0f), a), b));
      own[i] = s;
    }
    std::vector<vect> g((size_t)n);
    // The points are the facet centres themselves, which is what gravitySum needs for an own term
    // at point i.
    gravitySources src{n, shape->facetVertexArray, w.data(), own.data()};
    gravitySum(src, n, shape->facetVertexArray, g.data(), progress, check, true);
    // The constant is multiplied in before the 0.25 and applied once after the sum, in single
    // precision.
    const float factor = (density * -6.6742e-11f) * 0.25f;
    for (int i = 0; i < n; i++) {
      vect c = shape->facetVertexArray[i];
      vect gi = vectMult(g[i], factor);
      // Only x and y, since the rotation is about z.
      gi = vectAdd(gi, vectMult(vectDefine(c.x, c.y, 0.0f), omega2));
      storeResult(shape, i, gi);
    }
  }
  double t = secondsSince(t0);
  printf("Gravity calculated in %.2f s (%.2f min)\n", t, t / 60.0);
  fflush(stdout);
}

void gravityChengOnSphere(shapeModel* shape, float density) {
  gravityRunMark mark;
  auto t0 = std::chrono::steady_clock::now();
  const int n = shape->nbFacets;
  if (n > 0 && shape->gravArray && shape->gravMagArray) {
    float R = 0.0f;
    for (int i = 0; i < n; i++) {
      float r = norm(shape->facetVertexArray[i]);
      if (r > R) R = r;
    }
    // 0.001 is added in double, then rounded to float.
    const float radius = (float)((double)R + 0.001);
    std::vector<vect> w = weightedNormals(*shape);
    std::vector<vect> points((size_t)n), g((size_t)n);
    // Each point is at least about 0.001 from every centre, so no pair term has r = 0 and no own
    // term is needed.
    for (int i = 0; i < n; i++) points[i] = vectMult(normalize(shape->facetVertexArray[i]), radius);
    gravitySources src{n, shape->facetVertexArray, w.data(), nullptr};
    // No progress or check, so only the percent lines print.
    gravitySum(src, n, points.data(), g.data(), nullptr, nullptr, true);
    const float factor = (density * -6.6742e-11f) * 0.25f;
    for (int i = 0; i < n; i++) storeResult(shape, i, vectMult(g[i], factor));
  }
  double t = secondsSince(t0);
  printf("Gravity calculated in %.2f s (%.2f min)\n", t, t / 60.0);
  fflush(stdout);
}

vect gravityChengAtPoint(vect point, const shapeModel& shape, float density, float unused) {
  (void)unused;
  float gx = 0.0f, gy = 0.0f, gz = 0.0f;
  for (int k = 0; k < shape.nbFacets; k++) {
    // The weighted normal is formed here with the same operations as weightedNormals, so each term
    // matches gravitySum's.
    vect w = vectMult(shape.normArray[k], 2.0f * shape.facetArray[k]->facetArea);
    vect c = shape.facetVertexArray[k];
    float tx, ty, tz;
    pairTerm(point.x, point.y, point.z, c.x, c.y, c.z, w.x, w.y, w.z, tx, ty, tz);
    gx += tx;
    gy += ty;
    gz += tz;
  }
  // The factor is formed in float as in the other operations, then widened together with the 1000
  // to double; each component is rounded to float once.
  const double factor = (double)((density * -6.6742e-11f) * 0.25f) * 1000.0;
  return vect{(float)((double)gx * factor), (float)((double)gy * factor),
              (float)((double)gz * factor)};
}
