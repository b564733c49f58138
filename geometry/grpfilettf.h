#ifndef MOPRA_GEOMETRY_GRPFILETTF_H
#define MOPRA_GEOMETRY_GRPFILETTF_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/grpstring.h"

class GRPFILETTFSCAN;
class KARENA;

struct stbtt_fontinfo;
class GRPSHAPE;

// One TrueType file in memory, parsed with stb_truetype after a structural
// check: glyph indices, metrics (font units / 6853), kerning, names and the
// outline of every glyph as a shape.
class GRPFILETTF
{
public:
  // Metric values handed out are font units divided by this.
  static constexpr double UNITS = 6853.0;

  enum STATE
  {
    STATE_EMPTY = 0,
    STATE_READ = 1,
    STATE_PARSED = 2,
    STATE_OUTLINES = 4
  };

  class ATLAS;

  // Where a character sits in the atlas and its metrics (see ATLAS).
  struct GLYPHINFO
  {
    int32_t index = 0;
    float x = 0, y = 0;          // cell, pixels; y is the glyph's bottom row
    float width = 0, height = 0; // bitmap, pixels
    float du = 0, dv = 0, ustart = 0, vstart = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // bitmap box at the atlas scale
    float advance = 0, bearing = 0;        // font units
    float ascent = 0, descent = 0, lineGap = 0;
  };

  // A character's bitmap for the atlas.
  struct GLYPH
  {
    uint32_t number = 0;
    float width = 0, height = 0;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0; // bitmap box at the scale
    std::vector<uint8_t> bitmap;
  };

  GRPFILETTF();
  virtual ~GRPFILETTF();
  GRPFILETTF(const GRPFILETTF&) = delete;
  GRPFILETTF& operator=(const GRPFILETTF&) = delete;

  // Reads the "fonts" folder followed by path and parses it.
  bool Load(const char16_t* path);
  // The "fonts" folder followed by path names a file that opens.
  static bool Exists(const char16_t* path);
  // Takes a copy of the bytes and parses them; name is used in log lines.
  bool LoadBytes(const uint8_t* bytes, size_t count, const char16_t* name);
  bool Parse();
  void ReadNameTable();
  const std::string& GetNameString(int32_t id);

  int32_t GetState() const { return state; }
  int32_t GetGlyphCount() const;
  bool IsCFF() const { return cff; }
  int32_t GetGlyphIndex(uint32_t code);
  // The character of text drawn at its first unit, and the units it takes:
  // a surrogate pair is one character (two units); one past the Basic
  // Multilingual Plane that the face has no glyph for is drawn as '?'. An
  // empty text gives 0 in one unit.
  uint32_t DrawnCode(const char16_t* text, uint32_t& units);
  bool GetGlyphMetrics(uint32_t code, float* advance, float* leftBearing, float* ascent, float* descent,
                       float* lineGap);
  void UpdateVerticalMetrics();
  float GetKerning(uint32_t code1, uint32_t code2);
  int32_t GetKerningUnits(uint32_t code1, uint32_t code2);
  void GetOS2Metrics(float* ascender, float* descender, float* lineGap);
  void SetPixelHeight(float pixels);

  //--- atlas
  // Built on first use.
  ATLAS* GetAtlas();
  // The bitmap of a character code at the current scale, made once; null
  // when the face does not map the code.
  const GLYPH* RasteriseCode(uint32_t code);
  // Advance and left side bearing in font units; false (outputs untouched)
  // for an unmapped code.
  bool GetHMetricsUnits(uint32_t code, int32_t* advance, int32_t* bearing);

  // A new shape owned by the caller, read from the file; null for an index
  // past the glyph count or when memory runs out. A glyph the scan found
  // unreadable has an empty one. With an arena the shape is made in it (see
  // GRPSHAPE::NewWithContours).
  GRPSHAPE* GetGlyphShape(uint32_t glyph, KARENA* arena = nullptr);
  // From now on every glyph index below the glyph count has an outline
  // (state 4).
  void LoadAllOutlines();
  // Every glyph's outline, owned by the file; made on the first call.
  const std::pmr::map<uint32_t, GRPSHAPE*>& GetShapes();

  int32_t GetAscent() const { return ascent; }
  int32_t GetDescent() const { return descent; }
  int32_t GetLineGap() const { return lineGap; }
  // The head table's units per em (2048 until read).
  int32_t GetUnitsPerEm() const { return unitsPerEm; }
  // Metrics in units / UNITS are sized for an em of 2048 units; a face of
  // another em is drawn at the right size when scaled by this as well.
  float GetEmScale() const;
  float GetScale() const { return scale; }
  float GetPixelHeight() const { return pixelHeight; }
  const std::vector<uint8_t>& GetData() const { return data; }
  uint32_t GetFaceOffset() const { return faceOffset; }
  const GRPSTRING& GetFileName() const { return fileName; }

private:
  bool Fail(const char* source, const char* reason);
  void ReadNameTable(const GRPFILETTFSCAN& scan);
  void KeepReadableGlyphs(const GRPFILETTFSCAN& scan);
  void ReadNameRecords(uint32_t offset, uint32_t length);

  int32_t state = STATE_EMPTY;
  float pixelHeight = 0;
  std::unique_ptr<stbtt_fontinfo> info;
  std::map<int32_t, std::string> names;
  // Glyphs whose outlines are given out: the glyph count once they are loaded.
  uint32_t outlineCount = 0;
  // Bitmaps of the atlas by character code.
  std::map<uint32_t, std::unique_ptr<GLYPH>> bitmaps;
  std::unique_ptr<ATLAS> atlas;
  // The nodes of shapes, freed with the file.
  std::pmr::monotonic_buffer_resource shapeNodes;
  std::pmr::map<uint32_t, GRPSHAPE*> shapes{&shapeNodes};
  std::vector<uint8_t> data;
  uint32_t faceOffset = 0;
  bool outlinesLoaded = false;
  bool shapesMade = false;
  bool cff = false;
  // Per glyph: its outline may be given to stb_truetype (from the scan).
  std::vector<bool> readable;
  bool IsReadable(uint32_t glyph) const { return glyph >= readable.size() || readable[glyph]; }
  int32_t ascent = 0, descent = 0, lineGap = 0;
  int32_t unitsPerEm = 2048;
  float scale = 0;
  // Looked up from any thread that measures or outlines text.
  std::mutex glyphIndexLock;
  std::map<uint32_t, int32_t> glyphIndex;
  GRPSTRING fileName;
};

#endif
