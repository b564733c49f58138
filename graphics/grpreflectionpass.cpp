#include "graphics/grpreflectionpass.h"

#include <GL/glew.h>
#include <cmath> // std::fabs
#include <memory> // unique_ptr

#include "foundation/knomemory.h"
#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grpobserving.h"
#include "graphics/grpscene.h"
#include "platform/kmutexlock.h"

GRPREFLECTIONPASS::GRPREFLECTIONPASS() : GRPPASS(u"reflection")
{
  priority = 0;
  // Both lists or neither: the first goes when the second is refused.
  std::unique_ptr<DRAWLIST> first(new DRAWLIST());
  reflected = new DRAWLIST();
  reflective = first.release();
  reflective->duplicates = true;
  reflected->duplicates = true;
  iterations = 4;
  viewOverride.BuildScaleMatrix(1.0f, -1.0f, 1.0f);
}

GRPREFLECTIONPASS::~GRPREFLECTIONPASS()
{
  DeleteDrawList();
  delete reflective;
  delete reflected;
  reflective = nullptr;
  reflected = nullptr;
}

void GRPREFLECTIONPASS::SortDrawables()
{
  if (!scene || !scene->GetMainPass())
    return;
  KVECTOR<GRPDRAWABLE*> drawables;
  // Refused, the lists stay as the last frame sorted them.
  if (!KNOMEMORY::Run([&] { scene->GetMainPass()->GetDrawables(drawables); return true; }, [] { return false; }))
    return;
  KMUTEXLOCK guard(lock);
  reflective->DeleteAll();
  reflected->DeleteAll();
  for (uint32_t i = 0; i < drawables.size; i++)
  {
    GRPDRAWABLE* drawable = drawables.data[i];
    GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawable);
    DRAWLIST* list = element && element->IsReflective() ? reflective : reflected;
    auto add = [&] { return list->Add(drawable); };
    // An element is watched, so that it leaves both lists when it goes, or
    // not listed: refused memory leaves it out of this frame's mirror.
    if (element)
      GRPOBSERVING::WatchListed(this, element, add);
    else
      KNOMEMORY::Run(add, [] { return false; });
  }
}

void GRPREFLECTIONPASS::BeginIteration()
{
  if (currentIteration == 0)
    SortDrawables();
  // Only the reflected scene is mirrored: mirrored, the surfaces in y = 0
  // would turn their backs to the camera.
  viewOverrideOn = currentIteration == 2;
}

void GRPREFLECTIONPASS::Begin()
{
  switch (currentIteration)
  {
  case 0:
    // The stencil function, operations and write mask as well: without
    // them the stencil is never written.
    AddStateFlags(0x200 | 0x20 | 0x2 | 0x4 | 0x8 | 0x40 | 0x80 | GRPPASS_STATE_STENCILOP |
                  GRPPASS_STATE_STENCILMASK | GRPPASS_STATE_STENCILFUNC);
    SetDepthTest(true);
    // A surface of the mirror is marked where it is the nearest, also over
    // the depth a pre-pass laid of it.
    SetDepthFunc(GL_LEQUAL);
    SetDepthWrite(false);
    SetColorWrite(true);
    SetStencilFunc(GL_ALWAYS, 1);
    SetStencilMask(0xFF);
    SetStencilFailOp(GL_KEEP);
    SetStencilDepthFailOp(GL_KEEP);
    SetStencilPassOp(GL_REPLACE);
    SetStencilTest(true);
    SetStencilRef(1);
    SetCulling(true, GL_BACK);
    SetBlending(false, state.blendMode);
    clearMask = GL_STENCIL_BUFFER_BIT;
    SetDrawList(reflective);
    break;
  case 1:
    SetDrawList(nullptr);
    SetStencilTest(false);
    SetDepthWrite(true);
    clearMask = GL_DEPTH_BUFFER_BIT;
    break;
  case 2:
    ClipAtMirror();
    SetStencilTest(true);
    SetColorWrite(true);
    SetDepthTest(true);
    SetDepthFunc(GL_LESS);
    SetStencilFunc(GL_EQUAL, 1);
    SetStencilFailOp(GL_KEEP);
    SetStencilDepthFailOp(GL_KEEP);
    SetStencilPassOp(GL_REPLACE);
    SetStencilMask(0);
    SetStencilRef(1);
    SetCulling(true, GL_FRONT);
    clearMask = GL_DEPTH_BUFFER_BIT;
    SetDrawList(reflected);
    break;
  default:
    // The surfaces' own depth, nothing else, a step nearer than they lie:
    // drawn again (the main pass, a pre-pass), they cover not their image
    // whether the test is less or less-or-equal.
    GRPGL::SetPolygonOffsetFill(true);
    GRPGL::SetPolygonOffset(0.0f, -1.0f);
    SetStencilTest(false);
    SetColorWrite(false);
    SetDepthTest(true);
    SetDepthWrite(true);
    SetDepthFunc(GL_LESS);
    SetCulling(true, GL_BACK);
    clearMask = GL_DEPTH_BUFFER_BIT;
    SetDrawList(reflective);
    break;
  }
  GRPPASS::Begin();
}

