#ifndef MOPRA_FUZZ_FUZZTEMPFILE_H
#define MOPRA_FUZZ_FUZZTEMPFILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Readers that only open files get the fuzzer's bytes through one file in a
// private temporary folder, rewritten for every input. Empty when the file
// cannot be written.
inline std::string WriteFuzzFile(const char* fileName, const uint8_t* data, size_t size)
{
  static std::string folder;
  if (folder.empty())
  {
    char pattern[] = "/tmp/mopra-fuzz-XXXXXX";
    folder = mkdtemp(pattern) ? pattern : "/tmp";
  }
  std::string path = folder + "/" + fileName;
  FILE* file = fopen(path.c_str(), "wb");
  if (!file)
    return std::string();
  fwrite(data, 1, size, file);
  fclose(file);
  return path;
}

#endif
