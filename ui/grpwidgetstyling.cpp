// GRPWIDGET, styling: the style values, the style classes and the inline
// style applied, and what they hand down to the widgets below.
#include "ui/grpwidget.h"

#include <cmath>  // trunc
#include <memory> // unique_ptr
#include <new>    // nothrow

#include "platform/kmutexlock.h"
#include "ui/grpwidgetpage.h"
#include "ui/grpwidgetstylesheet.h"

//----------------------------------------------------------------------------
// Style values
//----------------------------------------------------------------------------
int GRPWIDGET::FindKey(const KVECTOR<int>& keys, int property)
{
  // The index found here is used on the list that runs parallel to the keys: styleValues beside
  // styleKeys, styleUnits beside unitKeys. A key and its entry must therefore always share one
  // position.
  for (uint32_t i = 0; i < keys.size; i++)
    if (keys.data[i] == property)
      return (int)i;
  return -1;
}

float GRPWIDGET::GetOwnStyleValue(int property) const
{
  int at = FindKey(styleKeys, property);
  return at < 0 ? 0.0f : styleValues.data[at];
}

// Unit 0 means that no unit was ever stored, which HasOwnZero relies on.
int GRPWIDGET::GetOwnStyleUnit(int property) const
{
  int at = FindKey(unitKeys, property);
  return at < 0 ? 0 : styleUnits.data[at];
}

// Climbs from this widget until one holds a value that counts. A percentage is resolved at the
// widget that declares it, not at the one asking: a width of 50 percent under a parent whose width
// is 300 gives 150, and whoever inherits it gets 150 too.
float GRPWIDGET::GetStyleValue(int property)
{
  const GRPWIDGETSTYLESHEET* sheet = page ? page->GetStyleSheet() : nullptr;
  const GRPWIDGETSTYLE* descriptor = sheet ? sheet->GetDescriptor(property) : nullptr;
  GRPWIDGET* widget = this;
  for (;;)
  {
    float value = widget->GetOwnStyleValue(property);
    // The root has nothing to resolve against or inherit from, so its own number goes out as it
    // stands, even a percentage. This also ensures that PercentBase is only reached with a parent.
    if (!widget->parent)
      return value;
    if (value != 0 || widget->HasOwnZero(property))
    {
      if (widget->GetOwnStyleUnit(property) == GRPWIDGETSTYLE_UNIT_PERCENT && descriptor && descriptor->percentOf)
        return widget->PercentBase(descriptor->percentOf) * value / 100.0f;
      return value;
    }
    // A property without a descriptor, as when there is no page or no sheet, is treated as not
    // inherited.
    if (!descriptor || !descriptor->inherited)
      return 0;
    widget = widget->parent;
  }
}

// For a height, ancestors that declare none are passed over, ending at the root at the latest; any
// other property is read from the direct parent. The base may itself be a percentage, which
// GetStyleValue resolves in turn.
float GRPWIDGET::PercentBase(int property)
{
  GRPWIDGET* base = parent;
  if (property == GRPWIDGETSTYLE_HEIGHT)
    while (base->parent && !base->DeclaresHeight())
      base = base->parent;
  return base->GetStyleValue(property);
}

// Tells a zero that was declared from one that merely reads as unset. A width of 0 stored in
// pixels stops the climb in GetStyleValue, while a 0 with the plain value unit lets an inherited
// property come from above.
bool GRPWIDGET::HasOwnZero(int property) const
{
  int unit = GetOwnStyleUnit(property);
  return unit != 0 && unit != GRPWIDGETSTYLE_UNIT_VALUE && HasOwnStyleValue(property);
}

bool GRPWIDGET::HasOwnStyleValue(int property) const
{
  return FindKey(styleKeys, property) >= 0;
}

int GRPWIDGET::GetFontStyle()
{
  return (int)GetStyleValue(GRPWIDGETSTYLE_FONTSTYLE) | (int)GetStyleValue(GRPWIDGETSTYLE_FONTWEIGHT);
}

// Unlike GetStyleValue, this climb does not ask the inherited flag: the nearest nonzero unit on
// the way to the root is the answer.
int GRPWIDGET::GetStyleUnit(int property)
{
  for (GRPWIDGET* widget = this; widget; widget = widget->parent)
  {
    int unit = widget->GetOwnStyleUnit(property);
    if (unit != 0)
      return unit;
  }
  return 0;
}

