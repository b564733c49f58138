// Index: life and matching; applying values (keywords, lengths, shorthands);
// pictures (background, content, border image, embedded); rotation, sound;
// colours.
#include "ui/grpwidgetstyleclass.h"

#include <algorithm> // min
#include <cmath>   // trunc
#include <cstdio>  // sscanf
#include <memory>  // unique_ptr
#include <new>     // nothrow

#include "foundation/grpcolortable.h"
#include "foundation/kreaderlimits.h"
#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grptexture.h"
#include "platform/moprafactory.h"
#include "platform/sndfactory.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpartbuilder.h"
#include "ui/grpwidgetselector.h"
#include "ui/grpwidgetstylesheet.h"
#include "ui/grpwidgettext.h"

//----------------------------------------------------------------------------
// Life and matching
//----------------------------------------------------------------------------
GRPWIDGETSTYLECLASS::~GRPWIDGETSTYLECLASS()
{
  Clear();
}

// The class owns its values and its selector parts, so both are deleted here; the destructor
// relies on this.
void GRPWIDGETSTYLECLASS::Clear()
{
  for (auto& entry : values)
    delete entry.second;
  values.clear();
  for (GRPWIDGETSELECTOR* part : parts)
    delete part;
  parts.clear();
}

// Takes ownership of the value and deletes the one it replaces. The pointer already stored for the
// id must not be passed again, since it is deleted before the new one is stored.
void GRPWIDGETSTYLECLASS::SetValue(int id, GRPWIDGETSTYLE* value)
{
  auto found = values.find(id);
  if (found != values.end())
    delete found->second;
  values[id] = value;
}

void GRPWIDGETSTYLECLASS::DropEmptyValues()
{
  // The loop has no step of its own: erase returns the entry after the removed one, and only a
  // kept entry is stepped over by hand.
  for (auto at = values.begin(); at != values.end();)
  {
    if (at->second->value.IsEmpty())
    {
      delete at->second;
      at = values.erase(at);
    }
    else
      ++at;
  }
}

const GRPWIDGETSTYLE* GRPWIDGETSTYLECLASS::GetValue(int id) const
{
  auto found = values.find(id);
  return found == values.end() ? nullptr : found->second;
}

// A part's flags hold the state it requires, so a pseudo-class on any part counts, not just on the
// last. State 0 is found when some part has no pseudo-class.
bool GRPWIDGETSTYLECLASS::HasStateRule(int state) const
{
  for (const GRPWIDGETSELECTOR* part : parts)
    if (part->flags == state)
      return true;
  return false;
}

// Walks the parts from last to first while the widget moves up one parent each time. For "a b" the
// widget is tested with b and its direct parent with a; no ancestor is skipped to find a match.
bool GRPWIDGETSTYLECLASS::Matches(GRPWIDGET* widget) const
{
  for (size_t i = parts.size(); i-- > 0;)
  {
    // Running out of ancestors counts as a match, so a root widget needs to fit only the last
    // part.
    if (!widget)
      return true;
    if (!parts[i]->Matches(widget))
      return false;
    widget = widget->GetParent();
  }
  return true;
}

bool GRPWIDGETSTYLECLASS::Apply(GRPWIDGET* widget)
{
  for (auto& entry : values)
    ApplyValue(widget, entry.first, entry.second);
  return true;
}

// The channel is used as a property id. The number is written into the declaration's text, so the
// next Apply reads it like any declared value. A property this class does not declare is refused,
// and an equal number leaves the changed flag alone.
bool GRPWIDGETSTYLECLASS::SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component,
                                           double value, double base)
{
  auto found = values.find((int)channel);
  if (found == values.end())
    return false;
  GRPWIDGETSTYLE* style = found->second;
  if (style->value.ConvertToDouble() == value)
    return true;
  char text[64];
  // This format keeps six significant digits: 12.3456789 is stored as "12.3457".
  snprintf(text, sizeof(text), "%Lg", (long double)value);
  style->value.Set(text);
  changed = true;
  return true;
}

