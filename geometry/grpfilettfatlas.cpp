/*
 * Rasterises a face's characters into one grid bitmap and turns strings into meshes of quads that
 * sample it. Build measures the glyphs, sizes the grid and copies glyphs into it through Place,
 * which also records each code's texture rectangle and metrics. The text functions read those
 * records, so text made before Build has neither glyph sizes nor advances. Two units meet here:
 * bitmap boxes are in pixels at PIXELHEIGHT, while advances, kerning and ascent are in font units
 * and need the extra factor scale.
 */
#include "geometry/grpfilettfatlas.h"

#include <algorithm> // std::max
#include <cmath>     // floor, sqrt
#include <cstring>   // memcpy
#include <new>       // std::nothrow

#include "foundation/klogsink.h"
#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grptexture.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

GRPFILETTF::ATLAS::ATLAS(GRPFILETTF* owner) : file(owner)
{
}

GRPFILETTF::ATLAS::~ATLAS()
{
  // The material borrows the texture: it goes first.
  material.reset();
  texture.reset();
}

int32_t GRPFILETTF::ATLAS::CellsFor(int32_t records)
{
  // The clamp keeps sqrt off negative counts. 0 records give 1 cell, 99 give 10 and 100 give 11.
  return (int32_t)(std::floor(std::sqrt((double)std::max(records, 0))) + 1);
}

//---------------------------------------------------------------- build

bool GRPFILETTF::ATLAS::Build()
{
  file->SetPixelHeight(PIXELHEIGHT);
  ascent = (float)file->GetAscent();
  descent = (float)file->GetDescent();
  linegap = 0;
  int32_t count = file->GetGlyphCount();
  int32_t inked = 0;
  for (int32_t code = 0; code < count; code++)
  {
    const GLYPH* glyph = file->RasteriseCode((uint32_t)code);
    if (!glyph)
      continue;
    maxWidth = std::max(maxWidth, glyph->width);
    maxHeight = std::max(maxHeight, glyph->height);
    inked += glyph->width > 0 && glyph->height > 0;
  }
  cells = CellsFor(count);
  // Worked out in 64 bits so that an oversized grid is refused before its sides are cast to
  // int32_t. 1000 glyphs give 32 cells; with a largest box of 70 x 80 that is 2240 x 2560 =
  // 5734400 bytes.
  uint64_t bytes = (uint64_t)(cells * (double)maxWidth) * (uint64_t)(cells * (double)maxHeight);
  if (bytes > MAX_BITMAP_BYTES)
  {
    KLOGSINK::Log("GRPFILETTF::ATLAS::Build", 4, "\"%ls\": atlas of %llu bytes is beyond the limit",
                  file->GetFileName().Get() ? file->GetFileName().Get() : u"", (unsigned long long)bytes);
    cells = 0;
    return false;
  }
  width = (int32_t)(cells * maxWidth);
  height = (int32_t)(cells * maxHeight);
  bitmap.assign((size_t)bytes, 0);

  float x = 0, y = 0;
  // The height test ends the loop when the rows are used up, even if codes remain; those get no
  // entry in glyphinfo.
  for (int32_t code = 0; code < inked && y + maxHeight <= height; code++)
  {
    Place((uint32_t)code, file->RasteriseCode((uint32_t)code), x, y);
    x += maxWidth;
    // With 4 cells of width 10 the bitmap is 40 wide: after x = 20 the next x is 30, and 30 + 10
    // >= 40 starts a new row, so a row holds 3 glyphs.
    if (x + maxWidth >= width)
    {
      x = 0;
      y += maxHeight;
    }
  }
  // The result is not tested: without a texture Build still succeeds, and a later GetTexture tries
  // again.
  GetTexture();
  const GLYPHINFO& space = GetGlyphInfo(32);
  spaceAdvance = space.advance;
  spaceBearing = space.bearing;
  spaceAscent = space.ascent;
  spaceDescent = space.descent;
  spaceLineGap = space.lineGap;
  scale = file->GetScale();
  return true;
}

