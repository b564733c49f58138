/*
 * Decides for each listed element whether its translation is baked into its mesh or added while
 * its vertices are copied, then carries that out. Make comes first, since the other methods read
 * the entries it allocates, one per place in the list. BakePositions follows and fills in the
 * offsets that CopyVertices adds; PutBackTaken uses the same entries to undo the translations
 * taken. The calls need the same list in the same order, as entries are matched by place alone.
 */
#include "graphics/grpmergeplan.h"

#include <algorithm>  // sort, binary_search
#include <cstring>    // memcpy
#include <functional> // less
#include <new>        // std::nothrow

#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"

bool GRPMERGEPLAN::Make(const KVECTOR<GRPELEMENT*>& elements)
{
  entries.reset(new (std::nothrow) ENTRY[elements.size]);
  return entries && MarkRepeated(elements) && PlanMoves(elements);
}

bool GRPMERGEPLAN::MarkRepeated(const KVECTOR<GRPELEMENT*>& elements)
{
  const uint32_t count = elements.size;
  std::unique_ptr<uint32_t[]> order(new (std::nothrow) uint32_t[count]);
  if (!order)
    return false;
  for (uint32_t i = 0; i < count; i++)
    order[i] = i;
  // By element, and by place among the places of one element.
  std::less<GRPELEMENT*> before;
  // Equal pointers end up side by side with their places rising, so comparing neighbours finds the
  // repeats. For the list A, B, A with A sorting first, order is 0, 2, 1: places 0 and 2 are
  // repeated, and only 2 is earlier.
  std::sort(order.get(), order.get() + count, [&](uint32_t a, uint32_t b) {
    GRPELEMENT* x = elements.data[a];
    GRPELEMENT* y = elements.data[b];
    return x != y ? before(x, y) : a < b;
  });
  for (uint32_t k = 1; k < count; k++)
  {
    if (elements.data[order[k]] != elements.data[order[k - 1]])
      continue;
    entries[order[k - 1]].repeated = true;
    entries[order[k]].repeated = true;
    entries[order[k]].earlier = true;
  }
  return true;
}

bool GRPMERGEPLAN::PlanMoves(const KVECTOR<GRPELEMENT*>& elements)
{
  const uint32_t count = elements.size;
  for (uint32_t i = 0; i < count; i++)
    entries[i].moveOnCopy = elements.data[i] && !entries[i].repeated && elements.data[i]->BakeCopiesMesh();
  // The meshes the other elements' bakes may move in place must be read
  // after those bakes: an element sharing one of them is baked as before.
  std::unique_ptr<GRPMESH*[]> baked(new (std::nothrow) GRPMESH*[count]);
  if (!baked)
    return false;
  uint32_t bakedCount = 0;
  for (uint32_t i = 0; i < count; i++)
    if (elements.data[i] && !entries[i].moveOnCopy && elements.data[i]->GetMesh())
      baked[bakedCount++] = elements.data[i]->GetMesh();
  std::less<GRPMESH*> before;
  std::sort(baked.get(), baked.get() + bakedCount, before);
  for (uint32_t i = 0; i < count; i++)
    if (entries[i].moveOnCopy &&
        std::binary_search(baked.get(), baked.get() + bakedCount, elements.data[i]->GetMesh(), before))
      entries[i].moveOnCopy = false;
  return true;
}

bool GRPMERGEPLAN::BakePositions(const KVECTOR<GRPELEMENT*>& elements)
{
  // A false return can leave later places already taken; each is flagged as it is taken, so
  // PutBackTaken touches those alone.
  for (uint32_t i = elements.size; i-- > 0;)
  {
    GRPELEMENT* element = elements.data[i];
    if (!element)
      return false;
    if (entries[i].moveOnCopy)
    {
      // Read before the translation is taken, so that the scale put back is the one from before.
      entries[i].scale = *element->GetNode()->GetScale();
      entries[i].offset = element->TakeTranslation();
      entries[i].taken = true;
    }
    else if (!element->BakeTranslation(true))
      return false;
  }
  return true;
}

void GRPMERGEPLAN::PutBackTaken(const KVECTOR<GRPELEMENT*>& elements) const
{
  for (uint32_t i = 0; i < elements.size; i++)
  {
    GRPNODE* node = entries[i].taken ? elements.data[i]->GetNode() : nullptr;
    if (!node)
      continue;
    node->SetPosition(entries[i].offset.x, entries[i].offset.y, entries[i].offset.z);
    node->SetScale(entries[i].scale.x, entries[i].scale.y, entries[i].scale.z);
  }
}

void GRPMERGEPLAN::CopyVertices(uint32_t place, GRPMESH* mesh, float* to) const
{
  const int32_t count = mesh->GetVertexCount();
  if (!count)
    return;
  memcpy(to, mesh->GetVertexData(), (size_t)count * GRPMESH_VERTEX_BYTES);
  const ENTRY& entry = entries[place];
  if (!entry.moveOnCopy)
    return;
  // Only the position, the first three floats of a record, moves: a translation leaves directions
  // such as normals as they are.
  for (int32_t i = 0; i < count; i++)
  {
    float* p = to + (size_t)i * GRPMESH_VERTEX_FLOATS;
    p[0] += entry.offset.x;
    p[1] += entry.offset.y;
    p[2] += entry.offset.z;
  }
}
