/*
 * Turns one TrueType face into outlines, 3D glyph elements and text objects. A load reads the file
 * into ttf, takes the metrics of the space and lays out one empty slot per glyph. GetGlyphShape
 * fills a slot under shapeLock when its glyph is first asked for; CreateGlyphElement flattens that
 * outline, builds faces, sides and stroke as the attributes ask, and writes the metrics into the
 * bounding box. Outlines may lie in memory the font also owns, so they are deleted before that
 * memory goes. Text elements and boxes are handed the font, the text and their layout settings
 * here.
 */
#include "geometry/grpfont.h"

#include <new> // std::nothrow

#include "foundation/karena.h"
#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "geometry/grpfilettf.h"
#include "geometry/grpmappingprojectioncubic.h"
#include "geometry/grpobjectbuilder.h"
#include "geometry/grpobjectbuilderalgorithmextrude.h"
#include "geometry/grpobjectbuilderalgorithmstroke.h"
#include "geometry/grpobjectbuilderalgorithmtriangulizationear.h"
#include "geometry/grpshape.h"
#include "geometry/grptextbox.h"
#include "geometry/grptextelement.h"
#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpscene.h"
#include "platform/moprafactory.h"

GRPFONT::GRPFONT()
{
  SetSubjectType(GRPFONT_SUBJECT_TYPE);
  // Texts are made on the loader thread too.
  GuardObservers();
}

GRPFONT::~GRPFONT()
{
  // The texts forget the font before its glyphs go.
  Notify(GRPSUBJECT_EVENT_DELETED);
  // Not left to the members: shapes holds bare pointers, and the outlines have to go while
  // outlineMemory still exists.
  DeleteShapes();
  for (auto& entry : meshes)
    delete entry.second;
  // Elements that callers put into the cache through GetGlyphElements belong to the font and end
  // with it.
  for (auto& entry : elements)
    delete entry.second;
}

bool GRPFONT::LoadFile(const char16_t* path)
{
  return Load("GRPFONT::LoadFile", path, [&](GRPFILETTF& read) { return read.Load(path); });
}

bool GRPFONT::LoadBytes(const uint8_t* bytes, size_t count, const char16_t* name)
{
  return Load("GRPFONT::LoadBytes", name, [&](GRPFILETTF& read) { return read.LoadBytes(bytes, count, name); });
}

// Both loaders share this path and differ only in read, which fills the new GRPFILETTF. On false,
// error is ERROR_FILE when read refused and ERROR_MEMORY when memory did.
template <typename READ>
bool GRPFONT::Load(const char* source, const char16_t* name, READ read)
{
  // A refused throwing new anywhere in the load leaves no font: one line.
  try
  {
    ttf.reset(new (std::nothrow) GRPFILETTF());
    if (!ttf)
      return NoMemory(source, name);
    if (!read(*ttf))
    {
      ttf.reset();
      error = ERROR_FILE;
      return false;
    }
    file.Set(name ? name : u"");
    return TakeOutlines();
  }
  catch (const std::bad_alloc&)
  {
    // The lock taken in TakeOutlines was released as the exception unwound, so Unload can take
    // shapeLock here without blocking on itself.
    Unload();
    return NoMemory(source, name);
  }
}

void GRPFONT::Unload()
{
  std::lock_guard<std::mutex> hold(shapeLock);
  // The outlines' destructors run before the arena that may hold them is reset.
  DeleteShapes();
  shapes.clear();
  outlineMemory.reset();
  ttf.reset();
}

// Metrics, and a slot for every glyph's outline: each is made from the file
// when first asked for. A font loaded again drops the outlines it held.
bool GRPFONT::TakeOutlines()
{
  // Comes before UpdateMetrics, which copies the space's ascent, descent and line gap out of the
  // file object.
  ttf->UpdateVerticalMetrics();
  UpdateMetrics();
  ttf->LoadAllOutlines();
  // Held to the end of the method, so GetGlyphShape on another thread waits while outlines, arena
  // and slots are exchanged.
  std::lock_guard<std::mutex> hold(shapeLock);
  DeleteShapes();
  // Blocks of 16 KiB (a few glyphs) doubling up to a mebibyte.
  outlineMemory.reset(new (std::nothrow) KARENA(16 * 1024, KARENA::LARGEST_BLOCK));
  // The glyph index is the slot index, and a null slot means "not made yet".
  shapes.assign((size_t)ttf->GetGlyphCount(), nullptr);
  return true;
}

