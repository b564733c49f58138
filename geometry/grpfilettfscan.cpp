/*
 * Checks a font file's bytes before stb_truetype reads them, following the offsets and counts it
 * would follow and comparing them with the table or glyph that holds them. Check runs its steps in
 * a fixed order, because later ones use fields that earlier ones fill: the face offset, the table
 * count, the glyph count and the "loca" and "glyf" ranges. The first failure leaves its message in
 * reason and ends the run. The glyph step recurses through composites and also marks glyphs whose
 * structure fits but which stb_truetype would not read properly; those are counted, not refused.
 */
#include "geometry/grpfilettfscan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

bool GRPFILETTFSCAN::Fail(const char* why)
{
  reason = why;
  return false;
}

bool GRPFILETTFSCAN::Inside(uint64_t offset, uint64_t length, const TABLE& table) const
{
  // The offset is relative to the table. Both values are 64-bit so that the sum of two 32-bit
  // fields cannot wrap.
  return offset + length <= table.length;
}

// The first record with the tag wins, and a tag that is not there gives a default TABLE. It relies
// on faceOffset and tableCount, so CheckHeader and CheckDirectory come first.
GRPFILETTFSCAN::TABLE GRPFILETTFSCAN::GetTable(const char* tag) const
{
  TABLE table;
  const uint8_t* directory = data + faceOffset + 12;
  for (uint32_t i = 0; i < tableCount; i++)
    if (memcmp(directory + 16 * i, tag, 4) == 0)
    {
      table.offset = U32(directory + 16 * i + 8);
      table.length = U32(directory + 16 * i + 12);
      return table;
    }
  return table;
}

bool GRPFILETTFSCAN::Check()
{
  return CheckHeader() && CheckDirectory() && CheckSizes() && CheckCmap() && CheckKern() && CheckGpos() &&
         CheckGlyphs();
}

bool GRPFILETTFSCAN::CheckHeader()
{
  if (size < 12)
    return Fail("too short for a font");
  if (size > MAX_FILE_BYTES)
    return Fail("larger than the font size limit");
  uint32_t tag = U32(data);
  if (tag == 0x74746366) // "ttcf": face 0
  {
    if (size < 16)
      return Fail("collection header cut short");
    if (U32(data + 8) == 0)
      return Fail("collection holds no face");
    // Only the directory is found through this offset; the table offsets inside it still count
    // from the start of the file.
    faceOffset = U32(data + 12);
    if ((uint64_t)faceOffset + 12 > size)
      return Fail("collection face outside the file");
    tag = U32(data + faceOffset);
  }
  // Accepted here and refused in CheckSizes, so that the message names the outlines.
  if (tag == 0x4F54544F) // "OTTO"
    cff = true;
  else if (tag != 0x00010000 && tag != 0x74727565) // "true"
    return Fail("not a TrueType or OpenType font");
  return true;
}

bool GRPFILETTFSCAN::CheckDirectory()
{
  tableCount = U16(data + faceOffset + 4);
  if ((uint64_t)faceOffset + 12 + 16ull * tableCount > size)
    return Fail("table directory outside the file");
  const uint8_t* directory = data + faceOffset + 12;
  for (uint32_t i = 0; i < tableCount; i++)
  {
    uint64_t offset = U32(directory + 16 * i + 8);
    uint64_t length = U32(directory + 16 * i + 12);
    // Once this holds, a table's bytes lie in the file, and later checks need to compare only with
    // the table's own length.
    if (offset + length > size)
      return Fail("table outside the file");
  }
  return true;
}