//----------------------------------------------------------------------------
// Applying values
//----------------------------------------------------------------------------
namespace
{
const int VALUE = GRPWIDGETSTYLE_UNIT_VALUE;

struct KEYWORD
{
  const char* word;
  int code;
};

// The code of the first keyword equal to the word (prefix equality when
// asked), or fallback.
template <size_t N>
int Keyword(std::string_view word, const KEYWORD (&table)[N], int fallback, bool prefix = false)
{
  // The first hit ends the search, so with prefix matching the order of a table can decide the
  // result.
  for (const KEYWORD& entry : table)
    if (prefix ? GRPWIDGETTEXT::IsPrefixEqual(word, entry.word) : word == entry.word)
      return entry.code;
  return fallback;
}

// Sets the property to the keyword's code; words outside the table leave it
// (LEAVE) or give the fallback.
const int LEAVE = -1000000;
template <size_t N>
void SetKeyword(GRPWIDGET* widget, int id, std::string_view word, const KEYWORD (&table)[N], int fallback = LEAVE,
                bool prefix = false)
{
  int code = Keyword(word, table, fallback, prefix);
  if (code != LEAVE)
    widget->SetStyleValue(id, (float)code, VALUE);
}

// "hidden" and "none" share code 5, which GRPWIDGET::IsShown treats as not shown.
const KEYWORD DISPLAY[] = {{"inline-block", 7}, {"inline", 4},      {"block", 3}, {"hidden", 5},
                           {"list-item", 11},   {"none", 5},        {"table", 13}, {"table-row", 21},
                           {"table-cell", 19}};
const KEYWORD VISIBILITY[] = {{"visible", 1}, {"hidden", 2}, {"inherit", 0}, {"collapse", 3}, {"initial", 4}};
const KEYWORD SIDES[] = {{"left", 3}, {"right", 2}, {"none", 1}, {"both", 4}};
const KEYWORD BORDER_STYLE[] = {{"hidden", 1}, {"solid", 4}, {"inherit", 11}, {"none", 0}};
const KEYWORD DECORATION[] = {{"underline", 2}, {"stroke", 3}, {"line-through", 3}, {"overline", 4}, {"inherit", 0}};
const KEYWORD VERTICAL[] = {{"baseline", 1}, {"sub", 2},    {"super", 3},  {"top", 4},
                            {"text-top", 5}, {"middle", 6}, {"bottom", 7}, {"text-bottom", 8}};
const KEYWORD OVERFLOW[] = {{"hidden", 2}, {"scroll", 1}, {"visible", 3}, {"inherit", 0}};
const KEYWORD WHITE_SPACE[] = {{"normal", 1}, {"nowrap", 2},  {"pre", 3},    {"pre-line", 4},
                               {"pre-wrap", 5}, {"initial", 6}, {"inherit", 0}};
const KEYWORD TEXT_ALIGN[] = {{"left", 1}, {"right", 3}, {"justify", 4}, {"center", 2}};
const KEYWORD SECURITY[] = {{"disc", 2}, {"square", 4}, {"circle", 3}};
const KEYWORD TRANSFORM[] = {{"inherit", 0}, {"none", 1}, {"capitalize", 2}, {"uppercase", 3}, {"lowercase", 4}};

// Where a widget stands among its siblings is the parent's layout to decide, so the parent is
// marked and not the widget. A root widget has nobody to mark.
void ParentLayout(GRPWIDGET* widget)
{
  if (widget->GetParent())
    widget->GetParent()->SetDirty(GRPWIDGET_DIRTY_LAYOUT);
}

// A border drawn again and the room it takes given again.
void BorderChanged(GRPWIDGET* widget)
{
  widget->SetDirty(GRPWIDGET_DIRTY_BUILDBORDER);
  ParentLayout(widget);
}

struct LENGTH
{
  float value = 0;
  int unit = GRPWIDGETSTYLE_UNIT_PIXELS;
};

LENGTH Length(std::string_view text)
{
  LENGTH length;
  ReadLength(text, length.value, length.unit);
  return length;
}

// A length cut to a whole number into the property, with its unit.
void SetWholeLength(GRPWIDGET* widget, int id, std::string_view word)
{
  // The cut goes toward zero: 2.7 becomes 2 and -2.7 becomes -2.
  LENGTH length = Length(word);
  widget->SetStyleValue(id, std::trunc(length.value), length.unit);
}

// A missing word comes back as an empty view, so the shorthands can ask for any position without
// checking the count first.
std::string_view Word(const std::vector<std::string_view>& words, size_t index)
{
  return index < words.size() ? words[index] : std::string_view();
}

// A colour property's value is stored even when empty (it reads white); a
// shorthand's missing colour word leaves the colour alone.
void StoreColorValue(GRPWIDGET* widget, int slot, std::string_view text, uint32_t bit)
{
  if (StoreColor(widget, slot, std::string(text)))
    widget->SetDirty(bit);
}

void StoreColorIfGiven(GRPWIDGET* widget, int slot, std::string_view word, uint32_t bit)
{
  if (!word.empty())
    StoreColorValue(widget, slot, word, bit);
}

// Material of a picture file through the library, or null.
GRPMATERIAL* LoadPicture(const std::string& file)
{
  if (file.empty())
    return nullptr;
  GRPSTRING name;
  name.ConvertFromUTF8((const uint8_t*)file.data(), (int)file.size());
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  // The file name serves as both arguments and again as the key of the lookup below, so the three
  // must stay the same. A result of 0 means that nothing was loaded.
  if (library->LoadMaterial(name.Get(), name.Get()) == 0)
    return nullptr;
  return library->FindMaterial(name.Get());
}

GRPTEXTURE* FirstTexture(GRPMATERIAL* material)
{
  return GRPWIDGETPARTBUILDER::FirstTexture(material);
}

void ApplyBackground(GRPWIDGET* widget, std::string_view text);
void ApplyBackgroundSize(GRPWIDGET* widget, std::string_view text, int unit);
void ApplyContent(GRPWIDGET* widget, std::string_view text);
void ApplyBorderImage(GRPWIDGET* widget, std::string_view text);
void ApplyMargin(GRPWIDGET* widget, std::string_view text);
void ApplyRotation(GRPWIDGET* widget, std::string_view text);
void ApplySound(std::string_view text);
void ApplyBorder(GRPWIDGET* widget, const std::vector<std::string_view>& words);
void ApplyFace(GRPWIDGET* widget, int id, std::string_view text);
} // namespace

