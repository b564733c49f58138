/*
 * Restores the quotes of FBX text in one pass from left to right, copying every other byte, other
 * entities included, unchanged.
 */
#include "foundation/kfbxname.h"

std::string KFBXNAME::Unescaped(std::string_view written)
{
  static const std::string_view QUOT = "&quot;";
  std::string text;
  text.reserve(written.size());
  for (size_t at = 0; at < written.size();)
  {
    if (written.compare(at, QUOT.size(), QUOT) == 0)
    {
      text.push_back('"');
      at += QUOT.size();
      continue;
    }
    text.push_back(written[at++]);
  }
  return text;
}
