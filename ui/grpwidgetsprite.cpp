/*
 * Gives the shared sheet's material this node's own animation time and loop flag, then lets the
 * base class set the uniforms, so the base call has to stay last.
 */
#include "ui/grpwidgetsprite.h"

#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/mopraspritesheet.h"

void GRPWIDGETSPRITE::SetMatrixUniforms(const GRPMATRIX* view, const GRPMATRIX* viewProjection,
                                        const GRPMATRIX* projection, GRPSHADERPROGRAM* target)
{
  GRPNODE* node = GetNode();
  if (GetSheet() && GetSheet()->GetMaterial() && node)
    GetSheet()->GetMaterial()->SetLayerFrame(node->GetTextureAnimationTime(),
                                             node->GetTextureAnimationLoops() != 0);
  SPRITE::SetMatrixUniforms(view, viewProjection, projection, target);
}