// Writes one declared value into the widget. Each case reads the text for its property id, stores
// the style value or the box field and marks what has to be built, updated or laid out again. Null
// arguments and unknown ids are passed over, and the result is true on every path.
bool GRPWIDGETSTYLECLASS::ApplyValue(GRPWIDGET* widget, int id, const GRPWIDGETSTYLE* style)
{
  if (!widget || !style)
    return true;
  // The view below, and the words cut from it, point into this string, so it has to live until the
  // case is done.
  const std::string owned = style->value.ConvertToStdString();
  std::string_view text = owned;
  // This unit belongs to the whole declaration, while Length reads one from each word. The cases
  // differ in which of the two they store, so check that before moving code between them.
  const int unit = style->unit;
  auto whole = [&]() { return (float)GRPWIDGETTEXT::ToInt(text); };
  auto number = [&]() { return GRPWIDGETTEXT::ToFloat(text); };
  switch (id)
  {
  case 5:
    widget->SetStyleValue(5, Length(text).value, unit);
    widget->UpdateWidth();
    return true;
  case 6:
    // Unlike the width, the height is read as a whole number, so a fraction is lost.
    widget->SetStyleValue(6, whole(), unit);
    widget->UpdateHeight();
    return true;
  // "initial" is not in the table and is recognised by its prefix, giving 6; other unknown words
  // leave the property as it was.
  case 7: SetKeyword(widget, 7, text, DISPLAY, GRPWIDGETTEXT::IsPrefixEqual(text, "initial") ? 6 : LEAVE); return true;
  case 8: SetKeyword(widget, 8, text, VISIBILITY); return true;
  // An unknown word gives 0 here, whereas property 10 keeps its old value.
  case 9: SetKeyword(widget, 9, text, SIDES, 0); return true;
  case 10: SetKeyword(widget, 10, text, SIDES); return true;
  case 11:
    if (text == "absolute")
    {
      // An absolute widget's node hangs directly on its parent's node. The comparison with
      // GetAttachedTo keeps a repeated apply from attaching it again.
      GRPWIDGET* parent = widget->GetParent();
      GRPNODE* node = widget->GetNode();
      if (parent && node && parent->GetNode() && node->GetAttachedTo() != parent->GetNode())
        node->SetParentOrThrow(parent->GetNode());
      widget->SetStyleValue(11, 2, VALUE);
    }
    else if (text == "relative")
      widget->SetStyleValue(11, 1, VALUE);
    else if (text == "inherit")
      widget->SetStyleValue(11, 0, VALUE);
    ParentLayout(widget);
    return true;
  case 12:
  case 13:
  {
    // The same value again changes nothing; a first 0 still places the box.
    float value = Length(text).value;
    // A negative current value counts as 0 and a fraction is cut before the comparison: with 7.9
    // in place a new 7 is no change, but a new 7.9 is written again. A widget without a value of
    // its own goes on to the write, even for 0.
    float current = widget->GetOwnStyleValue(id);
    if (widget->HasOwnStyleValue(id) && value == (current < 0 ? 0.0f : std::trunc(current)))
      return true;
    widget->SetStyleValue(id, value, unit);
    ParentLayout(widget);
    return true;
  }
  case 19: ApplyBackground(widget, text); return true;
  case 20:
    // A colour where no background was drawn yet builds one.
    StoreColorValue(widget, 1, text,
                    widget->GetParts()->count(1) ? GRPWIDGET_DIRTY_UPDATEBACKGROUND : GRPWIDGET_DIRTY_BUILDBACKGROUND);
    return true;
  case 21: ApplyBackgroundSize(widget, text, unit); return true;
  case 22:
  case 23:
  {
    // Without a background picture there is nothing to scale, so the value is dropped and not kept
    // for a picture set later.
    if (!widget->GetPartTextures()->count(1))
      return true;
    float value = Length(text).value;
    float& scale = id == 22 ? widget->backgroundScaleX : widget->backgroundScaleY;
    scale = value;
    // A percentage is taken of the widget's box: 50 percent of a width of 300 makes the scale 150,
    // while the style value stays 50 with its unit.
    if (unit == GRPWIDGETSTYLE_UNIT_PERCENT)
      scale = (id == 22 ? widget->GetBox()->width : widget->GetBox()->height) * value / 100.0f;
    widget->SetStyleValue(id, std::trunc(value), unit);
    widget->SetDirty(GRPWIDGET_DIRTY_BUILDBACKGROUND);
    return true;
  }
  case 24:
  {
    auto found = widget->GetPartTextures()->find(1);
    if (found == widget->GetPartTextures()->end())
      return true;
    std::vector<std::string_view> words = GRPWIDGETTEXT::Words(text);
    LENGTH x = Length(Word(words, 0));
    widget->SetStyleValue(25, x.value, x.unit);
    widget->backgroundOffsetX = x.value;
    int lastUnit = x.unit;
    if (words.size() > 1)
    {
      LENGTH y = Length(words[1]);
      widget->SetStyleValue(26, y.value, y.unit);
      widget->backgroundOffsetY = y.value;
      lastUnit = y.unit;
    }
    GRPTEXTURE* texture = FirstTexture(found->second);
    if (lastUnit == GRPWIDGETSTYLE_UNIT_PERCENT && texture)
    {
      // Percentages are taken of the picture's size, not the box's: 25 percent of a texture 200
      // wide is an offset of 50.
      widget->backgroundOffsetX = texture->GetWidth() * widget->backgroundOffsetX / 100.0f;
      widget->backgroundOffsetY = texture->GetHeight() * widget->backgroundOffsetY / 100.0f;
    }
    // Written a second time, now with the resolved offsets cut to whole numbers. The unit already
    // on record is passed back in, so that it survives the write.
    widget->SetStyleValue(25, std::trunc(widget->backgroundOffsetX), widget->GetOwnStyleUnit(25));
    widget->SetStyleValue(26, std::trunc(widget->backgroundOffsetY), widget->GetOwnStyleUnit(26));
    widget->SetDirty(GRPWIDGET_DIRTY_BUILDBACKGROUND);
    return true;
  }
  case 25:
  case 26:
  {
    float value = whole();
    // Here a percentage is taken of the content size: 20 percent of a content width of 400 is 80.
    // Without a picture the number is used as it stands.
    if (widget->GetPartTextures()->count(1) && unit == GRPWIDGETSTYLE_UNIT_PERCENT)
      value = (id == 25 ? widget->GetContentWidth() : widget->GetContentHeight()) * value / 100.0f;
    (id == 25 ? widget->backgroundOffsetX : widget->backgroundOffsetY) = value;
    widget->SetStyleValue(id, std::trunc(value), VALUE);
    widget->SetDirty(GRPWIDGET_DIRTY_BUILDBACKGROUND);
    return true;
  }
  case 27: widget->SetStyleValue(27, whole() != 0 ? 1 : 0, VALUE); return true;
  case 28: ApplyBorder(widget, GRPWIDGETTEXT::Words(text)); return true;
  case 29:
    SetKeyword(widget, 29, text, BORDER_STYLE, 0);
    BorderChanged(widget);
    return true;
  case 30:
  {
    // The width goes into the box record and into all five style values together, so that the two
    // never tell different widths after this case.
    float value = whole();
    GRPWIDGETBOX* box = widget->GetBox();
    box->borderLeft = box->borderRight = box->borderTop = box->borderBottom = value;
    for (int property : {30, 42, 46, 50, 54})
      widget->SetStyleValue(property, value, VALUE);
    BorderChanged(widget);
    return true;
  }
  case 31:
    StoreColorValue(widget, 5, text, GRPWIDGET_DIRTY_UPDATEBORDER);
    // A border colour switches the border picture off: 33 is the flag that ApplyBorderImage sets
    // to 1.
    widget->SetStyleValue(33, 0, VALUE);
    return true;
  case 32: widget->SetStyleValue(32, whole(), VALUE); return true;
  case 33: ApplyBorderImage(widget, text); return true;
  case 34:
    // Stored in hundredths: 0.25 becomes 25.
    widget->SetStyleValue(34, std::trunc(number() * 100.0f), VALUE);
    widget->SetDirty(GRPWIDGET_DIRTY_UPDATEBORDER);
    return true;
  case 35:
  case 112: widget->SetStyleValue(id, GRPWIDGETTEXT::IsPrefixEqual(text, "true") ? 1 : 0, VALUE); return true;
  case 38:
  {
    std::vector<std::string_view> words = GRPWIDGETTEXT::Words(text);
    // The shorthand of a single side: width, style and colour are read by position, and a missing
    // word leaves its value alone.
    widget->SetStyleValue(38, 1, VALUE);
    if (!words.empty())
    {
      LENGTH width = Length(words[0]);
      widget->SetStyleValue(46, width.value, width.unit);
      BorderChanged(widget);
    }
    if (words.size() > 1)
      SetKeyword(widget, 45, words[1], BORDER_STYLE);
    // Slot 5 is the colour that the whole border uses too, so this colour is not kept for the one
    // side alone.
    StoreColorIfGiven(widget, 5, Word(words, 2), GRPWIDGET_DIRTY_UPDATEBORDER);
    return true;
  }
  case 60:
  case 61:
  {
    int most = id == 61 ? KREADERLIMITS::HTML_MAX_COLSPAN : KREADERLIMITS::HTML_MAX_ROWSPAN;
    // The cap is applied before one is taken off. What is stored is the number of cells beyond the
    // first: a span of 3 becomes 2 and a span of 1 becomes 0, while 0 and negative numbers are
    // stored unchanged.
    int value = std::min(GRPWIDGETTEXT::ToInt(text), most);
    widget->SetStyleValue(id, value > 0 ? (float)(value - 1) : (float)value, VALUE);
    return true;
  }
  case 62: StoreColorValue(widget, 3, text, GRPWIDGET_DIRTY_UPDATETEXT); return true;
  case 63:
  {
    LENGTH size = Length(text);
    // Kept in hundredths with the unit of the word: 12.5 becomes 1250. The text is built again
    // only when the stored size is not 0.
    widget->SetStyleValue(63, std::trunc(size.value * 100.0f), size.unit);
    if (widget->GetOwnStyleValue(63) != 0)
      widget->SetDirty(GRPWIDGET_DIRTY_BUILDTEXT);
    return true;
  }
  case 65:
    // The number only marks the property as set; the family name itself is kept in the widget's
    // string.
    widget->SetStyleValue(65, 1, VALUE);
    widget->GetFontFamily()->Set(style->value);
    widget->SetDirty(GRPWIDGET_DIRTY_BUILDTEXT);
    return true;
  case 66: SetKeyword(widget, 66, text, DECORATION, 1); return true;
  case 67: widget->SetStyleValue(67, whole(), VALUE); return true;
  case 68:
    widget->SetStyleValue(68, whole(), VALUE);
    widget->SetDirty(GRPWIDGET_DIRTY_BUILDTEXT);
    return true;
  case 69:
  case 70: ApplyFace(widget, id, text); return true;
  case 72:
    SetKeyword(widget, 72, text, VERTICAL);
    widget->SetDirty(GRPWIDGET_DIRTY_LAYOUT);
    return true;
  case 73:
    // Blending is turned on before the number is read, so a fully opaque value turns it on too.
    // The value is kept in hundredths.
    widget->useBlending = true;
    widget->SetStyleValue(73, std::trunc(number() * 100.0f), VALUE);
    widget->SetDirty(GRPWIDGET_DIRTY_BUILDBACKGROUND | GRPWIDGET_DIRTY_BUILDCONTENT);
    return true;
  case 74: SetKeyword(widget, 74, text, OVERFLOW); return true;
  case 75: SetWholeLength(widget, 75, text); return true;
  case 76: SetKeyword(widget, 76, text, WHITE_SPACE); return true;
  case 77:
    SetKeyword(widget, 77, text, TEXT_ALIGN);
    widget->SetDirty(GRPWIDGET_DIRTY_LAYOUT);
    return true;
  case 78: SetKeyword(widget, 78, text, SECURITY, 1); return true;
  case 79: widget->SetStyleValue(79, whole(), VALUE); return true;
  case 80:
  {
    std::vector<std::string_view> words = GRPWIDGETTEXT::Words(text);
    // Four lengths and a colour are all required; with fewer words the declaration changes
    // nothing. The lengths go to properties 81 to 84 in the order written.
    if (words.size() < 5)
      return true;
    widget->SetStyleValue(80, 1, VALUE);
    widget->SetDirty(GRPWIDGET_DIRTY_BUILDBOXSHADOW);
    for (int i = 0; i < 4; i++)
      SetWholeLength(widget, 81 + i, words[i]);
    StoreColorIfGiven(widget, 0, words[4], GRPWIDGET_DIRTY_UPDATEBOXSHADOW);
    return true;
  }
  case 89:
    SetKeyword(widget, 89, text, TRANSFORM, 5, true);
    widget->SetDirty(GRPWIDGET_DIRTY_BUILDTEXT);
    return true;
  case 90: ApplyRotation(widget, text); return true;
  case 92: ApplyContent(widget, text); return true;
  case 93:
  {
    std::vector<std::string_view> words = GRPWIDGETTEXT::Words(text);
    // Marks the outline as declared. Width, style and colour follow by position into 94, 95 and
    // colour slot 6, each only when its word is there.
    widget->SetStyleValue(93, 1, VALUE);
    widget->SetDirty(GRPWIDGET_DIRTY_BUILDOUTLINE);
    if (!words.empty())
      SetWholeLength(widget, 94, words[0]);
    if (words.size() > 1)
      SetKeyword(widget, 95, words[1], BORDER_STYLE);
    StoreColorIfGiven(widget, 6, Word(words, 2), GRPWIDGET_DIRTY_UPDATEOUTLINE);
    return true;
  }
  case 97:
    widget->SetDirty(GRPWIDGET_DIRTY_BUILDOUTLINE);
    SetWholeLength(widget, 97, text);
    return true;
  case 98: ApplyMargin(widget, text); return true;
  case 99:
  case 100:
  case 101:
  case 102:
  {
    float value = Length(text).value;
    bool side = id == 100 || id == 102;
    // Becomes false for pixels and for a widget without a parent. SetMarginPercent then gets NAN,
    // which means no percentage, so that one from an earlier rule does not stay in force.
    bool percent = unit == GRPWIDGETSTYLE_UNIT_PERCENT && widget->GetParent();
    // Pixels keep their fraction. A top or bottom percentage is resolved at once from the parent's
    // height: 10 percent of 400 is 40. A side percentage stays the bare number until layout.
    if (unit == GRPWIDGETSTYLE_UNIT_PIXELS)
      value = GRPWIDGETTEXT::ToFloat(text);
    else if (percent && !side)
      value = widget->GetParent()->GetBox()->height * value / 100.0f;
    GRPWIDGETBOX* box = widget->GetBox();
    (id == 99 ? box->marginTop : id == 100 ? box->marginRight : id == 101 ? box->marginBottom : box->marginLeft) =
      value;
    // A side margin in percent is taken of the parent's width at layout.
    if (side)
      widget->SetMarginPercent(id, percent ? value : NAN);
    ParentLayout(widget);
    return true;
  }
  case 103:
  {
    std::vector<std::string_view> words = GRPWIDGETTEXT::Words(text);
    if (words.size() == 1)
    {
      // A single word goes to all four sides, cut to a whole number.
      for (int property : {104, 107, 105, 106})
        SetWholeLength(widget, property, words[0]);
      widget->SetDirty(GRPWIDGET_DIRTY_LAYOUT);
    }
    else
    {
      // Several words fill the properties from 104 on in the order written: top, right, bottom,
      // left. Fractions are kept here, and words after the fourth are ignored.
      for (size_t i = 0; i < words.size() && i < 4; i++)
      {
        LENGTH length = Length(words[i]);
        widget->SetStyleValue(104 + (int)i, length.value, length.unit);
      }
    }
    return true;
  }
  case 104:
  case 105:
  case 106:
  case 107:
  {
    // Units other than pixels and percent leave 0. A percentage is taken of the widget's own box,
    // by height for top and bottom and by width for the sides: 5 percent of a height of 200 is 10.
    float value = 0;
    if (unit == GRPWIDGETSTYLE_UNIT_PIXELS)
      value = GRPWIDGETTEXT::ToFloat(text);
    else if (unit == GRPWIDGETSTYLE_UNIT_PERCENT)
      value = (id == 104 || id == 106 ? widget->GetBox()->height : widget->GetBox()->width) * Length(text).value /
              100.0f;
    GRPWIDGETBOX* box = widget->GetBox();
    (id == 104 ? box->paddingTop : id == 105 ? box->paddingRight : id == 106 ? box->paddingBottom : box->paddingLeft) =
      value;
    return true;
  }
  case 108: widget->zIndex = GRPWIDGETTEXT::ToInt(text); return true;
  // Stored in units of a ten-thousandth: 0.5 becomes 5000.
  case 113: widget->SetStyleValue(113, std::trunc(number() * 10000.0f), VALUE); return true;
  case 114: widget->SetStyleValue(114, whole(), VALUE); return true;
  // The sound plays at the moment the declaration is applied, and nothing is stored in the widget.
  case 115: ApplySound(text); return true;
  case 116: widget->SetStyleValue(116, whole(), VALUE); return true;
  default: return true;
  }
}

