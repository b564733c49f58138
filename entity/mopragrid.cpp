/*
 * Draws a floor through one screen-plane object, with either the line program or the textured one.
 * Create makes the object, SetTexture calls it first and then switches material and program, and
 * Draw uses only the object's first part.
 */
#include "entity/mopragrid.h"

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopramaterial.h"
#include "entity/mopraobject.h"
#include "entity/mopratexturecache.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogramlibrary.h"

namespace MOPRA
{
namespace
{
const char* const TEXTURE_MATERIAL = "infinite_texture";

// The named material of the cache with the picture in its first slot.
MATERIAL* PlaneMaterial(const std::string& imageName)
{
  TEXTURECACHE* cache = TEXTURECACHE::GetInstance();
  // The material is made once and then reused, so a new picture replaces the old one for every
  // grid that uses this material.
  MATERIAL* material = cache->FindMaterial(TEXTURE_MATERIAL);
  if (!material)
  {
    material = new MATERIAL();
    material->name = TEXTURE_MATERIAL;
    cache->AddMaterial(material);
  }
  material->SetTexture(0, cache->GetTexture(imageName));
  return material;
}
} // namespace

GRID::~GRID()
{
  DeleteObject();
}

void GRID::DeleteObject()
{
  delete object;
  // Null lets Create make a new object and makes a repeated delete harmless.
  object = nullptr;
}

void GRID::Create()
{
  // An existing object is kept, so SetTexture can call this every time without losing it.
  if (object)
    return;
  object = OBJECT::CreateScreenPlane(nullptr);
  object->SetName("grid");
  object->SetVisible(visible);
  object->SetProgram(PROGRAMLIBRARY::GetProgram("grid"));
}

void GRID::SetTexture(const std::string& imageName)
{
  Create();
  ENTITY* first = object->GetParts()->size ? object->GetParts()->data[0] : nullptr;
  if (first)
    first->SetMaterial(PlaneMaterial(imageName));
  object->SetProgram(PROGRAMLIBRARY::GetProgram("infiniteplane"));
}

void GRID::Draw()
{
  // Drawing before Create, while hidden or with no parts does nothing.
  if (!visible || !object || !object->GetParts()->size)
    return;
  ENTITY* first = object->GetParts()->data[0];
  if (!first || !first->GetProgram())
    return;
  const bool blending = GRPGL::IsBlendEnabled();
  GRPGL::SetBlendMode(true, GRPGL_BLEND_ALPHA);
  PROGRAM* program = first->GetProgram();
  program->Use();
  // The default size of 10 sends (10, 1). The program must be in use before its uniforms are set.
  program->SetFloat2("grid_config", (float)size, (float)size / 10.0f);
  PROGRAM::SetCameraUniforms(CAMERA::GetCurrent());
  first->Draw();
  // Blending is switched off again if it was off before, so later opaque drawing is not affected.
  GRPGL::SetBlendMode(blending, GRPGL_BLEND_ALPHA);
}
} // namespace MOPRA
