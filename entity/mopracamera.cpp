/*
 * Builds a perspective camera's matrices and sends them to GL. The setters, Move and HandleInput
 * change plain fields and set marks; Update then turns those fields, or the parent node, into the
 * view, the projection and the frustum. UploadUniforms writes what the last Update left into a
 * uniform buffer that all cameras share, and GetRay inverts the same matrices, so both need an
 * Update after a change. The view is rebuilt at every Update, the projection only when marked.
 */
#include "entity/mopracamera.h"

#include <algorithm>
#include <cmath>

#include <GL/glew.h>

#include "entity/mopraentity.h"
#include "entity/mopraentityshaders.h"
#include "entity/mopramesh.h"
#include "entity/mopraviewport.h"
#include "foundation/kfbxcamera.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"
#include "platform/inpbutton.h"
#include "platform/inpdevice.h"

namespace MOPRA
{
CAMERA* CAMERA::current = nullptr;
uint32_t CAMERA::blockBuffer = 0;

namespace
{
// At 90 degrees the front would be parallel to the world up (0, 1, 0), and the look-at matrix
// could find no sideways axis.
const float PITCH_LIMIT = 89.9f;

// Made by the first camera (again after the library was emptied).
PROGRAM* SkyProgram()
{
  PROGRAM* program = PROGRAMLIBRARY::GetProgram("skybox");
  // An empty vertex source means the program has not been made yet; later cameras share the one
  // found here.
  if (program->GetSource(PROGRAM::STAGE_VERTEX).empty())
    program = PROGRAMLIBRARY::CreateProgram("skybox", ENTITYSHADERS::SkyVertex(), ENTITYSHADERS::SkyFragment());
  return program;
}

GRPVECTOR Normalized(GRPVECTOR v)
{
  v.Normalize();
  return v;
}

// Inverse of a column-major 4 x 4 matrix in double precision (Gauss-Jordan
// with partial pivoting); false when it has none. Float inverses of a far
// perspective put the far point thousands of units off.
bool InverseDouble(const float* m, double* out)
{
  double a[4][8];
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
    {
      // The left half takes the matrix, turned from columns to rows (m[12] lands in a[0][3]), and
      // the right half starts as the identity. The steps that reduce the left half to the identity
      // turn the right half into the inverse.
      a[r][c] = m[4 * c + r];
      a[r][4 + c] = r == c ? 1.0 : 0.0;
    }
  for (int c = 0; c < 4; c++)
  {
    // The largest remaining entry of the column becomes the pivot, which avoids dividing by a zero
    // on the diagonal and keeps rounding errors small.
    int pivot = c;
    for (int r = c + 1; r < 4; r++)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
        pivot = r;
    // No usable pivot means a singular matrix. The output is written only at the end, so it is
    // still untouched here.
    if (std::fabs(a[pivot][c]) < 1e-300)
      return false;
    std::swap(a[c], a[pivot]);
    const double scale = 1.0 / a[c][c];
    for (double& v : a[c])
      v *= scale;
    for (int r = 0; r < 4; r++)
      if (r != c)
      {
        // Copied first, because the inner loop sets a[r][c] itself to zero when k reaches c.
        const double f = a[r][c];
        for (int k = 0; k < 8; k++)
          a[r][k] -= f * a[c][k];
      }
  }
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      out[4 * c + r] = a[r][4 + c];
  return true;
}

// (x, y, z, w) through the matrix, divided by the resulting w.
void Unproject(const double* m, double* v)
{
  // The result is gathered apart from v, since each row still needs all four old components.
  double p[4];
  for (int r = 0; r < 4; r++)
    p[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
  // After the division w is 1, so the result can go straight through another matrix. A w of 0
  // leaves the point undivided.
  for (int r = 0; r < 4; r++)
    v[r] = p[3] != 0.0 ? p[r] / p[3] : p[r];
}
} // namespace

// The sky entity is a member, not a registered entity, so it goes with the camera. GL_LEQUAL lets
// its fragments pass where their depth equals the stored one, which the entity default GL_LESS
// would reject.
CAMERA::CAMERA()
{
  node.SetName("camera");
  sky.SetMesh(MESH::GetScreenPlane());
  sky.SetProgram(SkyProgram());
  sky.SetDepthFunction(GL_LEQUAL);
}

// Clears the current camera if it is this one, so that GetCurrent does not return a deleted
// object. The block buffer stays, as other cameras use it too.
CAMERA::~CAMERA()
{
  sky.SetMesh(nullptr);
  if (current == this)
    current = nullptr;
}

void CAMERA::DrawSky()
{
  if (!sky.GetMaterial() || !sky.GetProgram())
    return;
  // Sets the GL viewport as well, which is why the check for a sky material comes first.
  UploadUniforms();
  sky.GetProgram()->Use();
  PROGRAM::SetCameraUniforms(this);
  sky.Draw();
}

// The id goes back to 0, the value that makes the next UploadUniforms create a buffer again.
void CAMERA::ReleaseGLObjects()
{
  if (blockBuffer)
    GRPGL::DeleteBuffer(&blockBuffer);
  blockBuffer = 0;
}

void CAMERA::ClampPitch()
{
  pitch = std::fmax(-PITCH_LIMIT, std::fmin(PITCH_LIMIT, pitch));
}

void CAMERA::Update()
{
  if (viewFromParent && node.GetParent())
    ViewFromParent();
  else
    ViewFromAngles();
  // A viewport of 1600 x 800 gives an aspect of 2, replacing the previous value.
  if (projectionChanged)
  {
    // A viewport without area (a minimised window) keeps the last aspect.
    if (viewport[2] > 0 && viewport[3] > 0)
      aspect = (float)viewport[2] / (float)viewport[3];
    projection.BuildPerspectiveMatrix(zoom, aspect, nearPlane, farPlane);
    projectionChanged = false;
  }
  // Comes last because the frustum is handed this camera and must find both new matrices.
  frustum.Update(this);
  viewChanged = false;
}

// Only free mode takes the front from the angles. Fixed and pan keep the stored front, and orbit
// uses the direction just to place the eye.
void CAMERA::ViewFromAngles()
{
  ClampPitch();
  GRPVECTOR direction;
  if (mode == FREE || mode == ORBIT)
    direction.SetFromAngles(yaw, pitch, roll);
  if (mode == FREE)
    front = GRPVECTOR(direction.x, direction.y, direction.z, 0.0f);
  const GRPVECTOR worldUp(0, 1, 0);
  if (mode == ORBIT)
  {
    // The eye sits behind the target along the direction: with the target at the origin, direction
    // (0, 0, -1) and distance 5 it lands at (0, 0, 5).
    GRPVECTOR d = direction * distance;
    position = GRPVECTOR(target.x - d.x, target.y - d.y, target.z - d.z, 0.0f);
    view.BuildLookAtMatrix(position, target, worldUp);
  }
  else
    view.BuildLookAtMatrix(position, position + front, worldUp);
  // A front of (0, 0, -1) and an up of (0, 1, 0) give a right of (1, 0, 0).
  right = Normalized(GRPVECTOR::CrossProduct(front, up));
  node.SetPosition(position.x, position.y, position.z);
  node.SetRotation(front.x, front.y, front.z);
  // UploadUniforms reads the eye position from the node's world matrix, so the node must be
  // brought up to date with the view.
  node.UpdateLocalMatrix();
  node.UpdateWorldMatrix();
}

void CAMERA::ViewFromParent()
{
  // With no offset or rotation of its own, the node's world matrix is its parent's placement.
  node.SetPosition(0, 0, 0);
  node.SetRotation(0, 0, 0);
  node.UpdateLocalMatrix();
  node.UpdateWorldMatrix();
  GRPVECTOR eye, ahead, lift;
  KFBXCAMERA::View(node.GetWorldMatrix(), eye, ahead, lift);
  // The aim node's origin in world space replaces the point ahead. Its matrix is refreshed first
  // because it may hang on another chain that has not been updated yet.
  if (aim)
  {
    aim->UpdateWorldMatrix();
    ahead = aim->GetWorldMatrix().TransformPoint(GRPVECTOR(0.0f, 0.0f, 0.0f));
  }
  view.BuildLookAtMatrix(eye, ahead, lift);
  position = GRPVECTOR(eye.x, eye.y, eye.z, 0.0f);
  front = Normalized(ahead - eye);
  up = Normalized(lift);
  right = Normalized(GRPVECTOR::CrossProduct(front, up));
}

void CAMERA::ApplyViewport()
{
  VIEWPORT{viewport[0], viewport[1], viewport[2], viewport[3]}.Apply();
}

// Needs a current GL context; the buffer is made here on first use for that reason. The layout is
// projection at byte 0, view at 64 and eye position at 128, whose 16-byte slot ends at the 144 of
// BLOCK_BYTES.
void CAMERA::UploadUniforms()
{
  ApplyViewport();
  if (!blockBuffer)
  {
    blockBuffer = GRPGL::GenUniformBuffer();
    GRPGL::InitUniformBuffer(blockBuffer, BLOCK_BYTES, 0);
  }
  GRPGL::BindUniformBuffer(blockBuffer);
  GRPGL::SetUniformBufferMatrix(0, projection.m);
  GRPGL::SetUniformBufferMatrix(64, view.m);
  const GRPMATRIX& world = node.GetWorldMatrix();
  GRPGL::SetUniformBufferVec3(128, world.m[12], world.m[13], world.m[14]);
}

// The zoom is the field of view in degrees, so a smaller value magnifies. It is held to 0..45: a
// step of 0.5 from 45 changes nothing and leaves the projection unmarked, while a zoom of 60 from
// SetZoom, which has no limits, drops to 45.
void CAMERA::ChangeZoom(float step)
{
  float next = std::fmax(0.0f, std::fmin(45.0f, zoom + step));
  if (next != zoom)
    projectionChanged = true;
  zoom = next;
}

void CAMERA::Move(int32_t code, float amount)
{
  // At the default speed of 0.01, an amount of 100 moves one unit, or one degree of yaw in orbit.
  const float s = amount * moveSpeed;
  if (mode == ORBIT)
  {
    if (code == 0 || code == 6)
      distance -= s;
    else if (code == 1 || code == 7)
      distance += s;
    else if (code == 2)
      yaw -= s;
    else if (code == 3)
      yaw += s;
    viewChanged = true;
    return;
  }
  if (mode != PAN && mode != FREE)
    return;
  viewChanged = true;
  const GRPVECTOR lift = Normalized(GRPVECTOR::CrossProduct(up, right));
  switch (code)
  {
  case 0: position = position + front * s; break;
  case 1: position = position - front * s; break;
  case 2: position = position - right * s; break;
  case 3: position = position + right * s; break;
  case 4: position = position + lift * s; break;
  case 5: position = position - lift * s; break;
  case 6: ChangeZoom(-0.5f); break;
  case 7: ChangeZoom(0.5f); break;
  default: break;
  }
}

// Returns whether the key acted, which HandleInput uses to mark the view. Fixed mode has no keys.
bool CAMERA::FlyKey(int32_t key, float s)
{
  if (mode == FREE)
  {
    switch (key)
    {
    case INPBUTTON::KEY_W: position = position + front * s; return true;
    case INPBUTTON::KEY_S: position = position - front * s; return true;
    case INPBUTTON::KEY_A: position = position - right * s; return true;
    case INPBUTTON::KEY_D: position = position + right * s; return true;
    case INPBUTTON::KEY_Q: ChangeZoom(-0.5f); return true;
    case INPBUTTON::KEY_E: ChangeZoom(0.5f); return true;
    default: return false;
    }
  }
  if (mode != ORBIT)
    return false;
  switch (key)
  {
  case INPBUTTON::KEY_W: case INPBUTTON::KEY_Q: distance -= s; return true;
  case INPBUTTON::KEY_S: case INPBUTTON::KEY_E: distance += s; return true;
  case INPBUTTON::KEY_A: yaw -= s; return true;
  case INPBUTTON::KEY_D: yaw += s; return true;
  default: return false;
  }
}

bool CAMERA::PanKey(int32_t key, float s)
{
  // An up of (0, 1, 0) and a right of (1, 0, 0) give (0, 0, -1), so W and S slide the camera level
  // over the ground, not up and down.
  const GRPVECTOR lift = Normalized(GRPVECTOR::CrossProduct(up, right));
  switch (key)
  {
  // Jumps to a fixed place 20 above the origin, whatever the step size.
  case INPBUTTON::SPACE: position = GRPVECTOR(0, 20, 0, 0); return true;
  case INPBUTTON::KEY_W: position = position + lift * s; return true;
  case INPBUTTON::KEY_S: position = position - lift * s; return true;
  case INPBUTTON::KEY_A: position = position - right * s; return true;
  case INPBUTTON::KEY_D: position = position + right * s; return true;
  case INPBUTTON::KEY_Q: position = position - front * s; return true;
  case INPBUTTON::KEY_E: position = position + front * s; return true;
  default: return false;
  }
}

void CAMERA::HandleInput(INPDEVICE* keyboard, INPDEVICE* mouse, int32_t amount)
{
  static const INPBUTTON::ID keys[] = {INPBUTTON::SPACE, INPBUTTON::KEY_W, INPBUTTON::KEY_S, INPBUTTON::KEY_A,
                                       INPBUTTON::KEY_D, INPBUTTON::KEY_Q, INPBUTTON::KEY_E};
  const bool pan = mode == PAN;
  // A key the keyboard lacks (state absent) is not down.
  auto down = [keyboard](INPBUTTON::ID key) {
    const int state = keyboard->GetButtonState(key);
    return state != INPBUTTON_STATE_UP && state != INPBUTTON_STATE_ABSENT;
  };
  if (keyboard)
  {
    // An amount of 16 gives a step of 0.16, or 0.8 with the key down.
    if (down(INPBUTTON::SHIFT_LEFT))
      amount *= 5;
    const float s = (float)amount * moveSpeed;
    for (INPBUTTON::ID key : keys)
      if (down(key) && (pan ? PanKey(key, s) : FlyKey(key, s)))
        viewChanged = true;
  }
  INPBUTTON* held = mouse ? mouse->GetButtonByIndex(0) : nullptr;
  int dx = 0, dy = 0;
  // The tests run in this order so that a missing mouse is never asked for its motion.
  if (!held || held->GetState() != INPBUTTON_STATE_HELD || !mouse->GetCursorMotion(&dx, &dy))
    return;
  if (!pan)
  {
    Turn(dx, dy, 0);
    return;
  }
  const GRPVECTOR lift = Normalized(GRPVECTOR::CrossProduct(up, right));
  // The drag grows with the height: at y = 20 a motion of 10 moves 20 units, and at y = 0 nothing
  // moves.
  position = position + lift * ((float)dy * turnSpeed * position.y);
  position = position + right * ((float)dx * turnSpeed * position.y);
  viewChanged = true;
}

// The third value changes no angle. Clamping here as well as in Update keeps the pitch from piling
// up past the limit, so a turn back takes effect at once.
void CAMERA::Turn(int32_t dx, int32_t dy, int32_t dz)
{
  if (dx == 0 && dy == 0 && dz == 0)
    return;
  viewChanged = true;
  yaw += (float)dx * sensitivity.x * turnSpeed;
  pitch += (float)dy * sensitivity.y * turnSpeed;
  ClampPitch();
}

GRPRAY& CAMERA::GetRay(GRPRAY& ray, float x, float y)
{
  ray = GRPRAY();
  if (viewport[2] <= 0 || viewport[3] <= 0)
    return ray;
  // Maps 0..width to -1..1, so pixel 400 of 800 gives 0. The pixel counts from the viewport's own
  // corner, as its x and y offsets are not subtracted.
  const float nx = (x / (float)viewport[2] - 0.5f) * 2.0f;
  const float ny = (y / (float)viewport[3] - 0.5f) * 2.0f;
  double inverseProjection[16];
  double inverseView[16];
  if (!InverseDouble(projection.m, inverseProjection) || !InverseDouble(view.m, inverseView))
    return ray;
  // The same pixel on the near plane (z = -1) and the far plane (z = 1). Undoing the projection
  // and then the view takes both to world space, and the ray runs from the first to the second.
  double ends[2][4] = {{nx, ny, -1.0, 1.0}, {nx, ny, 1.0, 1.0}};
  for (double* end : ends)
  {
    Unproject(inverseProjection, end);
    Unproject(inverseView, end);
  }
  GRPVECTOR nearPoint((float)ends[0][0], (float)ends[0][1], (float)ends[0][2], 1.0f);
  GRPVECTOR farPoint((float)ends[1][0], (float)ends[1][1], (float)ends[1][2], 1.0f);
  GRPVECTOR span = farPoint - nearPoint;
  ray.origin = nearPoint;
  ray.reference = farPoint;
  ray.length = span.GetLength();
  ray.direction = Normalized(span);
  return ray;
}

void CAMERA::FrameEntity(ENTITY* part)
{
  if (!part || !part->GetMesh())
    return;
  part->GetMesh()->UpdateBoundingBox();
  const float h = part->GetMesh()->GetBoundingBox()[7];
  // Half the height over the tangent of half the field of view: a height of 2 at 90 degrees gives
  // 1. The constant turns degrees into radians.
  position = GRPVECTOR(0, 0, h / (2.0f * std::tan(zoom * 0.017453333333333335f / 2.0f)), 0.0f);
  viewChanged = true;
}

void CAMERA::SetPosition(float x, float y, float z)
{
  position = GRPVECTOR(x, y, z, 0.0f);
  viewChanged = true;
}

void CAMERA::SetTarget(float x, float y, float z)
{
  target = GRPVECTOR(x, y, z, 0.0f);
  viewChanged = true;
}

void CAMERA::SetAngles(float yawDegrees, float pitchDegrees, float rollDegrees)
{
  yaw = yawDegrees;
  pitch = pitchDegrees;
  roll = rollDegrees;
  viewChanged = true;
}

void CAMERA::SetZoom(float degrees)
{
  if (degrees == zoom)
    return;
  zoom = degrees;
  viewChanged = projectionChanged = true;
}

void CAMERA::SetAspect(float value)
{
  if (value == aspect)
    return;
  aspect = value;
  viewChanged = projectionChanged = true;
}

void CAMERA::SetNear(float value)
{
  nearPlane = value;
  projectionChanged = true;
}

void CAMERA::SetFar(float value)
{
  farPlane = value;
  projectionChanged = true;
}

// Only stores the rectangle: GL receives it at the next ApplyViewport, and the projection is not
// marked here.
void CAMERA::SetViewportRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
  viewport[0] = x;
  viewport[1] = y;
  viewport[2] = width;
  viewport[3] = height;
}

// On an 800 x 600 screen a viewport of (0, 0, 800, 600) follows the change, while a 400 x 600 half
// keeps its rectangle.
void CAMERA::FollowScreen(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight)
{
  if (viewport[0] || viewport[1] || viewport[2] != fromWidth || viewport[3] != fromHeight)
    return;
  SetViewport(toWidth, toHeight);
  viewChanged = projectionChanged = true;
}
} // namespace MOPRA