//----------------------------------------------------------------------------
// Shorthands, pictures, rotation, sound
//----------------------------------------------------------------------------
namespace
{
void ApplyBorder(GRPWIDGET* widget, const std::vector<std::string_view>& words)
{
  // Marks four properties as set, among them 38, which the shorthand of a single side marks on its
  // own.
  for (int property : {37, 38, 39, 40})
    widget->SetStyleValue(property, 1, VALUE);
  // The words are read by position as width, style and colour; a missing one leaves its value as
  // it was.
  if (!words.empty())
  {
    LENGTH width = Length(words[0]);
    for (int property : {30, 42, 46, 50, 54})
      widget->SetStyleValue(property, std::trunc(width.value), width.unit);
  }
  if (words.size() > 1)
    SetKeyword(widget, 29, words[1], BORDER_STYLE);
  StoreColorIfGiven(widget, 5, Word(words, 2), GRPWIDGET_DIRTY_UPDATEBORDER);
  BorderChanged(widget);
}

// The slant (69: 2 italic) and the weight (70: 1 bold) are kept apart, each
// inherited until an element says its own ("normal" included); "regular"
// says both. Other words leave them.
void ApplyFace(GRPWIDGET* widget, int id, std::string_view text)
{
  const int FLAGS = GRPWIDGETSTYLE_UNIT_FLAGS;
  if (id == GRPWIDGETSTYLE_FONTSTYLE && (text == "italic" || text == "normal" || text == "regular"))
    widget->SetStyleValue(id, text == "italic" ? 2 : 0, FLAGS);
  if (id == GRPWIDGETSTYLE_FONTSTYLE && text == "regular")
    widget->SetStyleValue(GRPWIDGETSTYLE_FONTWEIGHT, 0, FLAGS);
  if (id == GRPWIDGETSTYLE_FONTWEIGHT && (text == "bold" || text == "bolder" || text == "normal"))
    widget->SetStyleValue(id, text == "normal" ? 0 : 1, FLAGS);
  widget->SetDirty(GRPWIDGET_DIRTY_BUILDTEXT);
}

// Reads one word or four; with any other count no margin changes. The parent is marked for layout
// in each case, as it is the one that places the widget.
void ApplyMargin(GRPWIDGET* widget, std::string_view text)
{
  std::vector<std::string_view> words = GRPWIDGETTEXT::Words(text);
  GRPWIDGETBOX* box = widget->GetBox();
  // The margins the shorthand writes are plain numbers.
  if (words.size() == 1 && GRPWIDGETTEXT::IsPrefixEqual(words[0], "auto"))
  {
    widget->SetMarginPercent(102, NAN);
    GRPWIDGET* parent = widget->GetParent();
    float parentWidth = parent ? parent->GetContentWidth() : 0.0f;
    // Half of the room left in the parent becomes the left margin: a content width of 500 around a
    // box of 300 gives 100.
    float half = std::trunc((parentWidth - box->width) / 2.0f);
    box->marginLeft = half;
    widget->SetStyleValue(102, half, VALUE);
    // Taken again whenever the parent lays its children out.
    widget->SetMarginAuto();
  }
  else if (words.size() == 1)
  {
    // A widget whose tag is matched by "body" keeps its margins when the shorthand has a single
    // word.
    if (!GRPWIDGETTEXT::IsPrefixEqual(widget->GetTag()->ConvertToStdString(), "body"))
    {
      LENGTH length = Length(words[0]);
      float value = std::trunc(length.value);
      // Percentages that earlier declarations gave the sides are cleared, since the shorthand
      // replaces them.
      widget->SetMarginPercent(100, NAN);
      widget->SetMarginPercent(102, NAN);
      for (int property : {99, 100, 101, 102})
        widget->SetStyleValue(property, value, length.unit);
      box->marginTop = box->marginRight = box->marginBottom = box->marginLeft = value;
    }
  }
  else if (words.size() == 4)
  {
    widget->SetMarginPercent(100, NAN);
    widget->SetMarginPercent(102, NAN);
    float values[4];
    for (int i = 0; i < 4; i++)
    {
      // Four words go to 99 to 102 as top, right, bottom and left. Fractions are kept, unlike with
      // one word, and the unit of a word is not looked at.
      values[i] = GRPWIDGETTEXT::ToFloat(words[i]);
      widget->SetStyleValue(99 + i, values[i], VALUE);
    }
    box->marginTop = values[0];
    box->marginRight = values[1];
    box->marginBottom = values[2];
    box->marginLeft = values[3];
  }
  ParentLayout(widget);
}

// Two lengths, each into its style value (22, 23) and the picture's shown
// width and height; with the declaration's unit 2 they are percentages of
// the widget's outer size. A missing or "auto" word follows the other by
// the picture's width : height (1 : 1 without a picture); two "auto" give
// the picture's own size.
void ApplyBackgroundSize(GRPWIDGET* widget, std::string_view text, int unit)
{
  std::vector<std::string_view> words = GRPWIDGETTEXT::Words(text);
  std::string_view first = Word(words, 0);
  std::string_view second = Word(words, 1);
  LENGTH x = Length(first);
  LENGTH y = Length(second);
  float width = x.value;
  float height = y.value;
  if (unit == GRPWIDGETSTYLE_UNIT_PERCENT)
  {
    // With a box 400 wide, 50 percent gives a shown width of 200.
    width = widget->GetBox()->width * x.value / 100.0f;
    height = widget->GetBox()->height * y.value / 100.0f;
  }
  GRPTEXTURE* texture = FirstTexture(widget->GetPartTexture(1));
  // A texture with a side of 0 counts as no picture, so the ratios below never divide by zero.
  bool sized = texture && texture->GetWidth() > 0 && texture->GetHeight() > 0;
  float pictureWidth = sized ? texture->GetWidth() : 1.0f;
  float pictureHeight = sized ? texture->GetHeight() : 1.0f;
  bool autoWidth = first == "auto";
  bool autoHeight = second.empty() || second == "auto";
  // For a picture of 200 by 100 in pixels, "80 auto" gives a height of 80 * 100 / 200 = 40 and
  // "auto 30" a width of 30 * 200 / 100 = 60.
  if (autoWidth && autoHeight)
  {
    width = pictureWidth;
    height = pictureHeight;
  }
  else if (autoHeight)
    height = width * pictureHeight / pictureWidth;
  else if (autoWidth)
    width = height * pictureWidth / pictureHeight;
  // A side that was worked out is stored in pixels, while a given side keeps the number and unit
  // of its word. The style value can thus say 50 percent while the scale fields below hold the
  // resolved size.
  widget->SetStyleValue(22, autoWidth ? width : x.value, autoWidth ? GRPWIDGETSTYLE_UNIT_PIXELS : x.unit);
  widget->SetStyleValue(23, autoHeight ? height : y.value, autoHeight ? GRPWIDGETSTYLE_UNIT_PIXELS : y.unit);
  widget->backgroundScaleX = width;
  widget->backgroundScaleY = height;
  widget->SetDirty(GRPWIDGET_DIRTY_BUILDBACKGROUND);
}

void ApplyBackground(GRPWIDGET* widget, std::string_view text)
{
  widget->useBlending = true;
  // Five characters are the length of "url()", so anything shorter cannot name a picture.
  if (text.size() < 5)
    return;
  size_t open = text.find('(');
  if (open == std::string_view::npos)
    return; // no picture without "("
  std::string_view kind = text.substr(0, open);
  const KEYWORD KINDS[] = {{"url", 0}, {"linear-gradient", 1}, {"image", 3}, {"sprite", 4}};
  // The word before the bracket picks the kind kept in property 18. Another word leaves 18 as it
  // was, and the name in the brackets is still loaded.
  SetKeyword(widget, 18, kind, KINDS, LEAVE, true);
  // The quotation marks go first, so that in a text ending with the bracket pop_back takes that
  // bracket off.
  std::string rest = GRPWIDGETTEXT::Remove(text.substr(open + 1), "'\"");
  if (!rest.empty())
    rest.pop_back(); // ")"
  if (rest.empty())
    return;
  size_t comma = rest.find(',');
  if (comma != std::string::npos)
  {
    std::vector<std::string_view> numbers = GRPWIDGETTEXT::Split(std::string_view(rest).substr(comma + 1), ',');
    // Up to three whole numbers may follow the name, and missing ones count as 0. For
    // "sprite(a.png,4,2)" property 110 gets 4, 111 gets 2 and 109 gets 0.
    int found[3] = {0, 0, 0};
    for (size_t i = 0; i < numbers.size() && i < 3; i++)
      found[i] = GRPWIDGETTEXT::ToInt(numbers[i]);
    widget->SetStyleValue(110, (float)found[0], VALUE);
    widget->SetStyleValue(111, (float)found[1], VALUE);
    widget->SetStyleValue(109, (float)found[2], VALUE);
    // Shortened only now, because the number views above point into this string.
    rest.resize(comma);
  }
  GRPMATERIAL* material = LoadPicture(rest);
  GRPTEXTURE* texture = FirstTexture(material);
  if (!material)
    return;
  (*widget->GetPartTextures())[1] = material;
  // The picture's own size overwrites any size set before it, so a size declaration has to be
  // applied after the picture to take effect.
  if (texture)
  {
    widget->backgroundScaleX = texture->GetWidth();
    widget->backgroundScaleY = texture->GetHeight();
    widget->SetStyleValue(22, texture->GetWidth(), VALUE);
    widget->SetStyleValue(23, texture->GetHeight(), VALUE);
  }
  widget->SetDirty(GRPWIDGET_DIRTY_UPDATEBACKGROUND);
}

// An embedded picture: url( with an optional quotation mark, "data:image",
// a media type, a comma, the Base64 data, the closing mark and ")". The data
// is what stands between the comma and the closing; true when the text has
// this form (with or without data).
bool EmbeddedData(std::string_view text, std::string& data)
{
  if (text.size() < 12 || text.substr(0, 4) != "url(")
    return false;
  std::string_view rest = text.substr(4);
  if (!rest.empty() && (rest[0] == '\'' || rest[0] == '"'))
    rest.remove_prefix(1);
  if (rest.substr(0, 10) != "data:image")
    return false;
  size_t comma = rest.find(',');
  // A text without a comma is still an embedded picture, only with no data: the caller then loads
  // nothing and does not take the text for a file name.
  if (comma == std::string_view::npos)
    return true;
  rest.remove_prefix(comma + 1);
  // The bracket is removed before the quotation mark, because the mark stands in front of it at
  // the end of the text.
  if (!rest.empty() && rest.back() == ')')
    rest.remove_suffix(1);
  if (!rest.empty() && (rest.back() == '\'' || rest.back() == '"'))
    rest.remove_suffix(1);
  data.assign(rest);
  return true;
}

void ApplyContent(GRPWIDGET* widget, std::string_view text)
{
  std::string data;
  if (EmbeddedData(text, data))
  {
    if (!data.empty())
      LoadEmbeddedPicture(widget, data);
    return;
  }
  if (text.substr(0, 4) != "url(")
    return;
  // Subtracting 5 accounts for "url(" and the closing bracket: "url(a.png)" has 10 characters, and
  // the 5 from position 4 on are "a.png".
  std::string file = GRPWIDGETTEXT::Remove(text.substr(4, text.size() - 5), "'\"");
  GRPMATERIAL* material = LoadPicture(file);
  if (!material)
    return;
  GRPTEXTURE* texture = FirstTexture(material);
  (*widget->GetPartTextures())[2] = material;
  if (!widget->GetParts()->count(2))
  {
    // The element belongs to the unique_ptr until emplace has taken the pointer. Releasing it
    // earlier would leave nobody to delete it if the insertion failed.
    std::unique_ptr<GRPELEMENT> placeholder(GRPELEMENT::Make());
    if (placeholder && widget->GetParts()->emplace(2, placeholder.get()).second)
      placeholder.release();
  }
  if (texture)
  {
    // The picture's size fills in only for a width that has no style value, and the height is
    // decided separately in the same way, so a declared side is kept.
    if (!widget->HasStyleValue(5))
    {
      widget->SetStyleValue(5, texture->GetWidth(), VALUE);
      widget->UpdateWidth();
    }
    if (!widget->HasStyleValue(6))
    {
      widget->SetStyleValue(6, texture->GetHeight(), VALUE);
      widget->UpdateHeight();
    }
    if (texture->GetBytesPerPixel() >= 4)
      widget->useBlending = true;
  }
  widget->SetDirty(GRPWIDGET_DIRTY_BUILDCONTENT);
}

void ApplyBorderImage(GRPWIDGET* widget, std::string_view text)
{
  if (text.size() <= 4)
    return;
  // Skips five characters, the length of "url(" with an opening quotation mark, and ends the name
  // at the next single one. The size check above keeps the start within the text.
  std::string_view rest = text.substr(5);
  rest = rest.substr(0, rest.find('\''));
  GRPMATERIAL* material = LoadPicture(std::string(rest));
  if (!material)
    return;
  (*widget->GetPartTextures())[5] = material;
  widget->useBlending = true;
  // Switches the border to its picture; a border colour applied later sets this back to 0.
  widget->SetStyleValue(33, 1, VALUE);
  widget->SetDirty(GRPWIDGET_DIRTY_UPDATEBORDER);
}

void ApplyRotation(GRPWIDGET* widget, std::string_view text)
{
  bool found = false;
  int degrees = 0;
  for (std::string_view word : GRPWIDGETTEXT::Words(text))
  {
    size_t open = word.find('(', 1);
    if (open == std::string_view::npos || open == 0 || word.substr(0, open) != "rotate")
      continue;
    std::string_view argument = word.substr(open + 1);
    // Stays 0 for an unknown unit, and the word is then passed over. A turn is 360 degrees, so
    // "rotate(2turn)" gives 720.
    int factor = 0;
    if (argument.find("deg)") != std::string_view::npos)
      factor = 1;
    else if (argument.find("turn)") != std::string_view::npos || argument.find("%)") != std::string_view::npos)
      factor = 360;
    if (!factor)
      continue;
    // A number that is not a whole number is ignored.
    std::string_view digits = argument.substr(argument[0] == '-' ? 1 : 0);
    size_t n = 0;
    while (n < digits.size() && digits[n] >= '0' && digits[n] <= '9')
      n++;
    // No digits, more than nine digits or a decimal point drop this word: "rotate(1.5turn)" stops
    // at the point after one digit and is passed over.
    if (n == 0 || n > 9 || (n < digits.size() && digits[n] == '.'))
      continue;
    degrees = GRPWIDGETTEXT::ToInt(argument) * factor;
    found = true;
  }
  // The found flag tells a rotation of 0 from no rotation at all, so "rotate(0deg)" does turn the
  // node back. With several valid words the last one counts.
  if (found && widget->GetNode())
    widget->GetNode()->SetRotation(0, 0, (float)degrees);
}

void ApplySound(std::string_view text)
{
  std::string name(text);
  if (text.substr(0, 4) == "url(")
  {
    // url('x.mp3'): the quotation marks and ")" are not part of the name.
    name = GRPWIDGETTEXT::Remove(text.substr(4), "'\")");
  }
  if (name.empty())
    return;
  // Without a sound factory the declaration is silently ignored.
  SNDFACTORY* sound = MOPRA::FACTORY::GetInstance()->GetSoundFactory();
  if (!sound)
    return;
  GRPSTRING wide;
  wide.ConvertFromUTF8((const uint8_t*)name.data(), (int)name.size());
  // A sound that is already loaded is used again; the file is loaded only when the lookup finds
  // nothing.
  SNDELEMENT* element = sound->FindSound(wide.Get(), false);
  if (!element)
    element = sound->LoadSound(wide.Get(), false);
  if (element)
    sound->PlaySound(element);
}
} // namespace