bool GRPFILETTFSCAN::CheckSizes()
{
  TABLE head = GetTable("head"), hhea = GetTable("hhea"), hmtx = GetTable("hmtx"), maxp = GetTable("maxp");
  // The minimum lengths cover the fields read below: byte 50 of "head", 34 of "hhea" and 4 of
  // "maxp", two bytes each.
  if (head.length < 54 || hhea.length < 36 || maxp.length < 6 || !GetTable("cmap").Present())
    return Fail("a required table is missing or short");
  if (cff)
    return Fail("CFF outlines are not read");
  glyphCount = U16(data + maxp.offset + 4);
  if (glyphCount == 0 || glyphCount > MAX_GLYPHS)
    return Fail("bad glyph count");
  uint32_t longMetrics = U16(data + hhea.offset + 34);
  // The first longMetrics glyphs take 4 bytes and the rest 2: 100 glyphs with 40 long ones need
  // 160 + 120 = 280 bytes.
  if (longMetrics == 0 || longMetrics > glyphCount ||
      4ull * longMetrics + 2ull * (glyphCount - longMetrics) > hmtx.length)
    return Fail("\"hmtx\" shorter than its counts");
  TABLE name = GetTable("name");
  if (name.Present() && (name.length < 6 || 6ull + 12ull * U16(data + name.offset + 2) > name.length))
    return Fail("\"name\" records past its end");
  longLoca = U16(data + head.offset + 50) == 1;
  loca = GetTable("loca");
  glyf = GetTable("glyf");
  // There is one entry more than there are glyphs, since a glyph ends where the next one starts:
  // 100 glyphs need 202 bytes in the short form and 404 in the long.
  if (!glyf.Present() || (uint64_t)(glyphCount + 1) * (longLoca ? 4 : 2) > loca.length)
    return Fail("\"loca\" or \"glyf\" missing or short");
  return true;
}

bool GRPFILETTFSCAN::CheckCmap()
{
  TABLE cmap = GetTable("cmap");
  if (cmap.length < 4)
    return Fail("\"cmap\" too short");
  uint32_t records = U16(data + cmap.offset + 2);
  if (!Inside(4, 8ull * records, cmap))
    return Fail("\"cmap\" records past its end");
  // Every subtable is checked, whichever one is used later, and needs at least the two bytes of
  // its format.
  for (uint32_t i = 0; i < records; i++)
  {
    const uint8_t* record = data + cmap.offset + 4 + 8 * i;
    uint32_t start = U32(record + 4);
    if (!Inside(start, 2, cmap))
      return Fail("\"cmap\" subtable outside the table");
    if (!CheckCmapSubtable(cmap.offset + start, cmap.offset + cmap.length))
      return false;
  }
  return true;
}

bool GRPFILETTFSCAN::CheckCmapSubtable(uint32_t start, uint32_t end)
{
  const uint8_t* p = data + start;
  uint64_t room = end - start;
  uint32_t format = U16(p);
  bool fits = true;
  if (format == 0)
    fits = room >= 4 && U16(p + 2) <= room;
  else if (format == 6)
    fits = room >= 10 && 10ull + 2ull * U16(p + 8) <= room;
  else if (format == 12 || format == 13)
    fits = room >= 16 && 16ull + 12ull * U32(p + 12) <= room;
  else if (format == 4)
  {
    uint32_t segments = U16(p + 6) >> 1, range = U16(p + 8) >> 1, selector = U16(p + 10);
    uint32_t shift = U16(p + 12) >> 1;
    // A 14-byte header, 2 bytes of padding and four 2-byte arrays with an entry per segment.
    if (room < 14 || segments == 0 || 16ull + 8ull * segments > room)
      return Fail("\"cmap\" format 4 past its table");
    // The binary search of stb_truetype walks these fields as they stand.
    uint64_t item = shift;
    // item ends as the furthest segment the search can reach. For 10 segments with shift 2, range
    // 8 and selector 3 it is 2 + 4 + 2 + 1 = 9, the last one. Stopping at k = 31 keeps the shift
    // defined; range has run out of bits long before.
    for (uint32_t k = 1; k <= selector && k < 32; k++)
      item += range >> k;
    if (shift >= segments || item >= segments)
      return Fail("\"cmap\" format 4 search fields past its segments");
    for (uint32_t s = 0; s < segments; s++)
    {
      uint32_t last = U16(p + 14 + 2 * s), first = U16(p + 16 + 2 * segments + 2 * s);
      uint32_t rangeAt = 16 + 6 * segments + 2 * s;
      uint32_t rangeOffset = U16(p + rangeAt);
      // rangeOffset counts from its own position. With 2 segments, s = 0, rangeOffset 4 and codes
      // 65 to 90, the array ends at 28 + 4 + 50 + 2 = 84. A zero rangeOffset uses no array, and a
      // segment with first > last matches no code.
      if (rangeOffset && first <= last && (uint64_t)rangeAt + rangeOffset + 2ull * (last - first) + 2 > room)
        return Fail("\"cmap\" format 4 glyph array past its table");
    }
  }
  return fits ? true : Fail("\"cmap\" subtable past its table");
}

