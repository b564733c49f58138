#ifndef MOPRA_ENTITY_MOPRACOLOR_H
#define MOPRA_ENTITY_MOPRACOLOR_H

#include <string>

namespace MOPRA
{
// A colour of the entity layer: red, green, blue, alpha, nominally 0..1 and
// never clamped.
class COLOR
{
public:
  COLOR() = default;
  COLOR(float red, float green, float blue, float alpha) : red(red), green(green), blue(blue), alpha(alpha) {}

  // Reads "rgba(r,g,b,a)" ("C" locale); components the text does not give
  // keep their values, and a text not starting with "rgba(" changes nothing.
  COLOR FromText(std::string text);
  // The red, green and blue of this + (other - this) x t; alpha 1.
  COLOR Lerp(COLOR other, float t) const;

  float GetRed() const { return red; }
  float GetGreen() const { return green; }
  float GetBlue() const { return blue; }
  float GetAlpha() const { return alpha; }

private:
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float alpha = 1.0f;
};
} // namespace MOPRA

#endif
