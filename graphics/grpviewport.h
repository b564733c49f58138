/*
 * Describes a window rectangle with its projection settings and keeps one matrix per projection
 * type. Callers set the window size and the settings, run Update, then fetch the matrix of the
 * current type.
 */
#ifndef MOPRA_GRAPHICS_GRPVIEWPORT_H
#define MOPRA_GRAPHICS_GRPVIEWPORT_H

#include <cstdint>

#include "foundation/grpmatrix.h"
#include "foundation/grpnamed.h"
#include "foundation/grpvector.h"

class GRPSCREEN;

// A rectangle of the window, in fractions of its size, with a projection
// (1 orthographic, 2 perspective, 3 pixel) kept up to date.
class GRPVIEWPORT : public virtual GRPNAMED
{
public:
  // Passed about as int32_t, so other values can be stored; Update then builds no matrix.
  enum
  {
    PROJECTION_ORTHOGRAPHIC = 1,
    PROJECTION_PERSPECTIVE = 2,
    PROJECTION_PIXEL = 3
  };

  GRPVIEWPORT();
  ~GRPVIEWPORT() override = default;

  void SetPosition(float x, float y);
  void SetSize(float w, float h);
  void ResetRect();
  void SetWindowSize(float width, float height);
  void SetHeightFactor(bool on, float factor);
  void SetProjectionType(int32_t type);
  void SetFieldOfView(float degrees);
  void SetAspect(float value);
  void SetNearFar(float nearPlane, float farPlane);
  void SetOrthoSize(float halfSize);
  void SetCameraIndex(int32_t index) { cameraIndex = index; }
  int32_t GetCameraIndex() const { return cameraIndex; }
  bool HasCamera() const { return cameraIndex != -1; }

  bool Update();
  void UpdateOrthographic();
  void UpdatePerspective();
  // A scale of 2 makes the projection span twice the effective size in each direction. Update
  // passes 1, so another scale lasts only until then.
  void UpdatePixelProjection(float scale);
  void ApplyViewport();
  void Restore();
  void FitToScreen(GRPSCREEN* screen);
  // The matrix of the current projection type; null for an unknown type.
  GRPMATRIX* GetProjectionMatrix();
  // Copies everything a viewport holds, name and id included.
  void CopyFrom(const GRPVIEWPORT& other);

  void GetPosition(float* x, float* y) const;
  void GetSize(float* w, float* h) const;
  void GetWindowSize(float* width, float* height) const;
  void GetEffectiveWindowSize(float* width, float* height) const;
  void GetNearFar(float* nearPlane, float* farPlane) const;
  int32_t GetProjectionType() const { return projectionType; }
  float GetAspect() const { return aspect; }
  float GetFieldOfView() const { return fieldOfView; }
  float GetOrthoSize() const { return orthoSize; }
  bool HasHeightFactor() const { return heightFactorOn; }
  bool IsDirty() const { return dirty; }

  GRPVECTOR ViewToUnitTopDown(float x, float y) const;
  GRPVECTOR ViewToUnit(float x, float y) const;
  GRPVECTOR UnitTopDownToView(float u, float v, float z) const;
  GRPVECTOR UnitTopDownToView(const GRPVECTOR& unit) const;
  GRPVECTOR UnitToView(float u, float v, float z) const;
  GRPVECTOR UnitToView(const GRPVECTOR& unit) const;
  GRPVECTOR PixelToView(float px, float py) const;
  GRPVECTOR PixelToView(const GRPVECTOR& pixel) const;

private:
  void ComputeEffectiveSize();

  // True from the start, since the matrices mean nothing before the first update.
  bool dirty = true;
  float x = 0, y = 0, w = 1, h = 1;
  // The window size with the height factor applied; pixel positions are measured against this, not
  // against windowHeight.
  float effectiveWidth = 0, effectiveHeight = 0;
  float windowWidth = 0, windowHeight = 0;
  int32_t projectionType = PROJECTION_ORTHOGRAPHIC;
  float nearPlane = 0.1f, farPlane = 10000.0f;
  float orthoSize = 1.0f;
  float fieldOfView = 54.0f;
  // Effective width over height. Zero until a size is set, so conversions that divide by it must
  // wait for that.
  float aspect = 0;
  // Separate matrices, so building one type leaves the last result of the others in place.
  // GetProjectionMatrix hands out pointers to these members, valid as long as the viewport lives.
  GRPMATRIX orthographic = GRPMATRIX(1);
  GRPMATRIX perspective = GRPMATRIX(1);
  GRPMATRIX pixel;
  bool heightFactorOn = false;
  float heightFactor = 0;
  // Only -1 means no camera; HasCamera tests for just that value.
  int32_t cameraIndex = -1;
};

#endif
