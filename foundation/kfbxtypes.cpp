/*
 * Tells from a property's type name how many of its values are numbers. NumberValues scans a fixed
 * table, comparing names without regard to ASCII case, and answers 0 for a name the table lacks,
 * which makes the type text. KFBXNUMBERS::ValueHolds compares index - 4 with that count to choose
 * between its check for numbers and its check for text.
 */
#include "foundation/kfbxtypes.h"

#include <cstdint>

namespace
{
// Whether the names are equal, whatever the case of their letters.
bool SameName(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); i++)
  {
    // Only A to Z is folded: setting 0x20 on every character would also turn '@' into '`' and let
    // different names match.
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? (char)(a[i] | 0x20) : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? (char)(b[i] | 0x20) : b[i];
    if (x != y)
      return false;
  }
  return true;
}

// As the largest size_t it exceeds the offset of any value from 4 on, so none of them counts as
// text.
const size_t EVERY = SIZE_MAX;

const struct
{
  std::string_view name;
  // Counted from value 4: with 1, as for "enum", value 4 is a number and value 5 is text.
  size_t numbers;
} NUMBER_TYPES[] = {
    {"bool", EVERY},          {"action", EVERY},         {"char", EVERY},
    {"uchar", EVERY},         {"byte", EVERY},           {"ubyte", EVERY},
    {"short", EVERY},         {"ushort", EVERY},         {"int", EVERY},
    {"integer", EVERY},       {"uint", EVERY},           {"uinteger", EVERY},
    {"longlong", EVERY},      {"ulonglong", EVERY},      {"halffloat", EVERY},
    {"float", EVERY},         {"double", EVERY},         {"number", EVERY},
    {"real", EVERY},          {"vector2", EVERY},        {"vector2d", EVERY},
    {"vector", EVERY},        {"vector3", EVERY},        {"vector3d", EVERY},
    {"vector4", EVERY},       {"vector4d", EVERY},       {"color", EVERY},
    {"colorrgb", EVERY},      {"colorandalpha", EVERY},  {"colorrgba", EVERY},
    {"matrix", EVERY},        {"double4x4", EVERY},      {"ktime", EVERY},
    {"time", EVERY},          {"timecode", EVERY},       {"enum", 1},
    {"distance", 1},          {"translation", EVERY},    {"rotation", EVERY},
    {"scaling", EVERY},       {"quaternion", EVERY},     {"lcl translation", EVERY},
    {"lcl rotation", EVERY},  {"lcl scaling", EVERY},    {"lcl quaternion", EVERY},
    {"visibility", EVERY},    {"visibility inheritance", EVERY},
    {"intensity", EVERY},     {"roll", EVERY},           {"opacity", EVERY},
    {"fieldofview", EVERY},   {"fieldofviewx", EVERY},   {"fieldofviewy", EVERY},
    {"opticalcenterx", EVERY}, {"opticalcentery", EVERY},
};
} // namespace

size_t KFBXTYPES::NumberValues(std::string_view type)
{
  for (const auto& number : NUMBER_TYPES)
    if (SameName(type, number.name))
      return number.numbers;
  return 0;
}
