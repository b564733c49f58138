#include "foundation/kfbxinherit.h"

#include <cmath>

namespace
{
// Relative difference under which two scale factors count as one.
const float SAME_SCALE = 1e-6f;

bool Same(float a, float b)
{
  return std::fabs(a - b) <= SAME_SCALE * std::fmax(std::fabs(a), std::fabs(b));
}

// The length of the matrix's axis k (column k of the 3x3).
float AxisLength(const GRPMATRIX& m, int k)
{
  const float* c = m.m + 4 * k;
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}
} // namespace

void KFBXINHERIT::World(uint32_t type, const GRPMATRIX& parentWorld, const GRPVECTOR& parentScale,
                        const GRPMATRIX& local, GRPMATRIX& world)
{
  if (type != RRSS && type != RRS)
  {
    world.GetMultiplicationMatrix(parentWorld, local);
    return;
  }
  float s[3] = {AxisLength(parentWorld, 0), AxisLength(parentWorld, 1), AxisLength(parentWorld, 2)};
  const float own[3] = {parentScale.x, parentScale.y, parentScale.z};
  if (type == RRS)
    for (int k = 0; k < 3; k++)
      s[k] = own[k] != 0.0f ? s[k] / own[k] : s[k];
  bool plain = Same(s[0], s[1]) && Same(s[1], s[2]);
  if (type == RRS)
    plain = plain && Same(own[0], 1.0f) && Same(own[1], 1.0f) && Same(own[2], 1.0f);
  if (plain || s[0] == 0.0f || s[1] == 0.0f || s[2] == 0.0f)
  {
    world.GetMultiplicationMatrix(parentWorld, local);
    return;
  }
  // Rp: the parent's axes made unit; then Rp x (r x s) x S' with S' the
  // diagonal scale, which commutes with s.
  GRPMATRIX rotation(parentWorld), scaled(local), turned;
  float lengths[3] = {AxisLength(parentWorld, 0), AxisLength(parentWorld, 1), AxisLength(parentWorld, 2)};
  for (int k = 0; k < 3; k++)
    for (int i = 0; i < 3; i++)
    {
      rotation.m[4 * k + i] /= lengths[k];
      scaled.m[4 * k + i] *= s[k];
    }
  rotation.m[12] = rotation.m[13] = rotation.m[14] = 0.0f;
  scaled.m[12] = scaled.m[13] = scaled.m[14] = 0.0f;
  turned.GetMultiplicationMatrix(rotation, scaled);
  GRPVECTOR at = parentWorld.TransformPoint(GRPVECTOR(local.m[12], local.m[13], local.m[14], 1.0f));
  world = turned;
  world.m[12] = at.x;
  world.m[13] = at.y;
  world.m[14] = at.z;
}
