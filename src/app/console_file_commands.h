// What the console's file commands compute and write: the camera file
// "cam.txt", the latitude/longitude grid of surface distances
// "exported_graticule.txt", the gravity table, and the facets' shadow states
// "shadows.txt" with the shadowed share. Plain functions on the values they
// are given; console_commands.cpp calls them with the globals.
//
// Every writer returns false, writing nothing more, when its file cannot be
// opened or written completely; the reader leaves its outputs untouched
// unless the whole file is good.
#pragma once

#include "geometry/shapes.h"
#include "geometry/vectors.h"

// ---- cam ------------------------------------------------------------------------
// Four lines: "%f %f %f\n" position, aim point, up vector, then "%f\n" zoom.
bool writeCameraFile(const char* path, vect position, vect aimPoint, vect up, float zoom);
// Reads the ten numbers back. False, with every output unchanged, when the
// file cannot be opened or does not hold ten finite numbers.
bool readCameraFile(const char* path, vect* position, vect* aimPoint, vect* up, float* zoom);

// ---- exportgrat --------------------------------------------------------------------
// Smallest grid step the grid accepts, degrees (as the graticule).
constexpr float kMinGridStep = 1.0f;
// Grid directions: latitude from 90 down to -90 and, on each row, longitude
// from 0 up to 360, both stepped by `step` accumulated in single precision;
// d = (cos lat cos lon, cos lat sin lon, sin lat) with pi = 3.141592, double
// trigonometry, float components.
vect gridDirection(float lat, float lon);
// For each grid direction of a row, the outermost crossing (the surface seen
// from outside) among the facets hit by testIntersectionFromCentre from
// (0.001, 0.001, 0.001): one line per row of "%.6f " values (|hit point| x
// scale), no value for a direction that hits nothing.
// The rays are shared among threads and the candidates of each come from a
// direction index; the text is that of one scan of every facet per ray. A
// shape with a vertex index out of range writes empty lines.
// A step below kMinGridStep (or NaN) writes nothing and returns false.
bool exportGraticuleGrid(const shapeModel& shape, float step, float scale, const char* path);

// ---- exportgrav ------------------------------------------------------------------
// One line per facet "%f %f %f %f %f\n": Rk x 1000, latitude, longitude of the
// facet centre, g, (|g| x Rk) x 1000, with Rk = (largest |centre|) + 0.001 km
// (float products). Needs gravMagArray: false without it.
bool exportGravityTable(const shapeModel& shape, const char* path);

// ---- illum ------------------------------------------------------------------------
// One line "%i\n" per facet, its shadowState; *shadowed counts the facets
// whose state is not 0.
bool exportShadowStates(const shapeModel& shape, const char* path, int* shadowed);
