// Index: life; style values; tree; update cycle; text, classes and attributes;
// state; searches; geometry; parts, drawing and diagnostics.
#include "ui/grpwidget.h"

#include <algorithm> // find, remove
#include <cinttypes> // PRIxPTR
#include <cmath>     // trunc
#include <cstdio>    // snprintf
#include <memory>
#include <new>       // nothrow

#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grpprofiler.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grptexture.h"
#include "images/grpimage.h"
#include "images/grpimagemanager.h"
#include "platform/inpcursor.h"
#include "platform/inpdevice.h"
#include "platform/kmutexlock.h"
#include "ui/grpwidgetaligner.h"
#include "ui/grpwidgetaligntablerow.h"
#include "ui/grpwidgetcommands.h"
#include "ui/grpwidgetpage.h"
#include "ui/grpwidgetpartbuilder.h"
#include "ui/grpwidgetpass.h"
#include "ui/grpwidgetstylesheet.h"

//----------------------------------------------------------------------------
// Life
//----------------------------------------------------------------------------
GRPWIDGET::GRPWIDGET()
{
  SetSubjectType(GRPSUBJECT_TYPE_WIDGET);
  name.Set(u"undefined");
  SetStyleValue(9, 1, GRPWIDGETSTYLE_UNIT_VALUE);  // float
  SetStyleValue(11, 1, GRPWIDGETSTYLE_UNIT_VALUE); // position
  SetStyleValue(7, 0, GRPWIDGETSTYLE_UNIT_VALUE);  // display
  SetStyleValue(8, 0, GRPWIDGETSTYLE_UNIT_VALUE);  // visibility
  SetStyleValue(1, 0, GRPWIDGETSTYLE_UNIT_VALUE);  // available width
  SetStyleValue(2, 0, GRPWIDGETSTYLE_UNIT_VALUE);  // available height
  SetStyleValue(72, 1, GRPWIDGETSTYLE_UNIT_VALUE); // vertical-align
  SetStyleValue(66, 0, GRPWIDGETSTYLE_UNIT_VALUE); // text-decoration
}

GRPWIDGET::~GRPWIDGET()
{
  Release();
  DeleteClassTokens();
}

void GRPWIDGET::Release()
{
  if (ownsContentTexture)
  {
    auto found = partTextures.find(2);
    if (found != partTextures.end() && found->second)
    {
      GRPMATERIAL* material = found->second;
      GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
      KVECTOR<GRPTEXTURE*>* layers = material->GetLayerTextures();
      GRPTEXTURE* texture = layers->size ? layers->data[0] : nullptr;
      library->RemoveMaterial(material);
      if (texture)
        library->RemoveTexture(texture);
      delete material;
      delete texture;
    }
    if (found != partTextures.end())
      partTextures.erase(found);
    ownsContentTexture = false;
  }
  if (page)
    page->ForgetWidget(this);
  ClearForDeletion();
  if (!GRPWIDGETALIGNER::IsShared(aligner))
    delete aligner;
  aligner = nullptr;
  for (auto& entry : parts)
    delete entry.second;
  parts.clear();
  for (auto& entry : partNodes)
  {
    if (page)
      page->RemoveNode(entry.second);
    delete entry.second;
  }
  partNodes.clear();
  if (page)
    page->RemoveNode(node);
  delete node;
  node = nullptr;
  partColors.clear();
}

void GRPWIDGET::DeleteClassTokens()
{
  for (uint32_t i = 0; i < classTokens.size; i++)
    delete classTokens.data[i];
  classTokens.Resize(0);
}

bool GRPWIDGET::SetAnimatedValue(GRPANIMATION::NODE* animationNode, unsigned channel, unsigned component,
                                 double value, double base)
{
  return SetStyleValue((int)channel, (float)(int)std::trunc(value), GRPWIDGETSTYLE_UNIT_VALUE);
}

//----------------------------------------------------------------------------
// Style values
//----------------------------------------------------------------------------
int GRPWIDGET::FindKey(const KVECTOR<int>& keys, int property)
{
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

int GRPWIDGET::GetOwnStyleUnit(int property) const
{
  int at = FindKey(unitKeys, property);
  return at < 0 ? 0 : styleUnits.data[at];
}

float GRPWIDGET::GetStyleValue(int property)
{
  const GRPWIDGETSTYLESHEET* sheet = page ? page->GetStyleSheet() : nullptr;
  const GRPWIDGETSTYLE* descriptor = sheet ? sheet->GetDescriptor(property) : nullptr;
  GRPWIDGET* widget = this;
  for (;;)
  {
    float value = widget->GetOwnStyleValue(property);
    if (!widget->parent)
      return value;
    if (value != 0 || widget->HasOwnZero(property))
    {
      if (widget->GetOwnStyleUnit(property) == GRPWIDGETSTYLE_UNIT_PERCENT && descriptor && descriptor->percentOf)
        return widget->PercentBase(descriptor->percentOf) * value / 100.0f;
      return value;
    }
    if (!descriptor || !descriptor->inherited)
      return 0;
    widget = widget->parent;
  }
}

float GRPWIDGET::PercentBase(int property)
{
  GRPWIDGET* base = parent;
  if (property == GRPWIDGETSTYLE_HEIGHT)
    while (base->parent && !base->DeclaresHeight())
      base = base->parent;
  return base->GetStyleValue(property);
}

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
    for (GRPWIDGETSTYLECLASS* styleClass : styleClasses)
      if (!styleClass->IsDefault() && styleClass->HasValue(property) && styleClass->Matches(this))
        return true;
  }
  return false;
}

bool GRPWIDGET::SetStyleValue(int property, float value, int unit)
{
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
    dirty |= GRPWIDGET_DIRTY_BUILDBACKGROUND | GRPWIDGET_DIRTY_BUILDCONTENT;
    box.width = std::trunc(value);
  }
}

void GRPWIDGET::UpdateHeight()
{
  float value = GetStyleValue(6);
  if (value != box.height)
  {
    dirty |= GRPWIDGET_DIRTY_BUILDBACKGROUND | GRPWIDGET_DIRTY_BUILDCONTENT;
    box.height = std::trunc(value);
  }
}

