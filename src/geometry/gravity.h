// Surface gravity of a homogeneous body from its triangle mesh.
//
// The attraction at a point P is a sum over the surface facets: with c_k the
// centre of facet k, w_k = (unit normal of k) * (2 * area of k), d = P - c_k
// and r = |d|, facet k adds  w_k / r - d * (w_k . d) / r^3.  The sum is then
// multiplied by (density * -6.6742e-11) * 0.25. Lengths in km, areas in km^2,
// density in kg/m^3, rotation period in hours; stored magnitudes in m/s^2.
// Single-precision arithmetic in the written order throughout.
//
// Speed: the cost is n^2 pair terms. The outer loop (one evaluation point per
// facet) is spread over all cores and, within a thread, over the lanes of the
// processor's vector unit; every point's sum is still added in facet index
// order with the same IEEE operations, so the result is bit for bit the one
// of a plain single-threaded loop, whatever the thread count.
#pragma once

#include "geometry/vectors.h"

struct shapeModel;

// Called on the calling thread about every nbFacets / 20 facets (and, so the
// window keeps answering, at least every 50 ms) while the sum runs; the GUI
// passes a function that lets the toolkit redraw and handle events.
typedef void (*gravityCheckFn)();

// For every facet i of shape: the attraction at its centre (facet i adds its
// own term w_i * (3 / |2a - b - c| + 3 / |2b - a - c| + 3 / |2c - a - b|),
// a, b, c its corners) plus the centrifugal acceleration omega^2 * (x, y, 0)
// of the rotation about z, omega = 6.283184 / (period * 3600).
// Writes gravMagArray[i] = |g| * 1000 and gravArray[i] = g / |g|; both arrays
// must be allocated by the caller (nothing is written when either is null).
// progress (may be null) receives i / nbFacets at each progress step; check
// (may be null) runs at each step. Prints an opening line, a "\t %i%%" line
// per step and the elapsed time.
// Degenerate input: a zero-area facet contributes nothing; a facet whose
// corners make an own-term distance zero gives inf/NaN values, stored as they
// come. A shape with no facet fills nothing. Shapes of fewer than 20 facets
// report progress after every facet.
// While it runs gravityIsRunning() is true: callers that could free or replace
// the shape (a mission or shape load, a second request) must refuse then.
void gravityCheng(shapeModel* shape, float density, float period, float* progress,
                  gravityCheckFn check);

// The same sum at points just outside the body: for facet i the point is its
// centre's direction scaled to R + 0.001 km, R the largest centre distance.
// Every facet adds its pair term (no own term), no rotation. Same outputs.
void gravityChengOnSphere(shapeModel* shape, float density);

// The attraction at one point, in m/s^2 (not normalised). The last argument is
// not used. A point on a facet centre gives inf/NaN components.
vect gravityChengAtPoint(vect point, const shapeModel& shape, float density, float unused);

// True while gravityCheng or gravityChengOnSphere runs (on any thread), or
// while a gravityRunMark lives.
bool gravityIsRunning();
// Marks a gravity operation as running for its lifetime: the loader holds one
// across its prompts and the computation, since both let the toolkit handle
// events.
struct gravityRunMark {
  gravityRunMark();
  ~gravityRunMark();
  gravityRunMark(const gravityRunMark&) = delete;
  gravityRunMark& operator=(const gravityRunMark&) = delete;
};
// The message shown to an operation refused because the gravity is being
// computed.
extern const char* const gravityBusyMessage;

// Number of worker threads the sums use: 0 (default) means workerCount().
void gravitySetThreadCount(int count);
int gravityThreadCount();
// Whether 8-wide vector registers are used where the processor has them
// (default); otherwise 4-wide. Both give the same bits; tests compare them.
void gravityUseWideLanes(bool use);

// ---- The sum on plain arrays (used by the three operations above) ---------
// Inputs for the facet sum: n facets with centres c, weighted normals w and
// (for the own term) the factor s_i = 3/|2a-b-c| + 3/|2b-a-c| + 3/|2c-a-b|.
struct gravitySources {
  int nbFacets;
  const vect* centres;    // c_k
  const vect* weighted;   // w_k
  const float* ownFactor; // s_k, or null when there is no own term
};

// sums[i] = the facet sum at points[i], i = 0 .. nbPoints - 1. When the
// sources have an own term, point i must be the centre of facet i, which adds
// w_i * s_i in place of its pair term. The sum of point i is added in facet
// order. Reports progress as gravityCheng does when progress or check is not
// null, or prints the percent lines only when printSteps is set.
void gravitySum(const gravitySources& src, int nbPoints, const vect* points, vect* sums,
                float* progress, gravityCheckFn check, bool printSteps);
