#ifndef MOPRA_IMPORT_GRPFILE3DOBJPOLYGON_H
#define MOPRA_IMPORT_GRPFILE3DOBJPOLYGON_H

#include <cstddef>
#include <cstdint>
#include <vector>

// Splits the polygon of an OBJ face into triangles of its corners, seen on
// the plane of its Newell normal. A polygon whose corners all turn one way
// and go once round keeps the fan around its first corner; any other is
// ear clipped (GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR) projected on
// that plane, without corners that repeat the position of a neighbour or
// whose edges go out and back along one line (spikes and hairs bound no
// area). Triangles keep the
// corners' turn about the normal; none has two corners at one position. A
// polygon that repeats its first corners in a cycle is taken once round. A
// polygon without area, of more corners than the reader's limit for
// clipping, or that the clipper cannot fill whole (its corners cross, as a
// deformed quad's do) keeps the fan: each polygon is split whole.
class GRPFILE3DOBJPOLYGON
{
public:
  struct CORNER
  {
    float x, y, z;
    size_t id; // the position's number in its list
  };
  enum RESULT
  {
    WHOLE,   // clipped, or the fan
    WINDING, // it winds round more than once and repeats no cycle: none
    FANNED,  // concave, but of too many corners to clip: the fan
  };

  // Appends the triangles to out, three corner numbers (places in corners)
  // each.
  RESULT Split(const std::vector<CORNER>& corners, std::vector<uint32_t>& out);

private:
  RESULT SplitOnce(const CORNER* corners, uint32_t count, std::vector<uint32_t>& out);
  void Fan(const CORNER* corners, uint32_t count, std::vector<uint32_t>& out) const;
  // The edges on the plane (u, v pairs), but those between corners at one
  // position.
  void FindEdges(const CORNER* corners, uint32_t count);
  // Once round with every turn to the same side of the normal.
  bool IsConvex(const CORNER* corners, uint32_t count);
  // Turns about the normal, in whole turns.
  double Turns(const CORNER* corners, uint32_t count);
  // The kept corners (places in corners) clipped into ears; false, with
  // nothing added, when the clipper finds no ear for what is left.
  bool Clip(const CORNER* corners, const std::vector<uint32_t>& kept, std::vector<uint32_t>& out);
  // The corners that bound area, in turn: without repeats of a position
  // and without the tips of spikes and hairs that go out and back along
  // one line, taken out until none is left.
  std::vector<uint32_t> AreaCorners(const CORNER* corners, uint32_t count) const;
  // The corner's place on the plane (relative to the first corner).
  void Project(const CORNER& corner, const CORNER& origin, double& u, double& v) const;
  // The length of the shortest cycle the corners repeat, else count.
  static uint32_t Period(const CORNER* corners, uint32_t count);

  double normal[3] = {};
  double axisU[3] = {}, axisV[3] = {};
  // Kept from face to face.
  std::vector<double> edges;
  std::vector<CORNER> areaCorners;
  std::vector<uint32_t> ears;
};

#endif
