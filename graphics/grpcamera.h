#ifndef MOPRA_GRAPHICS_GRPCAMERA_H
#define MOPRA_GRAPHICS_GRPCAMERA_H

#include <cstdint>

#include "foundation/grpmatrix.h"
#include "foundation/grpray.h"
#include "foundation/grpvector.h"
#include "graphics/grpfrustum.h"
#include "graphics/grpnode.h"
#include "graphics/grpviewport.h"

class GRPRENDERTARGET;
class GRPTEXTURE;

const int GRPCAMERA_SUBJECT_TYPE = 23;

enum GRPCAMERA_TARGETMODE : int32_t
{
  GRPCAMERA_TARGETMODE_FREE = 0,   // the camera's own rotation gives the view
  GRPCAMERA_TARGETMODE_TARGET = 1, // looks at the target node
};

// A scene-graph node that turns its transform, or a target node, into a view
// matrix. It carries the perspective settings read from model files, its own
// viewport (which holds the projection), a frustum and, for the shadow and
// environment passes, an owned render target with a depth or colour texture.
class GRPCAMERA : public GRPNODE
{
public:
  GRPCAMERA();
  ~GRPCAMERA() override;

  bool SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
                        double base) override;
  // Computes eye, look point and up from the node or the target.
  virtual void UpdateView();
  // Copies the settings of the given viewport into the camera's own.
  virtual bool SetViewport(GRPVIEWPORT* viewport);
  virtual GRPMATRIX* GetViewMatrix() { return &viewMatrix; }

  void ResetSettings();
  void CopyFrom(GRPCAMERA* other);

  // ---- perspective settings
  void SetAspect(float width, float height);
  void SetAspectWidth(float value) { aspectWidth = value; }
  void SetAspectHeight(float value) { aspectHeight = value; }
  void SetSecondAspect(float width, float height);
  void SetNearPlane(float value) { nearPlane = value; }
  void SetFarPlane(float value) { farPlane = value; }
  void SetFieldOfView(float value) { fieldOfView = value; }
  void SetSecondAngle(float value) { secondAngle = value; }
  void SetMoveStep(float value) { moveStep = value; }
  void SetFocalLength(float length, bool fromFocalLength);
  void SetFieldOfViewFromFocalLength(bool value) { fieldOfViewFromFocalLength = value; }
  float GetAspectWidth() const { return aspectWidth; }
  float GetAspectHeight() const { return aspectHeight; }
  float GetSecondAspectHeight() const { return secondAspectHeight; }
  float GetNearPlane() const { return nearPlane; }
  float GetFarPlane() const { return farPlane; }
  float GetFieldOfView() const { return fieldOfView; }
  float GetSecondAngle() const { return secondAngle; }
  float GetFocalLength() const { return focalLength; }
  bool IsFieldOfViewFromFocalLength() const { return fieldOfViewFromFocalLength; }
  float GetMoveStep() const { return moveStep; }
  // Field of view in degrees of a focal length in millimetres.
  static double FocalLengthToFieldOfView(double focalLength);

  // ---- targets and vectors
  // A node switches to target mode; null returns to free mode and keeps the
  // pointer.
  void SetTarget(GRPNODE* node);
  void SetTargetMode(int32_t mode) { targetMode = mode; }
  // The camera observes its target and up node: a node that goes away
  // leaves the camera (a lost target returns it to free mode). Memory for
  // watching it refused, the node before is kept.
  void SetUpNode(GRPNODE* node);
  void SetUpVector(float x, float y, float z) { upVector = GRPVECTOR(x, y, z); }
  void SetUpVectorFrom(const GRPVECTOR& vector) { upVector = vector; }
  void SetAttributePosition(float x, float y, float z) { attributePosition = GRPVECTOR(x, y, z); }
  void SetTargetPosition(float x, float y, float z) { lookAt = GRPVECTOR(x, y, z); }
  int32_t GetTargetMode() const { return targetMode; }
  GRPNODE* GetTarget() const { return target; }
  GRPNODE* GetUpNode() const { return upNode; }
  GRPVECTOR* GetUpVector() { return &upVector; }
  GRPVECTOR* GetLookAt() { return &lookAt; }
  GRPVECTOR* GetAttributePosition() { return &attributePosition; }

  // Results of the last UpdateView and BuildViewMatrix.
  const GRPVECTOR& GetEye() const { return eye; }
  const GRPVECTOR& GetLookPoint() const { return lookPoint; }
  const GRPVECTOR& GetWorldUp() const { return worldUp; }
  const GRPVECTOR& GetSideVector() const { return sideVector; }
  const GRPVECTOR& GetBackward() const { return backward; }
  const GRPVECTOR& GetSide() const { return side; }
  const GRPVECTOR& GetTrueUp() const { return trueUp; }

  // ---- matrices
  void BuildViewMatrix();
  void BuildViewMatrixFromFocalLength();
  GRPMATRIX GetViewMatrixCopy() const { return viewMatrix; }
  GRPVIEWPORT* GetViewport() { return &viewport; }
  GRPFRUSTUM* GetFrustum() { return &frustum; }

  // ---- render textures (the GL context must be current)
  bool CreateDepthRenderTexture(uint32_t width, uint32_t height);
  bool CreateColorRenderTexture(uint32_t width, uint32_t height);
  GRPRENDERTARGET* GetRenderTarget() const { return renderTarget; }
  GRPTEXTURE* GetDepthTexture() const { return depthTexture; }
  GRPTEXTURE* GetColorTexture() const { return colorTexture; }
  uint32_t GetRenderTextureID() const { return renderTextureID; }

  // ---- free-camera moves and orbit
  void MoveBackward();
  void MoveForward();
  void MoveUp();
  void MoveDown();
  void MoveSide();
  void MoveOtherSide();
  // Angles in radians; keeps the distance to the target (the origin without
  // one). Always false.
  bool Orbit(float a, float b);
  GRPRAY GetRay(float x, float y) const { return GRPRAY(); }

  using GRPNODE::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

