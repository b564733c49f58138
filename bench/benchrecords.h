#ifndef MOPRA_BENCH_BENCHRECORDS_H
#define MOPRA_BENCH_BENCHRECORDS_H

#include <cstddef>
#include <cstring> // memcpy
#include <fstream>
#include <memory> // unique_ptr
#include <string>

#include <benchmark/benchmark.h>

#include "platform/os/osmemory.h"

// The record writing of the model readers' peers: one record per triangle
// corner (floats per record as the reader's mesh has them), taken from
// parsed arrays into memory taken once and written once, each record made
// whole and copied out. Position at 0, normal at 3, texture point at 12,
// everything else 0. With prefault, the memory is had 2 MiB ahead of the
// writing, as the engine's own records (GRPMESHRECORDS) have theirs.
namespace BENCHRECORDS
{
// The written records and their indices, kept as a reader's mesh keeps its
// own until the caller lets go of them.
struct RECORDS
{
  std::unique_ptr<float[]> records;
  std::unique_ptr<int[]> indices;
};

// corners: count of corners; positions[point * 3], normals[corner * 3]
// (by polygon vertex), uvs[uvIndex[corner] * 2]; pointOf(i) the control
// point of corner i.
template <int FLOATS, class POINTOF, class UVINDEX>
RECORDS Write(size_t corners, const double* positions, POINTOF pointOf, const double* normals, const double* uvs,
              UVINDEX uvIndex, bool prefault = false)
{
  RECORDS out{std::unique_ptr<float[]>(new float[corners * FLOATS]), std::unique_ptr<int[]>(new int[corners])};
  float* records = out.records.get();
  int* indices = out.indices.get();
  size_t ready = prefault ? 0 : corners;
  for (size_t v = 0; v < corners; v++)
  {
    if (v == ready)
    {
      ready = OSMEMORY::PrefaultAhead(records, FLOATS * sizeof(float), v, corners);
      OSMEMORY::Prefault(indices + v, (ready - v) * sizeof(int));
    }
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
  return out;
}

// A negative polygon index closes its polygon and stands for -(index + 1).
template <class T>
long long PointOf(T index)
{
  return index < 0 ? -(long long)index - 1 : (long long)index;
}

// The whole file in memory taken as the engine's text readers take theirs:
// not zero-filled, read at once, with large pages asked for when the
// reader asks for them (GRPFILE3DTEXT does).
inline std::unique_ptr<char[]> ReadWhole(const std::string& path, size_t& size, bool largePages)
{
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  size = (size_t)file.tellg();
  file.seekg(0);
  std::unique_ptr<char[]> bytes(new char[size + 1]);
  if (largePages)
    OSMEMORY::PreferLargePages(bytes.get(), size);
  file.read(bytes.get(), (std::streamsize)size);
  bytes[size] = '\0';
  return bytes;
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
