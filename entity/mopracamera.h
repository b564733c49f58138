#ifndef MOPRA_ENTITY_MOPRACAMERA_H
#define MOPRA_ENTITY_MOPRACAMERA_H

#include <string>

#include "entity/mopraentity.h"
#include "entity/moprafrustum.h"
#include "entity/mopranode.h"
#include "foundation/grpmatrix.h"
#include "foundation/grpray.h"
#include "foundation/grpvector.h"
#include "graphics/mopraview.h"

class INPDEVICE;

namespace MOPRA
{
class MATERIAL;

// The entity-layer camera: a free (yaw, pitch, roll) or orbiting eye, a
// perspective projection from its viewport, and the frustum. Its node
// follows it. Mode 1 fixed direction, 2 pan, 3 free, 4 orbit. A camera
// whose view comes from its parent (an FBX file's camera) is the other way
// round: it follows the node it hangs on, looking down its +X with its +Y
// up, whatever its mode, position and angles.
class CAMERA : public VIEW
{
public:
  static const int FIXED = 1;
  static const int PAN = 2;
  static const int FREE = 3;
  static const int ORBIT = 4;
  // "camera" block: projection, view, viewposition.
  static const int BLOCK_BYTES = 144;

  CAMERA();
  CAMERA(const CAMERA&) = delete;
  CAMERA& operator=(const CAMERA&) = delete;
  ~CAMERA() override;

  // The process-wide current camera (null when none).
  static CAMERA* GetCurrent() { return current; }
  static void SetCurrent(CAMERA* camera) { current = camera; }
  // The GL buffer of the "camera" block (0 until the first upload).
  static uint32_t GetBlockBuffer() { return blockBuffer; }
  // Forgets the buffer (context going away).
  static void ReleaseGLObjects();

  // Clamps the pitch, rebuilds front/position, view, right, the projection
  // when marked, the node and the frustum.
  void Update();
  // GL viewport and the "camera" block.
  void UploadUniforms();
  void ApplyViewport();
  // Direction codes: 0 forward, 1 back, 2 left, 3 right, 4 up, 5 down,
  // 6 zoom in, 7 zoom out (orbit: 0/6 closer, 1/7 farther, 2/3 yaw).
  void Move(int32_t code, float amount);
  // Mouse look: yaw and pitch by the motion x sensitivity x turn speed.
  void Turn(int32_t dx, int32_t dy, int32_t dz);
  // The ray through the pixel (x, y), y measured upwards from the bottom.
  // A viewport without area leaves the ray at its defaults.
  GRPRAY& GetRay(GRPRAY& ray, float x, float y);
  // The built-in keyboard and mouse controller (either device may be null):
  // pan in mode 2, fly in the others; SHIFT LEFT moves five times as far.
  void HandleInput(INPDEVICE* keyboard, INPDEVICE* mouse, int32_t amount);
  // On the z axis, far enough for the part's mesh height to fill the view.
  void FrameEntity(ENTITY* part);
  // The environment cube map behind everything; nothing without a sky
  // material (the GL viewport is then left alone).
  void DrawSky();
  void SetSkyMaterial(MATERIAL* material) { sky.SetMaterial(material); }
  ENTITY* GetSky() { return &sky; }

  void SetPosition(float x, float y, float z);
  void SetTarget(float x, float y, float z);
  void SetAngles(float yawDegrees, float pitchDegrees, float rollDegrees);
  void SetDistance(float value) { distance = value; }
  void SetMode(int32_t value) { mode = value; }
  void SetZoom(float degrees);
  void SetAspect(float value);
  void SetNear(float value);
  void SetFar(float value);
  void SetViewport(int32_t width, int32_t height) { SetViewportRect(0, 0, width, height); }
  void SetViewportRect(int32_t x, int32_t y, int32_t width, int32_t height);
  // A viewport of the whole old screen becomes one of the whole new screen,
  // with the projection rebuilt at the next update.
  void FollowScreen(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight);
  void SetName(const std::string& text) { name = text; }
  void SetParent(NODE* parent) { node.SetParent(parent); }
  void SetViewFromParent(bool value) { viewFromParent = value; }
  // A camera viewing from its parent looks at this node (null: down the
  // parent's +X).
  void SetAim(NODE* node) { aim = node; }
  NODE* GetAim() const { return aim; }
  void MarkViewChanged() { viewChanged = true; }

  GRPVECTOR GetPosition() override { return position; }
  const GRPVECTOR& GetPosition() const { return position; }
  const GRPVECTOR& GetTarget() const { return target; }
  const GRPVECTOR& GetFront() const { return front; }
  const GRPVECTOR& GetRight() const { return right; }
  const GRPVECTOR& GetUp() const { return up; }
  GRPVECTOR GetAngles() const { return GRPVECTOR(yaw, pitch, roll, 0.0f); }
  float GetDistance() const { return distance; }
  float GetAspect() const { return aspect; }
  float GetZoom() const { return zoom; }
  float GetNear() const { return nearPlane; }
  float GetFar() const { return farPlane; }
  int32_t GetMode() const { return mode; }
  const std::string& GetName() const { return name; }
  bool IsViewChanged() const { return viewChanged; }
  const GRPMATRIX& GetProjectionMatrix() override { return projection; }
  const GRPMATRIX& GetViewMatrix() override { return view; }
  NODE* GetNode() { return &node; }
  FRUSTUM* GetFrustum() { return &frustum; }
  const int32_t* GetViewport() const { return viewport; }

private:
  static CAMERA* current;
  static uint32_t blockBuffer;

  void ClampPitch();
  // Front, position, view and right from the angles or the orbit; the node
  // takes the position and the front.
  void ViewFromAngles();
  // The same from the parent's world matrix; the node sits on the parent.
  void ViewFromParent();
  bool FlyKey(int32_t key, float s);
  bool PanKey(int32_t key, float s);
  void ChangeZoom(float step);

  NODE node;
  NODE* aim = nullptr;
  ENTITY sky;
  GRPVECTOR target = GRPVECTOR(0, 0, 0, 0);
  GRPVECTOR position = GRPVECTOR(0, 0, 6, 0);
  GRPVECTOR front = GRPVECTOR(0, 0, -1, 0);
  GRPVECTOR right = GRPVECTOR(0, 0, 0, 0);
  GRPVECTOR up = GRPVECTOR(0, 1, 0, 0);
  float yaw = -90.0f;
  float pitch = 0.0f;
  float roll = 0.0f;
  GRPMATRIX projection = GRPMATRIX(0);
  GRPMATRIX view = GRPMATRIX(0);
  float turnSpeed = 0.1f;
  GRPVECTOR sensitivity = GRPVECTOR(1, 1, 1, 0);
  float aspect = 1.6f;
  float moveSpeed = 0.01f;
  float zoom = 45.0f;
  FRUSTUM frustum;
  std::string name;
  bool viewChanged = true;
  bool viewFromParent = false;
  bool projectionChanged = true;
  int32_t viewport[4] = {0, 0, 0, 0};
  float nearPlane = 0.1f;
  float farPlane = 10000.0f;
  float distance = 5.0f;
  int32_t mode = FREE;
};
} // namespace MOPRA

#endif
