#ifndef MOPRA_GEOMETRY_GRPFILETTFATLAS_H
#define MOPRA_GEOMETRY_GRPFILETTFATLAS_H

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "geometry/grpfilettf.h"

class GRPELEMENT;
class GRPMATERIAL;
class GRPMESH;
class GRPTEXTURE;

// The characters of a face rasterised at 64 pixels into one 8-bit bitmap
// (rows bottom-up) on a grid of equal cells, with a texture, a material and
// flat text meshes of textured quads.
//
// The grid has cells = floor(sqrt(glyph count)) + 1 columns of which a row
// holds cells - 1; the codes 0 .. j - 1 get cells in order, j being the
// number of codes with a non-empty bitmap. The texture and material belong
// to the atlas.
class GRPFILETTF::ATLAS
{
public:
  static constexpr float PIXELHEIGHT = 64.0f;
  // Limits against damaged faces: one glyph bitmap's side, the whole bitmap.
  static constexpr int32_t MAX_GLYPH_PIXELS = 1024;
  static constexpr uint64_t MAX_BITMAP_BYTES = 128ull << 20;

  explicit ATLAS(GRPFILETTF* file);
  ~ATLAS();
  ATLAS(const ATLAS&) = delete;
  ATLAS& operator=(const ATLAS&) = delete;

  // False (one log line, empty bitmap) when the bitmap would pass the limit.
  bool Build();
  static int32_t CellsFor(int32_t records);

  // Made on first use; making again replaces the previous one.
  GRPTEXTURE* GetTexture();
  GRPMATERIAL* GetMaterial();
  // floor(ascent + line gap), font units.
  int32_t GetLineHeight() const;
  // Quads of the text at the pixel size, y down; null without a factory.
  GRPMESH* CreateTextMesh(const char16_t* text, int32_t pixelSize);
  GRPMESH* CreateTextMesh(const char* text, int32_t pixelSize);
  // An element of the text mesh on a new node, drawn by the "text" program
  // with the atlas material in opaque black. The caller owns the element
  // and its node; null without a factory.
  GRPELEMENT* CreateTextElement(const char* text, int32_t pixelSize);

  // Zeros for a code that was not placed.
  const GLYPHINFO& GetGlyphInfo(uint32_t code) const;
  const std::map<uint32_t, GLYPHINFO>& GetGlyphInfos() const { return glyphinfo; }
  const std::vector<uint8_t>& GetBitmap() const { return bitmap; }
  int32_t GetWidth() const { return width; }
  int32_t GetHeight() const { return height; }
  int32_t GetCells() const { return cells; }
  float GetScale() const { return scale; }
  float GetSpaceAdvance() const { return spaceAdvance; }

private:
  void Place(uint32_t code, const GLYPH* glyph, float x, float y);
  template <typename UNIT>
  GRPMESH* BuildTextMesh(const UNIT* text, int32_t pixelSize);

  GRPFILETTF* file;
  std::vector<uint8_t> bitmap;
  float scale = 0;
  int32_t width = 0, height = 0, cells = 0;
  float maxWidth = 0, maxHeight = 0;
  float ascent = 0, descent = 0, linegap = 0;
  float spaceAdvance = 0, spaceBearing = 0, spaceAscent = 0, spaceDescent = 0, spaceLineGap = 0;
  std::map<uint32_t, GLYPHINFO> glyphinfo;
  std::unique_ptr<GRPTEXTURE> texture;
  std::unique_ptr<GRPMATERIAL> material;
};

#endif
