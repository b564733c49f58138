#ifndef MOPRA_GRAPHICS_GRPVERTEX_H
#define MOPRA_GRAPHICS_GRPVERTEX_H

// One zero-filled vertex record of 58 floats, laid out as the mesh's records
// (position first). Morph targets keep their offsets in the first three.
class GRPVERTEX
{
public:
  static const int FLOATS = 58;
  float data[FLOATS] = {};

  GRPVERTEX() = default;
  GRPVERTEX(float x, float y, float z)
  {
    data[0] = x;
    data[1] = y;
    data[2] = z;
  }
  float GetX() const { return data[0]; }
  float GetY() const { return data[1]; }
  float GetZ() const { return data[2]; }
};

#endif
