#ifndef MOPRA_FOUNDATION_KFBXTYPES_H
#define MOPRA_FOUNDATION_KFBXTYPES_H

#include <cstddef>
#include <string_view>

// The property types of an FBX file ("P:" value 1) whose values are
// numbers: the format's number, vector, colour, time, enum and transform
// types. Names compare whatever their case, as the format's tools compare
// them ("Enum" and "enum", "KString" and "Kstring"). Every other type
// (strings, URLs, blobs, dates, references, compounds, names no tool
// writes) holds text.
class KFBXTYPES
{
public:
  // How many values, from value 4 on, a property of the type holds as
  // numbers: 0 for a type of text; an enum's number and a distance's
  // amount come before their texts (the choices, the unit); every value
  // of the other number types.
  static size_t NumberValues(std::string_view type);
  static bool IsNumberType(std::string_view type) { return NumberValues(type) > 0; }
};

#endif