// An inline declaration counts as soon as it is parsed, even before ApplyRules has written it into
// styleKeys.
bool GRPWIDGET::HasStyleValue(int property)
{
  return FindKey(styleKeys, property) >= 0 || inlineStyle.HasValue(property);
}

bool GRPWIDGET::DeclaresBackground()
{
  const int BACKGROUND[] = {GRPWIDGETSTYLE_BACKGROUND, GRPWIDGETSTYLE_BACKGROUNDCOLOR};
  for (int property : BACKGROUND)
  {
    if (inlineStyle.HasValue(property))
      return true;
    // Rules of the default sheet do not count as a declared background, and a listed class counts
    // only while it matches the widget.
    for (GRPWIDGETSTYLECLASS* styleClass : styleClasses)
      if (!styleClass->IsDefault() && styleClass->HasValue(property) && styleClass->Matches(this))
        return true;
  }
  return false;
}

void GRPWIDGET::RemoveStyleValue(int property)
{
  int at = FindKey(styleKeys, property);
  if (at >= 0)
  {
    styleKeys.DeleteIndex((uint32_t)at);
    styleValues.DeleteIndex((uint32_t)at);
  }
  // Looked up afresh, since a property may sit at different positions in styleKeys and unitKeys.
  at = FindKey(unitKeys, property);
  if (at >= 0)
  {
    unitKeys.DeleteIndex((uint32_t)at);
    styleUnits.DeleteIndex((uint32_t)at);
  }
}

bool GRPWIDGET::SetStyleValue(int property, float value, int unit)
{
  // A height set here is no longer the one layout made, so Rewrap will not fit it to the content
  // again.
  if (property == GRPWIDGETSTYLE_HEIGHT)
    heightFromLayout = false;
  int at = FindKey(styleKeys, property);
  if (at >= 0)
    styleValues.data[at] = value;
  else if (!styleKeys.Add(property) || !styleValues.Add(value))
    return false;
  at = FindKey(unitKeys, property);
  if (at >= 0)
  {
    styleUnits.data[at] = unit;
    return true;
  }
  return unitKeys.Add(property) && styleUnits.Add(unit);
}

void GRPWIDGET::UpdateWidth()
{
  float value = GetStyleValue(5);
  if (value != box.width)
  {
    box.width = std::trunc(value);
    Resized();
  }
}

void GRPWIDGET::UpdateHeight()
{
  float value = GetStyleValue(6);
  if (value != box.height)
  {
    box.height = std::trunc(value);
    Resized();
  }
}

// The widget's own parts are drawn to its size and must be rebuilt, while its place among its
// siblings is the parent's to lay out.
void GRPWIDGET::Resized()
{
  dirty |= GRPWIDGET_DIRTY_BUILDBACKGROUND | GRPWIDGET_DIRTY_BUILDCONTENT | GRPWIDGET_DIRTY_BUILDBORDER |
           GRPWIDGET_DIRTY_BUILDBOXSHADOW | GRPWIDGET_DIRTY_BUILDOUTLINE;
  if (parent)
    parent->dirty |= GRPWIDGET_DIRTY_LAYOUT;
}

void GRPWIDGET::SetWidth(float pixels)
{
  SetStyleValue(5, pixels, GRPWIDGETSTYLE_UNIT_PIXELS);
  UpdateWidth();
  // UpdateWidth cuts the value to whole pixels; this puts the fraction back. For 10.5 the box goes
  // to 10 and then to 10.5.
  box.width = pixels;
}

void GRPWIDGET::SetHeight(float pixels)
{
  SetStyleValue(6, pixels, GRPWIDGETSTYLE_UNIT_PIXELS);
  UpdateHeight();
  box.height = pixels;
}

//----------------------------------------------------------------------------
// Styles applied
//----------------------------------------------------------------------------
void GRPWIDGET::Restyle()
{
  // Cleared before ApplyStyles, not after, because the marks it sets for layout and rebuilding
  // have to outlive this call.
  dirty = 0;
  ResetBackgroundScale();
  ApplyStyles();
  for (int part : {3, 1, 2, 5, 4})
  {
    BuildPart(part);
    UpdatePart(part);
  }
  BuildControlPart();
  if (!text.IsEmpty())
    displayText = text;
}