void GRPWIDGET::SetWidth(float pixels)
{
  SetStyleValue(5, pixels, GRPWIDGETSTYLE_UNIT_PIXELS);
  UpdateWidth();
  box.width = pixels;
}

void GRPWIDGET::SetHeight(float pixels)
{
  SetStyleValue(6, pixels, GRPWIDGETSTYLE_UNIT_PIXELS);
  UpdateHeight();
  box.height = pixels;
}

//----------------------------------------------------------------------------
// Layout
//----------------------------------------------------------------------------
float GRPWIDGET::GetOuterWidth() const
{
  return box.marginLeft + box.width + box.marginRight + box.borderLeft + box.borderRight;
}

float GRPWIDGET::GetOuterHeight() const
{
  return box.marginTop + box.height + box.marginBottom + box.borderTop + box.borderBottom;
}

float GRPWIDGET::GetBlankBefore()
{
  if (IsAnonymousWord())
    return spaceWidth;
  if (!blankBefore)
    return 0;
  for (GRPWIDGET* widget = this; !widget->children.empty();)
  {
    widget = widget->children.front();
    if (widget->IsAnonymousWord())
      return widget->spaceWidth;
  }
  return 0;
}

void GRPWIDGET::BlendFor(const GRPCOLOR& colour)
{
  if (colour.GetAlpha() < 1.0f)
    useBlending = true;
}

float GRPWIDGET::GetDrawnWidth()
{
  int display = (int)GetStyleValue(GRPWIDGETSTYLE_DISPLAY);
  if (display != 3 && display != 11)
    return box.width;
  return std::max(box.width, std::trunc(GetStyleValue(GRPWIDGETSTYLE_WIDTH)));
}

bool GRPWIDGET::IsAbsolute()
{
  return GetStyleValue(GRPWIDGETSTYLE_POSITION) == 2;
}

void GRPWIDGET::PlaceNode(float x, float y, float z)
{
  if (!node)
    return;
  node->SetPosition(x, y, z);
  node->Update();
  node->SetVisible(GetStyleValue(GRPWIDGETSTYLE_VISIBILITY) != 2);
}

bool GRPWIDGET::GrowWidth(float x)
{
  if (KeepsWidth())
    return false;
  x = std::min(GetStyleValue(GRPWIDGETSTYLE_AVAILABLEWIDTH), x);
  if (x <= box.width)
    return false;
  dirty |= 0x807;
  box.width = x;
  if (parent)
  {
    parent->GrowWidth(x);
    parent->dirty |= GRPWIDGET_DIRTY_LAYOUT;
  }
  return true;
}

bool GRPWIDGET::GrowHeight(float y)
{
  if (KeepsHeight())
    return false;
  float h = std::trunc(std::max(0.0f, y));
  h = std::min(h, std::trunc(std::max(0.0f, GetStyleValue(GRPWIDGETSTYLE_AVAILABLEHEIGHT))));
  if (!(h > box.height - box.paddingBottom) || h == box.height)
    return false;
  SetStyleValue(GRPWIDGETSTYLE_HEIGHT, h, GRPWIDGETSTYLE_UNIT_VALUE);
  heightFromLayout = true;
  UpdateHeight();
  dirty |= 0x807;
  // A parent that keeps its height places its children again all the same.
  if (parent && (parent->GrowHeight(h) || parent->KeepsHeight()))
    parent->dirty |= GRPWIDGET_DIRTY_LAYOUT;
  return true;
}

bool GRPWIDGET::DeclaresHeight()
{
  return HasStyleValue(GRPWIDGETSTYLE_HEIGHT) && !heightFromLayout;
}

bool GRPWIDGET::IsSizedBox()
{
  // The page root is as large as the view, growing as layout asks.
  if (!parent)
    return false;
  int display = (int)GetStyleValue(GRPWIDGETSTYLE_DISPLAY);
  return IsClipping() || display == 3 || display == 7 || display == 11;
}

bool GRPWIDGET::KeepsHeight()
{
  return DeclaresHeight() && IsSizedBox();
}

bool GRPWIDGET::KeepsWidth()
{
  return HasStyleValue(GRPWIDGETSTYLE_WIDTH) && IsSizedBox();
}

bool GRPWIDGET::FitHeight(float pixels)
{
  float h = std::trunc(std::max(0.0f, pixels));
  if (h == box.height && heightFromLayout)
    return false;
  // Stored like a grown height; 0 then reads as "not set" to inheritors.
  SetStyleValue(GRPWIDGETSTYLE_HEIGHT, h, GRPWIDGETSTYLE_UNIT_VALUE);
  heightFromLayout = true;
  if (h == box.height)
    return false;
  box.height = h;
  dirty |= 0x807;
  if (parent)
    parent->dirty |= GRPWIDGET_DIRTY_LAYOUT;
  return true;
}

bool GRPWIDGET::FitWidth(float pixels)
{
  float w = std::trunc(std::max(0.0f, pixels));
  if (w == box.width)
    return false;
  box.width = w;
  dirty |= 0x807;
  return true;
}

bool GRPWIDGET::IsClipping()
{
  int overflow = (int)GetStyleValue(GRPWIDGETSTYLE_OVERFLOW);
  return overflow == 1 || overflow == 2;
}

void GRPWIDGET::Widen(float wanted, bool self)
{
  // Content of a clipping box is cut or scrolled, not room to grow for; a
  // box that declares its width keeps it.
  if (IsClipping() || KeepsWidth())
    return;
  float w = std::min(GetStyleValue(GRPWIDGETSTYLE_AVAILABLEWIDTH), wanted);
  if (w <= box.width)
    return;
  dirty |= 0x807;
  box.width = w;
  if (parent)
  {
    parent->GrowWidth(w);
    parent->dirty |= GRPWIDGET_DIRTY_LAYOUT;
  }
  if (self)
    dirty |= GRPWIDGET_DIRTY_LAYOUT;
}

