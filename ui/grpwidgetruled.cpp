#include "ui/grpwidgetruled.h"

#include <algorithm> // sort
#include <cmath>     // isnan
#include <iterator>  // size

#include "ui/grpwidget.h"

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
  return key == other.key && present == other.present && Same(number, other.number) && unit == other.unit &&
         laidOut == other.laidOut && colour == other.colour && material == other.material && text == other.text;
}

GRPWIDGETRULED::VALUES GRPWIDGETRULED::Take(GRPWIDGET* widget)
{
  VALUES values;
  values.reserve(widget->styleKeys.size + std::size(BOXFIELDS) + FIELDCOUNT + 4);
  for (uint32_t i = 0; i < widget->styleKeys.size; i++)
  {
    VALUE value = Number(widget->styleKeys.data[i], widget->styleValues.data[i]);
    value.unit = widget->GetOwnStyleUnit(value.key);
    value.laidOut = value.key == GRPWIDGETSTYLE_HEIGHT && widget->heightFromLayout;
    values.push_back(value);
  }
  std::sort(values.begin(), values.end(), [](const VALUE& a, const VALUE& b) { return a.key < b.key; });
  for (size_t i = 0; i < std::size(BOXFIELDS); i++)
    values.push_back(Number(BOX + (int)i, widget->box.*BOXFIELDS[i]));
  for (const auto& entry : widget->partColors)
  {
    VALUE value = Number(COLOUR + entry.first, 0);
    value.colour = entry.second;
    values.push_back(value);
  }
  for (const auto& entry : widget->partTextures)
  {
    // A picture the widget made is its own to replace (LoadEmbeddedPicture).
    if (entry.first == 2 && widget->ownsContentTexture)
      continue;
    VALUE value = Number(PICTURE + entry.first, 0);
    value.material = entry.second;
    values.push_back(value);
  }
  VALUE family = Number(FIELD + FAMILY, 0);
  family.text = widget->fontFamily;
  values.push_back(family);
  const float fields[] = {(float)widget->zIndex,         widget->backgroundScaleX,  widget->backgroundScaleY,
                          widget->backgroundOffsetX,     widget->backgroundOffsetY, widget->marginPercents[0],
                          widget->marginPercents[1],     widget->marginAuto ? 1.0f : 0.0f};
  for (int i = ZINDEX; i < FIELDCOUNT; i++)
    values.push_back(Number(FIELD + i, fields[i - ZINDEX]));
  return values;
}

GRPWIDGETRULED::VALUE GRPWIDGETRULED::Find(const VALUES& values, int key)
{
  auto at = std::lower_bound(values.begin(), values.end(), key, [](const VALUE& v, int k) { return v.key < k; });
  if (at != values.end() && at->key == key)
    return *at;
  VALUE absent;
  absent.key = key;
  return absent;
}

std::vector<int> GRPWIDGETRULED::Changed(const VALUES& before, const VALUES& after)
{
  std::vector<int> keys;
  for (const VALUE& value : before)
    if (!(Find(after, value.key) == value))
      keys.push_back(value.key);
  for (const VALUE& value : after)
    if (!Find(before, value.key).present)
      keys.push_back(value.key);
  return keys;
}

void GRPWIDGETRULED::Keep(const VALUES& bare, const VALUES& now)
{
  kept.clear();
  given.clear();
  std::vector<int> keys = Changed(bare, now);
  // Put back in key order: a height before whether layout made it.
  std::sort(keys.begin(), keys.end());
  for (int key : keys)
  {
    kept.push_back(Find(bare, key));
    given.push_back(Find(now, key));
  }
}

void GRPWIDGETRULED::Restore(GRPWIDGET* widget) const
{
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
    if (value.key == GRPWIDGETSTYLE_HEIGHT)
      widget->heightFromLayout = value.laidOut;
  }
  else if (value.key < COLOUR)
    widget->box.*BOXFIELDS[value.key - BOX] = value.number;
  else if (value.key < PICTURE)
  {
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
    case FAMILY: widget->fontFamily = value.text; break;
    case ZINDEX: widget->zIndex = (int32_t)number; break;
    case SCALEX: widget->backgroundScaleX = number; break;
    case SCALEY: widget->backgroundScaleY = number; break;
    case OFFSETX: widget->backgroundOffsetX = number; break;
    case OFFSETY: widget->backgroundOffsetY = number; break;
    case PERCENTLEFT: widget->marginPercents[0] = number; break;
    case PERCENTRIGHT: widget->marginPercents[1] = number; break;
    case MARGINAUTO: widget->marginAuto = number != 0; break;
    default: break;
    }
  }
}
