/*
 * Records what style rules changed on a widget, so that the changes can be taken back or found
 * still valid without applying the rules again. Take lists the widget's values in ascending key
 * order, and Pair walks two such lists together. Given a list from before the rules and one from
 * after, Keep stores the differing old values in kept and the new ones in given. Holds compares
 * the rules' sources and the given values with the widget's present state, and Restore writes the
 * kept values back. Key ranges rise from style values through BOX, COLOUR and PICTURE to FIELD.
 */
#include "ui/grpwidgetruled.h"

#include <algorithm> // sort
#include <cmath>     // isnan
#include <iterator>  // size
#include <utility>   // pair

#include "ui/grpwidget.h"
#include "ui/grpwidgetstyleclass.h"

namespace
{
// The layout record's fields a rule writes, in key order.
float GRPWIDGETBOX::*const BOXFIELDS[] = {
  &GRPWIDGETBOX::marginLeft,  &GRPWIDGETBOX::marginRight, &GRPWIDGETBOX::marginTop,    &GRPWIDGETBOX::marginBottom,
  &GRPWIDGETBOX::paddingTop,  &GRPWIDGETBOX::paddingLeft, &GRPWIDGETBOX::paddingRight, &GRPWIDGETBOX::paddingBottom,
  &GRPWIDGETBOX::borderLeft,  &GRPWIDGETBOX::borderRight, &GRPWIDGETBOX::borderTop,    &GRPWIDGETBOX::borderBottom};

// The widget's other fields, by their index past FIELD.
enum FIELDS
{
  FAMILY,
  // From here on the order must match the fields array in Take, which is indexed by i - ZINDEX:
  // SCALEX is 2 and reads fields[1].
  ZINDEX,
  SCALEX,
  SCALEY,
  OFFSETX,
  OFFSETY,
  PERCENTLEFT,
  PERCENTRIGHT,
  MARGINAUTO,
  FIELDCOUNT
};

// Two numbers alike, two NANs (a margin not in percent) too.
bool Same(float a, float b)
{
  // A NAN is unequal to itself, so without the second test an untouched margin would count as
  // changed every time.
  return a == b || (std::isnan(a) && std::isnan(b));
}

GRPWIDGETRULED::VALUE Number(int key, float number)
{
  GRPWIDGETRULED::VALUE value;
  value.key = key;
  value.present = true;
  value.number = number;
  return value;
}
} // namespace

bool GRPWIDGETRULED::VALUE::operator==(const VALUE& other) const
{
  // The same number in another unit, or a height that now comes from layout, counts as a different
  // value.
  return key == other.key && present == other.present && Same(number, other.number) && unit == other.unit &&
         laidOut == other.laidOut && colour == other.colour && material == other.material && text == other.text;
}

GRPWIDGETRULED::VALUES GRPWIDGETRULED::Take(GRPWIDGET* widget)
{
  VALUES values;
  values.reserve(widget->styleKeys.size + std::size(BOXFIELDS) + FIELDCOUNT + widget->partColors.size() +
                 widget->partTextures.size() + 1);
  // The style values in key order: their places sorted, not the values.
  std::vector<std::pair<int, uint32_t>> order(widget->styleKeys.size);
  for (uint32_t i = 0; i < widget->styleKeys.size; i++)
    order[i] = {widget->styleKeys.data[i], i};
  std::sort(order.begin(), order.end());
  for (const auto& [key, i] : order)
  {
    values.push_back(Number(key, widget->styleValues.data[i]));
    values.back().unit = widget->GetOwnStyleUnit(key);
    values.back().laidOut = key == GRPWIDGETSTYLE_HEIGHT && widget->heightFromLayout;
  }
  for (size_t i = 0; i < std::size(BOXFIELDS); i++)
    values.push_back(Number(BOX + (int)i, widget->box.*BOXFIELDS[i]));
  for (const auto& entry : widget->partColors)
  {
    values.push_back(Number(COLOUR + entry.first, 0));
    values.back().colour = entry.second;
  }
  for (const auto& entry : widget->partTextures)
  {
    // A picture the widget made is its own to replace (LoadEmbeddedPicture).
    if (entry.first == 2 && widget->ownsContentTexture)
      continue;
    values.push_back(Number(PICTURE + entry.first, 0));
    values.back().material = entry.second;
  }
  values.push_back(Number(FIELD + FAMILY, 0));
  // A null family leaves the text empty, and Write turns empty text back into a default string.
  if (widget->fontFamily.Get())
    values.back().text = widget->fontFamily.Get();
  const float fields[] = {(float)widget->zIndex,         widget->backgroundScaleX,  widget->backgroundScaleY,
                          widget->backgroundOffsetX,     widget->backgroundOffsetY, widget->marginPercents[0],
                          widget->marginPercents[1],     widget->marginAuto ? 1.0f : 0.0f};
  for (int i = ZINDEX; i < FIELDCOUNT; i++)
    values.push_back(Number(FIELD + i, fields[i - ZINDEX]));
  return values;
}