bool GRPFILETTFSCAN::CheckKern()
{
  TABLE kern = GetTable("kern");
  if (!kern.Present())
    return true;
  if (kern.length < 12)
    return Fail("\"kern\" too short");
  const uint8_t* p = data + kern.offset;
  // stb_truetype reads just the first subtable, and only if its flags are 1. The pairs start at
  // byte 18 with 6 bytes each, so 100 pairs need 618 bytes.
  if (U16(p + 2) >= 1 && U16(p + 8) == 1 && 18ull + 6ull * U16(p + 10) > kern.length)
    return Fail("\"kern\" pairs past its end");
  return true;
}

// at and end are file offsets, here and in the two functions below. These return a bare false, and
// CheckGpos sets the message.
bool GRPFILETTFSCAN::CheckCoverage(uint32_t at, uint32_t end)
{
  if ((uint64_t)at + 4 > end)
    return false;
  uint32_t format = U16(data + at), count = U16(data + at + 2);
  if (format == 1)
    return (uint64_t)at + 4 + 2ull * count <= end;
  if (format == 2)
    return (uint64_t)at + 4 + 6ull * count <= end;
  return true;
}

bool GRPFILETTFSCAN::CheckClassDef(uint32_t at, uint32_t end)
{
  if ((uint64_t)at + 4 > end)
    return false;
  uint32_t format = U16(data + at);
  if (format == 1)
    return (uint64_t)at + 6 <= end && (uint64_t)at + 6 + 2ull * U16(data + at + 4) <= end;
  if (format == 2)
    return (uint64_t)at + 4 + 6ull * U16(data + at + 2) <= end;
  return true;
}

// A pair adjustment subtable as stb_truetype reads it (value formats 4 and 0).
bool GRPFILETTFSCAN::CheckPairPos(uint32_t at, uint32_t end)
{
  if ((uint64_t)at + 16 > end)
    return false;
  const uint8_t* p = data + at;
  uint32_t format = U16(p);
  uint32_t coverage = at + U16(p + 2);
  if (!CheckCoverage(coverage, end))
    return false;
  if (format == 1)
  {
    // Coverage indices pick pair sets before their count is checked.
    uint32_t covered = U16(data + coverage + 2), indices = covered;
    if (U16(data + coverage) == 2)
      for (uint32_t r = 0; r < covered; r++)
      {
        const uint8_t* range = data + coverage + 4 + 6 * r;
        // One past the highest coverage index of the range: glyphs 40 to 49 starting at index 5
        // give 5 + 9 + 1 = 15, so 15 pair set offsets have to fit.
        uint32_t top = U16(range + 4) + (U16(range + 2) >= U16(range) ? U16(range + 2) - U16(range) : 0) + 1;
        indices = top > indices ? top : indices;
      }
    uint32_t sets = U16(p + 8);
    indices = sets > indices ? sets : indices;
    if ((uint64_t)at + 10 + 2ull * indices > end)
      return false;
    for (uint32_t i = 0; i < indices; i++)
    {
      uint64_t set = (uint64_t)at + U16(p + 10 + 2 * i);
      // A set starts with its pair count, then has 4 bytes per pair: 3 pairs take 14 bytes. Sets
      // beyond the declared number need only a readable count.
      if (set + 2 > end || (i < sets && set + 2 + 4ull * U16(data + set) > end))
        return false;
    }
    return true;
  }
  // The 16-byte header is followed by one 2-byte value per pair of classes: 10 x 12 classes need
  // 256 bytes.
  if (format == 2)
    return CheckClassDef(at + U16(p + 8), end) && CheckClassDef(at + U16(p + 10), end) &&
           (uint64_t)at + 16 + 2ull * U16(p + 12) * U16(p + 14) <= end;
  return true;
}