void GRPFONT::DeleteShapes()
{
  for (GRPSHAPE*& shape : shapes)
  {
    delete shape;
    shape = nullptr;
  }
}

GRPSHAPE* GRPFONT::ShapeOfGlyph(uint32_t glyph)
{
  // A reference to the slot, so an outline made below is kept for the next caller. The index is
  // not checked here: callers keep it below shapes.size() and hold shapeLock, which a std::mutex
  // does not let one thread take twice.
  GRPSHAPE*& shape = shapes[glyph];
  if (!shape && ttf)
  {
    shape = KNOMEMORY::Run([&] {
      return ttf->GetGlyphShape(glyph, outlineMemory.get());
    }, []() -> GRPSHAPE* { return nullptr; });
    // Success leaves error as it was. After a refusal the slot is still null, so the next request
    // tries again.
    error = shape ? error : ERROR_MEMORY;
  }
  return shape;
}

const std::vector<GRPSHAPE*>& GRPFONT::GetShapes()
{
  std::lock_guard<std::mutex> hold(shapeLock);
  uint32_t missing = 0;
  // A refused glyph does not stop the loop; refusals are counted so that the log gets one line
  // with the total.
  for (uint32_t g = 0; g < (uint32_t)shapes.size(); g++)
    missing += !ShapeOfGlyph(g);
  if (missing && ttf)
    KLOGSINK::Log("GRPFONT::GetShapes", 4, "\"%ls\": no memory for the outlines of %u glyphs",
                  file.Get() ? file.Get() : u"", missing);
  return shapes;
}

bool GRPFONT::NoMemory(const char* source, const char16_t* name)
{
  KLOGSINK::Log(source, 4, "\"%ls\": no memory for the font", name ? name : u"");
  error = ERROR_MEMORY;
  return false;
}

bool GRPFONT::UpdateMetrics()
{
  if (!ttf)
    return false;
  ttf->GetGlyphMetrics(32, &spaceAdvance, &spaceBearing, &spaceAscent, &spaceDescent, &spaceLineGap);
  spaceWidth = spaceAdvance;
  // The descent is subtracted because it is negative below the baseline: ascent 0.9, descent -0.2
  // and gap 0.1 give a line height of 1.2.
  lineHeight = spaceAscent - spaceDescent + spaceLineGap;
  return true;
}

int32_t GRPFONT::SetStyleFromName(const char16_t* text)
{
  // The search is case-sensitive, so the caller lowers the name first. "bold oblique" gives 1 | 2
  // = 3; a null name or "regular" gives 0.
  std::u16string name(text ? text : u"");
  style = 0;
  if (name.find(u"bold") != std::u16string::npos)
    style |= 1;
  // "Oblique" is the italic style of the families that name it so.
  if (name.find(u"italic") != std::u16string::npos || name.find(u"oblique") != std::u16string::npos)
    style |= 2;
  return style;
}

GRPSHAPE* GRPFONT::GetGlyphShape(uint32_t code)
{
  // Without a file the index is 0. The cast turns a negative index into a huge one, which the size
  // test below rejects.
  uint32_t glyph = ttf ? (uint32_t)ttf->GetGlyphIndex(code) : 0;
  std::lock_guard<std::mutex> hold(shapeLock);
  // Cleared under the lock, so that ERROR_MEMORY seen after ShapeOfGlyph comes from this request
  // and not from an earlier one.
  error = ERROR_NONE;
  GRPSHAPE* shape = glyph < shapes.size() ? ShapeOfGlyph(glyph) : nullptr;
  if (shape)
    return shape;
  if (error == ERROR_MEMORY)
    KLOGSINK::Log("GRPFONT::GetGlyphShape", 4, "\"%ls\": no memory for the outline of glyph %u",
                  file.Get() ? file.Get() : u"", glyph);
  else
    error = ERROR_NOOUTLINE;
  return nullptr;
}