void GRPWIDGET::WrapLooseText(const GRPSTRING& value)
{
  std::vector<GRPSTRING> words;
  const char16_t* units = value.Get() ? value.Get() : u"";
  uint32_t size = value.GetSize();
  float whiteSpace = GetStyleValue(GRPWIDGETSTYLE_WHITESPACE);
  float indent = GetStyleValue(GRPWIDGETSTYLE_TEXTINDENT);
  if (whiteSpace == 1)
  {
    for (uint32_t i = 0; i < size;)
    {
      while (i < size && units[i] == u' ')
        i++;
      uint32_t start = i;
      while (i < size && units[i] != u' ')
        i++;
      if (i > start)
        words.push_back(GRPSTRING(std::u16string(units + start, i - start).c_str()));
    }
  }
  else if (size > 0)
    words.push_back(value);
  wrapped.reset();
  if (!page)
    return;
  GRPSTRING tag(u"anonymous_text");
  size_t made = 0;
  for (size_t i = 0; i < words.size(); i++)
  {
    GRPWIDGET* word = page->CreateWidget(tag, GRPSTRING(), GRPSTRING(), tag, std::string(), words[i]);
    if (!word)
      continue;
    UNLISTED unlisted{word};
    word->SetStyleValue(GRPWIDGETSTYLE_ANONYMOUSWORD, 1, GRPWIDGETSTYLE_UNIT_VALUE);
    word->wordIndex = (int32_t)i;
    if (i == 0 && indent != 0)
      word->SetStyleValue(GRPWIDGETSTYLE_MARGINLEFT, indent, GRPWIDGETSTYLE_UNIT_PIXELS);
    word->dirty |= GRPWIDGET_DIRTY_BUILDTEXT | GRPWIDGET_DIRTY_BUILDTEXT2;
    word->aligner = GRPWIDGETALIGNER::GetInline();
    if (word->node)
      word->node->Update();
    AddChild(word, nullptr);
    made++;
  }
  SelectAligner();
  wrapped.reset(new WRAPPED{value, whiteSpace, indent, made});
}

bool GRPWIDGET::HoldsWordsOf(const GRPSTRING& value)
{
  if (!wrapped || !(wrapped->text == value) || wrapped->whiteSpace != GetStyleValue(GRPWIDGETSTYLE_WHITESPACE) ||
      wrapped->indent != GetStyleValue(GRPWIDGETSTYLE_TEXTINDENT))
    return false;
  size_t words = 0;
  for (GRPWIDGET* child : children)
    words += child->IsAnonymousWord();
  return words == wrapped->words;
}

//----------------------------------------------------------------------------
// Tree
//----------------------------------------------------------------------------
void GRPWIDGET::InsertChild(GRPWIDGET* child, GRPWIDGET* after)
{
  auto at = after ? std::find(children.begin(), children.end(), after) : children.end();
  children.insert(at == children.end() ? at : at + 1, child);
}

GRPWIDGET::UNLISTED::~UNLISTED()
{
  if (!widget->GetParent())
    delete widget;
}

void GRPWIDGET::AddChild(GRPWIDGET* child, GRPWIDGET* after)
{
  if (!child)
    return;
  if (child->parent)
  {
    std::vector<GRPWIDGET*>& siblings = child->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
  }
  child->parent = nullptr;
  InsertChild(child, after);
  child->parent = this;
  if (child->node && node)
    child->node->SetParent(node);
  child->root = root;
  child->Restyle();
  if (parent)
    parent->dirty |= GRPWIDGET_DIRTY_LAYOUT;
  dirty |= GRPWIDGET_DIRTY_LAYOUT;
  if (root)
    root->dirty |= GRPWIDGET_DIRTY_ALIGNERS;
}

void GRPWIDGET::DeleteChild(GRPWIDGET* child)
{
  if (page)
    page->ForgetHovered(child);
  child->ClearForDeletion();
  children.erase(std::remove(children.begin(), children.end(), child), children.end());
  delete child;
}

void GRPWIDGET::RemoveChild(GRPWIDGET* child)
{
  KMUTEXLOCK hold(page ? page->GetMutex() : nullptr);
  if (std::find(children.begin(), children.end(), child) != children.end())
    DeleteChild(child);
}

void GRPWIDGET::Clear()
{
  KMUTEXLOCK hold(page ? page->GetMutex() : nullptr);
  while (!children.empty())
    DeleteChild(children.front());
  text.Set(u"");
  dirty |= GRPWIDGET_DIRTY_LAYOUT;
}

void GRPWIDGET::ClearForDeletion()
{
  KMUTEXLOCK hold(page ? page->GetMutex() : nullptr);
  DeleteAllObservers();
  Clear();
}

void GRPWIDGET::SortChildren()
{
  for (size_t i = 1; i < children.size(); i++)
    if (children[i - 1]->zIndex < children[i]->zIndex)
      std::swap(children[i - 1], children[i]);
  for (GRPWIDGET* child : children)
    child->SortChildren();
}

