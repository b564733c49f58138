#include "images/grpimagefile.h"

GRPIMAGEFILE::~GRPIMAGEFILE()
{
}

const char* GRPIMAGEFILE::Read(const char16_t* path)
{
  return "cannot open the file";
}

const uint8_t* GRPIMAGEFILE::GetData() const
{
  return nullptr;
}

size_t GRPIMAGEFILE::GetSize() const
{
  return 0;
}