bool GRPFILETTFSCAN::CheckGpos()
{
  TABLE gpos = GetTable("GPOS");
  if (!gpos.Present())
    return true;
  uint32_t end = gpos.offset + gpos.length;
  if (gpos.length < 10)
    return Fail("\"GPOS\" too short");
  const uint8_t* p = data + gpos.offset;
  if (U16(p) != 1 || U16(p + 2) != 0)
    return true; // stb_truetype reads no other version
  uint32_t list = gpos.offset + U16(p + 8);
  if ((uint64_t)list + 2 > end || (uint64_t)list + 2 + 2ull * U16(data + list) > end)
    return Fail("\"GPOS\" lookup list past its end");
  for (uint32_t i = 0, n = U16(data + list); i < n; i++)
  {
    // Lookup offsets count from the list, and subtable offsets from their lookup.
    uint32_t lookup = list + U16(data + list + 2 + 2 * i);
    if ((uint64_t)lookup + 6 > end)
      return Fail("\"GPOS\" lookup past its end");
    if (U16(data + lookup) != 2)
      continue;
    uint32_t subtables = U16(data + lookup + 4);
    if ((uint64_t)lookup + 6 + 2ull * subtables > end)
      return Fail("\"GPOS\" subtables past its end");
    for (uint32_t s = 0; s < subtables; s++)
      if (!CheckPairPos(lookup + U16(data + lookup + 6 + 2 * s), end))
        return Fail("\"GPOS\" pair adjustment past its end");
  }
  return true;
}

// Entry glyph + 1 is read too, so glyph must be below glyphCount. The short form stores half the
// offset: 150 means byte 300.
bool GRPFILETTFSCAN::GlyphRange(uint32_t glyph, uint32_t& start, uint32_t& end) const
{
  const uint8_t* p = data + loca.offset;
  start = longLoca ? U32(p + 4 * glyph) : 2u * U16(p + 2 * glyph);
  end = longLoca ? U32(p + 4 * glyph + 4) : 2u * U16(p + 2 * glyph + 2);
  return start <= end;
}

bool GRPFILETTFSCAN::CheckGlyphs()
{
  // All ranges are checked before a glyph is walked, because a composite may name a later glyph
  // and CheckGlyph ignores the result of GlyphRange.
  for (uint32_t g = 0; g < glyphCount; g++)
  {
    uint32_t start, end;
    if (!GlyphRange(g, start, end) || end > glyf.length)
      return Fail("\"loca\" not ascending inside \"glyf\"");
  }
  heights.assign(glyphCount, -1);
  readable.assign(glyphCount, true);
  extentX.assign(glyphCount, NOT_MEASURED);
  extentY.assign(glyphCount, NOT_MEASURED);
  for (uint32_t g = 0; g < glyphCount; g++)
    if (!CheckGlyph(g, 0))
      return false;
  return true;
}

