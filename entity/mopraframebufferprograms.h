#ifndef MOPRA_ENTITY_MOPRAFRAMEBUFFERPROGRAMS_H
#define MOPRA_ENTITY_MOPRAFRAMEBUFFERPROGRAMS_H

#include <string>

namespace MOPRA
{
class PROGRAM;

// The post-process programs "hdr", "bloomsplit", "hblur", "vblur",
// "compose", "spb" and "gammacorrection": made in the program library on
// first request.
class FRAMEBUFFERPROGRAMS
{
public:
  // The library's program of that name; made from its texts when the
  // library has none with sources. Null for a name not in the list.
  static PROGRAM* Get(const std::string& name);
  // The library's program, made from the texts when it holds none yet.
  static PROGRAM* GetOrCreate(const std::string& name, const std::string& vertex, const std::string& fragment);
};
} // namespace MOPRA

#endif