namespace
{
// Inherited values that place the lines of the widgets below, and those
// that make their words.
const int PLACING[] = {GRPWIDGETSTYLE_LINEHEIGHT, GRPWIDGETSTYLE_TEXTALIGN};
const int WORDING[] = {GRPWIDGETSTYLE_WHITESPACE, GRPWIDGETSTYLE_TEXTINDENT, GRPWIDGETSTYLE_TEXTTRANSFORM,
                       GRPWIDGETSTYLE_WORDSPACING};
} // namespace

// A snapshot of what widgets below take from this one. ApplyStyles takes it before and after the
// rules run and compares the two, so only real changes are passed down.
GRPWIDGET::HANDED GRPWIDGET::Handed() const
{
  HANDED handed;
  auto colour = partColors.find(3);
  handed.coloured = colour != partColors.end();
  if (handed.coloured)
    handed.colour = colour->second;
  for (size_t i = 0; i < handed.placing.size(); i++)
    handed.placing[i] = GetOwnStyleValue(PLACING[i]);
  for (size_t i = 0; i < handed.wording.size(); i++)
    handed.wording[i] = GetOwnStyleValue(WORDING[i]);
  return handed;
}

std::vector<int> GRPWIDGET::ApplyRules()
{
  // A widget no rule ever wrote to has nothing to put back.
  if (ruled.IsEmpty() && styleClasses.empty() && inlineStyle.GetValues()->empty())
    return {};
  // The same rules from the same sources give what the widget holds.
  GRPWIDGETRULED::SOURCES sources = GRPWIDGETRULED::Sources(this);
  if (ruled.Holds(this, sources))
    return {};
  // What the rules give is compared with what they gave, not with what
  // layout made of it since.
  GRPWIDGETRULED::VALUES givenBefore = ruled.TakeGiven();
  // The former rules' values have to be taken back before the bare state is read; otherwise they
  // would be kept as the widget's own and survive the rules that gave them.
  ruled.Restore(this);
  GRPWIDGETRULED::VALUES bare = GRPWIDGETRULED::Take(this);
  for (GRPWIDGETSTYLECLASS* styleClass : sources.matched)
    styleClass->Apply(this);
  // Applied after the classes, so an inline declaration wins over any rule for the same property.
  inlineStyle.Apply(this);
  ruled.Keep(bare, GRPWIDGETRULED::Take(this));
  // The sources are moved away here, so the loop over the matched classes has to come first.
  ruled.SetSources(std::move(sources), box.width, box.height);
  return GRPWIDGETRULED::Changed(givenBefore, ruled.Given());
}

namespace
{
// Values that make the words of the text.
bool IsWording(int key)
{
  const int FONT[] = {GRPWIDGETSTYLE_FONTSIZE, 65, GRPWIDGETSTYLE_LINEHEIGHT, GRPWIDGETSTYLE_FONTSTYLE,
                      GRPWIDGETSTYLE_FONTWEIGHT, GRPWIDGETSTYLE_TEXTTRANSFORM, GRPWIDGETSTYLE_TEXTDECORATION,
                      GRPWIDGETSTYLE_WORDSPACING, GRPWIDGETRULED::FIELD};
  for (int font : FONT)
    if (key == font)
      return true;
  return false;
}
} // namespace

