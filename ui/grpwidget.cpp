// Index: life; style values; tree; update cycle; text, classes and attributes;
// state; searches; geometry; parts, drawing and diagnostics.
#include "ui/grpwidget.h"

#include <algorithm> // find, remove
#include <cinttypes> // PRIxPTR
#include <cmath>     // trunc
#include <cstdio>    // snprintf
#include <new>       // nothrow

#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grptexture.h"
#include "platform/kmutexlock.h"
#include "ui/grpwidgetaligner.h"
#include "ui/grpwidgetpage.h"
#include "ui/grpwidgetpartbuilder.h"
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
  Clear();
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

bool GRPWIDGET::Notify(int event, GRPSUBJECT* subject)
{
  return true;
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
    if (value != 0)
    {
      if (widget->GetOwnStyleUnit(property) == GRPWIDGETSTYLE_UNIT_PERCENT && descriptor && descriptor->percentOf)
        return widget->parent->GetStyleValue(descriptor->percentOf) * value / 100.0f;
      return value;
    }
    if (!descriptor || !descriptor->inherited)
      return 0;
    widget = widget->parent;
  }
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

bool GRPWIDGET::SetStyleValue(int property, float value, int unit)
{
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
  SetStyleValue(5, pixels, GRPWIDGETSTYLE_UNIT_VALUE);
  UpdateWidth();
  box.width = pixels;
}

void GRPWIDGET::SetHeight(float pixels)
{
  SetStyleValue(6, pixels, GRPWIDGETSTYLE_UNIT_VALUE);
  UpdateHeight();
  box.height = pixels;
}

//----------------------------------------------------------------------------
// Tree
//----------------------------------------------------------------------------
void GRPWIDGET::InsertChild(GRPWIDGET* child, GRPWIDGET* after)
{
  auto at = after ? std::find(children.begin(), children.end(), after) : children.end();
  children.insert(at == children.end() ? at : at + 1, child);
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
  child->parent = this;
  if (child->node && node)
    child->node->SetParent(node);
  InsertChild(child, after);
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
  child->RemoveObserver(this);
  child->Clear();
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
  DeleteAllObservers();
  while (!children.empty())
    DeleteChild(children.front());
  text.Set(u"");
  dirty |= GRPWIDGET_DIRTY_LAYOUT;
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
    RunDirtyWork();
    if (dirty == 0)
      return true;
  }
}

void GRPWIDGET::RunDirtyWork()
{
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
      aligner = GRPWIDGETALIGNER::Choose(this);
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

void GRPWIDGET::ApplyStyles()
{
  for (size_t i = 0; i < styleClasses.size(); i++)
    if (styleClasses[i]->Matches(this))
      styleClasses[i]->Apply(this);
  inlineStyle.Apply(this);
  dirty &= ~GRPWIDGET_DIRTY_STYLES;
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
  if (!GRPWIDGETALIGNER::IsShared(aligner))
    delete aligner;
  aligner = GRPWIDGETALIGNER::Choose(this);
  dirty &= ~GRPWIDGET_DIRTY_ALIGNERS;
  for (GRPWIDGET* child : children)
    child->SelectAligner();
}

//----------------------------------------------------------------------------
// Text, classes and attributes
//----------------------------------------------------------------------------
void GRPWIDGET::SetClass(const GRPSTRING& value)
{
  classText = value;
  DeleteClassTokens();
  GRPSTRING* copy = new (std::nothrow) GRPSTRING(tag);
  if (copy && !classTokens.Add(copy))
    delete copy;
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
    displayText.DeleteCharacter(u'\r');
    displayText.DeleteCharacter(u'\n');
    displayText.DeleteCharacter(u'\t');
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
void GRPWIDGET::SetState(int value)
{
  if (value == state)
    return;
  state = value;
  dirty |= GRPWIDGET_DIRTY_STYLES;
  if (parent)
    parent->dirty |= GRPWIDGET_DIRTY_LAYOUT;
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
  return displayed && GetStyleValue(7) != 1;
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
  return dx > 0 && dx < box.width && dy > 0 && dy < box.height;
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

void GRPWIDGET::SetPartDepth(int part)
{
  priority = parent ? parent->priority + 1 : 0;
  auto found = parts.find(part);
  if (found != parts.end() && found->second)
    found->second->SetPriority(priority);
}

bool GRPWIDGET::Draw(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection)
{
  for (GRPWIDGET* child : children)
    child->Draw(view, viewProjection, projection);
  return true;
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
