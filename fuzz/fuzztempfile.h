#ifndef MOPRA_FUZZ_FUZZTEMPFILE_H
#define MOPRA_FUZZ_FUZZTEMPFILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib> // atexit, mkdtemp
#include <filesystem>
#include <string>
#include <system_error>

// The process's own folder in the system's temporary folder (TMPDIR when
// set), made on first use and removed when the process exits. Targets that
// hand readers real files keep them here. Empty when it cannot be made.
inline const std::string& FuzzFolder()
{
  static std::string folder;
  if (folder.empty())
  {
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    std::string pattern = (error ? std::filesystem::path("/tmp") : temp).string() + "/mopra-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()))
    {
      folder = pattern;
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
      });
    }
  }
  return folder;
}

// A folder inside the process's own one (made if missing), ending in '/'.
inline std::string FuzzSubfolder(const char* name)
{
  std::string path = FuzzFolder() + "/" + name + "/";
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
  return path;
}

// Writes the bytes as a file of the process's folder; its path, or empty
// when the file cannot be written.
inline std::string WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
  FILE* file = fopen(path.c_str(), "wb");
  if (!file)
    return std::string();
  fwrite(data, 1, size, file);
  fclose(file);
  return path;
}

// Readers that only open files get the fuzzer's bytes through one file of
// the process's folder, rewritten for every input.
inline std::string WriteFuzzFile(const char* fileName, const uint8_t* data, size_t size)
{
  if (FuzzFolder().empty())
    return std::string();
  return WriteFuzzFile(FuzzFolder() + "/" + fileName, data, size);
}

#endif
