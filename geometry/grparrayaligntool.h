#ifndef MOPRA_GEOMETRY_GRPARRAYALIGNTOOL_H
#define MOPRA_GEOMETRY_GRPARRAYALIGNTOOL_H

#include <cstdint>

#include "foundation/grpbb.h"
#include "foundation/grpmatrix.h"
#include "foundation/grppoint.h"

class GRPOBJECT;

// Layout flags of GRPARRAYALIGNTOOL.
enum GRPARRAYALIGNTOOL_FLAG : uint32_t
{
  GRPARRAYALIGNTOOL_CENTER = 0x04,    // centre each element on its slot
  GRPARRAYALIGNTOOL_START = 0x08,     // start at startoffset
  GRPARRAYALIGNTOOL_END = 0x10,       // add endoffset after the last element
  GRPARRAYALIGNTOOL_SPACING = 0x20,   // add spacing after each element
  GRPARRAYALIGNTOOL_STEP = 0x80,      // advance by step, not by the size
  GRPARRAYALIGNTOOL_MARGINS = 0x100,  // use the elements' margins
  GRPARRAYALIGNTOOL_ADVANCE = 0x200,  // advance by advance + extra (text)
};

// Alignment words: where a row along x ends up.
enum GRPARRAYALIGNTOOL_ALIGN : uint32_t
{
  GRPARRAYALIGNTOOL_LEFT = 1,    // starts at the origin
  GRPARRAYALIGNTOOL_RIGHT = 8,   // ends at the origin
  GRPARRAYALIGNTOOL_CENTRE = 64, // centred on the origin
};

// Places the elements of an object one after another by moving their nodes;
// the metrics come from the elements' bounding boxes (see GRPAABB_SLOT).
class GRPARRAYALIGNTOOL
{
public:
  GRPARRAYALIGNTOOL();
  virtual ~GRPARRAYALIGNTOOL() = default;

  // Along the axis, by the flags; then, for axis 0, the alignment word.
  void Align(GRPOBJECT* object);
  // Without a box, Align; else rows by advance + extra that wrap when x
  // passes the box's width, the next row one line height up.
  void AlignAll(GRPOBJECT* object, const GRPBB* wrap);

  GRPBB bounds;
  uint32_t unused1 = 0, unused2 = 1, unused3 = 1;
  GRPPOINT unusedPoint;
  uint32_t unused4 = 0;
  GRPPOINT startoffset;
  GRPPOINT endoffset;
  GRPPOINT unusedPoints[3];
  uint32_t unused5 = 0;
  uint32_t alignment = GRPARRAYALIGNTOOL_LEFT;
  uint32_t axis = 0;
  uint32_t flags = 0;
  GRPPOINT spacing;
  GRPPOINT step;
  GRPMATRIX unusedMatrix;
};

#endif