bool GRPFONT::SetAttributes(const GRPFONTATTRIBUTES& record)
{
  // BuildGlyphSolid reads the record at each build, so elements made earlier keep the look they
  // were built with.
  attributes = record;
  return true;
}

//---------------------------------------------------------------- glyphs

namespace
{
GRPFACTORY* Factory()
{
  return MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
}

// A new element with an empty mesh of the graphics factory.
GRPELEMENT* NewElementWithMesh()
{
  GRPFACTORY* factory = Factory();
  GRPELEMENT* element = factory ? factory->CreateElement() : nullptr;
  // No element means no mesh either, so the single test below covers both failures, and deleting a
  // null element does nothing.
  GRPMESH* mesh = element ? factory->CreateMesh() : nullptr;
  if (!mesh)
  {
    delete element;
    return nullptr;
  }
  element->SetMesh(mesh);
  element->SetMeshShared(false);
  return element;
}
} // namespace

// Works on two shapes: joined, with holes merged into their contours, feeds the triangulated
// faces; flat, with its contours as flattened, feeds the sides and the stroke. With every part
// switched off the result is an element with an empty mesh, not null.
GRPELEMENT* GRPFONT::BuildGlyphSolid(const GRPSHAPE* outline)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  if (!builder)
    return nullptr;
  // A glyph is made whole or not at all: a refused contour leaves it out
  // (the flattening says so).
  std::unique_ptr<GRPSHAPE> flat(builder->FlattenShape(outline, attributes.quality));
  if (!flat)
    return nullptr;
  std::unique_ptr<GRPSHAPE> joined(builder->MergeHoles(flat.get()));
  if (!joined)
  {
    KLOGSINK::Log("GRPFONT::BuildGlyphSolid", 4, "no memory for the contours of a glyph");
    return nullptr;
  }
  // A glyph of one contour drawn counter-clockwise is turned for the ear clipper.
  joined->NormalizeOrientation();
  // Each part owns its element, so an early return frees whatever was built before it.
  std::unique_ptr<GRPELEMENT> parts[4]; // front, back, sides, stroke
  // Once one part fails the later ones are skipped, because a glyph lacking a side or a face is
  // not handed out.
  bool failed = false;
  if (joined->size)
  {
    GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR triangulator(builder);
    if (attributes.front)
    {
      triangulator.normal = GRPVECTOR(0.0f, 0.0f, 1.0f);
      triangulator.depthOffset = 0.0f;
      parts[0].reset(builder->BuildElement(joined.get(), &triangulator));
      failed |= !parts[0];
    }
    if (attributes.back && !failed)
    {
      triangulator.normal = GRPVECTOR(0.0f, 0.0f, -1.0f);
      // With extrude 2 the front lies at depth 0 and the back at depth 2, where sides of depth 2
      // end. With extrude 0 both faces share one plane and there are no sides.
      triangulator.depthOffset = attributes.extrude;
      parts[1].reset(builder->BuildElement(joined.get(), &triangulator));
      failed |= !parts[1];
    }
  }
  if (flat->size && !failed)
  {
    if (attributes.extrude != 0.0f)
    {
      GRPOBJECTBUILDERALGORITHMEXTRUDE extrusion(builder);
      extrusion.depth = attributes.extrude;
      extrusion.layers = 1;
      extrusion.smoothNormals = attributes.unifynormals;
      extrusion.flipNormals = attributes.reversenormals;
      parts[2].reset(builder->BuildElement(flat.get(), &extrusion));
      failed |= !parts[2];
    }
    // One width other than zero is enough for a stroke; the miter threshold is their sum, so
    // widths 0.5 and 0.25 give 0.75.
    if (attributes.leftwidth != 0.0f || attributes.rightwidth != 0.0f)
    {
      GRPOBJECTBUILDERALGORITHMSTROKE stroke(builder);
      stroke.SetSpare1(1);
      stroke.SetLeftWidth(attributes.leftwidth);
      stroke.SetRightWidth(attributes.rightwidth);
      stroke.SetWallHeight(attributes.wallheight);
      stroke.SetJoinMode(attributes.joinmode);
      stroke.SetSpare3(attributes.strokespare);
      stroke.SetLift(attributes.lift);
      stroke.SetMiterThreshold(attributes.leftwidth + attributes.rightwidth);
      parts[3].reset(builder->BuildElement(flat.get(), &stroke));
      failed |= !parts[3];
    }
  }
  if (failed)
    return nullptr;
  // A refused element and a refused merge both end as a null result, so one log line serves for
  // either.
  GRPELEMENT* result = NewElementWithMesh();
  for (auto& part : parts)
    if (result && part && !result->Merge(part.get()))
    {
      delete result;
      result = nullptr;
    }
  if (!result)
  {
    KLOGSINK::Log("GRPFONT::BuildGlyphSolid", 4, "no memory for the mesh of a glyph");
    return nullptr;
  }
  result->SetRenderMode(4);
  GRPMAPPINGPROJECTIONCUBIC projection;
  projection.Apply(result);
  // A corner shared by several triangles is one record: every text made
  // with the glyph copies it once.
  result->GetMesh()->WeldRecords();
  return result;
}

