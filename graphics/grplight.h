#ifndef MOPRA_GRAPHICS_GRPLIGHT_H
#define MOPRA_GRAPHICS_GRPLIGHT_H

#include <cstdint>

#include "foundation/grpcolor.h"
#include "foundation/grpmatrix.h"
#include "foundation/grpvector.h"
#include "graphics/grpcamera.h"

const int GRPLIGHT_SUBJECT_TYPE = 24;

enum GRPLIGHT_TYPE : int32_t
{
  GRPLIGHT_TYPE_POINT = 0,
  GRPLIGHT_TYPE_DIRECTIONAL = 1,
  GRPLIGHT_TYPE_SPOT = 2,
};

// Side of the depth render texture a spot light shadows through.
const uint32_t GRPLIGHT_SHADOW_TEXTURE_SIZE = 512;

// A camera that lights the scene. It keeps the two matrices the programs read
// ("lightDataMatrix", "lightColorMatrix") and the light-space matrix for
// shadows ("lightSpaceMatrix").
//
// Light data matrix, storage order: 0-3 local position and 1; 4-6 constant
// attenuation + 1, linear, quadratic; 7 effective intensity (intensity / 100
// x unit scale x multiplier); 8, 9 inner and outer cone angles; 10, 11 1.0.
// Light colour matrix: 0-3 ambient, 4-7 diffuse, 8-11 specular (alpha 1);
// 12-14 zero, 15 one.
//
// GL objects are made only on the thread that draws. Packing the light data
// (which the loader thread may do) only records that a spot light needs its
// depth render texture; CreatePendingShadowTexture makes it, and
// UpdateViewSpaceData, which the scene calls before drawing, calls it first.
class GRPLIGHT : public GRPCAMERA
{
public:
  GRPLIGHT();
  ~GRPLIGHT() override;

  bool SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
                        double base) override;
  // Copies the viewport, scales its window size by the shadow viewport scale,
  // updates it and sets the field of view to 45 degrees. A directional
  // light's projection stays orthographic.
  bool SetViewport(GRPVIEWPORT* viewport) override;

  void SetType(int32_t value) { lightType = value; }
  int32_t GetType() const { return lightType; }
  void SetDecayType(int32_t value) { decayType = value; }
  int32_t GetDecayType() const { return decayType; }

  void SetIntensity(float percent);
  float GetIntensity() const { return intensity; }
  void SetMultiplier(float value);
  float GetMultiplier() const { return multiplier; }
  void SetUnitScaleFactor(float value);
  float GetUnitScaleFactor() const { return unitScaleFactor; }
  float GetEffectiveIntensity() const { return intensity / 100.0f * unitScaleFactor * multiplier; }

  void SetAttenuation(float constant, float linear, float quadratic, float cubic);
  void SetConstantAttenuation(float value) { constantAttenuation = value; }
  void SetLinearAttenuation(float value) { linearAttenuation = value; }
  void SetQuadraticAttenuation(float value) { quadraticAttenuation = value; }
  void SetCubicAttenuation(float value) { cubicAttenuation = value; }
  float GetConstantAttenuation() const { return constantAttenuation; }
  float GetLinearAttenuation() const { return linearAttenuation; }
  float GetQuadraticAttenuation() const { return quadraticAttenuation; }
  float GetCubicAttenuation() const { return cubicAttenuation; }

  void SetDiffuseColor(const GRPCOLOR& color) { diffuseColor = color; }
  void SetAmbientColor(const GRPCOLOR& color) { ambientColor = color; }
  void SetSpecularColor(const GRPCOLOR& color) { specularColor = color; }
  GRPCOLOR GetDiffuseColor() const { return diffuseColor; }
  GRPCOLOR GetAmbientColor() const { return ambientColor; }
  GRPCOLOR GetSpecularColor() const { return specularColor; }

  void SetDirection(const GRPVECTOR& value) { direction = value; }
  GRPVECTOR* GetDirection() { return &direction; }
  void SetInnerAngle(float value) { innerAngle = value; }
  void SetOuterAngle(float value) { outerAngle = value; }
  float GetInnerAngle() const { return innerAngle; }
  float GetOuterAngle() const { return outerAngle; }
  void SetShadowViewportScale(float value) { shadowViewportScale = value; }
  void SetShadowSetting(float value) { shadowSetting = value; }
  float GetShadowSetting() const { return shadowSetting; }
  // Set by a shadow pass that draws the light's shadows into a depth cube:
  // the light-space matrix then only moves the light to the origin, and the
  // receivers look the cube up in that direction.
  void SetShadowCube(bool value) { shadowCube = value; }
  bool IsShadowCube() const { return shadowCube; }

  GRPMATRIX* GetLightDataMatrix() { return &lightData; }
  GRPMATRIX* GetLightColorMatrix() { return &lightColor; }
  GRPMATRIX* GetLightSpaceMatrix() { return &lightSpace; }

  // Fills both packed matrices; a spot light without render target is marked
  // for its depth render texture. Safe on any thread.
  void PackLightData();
  // Main thread: makes the depth render texture a pack asked for.
  bool CreatePendingShadowTexture();
  bool IsShadowTexturePending() const { return shadowTexturePending; }
  // Main thread: (re)makes the depth render texture whatever the type.
  bool CreateShadowTexture();
  // Main thread: view-space position (and target), direction, light-space
  // matrix; makes a pending shadow texture first.
  void UpdateViewSpaceData(const GRPMATRIX& view);
  // The other light's settings, its spot cone too; false for null.
  bool CopyFrom(GRPLIGHT* other);

private:
  void StoreEffectiveIntensity();
  bool MakeShadowTexture();

  int32_t decayType = 0;
  int32_t lightType = GRPLIGHT_TYPE_POINT;
  GRPVECTOR direction{-1.0f, -1.0f, -1.0f};
  float intensity = 100.0f;
  float multiplier = 1.0f;
  float constantAttenuation = 1.0f;
  float linearAttenuation = 0.0f;
  float quadraticAttenuation = 0.0f;
  float cubicAttenuation = 0.0f;
  GRPCOLOR diffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
  GRPCOLOR ambientColor{0.1f, 0.1f, 0.1f, 1.0f};
  GRPCOLOR specularColor{1.0f, 1.0f, 1.0f, 1.0f};
  float innerAngle = 45.0f;
  float outerAngle = 48.0f;
  GRPMATRIX lightData;
  GRPMATRIX lightColor;
  GRPMATRIX lightSpace;
  float unitScaleFactor = 1.0f;
  float shadowViewportScale = 1.0f;
  float shadowSetting = 0.006f;
  bool shadowTexturePending = false;
  bool shadowCube = false;
};

#endif