// Merges two lists in one pass and calls the function once per key; both must be in ascending key
// order. Keys 3, 7 against 3, 5 give the pairs 3 and 3, absent and 5, 7 and absent.
template <class FUNCTION> void GRPWIDGETRULED::Pair(const VALUES& a, const VALUES& b, FUNCTION function)
{
  // One object stands in for every missing side and only its key changes, so the function must
  // copy what it wants to keep.
  VALUE absent;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size())
  {
    if (j == b.size() || (i < a.size() && a[i].key < b[j].key))
    {
      absent.key = a[i].key;
      function(a[i++], absent);
    }
    else if (i == a.size() || b[j].key < a[i].key)
    {
      absent.key = b[j].key;
      function(absent, b[j++]);
    }
    else
    {
      function(a[i], b[j]);
      i++;
      j++;
    }
  }
}

std::vector<int> GRPWIDGETRULED::Changed(const VALUES& before, const VALUES& after)
{
  std::vector<int> keys;
  Pair(before, after, [&](const VALUE& a, const VALUE& b) {
    if (!(a == b))
      keys.push_back(a.key);
  });
  return keys;
}

// Leaves sources, appliedWidth and appliedHeight alone; they must match this application of the
// rules before Holds is asked.
void GRPWIDGETRULED::Keep(const VALUES& bare, const VALUES& now)
{
  applied = true;
  kept.clear();
  given.clear();
  // In key order: a height before whether layout made it.
  Pair(bare, now, [&](const VALUE& a, const VALUE& b) {
    if (a == b)
      return;
    // Both lists grow together, so equal indexes mean equal keys. If a rule gives a width of 200
    // to a widget that had none, kept gets an absent width and given gets 200; Restore then
    // removes the width.
    kept.push_back(a);
    given.push_back(b);
  });
}

bool GRPWIDGETRULED::SOURCES::operator==(const SOURCES& other) const
{
  // The order of the matched classes counts too: the same classes in another order are different
  // sources.
  return matched == other.matched && inlineGeneration == other.inlineGeneration && parent == other.parent &&
         parentWidth == other.parentWidth && parentHeight == other.parentHeight &&
         parentFontSize == other.parentFontSize;
}

GRPWIDGETRULED::SOURCES GRPWIDGETRULED::Sources(GRPWIDGET* widget)
{
  SOURCES now;
  for (GRPWIDGETSTYLECLASS* styleClass : widget->styleClasses)
    if (styleClass->Matches(widget))
      now.matched.push_back(styleClass);
  now.inlineGeneration = widget->inlineGeneration;
  now.parent = widget->parent;
  // Without a parent the three values keep their defaults. With one, a change in its width, height
  // or font size makes the sources differ, so Holds fails.
  if (widget->parent)
  {
    now.parentWidth = widget->parent->GetStyleValue(GRPWIDGETSTYLE_WIDTH);
    now.parentHeight = widget->parent->GetStyleValue(GRPWIDGETSTYLE_HEIGHT);
    now.parentFontSize = widget->parent->GetStyleValue(GRPWIDGETSTYLE_FONTSIZE);
  }
  return now;
}

