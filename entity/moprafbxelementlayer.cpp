/*
 * Turns the mapping and reference names of a geometry layer into numbers, and uses those to find
 * which value a polygon corner reads.
 */
#include "entity/moprafbxelementlayer.h"

namespace MOPRA
{
int32_t FBXELEMENTLAYER::MappingFromName(const std::string& name)
{
  if (name == "ByPolygonVertex")
    return BYPOLYGONVERTEX;
  if (name == "ByPolygon")
    return BYPOLYGON;
  if (name == "ByVertice" || name == "ByVertex" || name == "ByControlPoint")
    return BYVERTICE;
  if (name == "AllSame")
    return ALLSAME;
  return NONE;
}

int32_t FBXELEMENTLAYER::ReferenceFromName(const std::string& name)
{
  return name == "IndexToDirect" || name == "Index" ? INDEXTODIRECT : DIRECT;
}

int64_t FBXELEMENTLAYER::GetSlot(int64_t corner, int64_t polygon, int64_t controlPoint) const
{
  int64_t slot = -1;
  switch (mapping)
  {
    case BYPOLYGONVERTEX: slot = corner; break;
    case BYPOLYGON: slot = polygon; break;
    case BYVERTICE: slot = controlPoint; break;
    case ALLSAME: slot = 0; break;
    default: return -1;
  }
  if (reference != INDEXTODIRECT)
    return slot;
  // Bounds the lookup alone: the index value returned may still be negative or past the data,
  // which GEOMETRY::WriteCorner checks before it reads a value.
  if (slot < 0 || (size_t)slot >= index.size())
    return -1;
  return index[(size_t)slot];
}
} // namespace MOPRA
