#ifndef MOPRA_UI_GRPWIDGETRULED_H
#define MOPRA_UI_GRPWIDGETRULED_H

#include <cstdint>
#include <string>
#include <utility> // move
#include <vector>

#include "foundation/grpcolor.h"
#include "foundation/grpstring.h"

class GRPMATERIAL;
class GRPWIDGET;
class GRPWIDGETSTYLECLASS;

// What the rules of a widget wrote, kept as the widget had it before they
// wrote it: the style values by property, the layout record's margins,
// paddings and borders, the part colours and pictures, the font family,
// the z-index, the background picture's scale and offset and the margins
// in percent or auto. A restyle puts these back before the rules that
// match now are applied, so that what no rule gives any more is what the
// widget has without the rule.
class GRPWIDGETRULED
{
public:
  // One value of the widget: its key (a property id, or a key above the
  // property ids for the other fields) and what it held.
  struct VALUE
  {
    int key = 0;
    bool present = false;
    float number = 0;
    int unit = 0;
    // A height layout made (GrowHeight, FitHeight), not a rule.
    bool laidOut = false;
    GRPCOLOR colour;
    GRPMATERIAL* material = nullptr;
    // The font family (short names stay in the string's own room).
    std::u16string text;
    bool operator==(const VALUE& other) const;
  };
  typedef std::vector<VALUE> VALUES;

  // Keys past the property ids.
  static const int BOX = 1000;
  static const int COLOUR = 2000;
  static const int PICTURE = 3000;
  static const int FIELD = 4000;

  // Every value a rule can write, in key order.
  static VALUES Take(GRPWIDGET* widget);
  // The keys whose values differ between two takes.
  static std::vector<int> Changed(const VALUES& before, const VALUES& after);
  // The values kept back into the widget.
  void Restore(GRPWIDGET* widget) const;
  // After the rules: what they changed from bare is kept as bare had it,
  // nothing else, and what they gave it as now.
  void Keep(const VALUES& bare, const VALUES& now);
  bool IsEmpty() const { return kept.empty(); }

  // What the rules were applied from: the rules that matched, the inline
  // style's generation and the parent's values that percentages and ems
  // are taken of.
  struct SOURCES
  {
    std::vector<GRPWIDGETSTYLECLASS*> matched;
    uint32_t inlineGeneration = 0;
    GRPWIDGET* parent = nullptr;
    float parentWidth = 0, parentHeight = 0, parentFontSize = 0;
    bool operator==(const SOURCES& other) const;
  };
  // The sources of the widget's rules now (the rules that match it).
  static SOURCES Sources(GRPWIDGET* widget);
  // The rules applied again from the same sources would write what they
  // gave, and it is all still in place: nothing to do.
  bool Holds(GRPWIDGET* widget, const SOURCES& now) const;
  // Kept with the widget's box size the rules left it at.
  void SetSources(SOURCES now, float width, float height)
  {
    sources = std::move(now);
    appliedWidth = width;
    appliedHeight = height;
  }
  // What the rules gave at the last Keep, in key order.
  const VALUES& Given() const { return given; }
  // The same, handed over: the next Keep makes them anew.
  VALUES TakeGiven() { return std::move(given); }

private:
  VALUES kept;
  VALUES given;
  SOURCES sources;
  bool applied = false;
  // Layout since has sized the box anew from what the rules set.
  float appliedWidth = 0, appliedHeight = 0;
  // The widget's value of the key now.
  static VALUE Read(GRPWIDGET* widget, int key);
  static void Write(GRPWIDGET* widget, const VALUE& value);
  // Calls the function with each key of either list and its two values
  // (an absent one where a list lacks the key), in key order.
  template <class FUNCTION> static void Pair(const VALUES& a, const VALUES& b, FUNCTION function);
};

#endif
