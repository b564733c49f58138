/*
 * Draws a text as one element with one mesh. A rebuild takes the text's mutex and the glyph lock,
 * places an element per glyph in a temporary object, aligns them, drops the blanks, merges the
 * rest and moves the merged mesh into this element. If any step fails, an empty mesh is put in
 * instead, so no partial text is drawn. MakeFromNode makes such an element from a node's user
 * values, and Register hands that function to GRPOBJECT.
 */
#include "geometry/grptextelement.h"

#include <new> // std::nothrow

#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "geometry/grpfilettf.h"
#include "geometry/grpfont.h"
#include "geometry/grpfontmanager.h"
#include "geometry/grpobjectbuilder.h"
#include "graphics/grpmaterialattributes.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpuserdatacontainer.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"

namespace
{
GRPFACTORY* Factory()
{
  return MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
}

const char16_t* UserValue(GRPNODE* node, const char16_t* key)
{
  GRPSTRING* value = node->FindUserValue(key);
  return value && value->Get() ? value->Get() : nullptr;
}

// The font registered under the name as given, else under the name with
// ".ttf" (added when it has none), else loaded from that file of the fonts
// folder; null when none is, said in one line naming what was given (a
// file that opens but does not read says so itself).
GRPFONT* FontByName(const GRPSTRING& name, const GRPSTRING& box)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONTMANAGER* fonts = builder ? builder->GetFontManagerCreate() : nullptr;
  if (!fonts)
    return nullptr;
  if (GRPFONT* font = fonts->GetFont(name.Get()))
    return font;
  GRPSTRING file(name);
  // "verdana" becomes "verdana.ttf"; a name that already contains the ending is looked up again
  // unchanged.
  if (file.Find(u".ttf") < 0)
    file.Add(u".ttf");
  if (GRPFONT* font = fonts->GetFont(file.Get()))
    return font;
  if (!GRPFILETTF::Exists(file.Get()))
  {
    KLOGSINK::Log("GRPTEXTELEMENT::MakeFromNode", 4, "the font \"%ls\" of the text \"%ls\" is neither a font loaded "
                  "under that name nor the file \"%ls\": the text is not made", name.Get() ? name.Get() : u"",
                  box.Get() ? box.Get() : u"", file.Get() ? file.Get() : u"");
    return nullptr;
  }
  // Fetched back under the file name, so a later text asking for "verdana" finds it at the second
  // lookup above and loads nothing.
  return fonts->LoadFont(file.Get(), file.Get(), nullptr) ? fonts->GetFont(file.Get()) : nullptr;
}
} // namespace

GRPTEXTELEMENT::GRPTEXTELEMENT()
{
}

GRPTEXTELEMENT::~GRPTEXTELEMENT()
{
  SetMesh(nullptr);
}

//---------------------------------------------------------------- made from a node

GRPELEMENT* GRPTEXTELEMENT::MakeFromNode(GRPNODE* node)
{
  if (!node)
    return nullptr;
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  GRPFONTMANAGER* fonts = builder ? builder->GetFontManagerCreate() : nullptr;
  GRPSTRING fontName(fonts ? fonts->GetDefaultFontName().Get() : u"arial.ttf");
  const char16_t* given = UserValue(node, u"Font");
  if (!given)
    given = UserValue(node, u"font");
  if (given)
    fontName.Set(given);
  const char16_t* text = UserValue(node, u"UserValue");
  const char16_t* mask = UserValue(node, u"UserMask");
  // Checked before the font is sought, so a node that describes no text never causes a font file
  // to be read.
  if (!mask || !*mask)
    return nullptr;
  const char16_t* align = UserValue(node, u"Align");
  const char16_t* materialName = UserValue(node, u"Material");

  GRPFONT* font = FontByName(fontName, *node->GetName());
  if (!font)
    return nullptr;
  GRPMATERIAL* material = nullptr;
  GRPMATERIALLIBRARY* library = materialName && *materialName ? GRPMATERIALLIBRARY::GetInstance() : nullptr;
  // A name the library does not know leaves this null; the text is still made and the node keeps
  // its material.
  if (library)
    material = library->FindMaterial(materialName);

  GRPTEXTELEMENT* element = new (std::nothrow) GRPTEXTELEMENT();
  if (!element)
    return nullptr;
  element->SetName(*node->GetName());
  element->SetNode(node);
  element->SetFont(font);
  // Without "Align" the text is left aligned (0), not centred as the container's own default of 1
  // would have it.
  element->SetAlignment(align ? GRPSTRING::ConvertToInt(align) : 0);
  // A mask that is not a format of one number is refused, and the element keeps "%.02f".
  element->SetNumberFormat(mask);
  // Comes after the font and the alignment because a changed text is rebuilt at once with whatever
  // is set by then.
  element->SetText(text ? text : u"");
  element->SetColor(*node->GetAttributes()->GetDiffuseColor());
  if (material)
    node->SetMaterial(material);
  return element;
}

