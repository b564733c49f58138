// GRPWIDGET: life, the update cycle, text and attributes, geometry, parts,
// drawing and diagnostics. Its styles are in grpwidgetstyling.cpp, its
// layout in grpwidgetlayout.cpp, its tree in grpwidgettree.cpp and its
// interaction states in grpwidgetstate.cpp.
#include "ui/grpwidget.h"

#include <cinttypes> // PRIxPTR
#include <cmath>     // trunc
#include <cstdio>    // snprintf

#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "graphics/grptexture.h"
#include "images/grpimage.h"
#include "images/grpimagemanager.h"
#include "ui/grpwidgetaligner.h"
#include "ui/grpwidgetpage.h"
#include "ui/grpwidgetpartbuilder.h"
#include "ui/grpwidgetpass.h"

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

// Takes the widget apart in an order that keeps pointers valid: what the page and the library hold
// is withdrawn before the object behind it is deleted, and elements go before the nodes they refer
// to. Of the part materials only the one under key 2 is deleted, and only when ownsContentTexture
// says it is this widget's own.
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
      // The texture is picked out now because the material that leads to it is deleted first.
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
  // Some aligners are shared between widgets, so only one that is not shared may be deleted here.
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

// Animated values move in whole steps: 12.9 is stored as 12 and -0.7 as 0. The component and the
// base play no part.
bool GRPWIDGET::SetAnimatedValue(GRPANIMATION::NODE* animationNode, unsigned channel, unsigned component,
                                 double value, double base)
{
  return SetStyleValue((int)channel, (float)(int)std::trunc(value), GRPWIDGETSTYLE_UNIT_VALUE);
}

//----------------------------------------------------------------------------
// Update cycle
//----------------------------------------------------------------------------
bool GRPWIDGET::Update()
{
  // Children go first because their update can change sizes and mark this widget, so its own dirty
  // bits are read only afterwards. The rounds repeat while work is left; bits still set when the
  // page allows no further round stay set, and the next Update carries on from them.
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
    // A layout that does not settle is left as it stands for this frame.
    if (page && !page->TakeUpdateRound())
      return true;
  }
}

// The order matters: styles run first because they can raise bits tested further down, each part
// is built before it is updated, and layout comes last, when the parts have been made. Parts are
// numbered 0 box shadow, 1 background, 2 content, 3 text, 4 text shadow, 5 border and 6 outline.
// Only the layout bit is cleared here; the other bits have to be cleared by the work they start,
// or Update keeps finding them.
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
    // Margins in percent follow this widget's width as it is now.
    for (GRPWIDGET* child : children)
      child->ResolveMarginPercents();
    if (aligner)
      LayOut();
    // Cleared after the aligner has run, so a layout mark this widget received during its own
    // layout is dropped with it; marks on its parent stay.
    dirty &= ~GRPWIDGET_DIRTY_LAYOUT;
  }
}

// A box sized by its content is first set back to its base width, since aligning only from the old
// width could not narrow it. Say it was 200 wide with a base of 0 and the content needs 120: it
// grows from 0 to 120, and as 120 is below 200, Resized has its parts and its parent follow. Back
// at 200, nothing is asked.
void GRPWIDGET::LayOut()
{
  float before = box.width;
  bool fits = FitsContent();
  if (fits)
  {
    box.width = BaseWidth();
    widthBeforeLayout = before;
  }
  aligner->Align(this);
  // NAN means that no layout is running; it compares unequal to any width, so Widen cannot take it
  // for the old one.
  widthBeforeLayout = NAN;
  if (fits && box.width < before)
    Resized();
}

//----------------------------------------------------------------------------
// Text and attributes
//----------------------------------------------------------------------------
void GRPWIDGET::ApplyAttributes()
{
  // Looked up with find because GetAttribute would enter an empty value for a missing name. An
  // attribute with an empty value counts as absent.
  auto readonly = attributes.find("readonly");
  if (readonly != attributes.end() && !readonly->second.empty())
  {
    // The disabled state is taken only when a matched rule names it, and without the state hook,
    // so no events or commands run; the widget stops being enabled either way.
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
  ShowText(value);
  // The text is kept as given, while displayText holds the form to draw; words and parts are made
  // later, by the next Update.
  text = value;
  dirty |= GRPWIDGET_DIRTY_LAYOUT | GRPWIDGET_DIRTY_BUILDTEXT;
}

// Only leading blanks are removed: a line end, a tab and "Hi" become "Hi", but two line ends
// between words stay two blanks, and blanks at the end are kept. A text of blanks alone becomes
// empty.
void GRPWIDGET::ShowText(const GRPSTRING& value)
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
}

void GRPWIDGET::SetText(const char* text8)
{
  GRPSTRING wide;
  wide.SetFromNarrow(text8 ? text8 : "");
  SetText(wide);
}