// Heights of composite nesting are kept per glyph, so each glyph is walked once.
bool GRPFILETTFSCAN::CheckGlyph(uint32_t glyph, int depth)
{
  // depth counts the levels above this glyph, its height the levels below.
  if (depth > MAX_COMPOSITE_DEPTH)
    return Fail("composite glyphs nested too deep");
  if (heights[glyph] == IN_PROGRESS)
    return Fail("composite glyphs in a cycle");
  if (heights[glyph] >= 0)
  {
    // A glyph already walked is not walked again, but its levels still count: height 3 met at
    // depth 2 makes 5.
    if (depth + heights[glyph] > MAX_COMPOSITE_DEPTH)
      return Fail("composite glyphs nested too deep");
    return true;
  }
  uint32_t start, end;
  GlyphRange(glyph, start, end);
  if (start == end)
  {
    heights[glyph] = 0;
    return true;
  }
  uint32_t base = glyf.offset;
  if (end - start < 10)
    return Fail("glyph header cut short");
  int contours = S16(data + base + start);
  heights[glyph] = IN_PROGRESS;
  int height = 0;
  // stb_truetype reads any negative count as a composite.
  bool fine = contours >= 0 ? CheckSimpleGlyph(glyph, base + start, base + end, contours)
                            : CheckCompositeGlyph(glyph, base + start, base + end, depth, height);
  heights[glyph] = height;
  return fine;
}

// Where a simple glyph's flags start: past its contour ends and its
// instructions.
uint64_t GRPFILETTFSCAN::FlagsStart(uint32_t start, int contours) const
{
  // With 2 contours and 20 bytes of instructions the flags start at 10 + 4 + 2 + 20 = 36. The
  // result may lie past the glyph; WalkFlags tests it.
  uint64_t at = start + 10ull + 2ull * contours;
  return at + 2 + U16(data + at);
}

// Calls visit(flag, first, repeat) for each run of points sharing a flag;
// false when the flags run past end. at is left past the flags.
template <class VISIT>
bool GRPFILETTFSCAN::WalkFlags(uint64_t& at, uint32_t end, uint32_t points, VISIT visit) const
{
  for (uint32_t i = 0; i < points;)
  {
    if (at >= end)
      return false;
    uint8_t flag = data[at++];
    uint32_t repeat = 1;
    if (flag & 8)
    {
      if (at >= end)
        return false;
      repeat += data[at++];
    }
    // A repeat count may run past the last point: at i = 8 of 10 points, 6 repeats are cut to 2.
    if (repeat > points - i)
      repeat = points - i;
    visit(flag, i, repeat);
    i += repeat;
  }
  return true;
}

namespace
{
// The same bit means "unchanged" for a long coordinate but gives the sign of a short one, so the
// short bit is tested first.
constexpr uint32_t CoordinateBytes(uint32_t flag, uint32_t shortBit, uint32_t sameBit)
{
  return (flag & shortBit) ? 1u : (flag & sameBit) ? 0u : 2u;
}

// Bytes that a point of each flag takes: its x, and its x and y together.
struct POINTBYTES
{
  uint8_t x[256], of[256];
  constexpr POINTBYTES() : x(), of()
  {
    for (uint32_t flag = 0; flag < 256; flag++)
    {
      x[flag] = (uint8_t)CoordinateBytes(flag, 2, 16);
      of[flag] = (uint8_t)(x[flag] + CoordinateBytes(flag, 4, 32));
    }
  }
};
// Built at compile time, so a run of points costs one lookup. Flag 0 takes 4 bytes, flag 2 takes 1
// + 2 = 3 and flag 48 takes none.
constexpr POINTBYTES POINT_BYTES;

// The next coordinate of a simple glyph, summed as stb_truetype sums it.
int32_t NextCoordinate(const uint8_t*& at, uint8_t flag, uint8_t shortBit, uint8_t sameBit, int32_t value)
{
  if (flag & shortBit)
  {
    int32_t delta = *at++;
    return value + ((flag & sameBit) ? delta : -delta);
  }
  if (flag & sameBit)
    return value;
  // Big-endian and signed: the bytes 0xFF 0x38 give -200. at moves on by as many bytes as
  // CoordinateBytes counts.
  value += (int16_t)(at[0] << 8 | at[1]);
  at += 2;
  return value;
}

// The lowest and highest coordinate as stb_truetype stores them, in 16 bits.
struct RANGE
{
  int32_t low = 0, high = 0;
  void Add(int32_t value)
  {
    // The cast wraps: 40000 is kept as -25536.
    int32_t stored = (int16_t)value;
    low = std::min(low, stored);
    high = std::max(high, stored);
  }
  float Largest() const { return (float)std::max(-low, high); }
};
} // namespace

