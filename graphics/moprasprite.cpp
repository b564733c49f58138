/*
 * Ties a quad to its sheet: a draw first copies the sheet's program, material and texture matrix
 * into the element, then lets the element send its uniforms, while the sheet's deletion notice
 * cuts the tie and hides the quad.
 */
#include "graphics/moprasprite.h"

#include "graphics/grpnode.h"
#include "graphics/grpobserving.h"
#include "graphics/mopraspritesheet.h"

namespace MOPRA
{
SPRITE::SPRITE(SHEET* sheet) : sheet(sheet)
{
  if (sheet && !GRPOBSERVING::Watch(this, sheet))
    this->sheet = nullptr;
}

bool SPRITE::Notify(int event, GRPSUBJECT* subject)
{
  if (event == GRPSUBJECT_EVENT_DELETED && sheet && subject == static_cast<GRPSUBJECT*>(sheet))
  {
    // Cleared so that no later draw reads the deleted sheet.
    sheet = nullptr;
    SetVisible(false);
  }
  return GRPELEMENT::Notify(event, subject);
}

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
