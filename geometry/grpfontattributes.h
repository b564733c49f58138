#ifndef MOPRA_GEOMETRY_GRPFONTATTRIBUTES_H
#define MOPRA_GEOMETRY_GRPFONTATTRIBUTES_H

#include <cstdint>

// How the 3D glyphs of a font are built: curve steps, faces, extrusion and
// the outline stroke.
struct GRPFONTATTRIBUTES
{
  int32_t quality = 3;
  float wallheight = 0;
  float leftwidth = 0;
  float rightwidth = 0;
  int32_t joinmode = 3;
  int32_t strokespare = 0;
  uint8_t front = 1;
  uint8_t back = 0;
  float extrude = 0;
  float lift = 0;
  uint8_t unifynormals = 0;
  uint8_t reversenormals = 0;
};

#endif
