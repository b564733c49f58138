/*
 * Translates FBX names into numeric codes through fixed tables, searched from the top. A channel
 * name is tried in the table for its own kind of source first, then in the shared one.
 */
#include "import/fbxchannels.h"

#include <cstddef>

namespace
{
struct NAMECODE
{
  const char* name;
  int32_t code;
};

// The table's size comes from its type. Since 0 means not found, no table uses it as a code.
template <size_t N> int32_t CodeOf(const GRPSTRING& name, const NAMECODE (&table)[N])
{
  for (const NAMECODE& entry : table)
    if (name == entry.name)
      return entry.code;
  return 0;
}

// Channels named alike by curve nodes and by the properties they drive.
const NAMECODE SHARED[] = {
    {"Visibility", 4},      {"DiffuseColor", 5},        {"Color", 5},          {"DiffuseFactor", 6},
    {"SpecularColor", 7},   {"EmissiveColor", 8},       {"AmbientColor", 9},   {"ShininessExponent", 10},
    {"SpecularFactor", 11}, {"TransparencyFactor", 12}, {"FieldOfView", 14},   {"FieldOfViewX", 15},
    {"FieldOfViewY", 16},   {"Intensity", 17},          {"DeformPercent", 21}, {"UserValue", 22},
    {"value", 22},
};
// "Weight": the curve node that keys a layer's weight.
const NAMECODE CURVENODES[] = {{"T", 1}, {"R", 2}, {"S", 3}, {"Roll", 18}, {"Weight", 23}};
// These give the same codes as "T", "R" and "S" on curve nodes, so both routes agree on a channel.
const NAMECODE PROPERTIES[] = {{"Lcl Translation", 1}, {"Lcl Rotation", 2}, {"Lcl Scaling", 3}};

// A separate numbering from the channels: "d|FieldOfViewX" and "d|FieldOfViewY" share 20, though
// their channels are 15 and 16.
const NAMECODE COMPONENTS[] = {
    {"d|Visibility", 1},
    {"d|X", 2},
    {"d|Y", 3},
    {"d|Z", 4},
    {"d|DeformPercent", 8},
    {"d|UserValue", 9},
    {"d|value", 9},
    {"d|ShininessExponent", 10},
    {"d|DiffuseFactor", 11},
    {"d|SpecularFactor", 12},
    {"d|TransparencyFactor", 13},
    {"d|Intensity", 14},
    {"d|R", 15},
    {"d|G", 16},
    {"d|B", 17},
    {"d|FieldOfView", 19},
    {"d|FieldOfViewX", 20},
    {"d|FieldOfViewY", 20},
    {"d|Weight", 23},
};
} // namespace

namespace FBXCHANNELS
{
int32_t CurveNodeType(const GRPSTRING& name)
{
  int32_t type = CodeOf(name, CURVENODES);
  return type ? type : CodeOf(name, SHARED);
}

int32_t PropertyType(const GRPSTRING& name)
{
  // "Weight" gives 0 here, as only the curve node table holds it.
  int32_t type = CodeOf(name, PROPERTIES);
  return type ? type : CodeOf(name, SHARED);
}

int32_t Component(const GRPSTRING& name)
{
  return CodeOf(name, COMPONENTS);
}
} // namespace FBXCHANNELS
