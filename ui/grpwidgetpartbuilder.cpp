/*
 * Builds and refreshes the drawable layers of a widget, numbered 0 to 6 from box shadow to
 * outline. A build step makes a mesh sized to the widget's box, takes a node from PartNode and
 * registers both with SetPart; a matching update step then sets colours, shader programs and
 * materials on the registered element without touching its mesh. The part number is the key that
 * ties everything together: it indexes the dirty bits and the widget's maps of elements, nodes,
 * colours and textures. Building must come before updating, and text before text shadow, because
 * the later step looks up what the earlier one registered. When memory or a style value rules a
 * part out, its element is deleted and the part is simply not drawn.
 */
#include "ui/grpwidgetpartbuilder.h"

#include <algorithm> // max, sort, unique, clamp
#include <cmath>     // trunc, isfinite, erf, asin
#include <vector>
#include <new>   // std::nothrow
#include <string>

#include "foundation/klogsink.h"
#include "geometry/grpobjectbuilder.h"
#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grptexture.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "graphics/mopraspritesheet.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetpage.h"
#include "ui/grpwidgetsprite.h"
#include "ui/grpwidgettextpart.h"

namespace
{
// The row index is the part number, so the rows must keep the order of the cases in Build and
// Update. Text has two build bits, and GetBuildBits(3) returns them joined.
const struct
{
  uint32_t build;
  uint32_t update;
} PART_BITS[] = {
  {GRPWIDGET_DIRTY_BUILDBOXSHADOW, GRPWIDGET_DIRTY_UPDATEBOXSHADOW},
  {GRPWIDGET_DIRTY_BUILDBACKGROUND, GRPWIDGET_DIRTY_UPDATEBACKGROUND},
  {GRPWIDGET_DIRTY_BUILDCONTENT, GRPWIDGET_DIRTY_UPDATECONTENT},
  {GRPWIDGET_DIRTY_BUILDTEXT | GRPWIDGET_DIRTY_BUILDTEXT2, GRPWIDGET_DIRTY_UPDATETEXT},
  {GRPWIDGET_DIRTY_BUILDTEXTSHADOW, GRPWIDGET_DIRTY_UPDATETEXTSHADOW},
  {GRPWIDGET_DIRTY_BUILDBORDER, GRPWIDGET_DIRTY_UPDATEBORDER},
  {GRPWIDGET_DIRTY_BUILDOUTLINE, GRPWIDGET_DIRTY_UPDATEOUTLINE},
};
const int PART_COUNT = (int)(sizeof(PART_BITS) / sizeof(PART_BITS[0]));

// Pages draw their pictures blended ("WidgetTexture"), not alpha-tested.
const char16_t* const PROGRAMS[] = {u"WidgetDiffuse", u"WidgetTexture", u"TextureColor",
                                    u"TextureOperation", u"text", u"2DShadow"};

// Asks whether the property is declared rather than whether it is non-zero, so a declared 0 wins
// over the fallback: an opacity declared as 0 gives 0, while an undeclared one gives the caller's
// 100.
float Declared(GRPWIDGET* widget, int property, float otherwise)
{
  return widget->HasStyleValue(property) ? widget->GetStyleValue(property) : otherwise;
}

// Called after a part was built or dropped. The root has no parent, so nothing is marked for it.
void ParentLayout(GRPWIDGET* widget)
{
  if (widget->GetParent())
    widget->GetParent()->SetDirty(GRPWIDGET_DIRTY_LAYOUT);
}

// The background picture is shown unless its width or height is 0 (or
// not a number).
bool PictureShown(const GRPWIDGET* widget)
{
  float w = widget->backgroundScaleX;
  float h = widget->backgroundScaleY;
  // PictureFrame divides by both sizes, so zero and non-finite values have to be ruled out here.
  return w != 0 && h != 0 && std::isfinite(w) && std::isfinite(h);
}

// Texture coordinates of a w x h rectangle under the background picture:
// scale (u, v) and offset, all 0 when the picture is not shown.
struct PICTUREFRAME
{
  float u = 0, v = 0, x = 0, y = 0;
};
PICTUREFRAME PictureFrame(const GRPWIDGET* widget, float w, float h)
{
  PICTUREFRAME frame;
  if (!PictureShown(widget))
    return frame;
  float sx = widget->backgroundScaleX;
  float sy = widget->backgroundScaleY;
  // The picture repeats once per background size: a 200 x 100 box with a 50 x 50 picture gives u =
  // 4 and v = -2, and an offset of 25 becomes 0.5. v is negative because the page's y runs
  // downward.
  frame = {w / sx, -h / sy, widget->backgroundOffsetX / sx, widget->backgroundOffsetY / sy};
  return frame;
}

// The background material, unless it is a picture not shown (sprite sheets
// take no size).
GRPMATERIAL* BackgroundMaterial(GRPWIDGET* widget)
{
  GRPMATERIAL* material = widget->GetPartTexture(1);
  bool sprite = widget->GetStyleValue(GRPWIDGETSTYLE_BACKGROUNDKIND) == 4;
  // With null the background falls back to its colour, and BuildBackground makes no part at all if
  // there is no colour either.
  return sprite || PictureShown(widget) ? material : nullptr;
}
} // namespace

