#include "entity/mopramaterial.h"

#include "graphics/mopraprogram.h"

namespace MOPRA
{
namespace
{
void Send(const MATERIALUNIFORMS& uniforms, const COLOR& color, float emissiveFactor)
{
  PROGRAM::SetVector4At(uniforms.locations[MATERIALUNIFORMS::COLOR], color.GetRed(), color.GetGreen(),
                        color.GetBlue(), color.GetAlpha());
  PROGRAM::SetFloatAt(uniforms.locations[MATERIALUNIFORMS::EMISSIVEFACTOR], emissiveFactor);
}
} // namespace

void MATERIAL::Bind(int index)
{
  PROGRAM* program = PROGRAM::GetCurrent();
  if (!program || index < 0 || index >= PROGRAM::MATERIAL_ELEMENTS)
    return;
  // Index 0 is both the single material and element 0 of the array.
  if (index == 0)
    Send(program->GetMaterial(), color, emissiveFactor);
  Send(program->GetMaterialElement(index), color, emissiveFactor);
}
} // namespace MOPRA
