#include "graphics/grpshadowpass.h"

#include <GL/glew.h>
#include <algorithm> // std::min, std::max
#include <cfloat>    // FLT_MAX
#include <cmath>     // std::fabs

#include "foundation/grpaabb.h"
#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmesh.h"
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
// The programs that receive shadows.
const char16_t* const RECEIVERS[] = {u"ShadowCasting", u"ShadowCastingDiffuse", u"ShadowCastingSkin",
                                     u"ShadowCastingSkinDiffuse"};
// Room left around a directional light's box, as a fraction of its size.
const float BOX_MARGIN = 0.05f;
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

GRPSHADOWPASS::~GRPSHADOWPASS()
{
  // The main pass's elements draw on as without the pass.
  GiveProgramsBack();
  // The light's receivers go back to its flat map.
  if (light && pointLightCube)
    light->SetShadowCube(false);
  DeleteDepthCube();
}

void GRPSHADOWPASS::SetLight(GRPLIGHT* value)
{
  // Refused memory keeps the light it had.
  Follow(light, value);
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
    SetUpPointLightCube();
  }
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

//---------------------------------------------------------------- light kinds

void GRPSHADOWPASS::SetUpPointLightCube()
{
  // Each face sees 90 degrees of a square window of the map's side, from
  // the scene's near to its far plane.
  GRPVIEWPORT* own = light->GetViewport();
  own->SetProjectionType(GRPVIEWPORT::PROJECTION_PERSPECTIVE);
  own->SetFieldOfView(90.0f);
  own->Update();
  if (!MakeDepthCube((int32_t)shadowMapSize))
    return;
  pointLightCube = true;
  iterations = 6;
  light->SetShadowCube(true);
}

void GRPSHADOWPASS::FitParallelBox()
{
  GRPPASS* mainPass = scene ? scene->GetMainPass() : nullptr;
  GRPVIEWPORT* own = light->GetViewport();
  if (!mainPass || !own)
    return;
  light->BuildViewMatrix();
  const GRPMATRIX* view = light->GetViewMatrix();
  float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  KVECTOR<GRPDRAWABLE*> drawables;
  mainPass->GetDrawables(drawables);
  for (uint32_t i = 0; i < drawables.size; i++)
  {
    GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawables.data[i]);
    GRPAABB box;
    if (!element || !element->GetMesh() || !element->GetMesh()->ComputeBounds(box))
      continue;
    element->ComputeMatrices(nullptr, nullptr, nullptr);
    GRPMATRIX toLight;
    toLight.GetMultiplicationMatrix(*view, *element->GetModelMatrix());
    for (int corner = 0; corner < 8; corner++)
    {
      GRPVECTOR p(corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                  corner & 4 ? box.max.z : box.min.z);
      GRPVECTOR seen = toLight.TransformPoint(p);
      const float xyz[3] = {seen.x, seen.y, seen.z};
      for (int k = 0; k < 3; k++)
      {
        low[k] = std::min(low[k], xyz[k]);
        high[k] = std::max(high[k], xyz[k]);
      }
    }
  }
  if (low[0] > high[0])
    return;
  // The box is centred on the light's axis; depth runs down -z.
  float half = std::max(std::max(std::fabs(low[0]), std::fabs(high[0])), std::max(std::fabs(low[1]), std::fabs(high[1])));
  float margin = BOX_MARGIN * std::max(half, high[2] - low[2]) + 1.0e-3f;
  own->SetOrthoSize(half + margin);
  own->SetNearFar(-high[2] - margin, -low[2] + margin);
  own->Update();
}

//---------------------------------------------------------------- depth cube

bool GRPSHADOWPASS::MakeDepthCube(int32_t side)
{
  DeleteDepthCube();
  cubeTexture = GRPGL::CreateDepthCubeMap(side, side);
  framebuffer = GRPGL::GenFramebuffer();
  GRPGL::BindFramebuffer(framebuffer);
  GRPGL::AttachDepthTexture(cubeTexture);
  GRPGL::SetDrawBuffer(GL_NONE);
  GRPGL::SetReadBuffer(GL_NONE);
  GRPGL::BindFramebuffer(0);
  return true;
}

void GRPSHADOWPASS::DeleteDepthCube()
{
  if (framebuffer)
  {
    GRPGL::BindFramebuffer(0);
    GRPGL::DeleteFramebuffer(framebuffer);
  }
  if (cubeTexture)
    GRPGL::DeleteTexture(cubeTexture);
  framebuffer = cubeTexture = 0;
}

void GRPSHADOWPASS::AttachCubeFace(int face)
{
  GRPGL::BindFramebuffer(framebuffer);
  // A depth texture belongs at the depth attachment: at a colour attachment
  // the framebuffer is incomplete and every draw fails.
  GRPGL::AttachTexture(GL_DEPTH_ATTACHMENT, cubeTexture, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0);
}

void GRPSHADOWPASS::SendFaceMatrix()
{
  if (!program)
    return;
  int32_t at = program->GetLocations().lightSpaceMatrix;
  if (at != -1)
    program->SetUniformMatrixAt(at, viewProjection.m);
}

void GRPSHADOWPASS::ShareDepthCube()
{
  float nearPlane = 0.0f, farPlane = 0.0f;
  light->GetViewport()->GetNearFar(&nearPlane, &farPlane);
  if (pointLightCube)
    GRPGL::BindTexture(GRPSHADERPROGRAM_SHADOW_CUBE_UNIT, GL_TEXTURE_CUBE_MAP, cubeTexture);
  for (const char16_t* name : RECEIVERS)
  {
    GRPSHADERPROGRAM* receiver = GRPSHADERLIBRARY::GetProgram(name);
    if (!receiver || !receiver->IsLinked())
      continue;
    GRPSHADERPROGRAM::Use(receiver);
    receiver->SetUniformFloat("shadowCubeOn", pointLightCube ? 1.0f : 0.0f);
    receiver->SetUniformVector2("shadowCubeDepth", nearPlane, farPlane);
  }
}

