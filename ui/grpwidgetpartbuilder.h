#ifndef MOPRA_UI_GRPWIDGETPARTBUILDER_H
#define MOPRA_UI_GRPWIDGETPARTBUILDER_H

#include <cstdint>

class GRPELEMENT;
class GRPMATERIAL;
class GRPNODE;
class GRPSHADERPROGRAM;
class GRPTEXTURE;
class GRPWIDGET;

// Builds and updates a widget's visual parts: 0 box shadow, 1 background,
// 2 content picture, 3 text, 4 text shadow, 5 border, 6 outline. Builders
// make the part's geometry (rounded rectangles in the widget's pixels) on a
// node of the part under the widget's node; updaters change colours,
// programs and opacity only.
class GRPWIDGETPARTBUILDER
{
public:
  static bool Build(GRPWIDGET* widget, int part);
  static bool Update(GRPWIDGET* widget, int part);
  // The dirty bits that ask for building and updating a part (0 for none).
  static uint32_t GetBuildBits(int part);
  static uint32_t GetUpdateBits(int part);
  // Program by the pass's index: 0 WidgetDiffuse, 1 Texture, 2 TextureColor,
  // 3 TextureOperation, 4 text, 5 2DShadow.
  static GRPSHADERPROGRAM* GetProgram(int index);
  // The material's first layer texture, or null.
  static GRPTEXTURE* FirstTexture(GRPMATERIAL* material);

private:
  static void BuildBoxShadow(GRPWIDGET* widget);
  static void UpdateBoxShadow(GRPWIDGET* widget);
  static void BuildBackground(GRPWIDGET* widget);
  static void UpdateBackground(GRPWIDGET* widget);
  // Kind 4: the background material's picture played as a sprite sheet.
  static GRPELEMENT* BuildSpriteBackground(GRPWIDGET* widget, GRPMATERIAL* material, float w, float h);
  static void BuildContentImage(GRPWIDGET* widget);
  static void BuildTextShadow(GRPWIDGET* widget);
  static void UpdateTextShadow(GRPWIDGET* widget);
  static void BuildBorder(GRPWIDGET* widget);
  static bool BorderMask(GRPWIDGET* widget, int32_t& mask, float& stroke);
  // No border: the part goes and its room with it.
  static void DropBorder(GRPWIDGET* widget);
  static void UpdateBorder(GRPWIDGET* widget);
  static void BuildOutline(GRPWIDGET* widget);
  static void UpdateOutline(GRPWIDGET* widget);
  // The part's node (made under the widget's node when missing).
  static GRPNODE* PartNode(GRPWIDGET* widget, int part);
  // Loop flag, speed (declared value / divisor) and frame of an animated
  // picture's part node, each when declared; the frame else the remembered one.
  static void SetFrameAnimation(GRPWIDGET* widget, GRPNODE* node, const int properties[3], float divisor,
                                float remembered);
  // Hangs the element on the part's node and enters it as the part.
  static void SetPart(GRPWIDGET* widget, int part, GRPELEMENT* element, GRPNODE* node);
  // Colour of the slot (the widget's, or that of the box given) into
  // element and node, the program, drawn blended.
  static void Colour(GRPWIDGET* widget, int part, int program, GRPWIDGET* from = nullptr);
};

#endif