void GRPREFLECTIONPASS::ClipAtMirror()
{
  if (!view || !projection)
    return;
  // The view maps the drawn scene (mirrored by it) to the eye; the camera
  // seen from that scene is at y = -(its own height).
  GRPMATRIX fromEye(*view);
  if (!fromEye.Inverse())
    return;
  const float cameraY = fromEye.m[13];
  if (std::fabs(cameraY) < 1.0e-6f)
    return;
  // The plane y = 0 of the drawn scene, positive on the side away from the
  // camera (the camera's side before mirroring), in eye space: plane x
  // inverse view.
  const float side = cameraY > 0.0f ? -1.0f : 1.0f;
  float plane[4];
  for (int j = 0; j < 4; j++)
    plane[j] = side * fromEye.m[4 * j + 1];
  // The frustum's far corner opposite the plane, in eye space.
  GRPMATRIX toEye(*projection);
  if (!toEye.Inverse())
    return;
  auto sign = [](float v) { return (float)((v > 0.0f) - (v < 0.0f)); };
  const GRPVECTOR corner = toEye.Transform(sign(plane[0]), sign(plane[1]), 1.0f, 1.0f);
  const float dot = plane[0] * corner.x + plane[1] * corner.y + plane[2] * corner.z + plane[3] * corner.w;
  if (std::fabs(dot) < 1.0e-12f)
    return;
  // Third row := the scaled plane - fourth row: the near plane is the mirror,
  // the far plane passes through that corner.
  clipped.CopyFrom(*projection);
  const float scale = 2.0f / dot;
  for (int j = 0; j < 4; j++)
    clipped.m[4 * j + 2] = plane[j] * scale - clipped.m[4 * j + 3];
  projection = &clipped;
  SetViewProjection();
}

void GRPREFLECTIONPASS::End()
{
  GRPGL::SetPolygonOffsetFill(false);
  if (currentIteration != iterations - 1)
    return;
  // The passes that follow draw everywhere, in colour, culling back faces,
  // and clears reach the stencil again.
  SetStencilTest(false);
  SetStencilMask(0xFF);
  SetColorWrite(true);
  SetCulling(true, GL_BACK);
  ApplyState();
}

bool GRPREFLECTIONPASS::Notify(int event, GRPSUBJECT* subject)
{
  if (event == GRPSUBJECT_EVENT_DELETED && subject && subject->GetSubjectType() == GRPELEMENT_SUBJECT_TYPE)
  {
    GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(subject);
    if (element)
    {
      KMUTEXLOCK guard(lock);
      Dropped(element);
    }
  }
  return GRPPASS::Notify(event, subject);
}

void GRPREFLECTIONPASS::Dropped(GRPDRAWABLE* drawable)
{
  for (DRAWLIST* list : {reflective, reflected})
    while (list && list->Remove(drawable))
    {
    }
}