GRPTEXTURE* GRPWIDGETPARTBUILDER::FirstTexture(GRPMATERIAL* material)
{
  // A null material, a missing layer list and an empty list all give null, so callers need a
  // single check. Layers after the first are not looked at.
  KVECTOR<GRPTEXTURE*>* layers = material ? material->GetLayerTextures() : nullptr;
  return layers && layers->size ? layers->data[0] : nullptr;
}

uint32_t GRPWIDGETPARTBUILDER::GetBuildBits(int part)
{
  // A part outside 0 to 6 has no bits, so Build's default case hands 0 to ClearDirty for it.
  return part >= 0 && part < PART_COUNT ? PART_BITS[part].build : 0;
}

uint32_t GRPWIDGETPARTBUILDER::GetUpdateBits(int part)
{
  return part >= 0 && part < PART_COUNT ? PART_BITS[part].update : 0;
}

GRPSHADERPROGRAM* GRPWIDGETPARTBUILDER::GetProgram(int index)
{
  // The 6 is the length of PROGRAMS and has to change with it. Callers pass bare positions in that
  // list, such as 2 for "TextureColor" and 5 for "2DShadow", so reordering it would change what
  // the parts are drawn with.
  return index >= 0 && index < 6 ? GRPSHADERLIBRARY::GetProgram(PROGRAMS[index]) : nullptr;
}

// The result does not tell whether anything was built: it is true even when the style asks for no
// such part or memory was refused. The builders of this class clear their own build bit, and only
// the default case does it here.
bool GRPWIDGETPARTBUILDER::Build(GRPWIDGET* widget, int part)
{
  switch (part)
  {
  case 0: BuildBoxShadow(widget); break;
  case 1: BuildBackground(widget); break;
  case 2: BuildContentImage(widget); break;
  case 3: GRPWIDGETTEXTPART::Create(widget); break;
  case 4: BuildTextShadow(widget); break;
  case 5: BuildBorder(widget); break;
  case 6: BuildOutline(widget); break;
  default: widget->ClearDirty(GetBuildBits(part)); break;
  }
  return true;
}

// Part 2 has no case because BuildContentImage already sets the material, program and opacity. The
// update bits are cleared here for every part, after the work, so the single update methods need
// not do it.
bool GRPWIDGETPARTBUILDER::Update(GRPWIDGET* widget, int part)
{
  switch (part)
  {
  case 0: UpdateBoxShadow(widget); break;
  case 1: UpdateBackground(widget); break;
  case 3: GRPWIDGETTEXTPART::Update(widget); break;
  case 4: UpdateTextShadow(widget); break;
  case 5: UpdateBorder(widget); break;
  case 6: UpdateOutline(widget); break;
  default: break;
  }
  widget->ClearDirty(GetUpdateBits(part));
  return true;
}

//----------------------------------------------------------------------------
// Shared steps
//----------------------------------------------------------------------------
GRPNODE* GRPWIDGETPARTBUILDER::PartNode(GRPWIDGET* widget, int part)
{
  // A node already registered for the part is reused; otherwise a new one is hung under the
  // widget's node and registered. On null the caller still owns its element and must delete it.
  std::map<int, GRPNODE*>* nodes = widget->GetPartNodes();
  auto found = nodes->find(part);
  if (found != nodes->end())
    return found->second;
  GRPWIDGETPAGE* page = widget->GetPage();
  GRPNODE* node = page ? page->NewNode() : new GRPNODE();
  if (!node)
  {
    // The part is left out: its element goes with the caller.
    static const char* const NAMES[7] = {"box shadow", "background", "picture", "text",
                                         "text shadow", "border", "outline"};
    KLOGSINK::Log("GRPWIDGETPARTBUILDER::PartNode", 4, "no memory for the %s of <%ls id=\"%ls\">; not drawn",
                  part >= 0 && part < 7 ? NAMES[part] : "part", widget->GetTag()->Get() ? widget->GetTag()->Get() : u"",
                  widget->GetName()->Get() ? widget->GetName()->Get() : u"");
    return nullptr;
  }
  if (widget->GetNode())
    node->SetParentOrThrow(widget->GetNode());
  (*nodes)[part] = node;
  return node;
}

void GRPWIDGETPARTBUILDER::SetPart(GRPWIDGET* widget, int part, GRPELEMENT* element, GRPNODE* node)
{
  // From here on the updates find the element through the part map. Until this call the builder
  // holds the only reference and deletes the element itself if no node can be had.
  element->SetNode(node);
  (*widget->GetParts())[part] = element;
  widget->SetPartDepth(part);
}

// The properties come in the order loop, speed, frame. The step is the speed over the divisor, so
// a speed of 500 over 10000 gives 0.05. The remembered value is the animation time of the node
// being replaced, so a rebuild continues at the current frame unless the style declares one.
void GRPWIDGETPARTBUILDER::SetFrameAnimation(GRPWIDGET* widget, GRPNODE* node, const int properties[3],
                                             float divisor, float remembered)
{
  if (widget->HasStyleValue(properties[0]))
    node->SetTextureAnimationLoops(widget->GetStyleValue(properties[0]) != 0 ? 1 : 0);
  if (widget->HasStyleValue(properties[1]))
    node->SetTextureAnimationStep(widget->GetStyleValue(properties[1]) / divisor);
  node->SetTextureAnimationTime(Declared(widget, properties[2], remembered));
}

