// Per-facet temperature files: two bytes per facet, in facet order, without
// a header; bytes b0, b1 give the temperature (255 * b1 + b0) / 100 (the
// second byte weighs 255, not 256).
#pragma once

struct temperatureData {
  int count;      // number of values (the facet count asked for)
  float min;      // smallest value read (0 when count is 0)
  float max;      // largest value read (0 when count is 0)
  float* values;  // count values in file order (null when count is 0)
};

// Reads the first count values of the file at path. Returns a new record,
// owned by the caller (release it with freeTemperatureData), or null with a
// message on standard output and nothing allocated:
//   "Error: temperature file not found\n"                (cannot be opened)
//   "Error: temperature file %s holds %ld values, %d facets expected\n"
//                                                        (shorter than count)
//   "Error: invalid facet count %d for temperature file %s\n" (count < 0)
//   "Error: not enough memory for temperature file %s\n"
// A file longer than count values is read up to count values.
temperatureData* readTemperatureFile(const char* path, int count);

void freeTemperatureData(temperatureData* data);
