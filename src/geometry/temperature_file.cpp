// Per-facet temperature files; see temperature_file.h.
#include "geometry/temperature_file.h"

#include <cstdio>
#include <cstdlib>

#include "geometry/helpers.h"

temperatureData* readTemperatureFile(const char* path, int count) {
  if (count < 0) {
    std::printf("Error: invalid facet count %d for temperature file %s\n", count, path ? path : "");
    return nullptr;
  }
  FILE* f = path ? openRegularFile(path, kTextFileMaxBytes, nullptr) : nullptr;
  if (!f) {
    std::printf("Error: temperature file not found\n");
    return nullptr;
  }
  temperatureData* data = (temperatureData*)std::calloc(1, sizeof(temperatureData));
  unsigned char* bytes = (unsigned char*)std::malloc(2 * (size_t)count + 1);
  float* values = count > 0 ? (float*)std::malloc(sizeof(float) * (size_t)count) : nullptr;
  if (!data || !bytes || (count > 0 && !values)) {
    std::printf("Error: not enough memory for temperature file %s\n", path);
    std::fclose(f);
    std::free(data);
    std::free(bytes);
    std::free(values);
    return nullptr;
  }
  size_t got = std::fread(bytes, 1, 2 * (size_t)count, f);
  std::fclose(f);
  if (got < 2 * (size_t)count) {
    std::printf("Error: temperature file %s holds %ld values, %d facets expected\n", path,
                (long)(got / 2), count);
    std::free(data);
    std::free(bytes);
    std::free(values);
    return nullptr;
  }
  data->count = count;
  data->values = values;
  for (int i = 0; i < count; ++i) {
    float v = (float)(255 * (int)bytes[2 * i + 1] + (int)bytes[2 * i]) / 100.0f;
    values[i] = v;
    if (i == 0 || v < data->min) data->min = v;
    if (i == 0 || v > data->max) data->max = v;
  }
  std::free(bytes);
  return data;
}

void freeTemperatureData(temperatureData* data) {
  if (!data) return;
  std::free(data->values);
  std::free(data);
}