// The colour comes from another widget when from is given, as when the root paints the body's
// background; the element and the BlendFor call stay the widget's own. A part without a registered
// element is left alone.
void GRPWIDGETPARTBUILDER::Colour(GRPWIDGET* widget, int part, int program, GRPWIDGET* from)
{
  auto found = widget->GetParts()->find(part);
  if (found == widget->GetParts()->end())
    return;
  GRPELEMENT* element = found->second;
  GRPCOLOR colour = (from ? from : widget)->GetPartColor(part);
  widget->BlendFor(colour);
  element->SetColor(colour);
  element->SetProgram(GetProgram(program));
  element->SetTransparent(true);
  if (GRPNODE* node = element->GetNode())
  {
    node->GetAttributes()->SetDiffuseColor(colour);
    // This overwrites the node's opacity with the colour's alpha, so a caller with an opacity of
    // its own must set it after this call, as UpdateBackground does.
    node->GetAttributes()->SetOpacity(colour.GetAlpha());
  }
}

//----------------------------------------------------------------------------
// Box shadow
//----------------------------------------------------------------------------
namespace
{
// The share of a Gaussian of the given sigma, centred at x, that falls
// inside [0, length]: one side of a blurred box.
float Covered(float x, float length, float sigma)
{
  // Without blur the edge is hard, and this branch also keeps the zero sigma out of the divisions
  // below.
  if (sigma <= 0.0f)
    return x >= 0.0f && x <= length ? 1.0f : 0.0f;
  float s = sigma * std::sqrt(2.0f);
  // For a length of 100 and a sigma of 10, x = 0 gives about 0.5, the middle of the box about 1,
  // and x = -30 about 0.001. The fade is therefore centred on the edge and has practically ended
  // three sigmas outside it.
  return 0.5f * (std::erf(x / s) - std::erf((x - length) / s));
}

// Grid lines along one side: a third of sigma apart over three sigmas
// round both edges, where the blur changes.
std::vector<float> FadeSteps(float length, float sigma)
{
  // Without blur only the two edges remain, and the box is a single cell. With a length of 100 and
  // a sigma of 3 the lines run from -9 to 9 and from 91 to 109 in steps of 1.
  std::vector<float> at = {0.0f, length};
  if (sigma > 0.0f)
    for (float edge : {0.0f, length})
      for (int i = -9; i <= 9; i++)
        at.push_back(edge + i * sigma / 3.0f);
  std::sort(at.begin(), at.end());
  // Each edge was added twice, once directly and once as step 0, and a repeated line would make
  // cells of no width. std::unique drops only neighbouring equals, hence the sort before it. At
  // most 38 lines are left, however large the box is.
  at.erase(std::unique(at.begin(), at.end()), at.end());
  return at;
}

// The texture coordinate u whose smoothstep(0, 1, u) is 1 - shown: the
// "2DShadow" program draws its colour's alpha times shown.
float FadeCoordinate(float shown)
{
  // Rounding may push the share slightly outside 0 to 1, and asin of a value beyond 1 is not a
  // number; the clamp prevents that.
  float y = std::clamp(1.0f - shown, 0.0f, 1.0f);
  // This is the closed inverse of 3u² - 2u³: shown = 1 gives u = 0, shown = 0.5 gives u = 0.5 and
  // shown = 0 gives u = 1.
  return 0.5f - std::sin(std::asin(1.0f - 2.0f * y) / 3.0f);
}

// The box w x h blurred by a Gaussian of the given sigma, as triangles
// whose texture coordinate carries how much of the colour shows.
GRPELEMENT* CreateBlurredBox(float w, float h, float sigma)
{
  std::vector<float> xs = FadeSteps(w, sigma), ys = FadeSteps(h, sigma);
  std::vector<float> positions, normals, coordinates;
  for (size_t i = 0; i + 1 < xs.size(); i++)
    for (size_t j = 0; j + 1 < ys.size(); j++)
      for (int corner : {0, 1, 3, 0, 3, 2})
      {
        // Bit 0 of the corner picks the right grid line and bit 1 the next one in y, so 0, 1, 3
        // and 0, 3, 2 are the two triangles of a cell, sharing the diagonal from 0 to 3.
        float x = xs[i + (corner & 1)], y = ys[j + (corner >> 1)];
        positions.insert(positions.end(), {x, y, 0.0f});
        normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
        // A Gaussian blur of a rectangle is the product of its two one-dimensional blurs. At a
        // corner of a box much larger than sigma this gives 0.5 * 0.5 = 0.25, which rounds the
        // shadow's corners. Every array holds three floats per vertex, so the unused coordinates
        // are filled with 0.
        coordinates.insert(coordinates.end(),
                           {FadeCoordinate(Covered(x, w, sigma) * Covered(y, h, sigma)), 0.0f, 0.0f});
      }
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  return builder ? builder->CreateElementFromArrays((int32_t)(positions.size() / 3), positions.data(), normals.data(),
                                                    coordinates.data())
                 : nullptr;
}
} // namespace

