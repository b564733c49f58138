#include "graphics/grpshadowpass.h"

#include <GL/glew.h>

#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grprendertarget.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grpviewport.h"
#include "platform/kmutexlock.h"

namespace
{
// Depth tolerance the receivers read as "bias".
const float SHADOW_BIAS = 3.0e-6f;
} // namespace

GRPSHADOWPASS::GRPSHADOWPASS() : GRPSHADOWPASS(1, 1024.0f) {}

GRPSHADOWPASS::GRPSHADOWPASS(int32_t iterationCount, float mapSize) : GRPPASS(u"shadowpass")
{
  priority = 1;
  iterations = iterationCount;
  shadowMapSize = mapSize;
  stateMask = GRPPASS_STATE_DEPTHTEST | GRPPASS_STATE_DEPTHWRITE | GRPPASS_STATE_COLORWRITE | GRPPASS_STATE_CULLING;
  SetCulling(true, GL_BACK);
  SetDepthTest(true);
  SetDepthWrite(true);
  clearMask = GL_DEPTH_BUFFER_BIT;
  usePassProgram = true;
  program = GRPSHADERLIBRARY::GetProgram(u"LightSpace");
  skinProgram = GRPSHADERLIBRARY::GetProgram(u"LightSpaceSkin");
  useLights = true;
}

void GRPSHADOWPASS::SetLight(GRPLIGHT* value)
{
  if (value == light)
    return;
  GRPLIGHT* old = light;
  light = value;
  if (old)
    Unwatch(old);
  if (light)
    Watch(light);
}

bool GRPSHADOWPASS::Notify(int event, GRPSUBJECT* subject)
{
  if (event == GRPSUBJECT_EVENT_DELETED && subject && subject == static_cast<GRPSUBJECT*>(light))
    light = nullptr;
  return GRPPASS::Notify(event, subject);
}

GRPLIGHT* GRPSHADOWPASS::FindSceneLight()
{
  if (!scene)
    return nullptr;
  GRPLIGHT* found = lightName.IsEmpty() ? nullptr : scene->FindLight(lightName.Get());
  KVECTOR<GRPLIGHT*>* lights = scene->GetLights();
  if (!found && lights->size)
    found = lights->data[lights->size - 1];
  return found;
}

bool GRPSHADOWPASS::Init()
{
  if (!light)
    SetLight(FindSceneLight());
  if (!light)
    return true;
  GRPVIEWPORT* current = scene ? scene->GetCurrentViewport() : nullptr;
  if (current)
    light->SetViewport(current);
  light->SetShadowSetting(SHADOW_BIAS);
  GRPVIEWPORT* own = light->GetViewport();
  SetViewport(own);
  own->SetWindowSize(shadowMapSize, shadowMapSize);
  own->SetPosition(0.0f, 0.0f);
  own->SetSize(1.0f, 1.0f);
  own->Update();
  MakeDepthMap();
  SetCamera(light);
  if (light->GetType() == GRPLIGHT_TYPE_POINT)
  {
    light->SetRotation(0.0f, 0.0f, 0.0f);
    light->SetTargetPosition(0.0f, 0.0f, 1.0f);
    light->Update();
    light->UpdateWorldMatrix();
    light->UpdateView();
  }
  CollectShadowCasters();
  AssignShadowPrograms();
  return true;
}

void GRPSHADOWPASS::MakeDepthMap()
{
  // A camera without a target makes a cube, but the receivers sample a flat
  // map (sampler2D on unit 8): the map is made as a targeted camera's.
  int32_t mode = light->GetTargetMode();
  light->SetTargetMode(GRPCAMERA_TARGETMODE_TARGET);
  light->CreateDepthRenderTexture((uint32_t)shadowMapSize, (uint32_t)shadowMapSize);
  light->SetTargetMode(mode);
}

bool GRPSHADOWPASS::Render()
{
  if (!InitOnce())
    return false;
  if (!light)
    return true;
  return GRPPASS::Render();
}

uint32_t GRPSHADOWPASS::CollectShadowCasters()
{
  GRPPASS* mainPass = scene ? scene->GetMainPass() : nullptr;
  if (mainPass && mainPass != this)
  {
    KVECTOR<GRPDRAWABLE*> drawables;
    mainPass->GetDrawables(drawables);
    for (uint32_t i = 0; i < drawables.size; i++)
    {
      GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawables.data[i]);
      if (element && element->GetMesh() && element->CastsShadows())
        Add(element);
    }
  }
  KMUTEXLOCK guard(lock);
  return drawList ? drawList->count : 0;
}

void GRPSHADOWPASS::AssignShadowPrograms()
{
  GRPPASS* mainPass = scene ? scene->GetMainPass() : nullptr;
  if (!mainPass)
    return;
  // A program change moves the drawable within every list (event 9): the
  // walk goes over a copy.
  KVECTOR<GRPDRAWABLE*> drawables;
  mainPass->GetDrawables(drawables);
  GRPSHADERPROGRAM* plain = GRPSHADERLIBRARY::GetProgram(u"ShadowCastingDiffuse");
  GRPSHADERPROGRAM* textured = GRPSHADERLIBRARY::GetProgram(u"ShadowCasting");
  GRPSHADERPROGRAM* skinned = GRPSHADERLIBRARY::GetProgram(u"ShadowCastingSkin");
  for (uint32_t i = 0; i < drawables.size; i++)
  {
    GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawables.data[i]);
    if (!element || !element->HasShadowProgram())
      continue;
    GRPNODE* node = element->GetNode();
    GRPMATERIAL* material = node ? node->GetMaterial() : nullptr;
    GRPSHADERPROGRAM* chosen = plain;
    if (material && material->GetLayer(GRPMATERIAL_LAYER_DIFFUSE))
      chosen = element->GetSkin() ? skinned : textured;
    element->SetProgram(chosen);
  }
}

void GRPSHADOWPASS::Begin()
{
  if (!light)
    return;
  if (!light->GetRenderTarget())
    light->CreateShadowTexture();
  GRPRENDERTARGET* target = light->GetRenderTarget();
  if (target)
    target->SelectCubeFace(currentIteration);
  GRPPASS::Begin();
}

void GRPSHADOWPASS::PrepareDrawable(GRPDRAWABLE* drawable)
{
  GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawable);
  GRPSHADERPROGRAM* lightSpace = GRPSHADERLIBRARY::GetProgram(u"LightSpace");
  program = element && element->GetSkin() ? skinProgram : lightSpace;
  GRPSHADERPROGRAM::Use(program);
}

void GRPSHADOWPASS::RestoreAfterDrawing()
{
  GRPGL::SetCulling(true, GL_BACK, GL_CCW);
  GRPRENDERTARGET* target = light ? light->GetRenderTarget() : nullptr;
  if (target)
    target->Unbind();
}

void GRPSHADOWPASS::End()
{
  if (!light)
    return;
  GRPPASS::End();
  RestoreAfterDrawing();
}
