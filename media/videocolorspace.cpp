#include "media/videocolorspace.h"

void VIDEOCOLORSPACE::GetMatrix(float m[16]) const
{
  // Luma and the two colour differences from the 8-bit samples:
  // y = (Y - black) / luma span, c = (C - 128) / chroma span.
  double lumaScale = fullRange ? 1.0 : 255.0 / 219.0;
  double lumaOffset = fullRange ? 0.0 : -16.0 / 219.0;
  double chromaScale = fullRange ? 1.0 : 255.0 / 224.0;
  double chromaOffset = fullRange ? -128.0 / 255.0 : -128.0 / 224.0;
  // R = y + 2 (1 - Kr) cr, B = y + 2 (1 - Kb) cb, G from Y = Kr R + Kg G + Kb B.
  double kg = 1.0 - kr - kb;
  double rv = 2.0 * (1.0 - kr);
  double bu = 2.0 * (1.0 - kb);
  double gu = -bu * kb / kg;
  double gv = -rv * kr / kg;
  const double perU[3] = {0.0, gu, bu};
  const double perV[3] = {rv, gv, 0.0};
  for (int row = 0; row < 3; row++)
  {
    m[row] = (float)lumaScale;
    m[4 + row] = (float)(perU[row] * chromaScale);
    m[8 + row] = (float)(perV[row] * chromaScale);
    m[12 + row] = (float)(lumaOffset + (perU[row] + perV[row]) * chromaOffset);
  }
  m[3] = m[7] = m[11] = 0.0f;
  m[15] = 1.0f;
}