// The border box grown by the spread on every side and moved by the
// offsets, filled, its edge fading as the box blurred by a Gaussian of sigma
// half the blur.
void GRPWIDGETPARTBUILDER::BuildBoxShadow(GRPWIDGET* widget)
{
  // Removed before the style is checked, so that a shadow switched off since the last build
  // disappears.
  widget->RemovePart(0);
  if (widget->GetStyleValue(GRPWIDGETSTYLE_BOXSHADOW) == 0)
  {
    widget->ClearDirty(GRPWIDGET_DIRTY_BUILDBOXSHADOW | GRPWIDGET_DIRTY_UPDATEBOXSHADOW);
    return;
  }
  GRPWIDGETBOX* box = widget->GetBox();
  float spread = widget->GetStyleValue(GRPWIDGETSTYLE_SHADOWSPREAD);
  // A drawn width of 100 with borders of 1 and a spread of 4 gives 100 + 2 + 8 = 110. A negative
  // spread shrinks the box, and once a side reaches 0 there is no shadow.
  float w = widget->GetDrawnWidth() + box->borderLeft + box->borderRight + 2.0f * spread;
  float h = box->height + box->borderTop + box->borderBottom + 2.0f * spread;
  GRPELEMENT* element =
    w > 0 && h > 0 ? CreateBlurredBox(w, h, widget->GetStyleValue(GRPWIDGETSTYLE_SHADOWBLUR) / 2.0f) : nullptr;
  GRPNODE* node = element ? PartNode(widget, 0) : nullptr;
  // Cleared even when the element or node is missing, so a failed build is not repeated until
  // something marks the part again.
  widget->ClearDirty(GRPWIDGET_DIRTY_BUILDBOXSHADOW);
  if (!node)
  {
    delete element;
    return;
  }
  // The mesh has the corner of the unblurred box at 0, 0, while the widget's origin lies inside
  // its border. With a shadow x of 5, a border of 1 and a spread of 4 the node lands at 0. The
  // blur reaches into negative mesh coordinates and needs no shift.
  node->SetPosition(widget->GetStyleValue(GRPWIDGETSTYLE_SHADOWX) - box->borderLeft - spread,
                    widget->GetStyleValue(GRPWIDGETSTYLE_SHADOWY) - box->borderTop - spread, 0);
  SetPart(widget, 0, element, node);
  widget->SetDirty(GRPWIDGET_DIRTY_UPDATEBOXSHADOW);
}

void GRPWIDGETPARTBUILDER::UpdateBoxShadow(GRPWIDGET* widget)
{
  Colour(widget, 0, 5);
  // The edge fades out whatever the colour's own alpha.
  GRPCOLOR edge = widget->GetPartColor(0);
  edge.SetAlpha(0.0f);
  widget->BlendFor(edge);
}

//----------------------------------------------------------------------------
// Background
//----------------------------------------------------------------------------
namespace
{
// The box whose background colour a box draws. The root's background paints
// the canvas when the page gives it one; else the body's does, and the body
// draws none of its own (the answer for it is the root), unless the body
// declares its height (a box of its own over the scene, as the console's).
// Without either the canvas is left as it is: null.
GRPWIDGET* BackgroundOf(GRPWIDGET* widget)
{
  GRPWIDGET* parent = widget->GetParent();
  // Only the root and a body directly under it can trade backgrounds; every other widget answers
  // with itself.
  if (parent && (parent->GetParent() || !(*widget->GetTag() == u"body")))
    return widget;
  GRPWIDGET* root = parent ? parent : widget;
  // With a background of its own the root keeps the canvas, and the body then draws its own as
  // well.
  if (root->DeclaresBackground())
    return widget;
  GRPWIDGET* body = nullptr;
  for (GRPWIDGET* child : *root->GetChildren())
    if (!body && *child->GetTag() == u"body")
      body = child;
  // From here the root declares no background. If the body gives one, the root is answered with
  // the body and the body with the root, which BuildBackground takes as "draw nothing here". If it
  // gives none, the root gets null and the body itself.
  bool given = body && body->DeclaresBackground() && !body->DeclaresHeight();
  if (widget == root)
    return given ? body : nullptr;
  return given ? root : widget;
}
} // namespace