// The structure only: coordinates are decoded when a composite places the
// glyph (MeasureSimpleGlyph).
bool GRPFILETTFSCAN::CheckSimpleGlyph(uint32_t glyph, uint32_t start, uint32_t end, int contours)
{
  if (contours == 0)
    return true;
  const uint64_t endsAt = start + 10ull;
  // The extra 2 bytes are the instruction length that FlagsStart reads.
  if (endsAt + 2ull * contours + 2 > end)
    return Fail("glyph contour ends past the glyph");
  for (int c = 1; c < contours; c++)
    if (U16(data + endsAt + 2 * c) <= U16(data + endsAt + 2 * c - 2))
      return Fail("glyph contour ends not ascending");
  // The ends are ascending, so the last one gives the number of points: ends 3 and 7 make 8.
  uint32_t points = U16(data + endsAt + 2 * (contours - 1)) + 1u;
  uint64_t at = FlagsStart(start, contours);
  uint64_t coordinateBytes = 0;
  int contour = 0;
  uint32_t first = 0, last = U16(data + endsAt); // of the contour
  bool whole = WalkFlags(at, end, points, [&](uint8_t flag, uint32_t i, uint32_t repeat) {
    coordinateBytes += repeat * POINT_BYTES.of[flag];
    // stb_truetype starts a contour that opens off the curve from its next
    // point: a contour of one off-curve point has none (past the last
    // point, a read past its buffer).
    while (last < i + repeat)
    {
      if (last == first && !(flag & 1))
        readable[glyph] = false;
      first = last + 1;
      last = ++contour < contours ? U16(data + endsAt + 2 * contour) : UINT32_MAX;
    }
  });
  if (!whole)
    return Fail("glyph flags past the glyph");
  if (at + coordinateBytes > end)
    return Fail("glyph coordinates past the glyph");
  return true;
}

// The largest |x| and |y| of a checked simple glyph's points.
void GRPFILETTFSCAN::MeasureSimpleGlyph(uint32_t glyph)
{
  extentX[glyph] = extentY[glyph] = 0;
  uint32_t start, end;
  GlyphRange(glyph, start, end);
  if (start == end)
    return;
  start += glyf.offset;
  end += glyf.offset;
  int contours = S16(data + start);
  if (contours <= 0)
    return;
  uint32_t points = U16(data + start + 10 + 2 * (contours - 1)) + 1u;
  uint64_t at = FlagsStart(start, contours);
  const uint64_t flagsAt = at;
  uint64_t xBytes = 0;
  // The x bytes of all points come before the y bytes, so a first walk over the flags adds them up
  // to find where y starts; the second walk decodes both.
  WalkFlags(at, end, points, [&](uint8_t flag, uint32_t, uint32_t repeat) { xBytes += repeat * POINT_BYTES.x[flag]; });
  const uint8_t* xAt = data + at;
  const uint8_t* yAt = xAt + xBytes;
  int32_t x = 0, y = 0;
  RANGE rangeX, rangeY;
  at = flagsAt;
  WalkFlags(at, end, points, [&](uint8_t flag, uint32_t, uint32_t repeat) {
    for (uint32_t r = 0; r < repeat; r++)
    {
      x = NextCoordinate(xAt, flag, 2, 16, x);
      y = NextCoordinate(yAt, flag, 4, 32, y);
      rangeX.Add(x);
      rangeY.Add(y);
    }
  });
  extentX[glyph] = rangeX.Largest();
  extentY[glyph] = rangeY.Largest();
}

