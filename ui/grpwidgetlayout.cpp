// GRPWIDGET, layout: the laid-out box, growing and fitting it, the words
// made of loose text and the aligner that places the children.
#include "ui/grpwidget.h"

#include <algorithm> // min, max
#include <cmath>     // trunc
#include <memory>    // unique_ptr
#include <new>       // nothrow, bad_alloc
#include <typeinfo>  // typeid

#include "graphics/grpnode.h"
#include "ui/grpwidgetaligner.h"
#include "ui/grpwidgetaligntablerow.h"
#include "ui/grpwidgetpage.h"

//----------------------------------------------------------------------------
// The box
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

bool GRPWIDGET::FitsContent()
{
  if (!parent || IsAnonymousWord() || *GetTag() == u"caption")
    return false;
  int display = (int)GetStyleValue(GRPWIDGETSTYLE_DISPLAY);
  // A table that declares its width has it shared by the table's rules.
  if (display == 13 && HasOwnStyleValue(GRPWIDGETSTYLE_WIDTH))
    return false;
  return display != 19 && display != 21;
}

float GRPWIDGET::BaseWidth()
{
  return HasOwnStyleValue(GRPWIDGETSTYLE_WIDTH) ? std::trunc(GetStyleValue(GRPWIDGETSTYLE_WIDTH)) : 0.0f;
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
  box.width = w;
  if (w == widthBeforeLayout)
    return;
  dirty |= 0x807;
  if (parent)
  {
    parent->GrowWidth(w);
    parent->dirty |= GRPWIDGET_DIRTY_LAYOUT;
  }
  if (self)
    dirty |= GRPWIDGET_DIRTY_LAYOUT;
}

void GRPWIDGET::SetMarginPercent(int property, float percent)
{
  marginPercents[property == GRPWIDGETSTYLE_MARGINLEFT ? 0 : 1] = percent;
  if (property == GRPWIDGETSTYLE_MARGINLEFT)
    marginAuto = false;
  ResolveMarginPercents();
}

void GRPWIDGET::ResolveMarginPercents()
{
  if (!parent)
    return;
  if (marginAuto)
    box.marginLeft = std::trunc((parent->GetContentWidth() - box.width) / 2.0f);
  float* margins[2] = {&box.marginLeft, &box.marginRight};
  for (int side = 0; side < 2; side++)
    if (!std::isnan(marginPercents[side]))
      *margins[side] = PercentBase(GRPWIDGETSTYLE_WIDTH) * marginPercents[side] / 100.0f;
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
// Aligners
//----------------------------------------------------------------------------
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
  // Another way of placing the children lays them out again, as the first
  // frame does, and the room this box takes in its parent with them.
  if (!aligner || typeid(*aligner) != typeid(*chosen))
  {
    dirty |= GRPWIDGET_DIRTY_LAYOUT;
    if (parent)
      parent->dirty |= GRPWIDGET_DIRTY_LAYOUT;
  }
  if (!GRPWIDGETALIGNER::IsShared(aligner))
    delete aligner;
  aligner = chosen;
  for (size_t i = 0; i < children.size(); i++)
    children[i]->SelectAligner();
}

namespace
{
// Blocks and list items stand on lines of their own.
bool IsBlockLevel(GRPWIDGET* widget)
{
  int display = (int)widget->GetStyleValue(GRPWIDGETSTYLE_DISPLAY);
  return display == 3 || display == 11;
}
} // namespace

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
    anyBlock |= IsBlockLevel(child);
    anyFlowBlock |= IsBlockLevel(child) && !child->IsAbsolute();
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
  // further on leaves every child in the tree. Blocks and list items stay:
  // a holder holds no block-level child, so it never wraps again.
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
      if (IsBlockLevel(child))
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
    holder->node->SetParentOrThrow(node);
  holder->parent = this;
  holder->root = root;
  if (page && !page->AdoptWidget(holder.get()))
    return nullptr;
  return holder.release();
}
