#ifndef MOPRA_IMAGES_GRPIMAGEFILE_H
#define MOPRA_IMAGES_GRPIMAGEFILE_H

#include <cstddef>
#include <cstdint>

class GRPFILE;

// The whole content of an image file, read through the platform's file
// object and held until destruction. Files over the data limit are refused
// before they are read.
class GRPIMAGEFILE
{
public:
  GRPIMAGEFILE() = default;
  ~GRPIMAGEFILE();
  GRPIMAGEFILE(const GRPIMAGEFILE&) = delete;
  GRPIMAGEFILE& operator=(const GRPIMAGEFILE&) = delete;

  // Null on success, else the reason.
  const char* Read(const char16_t* path);
  const uint8_t* GetData() const;
  size_t GetSize() const;

private:
  GRPFILE* file = nullptr;
};

#endif
