/*
 * Keeps a rectangle of the window, in fractions of its size, together with the projection matrix
 * used to draw into it. Most setters only store values; Update, or one of the projection updates
 * called directly, sends the rectangle to GL and builds the matrix. The window size has to be set
 * first, because the pixel rectangle and the aspect come from the effective size, which starts at
 * zero. The conversions at the end go between pixels, unit coordinates and view coordinates, and
 * rely on the current aspect.
 */
#include "graphics/grpviewport.h"

#include <cmath>

#include "graphics/grpgl.h"
#include "graphics/grpscreen.h"

GRPVIEWPORT::GRPVIEWPORT()
{
}

void GRPVIEWPORT::SetPosition(float x, float y)
{
  this->x = x;
  this->y = y;
}

void GRPVIEWPORT::SetSize(float w, float h)
{
  this->w = w;
  this->h = h;
}

void GRPVIEWPORT::ResetRect()
{
  x = 0;
  y = 0;
  w = 1;
  h = 1;
}

// The height must not be zero, as the aspect divides by it.
void GRPVIEWPORT::ComputeEffectiveSize()
{
  effectiveWidth = windowWidth;
  effectiveHeight = heightFactorOn ? windowHeight * heightFactor : windowHeight;
  aspect = effectiveWidth / effectiveHeight;
}

void GRPVIEWPORT::SetWindowSize(float width, float height)
{
  windowWidth = width;
  windowHeight = height;
  ComputeEffectiveSize();
  dirty = true;
}

void GRPVIEWPORT::SetHeightFactor(bool on, float factor)
{
  if (!on)
    return;
  heightFactor = factor;
  heightFactorOn = true;
  ComputeEffectiveSize();
  // Moves the rectangle by the height left over, counted in effective heights because
  // ApplyViewport multiplies by that: window 1000 and factor 0.8 give effective 800 and y 0.25,
  // which is 200 pixels.
  y = (windowHeight - effectiveHeight) / effectiveHeight;
  dirty = true;
}

void GRPVIEWPORT::SetProjectionType(int32_t type)
{
  projectionType = type;
  dirty = true;
}

void GRPVIEWPORT::SetFieldOfView(float degrees)
{
  fieldOfView = degrees;
  dirty = true;
}

// Holds until the next size change or the next orthographic or perspective update, which derive
// the aspect again.
void GRPVIEWPORT::SetAspect(float value)
{
  aspect = value;
  dirty = true;
}

void GRPVIEWPORT::SetNearFar(float nearPlane, float farPlane)
{
  this->nearPlane = nearPlane;
  this->farPlane = farPlane;
}

void GRPVIEWPORT::SetOrthoSize(float halfSize)
{
  orthoSize = halfSize;
}

void GRPVIEWPORT::ApplyViewport()
{
  float ew = effectiveWidth, eh = effectiveHeight;
  // The casts drop fractions: x 0.5 of 801 pixels starts at 400.
  GRPGL::SetViewport((int32_t)(x * ew), (int32_t)(y * eh), (uint32_t)(w * ew), (uint32_t)(h * eh), (uint32_t)ew,
                     (uint32_t)eh);
}

bool GRPVIEWPORT::Update()
{
  switch (projectionType)
  {
  case PROJECTION_ORTHOGRAPHIC: UpdateOrthographic(); break;
  case PROJECTION_PERSPECTIVE: UpdatePerspective(); break;
  case PROJECTION_PIXEL: UpdatePixelProjection(1.0f); break;
  // An unknown type builds nothing, yet still clears dirty and returns true.
  default: break;
  }
  dirty = false;
  return true;
}

void GRPVIEWPORT::UpdateOrthographic()
{
  ApplyViewport();
  // Stored here too, so that GetProjectionMatrix returns this matrix after a direct call.
  projectionType = PROJECTION_ORTHOGRAPHIC;
  aspect = effectiveWidth / effectiveHeight;
  float s = orthoSize;
  // The half size is horizontal: size 1 on 800 x 400 shows -1 to 1 across and -0.5 to 0.5 up.
  orthographic.BuildOrthoMatrix(-s, s, -s / aspect, s / aspect, nearPlane, farPlane);
}

void GRPVIEWPORT::UpdatePerspective()
{
  ApplyViewport();
  projectionType = PROJECTION_PERSPECTIVE;
  aspect = effectiveWidth / effectiveHeight;
  // Horizontal field of view; the vertical extent follows from the aspect.
  float t = nearPlane * tanf(fieldOfView * 3.141592f / 360.0f);
  // Dividing by 360 gives half the angle in radians: 90 degrees with near 0.1 gives t 0.1, and
  // aspect 2 a vertical half extent of 0.05.
  perspective.BuildFrustumMatrix(-t, t, -t / aspect, t / aspect, nearPlane, farPlane);
}