bool GRPFILETTFSCAN::CheckCompositeGlyph(uint32_t glyph, uint32_t start, uint32_t end, int depth, int& height)
{
  extentX[glyph] = extentY[glyph] = 0;
  uint64_t at = start + 10ull;
  bool more = true;
  while (more)
  {
    if (at + 4 > end)
      return Fail("glyph component past the glyph");
    uint32_t flags = U16(data + at);
    uint32_t component = U16(data + at + 2);
    at += 4;
    // Arguments are read only when they are offsets, as stb_truetype does.
    float matrix[6] = {1, 0, 0, 1, 0, 0};
    // Flags 1 + 2 + 8 mean two 16-bit offsets and one scale: 4 + 2 = 6 bytes.
    uint64_t fields = (flags & 2) ? ((flags & 1) ? 4 : 2) : 0;
    fields += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
    if (at + fields > end)
      return Fail("glyph component past the glyph");
    if (component >= glyphCount)
      return Fail("glyph component index past the glyph count");
    ReadComponentMatrix(flags, data + at, matrix);
    at += fields;
    // The component is walked first, since its height and extents are used just below.
    if (!CheckGlyph(component, depth + 1))
      return false;
    height = heights[component] + 1 > height ? heights[component] + 1 : height;
    PlaceComponent(glyph, component, matrix);
    more = flags & 32;
  }
  return true;
}

// The component's offset and 2 x 2 matrix, read from the fields after its
// index as stb_truetype reads them.
void GRPFILETTFSCAN::ReadComponentMatrix(uint32_t flags, const uint8_t* at, float matrix[6])
{
  if (flags & 2)
  {
    bool words = flags & 1;
    matrix[4] = words ? S16(at) : (int8_t)at[0];
    matrix[5] = words ? S16(at + 2) : (int8_t)at[1];
    at += words ? 4 : 2;
  }
  // 16384 stands for 1, so a stored 8192 is a scale of 0.5. Entries without a field keep the
  // identity that the caller set.
  if (flags & 8)
    matrix[0] = matrix[3] = S16(at) / 16384.0f;
  else if (flags & 64)
  {
    matrix[0] = S16(at) / 16384.0f;
    matrix[3] = S16(at + 2) / 16384.0f;
  }
  else if (flags & 128)
    for (int i = 0; i < 4; i++)
      matrix[i] = S16(at + 2 * i) / 16384.0f;
}

// stb_truetype turns a component's points by the matrix, scales them by the
// lengths of its columns and stores them in 16 bits: a component that would
// leave that range, or that is itself unreadable, makes the glyph unreadable.
void GRPFILETTFSCAN::PlaceComponent(uint32_t glyph, uint32_t component, const float matrix[6])
{
  double m = std::sqrt((double)matrix[0] * matrix[0] + (double)matrix[1] * matrix[1]);
  double n = std::sqrt((double)matrix[2] * matrix[2] + (double)matrix[3] * matrix[3]);
  // A simple glyph is decoded only when a composite first needs it; composites got their extents
  // when they were checked.
  if (extentX[component] == NOT_MEASURED)
    MeasureSimpleGlyph(component);
  double x = extentX[component], y = extentY[component];
  // An upper bound, built from absolute values. For x = 1000, a plain scale of 2 and an offset of
  // 200, m is 2 and the reach is 2 * (2000 + 200) = 4400.
  double reachX = m * (std::fabs(matrix[0]) * x + std::fabs(matrix[2]) * y + std::fabs(matrix[4]));
  double reachY = n * (std::fabs(matrix[1]) * x + std::fabs(matrix[3]) * y + std::fabs(matrix[5]));
  if (!readable[component] || reachX > INT16_MAX || reachY > INT16_MAX)
  {
    readable[glyph] = false;
    return;
  }
  extentX[glyph] = std::max(extentX[glyph], (float)reachX);
  extentY[glyph] = std::max(extentY[glyph], (float)reachY);
}

// The marks are set while CheckGlyphs runs. A composite made unreadable by a component is counted
// as well as that component.
uint32_t GRPFILETTFSCAN::GetUnreadableCount() const
{
  uint32_t count = 0;
  for (bool fine : readable)
    count += fine ? 0 : 1;
  return count;
}
