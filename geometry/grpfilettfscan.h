#ifndef MOPRA_GEOMETRY_GRPFILETTFSCAN_H
#define MOPRA_GEOMETRY_GRPFILETTFSCAN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The structural check of a TrueType or OpenType file before stb_truetype
// reads it (stb_truetype checks no range): every table it reads lies inside
// the file, the counts fit their tables, "loca" ascends inside "glyf" and
// every glyph's structure is whole.
class GRPFILETTFSCAN
{
public:
  static constexpr size_t MAX_FILE_BYTES = (size_t)32 << 20;
  static constexpr uint32_t MAX_GLYPHS = 65535;
  static constexpr int MAX_COMPOSITE_DEPTH = 8;
  static constexpr uint32_t MAX_CONTOUR_POINTS = 65535;

  struct TABLE
  {
    uint32_t offset = 0;
    uint32_t length = 0;
    bool Present() const { return length != 0; }
  };

  GRPFILETTFSCAN(const uint8_t* data, size_t size) : data(data), size(size) {}

  // True when the bytes may be given to stb_truetype; else reason says why.
  bool Check();
  const std::string& GetReason() const { return reason; }
  uint32_t GetFaceOffset() const { return faceOffset; }
  bool IsCFF() const { return cff; }
  // A glyph whose structure is whole but whose outline stb_truetype cannot
  // read safely (a contour of one off-curve point, coordinates past 16 bits
  // once a composite scales and moves them); stb never sees its outline.
  bool IsOutlineReadable(uint32_t glyph) const { return glyph >= readable.size() || readable[glyph]; }
  uint32_t GetUnreadableCount() const;
  TABLE GetTable(const char* tag) const;

  static uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] << 8 | p[1]); }
  static int16_t S16(const uint8_t* p) { return (int16_t)U16(p); }
  static uint32_t U32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | p[2] << 8 | p[3]; }

private:
  bool Fail(const char* why);
  bool CheckHeader();
  bool CheckDirectory();
  bool CheckSizes();
  bool CheckCmap();
  bool CheckCmapSubtable(uint32_t start, uint32_t end);
  bool CheckKern();
  bool CheckGlyphs();
  bool CheckGlyph(uint32_t glyph, int depth);
  bool CheckSimpleGlyph(uint32_t glyph, uint32_t start, uint32_t end, int contours);
  bool CheckCompositeGlyph(uint32_t glyph, uint32_t start, uint32_t end, int depth, int& height);
  uint64_t FlagsStart(uint32_t start, int contours) const;
  template <class VISIT>
  bool WalkFlags(uint64_t& at, uint32_t end, uint32_t points, VISIT visit) const;
  void MeasureSimpleGlyph(uint32_t glyph);
  static void ReadComponentMatrix(uint32_t flags, const uint8_t* at, float matrix[6]);
  void PlaceComponent(uint32_t glyph, uint32_t component, const float matrix[6]);
  bool GlyphRange(uint32_t glyph, uint32_t& start, uint32_t& end) const;
  bool CheckGpos();
  bool CheckCoverage(uint32_t at, uint32_t end);
  bool CheckClassDef(uint32_t at, uint32_t end);
  bool CheckPairPos(uint32_t at, uint32_t end);
  bool Inside(uint64_t offset, uint64_t length, const TABLE& table) const;

  const uint8_t* data;
  size_t size;
  std::string reason;
  uint32_t faceOffset = 0;
  uint32_t tableCount = 0;
  bool cff = false;
  uint32_t glyphCount = 0;
  bool longLoca = false;
  TABLE glyf, loca; // found by CheckSizes
  static constexpr int IN_PROGRESS = -2;
  // Composite nesting below each glyph; -1 not yet walked.
  std::vector<int> heights;
  // Per glyph: stb_truetype reads its outline safely, and the largest |x|
  // and |y| of its points in font units, measured when a composite first
  // places the glyph.
  static constexpr float NOT_MEASURED = -1;
  std::vector<bool> readable;
  std::vector<float> extentX, extentY;
};

#endif