// Builds the text part at once instead of marking it. The text skips ShowText, so line ends and
// leading blanks reach displayText unchanged, and no layout is asked for here.
void GRPWIDGET::SetTextNow(const char* text8)
{
  text.SetFromNarrow(text8 ? text8 : "");
  displayText = text;
  BuildPart(3);
  Update();
}

//----------------------------------------------------------------------------
// Geometry
//----------------------------------------------------------------------------
float GRPWIDGET::GetContentWidth()
{
  // The node's scale applies after the subtraction: with property 5 at 200, properties 107 and 105
  // at 10 each and a scale of 0.5, the result is 90. Without a node the scale is 1. Nothing stops
  // the result from going below 0.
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

// The result is in the parent's space, as the node's own position is, not in the world space that
// PushClip works in. Both steps are virtual calls, so a subclass that overrides the half size or
// the position moves the centre too.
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

// The element goes before its node because it refers to it. The flag and value kept for the part
// go as well, so they have to be set again after a rebuild that removed it. Without an element the
// call leaves a node under that number alone.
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
  // A copy of the library's path, so that adding the name leaves the library's own string as it
  // is. No separator is put between the two; the folder has to end with one.
  GRPSTRING path(*GRPMATERIALLIBRARY::GetInstance()->GetPath());
  path.Add(GRPSTRING(name8));
  GRPIMAGE* image = GRPIMAGEMANAGER::GetInstance()->CreateImage(path.Get());
  if (!image)
    return false;
  bool made = texture->CreateFromImage(image, texture->GetLayerType());
  // The image is this function's to delete, whether or not the texture could be made from it.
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
  // Set before the load, so that Release frees what ends up under key 2; it copes with finding
  // nothing there.
  ownsContentTexture = true;
  LoadEmbeddedPicture(this, name8 ? name8 : "");
}

void GRPWIDGET::SetPartTextureFrame(int part, const char* name8)
{
  if (page)
    page->NoteChange();
  LoadTextureFile(GRPWIDGETPARTBUILDER::FirstTexture(GetPartTexture(part)), name8);
}

// Ignored while the part has no element, so a flag has to be set after the part is built. The
// getters answer 0 for a missing entry, which looks the same as a stored 0.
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
  // Counted from the parent's priority as it stands now: a root gets 0, its child 1, a grandchild
  // 2. The parent has to have its own before its children ask.
  priority = parent ? parent->priority + 1 : 0;
  auto found = parts.find(part);
  if (found != parts.end() && found->second)
    found->second->SetPriority(priority);
}

// Class changes are matched and part nodes updated even for a hidden widget, but its children are
// not visited at all. A zIndex of 1 or more is handed to the page, which calls DrawContents later
// and so does not defer it twice; 0, negative values and widgets without a page are drawn in tree
// order.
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
  // The clip begins after the widget's own parts, so its background and border are not cut, and it
  // has to be taken off again or it would also cut what is drawn next.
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
  // The map runs in ascending part number, so the box shadow (0) is drawn before the background
  // (1) and the outline (6) last.
  for (auto& entry : parts)
  {
    GRPELEMENT* element = entry.second;
    if (!element || !element->IsVisible())
      continue;
    GRPNODE* at = element->GetNode();
    GRPMATERIAL* material = at ? at->GetMaterial() : nullptr;
    // Observers are told on each draw that finds the animation finished, not just the first. They
    // run inside the loop over the parts, so they must leave this widget's parts in place.
    if (material && material->IsAnimationFinished() && page && page->GetPass())
      page->GetPass()->NotifyObservers(GRPWIDGET_EVENT_ANIMATIONFINISHED, this);
    if (list)
      list->AddPart(element);
    else
      GRPWIDGETDRAWLIST::DrawPart(element, view, viewProjection, projection);
  }
}

// Scissor edges count up from the window's bottom while the widget's y runs down, so both are
// taken from the screen height. With a height of 600, y at 100.5, a top padding of 10 and 50 of
// content, top is 600 - 100 = 500 and bottom is 439.5, cut to 439. True obliges the caller to pop.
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

// Takes the same route as DrawSelf, recorded or immediate, so that clips and parts keep their
// order relative to each other.
void GRPWIDGET::PopOrPushClip(bool push, int32_t left, int32_t bottom, int32_t right, int32_t top)
{
  if (page && page->GetDrawList()->IsRecording())
    page->GetDrawList()->AddClip(push, left, bottom, right, top);
  else
    GRPGL::PushScissor(push, left, bottom, right, top);
}

void GRPWIDGET::Describe(GRPSTRING& out)
{
  // Room for two hexadecimal digits per byte of a pointer, two spare characters and the closing
  // zero: 19 on a 64-bit platform, of which 17 are used.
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

// Appends to the string without emptying it: a widget named "menu" with zIndex 3 at depth 1 adds
// "-menu 3" and a line end. A null widget means this one. The depth sets the number of dashes and
// must not be negative.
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
