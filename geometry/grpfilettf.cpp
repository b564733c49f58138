#include "geometry/grpfilettf.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new> // std::nothrow

#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "geometry/grpfilettfatlas.h"
#include "geometry/grpfilettfscan.h"
#include "geometry/grpshape.h"
#include "geometry/grpspline.h"
#include "platform/grpfactory.h"
#include "platform/grpfile.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"

namespace
{
// stb_truetype's working memory (a glyph's vertex lists, a rasteriser's
// edges) is given back before the call that took it returns. It comes from
// one block per thread, emptied whenever nothing in it is held and grown
// only then; a request the block cannot hold goes to the heap.
struct STBSCRATCH
{
  unsigned char* memory = nullptr;
  size_t size = 0, used = 0;
  uint32_t held = 0;
  ~STBSCRATCH() { free(memory); }
};
thread_local STBSCRATCH scratch;

void* ScratchTake(size_t bytes)
{
  STBSCRATCH& s = scratch;
  bytes = (bytes + 15) & ~(size_t)15;
  if (!s.held && bytes > s.size)
  {
    const size_t size = bytes > 2 * s.size ? (bytes > 4096 ? bytes : 4096) : 2 * s.size;
    if (unsigned char* grown = (unsigned char*)malloc(size))
    {
      free(s.memory);
      s.memory = grown;
      s.size = size;
    }
  }
  if (s.size - s.used < bytes)
    return malloc(bytes);
  void* taken = s.memory + s.used;
  s.used += bytes;
  s.held++;
  return taken;
}

void ScratchGive(void* taken)
{
  STBSCRATCH& s = scratch;
  unsigned char* at = (unsigned char*)taken;
  if (!s.memory || at < s.memory || at >= s.memory + s.size)
    free(taken);
  else if (--s.held == 0)
    s.used = 0;
}
} // namespace

// stb_truetype checks no range; the structural scan runs before it sees a
// file. Its assertions on formats it does not read are not faults here.
// Static, so that programs linking Debian's libstb as well see no clash.
#define STBTT_malloc(x, u) ((void)(u), ScratchTake(x))
#define STBTT_free(x, u) ((void)(u), ScratchGive(x))
#define STBTT_assert(x) ((void)0)
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

GRPFILETTF::GRPFILETTF() : info(new stbtt_fontinfo())
{
}

GRPFILETTF::~GRPFILETTF()
{
  atlas.reset();
  for (auto& entry : shapes)
    delete entry.second;
}

bool GRPFILETTF::Fail(const char* source, const char* reason)
{
  KLOGSINK::Log(source, 4, "\"%ls\": %s", fileName.Get() ? fileName.Get() : u"", reason);
  return false;
}

namespace
{
// The file of the "fonts" folder, open; null when it does not open.
std::unique_ptr<GRPFILE> OpenFontFile(const char16_t* path)
{
  const char16_t* folder = PATHMANAGER::GetInstance()->GetPath(u"fonts");
  GRPSTRING full(folder ? folder : u"");
  full.Add(path ? path : u"");
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  std::unique_ptr<GRPFILE> file(factory ? factory->CreateFile() : nullptr);
  if (file && file->Open(full.Get(), GRPFILE::MODE_READ) != 0)
    file.reset();
  return file;
}
} // namespace

bool GRPFILETTF::Exists(const char16_t* path)
{
  std::unique_ptr<GRPFILE> file = OpenFontFile(path);
  if (file)
    file->Close();
  return file != nullptr;
}

bool GRPFILETTF::Load(const char16_t* path)
{
  if (state == STATE_EMPTY)
  {
    fileName.Set(path ? path : u"");
    std::unique_ptr<GRPFILE> file = OpenFontFile(path);
    if (!file)
      return Fail("GRPFILETTF::Load", "cannot be opened");
    int64_t size = file->Seek(0, GRPFILE::ORIGIN_END);
    file->Seek(0, GRPFILE::ORIGIN_BEGIN);
    if (size < 0 || (uint64_t)size > GRPFILETTFSCAN::MAX_FILE_BYTES)
    {
      file->Close();
      return Fail("GRPFILETTF::Load", "larger than the font size limit");
    }
    data.assign((size_t)size, 0);
    size_t got = size ? file->Read(data.data(), (uint32_t)size) : 0;
    file->Close();
    if (got != (size_t)size)
      return Fail("GRPFILETTF::Load", "cannot be read");
    state = STATE_READ;
  }
  return state >= STATE_PARSED || Parse();
}

