#ifndef MOPRA_FOUNDATION_GRPAABB_H
#define MOPRA_FOUNDATION_GRPAABB_H

#include <cstdint>

#include "foundation/grppoint.h"

// Axis-aligned bounding box record. The owners write the corners and the
// extent values directly; extents[0] .. extents[21] are the per-axis values
// e1 .. e22 whose meaning each owner gives them. Nothing here allocates.
//
// Glyph and text boxes use these slots (index into extents = slot - 1);
// metric values are font units / 6853:
//   e1 trailing x margin (a text element: its trailing advance)
//   e2 leading x margin, e3 leading y margin, e4 trailing y margin,
//   e5 leading z margin, e6 trailing z margin (0 for glyphs)
//   e16 left side bearing, e17 advance, e18 ascent, e19 descent,
//   e20 empty (1 for a glyph without outline), e21 line height,
//   e22 extra advance (kerning to the next character in a text)
enum GRPAABB_SLOT : int
{
  GRPAABB_TRAILINGX = 0,
  GRPAABB_LEADINGX = 1,
  GRPAABB_LEADINGY = 2,
  GRPAABB_TRAILINGY = 3,
  GRPAABB_LEADINGZ = 4,
  GRPAABB_TRAILINGZ = 5,
  GRPAABB_BEARING = 15,
  GRPAABB_ADVANCE = 16,
  GRPAABB_ASCENT = 17,
  GRPAABB_DESCENT = 18,
  GRPAABB_EMPTY = 19,
  GRPAABB_LINEHEIGHT = 20,
  GRPAABB_EXTRA = 21,
};

class GRPAABB
{
public:
  GRPPOINT min;
  GRPPOINT max;
  float size[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // max - min in x, y, z, then a fourth value
  float extents[22] = {};
  float radius = 0.0f;
  uint32_t tag = 0;

  GRPAABB() = default;
  // Copies the corners, size, e1..e15, e22 and the tag; e16..e21 and the
  // radius stay zero.
  GRPAABB(const GRPAABB& other);
  GRPAABB& operator=(const GRPAABB& other) = default;
  virtual ~GRPAABB() = default;

  // size = max - min; radius = the larger distance of a corner from the origin.
  void Update();
  bool IsInside(float x, float y, float z) const;
  float GetRadius() const { return radius; }
};

#endif
