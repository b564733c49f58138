#include "graphics/moprasprite.h"

#include "graphics/grpnode.h"
#include "graphics/mopraspritesheet.h"

namespace MOPRA
{
void SPRITE::SetMatrixUniforms(const GRPMATRIX* view, const GRPMATRIX* viewProjection,
                               const GRPMATRIX* projection, GRPSHADERPROGRAM* target)
{
  if (sheet)
  {
    SetProgram(sheet->GetProgram());
    GRPNODE* node = GetNode();
    if (node)
    {
      if (node->GetMaterial() != sheet->GetMaterial())
        node->SetMaterial(sheet->GetMaterial());
      node->Update();
      node->UpdateWorldMatrix();
    }
    *GetTextureMatrix() = *sheet->GetTextureMatrix();
  }
  GRPELEMENT::SetMatrixUniforms(view, viewProjection, projection, target);
}
} // namespace MOPRA
