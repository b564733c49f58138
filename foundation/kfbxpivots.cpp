/*
 * Collects as bits which pivot properties held a non-zero value and reports them in one warning.
 * Note sets bit k for NAMES[k], Names lists the set bits in table order, and Report clears them,
 * so one object can serve load after load.
 */
#include "foundation/kfbxpivots.h"

#include <string>

#include "foundation/klogsink.h"

const char* const KFBXPIVOTS::NAMES[4] = {"RotationPivot", "RotationOffset", "ScalingPivot", "ScalingOffset"};

namespace
{
int IndexOf(std::string_view name)
{
  for (int k = 0; k < 4; k++)
    if (name == KFBXPIVOTS::NAMES[k])
      return k;
  return -1;
}
} // namespace

bool KFBXPIVOTS::IsPivot(std::string_view name)
{
  return IndexOf(name) >= 0;
}

void KFBXPIVOTS::Note(std::string_view name, const float (&value)[3])
{
  // A name outside the table gives -1, which must not reach the shift below.
  int k = IndexOf(name);
  // RotationOffset, index 1, sets the bit of value 2; a NaN differs from 0 and counts too.
  if (k >= 0 && (value[0] != 0.0f || value[1] != 0.0f || value[2] != 0.0f))
    found |= 1u << k;
}

std::string KFBXPIVOTS::Names() const
{
  std::string names;
  for (int k = 0; k < 4; k++)
    if (found & (1u << k))
      names += std::string(names.empty() ? "" : ", ") + NAMES[k];
  return names;
}

void KFBXPIVOTS::Report(const char* source, const char16_t* file)
{
  if (found)
    KLOGSINK::Log(source, 3, "\"%ls\": non-zero %s not applied", file ? file : u"", Names().c_str());
  found = 0;
}

void KFBXPIVOTS::Report(const char* source, const char* file)
{
  if (found)
    KLOGSINK::Log(source, 3, "\"%s\": non-zero %s not applied", file ? file : "", Names().c_str());
  found = 0;
}
