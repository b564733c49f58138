#ifndef MOPRA_ENTITY_MOPRAANIMATIONBEZIER_H
#define MOPRA_ENTITY_MOPRAANIMATIONBEZIER_H

namespace MOPRA
{
namespace ANIMATION
{
// One cubic Bezier segment of a curve: control points P0 to P3 (x the time
// in frames, y the value) and a scratch point that evaluation leaves
// lerp(P1, P2) in.
class BEZIER
{
public:
  struct POINT
  {
    float x = 0.0f;
    float y = 0.0f;
  };

  // The value (y) at s in 0..1, by de Casteljau's construction.
  float Value(double s);
  // The whole point at s.
  POINT Point(double s);

  POINT points[5];
};
} // namespace ANIMATION
} // namespace MOPRA

#endif