// The bitmap upright in the bottom-up atlas at the cell's lower left corner.
void GRPFILETTF::ATLAS::Place(uint32_t code, const GLYPH* glyph, float x, float y)
{
  GLYPHINFO& info = glyphinfo[code];
  info.x = x;
  info.y = y;
  if (glyph)
  {
    int32_t w = (int32_t)glyph->width, h = (int32_t)glyph->height;
    // Glyph rows run from the top down, so they are copied in reverse. For h = 3, atlas rows y, y
    // + 1 and y + 2 take glyph rows 2, 1 and 0.
    for (int32_t row = 0; row < h; row++)
      memcpy(bitmap.data() + (size_t)((int32_t)y + row) * width + (size_t)x,
             glyph->bitmap.data() + (size_t)(h - 1 - row) * w, (size_t)w);
    info.width = glyph->width;
    info.height = glyph->height;
    info.x0 = (float)glyph->x0;
    info.y0 = (float)glyph->y0;
    info.x1 = (float)glyph->x1;
    info.y1 = (float)glyph->y1;
  }
  info.du = width ? info.width / width : 0;
  info.dv = height ? info.height / height : 0;
  info.ustart = width ? x / width : 0;
  info.vstart = height ? y / height : 0;
  int32_t advance = 0, bearing = 0;
  if (file->GetHMetricsUnits(code, &advance, &bearing))
  {
    info.index = file->GetGlyphIndex(code);
    info.advance = (float)advance;
    info.bearing = (float)bearing;
    info.ascent = (float)file->GetAscent();
    info.descent = (float)file->GetDescent();
    info.lineGap = (float)file->GetLineGap();
  }
}

const GRPFILETTF::GLYPHINFO& GRPFILETTF::ATLAS::GetGlyphInfo(uint32_t code) const
{
  static const GLYPHINFO none;
  auto found = glyphinfo.find(code);
  return found == glyphinfo.end() ? none : found->second;
}

int32_t GRPFILETTF::ATLAS::GetLineHeight() const
{
  return (int32_t)std::floor(ascent + linegap);
}

//---------------------------------------------------------------- texture and material

GRPTEXTURE* GRPFILETTF::ATLAS::GetTexture()
{
  if (texture)
    return texture.get();
  if (bitmap.empty())
    return nullptr;
  std::unique_ptr<GRPTEXTURE> made(new (std::nothrow) GRPTEXTURE());
  if (!made || !made->Create(bitmap.data(), bitmap.size(), width, height, 1, 8, 0))
    return nullptr;
  made->SetLinearFilter(false);
  texture = std::move(made);
  // A material made before there was a bitmap holds a null layer 0; it gets the texture here.
  if (material)
    material->SetLayer(0, texture.get());
  return texture.get();
}

GRPMATERIAL* GRPFILETTF::ATLAS::GetMaterial()
{
  if (material)
    return material.get();
  material.reset(new (std::nothrow) GRPMATERIAL());
  if (material)
    material->AddLayer(0, GetTexture());
  return material.get();
}

//---------------------------------------------------------------- text mesh

namespace
{
// The code at c and the units it takes: narrow text byte by byte, wide text
// with a surrogate pair as one character.
uint32_t CodeAt(GRPFILETTF*, const char* c, uint32_t& units)
{
  units = 1;
  // The cast keeps bytes above 127 positive: 0xE9 becomes 233 rather than a huge code.
  return (uint8_t)*c;
}

uint32_t CodeAt(GRPFILETTF* file, const char16_t* c, uint32_t& units)
{
  return file->DrawnCode(c, units);
}
} // namespace

