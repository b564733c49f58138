/*
 * Draws the shared draw list into a texture and keeps texture, material and render target in step.
 * SetViewport makes the texture, CreateRenderTarget builds the target around it, and Begin remakes
 * both after a change of size before it binds and clears; End returns to the window. The target is
 * released before its texture. The material library may delete texture or material first, so the
 * pass watches both.
 */
#include "graphics/grprendertargetpass.h"

#include <GL/glew.h>

#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobserving.h"
#include "graphics/grprendertarget.h"
#include "graphics/grpscene.h"
#include "graphics/grptexture.h"
#include "graphics/grpviewport.h"

GRPRENDERTARGETPASS::GRPRENDERTARGETPASS() : GRPPASS(u"offscreen")
{
  clearMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  SetShareMainDrawList(true);
}

GRPRENDERTARGETPASS::~GRPRENDERTARGETPASS()
{
  ReleaseRenderTarget();
  ReleaseTexture();
}

// True without a picture, since false would make GRPSCENE::Render take the pass out of its list
// for good and skip the passes after it.
bool GRPRENDERTARGETPASS::Render()
{
  return pictureGone || GRPPASS::Render();
}

// A texture deleted elsewhere takes the target built on it along. Clearing the pointers keeps
// ReleaseTexture from deleting the same objects a second time.
bool GRPRENDERTARGETPASS::Notify(int event, GRPSUBJECT* subject)
{
  if (event == GRPSUBJECT_EVENT_DELETED && subject && subject == static_cast<GRPSUBJECT*>(targetTexture))
  {
    targetTexture = nullptr;
    pictureGone = true;
    ReleaseRenderTarget();
  }
  if (event == GRPSUBJECT_EVENT_DELETED && subject && subject == static_cast<GRPSUBJECT*>(material))
    material = nullptr;
  return GRPPASS::Notify(event, subject);
}

bool GRPRENDERTARGETPASS::WatchPicture()
{
  if (GRPOBSERVING::Watch(this, targetTexture) && GRPOBSERVING::Watch(this, material))
    return true;
  ReleaseTexture();
  return false;
}

// Unwatched first, so that these deletions do not come back through Notify as a lost picture. Both
// leave the library before they are deleted, so that it keeps no dead pointer.
void GRPRENDERTARGETPASS::ReleaseTexture()
{
  Unwatch(material);
  Unwatch(targetTexture);
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (material)
    library->RemoveMaterial(material);
  if (targetTexture)
    library->RemoveTexture(targetTexture);
  delete material;
  delete targetTexture;
  material = nullptr;
  targetTexture = nullptr;
}

void GRPRENDERTARGETPASS::ReleaseRenderTarget()
{
  if (!renderTarget)
    return;
  // The scene lists targets without owning them, so the entry goes before the object.
  if (scene)
    scene->GetRenderTargets()->Delete(renderTarget);
  delete renderTarget;
  renderTarget = nullptr;
}

void GRPRENDERTARGETPASS::GetTargetSize(int32_t* width, int32_t* height)
{
  float w = 512.0f, h = 512.0f;
  GRPVIEWPORT* found = viewport ? viewport : (scene ? scene->GetCurrentViewport() : nullptr);
  if (found)
    found->GetWindowSize(&w, &h);
  *width = (int32_t)w;
  *height = (int32_t)h;
}

bool GRPRENDERTARGETPASS::Init()
{
  // The viewport makes the texture the target is made around.
  SetViewport(scene ? scene->GetCurrentViewport() : nullptr);
  CreateRenderTarget();
  return IsTargetReady();
}

GRPTEXTURE* GRPRENDERTARGETPASS::MakeTexture(int32_t width, int32_t height)
{
  GRPTEXTURE* texture = new GRPTEXTURE();
  if (!texture->Create(nullptr, 0, width, height, 4, 8, GRPMATERIAL_LAYER_DIFFUSE))
  {
    delete texture;
    return nullptr;
  }
  texture->SetName(u"RenderTarget");
  return texture;
}

// Null is only stored, and the picture stays. Otherwise the target is released but not remade
// here: Init, FollowTargetSize or the next Begin does that.
void GRPRENDERTARGETPASS::SetViewport(GRPVIEWPORT* value)
{
  viewport = value;
  if (!value)
    return;
  // The target draws into the texture: both go together.
  ReleaseRenderTarget();
  int32_t width = 0, height = 0;
  GetTargetSize(&width, &height);
  GRPTEXTURE* made = width > 0 && height > 0 ? MakeTexture(width, height) : nullptr;
  if (!made)
    ReleaseTexture();
  else if (!material)
    WrapTexture(made);
  else
    ReplaceTexture(made);
}

void GRPRENDERTARGETPASS::WrapTexture(GRPTEXTURE* made)
{
  targetTexture = made;
  // The library owns the texture once the material is made, and deletes it
  // itself when it cannot make one.
  material = GRPMATERIALLIBRARY::GetInstance()->CreateMaterialFromTexture(made);
  if (!material)
    targetTexture = nullptr;
  else if (WatchPicture())
    pictureGone = false;
}

void GRPRENDERTARGETPASS::ReplaceTexture(GRPTEXTURE* made)
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  if (!library->AddTexture(made))
  {
    delete made;
    ReleaseTexture();
    return;
  }
  // Whatever shows the material shows the new picture.
  material->SetLayer(GRPMATERIAL_LAYER_DIFFUSE, made);
  // Null when the texture was already deleted elsewhere. The material shows the new one by now,
  // and unwatching keeps this deletion from setting pictureGone.
  GRPTEXTURE* former = targetTexture;
  Unwatch(former);
  if (former)
    library->RemoveTexture(former);
  delete former;
  targetTexture = made;
  if (WatchPicture())
    pictureGone = false;
}

void GRPRENDERTARGETPASS::FollowTargetSize()
{
  if (!targetTexture)
    return;
  int32_t width = 0, height = 0;
  GetTargetSize(&width, &height);
  // A window width of 1023.6 is cut to 1023 when the texture is made and again here, so a fraction
  // does not cause a remake every frame.
  if ((float)width == targetTexture->GetWidth() && (float)height == targetTexture->GetHeight())
    return;
  SetViewport(viewport ? viewport : (scene ? scene->GetCurrentViewport() : nullptr));
  CreateRenderTarget();
}

void GRPRENDERTARGETPASS::CreateRenderTarget()
{
  ReleaseRenderTarget();
  if (targetTexture)
    GRPPASS::CreateRenderTarget();
}

void GRPRENDERTARGETPASS::Begin()
{
  // An earlier pass's stencil test may still be on: the scene itself switches it off only before
  // and after its passes.
  DisableStencilTest();
  FollowTargetSize();
  if (!IsTargetReady() && targetTexture)
    CreateRenderTarget();
  if (renderTarget)
    renderTarget->SelectCubeFace(0);
  // After the binding, so that the target is cleared and not the window.
  ClearNow();
  GRPPASS::Begin();
}

void GRPRENDERTARGETPASS::End()
{
  if (renderTarget)
    renderTarget->Unbind();
  GRPPASS::End();
}
