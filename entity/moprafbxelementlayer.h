#ifndef MOPRA_ENTITY_MOPRAFBXELEMENTLAYER_H
#define MOPRA_ENTITY_MOPRAFBXELEMENTLAYER_H

#include <cstdint>
#include <string>
#include <vector>

namespace MOPRA
{
// One layer of an FBX geometry: its direct values, its index values and
// how they map onto the mesh.
class FBXELEMENTLAYER
{
public:
  enum KIND
  {
    VERTICES = 0,
    POLYGONVERTEXINDEX = 1,
    NORMALS = 3,
    BINORMALS = 5,
    TANGENTS = 7,
    UV = 9,
    MATERIALS = 11,
    COLORS = 15,
    UV2 = 18,
  };
  enum MAPPING
  {
    NONE = 0,
    BYPOLYGONVERTEX = 2,
    BYPOLYGON = 3,
    BYVERTICE = 4,
    ALLSAME = 6,
  };
  enum REFERENCE
  {
    DIRECT = 0,
    INDEXTODIRECT = 2,
  };

  FBXELEMENTLAYER() = default;
  FBXELEMENTLAYER(const FBXELEMENTLAYER&) = default;
  FBXELEMENTLAYER(FBXELEMENTLAYER&&) = default;
  FBXELEMENTLAYER& operator=(const FBXELEMENTLAYER&) = default;
  // Layers move into their geometry: arrays are not copied.
  FBXELEMENTLAYER& operator=(FBXELEMENTLAYER&&) = default;
  virtual ~FBXELEMENTLAYER() = default;

  static int32_t MappingFromName(const std::string& name);
  static int32_t ReferenceFromName(const std::string& name);

  // The value slot a corner reads: its corner, polygon or control point
  // (by mapping), through the index for IndexToDirect. -1 when the layer
  // has no value for it.
  int64_t GetSlot(int64_t corner, int64_t polygon, int64_t controlPoint) const;

  int32_t kind = 0;
  std::vector<double> data;
  std::vector<int32_t> index;
  std::string name;
  int32_t mapping = NONE;
  int32_t reference = DIRECT;
};
} // namespace MOPRA

#endif
