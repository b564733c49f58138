#include "entity/mopracolor.h"

#include "foundation/ktextcursor.h"

namespace MOPRA
{
COLOR COLOR::FromText(std::string text)
{
  KTEXTCURSOR cursor(text);
  if (!cursor.Skip("rgba("))
    return *this;
  float* components[4] = {&red, &green, &blue, &alpha};
  for (int i = 0; i < 4; i++)
  {
    if (i > 0 && !cursor.Skip(','))
      break;
    // As scanf's "%f": blanks before a number pass, a '+' sign is taken.
    cursor.SkipWhitespace();
    cursor.Skip('+');
    float value = 0.0f;
    if (!cursor.ReadFloat(value))
      break;
    *components[i] = value;
  }
  return *this;
}

COLOR COLOR::Lerp(COLOR other, float t) const
{
  return COLOR(red + (other.red - red) * t, green + (other.green - green) * t, blue + (other.blue - blue) * t, 1.0f);
}
} // namespace MOPRA
