/*
 * Turns a material's colours and factors into one 4x4 matrix and sends it to a shader uniform.
 * Most setters just store a value and raise the changed mark; the packing in Update waits until an
 * upload calls PrepareUpload and finds the mark set. The upload then overwrites the elements that
 * depend on its arguments and hands the matrix to GRPGL, so the matrix is working state shared by
 * the uploads.
 */
#include "graphics/grpmaterialattributes.h"

#include "graphics/grpgl.h"
#include "graphics/grpshaderprogram.h"

namespace
{
// 2 pi as a single-precision float.
const float TWO_PI_FLOAT = 6.2831855f;

float* Elements(GRPMATRIX& matrix)
{
  return matrix.m;
}

float NonNegative(float value)
{
  return value < 0.0f ? 0.0f : value;
}
} // namespace

GRPMATERIALATTRIBUTES::GRPMATERIALATTRIBUTES()
  : emissiveColor(0.0f, 0.0f, 0.0f, 0.0f), transparentColor(0.0f, 0.0f, 0.0f, 0.0f)
{
  data.SetIdentity();
}

void GRPMATERIALATTRIBUTES::SetMaterialDefaults()
{
  spareFactor = 1.0f;
  shininess = 1.0f;
  specularColor.Set(0.0f, 0.0f, 0.0f, 1.0f);
  ambientColor.Set(0.0f, 0.0f, 0.0f, 1.0f);
  Update();
  changed = true;
}

void GRPMATERIALATTRIBUTES::CopyFrom(const GRPMATERIALATTRIBUTES& other)
{
  // A self-copy has nothing to move but still raises the mark, as a real copy does. The matrix is
  // not copied, so the mark is what makes the next upload build it.
  if (&other == this)
  {
    changed = true;
    return;
  }
  lit = other.lit;
  spareFactor = other.spareFactor;
  shininess = other.shininess;
  shininessExponent = other.shininessExponent;
  reflectivity = other.reflectivity;
  dissolve = other.dissolve;
  specularColor = other.specularColor;
  specularFactor = other.specularFactor;
  ambientColor = other.ambientColor;
  diffuseColor = other.diffuseColor;
  emissiveColor = other.emissiveColor;
  emissiveFactor = other.emissiveFactor;
  diffuseFactor = other.diffuseFactor;
  opacity = other.opacity;
  bumpFactor = other.bumpFactor;
  transparentColor = other.transparentColor;
  changed = true;
}

void GRPMATERIALATTRIBUTES::CopyColor(GRPCOLOR& target, const GRPCOLOR& source)
{
  target.Set(source.GetRed(), source.GetGreen(), source.GetBlue(), source.GetAlpha());
  changed = true;
}

float GRPMATERIALATTRIBUTES::SpecularScale() const
{
  // With shininess 1 and specular factor 1 this gives 3 / 6.2831855, about 0.477; shininess 30
  // gives about 5.09.
  return (shininess + 2.0f) / TWO_PI_FLOAT * specularFactor;
}

void GRPMATERIALATTRIBUTES::Update()
{
  float* m = Elements(data);
  float c = SpecularScale();
  m[0] = NonNegative(diffuseColor.GetRed());
  m[1] = NonNegative(diffuseColor.GetGreen());
  m[2] = NonNegative(diffuseColor.GetBlue());
  m[3] = NonNegative(diffuseColor.GetAlpha());
  m[4] = c * specularColor.GetRed();
  m[5] = c * specularColor.GetGreen();
  m[6] = c * specularColor.GetBlue();
  m[7] = 1.0f;
  m[8] = emissiveColor.GetRed();
  m[9] = emissiveColor.GetGreen();
  m[10] = emissiveColor.GetBlue();
  m[11] = 1.0f;
  m[12] = shininess;
  m[13] = diffuseFactor;
  m[14] = c;
  m[15] = bumpFactor;
  changed = false;
}

void GRPMATERIALATTRIBUTES::PrepareUpload(float diffuseMultiplier)
{
  if (changed)
    Update();
  // Multiplied from the stored factor and not from the element itself, so multipliers do not pile
  // up: factor 0.5 with multiplier 2 gives 1 on each upload.
  Elements(data)[13] = diffuseMultiplier * diffuseFactor;
}

void GRPMATERIALATTRIBUTES::UploadToProgram(float diffuseMultiplier, float opacityMultiplier,
                                            GRPSHADERPROGRAM* program)
{
  PrepareUpload(diffuseMultiplier);
  Elements(data)[3] = opacityMultiplier * opacity;
  if (program)
    GRPGL::SetUniformMatrix4(program->GetLocations().materialDataMat, Elements(data));
}

void GRPMATERIALATTRIBUTES::UploadToLocation(float diffuseMultiplier, int location)
{
  PrepareUpload(diffuseMultiplier);
  Elements(data)[3] = opacity;
  GRPGL::SetUniformMatrix4(location, Elements(data));
}

void GRPMATERIALATTRIBUTES::UploadToLocationChecked(float diffuseMultiplier, int location)
{
  // Returns before anything is packed, so a pending changed mark waits for the next upload. GL
  // reports a uniform it cannot find as -1.
  if (location < 0)
    return;
  UploadToLocation(diffuseMultiplier, location);
}

void GRPMATERIALATTRIBUTES::UploadLit(float diffuseMultiplier, const GRPCOLOR& lightSpecular, int location)
{
  PrepareUpload(diffuseMultiplier);
  float* m = Elements(data);
  float c = SpecularScale();
  // Computed again from the material's colour, so the tint of one light is not multiplied onto
  // that of the light before.
  m[4] = c * specularColor.GetRed() * lightSpecular.GetRed();
  m[5] = c * specularColor.GetGreen() * lightSpecular.GetGreen();
  m[6] = c * specularColor.GetBlue() * lightSpecular.GetBlue();
  GRPGL::SetUniformMatrix4(location, Elements(data));
}