void GRPWIDGETPARTBUILDER::BuildBackground(GRPWIDGET* widget)
{
  // The animation time must be read before RemovePart, since afterwards the old node may no longer
  // be there to ask.
  GRPNODE* old = widget->GetPartNodes()->count(1) ? (*widget->GetPartNodes())[1] : nullptr;
  float frame = old ? old->GetTextureAnimationTime() : 0;
  widget->RemovePart(1);
  widget->ClearDirty(GRPWIDGET_DIRTY_BUILDBACKGROUND);
  GRPWIDGET* from = BackgroundOf(widget);
  // Here the widget is a body whose background the root paints. A change to the body therefore has
  // to make the root build again, while the body itself stops below without a part.
  if (from && from == widget->GetParent())
    from->SetDirty(GRPWIDGET_DIRTY_BUILDBACKGROUND);
  if (!from || from == widget->GetParent())
    return;
  GRPMATERIAL* material = BackgroundMaterial(widget);
  if (!from->GetPartColors()->count(1) && !material)
    return;
  int kind = (int)widget->GetStyleValue(GRPWIDGETSTYLE_BACKGROUNDKIND);
  // Gradients, and sprite sheets without a picture, make no background.
  if (kind != 0 && kind != 3 && !(kind == 4 && material))
    return;
  float w = widget->GetDrawnWidth();
  float h = widget->GetBox()->height;
  if (w <= 0 || h <= 0)
    return;
  PICTUREFRAME picture = PictureFrame(widget, w, h);
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  // The sprite branch comes first because it makes its own mesh and does not need the object
  // builder. In every case a null element leads to no node and no part.
  GRPELEMENT* element =
    kind == 4  ? BuildSpriteBackground(widget, material, w, h)
    : !builder ? nullptr
               : builder->CreateRoundedRectangle(w, h, widget->GetStyleValue(GRPWIDGETSTYLE_BORDERRADIUS), picture.u,
                                                 picture.v, picture.x, picture.y);
  GRPNODE* node = element ? PartNode(widget, 1) : nullptr;
  if (!node)
  {
    delete element;
    return;
  }
  const int ANIMATION[3] = {GRPWIDGETSTYLE_LOOP, GRPWIDGETSTYLE_SPEED, GRPWIDGETSTYLE_FRAME};
  SetFrameAnimation(widget, node, ANIMATION, 10000, frame);
  node->GetAttributes()->SetOpacity(Declared(widget, GRPWIDGETSTYLE_OPACITY, 100) / 100.0f);
  SetPart(widget, 1, element, node);
  // The border takes its size, radius and picture frame from the same values as this mesh, so it
  // is built again along with the background.
  widget->SetDirty(GRPWIDGET_DIRTY_UPDATEBACKGROUND | GRPWIDGET_DIRTY_BUILDBORDER);
  ParentLayout(widget);
}

GRPELEMENT* GRPWIDGETPARTBUILDER::BuildSpriteBackground(GRPWIDGET* widget, GRPMATERIAL* material, float w, float h)
{
  GRPTEXTURE* texture = FirstTexture(material);
  if (!texture)
    return nullptr;
  // One sheet per picture: a later widget with the same picture shares it.
  std::string image = texture->GetName()->ConvertToStdString();
  // Sheets are shared by picture name, so the grid, frame count and filter set below apply to
  // every widget showing that picture: the last one built decides them.
  auto* registry = MOPRA::SPRITE::SHEET::GetRegistry();
  auto found = registry->find(image);
  MOPRA::SPRITE::SHEET* sheet = found != registry->end() ? found->second : nullptr;
  int32_t columns = (int32_t)widget->GetStyleValue(GRPWIDGETSTYLE_SPRITECOLUMNS);
  int32_t rows = (int32_t)widget->GetStyleValue(GRPWIDGETSTYLE_SPRITEROWS);
  int32_t frames = (int32_t)widget->GetStyleValue(GRPWIDGETSTYLE_SPRITEFRAMES);
  // A new sheet is created with the values as they stand. An existing one keeps its grid unless
  // columns, rows and frames are all at least 1, so a widget that leaves one of them at 0 does not
  // upset the others.
  if (!sheet)
    sheet = MOPRA::SPRITE::SHEET::Create({image, columns, rows, frames});
  else if (columns >= 1 && rows >= 1 && frames >= 1)
  {
    sheet->SetGrid(columns, rows);
    sheet->SetFrameCount(frames);
  }
  if (!sheet)
    return nullptr;
  if (sheet->GetImageTexture())
    sheet->GetImageTexture()->SetLinearFilter(widget->GetStyleValue(GRPWIDGETSTYLE_LINEARSAMPLING) != 0);
  // Rows count from the picture's top in the page's downward y.
  sheet->SetMirrorY(true);
  GRPWIDGETSPRITE* sprite = new (std::nothrow) GRPWIDGETSPRITE(sheet);
  if (sprite)
    sprite->SetMesh(MOPRA::SPRITE::SHEET::CreateQuadMesh(w, h));
  return sprite;
}