bool GRPFILETTF::LoadBytes(const uint8_t* bytes, size_t count, const char16_t* name)
{
  fileName.Set(name ? name : u"");
  if (count > GRPFILETTFSCAN::MAX_FILE_BYTES)
    return Fail("GRPFILETTF::Load", "larger than the font size limit");
  data.assign(bytes, bytes + count);
  state = STATE_READ;
  return Parse();
}

bool GRPFILETTF::Parse()
{
  GRPFILETTFSCAN scan(data.data(), data.size());
  if (!scan.Check())
    return Fail("GRPFILETTF::Parse", scan.GetReason().c_str());
  cff = scan.IsCFF();
  faceOffset = scan.GetFaceOffset();
  if (!stbtt_InitFont(info.get(), data.data(), (int)faceOffset))
    return Fail("GRPFILETTF::Parse", "not accepted by stb_truetype");
  UpdateVerticalMetrics();
  // The pixel scale divides by this.
  if (ascent - descent <= 0)
    return Fail("GRPFILETTF::Parse", "ascent not above descent");
  ReadNameTable(scan);
  KeepReadableGlyphs(scan);
  state = STATE_PARSED;
  return true;
}

void GRPFILETTF::KeepReadableGlyphs(const GRPFILETTFSCAN& scan)
{
  uint32_t unreadable = scan.GetUnreadableCount();
  readable.clear();
  if (!unreadable)
    return;
  uint32_t count = (uint32_t)info->numGlyphs;
  readable.resize(count);
  for (uint32_t g = 0; g < count; g++)
    readable[g] = scan.IsOutlineReadable(g);
  KLOGSINK::Log("GRPFILETTF::Parse", 4, "\"%ls\": %u glyph outlines cannot be read and are left empty",
                fileName.Get() ? fileName.Get() : u"", unreadable);
}

void GRPFILETTF::ReadNameTable()
{
  GRPFILETTFSCAN scan(data.data(), data.size());
  // The directory was checked by Parse.
  if (scan.Check())
    ReadNameTable(scan);
}

void GRPFILETTF::ReadNameTable(const GRPFILETTFSCAN& scan)
{
  GRPFILETTFSCAN::TABLE table = scan.GetTable("name");
  if (table.length >= 6)
    ReadNameRecords(table.offset, table.length);
}

// Records of names 1 and 2 in encoding 0, taken until two names are known.
void GRPFILETTF::ReadNameRecords(uint32_t offset, uint32_t length)
{
  const uint8_t* table = data.data() + offset;
  uint32_t count = GRPFILETTFSCAN::U16(table + 2);
  uint32_t storage = GRPFILETTFSCAN::U16(table + 4);
  for (uint32_t i = 0; i < count && names.size() <= 1; i++)
  {
    uint64_t at = 6 + 12ull * i;
    if (at + 12 > length)
      break;
    const uint8_t* record = table + at;
    uint32_t encoding = GRPFILETTFSCAN::U16(record + 2);
    int32_t id = GRPFILETTFSCAN::U16(record + 6);
    uint32_t bytes = GRPFILETTFSCAN::U16(record + 8);
    uint64_t start = (uint64_t)storage + GRPFILETTFSCAN::U16(record + 10);
    if ((id != 1 && id != 2) || encoding != 0 || bytes == 0)
      continue;
    if (start + bytes > length)
      continue; // a name outside the table is not read
    names[id] = std::string((const char*)table + start, bytes);
  }
}

const std::string& GRPFILETTF::GetNameString(int32_t id)
{
  return names[id];
}

int32_t GRPFILETTF::GetGlyphCount() const
{
  return state >= STATE_PARSED ? info->numGlyphs : 0;
}