protected:
  // Stops observing a node that is no longer the target, up node or parent.
  void LetGo(GRPNODE* node);

  void DeleteRenderTarget();
  // A render texture (watched) that goes takes its target along.
  void RenderTextureGone(GRPSUBJECT* texture);
  // The texture in place of the one held, which is no longer watched
  // unless still held.
  void TakeRenderTexture(GRPTEXTURE*& held, GRPTEXTURE* texture);

  int32_t targetMode = GRPCAMERA_TARGETMODE_FREE;
  GRPMATRIX viewMatrix;
  GRPVECTOR attributePosition;
  GRPVECTOR upVector{0.0f, 1.0f, 0.0f};
  GRPVECTOR lookAt{0.0f, 0.0f, -1.0f};
  float aspectWidth = 1080.0f;
  float aspectHeight = 960.0f;
  float secondAspectWidth = 1080.0f;
  float secondAspectHeight = 960.0f;
  float nearPlane = 1.0f;
  float farPlane = 10000000.0f;
  float fieldOfView = 54.0f;
  float secondAngle = 43.456f;
  float focalLength = 35.0f;
  bool fieldOfViewFromFocalLength = false;
  GRPNODE* target = nullptr;
  GRPNODE* upNode = nullptr;
  GRPVIEWPORT viewport;
  GRPVECTOR backward;
  GRPVECTOR side;
  GRPVECTOR trueUp;
  GRPVECTOR eye;
  GRPVECTOR lookPoint;
  GRPVECTOR worldUp;
  GRPVECTOR sideVector;
  GRPRENDERTARGET* renderTarget = nullptr;
  GRPTEXTURE* depthTexture = nullptr;
  GRPTEXTURE* colorTexture = nullptr;
  uint32_t renderTextureID = 0;
  GRPFRUSTUM frustum;
  float moveStep = 0.2f;

private:
  // Makes the texture of a render texture (2D in target mode, cube otherwise)
  // and registers it in the material library; null when refused.
  GRPTEXTURE* MakeRenderTexture(uint32_t width, uint32_t height, uint8_t bytesPerPixel,
                                uint8_t bitsPerPixel, uint32_t layerType, const char16_t* suffix);
  bool AttachRenderTexture(GRPTEXTURE* texture, uint32_t width, uint32_t height, uint32_t attachment);
  void MoveBy(const GRPVECTOR& direction, float sign);
};

#endif
