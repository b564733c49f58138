/*
 * Lays out an object's elements in a row by moving their nodes, with a running cursor that grows
 * by the sizes, margins, steps and spacing the flags select. Align works along one axis and, for x
 * only, makes a second pass that shifts the finished row by the length the cursor reached.
 * AlignAll wraps rows inside a box and hands over to Align when there is none. Elements without a
 * node are skipped and take no room.
 */
#include "geometry/grparrayaligntool.h"

#include "graphics/grpelement.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"

namespace
{
// Adds value along the axis: x and z grow, y falls (rows go down).
void Move(GRPPOINT& cursor, uint32_t axis, float value)
{
  if (axis == 0)
    cursor.x += value;
  else if (axis == 1)
    cursor.y -= value;
  else if (axis == 2)
    cursor.z += value;
}

// Returns the plain component, while Move turns y round: a positive spacing.y therefore moves the
// cursor down.
float Along(const GRPPOINT& p, uint32_t axis)
{
  return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}
} // namespace

GRPARRAYALIGNTOOL::GRPARRAYALIGNTOOL() : bounds(-1.0f, -1.0f, 1.0f, 1.0f)
{
}

void GRPARRAYALIGNTOOL::Align(GRPOBJECT* object)
{
  if (!object || !object->GetElements()->size)
    return;
  KVECTOR<GRPELEMENT*>* elements = object->GetElements();
  GRPPOINT cursor = (flags & GRPARRAYALIGNTOOL_START) ? startoffset : GRPPOINT();
  for (uint32_t i = 0; i < elements->size; i++)
  {
    GRPELEMENT* element = elements->data[i];
    GRPNODE* node = element ? element->GetNode() : nullptr;
    if (!node)
      continue;
    const GRPBB* b = element->GetBoundingBox();
    const float* e = b->extents;
    // Only index 0 goes without its leading margin, so the first slot begins exactly at the start
    // position.
    if (i > 0 && (flags & GRPARRAYALIGNTOOL_MARGINS))
    {
      const float leading[3] = {e[GRPAABB_LEADINGX], e[GRPAABB_LEADINGY], e[GRPAABB_LEADINGZ]};
      Move(cursor, axis, axis < 3 ? leading[axis] : 0.0f);
    }
    // Centring mirrors the x axis on y and z.
    float half = axis < 3 ? b->size[axis] * 0.5f : 0.0f;
    if (axis == 0)
      half = e[GRPAABB_ADVANCE] * 0.5f;
    if (flags & GRPARRAYALIGNTOOL_CENTER)
      Move(cursor, axis, half);
    node->SetPosition(cursor.x, cursor.y, cursor.z);
    // Takes the half back, so centring changes where the node sits but not where the next slot
    // begins. With the cursor at 10 and a size of 4 along z, the node goes to 12 and the next slot
    // starts at 14.
    if (flags & GRPARRAYALIGNTOOL_CENTER)
      Move(cursor, axis, -half);
    if (flags & GRPARRAYALIGNTOOL_SPACING)
      Move(cursor, axis, Along(spacing, axis));
    // A fixed step wins over the text advance when both flags are set.
    if (flags & GRPARRAYALIGNTOOL_STEP)
      Move(cursor, axis, Along(step, axis));
    else if (flags & GRPARRAYALIGNTOOL_ADVANCE)
      cursor.x += e[GRPAABB_EXTRA] + e[GRPAABB_ADVANCE];
    else
      Move(cursor, axis, axis < 3 ? b->size[axis] : 0.0f);
    if (flags & GRPARRAYALIGNTOOL_MARGINS)
    {
      const float trailing[3] = {e[GRPAABB_TRAILINGX], e[GRPAABB_TRAILINGY], e[GRPAABB_TRAILINGZ]};
      Move(cursor, axis, axis < 3 ? trailing[axis] : 0.0f);
    }
  }
  if (flags & GRPARRAYALIGNTOOL_END)
    cursor += endoffset;
  if (axis != 0 || (alignment != GRPARRAYALIGNTOOL_RIGHT && alignment != GRPARRAYALIGNTOOL_CENTRE))
    return;
  // The cursor now holds the row's end, endoffset included. A row from 0 to 30 moves back by 30 to
  // end at 0, or by 15 to span -15 to 15.
  float shift = alignment == GRPARRAYALIGNTOOL_RIGHT ? cursor.x : cursor.x * 0.5f;
  for (uint32_t i = 0; i < elements->size; i++)
  {
    GRPNODE* node = elements->data[i] ? elements->data[i]->GetNode() : nullptr;
    if (node)
      node->SetPosition(node->GetPosition()->x - shift, node->GetPosition()->y, node->GetPosition()->z);
  }
}

void GRPARRAYALIGNTOOL::AlignAll(GRPOBJECT* object, const GRPBB* wrap)
{
  if (!wrap)
  {
    Align(object);
    return;
  }
  if (!object)
    return;
  KVECTOR<GRPELEMENT*>* elements = object->GetElements();
  float x = 0.0f, y = 0.0f;
  for (uint32_t i = 0; i < elements->size; i++)
  {
    GRPELEMENT* element = elements->data[i];
    GRPNODE* node = element ? element->GetNode() : nullptr;
    if (!node)
      continue;
    const float* e = element->GetBoundingBox()->extents;
    node->SetPosition(x, y, 0.0f);
    x += e[GRPAABB_EXTRA] + e[GRPAABB_ADVANCE];
    // Tested after placing, so the element that crosses the width stays in its row. With width 10
    // and steps of 4, elements land at 0, 4 and 8; x is then 12 and the fourth starts the next
    // row.
    if (wrap->size[0] < x)
    {
      x = 0.0f;
      y += e[GRPAABB_LINEHEIGHT];
    }
  }
}