void GRPWIDGET::SetParent(GRPWIDGET* widget)
{
  if (!widget || widget == this)
    return;
  if (parent)
  {
    std::vector<GRPWIDGET*>& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  widget->children.push_back(this);
  parent = widget;
  if (node && widget->node)
    node->SetParent(widget->node);
  root = widget->root;
  InheritStyle();
}

int GRPWIDGET::GetDepth() const
{
  int depth = 0;
  for (const GRPWIDGET* widget = parent; widget; widget = widget->parent)
    depth++;
  return depth;
}

GRPNODE* GRPWIDGET::CreateNode()
{
  return page ? page->NewNode() : nullptr;
}

//----------------------------------------------------------------------------
// Update cycle
//----------------------------------------------------------------------------
bool GRPWIDGET::Update()
{
  for (;;)
  {
    for (size_t i = 0; i < children.size(); i++)
      children[i]->Update();
    if (dirty == 0)
      return false;
    bool laidOut = (dirty & GRPWIDGET_DIRTY_LAYOUT) != 0;
    RunDirtyWork();
    // What the layout asked of the widgets below (new sizes to build
    // parts for) is done before the frame draws them.
    if (laidOut)
      for (size_t i = 0; i < children.size(); i++)
        children[i]->Update();
    if (dirty == 0)
      return true;
  }
}

void GRPWIDGET::RunDirtyWork()
{
  if (page)
    page->NoteChange();
  if (dirty & GRPWIDGET_DIRTY_STYLES)
    ApplyStyles();
  if (dirty & (GRPWIDGET_DIRTY_BUILDTEXT | GRPWIDGET_DIRTY_BUILDTEXT2))
    BuildPart(3);
  if (dirty & GRPWIDGET_DIRTY_UPDATETEXT)
    UpdatePart(3);
  if (dirty & GRPWIDGET_DIRTY_BUILDBACKGROUND)
    BuildPart(1);
  if (dirty & GRPWIDGET_DIRTY_UPDATEBACKGROUND)
    UpdatePart(1);
  if (dirty & GRPWIDGET_DIRTY_BUILDBOXSHADOW)
    BuildPart(0);
  if (dirty & GRPWIDGET_DIRTY_UPDATEBOXSHADOW)
    UpdatePart(0);
  if (dirty & GRPWIDGET_DIRTY_BUILDBORDER)
    BuildPart(5);
  if (dirty & GRPWIDGET_DIRTY_UPDATEBORDER)
    UpdatePart(5);
  if (dirty & GRPWIDGET_DIRTY_BUILDOUTLINE)
    BuildPart(6);
  if (dirty & GRPWIDGET_DIRTY_UPDATEOUTLINE)
    UpdatePart(6);
  if (dirty & GRPWIDGET_DIRTY_BUILDCONTENT)
    BuildPart(2);
  if (dirty & GRPWIDGET_DIRTY_UPDATECONTENT)
    UpdatePart(2);
  if (dirty & GRPWIDGET_DIRTY_BUILDTEXTSHADOW)
    BuildPart(4);
  if (dirty & GRPWIDGET_DIRTY_UPDATETEXTSHADOW)
    UpdatePart(4);
  if (dirty & GRPWIDGET_DIRTY_ALIGNERS)
    SelectAligner();
  if (dirty & GRPWIDGET_DIRTY_LAYOUT)
  {
    if (!aligner)
      SelectAligner();
    if (aligner)
      aligner->Align(this);
    dirty &= ~GRPWIDGET_DIRTY_LAYOUT;
  }
}

void GRPWIDGET::Restyle()
{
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

void GRPWIDGET::ApplyStyles()
{
  HANDED before = Handed();
  for (size_t i = 0; i < styleClasses.size(); i++)
    if (styleClasses[i]->Matches(this))
      styleClasses[i]->Apply(this);
  inlineStyle.Apply(this);
  // Sizes set again undo what layout made of them (a height grown to hold
  // the content): lay out again.
  dirty = (dirty & ~GRPWIDGET_DIRTY_STYLES) | GRPWIDGET_DIRTY_LAYOUT;
  HANDED after = Handed();
  bool recoloured = before.coloured != after.coloured || (after.coloured && !(before.colour == after.colour));
  bool placed = before.placing != after.placing;
  bool worded = before.wording != after.wording;
  if (worded)
    Rewrap();
  uint32_t marks = (recoloured ? (uint32_t)GRPWIDGET_DIRTY_UPDATETEXT : 0u) |
                   (placed || worded ? (uint32_t)GRPWIDGET_DIRTY_LAYOUT : 0u);
  if (marks)
    HandDown(marks, worded);
}

void GRPWIDGET::Rewrap()
{
  if (text.IsEmpty() || IsAnonymousWord())
    return;
  displayText = text;
  dirty |= GRPWIDGET_DIRTY_BUILDTEXT;
  // The lines made anew make its height anew.
  if (heightFromLayout)
    FitHeight(0);
}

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

void GRPWIDGET::SelectAligner()
{
  dirty &= ~GRPWIDGET_DIRTY_ALIGNERS;
  int display = (int)GetStyleValue(GRPWIDGETSTYLE_DISPLAY);
  GRPWIDGETALIGNER* chosen = nullptr;
  // A table cell (19) lays its children out by what they are, as a block.
  if (display == 13)
    chosen = GRPWIDGETALIGNER::GetTable();
  else if (display == 21)
    chosen = new GRPWIDGETALIGNTABLEROW();
  else if (children.empty())
    chosen = GRPWIDGETALIGNER::GetInline();
  else
    chosen = ChooseFlowAligner();
  if (!GRPWIDGETALIGNER::IsShared(aligner))
    delete aligner;
  aligner = chosen;
  for (size_t i = 0; i < children.size(); i++)
    children[i]->SelectAligner();
}

GRPWIDGETALIGNER* GRPWIDGET::ChooseFlowAligner()
{
  bool anyInline = false;
  bool anyBlock = false;
  // Blocks that take room in the flow: words beside absolute blocks alone
  // stay in lines.
  bool anyFlowBlock = false;
  for (GRPWIDGET* child : children)
  {
    int d = (int)child->GetStyleValue(GRPWIDGETSTYLE_DISPLAY);
    anyInline |= d == 2 || d == 4 || d == 6 || d == 7;
    anyBlock |= d == 3 || d == 11;
    anyFlowBlock |= (d == 3 || d == 11) && !child->IsAbsolute();
  }
  if (!anyBlock || (anyInline && !anyFlowBlock))
    return GRPWIDGETALIGNER::GetInline();
  if (anyInline)
    WrapInlineRuns();
  return GRPWIDGETALIGNER::GetBlock();
}

void GRPWIDGET::WrapInlineRuns()
{
  // Room for every entry first (a holder takes its run's first child's
  // place; one more for that child when refused its holder): refused memory
  // further on leaves every child in the tree.
  std::vector<GRPWIDGET*> old;
  old.reserve(children.size() + 1);
  old.swap(children);
  GRPWIDGET* holder = nullptr;
  size_t i = 0;
  try
  {
    for (; i < old.size(); i++)
    {
      GRPWIDGET* child = old[i];
      if ((int)child->GetStyleValue(GRPWIDGETSTYLE_DISPLAY) == 3)
      {
        children.push_back(child);
        // An absolute block takes no room in the flow: the run goes on
        // past it (its offsets still count from this box).
        if (!child->IsAbsolute())
          holder = nullptr;
        continue;
      }
      if (!holder)
      {
        holder = NewHolder();
        if (!holder)
        {
          children.push_back(child);
          continue;
        }
        children.push_back(holder);
      }
      child->parent = nullptr;
      holder->AddChild(child, nullptr);
    }
  }
  catch (const std::bad_alloc&)
  {
    // The children not in a holder stay here.
    for (; i < old.size(); i++)
      if (!old[i]->parent || old[i]->parent == this)
      {
        old[i]->parent = this;
        children.push_back(old[i]);
      }
    throw;
  }
}

GRPWIDGET* GRPWIDGET::NewHolder()
{
  // This function's until the page adopts it (a refused throwing new
  // leaves nothing of it).
  std::unique_ptr<GRPWIDGET> holder(new (std::nothrow) GRPWIDGET());
  if (!holder)
    return nullptr;
  holder->SetName(u"anonymousholder");
  holder->page = page;
  holder->SetStyleValue(GRPWIDGETSTYLE_DISPLAY, 3, GRPWIDGETSTYLE_UNIT_VALUE);
  holder->SetStyleValue(GRPWIDGETSTYLE_TEXTDECORATION, 0, GRPWIDGETSTYLE_UNIT_VALUE);
  holder->node = holder->CreateNode();
  if (holder->node && node)
    holder->node->SetParent(node);
  holder->parent = this;
  holder->root = root;
  if (page && !page->AdoptWidget(holder.get()))
    return nullptr;
  return holder.release();
}

//----------------------------------------------------------------------------
// Text, classes and attributes
//----------------------------------------------------------------------------
void GRPWIDGET::SetClass(const GRPSTRING& value)
{
  classText = value;
  DeleteClassTokens();
  std::unique_ptr<GRPSTRING> copy(new (std::nothrow) GRPSTRING(tag));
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
  classesChanged = true;
  return true;
}

bool GRPWIDGET::RemoveClass(const GRPSTRING& value)
{
  KMUTEXLOCK hold(page ? page->GetMutex() : nullptr);
  int at = value.IsEmpty() ? -1 : classText.Find(value.Get());
  if (at < 0)
    return false;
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
  if (value == classText)
    return false;
  SetClass(value);
  classesChanged = true;
  return true;
}

bool GRPWIDGET::HasStateRule(int value) const
{
  for (const GRPWIDGETSTYLECLASS* styleClass : styleClasses)
    if (styleClass->HasStateRule(value))
      return true;
  return false;
}

void GRPWIDGET::ApplyAttributes()
{
  auto readonly = attributes.find("readonly");
  if (readonly != attributes.end() && !readonly->second.empty())
  {
    if (HasStateRule(GRPWIDGET_STATE_DISABLED))
      state = GRPWIDGET_STATE_DISABLED;
    enabled = false;
  }
  auto checked = attributes.find("checked");
  if (checked != attributes.end() && !checked->second.empty())
    initialState = GRPWIDGET_STATE_CHECKED;
}

void GRPWIDGET::SetText(const GRPSTRING& value)
{
  displayText = value;
  if (!displayText.IsEmpty())
  {
    // Line ends and tabs between words are blanks, as in HTML.
    displayText.ReplaceCharacter(u'\r', u' ');
    displayText.ReplaceCharacter(u'\n', u' ');
    displayText.ReplaceCharacter(u'\t', u' ');
    uint32_t blanks = 0;
    while (blanks < displayText.GetSize() && displayText.Get()[blanks] == u' ')
      blanks++;
    displayText.DeleteCharacters(blanks);
  }
  text = value;
  dirty |= GRPWIDGET_DIRTY_LAYOUT | GRPWIDGET_DIRTY_BUILDTEXT;
}

void GRPWIDGET::SetText(const char* text8)
{
  GRPSTRING wide;
  wide.SetFromNarrow(text8 ? text8 : "");
  SetText(wide);
}

void GRPWIDGET::SetTextNow(const char* text8)
{
  text.SetFromNarrow(text8 ? text8 : "");
  displayText = text;
  BuildPart(3);
  Update();
}

bool GRPWIDGET::SetInlineStyle(const std::string& text8)
{
  if (!page || !page->GetStyleSheet()->ParseDeclarations(&inlineStyle, text8))
    return false;
  dirty |= GRPWIDGET_DIRTY_STYLES;
  return true;
}

void GRPWIDGET::ResetBorderImage()
{
  SetStyleValue(33, 0, GRPWIDGETSTYLE_UNIT_VALUE);
}

//----------------------------------------------------------------------------
// State
//----------------------------------------------------------------------------
bool GRPWIDGET::SetState(int value)
{
  if (value == state)
    return true;
  if (!HasStateRule(value))
    return false;
  StateHook(value);
  SetStateSilently(value);
  return true;
}

bool GRPWIDGET::SetStateSilently(int value)
{
  if (value != state && !HasStateRule(value))
    return false;
  ForceState(value);
  return true;
}

void GRPWIDGET::ForceState(int value)
{
  if (parent)
    parent->dirty |= GRPWIDGET_DIRTY_LAYOUT;
  dirty |= GRPWIDGET_DIRTY_STYLES;
  state = value;
}

void GRPWIDGET::StateHook(int value)
{
  switch (value)
  {
  case GRPWIDGET_STATE_NORMAL:
    if (state == GRPWIDGET_STATE_CHECKED)
      NotifyObservers(45, this);
    return;
  case GRPWIDGET_STATE_HOVER: NotifyObservers(38, this); return;
  case GRPWIDGET_STATE_ACTIVE:
    if (!IsVisible() || !IsEnabled())
      return;
    break;
  case GRPWIDGET_STATE_HOLD: break;
  case GRPWIDGET_STATE_FOCUS:
    if (page)
      page->SetFocused(this);
    return;
  case GRPWIDGET_STATE_CHECKED:
    if (!IsEnabled())
      return;
    if (!groupName.IsEmpty() && page)
    {
      auto group = page->GetNameGroups()->find(groupName.ConvertToStdString());
      if (group != page->GetNameGroups()->end())
        for (GRPWIDGET* member : group->second)
          if (member != this)
            member->SetState(GRPWIDGET_STATE_NORMAL);
    }
    state = GRPWIDGET_STATE_CHECKED;
    NotifyObservers(44, this);
    break;
  default: return;
  }
  if (HasCommands())
    RunCommands();
}

void GRPWIDGET::ApplyPointerState(int value, float x, float y)
{
  if (value == 0 || IsInside(x, y))
    SetState(value);
  for (size_t i = 0; i < children.size(); i++)
    children[i]->ApplyPointerState(value, x, y);
}

bool GRPWIDGET::ToLocal(float x, float y, float& localX, float& localY)
{
  GRPVECTOR at = node ? node->GetWorldPosition() : GRPVECTOR();
  localX = x - at.x;
  localY = y - at.y;
  return localX > 0 && localY > 0;
}

void GRPWIDGET::BeginDrag()
{
  dragMode = 2;
  GetPosition(dragStartPosition);
  dragStartOffset = GRPVECTOR();
  if (node && page)
  {
    GRPVECTOR at = node->GetWorldPosition();
    dragStartOffset = GRPVECTOR(at.x - page->GetPointerX(), at.y - (1000 - page->GetPointerY()), 0);
  }
}

void GRPWIDGET::DragMove()
{
  if (node && page)
  {
    node->SetPosition(page->GetPointerX(), page->GetPointerY(), 0);
    node->Update();
  }
}

void GRPWIDGET::Scroll(float dy)
{
  scroll.y = std::min(0.0f, scroll.y + dy);
  Invalidate();
}

bool GRPWIDGET::OnPress()
{
  if (!IsEnabled())
    return false;
  if (SetState(GRPWIDGET_STATE_DRAG))
  {
    BeginDrag();
    return true;
  }
  if (SetState(GRPWIDGET_STATE_ACTIVE))
  {
    OnActivate();
    NotifyObservers(GRPWIDGET_EVENT_CLICK, this);
    return true;
  }
  if (SetState(GRPWIDGET_STATE_CHECKED))
    return true;
  if (!HasStateRule(GRPWIDGET_STATE_FOCUS) || !page)
    return false;
  KVECTOR<GRPWIDGET*>* list = page->GetWidgets();
  for (uint32_t i = 0; i < list->size; i++)
  {
    GRPWIDGET* other = list->data[i];
    if (other->state == GRPWIDGET_STATE_FOCUS && other->HasStateRule(GRPWIDGET_STATE_NORMAL))
      other->ForceState(GRPWIDGET_STATE_NORMAL);
  }
  SetState(GRPWIDGET_STATE_FOCUS);
  page->SetFocused(this);
  return true;
}

bool GRPWIDGET::Notify(int event, GRPSUBJECT* subject)
{
  if (event == 51)
    NotifyObservers(43, this);
  else if (event == 52)
    NotifyObservers(42, this);
  // A held button over a scrolling box moves its content with the pointer.
  INPDEVICE* device = event == 57 ? dynamic_cast<INPDEVICE*>(subject) : nullptr;
  if (device && device->GetCursor(0) && GetStyleValue(GRPWIDGETSTYLE_OVERFLOW) == 1)
    Scroll(std::trunc(device->GetCursor(0)->motion.y));
  switch (state)
  {
  case GRPWIDGET_STATE_NORMAL:
  case GRPWIDGET_STATE_HOVER:
    if (event == 50 || event == 52)
      SetState(GRPWIDGET_STATE_HOVER);
    else if (event == 51)
      SetState(GRPWIDGET_STATE_NORMAL);
    else if (event == 53)
      return OnPress();
    else if (event == 56 && SetState(GRPWIDGET_STATE_HOLD))
    {
      NotifyObservers(39, this);
      return true;
    }
    return false;
  case GRPWIDGET_STATE_ACTIVE:
    if (event == 51 || event == 55)
      SetState(GRPWIDGET_STATE_NORMAL);
    else if (event == 56 && SetState(GRPWIDGET_STATE_HOLD))
    {
      NotifyObservers(39, this);
      return true;
    }
    return false;
  case GRPWIDGET_STATE_CHECKED:
    if (event == 53 && groupName.IsEmpty())
      SetState(GRPWIDGET_STATE_NORMAL);
    return false;
  case GRPWIDGET_STATE_HOLD:
    if (event == 53)
      SetState(GRPWIDGET_STATE_NORMAL);
    return false;
  case GRPWIDGET_STATE_DRAG:
    if (event == 50 || event == 57)
      DragMove();
    return false;
  default: return false;
  }
}

bool GRPWIDGET::SendKey(int code)
{
  GRPWIDGET* focused = page ? page->GetFocused() : nullptr;
  if (!focused || !focused->IsEnabled())
    return false;
  return focused->OnKey(code);
}

bool GRPWIDGET::OnKey(int code)
{
  std::u16string value(text.Get() ? text.Get() : u"");
  if (code == 8)
  {
    if (!value.empty())
      value.pop_back();
  }
  else if (code == 13)
    return true;
  else
    value.push_back((char16_t)code);
  SetText(GRPSTRING(value.c_str()));
  return true;
}

bool GRPWIDGET::SetVisible(const GRPSTRING& widgetName, bool flag)
{
  GRPWIDGET* widget = page ? page->FindWidget(widgetName) : nullptr;
  if (widget)
    widget->SetShown(flag);
  return true;
}

void GRPWIDGET::SetShown(bool flag)
{
  if (flag)
  {
    if (state != GRPWIDGET_STATE_NORMAL && HasStateRule(GRPWIDGET_STATE_NORMAL))
    {
      if (state == GRPWIDGET_STATE_CHECKED)
        NotifyObservers(45, this);
      ForceState(GRPWIDGET_STATE_NORMAL);
    }
    if (node)
      node->SetVisible(true);
    visible = true;
    return;
  }
  if (state != GRPWIDGET_STATE_DISABLED && HasStateRule(GRPWIDGET_STATE_DISABLED))
    ForceState(GRPWIDGET_STATE_DISABLED);
  visible = false;
  if (node)
    node->SetVisible(false);
}

bool GRPWIDGET::SetEnabled(bool flag)
{
  int wanted = flag ? GRPWIDGET_STATE_NORMAL : GRPWIDGET_STATE_DISABLED;
  if (state != wanted && HasStateRule(wanted))
    ForceState(wanted);
  enabled = flag;
  return flag;
}

bool GRPWIDGET::RunCommands()
{
  return GRPWIDGETCOMMANDS::RunList(this, commands);
}

bool GRPWIDGET::RunCommand(const std::string& command)
{
  return GRPWIDGETCOMMANDS::Run(this, command);
}

bool GRPWIDGET::PlaySound(const GRPSTRING& soundName)
{
  return GRPWIDGETCOMMANDS::PlaySound(this, soundName);
}

bool GRPWIDGET::Submit(const GRPSTRING& formName)
{
  return GRPWIDGETCOMMANDS::Submit(this, formName);
}

bool GRPWIDGET::ClearForm(const GRPSTRING& formName)
{
  return GRPWIDGETCOMMANDS::ClearForm(this, formName);
}

void GRPWIDGET::ApplyJSON(const std::string& json)
{
  GRPWIDGETCOMMANDS::ApplyJSON(this, json);
}

bool GRPWIDGET::IsVisible()
{
  if (node && !node->IsVisible())
    return false;
  for (GRPWIDGET* widget = this; widget; widget = widget->parent)
    if (!widget->visible)
      return false;
  return true;
}

bool GRPWIDGET::IsEnabled()
{
  if (state == GRPWIDGET_STATE_DISABLED)
    return false;
  for (GRPWIDGET* widget = this; widget; widget = widget->parent)
    if (!widget->enabled)
      return false;
  return true;
}

bool GRPWIDGET::IsShown()
{
  int display = (int)GetStyleValue(GRPWIDGETSTYLE_DISPLAY);
  return displayed && display != 1 && display != 5;
}

void GRPWIDGET::SetDisplayed(bool flag)
{
  if (flag == displayed)
    return;
  displayed = flag;
  dirty |= GRPWIDGET_DIRTY_LAYOUT;
  if (parent)
    parent->dirty |= GRPWIDGET_DIRTY_LAYOUT;
}

bool GRPWIDGET::IsInside(float x, float y)
{
  GRPVECTOR at = node ? node->GetWorldPosition() : GRPVECTOR();
  float dx = x - at.x;
  float dy = y - at.y;
  return dx > 0 && dx < GetDrawnWidth() && dy > 0 && dy < box.height;
}

//----------------------------------------------------------------------------
// Searches
//----------------------------------------------------------------------------
GRPWIDGET* GRPWIDGET::FindByName(const GRPSTRING& value, GRPWIDGET* start)
{
  GRPWIDGET* widget = start ? start : this;
  if (*widget->GetName() == value)
    return widget;
  for (GRPWIDGET* child : widget->children)
    if (GRPWIDGET* found = FindByName(value, child))
      return found;
  return nullptr;
}

GRPWIDGET* GRPWIDGET::FindByTag(const GRPSTRING& value, GRPWIDGET* start)
{
  KMUTEXLOCK hold(page ? page->GetMutex() : nullptr);
  GRPWIDGET* widget = start ? start : this;
  if (widget->tag == value)
    return widget;
  for (GRPWIDGET* child : widget->children)
    if (GRPWIDGET* found = FindByTag(value, child))
      return found;
  return nullptr;
}

GRPWIDGET* GRPWIDGET::FindByClass(const GRPSTRING& value, GRPWIDGET* start)
{
  KMUTEXLOCK hold(page ? page->GetMutex() : nullptr);
  GRPWIDGET* widget = start ? start : this;
  if (widget->HasClass(value))
    return widget;
  for (GRPWIDGET* child : widget->children)
    if (GRPWIDGET* found = FindByClass(value, child))
      return found;
  return nullptr;
}

GRPWIDGET* GRPWIDGET::GetForm()
{
  for (GRPWIDGET* widget = parent; widget; widget = widget->parent)
    if (widget->tag == u"form")
      return widget;
  return nullptr;
}

//----------------------------------------------------------------------------
// Geometry
//----------------------------------------------------------------------------
float GRPWIDGET::GetContentWidth()
{
  float scale = node ? node->GetScale()->x : 1.0f;
  return (GetStyleValue(5) - GetStyleValue(107) - GetStyleValue(105)) * scale;
}

float GRPWIDGET::GetContentHeight()
{
  float scale = node ? node->GetScale()->y : 1.0f;
  return (GetStyleValue(6) - GetStyleValue(104) - GetStyleValue(106)) * scale;
}

void GRPWIDGET::GetHalfSize(GRPVECTOR& out)
{
  out = GRPVECTOR(GetContentWidth() / 2, GetContentHeight() / 2, 0);
}

void GRPWIDGET::GetCenter(GRPVECTOR& out)
{
  GRPVECTOR half;
  GetHalfSize(half);
  GetPosition(out);
  out = GRPVECTOR(out.x + half.x, out.y + half.y, out.z + half.z);
}

void GRPWIDGET::GetPosition(GRPVECTOR& out)
{
  out = node ? *node->GetPosition() : GRPVECTOR();
}

//----------------------------------------------------------------------------
// Parts, drawing and diagnostics
//----------------------------------------------------------------------------
bool GRPWIDGET::BuildPart(int part)
{
  return GRPWIDGETPARTBUILDER::Build(this, part);
}

bool GRPWIDGET::UpdatePart(int part)
{
  return GRPWIDGETPARTBUILDER::Update(this, part);
}

void GRPWIDGET::RemovePart(int part)
{
  auto found = parts.find(part);
  if (found == parts.end())
    return;
  delete found->second;
  parts.erase(found);
  partFlags.erase(part);
  partValues.erase(part);
  auto at = partNodes.find(part);
  if (at == partNodes.end())
    return;
  if (page)
    page->RemoveNode(at->second);
  delete at->second;
  partNodes.erase(at);
}

GRPCOLOR GRPWIDGET::GetPartColor(int slot)
{
  for (GRPWIDGET* widget = this; widget; widget = widget->parent)
  {
    auto found = widget->partColors.find(slot);
    if (found != widget->partColors.end())
      return found->second;
  }
  return GRPCOLOR();
}

GRPMATERIAL* GRPWIDGET::GetPartTexture(int key)
{
  auto found = partTextures.find(key);
  return found == partTextures.end() ? nullptr : found->second;
}

bool GRPWIDGET::LoadTextureFile(GRPTEXTURE* texture, const char* name8)
{
  if (!texture || !name8 || !*name8)
    return false;
  GRPSTRING path(*GRPMATERIALLIBRARY::GetInstance()->GetPath());
  path.Add(GRPSTRING(name8));
  GRPIMAGE* image = GRPIMAGEMANAGER::GetInstance()->CreateImage(path.Get());
  if (!image)
    return false;
  bool made = texture->CreateFromImage(image, texture->GetLayerType());
  delete image;
  // The next bind uploads the new pixels.
  texture->SetUploaded(false);
  return made;
}

void GRPWIDGET::SetPartTexture(const char* name8)
{
  GRPMATERIAL* material = GetPartTexture(2);
  if (!material)
    material = GetPartTexture(1);
  if (page)
    page->NoteChange();
  if (material)
  {
    LoadTextureFile(GRPWIDGETPARTBUILDER::FirstTexture(material), name8);
    UpdatePart(1);
    return;
  }
  ownsContentTexture = true;
  LoadEmbeddedPicture(this, name8 ? name8 : "");
}

void GRPWIDGET::SetPartTextureFrame(int part, const char* name8)
{
  if (page)
    page->NoteChange();
  LoadTextureFile(GRPWIDGETPARTBUILDER::FirstTexture(GetPartTexture(part)), name8);
}

void GRPWIDGET::SetPartFlag(int part, uint32_t value)
{
  if (parts.count(part))
    partFlags[part] = value;
}

void GRPWIDGET::SetPartMaterialValue(int part, float value)
{
  if (parts.count(part))
    partValues[part] = value;
}

uint32_t GRPWIDGET::GetPartFlag(int part) const
{
  auto found = partFlags.find(part);
  return found == partFlags.end() ? 0 : found->second;
}

float GRPWIDGET::GetPartMaterialValue(int part) const
{
  auto found = partValues.find(part);
  return found == partValues.end() ? 0 : found->second;
}

void GRPWIDGET::SetPartDepth(int part)
{
  priority = parent ? parent->priority + 1 : 0;
  auto found = parts.find(part);
  if (found != parts.end() && found->second)
    found->second->SetPriority(priority);
}

bool GRPWIDGET::Draw(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection)
{
  if (classesChanged && page)
    page->RematchStyles(this);
  for (auto& entry : partNodes)
    entry.second->Update();
  if (!IsShown() || !visible)
    return true;
  if (zIndex >= 1 && page)
  {
    page->DeferDraw(zIndex, this);
    return true;
  }
  DrawContents(view, viewProjection, projection);
  return true;
}

void GRPWIDGET::DrawContents(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection)
{
  DrawSelf(view, viewProjection, projection);
  bool clipped = PushClip();
  DrawChildren(view, viewProjection, projection);
  if (clipped)
    PopOrPushClip(false, 0, 0, 0, 0);
}

void GRPWIDGET::DrawChildren(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection)
{
  for (size_t i = 0; i < children.size(); i++)
    children[i]->Draw(view, viewProjection, projection);
}

void GRPWIDGET::DrawSelf(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection)
{
  if (parts.empty())
    return;
  // The page's walk records; a widget drawn on its own draws at once.
  GRPWIDGETDRAWLIST* list = page && page->GetDrawList()->IsRecording() ? page->GetDrawList() : nullptr;
  if (list)
    list->AddBlend(useBlending);
  else
    GRPWIDGETDRAWLIST::SetBlend(useBlending, false);
  for (auto& entry : parts)
  {
    GRPELEMENT* element = entry.second;
    if (!element || !element->IsVisible())
      continue;
    GRPNODE* at = element->GetNode();
    GRPMATERIAL* material = at ? at->GetMaterial() : nullptr;
    if (material && material->IsAnimationFinished() && page && page->GetPass())
      page->GetPass()->NotifyObservers(GRPWIDGET_EVENT_ANIMATIONFINISHED, this);
    if (list)
      list->AddPart(element);
    else
      GRPWIDGETDRAWLIST::DrawPart(element, view, viewProjection, projection);
  }
}

bool GRPWIDGET::PushClip()
{
  if (!IsClipping())
    return false;
  GRPSCENE* scene = page ? page->GetScene() : nullptr;
  GRPSCREEN* screen = scene ? scene->GetScreen() : nullptr;
  float height = screen ? (float)screen->GetHeight() : 0.0f;
  GRPVECTOR at = node ? node->GetWorldPosition() : GRPVECTOR();
  float left = std::trunc(at.x);
  float right = at.x + GetStyleValue(GRPWIDGETSTYLE_PADDINGLEFT) + GetContentWidth();
  float top = height - std::trunc(at.y);
  float bottom = height - (at.y + GetStyleValue(GRPWIDGETSTYLE_PADDINGTOP) + GetContentHeight());
  PopOrPushClip(true, (int32_t)left, (int32_t)bottom, (int32_t)right, (int32_t)top);
  return true;
}

void GRPWIDGET::PopOrPushClip(bool push, int32_t left, int32_t bottom, int32_t right, int32_t top)
{
  if (page && page->GetDrawList()->IsRecording())
    page->GetDrawList()->AddClip(push, left, bottom, right, top);
  else
    GRPGL::PushScissor(push, left, bottom, right, top);
}

void GRPWIDGET::Describe(GRPSTRING& out)
{
  char address[2 + 2 * sizeof(uintptr_t) + 1];
  snprintf(address, sizeof(address), "%0*" PRIxPTR, (int)(2 * sizeof(uintptr_t)), (uintptr_t)this);
  out.Set(address);
  for (int i = GetDepth(); i > 0; i--)
    out.Add(u" > ");
  for (GRPWIDGETSTYLECLASS* styleClass : styleClasses)
  {
    out.Add(*styleClass->GetName());
    out.Add(u' ');
  }
}

void GRPWIDGET::DumpTree(GRPWIDGET* widget, int depth, std::string& out)
{
  if (!widget)
    widget = this;
  out.append((size_t)depth, '-');
  out += widget->GetName()->ConvertToStdString();
  out += ' ';
  out += std::to_string(widget->zIndex);
  out += '\n';
  for (GRPWIDGET* child : widget->children)
    DumpTree(child, depth + 1, out);
}