void GRPVIEWPORT::UpdatePixelProjection(float scale)
{
  ApplyViewport();
  projectionType = PROJECTION_PIXEL;
  pixel.BuildScreenOrthoMatrix(0, scale * effectiveWidth, 0, scale * effectiveHeight, nearPlane, farPlane);
}

void GRPVIEWPORT::Restore()
{
  GRPGL::PopViewport();
}

void GRPVIEWPORT::FitToScreen(GRPSCREEN* screen)
{
  ResetRect();
  SetWindowSize((float)screen->GetWidth(), (float)screen->GetHeight());
  SetPosition(0, 0);
  // Called directly, so dirty stays set and a later Update still runs for its owner.
  UpdatePixelProjection(1.0f);
}

GRPMATRIX* GRPVIEWPORT::GetProjectionMatrix()
{
  switch (projectionType)
  {
  case PROJECTION_ORTHOGRAPHIC: return &orthographic;
  case PROJECTION_PERSPECTIVE: return &perspective;
  case PROJECTION_PIXEL: return &pixel;
  default: return nullptr;
  }
}

void GRPVIEWPORT::CopyFrom(const GRPVIEWPORT& other)
{
  id = other.id;
  name = other.name;
  type = other.type;
  dirty = other.dirty;
  x = other.x;
  y = other.y;
  w = other.w;
  h = other.h;
  effectiveWidth = other.effectiveWidth;
  effectiveHeight = other.effectiveHeight;
  windowWidth = other.windowWidth;
  windowHeight = other.windowHeight;
  projectionType = other.projectionType;
  nearPlane = other.nearPlane;
  farPlane = other.farPlane;
  orthoSize = other.orthoSize;
  fieldOfView = other.fieldOfView;
  aspect = other.aspect;
  orthographic.CopyFrom(other.orthographic);
  perspective.CopyFrom(other.perspective);
  pixel.CopyFrom(other.pixel);
  heightFactorOn = other.heightFactorOn;
  heightFactor = other.heightFactor;
  cameraIndex = other.cameraIndex;
}

void GRPVIEWPORT::GetPosition(float* x, float* y) const
{
  *x = this->x;
  *y = this->y;
}

void GRPVIEWPORT::GetSize(float* w, float* h) const
{
  *w = this->w;
  *h = this->h;
}

void GRPVIEWPORT::GetWindowSize(float* width, float* height) const
{
  *width = windowWidth;
  *height = windowHeight;
}

void GRPVIEWPORT::GetEffectiveWindowSize(float* width, float* height) const
{
  *width = effectiveWidth;
  *height = effectiveHeight;
}

void GRPVIEWPORT::GetNearFar(float* nearPlane, float* farPlane) const
{
  *nearPlane = this->nearPlane;
  *farPlane = this->farPlane;
}

// View x runs from -1 to 1 and view y from -1/aspect to 1/aspect. With aspect 2, vy 0.5 is the top
// edge and gives 0 here, but 1 in ViewToUnit.
GRPVECTOR GRPVIEWPORT::ViewToUnitTopDown(float vx, float vy) const
{
  return GRPVECTOR((vx + 1) / 2, (1 - aspect * vy) / 2, 0);
}

GRPVECTOR GRPVIEWPORT::ViewToUnit(float vx, float vy) const
{
  return GRPVECTOR((vx + 1) / 2, (1 + aspect * vy) / 2, 0);
}

GRPVECTOR GRPVIEWPORT::UnitTopDownToView(float u, float v, float z) const
{
  return GRPVECTOR(2 * u - 1, (1 - 2 * v) / aspect, z);
}

GRPVECTOR GRPVIEWPORT::UnitTopDownToView(const GRPVECTOR& unit) const
{
  return UnitTopDownToView(unit.x, unit.y, unit.z);
}

GRPVECTOR GRPVIEWPORT::UnitToView(float u, float v, float z) const
{
  return GRPVECTOR(2 * u - 1, (2 * v - 1) / aspect, z);
}

GRPVECTOR GRPVIEWPORT::UnitToView(const GRPVECTOR& unit) const
{
  return UnitToView(unit.x, unit.y, unit.z);
}

// Undoes the rectangle first, so w and h must not be zero. On a full 800 x 400 rectangle, pixel
// (600, 100) gives u 0.75 and v 0.25, hence view (0.5, -0.25).
GRPVECTOR GRPVIEWPORT::PixelToView(float px, float py) const
{
  float u = (px / effectiveWidth - x) / w;
  float v = (py / effectiveHeight - y) / h;
  return GRPVECTOR(2 * u - 1, (2 * v - 1) / aspect, 0);
}

GRPVECTOR GRPVIEWPORT::PixelToView(const GRPVECTOR& pixel) const
{
  return PixelToView(pixel.x, pixel.y);
}