int32_t GRPFILETTF::GetGlyphIndex(uint32_t code)
{
  if (state < STATE_PARSED)
    return 0;
  std::lock_guard<std::mutex> hold(glyphIndexLock);
  auto found = glyphIndex.find(code);
  if (found != glyphIndex.end() && found->second != 0)
    return found->second;
  int32_t index = stbtt_FindGlyphIndex(info.get(), (int)code);
  if (index < 0 || index >= info->numGlyphs)
    index = 0;
  // The index is kept to save the next look-up; refused, it is looked up
  // again then.
  KNOMEMORY::Run([&] {
    glyphIndex[code] = index;
  }, [] {});
  return index;
}

uint32_t GRPFILETTF::DrawnCode(const char16_t* text, uint32_t& units)
{
  units = 1;
  uint32_t code = text[0];
  // A high half is never the terminator, so the unit after it can be read.
  if (code < 0xD800 || code > 0xDBFF || text[1] < 0xDC00 || text[1] > 0xDFFF)
    return code;
  units = 2;
  code = 0x10000 + ((code - 0xD800) << 10) + (uint32_t)(text[1] - 0xDC00);
  return GetGlyphIndex(code) ? code : u'?';
}

bool GRPFILETTF::GetGlyphMetrics(uint32_t code, float* advance, float* leftBearing, float* ascentOut,
                                 float* descentOut, float* lineGapOut)
{
  int32_t width = 0, bearing = 0;
  if (!GetHMetricsUnits(code, &width, &bearing))
    return false;
  if (advance)
    *advance = (float)(width / UNITS);
  if (leftBearing)
    *leftBearing = (float)(bearing / UNITS);
  if (ascentOut)
    *ascentOut = (float)(ascent / UNITS);
  if (descentOut)
    *descentOut = (float)(descent / UNITS);
  if (lineGapOut)
    *lineGapOut = (float)(lineGap / UNITS);
  return true;
}

void GRPFILETTF::UpdateVerticalMetrics()
{
  if (!info->hhea)
    return;
  const uint8_t* hhea = data.data() + info->hhea;
  ascent = GRPFILETTFSCAN::S16(hhea + 4);
  descent = GRPFILETTFSCAN::S16(hhea + 6);
  lineGap = GRPFILETTFSCAN::S16(hhea + 8);
  if (info->head)
    unitsPerEm = GRPFILETTFSCAN::U16(data.data() + info->head + 18);
}

float GRPFILETTF::GetEmScale() const
{
  return unitsPerEm >= 16 && unitsPerEm <= 16384 ? 2048.0f / (float)unitsPerEm : 1.0f;
}

int32_t GRPFILETTF::GetKerningUnits(uint32_t code1, uint32_t code2)
{
  if (state < STATE_PARSED)
    return 0;
  return stbtt_GetGlyphKernAdvance(info.get(), GetGlyphIndex(code1), GetGlyphIndex(code2));
}

float GRPFILETTF::GetKerning(uint32_t code1, uint32_t code2)
{
  return (float)(GetKerningUnits(code1, code2) / UNITS);
}

void GRPFILETTF::GetOS2Metrics(float* ascender, float* descender, float* gap)
{
  int32_t values[3] = {0, 0, 0};
  GRPFILETTFSCAN scan(data.data(), data.size());
  if (state >= STATE_PARSED && scan.Check())
  {
    GRPFILETTFSCAN::TABLE os2 = scan.GetTable("OS/2");
    if (os2.length >= 74)
      for (int i = 0; i < 3; i++)
        values[i] = GRPFILETTFSCAN::S16(data.data() + os2.offset + 68 + 2 * i);
  }
  if (ascender)
    *ascender = (float)(values[0] / UNITS);
  if (descender)
    *descender = (float)(values[1] / UNITS);
  if (gap)
    *gap = (float)(values[2] / UNITS);
}

void GRPFILETTF::SetPixelHeight(float pixels)
{
  pixelHeight = pixels;
  scale = ascent - descent > 0 ? pixels / (float)(ascent - descent) : 0;
}

//---------------------------------------------------------------- atlas

GRPFILETTF::ATLAS* GRPFILETTF::GetAtlas()
{
  if (!atlas && state >= STATE_PARSED)
  {
    atlas.reset(new (std::nothrow) ATLAS(this));
    if (atlas)
      atlas->Build();
  }
  return atlas.get();
}

