/*
 * Colours particles by remaining life, blending through five fixed colours as it runs down.
 */
#include "entity/mopraparticlefire.h"

namespace MOPRA
{
namespace PARTICLE
{
namespace
{
COLOR Bytes(float r, float g, float b)
{
  return COLOR(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}
} // namespace

COLOR Fire::ColorAt(float life)
{
  static const COLOR c0 = Bytes(255, 220, 100);
  static const COLOR c1 = Bytes(255, 220, 0);
  static const COLOR c2 = Bytes(255, 40, 0);
  static const COLOR c3 = Bytes(180, 180, 180);
  static const COLOR c4 = Bytes(50, 50, 50);
  if (life > 0.75f)
    return c0.Lerp(c1, 1.0f - (life - 0.75f) * 4.0f);
  if (life > 0.5f)
    return c1.Lerp(c2, 1.0f - (life - 0.5f) * 4.0f);
  if (life > 0.25f)
    return c2.Lerp(c3, 1.0f - (life - 0.25f) * 4.0f);
  // The last band starts three quarters of the way to c4.
  return c3.Lerp(c4, 1.0f - life);
}

void Fire::Apply(PARTICLEDATA& particle)
{
  // Alpha and velocity stay untouched.
  const COLOR color = ColorAt(particle.life);
  particle.color[0] = color.GetRed();
  particle.color[1] = color.GetGreen();
  particle.color[2] = color.GetBlue();
}
} // namespace PARTICLE
} // namespace MOPRA
