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

GRID::~GRID()
{
  DeleteObject();
}

void GRID::DeleteObject()
{
  delete object;
  object = nullptr;
}

void GRID::Create()
{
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
  MATERIAL::DESCRIPTION description{"infinite_texture", {{MATERIAL_SLOT_ALBEDO, imageName}}};
  if (first)
    first->SetMaterial(TEXTURECACHE::GetInstance()->CreateMaterial(description));
  object->SetProgram(PROGRAMLIBRARY::GetProgram("infiniteplane"));
}

void GRID::Draw()
{
  if (!visible || !object || !object->GetParts()->size)
    return;
  ENTITY* first = object->GetParts()->data[0];
  if (!first || !first->GetProgram())
    return;
  const bool blending = GRPGL::IsBlendEnabled();
  GRPGL::SetBlendMode(true, GRPGL_BLEND_ALPHA);
  PROGRAM* program = first->GetProgram();
  program->Use();
  program->SetFloat2("grid_config", (float)size, (float)size / 10.0f);
  PROGRAM::SetCameraUniforms(CAMERA::GetCurrent());
  first->Draw();
  GRPGL::SetBlendMode(blending, GRPGL_BLEND_ALPHA);
}
} // namespace MOPRA