//---------------------------------------------------------------- render

bool GRPSHADOWPASS::Render()
{
  // Switched off, it neither initialises nor takes the main pass's elements.
  if (!enabled)
    return true;
  if (!InitOnce())
    return false;
  // Without a light (its light deleted) it draws as switched off.
  if (!light)
  {
    GiveProgramsBack();
    return true;
  }
  FollowMainPass();
  return GRPPASS::Render();
}

void GRPSHADOWPASS::FollowMainPass()
{
  GRPPASS* mainPass = scene ? scene->GetMainPass() : nullptr;
  if (!mainPass || mainPass == this)
    return;
  KVECTOR<GRPDRAWABLE*> added;
  mainPassNews.TakeNews(mainPass, added);
  if (added.size)
    TakeElements(added);
}

void GRPSHADOWPASS::TakeElements(const KVECTOR<GRPDRAWABLE*>& drawables)
{
  CollectShadowCasters(drawables);
  AssignShadowPrograms(drawables);
}

void GRPSHADOWPASS::BeginIteration()
{
  if (!light)
    return;
  if (pointLightCube)
  {
    TurnCameraToCubeFace(currentIteration);
    AttachCubeFace(currentIteration);
  }
  else if (light->GetType() == GRPLIGHT_TYPE_DIRECTIONAL && currentIteration == 0)
    FitParallelBox();
}

uint32_t GRPSHADOWPASS::CollectShadowCasters(const KVECTOR<GRPDRAWABLE*>& drawables)
{
  for (uint32_t i = 0; i < drawables.size; i++)
  {
    GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawables.data[i]);
    // One that left the main pass and came back is listed already.
    if (element && element->GetMesh() && element->CastsShadows() && !Lists(element))
      Add(element);
  }
  KMUTEXLOCK guard(lock);
  return drawList ? drawList->count : 0;
}

bool GRPSHADOWPASS::Lists(GRPDRAWABLE* drawable)
{
  KMUTEXLOCK guard(lock);
  return drawList && drawList->Contains(drawable);
}

void GRPSHADOWPASS::AssignShadowPrograms(const KVECTOR<GRPDRAWABLE*>& drawables)
{
  // A program change moves the drawable within every list (event 9): the
  // drawables are a copy.
  GRPSHADERPROGRAM* plain = GRPSHADERLIBRARY::GetProgram(u"ShadowCastingDiffuse");
  GRPSHADERPROGRAM* textured = GRPSHADERLIBRARY::GetProgram(u"ShadowCasting");
  GRPSHADERPROGRAM* skinned = GRPSHADERLIBRARY::GetProgram(u"ShadowCastingSkin");
  GRPSHADERPROGRAM* skinnedPlain = GRPSHADERLIBRARY::GetProgram(u"ShadowCastingSkinDiffuse");
  for (uint32_t i = 0; i < drawables.size; i++)
  {
    GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawables.data[i]);
    if (!element || !element->HasShadowProgram())
      continue;
    GRPNODE* node = element->GetNode();
    GRPMATERIAL* material = node ? node->GetMaterial() : nullptr;
    bool hasTexture = material && material->GetLayer(GRPMATERIAL_LAYER_DIFFUSE);
    // A skinned mesh is drawn by its bones, as its shadow is.
    GRPSHADERPROGRAM* chosen = hasTexture ? textured : plain;
    if (element->GetSkin())
      chosen = hasTexture ? skinned : skinnedPlain;
    element->GiveShadowProgram(chosen);
    programsGiven = true;
  }
}

void GRPSHADOWPASS::SetEnabled(bool value)
{
  GRPPASS::SetEnabled(value);
  if (!value)
    GiveProgramsBack();
}

void GRPSHADOWPASS::GiveProgramsBack()
{
  if (!programsGiven)
    return;
  programsGiven = false;
  mainPassNews.Reset();
  GRPPASS* mainPass = scene ? scene->GetMainPass() : nullptr;
  if (!mainPass || mainPass == this)
    return;
  // A program change moves the drawable within every list: a copy.
  KVECTOR<GRPDRAWABLE*> drawables;
  mainPass->GetDrawables(drawables);
  for (uint32_t i = 0; i < drawables.size; i++)
    if (GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawables.data[i]))
      element->GiveBackShadowProgram();
}

void GRPSHADOWPASS::Begin()
{
  if (!light)
    return;
  if (!pointLightCube)
  {
    if (!light->GetRenderTarget())
      light->CreateShadowTexture();
    GRPRENDERTARGET* target = light->GetRenderTarget();
    if (target)
      target->SelectCubeFace(currentIteration);
  }
  GRPPASS::Begin();
}

void GRPSHADOWPASS::PrepareDrawable(GRPDRAWABLE* drawable)
{
  GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(drawable);
  GRPSHADERPROGRAM* lightSpace = GRPSHADERLIBRARY::GetProgram(u"LightSpace");
  program = element && element->GetSkin() ? skinProgram : lightSpace;
  GRPSHADERPROGRAM::Use(program);
  if (pointLightCube)
    SendFaceMatrix();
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
  if (pointLightCube)
    GRPGL::BindFramebuffer(0);
}

void GRPSHADOWPASS::Finish()
{
  if (!light)
    return;
  if (pointLightCube)
  {
    // Back to the rest the light had before its turns.
    light->SetRotation(0.0f, 0.0f, 0.0f);
    light->Update();
    light->UpdateView();
  }
  ShareDepthCube();
}