void GRPFONT::WriteGlyphMetrics(uint32_t code, GRPELEMENT* element)
{
  float advance = 0, bearing = 0, ascent = 0, descent = 0, gap = 0;
  if (ttf)
    ttf->GetGlyphMetrics(code, &advance, &bearing, &ascent, &descent, &gap);
  // Runs before the slots are written, so the update cannot replace the font metrics stored below.
  element->UpdateBoundingBox();
  float* e = element->GetBoundingBox()->extents;
  for (int slot : {GRPAABB_TRAILINGX, GRPAABB_LEADINGX, GRPAABB_LEADINGY, GRPAABB_TRAILINGY, GRPAABB_EXTRA})
    e[slot] = 0.0f;
  e[GRPAABB_BEARING] = bearing;
  e[GRPAABB_ADVANCE] = advance;
  e[GRPAABB_ASCENT] = ascent;
  e[GRPAABB_DESCENT] = descent;
  // The line height is the font's, the same for each glyph, while the other metrics are asked for
  // by code.
  e[GRPAABB_LINEHEIGHT] = lineHeight;
}

GRPELEMENT* GRPFONT::CreateGlyphElement(uint32_t code)
{
  GRPSHAPE* outline = GetGlyphShape(code);
  if (!outline)
    return nullptr;
  // An outline with no contours, such as that of a space, is a valid glyph and not a failure. A
  // null outline has already returned above.
  if (!outline->size)
  {
    // A blank: an empty mesh, the advance and the empty flag.
    GRPELEMENT* blank = NewElementWithMesh();
    if (!blank)
      return nullptr;
    float advance = 0;
    if (ttf)
      ttf->GetGlyphMetrics(code, &advance, nullptr, nullptr, nullptr, nullptr);
    blank->GetBoundingBox()->extents[GRPAABB_ADVANCE] = advance;
    blank->GetBoundingBox()->extents[GRPAABB_EMPTY] = 1.0f;
    return blank;
  }
  GRPELEMENT* element = BuildGlyphSolid(outline);
  if (!element)
    return nullptr;
  // Needs the finished mesh, since the bounding box is computed from it before the metrics go in.
  WriteGlyphMetrics(code, element);
  GRPSTRING name;
  name.Format(u"[%c]", (int)(char16_t)code);
  element->GetMesh()->SetName(name);
  element->SetName(name);
  element->SetMeshShared(false);
  return element;
}

GRPMESH* GRPFONT::CreateGlyphMesh(uint32_t code)
{
  GRPFACTORY* factory = Factory();
  GRPMESH* mesh = factory ? factory->CreateMesh() : nullptr;
  if (!mesh)
    return nullptr;
  // When this is null neither branch below runs, and the mesh is returned without an advance or
  // the empty flag.
  GRPSHAPE* outline = GetGlyphShape(code);
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  if (outline && outline->size && builder)
    delete builder->FlattenShape(outline, attributes.quality);
  else if (outline)
  {
    float advance = 0;
    if (ttf)
      ttf->GetGlyphMetrics(code, &advance, nullptr, nullptr, nullptr, nullptr);
    mesh->GetBoundingBox()->extents[GRPAABB_ADVANCE] = advance;
    mesh->GetBoundingBox()->extents[GRPAABB_EMPTY] = 1.0f;
  }
  return mesh;
}

