#include "entity/mopramaterial.h"

#include "graphics/mopraprogram.h"

namespace MOPRA
{
void MATERIAL::Bind(int index)
{
  PROGRAM* program = PROGRAM::GetCurrent();
  if (!program || index < 0 || index >= PROGRAM::MATERIAL_ELEMENTS)
    return;
  const MATERIALUNIFORMS& uniforms = index == 0 ? program->GetMaterial() : program->GetMaterialElement(index);
  PROGRAM::SetVector4At(uniforms.locations[MATERIALUNIFORMS::COLOR], color.GetRed(), color.GetGreen(),
                        color.GetBlue(), color.GetAlpha());
  PROGRAM::SetFloatAt(uniforms.locations[MATERIALUNIFORMS::EMISSIVEFACTOR], emissiveFactor);
}
} // namespace MOPRA
