#include "foundation/kfbxinherit.h"

#include <cmath> // copysign, sqrt

namespace
{
// Relative difference under which a scale factor counts as 1.
const float SAME_SCALE = 1e-6f;

bool IsOne(float a)
{
  return a - 1.0f <= SAME_SCALE && 1.0f - a <= SAME_SCALE;
}
} // namespace

void KFBXINHERIT::World(uint32_t type, const GRPMATRIX& parentWorld, const GRPVECTOR& parentScale,
                        uint32_t parentType, const GRPMATRIX& local, GRPMATRIX& world)
{
  float own[3] = {parentScale.x, parentScale.y, parentScale.z};
  // Under an RrSs parent (whose world is a rotation times its whole
  // scale) RrSs keeps that whole scale along the child's axes: the
  // lengths of the world's columns, signed as the parent's own scale.
  for (int k = 0; type == RRSS && parentType == RRSS && k < 3; k++)
  {
    const float* column = parentWorld.m + 4 * k;
    own[k] = std::copysign(std::sqrt(column[0] * column[0] + column[1] * column[1] + column[2] * column[2]), own[k]);
  }
  bool plain = type != RRSS && type != RRS;
  plain = plain || (IsOne(own[0]) && IsOne(own[1]) && IsOne(own[2]));
  // Uniform own scale commutes with the child's rotation (RrSs).
  plain = plain || (type == RRSS && own[0] == own[1] && own[1] == own[2]);
  if (plain || own[0] == 0.0f || own[1] == 0.0f || own[2] == 0.0f)
  {
    world.GetMultiplicationMatrix(parentWorld, local);
    return;
  }
  // Sp^-1 x (r x s) [x Sp]: row i of the 3x3 divided by the parent's own
  // scale on axis i; for RrSs column k multiplied by it (Sp and s are both
  // diagonal, so r x Sp x s = r x s x Sp). The translation stays in the
  // parent's space.
  GRPMATRIX turned(local);
  for (int k = 0; k < 3; k++)
    for (int i = 0; i < 3; i++)
      turned.m[4 * k + i] *= (type == RRSS ? own[k] : 1.0f) / own[i];
  world.GetMultiplicationMatrix(parentWorld, turned);
}