//---------------------------------------------------------------- text factories

GRPTEXTELEMENT* GRPFONT::CreateTextElement(GRPNODE* node, const char16_t* text, int32_t alignment)
{
  return NewTextElement(node, text, alignment, nullptr);
}

GRPTEXTELEMENT* GRPFONT::CreateWrappedTextElement(GRPNODE* node, const char16_t* text, GRPBB* wrap)
{
  return NewTextElement(node, text, 0, wrap);
}

GRPTEXTELEMENT* GRPFONT::NewTextElement(GRPNODE* node, const char16_t* text, int32_t alignment, GRPBB* wrap)
{
  // A text without its mutex is refused whole.
  GRPTEXTELEMENT* element = new (std::nothrow) GRPTEXTELEMENT();
  // Deleting here covers both cases: a null element is ignored, and one without a mutex is freed.
  if (!element || !element->GetMutex())
  {
    delete element;
    return nullptr;
  }
  element->SetNode(node);
  element->SetFont(this);
  // Taken as it stands: text from pages and files is never a format.
  element->GetText()->Set(text ? text : u"");
  element->SetAlignment(alignment);
  element->SetWrapBox(wrap);
  // Last, so that the build sees the node, font, text, alignment and wrap box set above.
  element->Rebuild(true);
  return element;
}

// With width 10 and advances of 6 without kerning, "abc" sums to 6, then 12: fitting is "ab", rest
// is "c" and the answer is false. The answer is also false when the last character is the one that
// passes, though rest is then empty. Either output may be null.
bool GRPFONT::MeasureFit(float width, const char16_t* text, GRPSTRING* fitting, GRPSTRING* rest)
{
  std::u16string first, second;
  const char16_t* p = text ? text : u"";
  float sum = 0.0f;
  bool fits = true;
  for (; *p; p++)
  {
    if (*p == u'\n')
    {
      p++;
      fits = false;
      break;
    }
    float advance = 0.0f;
    uint32_t units = 1, next = 1;
    // Without a file nothing is added to sum, so for a width of zero or more only a line feed
    // splits the text.
    if (ttf)
    {
      // A surrogate pair is measured, and kept, as one character.
      uint32_t code = ttf->DrawnCode(p, units);
      ttf->GetGlyphMetrics(code, &advance, nullptr, nullptr, nullptr, nullptr);
      // Kerning with the following character is added before the test, so it can decide whether
      // this character passes the width.
      sum += advance + ttf->GetKerning(code, ttf->DrawnCode(p + units, next));
    }
    first.append(p, units);
    // Leaves p on the character's last unit; the loop step, or the p++ below, then moves past it.
    // A pair advances by 1 + 1 units.
    p += units - 1;
    if (sum > width)
    {
      p++;
      fits = false;
      break;
    }
  }
  // p stands just after the split, or on the terminator when the whole text fits, which makes rest
  // empty.
  second.assign(p);
  if (fitting)
    fitting->Set(first);
  if (rest)
    rest->Set(second);
  return fits;
}

GRPTEXTBOX* GRPFONT::CreateTextBox(GRPSCENE* scene, GRPNODE* node, const char16_t* text, int32_t alignment)
{
  GRPTEXTBOX* box = new (std::nothrow) GRPTEXTBOX(scene);
  if (!box)
    return nullptr;
  box->SetRootNode(node);
  box->SetFont(this);
  box->SetAlignment(alignment);
  box->SetText(text);
  return box;
}

GRPTEXTBOX* GRPFONT::CreateTextBoxInScene(GRPSCENE* scene, const char16_t* text, int32_t alignment)
{
  // A null scene gives no node and so a null result.
  GRPNODE* node = scene ? scene->CreateNode() : nullptr;
  return node ? CreateTextBox(scene, node, text, alignment) : nullptr;
}

GRPTEXTBOX* GRPFONT::CreateEmptyTextBox(GRPSCENE* scene, int32_t alignment)
{
  return CreateTextBoxInScene(scene, u"", alignment);
}
