#ifndef MOPRA_UI_GRPWIDGETSPRITE_H
#define MOPRA_UI_GRPWIDGETSPRITE_H

#include "graphics/moprasprite.h"

// The background of a widget whose picture is a sprite sheet. Widgets share
// one sheet per picture, each at its own frame: the sheet is set to this
// sprite's frame right before its cell is taken, so a draw never shows the
// cell of the widget drawn before it.
class GRPWIDGETSPRITE : public MOPRA::SPRITE
{
public:
  explicit GRPWIDGETSPRITE(SHEET* sheet) : SPRITE(sheet) {}

  void SetMatrixUniforms(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection,
                         GRPSHADERPROGRAM* target) override;
};

#endif