void GRPWIDGETPARTBUILDER::UpdateBackground(GRPWIDGET* widget)
{
  auto found = widget->GetParts()->find(1);
  if (found == widget->GetParts()->end())
    return;
  GRPELEMENT* element = found->second;
  GRPNODE* node = element->GetNode();
  GRPMATERIAL* material = BackgroundMaterial(widget);
  GRPWIDGET* from = BackgroundOf(widget);
  bool coloured = from && from->GetPartColors()->count(1) != 0;
  // The program follows from what there is to draw: 0 for a colour alone, 1 for a picture alone, 2
  // for a picture over a colour and 3 for a sprite sheet. The sprite case leaves the node's
  // material alone.
  int program = 0;
  if (material && widget->GetStyleValue(GRPWIDGETSTYLE_BACKGROUNDKIND) == 4)
    program = 3;
  else if (material)
  {
    node->SetMaterial(material);
    if (GRPTEXTURE* texture = FirstTexture(material))
      texture->SetLinearFilter(widget->GetStyleValue(GRPWIDGETSTYLE_LINEARSAMPLING) != 0);
    program = coloured ? 2 : 1;
  }
  // Colour also sets the program and writes the colour's alpha as the node's opacity; without a
  // colour only the program has to be set.
  if (coloured)
    Colour(widget, 1, program, from);
  else
    element->SetProgram(GetProgram(program));
  // The opacity is the box's own, never its picture's material's, which
  // every box showing the picture shares. A picture over a colour keeps the
  // colour's alpha as the node's opacity and takes the box's as the node's
  // diffuse factor ("TextureColor" multiplies the two).
  float opacity = std::trunc(Declared(widget, GRPWIDGETSTYLE_OPACITY, 100)) / 100.0f;
  // A colour with alpha 0.5 in a box of opacity 40 under a picture shows at 0.5 * 0.4 = 0.2. For
  // the other programs the factor goes back to 1, in case the picture or the colour has gone since
  // the last update.
  node->GetAttributes()->SetDiffuseFactor(program == 2 ? opacity : 1.0f);
  if (widget->HasStyleValue(GRPWIDGETSTYLE_OPACITY))
  {
    element->SetTransparent(true);
    element->SetTransparencyMode(5);
    // This must follow the Colour call, which stored the colour's alpha in the same attribute; the
    // other way round the declared opacity would be lost.
    if (program != 2)
      node->GetAttributes()->SetOpacity(opacity);
  }
  if (widget->HasStyleValue(GRPWIDGETSTYLE_SPEED))
    node->SetTextureAnimationStep(widget->GetStyleValue(GRPWIDGETSTYLE_SPEED) / 10000.0f);
  if (widget->HasStyleValue(GRPWIDGETSTYLE_FRAME))
    node->SetTextureAnimationTime(widget->GetStyleValue(GRPWIDGETSTYLE_FRAME));
}

//----------------------------------------------------------------------------
// Content picture
//----------------------------------------------------------------------------
void GRPWIDGETPARTBUILDER::BuildContentImage(GRPWIDGET* widget)
{
  GRPNODE* old = widget->GetPartNodes()->count(2) ? (*widget->GetPartNodes())[2] : nullptr;
  float frame = old ? old->GetTextureAnimationTime() : 0;
  widget->RemovePart(2);
  widget->ClearDirty(GRPWIDGET_DIRTY_BUILDCONTENT);
  GRPMATERIAL* material = widget->GetPartTexture(2);
  if (!material)
    return;
  // The size comes from the style's width and height, not from the laid-out box, so a picture
  // without both makes no part.
  float w = widget->GetStyleValue(GRPWIDGETSTYLE_WIDTH);
  float h = widget->GetStyleValue(GRPWIDGETSTYLE_HEIGHT);
  if (w <= 0 || h <= 0)
    return;
  // One picture now spans the whole widget, and later PictureFrame calls for this widget divide by
  // these values: a border of the same size gets u = 1 and v = -1, just as the mesh below does.
  widget->backgroundScaleX = w;
  widget->backgroundScaleY = h;
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPELEMENT* element = builder ? builder->CreateRoundedRectangle(w, h, widget->GetStyleValue(GRPWIDGETSTYLE_BORDERRADIUS),
                                                                  1, -1, widget->backgroundOffsetX / w,
                                                                  widget->backgroundOffsetY / h)
                                : nullptr;
  GRPNODE* node = element ? PartNode(widget, 2) : nullptr;
  if (!node)
  {
    delete element;
    return;
  }
  const int ANIMATION[3] = {GRPWIDGETSTYLE_LOOP, GRPWIDGETSTYLE_SPEED, GRPWIDGETSTYLE_FRAME};
  SetFrameAnimation(widget, node, ANIMATION, 10000, frame);
  node->SetMaterial(material);
  if (GRPTEXTURE* texture = FirstTexture(material))
    texture->SetLinearFilter(widget->GetStyleValue(GRPWIDGETSTYLE_LINEARSAMPLING) != 0);
  node->GetAttributes()->SetOpacity(Declared(widget, GRPWIDGETSTYLE_OPACITY, 100) / 100.0f);
  element->SetProgram(GetProgram(1));
  element->SetTransparent(true);
  SetPart(widget, 2, element, node);
  ParentLayout(widget);
}

