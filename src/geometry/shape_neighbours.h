// Facet neighbours and roughness of a shape, computed on contiguous arrays.
//
// Two facets are neighbours along an edge they really share. For a closed
// mesh (every edge in exactly two facets) the result is that of sorting all
// edges by (smaller vertex, larger vertex) and pairing them: each facet lists
// its three neighbours in the order of its edges' keys. A facet edge that no
// other facet shares leaves a -1, and the -1 slots come last; an edge used
// by more than two facets pairs the facet with the other user that runs the
// edge the opposite way (the lowest index among them, else the lowest among
// all users). An edge whose two ends are the same vertex has no neighbour.
//
// Cost: an edge table built vertex by vertex: each vertex groups the edges
// that run to its larger-numbered neighbours, and every facet on one edge
// takes its answer from the two lowest facets of that edge (of those running
// it back, and of all). Linear in the facets for an ordinary mesh, n log n at
// worst (a vertex's edges are sorted); facets that repeat, however many,
// never make it quadratic.
#pragma once

#include <vector>

#include "geometry/vectors.h"

// The facets around each vertex: facets[offsets[v] .. offsets[v + 1]) in
// increasing facet order (a facet naming a vertex twice is listed twice).
struct vertexFacets {
  std::vector<int> offsets;  // nbVertices + 1
  std::vector<int> facets;   // 3 per facet
};

// triangles: 3 per facet, each index in [0, nbVertices).
void buildVertexFacets(const int* triangles, int nbFacets, int nbVertices, vertexFacets* out);

// neighbours: 3 per facet, written. around: buildVertexFacets of the same
// facets over nbVertices vertices.
// Returns whether the mesh is closed: at least one facet, no facet naming a
// vertex twice, and every edge shared by exactly two facets that run it in
// opposite directions (so their windings agree).
bool facetNeighbours(const int* triangles, int nbFacets, int nbVertices, const vertexFacets& around,
                     int* neighbours);

// The roughness of each facet: the mean angle (degrees) between its normal and
// the normals of the neighbours it has ((a0 + a1) + a2) / 3 for three); 0 when
// it has none or when an angle is NaN (a degenerate facet's zero normal).
// minRoughness/maxRoughness start at 360 and 0 and take the facets' extremes.
void facetRoughness(const vect* normals, const int* neighbours, int nbFacets, float* roughness,
                    float* minRoughness, float* maxRoughness);