template <typename UNIT>
GRPMESH* GRPFILETTF::ATLAS::BuildTextMesh(const UNIT* text, int32_t pixelSize)
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPMESH* mesh = factory ? factory->CreateMesh() : nullptr;
  if (!mesh)
    return nullptr;
  // k takes atlas pixels to text pixels, and m takes font units there. At pixelSize 32, k = 0.5;
  // with a scale of 0.03125, m = 0.015625 and an advance of 1000 units moves the pen by 15, the
  // fraction dropped.
  float k = pixelSize / PIXELHEIGHT;
  float m = k * scale;
  int32_t lineStep = (int32_t)(std::floor(ascent + linegap) * m);
  int32_t penX = 0, penY = lineStep;
  std::vector<float> vertices;
  std::vector<int32_t> indices;
  uint32_t units = 1, next = 1;
  for (const UNIT* c = text; c && *c; c += units)
  {
    uint32_t code = CodeAt(file, c, units);
    // 10 only moves down and 13 only returns to the left edge, so a fresh line at the left needs
    // both codes.
    if (code == 10)
      penY += lineStep;
    else if (code == 13)
      penX = 0;
    else if (code == 32)
      penX += (int32_t)(m * spaceAdvance);
    else
    {
      const GLYPHINFO& g = GetGlyphInfo(code);
      // After the last character the unit read ahead is the terminator. Its length goes to next,
      // so that units still holds the step for the current character.
      int32_t kern = file->GetKerningUnits(code, CodeAt(file, c + units, next));
      // The quad covers the glyph's bitmap box: its left bearing from the pen.
      float left = penX + g.x0 * k, right = left + g.width * k;
      // y0 is relative to the baseline, negative above it: y0 = -45 at k = 0.5 floors to -23, and
      // with penY = 30 the top is at 7.
      float top = (float)((int32_t)std::floor(g.y0 * k) + penY);
      float bottom = top + g.height * k;
      const float corners[6][4] = {{left, bottom, g.ustart, g.vstart},
                                   {right, bottom, g.ustart + g.du, g.vstart},
                                   {right, top, g.ustart + g.du, g.vstart + g.dv},
                                   {left, bottom, g.ustart, g.vstart},
                                   {right, top, g.ustart + g.du, g.vstart + g.dv},
                                   {left, top, g.ustart, g.vstart + g.dv}};
      for (const auto& corner : corners)
      {
        size_t at = vertices.size();
        vertices.resize(at + GRPMESH_VERTEX_FLOATS, 0.0f);
        vertices[at + GRPMESH_VERTEX_POSITION] = corner[0];
        vertices[at + GRPMESH_VERTEX_POSITION + 1] = corner[1];
        vertices[at + GRPMESH_VERTEX_NORMAL + 2] = 1.0f;
        vertices[at + GRPMESH_VERTEX_TEXCOORD] = corner[2];
        vertices[at + GRPMESH_VERTEX_TEXCOORD + 1] = corner[3];
        // Corners are not shared: each vertex has its own index, which is why one count serves for
        // both arrays below.
        indices.push_back((int32_t)indices.size());
      }
      penX += (int32_t)((kern + g.advance) * m);
    }
  }
  if (!indices.empty())
    mesh->CopyArrays((int32_t)indices.size(), vertices.data(), (int32_t)indices.size(), indices.data());
  return mesh;
}

GRPMESH* GRPFILETTF::ATLAS::CreateTextMesh(const char16_t* text, int32_t pixelSize)
{
  return BuildTextMesh(text, pixelSize);
}

GRPMESH* GRPFILETTF::ATLAS::CreateTextMesh(const char* text, int32_t pixelSize)
{
  return BuildTextMesh(text, pixelSize);
}

GRPELEMENT* GRPFILETTF::ATLAS::CreateTextElement(const char* text, int32_t pixelSize)
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPELEMENT* element = factory ? factory->CreateElement() : nullptr;
  GRPMESH* mesh = element ? CreateTextMesh(text, pixelSize) : nullptr;
  GRPNODE* node = mesh ? new (std::nothrow) GRPNODE() : nullptr;
  // Each step above runs only if the one before succeeded, so a null node covers every failure;
  // deleting a null pointer does nothing.
  if (!node)
  {
    delete mesh;
    delete element;
    return nullptr;
  }
  element->SetMesh(mesh);
  element->SetMeshShared(false);
  element->SetNode(node);
  element->SetProgram(GRPSHADERLIBRARY::GetInstance()->FindProgram(u"text"));
  // The program gives each pixel's coverage as alpha: drawn blended.
  element->SetTransparent(true);
  // The atlas has one material, so the elements made here are given the same object rather than
  // one each.
  GRPMATERIAL* black = GetMaterial();
  if (black)
  {
    black->GetAttributes()->SetDiffuseColor(GRPCOLOR(0.0f, 0.0f, 0.0f, 1.0f));
    node->SetMaterial(black);
  }
  return element;
}