bool GRPFILETTF::GetHMetricsUnits(uint32_t code, int32_t* advance, int32_t* bearing)
{
  int32_t glyph = GetGlyphIndex(code);
  if (glyph == 0)
    return false;
  int width = 0, side = 0;
  stbtt_GetGlyphHMetrics(info.get(), glyph, &width, &side);
  if (advance)
    *advance = width;
  if (bearing)
    *bearing = side;
  return true;
}

const GRPFILETTF::GLYPH* GRPFILETTF::RasteriseCode(uint32_t code)
{
  int32_t glyph = GetGlyphIndex(code);
  if (glyph == 0)
    return nullptr;
  std::unique_ptr<GLYPH>& record = bitmaps[code];
  if (record)
    return record.get();
  record.reset(new (std::nothrow) GLYPH());
  if (!record)
    return nullptr;
  record->number = code;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(info.get(), glyph, scale, scale, &x0, &y0, &x1, &y1);
  record->x0 = x0;
  record->y0 = y0;
  record->x1 = x1;
  record->y1 = y1;
  int64_t w = (int64_t)x1 - x0, h = (int64_t)y1 - y0;
  // A box beyond the limit (a damaged face) gives no bitmap.
  if (w <= 0 || h <= 0 || w > ATLAS::MAX_GLYPH_PIXELS || h > ATLAS::MAX_GLYPH_PIXELS || !IsReadable(glyph))
    return record.get();
  record->bitmap.assign((size_t)(w * h), 0);
  stbtt_MakeGlyphBitmap(info.get(), record->bitmap.data(), (int)w, (int)h, (int)w, scale, scale, glyph);
  record->width = (float)w;
  record->height = (float)h;
  return record.get();
}

namespace
{
// Records a vertex adds to its contour: a move or line one, a quadratic
// curve three, a cubic four.
// From a table: the types alternate too freely for a branch to guess.
uint32_t RecordsOf(uint32_t type)
{
  static_assert(STBTT_vmove == 1 && STBTT_vline == 2 && STBTT_vcurve == 3 && STBTT_vcubic == 4, "vertex types");
  static const uint8_t RECORDS[8] = {1, 1, 1, 3, 4, 1, 1, 1};
  return RECORDS[type & 7];
}

// A coordinate in font units in the outline's units: the float quotient by
// UNITS, which for every 16-bit value is this product in double rounded to
// float (each of the 65536 was compared), without a division's wait.
float FromFontUnits(int16_t value)
{
  return (float)(value * (1.0 / GRPFILETTF::UNITS));
}

// The records of each contour (a move, or the list's start, begins one)
// into records while room lasts; the number of contours, and their records'
// sum in total.
uint32_t CountRecords(const stbtt_vertex* vertices, uint32_t count, uint32_t* records, uint32_t room,
                      uint32_t* total)
{
  uint32_t contours = 0, sum = 0, current = 0;
  for (uint32_t k = 0; k < count; k++)
  {
    if (vertices[k].type == STBTT_vmove || !k)
    {
      if (contours && contours <= room)
        records[contours - 1] = current;
      contours++;
      current = 0;
    }
    const uint32_t added = current ? RecordsOf(vertices[k].type) : 1;
    current += added;
    sum += added;
  }
  if (contours && contours <= room)
    records[contours - 1] = current;
  *total = sum;
  return contours;
}

// Points per stb vertex: a move starts a contour, curves repeat their start.
// The contours and their records are counted first and taken in one block
// with the shape.
// Nothing is kept from call to call: outlines may be made on two threads.
GRPSHAPE* ShapeFromVertices(const stbtt_vertex* vertices, uint32_t count, KARENA* arena)
{
  // Glyphs of more contours than this are rare: theirs are counted again
  // into the heap.
  const uint32_t ROOM = 64;
  uint32_t room[ROOM];
  std::vector<uint32_t> spill;
  uint32_t* records = room;
  uint32_t total = 0;
  const uint32_t contours = CountRecords(vertices, count, room, ROOM, &total);
  if (contours > ROOM)
  {
    spill.resize(contours);
    records = spill.data();
    CountRecords(vertices, count, records, contours, &total);
  }
  std::unique_ptr<GRPSHAPE> shape(GRPSHAPE::NewWithContours(contours, total, arena));
  if (!shape)
    return nullptr;
  GRPSPLINE* contour = nullptr;
  uint32_t made = 0;
  // The end point in outline units, kept as the next curve's start.
  float px = 0, py = 0;
  for (uint32_t k = 0; k < count; k++)
  {
    const stbtt_vertex& v = vertices[k];
    const float x = FromFontUnits(v.x), y = FromFontUnits(v.y);
    if (v.type == STBTT_vmove || !contour)
    {
      GRPSPLINE* next = shape->AddContour(records[made++]);
      if (!next)
        return nullptr;
      if (contour && contour->GetCount())
        next->link = contour->GetCount() - 1;
      contour = next;
      contour->AddPoint2D(GRPANCHORPOINT_LINE, x, y);
    }
    else if (v.type == STBTT_vline)
      contour->AddPoint2D(GRPANCHORPOINT_LINE, x, y);
    else if (v.type == STBTT_vcurve)
    {
      contour->AddPoint2D(GRPANCHORPOINT_ANCHOR, px, py);
      contour->AddPoint2D(GRPANCHORPOINT_ANCHOR, x, y);
      contour->AddPoint2D(GRPANCHORPOINT_CONTROL, FromFontUnits(v.cx), FromFontUnits(v.cy));
    }
    else if (v.type == STBTT_vcubic)
    {
      contour->AddPoint2D(GRPANCHORPOINT_CUBIC, px, py);
      contour->AddPoint2D(GRPANCHORPOINT_CONTROL, FromFontUnits(v.cx), FromFontUnits(v.cy));
      contour->AddPoint2D(GRPANCHORPOINT_CONTROL, FromFontUnits(v.cx1), FromFontUnits(v.cy1));
      contour->AddPoint2D(GRPANCHORPOINT_CUBIC, x, y);
    }
    px = x;
    py = y;
  }
  return shape.release();
}
} // namespace