//----------------------------------------------------------------------------
// Embedded pictures and colours
//----------------------------------------------------------------------------
bool LoadEmbeddedPicture(GRPWIDGET* widget, const std::string& text)
{
  if (!widget)
    return false;
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  std::map<int, GRPMATERIAL*>* textures = widget->GetPartTextures();
  // An embedded picture already in place is removed before the new one is decoded, so a text that
  // cannot be decoded leaves the widget without the old one.
  auto old = textures->find(2);
  if (old != textures->end() && old->second)
  {
    GRPTEXTURE* texture = FirstTexture(old->second);
    // An empty texture name is taken as the sign of an embedded picture, which is deleted here. A
    // texture with a name is left to the library, and only its entry in the widget is replaced.
    if (texture && texture->GetName()->IsEmpty())
    {
      // Both are taken out of the library before they are deleted, so that it keeps no pointer to
      // freed objects.
      library->RemoveMaterial(old->second);
      library->RemoveTexture(texture);
      delete old->second;
      delete texture;
      textures->erase(old);
      widget->SetOwnsContentTexture(false);
    }
  }
  GRPTEXTURE* texture = new (std::nothrow) GRPTEXTURE();
  if (!texture)
    return false;
  if (!texture->LoadFromBase64(text))
  {
    delete texture;
    return false;
  }
  GRPMATERIAL* material = library->CreateMaterialFromTexture(texture);
  if (!material)
    return false;
  (*textures)[2] = material;
  widget->SetOwnsContentTexture(true);
  // A declared size is used only when both sides are there. If either is 0, the picture's own size
  // replaces both, unlike in ApplyContent, which fills in each side by itself.
  float width = widget->GetOwnStyleValue(5);
  float height = widget->GetOwnStyleValue(6);
  if (width != 0 && height != 0)
  {
    widget->backgroundScaleX = width;
    widget->backgroundScaleY = height;
  }
  else
  {
    widget->backgroundScaleX = texture->GetWidth();
    widget->backgroundScaleY = texture->GetHeight();
    widget->SetStyleValue(5, texture->GetWidth(), VALUE);
    widget->SetStyleValue(6, texture->GetHeight(), VALUE);
    widget->UpdateWidth();
    widget->UpdateHeight();
  }
  if (texture->GetBytesPerPixel() > 3)
    widget->useBlending = true;
  widget->SetDirty(GRPWIDGET_DIRTY_BUILDCONTENT);
  return true;
}

