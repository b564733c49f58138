#include "images/grpimagetif.h"

bool GRPIMAGETIF::DecodeData(const uint8_t* data, size_t size, std::string& failure)
{
  Clear();
  failure = "TIFF files are not supported";
  return false;
}