void GRPWIDGET::FollowRuleChanges(const std::vector<int>& keys)
{
  if (keys.empty())
    return;
  bool wide = false, high = false, placed = false, worded = false;
  for (int key : keys)
  {
    wide |= key == GRPWIDGETSTYLE_WIDTH;
    high |= key == GRPWIDGETSTYLE_HEIGHT;
    placed |= key == GRPWIDGETSTYLE_DISPLAY || key == GRPWIDGETSTYLE_FLOAT || key == GRPWIDGETSTYLE_POSITION;
    worded |= IsWording(key);
  }
  // A size no rule gives is the content's again, as when the box was made.
  if (wide && HasOwnStyleValue(GRPWIDGETSTYLE_WIDTH))
    UpdateWidth();
  else if (wide)
    box.width = 0;
  // With a declared height the box follows the style value; without one it drops to 0 and is left
  // for the content to fill.
  if (high && HasOwnStyleValue(GRPWIDGETSTYLE_HEIGHT))
    UpdateHeight();
  else if (high)
    box.height = 0;
  dirty |= GRPWIDGET_DIRTY_BUILDBORDER | GRPWIDGET_DIRTY_BUILDBACKGROUND | GRPWIDGET_DIRTY_BUILDCONTENT |
           GRPWIDGET_DIRTY_BUILDBOXSHADOW | GRPWIDGET_DIRTY_BUILDOUTLINE | GRPWIDGET_DIRTY_UPDATETEXT |
           GRPWIDGET_DIRTY_UPDATEBACKGROUND | GRPWIDGET_DIRTY_UPDATEBORDER | GRPWIDGET_DIRTY_UPDATEBOXSHADOW |
           GRPWIDGET_DIRTY_UPDATEOUTLINE | GRPWIDGET_DIRTY_LAYOUT;
  if (parent)
    parent->dirty |= GRPWIDGET_DIRTY_LAYOUT;
  if (placed && root)
    root->dirty |= GRPWIDGET_DIRTY_ALIGNERS;
  // Words under it whose face or size changed are made again.
  if (worded)
    dirty |= GRPWIDGET_DIRTY_BUILDTEXT;
  if (wide || high)
    FollowSize();
}

// Goes down the whole tree, since a percentage can rest on another: when a width becomes 300, a
// child at 50 percent gets 150 and its own child at 50 percent gets 75. Skipping an anonymous word
// skips everything under it.
void GRPWIDGET::FollowSize()
{
  for (GRPWIDGET* child : children)
  {
    if (child->IsAnonymousWord())
      continue;
    if (child->GetOwnStyleUnit(GRPWIDGETSTYLE_WIDTH) == GRPWIDGETSTYLE_UNIT_PERCENT)
      child->UpdateWidth();
    if (child->GetOwnStyleUnit(GRPWIDGETSTYLE_HEIGHT) == GRPWIDGETSTYLE_UNIT_PERCENT)
      child->UpdateHeight();
    child->dirty |= GRPWIDGET_DIRTY_LAYOUT;
    child->FollowSize();
  }
}

void GRPWIDGET::ApplyStyles()
{
  HANDED before = Handed();
  std::vector<int> changed = ApplyRules();
  // Sizes set again undo what layout made of them (a height grown to hold
  // the content): lay out again.
  dirty = (dirty & ~GRPWIDGET_DIRTY_STYLES) | GRPWIDGET_DIRTY_LAYOUT;
  FollowRuleChanges(changed);
  HANDED after = Handed();
  // The colours are compared only when there is one afterwards; gaining or losing a colour already
  // shows in the flags.
  bool recoloured = before.coloured != after.coloured || (after.coloured && !(before.colour == after.colour));
  bool placed = before.placing != after.placing;
  bool worded = before.wording != after.wording;
  if (worded)
    Rewrap();
  uint32_t marks = (recoloured ? (uint32_t)GRPWIDGET_DIRTY_UPDATETEXT : 0u) |
                   (placed || worded ? (uint32_t)GRPWIDGET_DIRTY_LAYOUT : 0u);
  // A wording change always sets the layout mark, so testing the marks alone never misses a
  // rewrap.
  if (marks)
    HandDown(marks, worded);
}

void GRPWIDGET::Rewrap()
{
  if (text.IsEmpty() || IsAnonymousWord())
    return;
  ShowText(text);
  dirty |= GRPWIDGET_DIRTY_BUILDTEXT;
  // The lines made anew make its height anew.
  if (heightFromLayout)
    FitHeight(0);
}

// Marks every descendant outside the anonymous words, even one whose own value hides the inherited
// one. The rules below are not run again; only the marks and the rewrapped text go down.
void GRPWIDGET::HandDown(uint32_t marks, bool rewrap)
{
  for (GRPWIDGET* child : children)
  {
    if (child->IsAnonymousWord())
      continue;
    child->dirty |= marks;
    if (rewrap)
      child->Rewrap();
    child->HandDown(marks, rewrap);
  }
}

