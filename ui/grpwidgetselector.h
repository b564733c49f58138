#ifndef MOPRA_UI_GRPWIDGETSELECTOR_H
#define MOPRA_UI_GRPWIDGETSELECTOR_H

#include "foundation/grpstring.h"

class GRPWIDGET;

// Kinds of selector parts, from their first character.
enum GRPWIDGETSELECTOR_KIND
{
  GRPWIDGETSELECTOR_KIND_TAG = 0,
  GRPWIDGETSELECTOR_KIND_ID = 1,    // "#"
  GRPWIDGETSELECTOR_KIND_CLASS = 2, // "."
  GRPWIDGETSELECTOR_KIND_AT = 4,    // "@": never matches
  GRPWIDGETSELECTOR_KIND_ANY = 5,   // "*"
};

// One blank-separated part of a selector.
class GRPWIDGETSELECTOR
{
public:
  GRPSTRING selector; // the whole selector text
  GRPSTRING name;     // without the kind character and the pseudo-class
  int kind = GRPWIDGETSELECTOR_KIND_TAG;
  int flags = 0; // pseudo-class: the widget state it requires, 0 any

  // The test by kind and name alone (tag, name, class token, "*").
  bool MatchesName(GRPWIDGET* widget) const;
  // MatchesName and, for a part with flags, the widget's state equal to them.
  bool Matches(GRPWIDGET* widget) const;
};

#endif
