#ifndef MOPRA_GRAPHICS_MOPRASPRITE_H
#define MOPRA_GRAPHICS_MOPRASPRITE_H

#include "graphics/grpelement.h"

namespace MOPRA
{
// A flat quad that plays a sprite sheet: an element with a two-triangle
// mesh, a node and the sheet's material, drawn with "TextureOperation",
// whose texture matrix selects the sheet's current cell. A draw sends the
// cell the previous draw computed. The sheet is watched: once it goes the
// sprite draws nothing.
class SPRITE : public GRPELEMENT
{
public:
  class SHEET;

  // Without memory to watch the sheet the sprite keeps none.
  explicit SPRITE(SHEET* sheet);

  SHEET* GetSheet() const { return sheet; }
  // Program and material of the sheet, node brought up to date, the sheet's
  // texture matrix; then the element's uniforms.
  void SetMatrixUniforms(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection,
                         GRPSHADERPROGRAM* target) override;

  using GRPELEMENT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

private:
  SHEET* sheet;
};
} // namespace MOPRA

#endif
