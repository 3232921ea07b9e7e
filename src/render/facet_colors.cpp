/*
 * Computes the display colour of each facet and the photometric grey of each vertex.
 * colorShapeFacets hands the facet range to parallelPieces in kPiece-sized ranges and stores
 * facetColor's result in each facet's displayColor. shadeVertices does the same over the vertices,
 * writing into vcolArray. facetColor only reads the shape and the switches, so the pieces share no
 * written state.
 */
#include "render/facet_colors.h"

#include "geometry/parallel.h"
#include "render/colors.h"
#include "render/photometry.h"
#include "render/render_globals.h"

namespace {

// Number of facets or vertices in each range handed to parallelPieces.
const size_t kPiece = 8192;

// Mean roughness of facet i and its valid neighbours.
float meanRoughness(const shapeModel& shape, int i) {
  const facet* f = shape.facetArray[i];
  float sum = f->roughness;
  int count = 1;
  for (int k = 0; k < 3; ++k) {
    int n = f->neighbours[k];
    if (n >= 0 && n < shape.nbFacets) {
      sum += shape.facetArray[n]->roughness;
      ++count;
    }
  }
  // With all three neighbours valid, count is 4 and the sum is multiplied by 0.25; otherwise it is
  // divided by count, e.g. roughness 1, 2, 3 with one neighbour invalid gives 6 / 3 = 2.
  return count == 4 ? 0.25f * sum : sum / count;
}

float incidenceAngle(vect n, vect S) { return angleV(n, S); }
float emissionAngle(vect n, vect P) { return angleV(n, P); }

}  // namespace

vect facetColor(const shapeModel& shape, int i, vect S, vect P, vect O, float sunDist,
                const coloringSwitches& sw) {
  const facet* f = shape.facetArray[i];
  const int cm = sw.colormap;

  // Quantities shown through the colormap, unless the shadow mask hides them.
  if (!(sw.useShadowMask && f->shadowState != SHADOW_LIT)) {
    if (sw.showGravity && shape.gravMagArray)
      return cmap2vect(cm, shape.gravMagArray[i], sw.low, sw.high);
    if (sw.showSlopes && shape.slopeArray)
      return cmap2vect(cm, shape.slopeArray[i], sw.low, sw.high);
    // Elevation is the distance of the facet's centre from the origin.
    if (sw.showElevation) return cmap2vect(cm, norm(shape.facetVertexArray[i]), sw.low, sw.high);
    if (sw.showRoughness) return cmap2vect(cm, meanRoughness(shape, i), sw.low, sw.high);
    if (sw.showFullMap) return vect{1, 1, 1};
  }

  // Default rules.
  if (f->isSelected) return sw.activeColor;
  if (f->hasData) return f->dataColor;
  if (sw.isPink) return vect{1, 0, 1};
  if (sw.showObservedFacets && f->obsCount > 0)
    return cmap2vect(cm, (float)f->obsCount, 0, (float)shape.maxObsCount);
  // A shadowed facet that no earlier rule caught gets a fixed dark grey.
  if (f->shadowState != SHADOW_LIT) {
    float g = sw.realColors ? 0.02f : 0.2f;
    return vect{g, g, g};
  }
  const vect n = shape.normArray[i];
  const vect c = shape.facetVertexArray[i];
  switch (sw.showAngle) {
    case ANGLE_INCIDENCE:
      return cmap2vect(cm, incidenceAngle(n, S), sw.low, sw.high);
    case ANGLE_EMISSION:
      return cmap2vect(cm, emissionAngle(n, P), sw.low, sw.high);
    case ANGLE_PHASE:
      return cmap2vect(cm, phaseAngle(c, S, sunDist, P), sw.low, sw.high);
    case ANGLE_ALL:
      // Each angle is scaled into 0..1 as one channel, e.g. an incidence of 45 degrees gives red
      // 0.5.
      return vect{incidenceAngle(n, S) / 90.0f, emissionAngle(n, P) / 90.0f,
                  phaseAngle(c, S, sunDist, P) / 180.0f};
    default: {
      // The default is the photometric grey, which takes the unit observer direction O rather than
      // P.
      float g = photometricIntensity(n, sw.photModel, S, O, sw.realColors, sw.photParameter);
      return vect{g, g, g};
    }
  }
}

void colorShapeFacets(const shapeModel& shape, vect sunDir, vect scPos, float sunDist,
                      const coloringSwitches& sw) {
  // A missing array or a facet count of zero or less leaves every displayColor as it was.
  if (!shape.facetArray || !shape.normArray || !shape.facetVertexArray || shape.nbFacets <= 0) return;
  // Normalised once per pass and read by every piece.
  const vect obsDir = normalize(scPos);
  parallelPieces((size_t)shape.nbFacets, kPiece, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i)
      shape.facetArray[i]->displayColor = facetColor(shape, (int)i, sunDir, scPos, obsDir, sunDist, sw);
  });
}

void shadeVertices(const shapeModel& shape, vect sunDir, vect obsDir, const coloringSwitches& sw) {
  if (!shape.vcolArray || !shape.vnormArray || shape.nbVertices <= 0) return;
  parallelPieces((size_t)shape.nbVertices, kPiece, [&](size_t, size_t begin, size_t end) {
    for (size_t v = begin; v < end; ++v) {
      float g = photometricIntensity(shape.vnormArray[v], sw.photModel, sunDir, obsDir,
                                     sw.realColors, sw.photParameter);
      shape.vcolArray[v] = vect{g, g, g};
    }
  });
}