void GRPWIDGET::InheritStyle()
{
  if (parent)
  {
    // The parent's box is only a starting point. It has to be copied before ApplyStyles, or it
    // would overwrite the sizes the rules give.
    box = parent->box;
    spaceWidth = parent->spaceWidth;
  }
  ApplyStyles();
}

void GRPWIDGET::ResetBackgroundScale()
{
  backgroundScaleX = 1.0f;
  backgroundScaleY = 1.0f;
}

//----------------------------------------------------------------------------
// Classes and the inline style
//----------------------------------------------------------------------------
void GRPWIDGET::SetClass(const GRPSTRING& value)
{
  classText = value;
  DeleteClassTokens();
  std::unique_ptr<GRPSTRING> copy(new (std::nothrow) GRPSTRING(tag));
  // The list takes over the pointer only when Add succeeds; otherwise the unique_ptr still frees
  // the copy.
  if (copy && classTokens.Add(copy.get()))
    copy.release();
  styleClasses.clear();
}

void GRPWIDGET::SetClassTokens()
{
  DeleteClassTokens();
  classText.Split(u' ', classTokens);
}

bool GRPWIDGET::HasClassToken(const GRPSTRING& value) const
{
  for (uint32_t i = 0; i < classTokens.size; i++)
    if (*classTokens.data[i] == value)
      return true;
  return false;
}

bool GRPWIDGET::AddClass(const GRPSTRING& value)
{
  KMUTEXLOCK hold(page ? page->GetMutex() : nullptr);
  if (value.IsEmpty() || classText.Find(value.Get()) >= 0)
    return false;
  if (!classText.IsEmpty())
    classText.Add(u' ');
  classText.Add(value);
  // Only the text and this flag change here; classTokens and styleClasses stay as they were.
  classesChanged = true;
  return true;
}

bool GRPWIDGET::RemoveClass(const GRPSTRING& value)
{
  KMUTEXLOCK hold(page ? page->GetMutex() : nullptr);
  int at = value.IsEmpty() ? -1 : classText.Find(value.Get());
  if (at < 0)
    return false;
  // Takes the space before the name along with it. In "a b c", removing "b" finds it at 2 and cuts
  // from 1 up to 3, leaving "a c".
  uint32_t from = at > 0 && classText.Get()[at - 1] == u' ' ? (uint32_t)at - 1 : (uint32_t)at;
  classText.DeleteCharacters(from, (uint32_t)at + value.GetSize());
  classesChanged = true;
  return true;
}

bool GRPWIDGET::HasClass(const GRPSTRING& value) const
{
  return !value.IsEmpty() && classText.Find(value.Get()) >= 0;
}

bool GRPWIDGET::SetClassIfChanged(const GRPSTRING& value)
{
  KMUTEXLOCK hold(page ? page->GetMutex() : nullptr);
  // Equal text leaves early, because SetClass would throw away the tokens and the listed style
  // classes for nothing.
  if (value == classText)
    return false;
  SetClass(value);
  classesChanged = true;
  return true;
}

// Asks every listed class, whether or not it matches the widget at present.
bool GRPWIDGET::HasStateRule(int value) const
{
  for (const GRPWIDGETSTYLECLASS* styleClass : styleClasses)
    if (styleClass->HasStateRule(value))
      return true;
  return false;
}

bool GRPWIDGET::SetInlineStyle(const std::string& text8)
{
  if (!page)
    return false;
  // No declaration at all takes the whole style attribute away.
  if (text8.find_first_not_of(" \t\r\n;") == std::string::npos)
    inlineStyle.Clear();
  else if (!page->GetStyleSheet()->ParseDeclarations(&inlineStyle, text8))
    return false;
  inlineStyle.DropEmptyValues();
  inlineGeneration++;
  // The declarations are only stored so far; ApplyStyles writes them into the widget and clears
  // this mark.
  dirty |= GRPWIDGET_DIRTY_STYLES;
  return true;
}

void GRPWIDGET::ResetBorderImage()
{
  // A zero with the plain value unit reads as unset in GetStyleValue, though HasOwnStyleValue
  // still finds the key.
  SetStyleValue(33, 0, GRPWIDGETSTYLE_UNIT_VALUE);
}