// Reads "#rrggbb", "#rgb", "rgb(...)", "rgba(...)" or a colour name. A "#" or bracket text that
// fits none of the patterns gives the colour as its constructor made it.
GRPCOLOR ParseColor(const std::string& text)
{
  GRPCOLOR color;
  if (!text.empty() && text[0] == '#')
  {
    unsigned r = 0, g = 0, b = 0;
    // The long form has to be tried first, since the short pattern would accept "#ff8000" as well
    // and read f, f and 8. In the short form times 17 doubles a digit: "#f80" gives 255, 136 and
    // 0.
    if (sscanf(text.c_str(), "#%02x%02x%02x", &r, &g, &b) == 3)
      color.Set(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    else if (sscanf(text.c_str(), "#%1x%1x%1x", &r, &g, &b) == 3)
      color.Set(r * 17 / 255.0f, g * 17 / 255.0f, b * 17 / 255.0f, 1.0f);
    return color;
  }
  size_t open = text.find('(');
  // A text without a bracket is taken as a colour name and looked up in the table.
  if (open == std::string::npos)
    return GRPCOLORTABLE::GetInstance()->Get(text);
  std::string word = text.substr(0, open);
  int r = 0, g = 0, b = 0;
  float a = 1.0f;
  // Blanks after a comma are accepted, as %d and %f skip them. The three colour numbers are
  // divided by 255, but alpha is used as written, so 0.5 stays 0.5.
  if (word == "rgba" && sscanf(text.c_str(), "rgba(%d,%d,%d,%f)", &r, &g, &b, &a) == 4)
    color.Set(r / 255.0f, g / 255.0f, b / 255.0f, a);
  else if (word == "rgb" && sscanf(text.c_str(), "rgb(%d,%d,%d)", &r, &g, &b) == 3)
    color.Set(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
  return color;
}

// The slot is overwritten whatever the text was, and the result is always true, so StoreColorValue
// marks the part dirty each time.
bool StoreColor(GRPWIDGET* widget, int slot, const std::string& text)
{
  (*widget->GetPartColors())[slot] = ParseColor(text);
  return true;
}