void GRPTEXTELEMENT::Register()
{
  GRPOBJECT::SetTextElementMaker(&GRPTEXTELEMENT::MakeFromNode);
}

//---------------------------------------------------------------- values

void GRPTEXTELEMENT::PassOn(GRPANIMATION::NODE* animationNode, unsigned channel, unsigned component,
                            double newValue, double base)
{
  if (GetNode())
    GetNode()->SetAnimatedValue(animationNode, channel, component, newValue, base);
}

//---------------------------------------------------------------- rebuild

bool GRPTEXTELEMENT::AddGlyphs(GRPOBJECT& layout)
{
  GRPFACTORY* factory = Factory();
  uint32_t n = text.GetSize();
  // NextGlyph moves i, by two for a surrogate pair. With no factory nothing is added and the
  // answer is true; Lay then fails in TakeEmptyMesh, which needs the factory too.
  for (uint32_t i = 0; i < n && factory;)
  {
    float kerning = 0;
    GRPELEMENT* glyph = NextGlyph(i, kerning);
    if (!glyph)
      continue;
    GRPELEMENT* e = factory->CreateElement();
    // Caught here rather than further up, because e belongs to nobody else yet and must be
    // deleted.
    GRPNODE* node = e ? KNOMEMORY::Run([&] { return layout.CreateNode(); }, [] { return (GRPNODE*)nullptr; }) : nullptr;
    if (!node || !e->ShareMesh(glyph))
    {
      delete e;
      return false;
    }
    e->SetNode(node);
    node->MarkDirty();
    for (int k = 0; k < 3; k++)
      e->GetBoundingBox()->size[k] = glyph->GetBoundingBox()->size[k];
    // Alignment and Lay work from the placed element's own box, so size and metrics are copied
    // along with the shared mesh.
    CopyGlyphMetrics(glyph, e, kerning);
    // From here on a successful add makes the element the layout's; until then it is deleted here.
    if (!KNOMEMORY::Run([&] { return layout.AddElement(e); }, [] { return false; }))
    {
      delete e;
      return false;
    }
  }
  return true;
}

bool GRPTEXTELEMENT::Notify(int event, GRPSUBJECT* subject)
{
  // The end of the font is handled here and goes no further; other events reach the element's own
  // handling.
  return FontGone(event, subject) || GRPELEMENT::Notify(event, subject);
}