//----------------------------------------------------------------------------
// Text shadow
//----------------------------------------------------------------------------
void GRPWIDGETPARTBUILDER::BuildTextShadow(GRPWIDGET* widget)
{
  widget->ClearDirty(GRPWIDGET_DIRTY_BUILDTEXTSHADOW);
  widget->RemovePart(4);
  // The shadow borrows the mesh of the text, part 3, so that must be built first. A widget without
  // text of its own may hold anonymous words, and each of those gets its own shadow through the
  // recursion.
  auto text = widget->GetParts()->find(3);
  if (text == widget->GetParts()->end())
  {
    for (GRPWIDGET* child : *widget->GetChildren())
      if (child->IsAnonymousWord())
        BuildTextShadow(child);
    return;
  }
  // The offsets are the parent's: the element whose text the words carry.
  GRPWIDGET* owner = widget->GetParent();
  float x = owner ? owner->GetStyleValue(GRPWIDGETSTYLE_TEXTSHADOWX) : 0;
  if (x == 0 || !text->second)
    return;
  float y = owner->GetStyleValue(GRPWIDGETSTYLE_TEXTSHADOWY);
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPELEMENT* element = factory ? factory->CreateElement() : nullptr;
  GRPNODE* node = element ? PartNode(widget, 4) : nullptr;
  if (!node)
  {
    delete element;
    return;
  }
  // Sharing the mesh makes the shadow the same glyphs, which the node merely moves by the offsets.
  element->ShareMesh(text->second);
  element->SetTransparent(true);
  node->SetPosition(x, y, (float)widget->zIndex);
  SetPart(widget, 4, element, node);
  widget->SetDirty(GRPWIDGET_DIRTY_UPDATETEXTSHADOW);
}

void GRPWIDGETPARTBUILDER::UpdateTextShadow(GRPWIDGET* widget)
{
  Colour(widget, 4, 0);
}

//----------------------------------------------------------------------------
// Border
//----------------------------------------------------------------------------
bool GRPWIDGETPARTBUILDER::BorderMask(GRPWIDGET* widget, int32_t& mask, float& stroke)
{
  // The mask has one bit per side, 1 for the bottom and 8 for the top, with 15 for all four.
  // BuildBorder drops the border when the result is false or the mask stays 0.
  mask = 0;
  stroke = widget->GetStyleValue(GRPWIDGETSTYLE_BORDERWIDTH);
  if (widget->IsAnonymousWord())
  {
    int decoration = (int)widget->GetStyleValue(GRPWIDGETSTYLE_TEXTDECORATION);
    if (decoration == 1 || decoration == 0)
      return false;
    // A word's text decoration is drawn as a one-sided border: value 2 gives a line at the bottom,
    // 4 one at the top. The thickness is a tenth of the height in whole units, so a word 24 high
    // gets 2. It is stored in the word's style and read back as the stroke.
    widget->SetStyleValue(GRPWIDGETSTYLE_BORDERWIDTH, std::trunc(widget->GetBox()->height / 10),
                          GRPWIDGETSTYLE_UNIT_VALUE);
    mask = decoration == 2 ? 1 : decoration == 4 ? 8 : 0;
    stroke = widget->GetStyleValue(GRPWIDGETSTYLE_BORDERWIDTH);
    return true;
  }
  // A side draws with the border's style or with its own ("border-top").
  bool styled = widget->GetStyleValue(GRPWIDGETSTYLE_BORDERSTYLE) != 0;
  GRPWIDGETBOX* box = widget->GetBox();
  const struct
  {
    int side, width, style, bit;
    float GRPWIDGETBOX::*field;
  } SIDES[] = {
    {GRPWIDGETSTYLE_BORDERBOTTOM, GRPWIDGETSTYLE_BORDERBOTTOMWIDTH, GRPWIDGETSTYLE_BORDERBOTTOMSTYLE, 1,
     &GRPWIDGETBOX::borderBottom},
    {GRPWIDGETSTYLE_BORDERTOP, GRPWIDGETSTYLE_BORDERTOPWIDTH, GRPWIDGETSTYLE_BORDERTOPSTYLE, 8,
     &GRPWIDGETBOX::borderTop},
    {GRPWIDGETSTYLE_BORDERLEFT, GRPWIDGETSTYLE_BORDERLEFTWIDTH, GRPWIDGETSTYLE_BORDERLEFTSTYLE, 4,
     &GRPWIDGETBOX::borderRight},
    {GRPWIDGETSTYLE_BORDERRIGHT, GRPWIDGETSTYLE_BORDERRIGHTWIDTH, GRPWIDGETSTYLE_BORDERRIGHTSTYLE, 2,
     &GRPWIDGETBOX::borderLeft},
  };
  // A border style without any side switched on still returns true, but with an empty mask, which
  // the caller treats as no border.
  bool any = styled;
  float widest = 0;
  for (const auto& side : SIDES)
  {
    if (widget->GetStyleValue(side.side) == 0 || (!styled && widget->GetStyleValue(side.style) == 0))
      continue;
    any = true;
    // This is more than a query: the side's width is written to the box, which changes the room
    // the border takes. BuildBorder and DropBorder therefore rely on having called it first.
    box->*side.field = widget->GetStyleValue(side.width);
    widest = std::max(widest, box->*side.field);
    mask |= side.bit;
  }
  // Without "border-width" the sides give the stroke.
  if (stroke == 0)
    stroke = widest;
  return any;
}