// stb_truetype's vertex list of the glyph is read when its outline is asked
// for and not kept: the bytes it is read from stay with the file.
GRPSHAPE* GRPFILETTF::GetGlyphShape(uint32_t glyph, KARENA* arena)
{
  if (!outlinesLoaded)
    LoadAllOutlines();
  if (glyph >= outlineCount)
    return nullptr;
  // The vertex list goes back however the shape's making ends (a refused
  // throwing new included).
  stbtt_vertex* list = nullptr;
  auto give = [this](stbtt_vertex* taken) { stbtt_FreeShape(info.get(), taken); };
  int n = IsReadable(glyph) ? stbtt_GetGlyphShape(info.get(), (int)glyph, &list) : 0;
  std::unique_ptr<stbtt_vertex, decltype(give)> held(list, give);
  GRPSHAPE* shape = ShapeFromVertices(list, n > 0 ? (uint32_t)n : 0, arena);
  if (shape && cff)
    shape->ReverseAll();
  return shape;
}

// Nothing in a font's load asks for the file's own table: it is made when
// first asked for.
const std::pmr::map<uint32_t, GRPSHAPE*>& GRPFILETTF::GetShapes()
{
  if (!outlinesLoaded)
    LoadAllOutlines();
  if (shapesMade)
    return shapes;
  shapesMade = true;
  for (uint32_t i = 0; i < outlineCount; i++)
  {
    GRPSHAPE* shape = GetGlyphShape(i);
    if (!shape)
      continue;
    // Glyphs come in index order: each new key goes at the end.
    auto at = shapes.try_emplace(shapes.end(), i, nullptr);
    delete at->second;
    at->second = shape;
  }
  return shapes;
}

void GRPFILETTF::LoadAllOutlines()
{
  if (scale == 0)
    SetPixelHeight(64);
  outlinesLoaded = true;
  outlineCount = (uint32_t)GetGlyphCount();
  // A table made before is made again when next asked for.
  shapesMade = false;
  if (state >= STATE_PARSED)
    state = STATE_OUTLINES;
}
