#include "ui/grpwidgettextpart.h"

#include <climits> // INT_MAX, INT_MIN
#include <cmath>   // fabs, trunc, isnan
#include <string>
#include <vector>

#include "foundation/klogsink.h"
#include "geometry/grpfilettf.h"
#include "geometry/grpfont.h"
#include "geometry/grpfontmanager.h"
#include "geometry/grpobjectbuilder.h"
#include "geometry/grptextelement.h"
#include "graphics/grpnode.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpage.h"
#include "ui/grpwidgetpartbuilder.h"

namespace
{
const uint32_t TEXT_BITS = GRPWIDGET_DIRTY_BUILDTEXT | GRPWIDGET_DIRTY_BUILDTEXT2;

void RemoveWords(GRPWIDGET* widget)
{
  std::vector<GRPWIDGET*> words;
  for (GRPWIDGET* child : *widget->GetChildren())
    if (child->IsAnonymousWord())
      words.push_back(child);
  for (GRPWIDGET* word : words)
    widget->RemoveChild(word);
}

// A size as a whole number for a log line: within int, not a number as 0.
int LoggedSize(float size)
{
  if (std::isnan(size))
    return 0;
  if (size >= (float)INT_MAX)
    return INT_MAX;
  if (size <= (float)INT_MIN)
    return INT_MIN;
  return (int)size;
}

void Capitalize(GRPSTRING& text)
{
  std::u16string units(text.Get() ? text.Get() : u"");
  bool start = true;
  for (char16_t& unit : units)
  {
    if (start && unit >= u'a' && unit <= u'z')
      unit = (char16_t)(unit - u'a' + u'A');
    start = unit == u' ';
  }
  text.Set(units.c_str());
}

// The blanks around a name taken off; a name left empty is dropped.
void AddName(std::u16string& name, std::vector<std::u16string>& names)
{
  size_t first = name.find_first_not_of(u' ');
  if (first != std::u16string::npos)
    names.push_back(name.substr(first, name.find_last_not_of(u' ') - first + 1));
  name.clear();
}

bool IsBlank(char16_t c)
{
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The names of a font-family list, split at the commas outside quotes; the
// quotes round a name are not part of it. Outside quotes, a run of blanks
// between words is one blank.
std::vector<std::u16string> FamilyNames(const std::u16string& list)
{
  std::vector<std::u16string> names;
  std::u16string name;
  char16_t quote = 0;
  for (char16_t c : list)
  {
    if (c == quote)
      quote = 0;
    else if (quote)
      name += c;
    else if (c == u'\'' || c == u'"')
      quote = c;
    else if (c == u',')
      AddName(name, names);
    else if (!IsBlank(c))
      name += c;
    else if (!name.empty() && name.back() != u' ')
      name += u' ';
  }
  AddName(name, names);
  return names;
}
} // namespace

GRPSTRING GRPWIDGETTEXTPART::ShownText(GRPWIDGET* widget)
{
  GRPSTRING shown(*widget->GetDisplayText());
  switch ((int)widget->GetStyleValue(GRPWIDGETSTYLE_TEXTTRANSFORM))
  {
  case 2: Capitalize(shown); break;
  case 3: shown.ToUpperCase(); break;
  case 4: shown.ToLowerCase(); break;
  default: break;
  }
  if (widget->HasStyleValue(GRPWIDGETSTYLE_TEXTMAXLENGTH))
  {
    float most = widget->GetStyleValue(GRPWIDGETSTYLE_TEXTMAXLENGTH);
    if (most >= 0 && shown.GetSize() > (uint32_t)most)
      shown.Set(std::u16string(shown.Get(), (size_t)most).c_str());
  }
  if (widget->GetClassText()->Find(u"input") >= 0 && widget->GetAttribute("type") == "password")
  {
    char16_t mask;
    switch ((int)widget->GetStyleValue(GRPWIDGETSTYLE_TEXTSECURITY))
    {
    case 1: return GRPSTRING();
    case 2: mask = 0x25CC; break;
    case 4: mask = 0x25A0; break;
    default: mask = 0x25CF; break;
    }
    shown.Set(std::u16string(shown.GetSize(), mask).c_str());
  }
  return shown;
}

void GRPWIDGETTEXTPART::Create(GRPWIDGET* widget)
{
  bool word = widget->IsAnonymousWord();
  if (!word && (widget->GetDirty() & GRPWIDGET_DIRTY_BUILDTEXT2))
    for (GRPWIDGET* child : *widget->GetChildren())
      if (child->IsAnonymousWord())
        child->SetDirty(GRPWIDGET_DIRTY_BUILDTEXT2);
  widget->SetDirty(GRPWIDGET_DIRTY_LAYOUT);
  if (widget->GetDisplayText()->IsEmpty() && widget->GetText()->IsEmpty())
  {
    RemoveWords(widget);
    Remark(widget);
    return;
  }
  if (word)
  {
    BuildWord(widget);
    widget->ClearDirty(TEXT_BITS);
    return;
  }
  if (!widget->GetDisplayText()->IsEmpty())
  {
    GRPSTRING shown = ShownText(widget);
    widget->GetDisplayText()->Set(u"");
    // A restyle brings the text back: words already made of it stay, and
    // only those whose font or size changed are made again.
    if (!widget->HoldsWordsOf(shown))
    {
      RemoveWords(widget);
      widget->WrapLooseText(shown);
      widget->ClearDirty(GRPWIDGET_DIRTY_BUILDTEXT);
      return;
    }
  }
  Remark(widget);
}

// A face, family or size that came after the words under the widget were
// built: they are built again, and the widget's text step runs once more
// after its children's update, so that the page settles in one update.
void GRPWIDGETTEXTPART::Remark(GRPWIDGET* widget)
{
  widget->ClearDirty(TEXT_BITS);
  if (MarkChangedWords(widget))
    widget->SetDirty(GRPWIDGET_DIRTY_BUILDTEXT);
}

float GRPWIDGETTEXTPART::Advance(GRPFONT* font, const GRPSTRING& text)
{
  GRPFILETTF* ttf = font->GetFileTTF();
  if (!ttf)
    return 0;
  float sum = 0;
  const char16_t* units = text.Get() ? text.Get() : u"";
  // A surrogate pair is one character.
  for (uint32_t i = 0, taken = 1, next = 1; i < text.GetSize(); i += taken)
  {
    float advance = 0;
    uint32_t code = ttf->DrawnCode(units + i, taken);
    if (ttf->GetGlyphMetrics(code, &advance, nullptr, nullptr, nullptr, nullptr))
      sum += advance;
    if (i + taken < text.GetSize())
      sum += ttf->GetKerning(code, ttf->DrawnCode(units + i + taken, next));
  }
  return sum;
}

float GRPWIDGETTEXTPART::Size(GRPWIDGET* word)
{
  float size = word->GetStyleValue(GRPWIDGETSTYLE_FONTSIZE) / 100.0f;
  GRPWIDGETPAGE* page = word->GetPage();
  GRPSCENE* scene = page ? page->GetScene() : nullptr;
  GRPSCREEN* screen = scene ? scene->GetScreen() : nullptr;
  int unit = word->GetStyleUnit(GRPWIDGETSTYLE_FONTSIZE);
  if (screen && unit == GRPWIDGETSTYLE_UNIT_VH)
    size = (float)screen->GetHeight() * size / 100.0f;
  else if (screen && unit == GRPWIDGETSTYLE_UNIT_VW)
    size = (float)screen->GetWidth() * size / 100.0f;
  return size;
}

bool GRPWIDGETTEXTPART::MarkChangedWords(GRPWIDGET* widget)
{
  bool marked = false;
  for (GRPWIDGET* child : *widget->GetChildren())
  {
    if (!child->IsAnonymousWord())
      marked |= MarkChangedWords(child);
    else if (child->textFont && (GetFont(child) != child->textFont || Scale(child, child->textFont) != child->textScale))
    {
      child->SetDirty(GRPWIDGET_DIRTY_BUILDTEXT2);
      marked = true;
    }
  }
  return marked;
}

float GRPWIDGETTEXTPART::Scale(GRPWIDGET* word, GRPFONT* font)
{
  GRPFILETTF* ttf = font ? font->GetFileTTF() : nullptr;
  return Size(word) * 3.375f * (ttf ? ttf->GetEmScale() : 1.0f);
}

void GRPWIDGETTEXTPART::BuildWord(GRPWIDGET* word)
{
  float size = Size(word);
  GRPFONT* font = GetFont(word);
  if (!font)
  {
    GRPWIDGET* owner = word->GetParent() ? word->GetParent() : word;
    GRPSTRING family(*owner->GetFontFamily());
    KLOGSINK::Log("GRPWIDGET::CreateText", 4, "Unable to find suitable font : Family %ls Size %d Style %d",
                  family.Get() ? family.Get() : u"", LoggedSize(size),
                  word->GetFontStyle());
    return;
  }
  font->UpdateMetrics();
  float scale = Scale(word, font);
  MakeElement(word, font, scale);
  word->textFont = font;
  word->textScale = scale;
  GRPWIDGETBOX* box = word->GetBox();
  float width = Advance(font, *word->GetText()) * scale;
  float height = font->GetLineHeight() * scale;
  // Whole: blanks add up along a line as the words do.
  word->spaceWidth = font->GetSpaceAdvance() * scale;
  if (!word->HasStyleValue(GRPWIDGETSTYLE_WIDTH))
    box->width = width;
  box->marginRight += word->GetStyleValue(GRPWIDGETSTYLE_WORDSPACING);
  box->marginLeft = word->GetStyleValue(GRPWIDGETSTYLE_MARGINLEFT);
  if (!word->HasStyleValue(GRPWIDGETSTYLE_HEIGHT))
    box->height = std::fabs((box->paddingBottom + box->paddingTop) * height + height);
  if (word->GetStyleValue(GRPWIDGETSTYLE_TEXTDECORATION) == 2)
    word->SetDirty(GRPWIDGET_DIRTY_BUILDBORDER);
  if (word->GetParent())
    word->GetParent()->SetDirty(GRPWIDGET_DIRTY_LAYOUT);
}

void GRPWIDGETTEXTPART::MakeElement(GRPWIDGET* word, GRPFONT* font, float scale)
{
  word->RemovePart(3);
  GRPWIDGETPAGE* page = word->GetPage();
  // The node and element are this function's until the word holds them (a
  // refused throwing new on the way leaves nothing of them).
  struct HELD
  {
    GRPWIDGETPAGE* page;
    GRPNODE* node;
    GRPELEMENT* element;
    ~HELD()
    {
      delete element;
      if (node)
        page->RemoveNode(node);
      delete node;
    }
  } held{page, page ? page->NewNode() : nullptr, nullptr};
  GRPNODE* node = held.node;
  held.element = node ? font->CreateTextElement(node, word->GetText()->Get(), 0) : nullptr;
  GRPELEMENT* element = held.element;
  if (!element)
  {
    if (page)
      KLOGSINK::Log("GRPWIDGET::CreateText", 4, "no memory for the word \"%ls\"; not drawn",
                    word->GetText()->Get() ? word->GetText()->Get() : u"");
    return;
  }
  // The glyphs' baseline at the ascent, y down, baked into the mesh so that
  // the word draws at the word's node without further scaling.
  node->SetPosition(0, font->GetAscent() * scale, 0);
  node->SetScale(scale, -scale, 1);
  element->BakeTransform();
  element->SetProgram(GRPWIDGETPARTBUILDER::GetProgram(0));
  if (word->GetNode())
    node->SetParentOrThrow(word->GetNode());
  // Room in both before either holds them.
  GRPNODE*& nodeSlot = (*word->GetPartNodes())[3];
  try
  {
    (*word->GetParts())[3] = nullptr;
  }
  catch (const std::bad_alloc&)
  {
    word->GetPartNodes()->erase(3);
    throw;
  }
  nodeSlot = node;
  (*word->GetParts())[3] = element;
  held.node = nullptr;
  held.element = nullptr;
  word->SetPartDepth(3);
  Colour(word);
}

void GRPWIDGETTEXTPART::Colour(GRPWIDGET* word)
{
  auto found = word->GetParts()->find(3);
  if (found == word->GetParts()->end())
    return;
  GRPCOLOR colour = word->GetPartColor(3);
  word->BlendFor(colour);
  found->second->SetColor(colour);
  if (GRPNODE* node = found->second->GetNode())
  {
    node->GetAttributes()->SetDiffuseColor(colour);
    node->GetAttributes()->SetOpacity(colour.GetAlpha());
  }
}

void GRPWIDGETTEXTPART::Update(GRPWIDGET* widget)
{
  Colour(widget);
  for (GRPWIDGET* child : *widget->GetChildren())
    if (child->IsAnonymousWord())
      Colour(child);
  widget->ClearDirty(GRPWIDGET_DIRTY_UPDATETEXT);
}

GRPFONT* GRPWIDGETTEXTPART::GetFont(GRPWIDGET* widget)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONTMANAGER* fonts = builder ? builder->GetFontManagerCreate() : nullptr;
  if (!fonts)
    return nullptr;
  fonts->LoadFontsFolder();
  GRPSTRING family;
  for (GRPWIDGET* at = widget; at && family.IsEmpty(); at = at->GetParent())
    family = *at->GetFontFamily();
  if (family.IsEmpty())
    return nullptr;
  family.ToLowerCase();
  int32_t style = widget->GetFontStyle();
  GRPFONT* font = nullptr;
  for (const std::u16string& name : FamilyNames(family.Get()))
    if (!font)
      font = fonts->FindFont(name.c_str(), style);
  if (!font && !fonts->GetFontMap()->empty())
    font = fonts->GetFontMap()->begin()->second;
  if (!font)
  {
    // The folder scan registers families only: load the default by name.
    const GRPSTRING& fallback = fonts->GetDefaultFontName();
    if (fonts->LoadFont(fallback.Get(), fallback.Get(), nullptr))
      font = fonts->GetFont(fallback.Get());
  }
  return font;
}
