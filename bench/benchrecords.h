#ifndef MOPRA_BENCH_BENCHRECORDS_H
#define MOPRA_BENCH_BENCHRECORDS_H

#include <cstddef>
#include <cstring> // memcpy
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

// The record writing of the model readers' peers: one record per triangle
// corner (floats per record as the reader's mesh has them), taken from
// parsed arrays into memory taken once and written once, each record made
// whole and copied out. Position at 0, normal at 3, texture point at 12,
// everything else 0.
namespace BENCHRECORDS
{
// corners: count of corners; positions[point * 3], normals[corner * 3]
// (by polygon vertex), uvs[uvIndex[corner] * 2]; pointOf(i) the control
// point of corner i.
template <int FLOATS, class POINTOF, class UVINDEX>
void Write(size_t corners, const double* positions, POINTOF pointOf, const double* normals, const double* uvs,
           UVINDEX uvIndex)
{
  float* records = new float[corners * FLOATS];
  int* indices = new int[corners];
  for (size_t v = 0; v < corners; v++)
  {
    float record[FLOATS] = {};
    const double* p = positions + 3 * (size_t)pointOf(v);
    const double* n = normals + 3 * v;
    const double* t = uvs + 2 * (size_t)uvIndex(v);
    for (int c = 0; c < 3; c++)
    {
      record[c] = (float)p[c];
      record[3 + c] = (float)n[c];
    }
    record[12] = (float)t[0];
    record[13] = (float)t[1];
    memcpy(records + v * FLOATS, record, sizeof record);
    indices[v] = (int)v;
  }
  benchmark::DoNotOptimize(records);
  benchmark::DoNotOptimize(indices);
  benchmark::ClobberMemory();
  delete[] records;
  delete[] indices;
}

// A negative polygon index closes its polygon and stands for -(index + 1).
template <class T>
long long PointOf(T index)
{
  return index < 0 ? -(long long)index - 1 : (long long)index;
}

// The process's peak resident memory so far, in MiB: meaningful when the
// benchmark runs alone in its process (--benchmark_filter).
inline double PeakMiB()
{
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmHWM:")
    {
      double kib = 0;
      status >> kib;
      return kib / 1024.0;
    }
  return 0;
}
} // namespace BENCHRECORDS

#endif