// The merge argument is ignored: this kind of text is always merged.
bool GRPTEXTELEMENT::Rebuild(bool)
{
  KMUTEXLOCK lock(mutex);
  // Taken after the text's mutex. Code that needs both must keep that order, or two threads could
  // wait for each other.
  KMUTEXLOCK glyphLock(GetGlyphLock());
  GRPBB last;
  bool whole = false;
  {
    BUSY busy(ready);
    spare = 0.0f;
    const bool lost = LostFont("GRPTEXTELEMENT::Rebuild");
    // Only a font that went counts as lost. A text that never had one finds no glyphs, takes the
    // empty mesh and answers true.
    whole = !lost && KNOMEMORY::Run([&] { return Lay(last); }, [] { return false; });
    if (!whole)
    {
      // A text is drawn whole or not at all.
      if (!lost)
        KLOGSINK::Log("GRPTEXTELEMENT::Rebuild", 4, "no memory for the mesh of the text \"%ls\"; not drawn",
                      text.Get() ? text.Get() : u"");
      // Takes the former text off the screen; if this is refused as well, the old mesh stays.
      KNOMEMORY::Run([&] { return TakeEmptyMesh(); }, [] { return false; });
    }
    lock.Unlock();
  }

  UpdateBoundingBox();
  float* own = GetBoundingBox()->extents;
  // Written after the update, which works on the same box.
  for (int slot : {GRPAABB_ASCENT, GRPAABB_DESCENT, GRPAABB_ADVANCE, GRPAABB_LINEHEIGHT})
    own[slot] = last.extents[slot];
  // What the last glyph's advance leaves beyond its width: an advance of 10 and a width of 8 give
  // 2.
  own[GRPAABB_TRAILINGX] = last.extents[GRPAABB_ADVANCE] - last.size[0];
  return whole;
}

bool GRPTEXTELEMENT::Lay(GRPBB& last)
{
  // Noted before the mesh is replaced, to be set again afterwards.
  GRPSHADERPROGRAM* program = GetProgram();
  GRPOBJECT layout;
  if (!AddGlyphs(layout))
    return false;
  SetUpAlignTool();

  // The last glyph's metrics become the text's.
  KVECTOR<GRPELEMENT*>* glyphs = layout.GetElements();
  // Copied by value before the blanks go, so a text that ends in a space takes that space's
  // metrics.
  if (glyphs->size)
    last = *glyphs->data[glyphs->size - 1]->GetBoundingBox();
  // Blanks are still listed here, so the space in "a b" keeps its room between the letters.
  alignTool.AlignAll(&layout, wrapBox);

  // Blanks have nothing to merge: they leave once placed. One with no glyph
  // left (emptied, or blanks only) shows none.
  DropBlanks(&layout);
  if (!glyphs->size)
    return TakeEmptyMesh();
  if (!layout.MergeAllElements())
    return false;
  if (glyphs->size)
  {
    TakeMergedMesh(glyphs->data[0]);
    SetProgram(program);
  }
  return true;
}

void GRPTEXTELEMENT::TakeMergedMesh(GRPELEMENT* merged)
{
  GRPMESH* mesh = merged->GetMesh();
  GRPMESH* old = GetMesh();
  // Buffers are taken only from a mesh this element owns; those of a shared mesh still serve
  // others.
  if (old && !IsMeshShared() && old != mesh)
  {
    // The GPU buffers are reused: the next draw uploads into them.
    mesh->SetVertexBuffer(old->GetVertexBuffer());
    mesh->SetIndexBuffer(old->GetIndexBuffer());
    // Cleared on the old mesh so that each buffer has one holder when SetMesh below lets that mesh
    // go.
    old->SetVertexBuffer(0);
    old->SetIndexBuffer(0);
  }
  // Marked shared first, so the temporary element gives the mesh up without deleting it.
  merged->SetMeshShared(true);
  merged->SetMesh(nullptr);
  // Told only when it changes: the scene it is drawn in is locked to hear it.
  if (GetPriority() != 0)
    SetPriority(0);
  // The reused buffers still hold the former text until the new vertices are uploaded.
  mesh->SetUploaded(false);
  // Drawn, never edited: the GL buffer is its only copy after the upload.
  mesh->SetFreedAtUpload(true);
  SetMesh(mesh);
  // Owned from now on, which lets the next rebuild reuse its buffers.
  SetMeshShared(false);
  mesh->SetName(text);
}

bool GRPTEXTELEMENT::TakeEmptyMesh()
{
  GRPFACTORY* factory = Factory();
  GRPMESH* mesh = factory ? factory->CreateMesh() : nullptr;
  // The new mesh is made before the old one is touched, so a refusal changes nothing. Unlike
  // TakeMergedMesh, no buffers are carried over.
  if (!mesh)
    return false;
  SetMesh(mesh);
  SetMeshShared(false);
  mesh->SetName(text);
  return true;
}