bool GRPWIDGETRULED::Holds(GRPWIDGET* widget, const SOURCES& now) const
{
  // When nothing has been applied, the state holds only if there is nothing to apply: no matching
  // class and no inline value.
  if (!applied && !(now.matched.empty() && widget->inlineStyle.GetValues()->empty()))
    return false;
  if (applied && (!(sources == now) || widget->box.width != appliedWidth || widget->box.height != appliedHeight))
    return false;
  // Catches values that other code has overwritten since the rules were applied. Only keys the
  // rules changed are read.
  for (const VALUE& value : given)
    if (!(Read(widget, value.key) == value))
      return false;
  return true;
}

// Must build a value just as Take does for the same key, or Holds would report a change where
// there is none.
GRPWIDGETRULED::VALUE GRPWIDGETRULED::Read(GRPWIDGET* widget, int key)
{
  VALUE value;
  value.key = key;
  // The ranges are tested from the lowest up, so each branch needs only its upper bound.
  if (key < BOX)
  {
    value.present = widget->HasOwnStyleValue(key);
    if (value.present)
    {
      value.number = widget->GetOwnStyleValue(key);
      value.unit = widget->GetOwnStyleUnit(key);
      value.laidOut = key == GRPWIDGETSTYLE_HEIGHT && widget->heightFromLayout;
    }
    return value;
  }
  value.present = true;
  if (key < COLOUR)
    value.number = widget->box.*BOXFIELDS[key - BOX];
  else if (key < PICTURE)
  {
    auto found = widget->partColors.find(key - COLOUR);
    value.present = found != widget->partColors.end();
    if (value.present)
      value.colour = found->second;
  }
  else if (key < FIELD)
  {
    auto found = widget->partTextures.find(key - PICTURE);
    // A content picture the widget made itself reads as absent, matching Take, which leaves it
    // out.
    value.present = found != widget->partTextures.end() && !(found->first == 2 && widget->ownsContentTexture);
    if (value.present)
      value.material = found->second;
  }
  else
  {
    // Taken whole: the fields are few.
    for (const VALUE& field : Take(widget))
      if (field.key == key)
        return field;
  }
  return value;
}

void GRPWIDGETRULED::Restore(GRPWIDGET* widget) const
{
  // Only the widget changes: applied, kept and given stay as they are.
  for (const VALUE& value : kept)
    Write(widget, value);
}

void GRPWIDGETRULED::Write(GRPWIDGET* widget, const VALUE& value)
{
  if (value.key < BOX)
  {
    if (value.present)
      widget->SetStyleValue(value.key, value.number, value.unit);
    else
      widget->RemoveStyleValue(value.key);
    // Set after the calls above, so the flag ends up as recorded whatever they do to it.
    if (value.key == GRPWIDGETSTYLE_HEIGHT)
      widget->heightFromLayout = value.laidOut;
  }
  else if (value.key < COLOUR)
    widget->box.*BOXFIELDS[value.key - BOX] = value.number;
  else if (value.key < PICTURE)
  {
    // An absent value erases the entry instead of storing a default, so a later Take finds no
    // colour for that part, as before the rules.
    if (value.present)
      widget->partColors[value.key - COLOUR] = value.colour;
    else
      widget->partColors.erase(value.key - COLOUR);
  }
  else if (value.key < FIELD)
  {
    if (value.present)
      widget->partTextures[value.key - PICTURE] = value.material;
    else
      widget->partTextures.erase(value.key - PICTURE);
  }
  else
  {
    float number = value.number;
    switch (value.key - FIELD)
    {
    case FAMILY: widget->fontFamily = value.text.empty() ? GRPSTRING() : GRPSTRING(value.text.c_str()); break;
    case ZINDEX: widget->zIndex = (int32_t)number; break;
    case SCALEX: widget->backgroundScaleX = number; break;
    case SCALEY: widget->backgroundScaleY = number; break;
    case OFFSETX: widget->backgroundOffsetX = number; break;
    case OFFSETY: widget->backgroundOffsetY = number; break;
    case PERCENTLEFT: widget->marginPercents[0] = number; break;
    case PERCENTRIGHT: widget->marginPercents[1] = number; break;
    // Take stores the flag as 1 or 0, so any other number than 0 means true.
    case MARGINAUTO: widget->marginAuto = number != 0; break;
    default: break;
    }
  }
}