void GRPWIDGETPARTBUILDER::DropBorder(GRPWIDGET* widget)
{
  GRPWIDGETBOX* box = widget->GetBox();
  bool room = box->borderLeft != 0 || box->borderRight != 0 || box->borderTop != 0 || box->borderBottom != 0;
  // With neither room nor an element there is nothing to undo, and returning here spares the
  // parent a layout for every widget without a border.
  if (!room && !widget->GetParts()->count(5))
    return;
  widget->RemovePart(5);
  // "border-width" alone keeps the room it gives.
  if (widget->GetStyleValue(GRPWIDGETSTYLE_BORDERWIDTH) == 0)
    box->borderLeft = box->borderRight = box->borderTop = box->borderBottom = 0;
  ParentLayout(widget);
}

void GRPWIDGETPARTBUILDER::BuildBorder(GRPWIDGET* widget)
{
  widget->ClearDirty(GRPWIDGET_DIRTY_BUILDBORDER);
  if (widget->GetStyleValue(GRPWIDGETSTYLE_BORDERSTYLE) == 1)
  {
    auto found = widget->GetPartNodes()->find(5);
    // This style only hides the node; the element and the room in the box stay. A later build with
    // another style makes the node visible again.
    if (found != widget->GetPartNodes()->end())
      found->second->SetVisible(false);
    return;
  }
  int32_t mask = 0;
  float stroke = 0;
  if (!BorderMask(widget, mask, stroke) || mask == 0)
  {
    DropBorder(widget);
    return;
  }
  widget->RemovePart(5);
  // Unlike the box shadow and the outline, the size passed here leaves out the border widths.
  float w = widget->GetDrawnWidth();
  float h = widget->GetBox()->height;
  PICTUREFRAME picture = PictureFrame(widget, w, h);
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPELEMENT* element =
    builder ? builder->CreateRoundedRectangleBorder(w, h, widget->GetStyleValue(GRPWIDGETSTYLE_BORDERRADIUS), stroke,
                                                    mask, picture.u, picture.v, picture.x, picture.y)
            : nullptr;
  GRPNODE* node = element ? PartNode(widget, 5) : nullptr;
  if (!node)
  {
    delete element;
    return;
  }
  node->SetVisible(true);
  SetPart(widget, 5, element, node);
  widget->SetDirty(GRPWIDGET_DIRTY_UPDATEBORDER);
  ParentLayout(widget);
}

void GRPWIDGETPARTBUILDER::UpdateBorder(GRPWIDGET* widget)
{
  auto found = widget->GetParts()->find(5);
  if (found == widget->GetParts()->end())
    return;
  Colour(widget, 5, 0);
  GRPMATERIAL* image = widget->GetStyleValue(GRPWIDGETSTYLE_BORDERIMAGE) != 0 ? widget->GetPartTexture(5) : nullptr;
  // Null is passed on purpose when there is no border image, so that an earlier image goes away.
  // The program must be set after Colour, which has just chosen the plain one.
  found->second->GetNode()->SetMaterial(image);
  found->second->SetProgram(GetProgram(image ? 1 : 0));
}

//----------------------------------------------------------------------------
// Outline
//----------------------------------------------------------------------------
void GRPWIDGETPARTBUILDER::BuildOutline(GRPWIDGET* widget)
{
  widget->ClearDirty(GRPWIDGET_DIRTY_BUILDOUTLINE);
  if (widget->IsAnonymousWord() || widget->GetStyleValue(GRPWIDGETSTYLE_OUTLINE) == 0 ||
      widget->GetStyleValue(GRPWIDGETSTYLE_OUTLINESTYLE) == 0)
  {
    widget->ClearDirty(GRPWIDGET_DIRTY_UPDATEOUTLINE);
    return;
  }
  widget->RemovePart(6);
  GRPWIDGETBOX* box = widget->GetBox();
  float offset = widget->GetStyleValue(GRPWIDGETSTYLE_OUTLINEOFFSET);
  // A width of 100 with borders of 1 and an offset of 2 gives 100 + 2 + 4 = 106, and the node is
  // placed at -1 - 2 = -3, so the outline surrounds the border evenly.
  float w = box->width + box->borderLeft + box->borderRight + 2 * offset;
  float h = box->height + box->borderTop + box->borderBottom + 2 * offset;
  PICTUREFRAME picture = PictureFrame(widget, w, h);
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  // The outline has square corners whatever the border radius is, and the mask 15 draws all four
  // sides.
  GRPELEMENT* element = builder ? builder->CreateRoundedRectangleBorder(w, h, 0,
                                                                        widget->GetStyleValue(GRPWIDGETSTYLE_OUTLINEWIDTH),
                                                                        15, picture.u, picture.v, picture.x, picture.y)
                                : nullptr;
  GRPNODE* node = element ? PartNode(widget, 6) : nullptr;
  if (!node)
  {
    delete element;
    return;
  }
  node->SetPosition(-box->borderLeft - offset, -box->borderTop - offset, 0);
  SetPart(widget, 6, element, node);
  widget->SetDirty(GRPWIDGET_DIRTY_UPDATEOUTLINE);
  ParentLayout(widget);
}

void GRPWIDGETPARTBUILDER::UpdateOutline(GRPWIDGET* widget)
{
  Colour(widget, 6, 0);
}
