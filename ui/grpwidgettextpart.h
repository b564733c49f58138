#ifndef MOPRA_UI_GRPWIDGETTEXTPART_H
#define MOPRA_UI_GRPWIDGETTEXTPART_H

#include "foundation/grpstring.h"

class GRPFONT;
class GRPWIDGET;

// The text of a widget (part 3): a widget's display text becomes anonymous
// word widgets; each word finds its font, measures itself and carries the
// word's drawing.
class GRPWIDGETTEXTPART
{
public:
  static void Create(GRPWIDGET* widget);
  static void Update(GRPWIDGET* widget);
  // The font of the widget's family list and "font-style"; the default
  // font, loaded by name, when no family is found; null without a family.
  static GRPFONT* GetFont(GRPWIDGET* widget);
  // The text shown: transformed, cut at "text-maxlength", masked for a
  // password input.
  static GRPSTRING ShownText(GRPWIDGET* widget);

private:
  // The font size of the word in pixels, vh and vw resolved on the screen.
  static float Size(GRPWIDGET* word);
  // The word's scale from the face's metric units to pixels: 3.375 per
  // pixel of size for an em of 2048 units, the face's own em otherwise.
  static float Scale(GRPWIDGET* word, GRPFONT* font);
  // Words under the widget built with another font or size than theirs
  // now are marked to be built again; true when there was one.
  static bool MarkChangedWords(GRPWIDGET* widget);
  static void Remark(GRPWIDGET* widget);
  static void BuildWord(GRPWIDGET* word);
  static float Advance(GRPFONT* font, const GRPSTRING& text);
  // The word's text element on its own node under the word's node.
  static void MakeElement(GRPWIDGET* word, GRPFONT* font, float scale);
  // The text colour (slot 3) into the word's element and node.
  static void Colour(GRPWIDGET* word);
};

#endif
