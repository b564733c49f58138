#ifndef MOPRA_GRAPHICS_GRPMATERIALATTRIBUTES_H
#define MOPRA_GRAPHICS_GRPMATERIALATTRIBUTES_H

#include "foundation/grpcolor.h"
#include "foundation/grpmatrix.h"

class GRPSHADERPROGRAM;

// Surface parameters of a material, packed lazily into the 4x4 uniform
// "materialDataMat" (column-major, element = column x 4 + row):
//   column 0  diffuse red, green, blue, alpha (negatives raised to 0)
//   column 1  c x specular red, green, blue, 1     c = (shininess + 2) / 2pi x specular factor
//   column 2  emissive red, green, blue, 1
//   column 3  shininess, diffuse factor, c, bump factor
// Each upload rewrites element 3 (opacity) and element 13 (diffuse factor).
class GRPMATERIALATTRIBUTES
{
public:
  GRPMATERIALATTRIBUTES();
  GRPMATERIALATTRIBUTES(const GRPMATERIALATTRIBUTES& other) { CopyFrom(other); }
  GRPMATERIALATTRIBUTES& operator=(const GRPMATERIALATTRIBUTES& other)
  {
    CopyFrom(other);
    return *this;
  }

  // Every field but the data matrix; the copy is marked changed.
  void CopyFrom(const GRPMATERIALATTRIBUTES& other);
  // The values a new material starts with (specular and ambient black,
  // spare factor and shininess 1), matrix built and marked changed again.
  void SetMaterialDefaults();

  void Update();
  void UploadToProgram(float diffuseMultiplier, float opacityMultiplier, GRPSHADERPROGRAM* program);
  void UploadToLocation(float diffuseMultiplier, int location);
  void UploadToLocationChecked(float diffuseMultiplier, int location);
  // Specular column tinted by a light's specular colour; element 3 is left as it stands.
  void UploadLit(float diffuseMultiplier, const GRPCOLOR& lightSpecular, int location);

  const GRPMATRIX& GetDataMatrix() const { return data; }
  bool IsChanged() const { return changed; }
  void SetChanged() { changed = true; }

  void SetIllumination(unsigned char value) { lit = value; changed = true; }
  bool IsLit() const { return lit != 0; }
  void SetSpareFactor(float value) { spareFactor = value; changed = true; }
  float GetSpareFactor() const { return spareFactor; }
  void SetShininess(float value) { shininess = value; changed = true; }
  float GetShininess() const { return shininess; }
  void SetShininessExponent(float value) { shininessExponent = value; changed = true; }
  float GetShininessExponent() const { return shininessExponent; }
  void SetReflectivity(float value) { reflectivity = value; }
  float GetReflectivity() const { return reflectivity; }
  void SetDissolve(float value) { dissolve = value; changed = true; }
  float GetDissolve() const { return dissolve; }
  void SetSpecularColor(const GRPCOLOR& c) { CopyColor(specularColor, c); }
  GRPCOLOR* GetSpecularColor() { return &specularColor; }
  void SetSpecularFactor(float value) { specularFactor = value; changed = true; }
  float GetSpecularFactor() const { return specularFactor; }
  void SetAmbientColor(const GRPCOLOR& c) { CopyColor(ambientColor, c); }
  GRPCOLOR* GetAmbientColor() { return &ambientColor; }
  void SetDiffuseColor(const GRPCOLOR& c) { CopyColor(diffuseColor, c); }
  GRPCOLOR* GetDiffuseColor() { return &diffuseColor; }
  void SetEmissiveColor(const GRPCOLOR& c) { CopyColor(emissiveColor, c); }
  GRPCOLOR* GetEmissiveColor() { return &emissiveColor; }
  void SetEmissiveFactor(float value) { emissiveFactor = value; changed = true; }
  float GetEmissiveFactor() const { return emissiveFactor; }
  // Re-multiplied at every upload, so no changed mark is needed.
  void SetDiffuseFactor(float value) { diffuseFactor = value; }
  float GetDiffuseFactor() const { return diffuseFactor; }
  void SetOpacity(float value) { opacity = value; changed = true; }
  float GetOpacity() const { return opacity; }
  void SetBumpFactor(float value) { bumpFactor = value; changed = true; }
  float GetBumpFactor() const { return bumpFactor; }
  void SetTransparentColor(const GRPCOLOR& c) { CopyColor(transparentColor, c); }
  GRPCOLOR* GetTransparentColor() { return &transparentColor; }

private:
  void CopyColor(GRPCOLOR& target, const GRPCOLOR& source);
  float SpecularScale() const;
  void PrepareUpload(float diffuseMultiplier);

  unsigned char lit = 0;
  float spareFactor = 0.0f;
  float shininess = 0.0f;
  float shininessExponent = 1.0f;
  float reflectivity = 1.0f;
  float dissolve = 0.0f;
  GRPCOLOR specularColor;
  float specularFactor = 1.0f;
  GRPCOLOR ambientColor;
  GRPCOLOR diffuseColor;
  GRPCOLOR emissiveColor;
  float emissiveFactor = 1.0f;
  float diffuseFactor = 1.0f;
  float opacity = 1.0f;
  float bumpFactor = 1.0f;
  GRPCOLOR transparentColor;
  GRPMATRIX data;
  bool changed = false;
};

#endif
