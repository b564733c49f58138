#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/grpstring.h"
#include "geometry/grpfilettf.h"
#include "geometry/grpfont.h"
#include "geometry/grpfontmanager.h"
#include "geometry/grpshape.h"
#include "geometry/grpspline.h"
#include "platform/pathmanager.h"
#include "tests/geometry/fonthelpers.h"
#include "tests/support/logcapture.h"
#include "tests/support/testfolder.h"

namespace fs = std::filesystem;

namespace
{
const std::string CORPUS = std::string(MOPRA_TEST_DATA) + "/../../../fuzz/corpus/font_ttf/";

std::string RunCommand(const std::string& command)
{
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe))
    out += buffer;
  pclose(pipe);
  return out;
}

// A contour as the points met around it: (on the curve, x, y) in font units.
struct RINGPOINT
{
  int on;
  double x, y;
};
typedef std::vector<RINGPOINT> RING;

// The contour's records read back as points around it: a line point is on
// the curve, a curve's control point off it and its end on it; the closing
// repetition of the first point is left out.
RING RingOfContour(const GRPSPLINE* contour)
{
  RING ring;
  for (uint32_t i = 0; i < contour->GetCount(); i++)
  {
    const GRPANCHORPOINT* r = contour->Get(i);
    const double x = r->point.x * 6853.0, y = r->point.y * 6853.0;
    if (r->type == GRPANCHORPOINT_LINE)
      ring.push_back({1, x, y});
    else if (r->type == GRPANCHORPOINT_ANCHOR && i + 2 < contour->GetCount())
    {
      const GRPANCHORPOINT* control = contour->Get(i + 2);
      ring.push_back({0, control->point.x * 6853.0, control->point.y * 6853.0});
      ring.push_back({1, contour->Get(i + 1)->point.x * 6853.0, contour->Get(i + 1)->point.y * 6853.0});
      i += 2;
    }
  }
  if (ring.size() > 1 && ring.back().x == ring.front().x && ring.back().y == ring.front().y)
    ring.pop_back();
  return ring;
}

// The same points around, from any start, within a font unit (a middle
// point is kept in whole units).
bool SameRing(const RING& a, const RING& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t start = 0; start < b.size(); start++)
  {
    bool same = true;
    for (size_t i = 0; i < a.size() && same; i++)
    {
      const RINGPOINT& p = a[i];
      const RINGPOINT& q = b[(start + i) % b.size()];
      same = p.on == q.on && std::fabs(p.x - q.x) <= 1.0 && std::fabs(p.y - q.y) <= 1.0;
    }
    if (same)
      return true;
  }
  return false;
}

// The file whose face a family and style find.
struct FACECASE
{
  const char16_t* family;
  int32_t style;
  const char* file;
};
} // namespace

TEST(GrpFontManager, RegistersTheFolderByFamilyAndStyle)
{
  TESTFOLDER folder;
  fs::path fonts = MakeFontsFolder();
  for (const char* name : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
                           "LiberationSans-BoldItalic.ttf"})
    fs::copy_file(std::string(LIBERATION) + name, fonts / name);
  for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
    fs::copy_file(std::string(DEJAVU) + name, fonts / name);
  std::ofstream(fonts / "readme.txt") << "not a font\n";
  std::ofstream(fonts / "empty.ttf");
  std::vector<uint8_t> cut = ReadBytes(std::string(LIBERATION) + "LiberationSans-Regular.ttf");
  cut.resize(cut.size() / 2);
  std::ofstream(fonts / "truncated.ttf", std::ios::binary).write((const char*)cut.data(), (std::streamsize)cut.size());

  LOGCAPTURE log;
  GRPFONTMANAGER registry;
  registry.LoadFontsFolder();
  EXPECT_TRUE(registry.IsFolderLoaded());
  EXPECT_EQ(log.GetLines().size(), 3u);
  for (const char* name : {"readme.txt", "empty.ttf", "truncated.ttf"})
  {
    bool named = false;
    for (const auto& line : log.GetLines())
      named = named || line.message.find(name) != std::string::npos;
    EXPECT_TRUE(named) << name;
  }

  const FACECASE cases[] = {
      {u"liberation sans", 0, "LiberationSans-Regular.ttf"},
      {u"liberation sans", 1, "LiberationSans-Bold.ttf"},
      {u"liberation sans", 2, "LiberationSans-Italic.ttf"},
      {u"liberation sans", 3, "LiberationSans-BoldItalic.ttf"},
      {u"dejavu sans", 0, "DejaVuSans.ttf"},
      {u"dejavu sans", 1, "DejaVuSans-Bold.ttf"},
      {u"dejavu sans", 2, "DejaVuSans.ttf"}, // no italic: the lowest style
      {u"dejavu sans", 3, "DejaVuSans.ttf"},
  };
  for (const FACECASE& c : cases)
  {
    GRPFONT* font = registry.FindFont(c.family, c.style);
    ASSERT_NE(font, nullptr) << c.file;
    EXPECT_EQ(font->GetFile().ConvertToStdString(), c.file);
    if (c.style < 2 || std::string(c.file).find("Liberation") != std::string::npos)
    {
      EXPECT_EQ(font->GetStyle(), c.style) << c.file;
    }
    // The family as fc-scan names it.
    std::string family = RunCommand("fc-scan --format '%{family[0]}' " + (fonts / c.file).string());
    GRPSTRING lower(family.c_str());
    lower.ToLowerCase();
    EXPECT_EQ(lower.ConvertToStdString(), GRPSTRING(c.family).ConvertToStdString());
  }
  EXPECT_EQ(registry.FindFont(u"Liberation Sans", 0), nullptr);
  EXPECT_EQ(registry.FindFont(u"arial", 0), nullptr);
  EXPECT_EQ(registry.GetFontMap()->size(), 0u);

  // A second scan reads nothing again.
  fs::copy_file(std::string(DEJAVU) + "DejaVuSans-Oblique.ttf", fonts / "DejaVuSans-Oblique.ttf");
  registry.LoadFontsFolder();
  EXPECT_EQ(registry.FindFont(u"dejavu sans", 2), registry.FindFont(u"dejavu sans", 0));
}

// Two resource folders in turn (two pages of one program): each scan finds
// its own folder's faces, and a folder scanned before keeps the fonts its
// words hold.
TEST(GrpFontManager, EachFontsFolderFindsItsOwnFaces)
{
  TESTFOLDER folder;
  fs::path first = MakeFontsFolder();
  fs::copy_file(std::string(LIBERATION) + "LiberationSans-Regular.ttf", first / "arial.ttf");
  GRPFONTMANAGER registry;
  registry.LoadFontsFolder();
  GRPFONT* regular = registry.FindFont(u"arial", GRPFONT_STYLE_BOLD);
  ASSERT_NE(regular, nullptr);
  EXPECT_EQ(registry.FindFont(u"dejavu math tex gyre", 0), nullptr);

  fs::path second = fs::current_path() / "second";
  fs::create_directories(second / "fonts");
  fs::copy_file(std::string(LIBERATION) + "LiberationSans-Regular.ttf", second / "fonts" / "arial.ttf");
  fs::copy_file(std::string(LIBERATION) + "LiberationSans-Bold.ttf", second / "fonts" / "LiberationSans-Bold.ttf");
  fs::copy_file(std::string(DEJAVU) + "DejaVuMathTeXGyre.ttf", second / "fonts" / "DejaVuMathTeXGyre.ttf");
  PATHMANAGER::GetInstance()->SetBasePath(GRPSTRING(second.string().c_str()).Get());
  PATHMANAGER::GetInstance()->AddPath(u"fonts");
  EXPECT_FALSE(registry.IsFolderLoaded());
  registry.LoadFontsFolder();
  GRPFONT* math = registry.FindFont(u"dejavu math tex gyre", 0);
  ASSERT_NE(math, nullptr);
  EXPECT_EQ(math->GetFile().ConvertToStdString(), "DejaVuMathTeXGyre.ttf");
  EXPECT_EQ(math->GetFileTTF()->GetUnitsPerEm(), 1000);
  GRPFONT* bold = registry.FindFont(u"arial", GRPFONT_STYLE_BOLD);
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->GetFile().ConvertToStdString(), "LiberationSans-Bold.ttf");

  // Back in the first folder: its faces again, the same fonts.
  PATHMANAGER::GetInstance()->SetBasePath(GRPSTRING((fs::current_path() / "resources").string().c_str()).Get());
  PATHMANAGER::GetInstance()->AddPath(u"fonts");
  registry.LoadFontsFolder();
  EXPECT_EQ(registry.FindFont(u"arial", GRPFONT_STYLE_BOLD), regular);
  EXPECT_EQ(registry.FindFont(u"dejavu math tex gyre", 0), nullptr);
  EXPECT_EQ(regular->GetStyle(), GRPFONT_STYLE_REGULAR);
}

TEST(GrpFontManager, LoadFontByNameOnce)
{
  TESTFOLDER folder;
  fs::path fonts = MakeFontsFolder();
  fs::copy_file(std::string(LIBERATION) + "LiberationSans-Regular.ttf", fonts / "arial.ttf");
  GRPFONTMANAGER registry;
  EXPECT_EQ(registry.GetFont(u"arial.ttf"), nullptr);
  EXPECT_EQ(registry.GetError(), GRPFONTMANAGER::ERROR_NOTFOUND);
  EXPECT_TRUE(registry.LoadFont(u"arial.ttf", nullptr, nullptr));
  GRPFONT* font = registry.GetFont(u"arial.ttf");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetName()->ConvertToStdString(), "arial.ttf");
  EXPECT_EQ(font->GetAttributes()->quality, 3);
  EXPECT_EQ(font->GetAttributes()->front, 1);
  fs::remove(fonts / "arial.ttf");
  EXPECT_TRUE(registry.LoadFont(u"arial.ttf", nullptr, nullptr)); // stored: not read again
  EXPECT_EQ(registry.GetFont(u"arial.ttf"), font);
  LOGCAPTURE log;
  EXPECT_FALSE(registry.LoadFont(u"missing.ttf", u"other", nullptr));
  EXPECT_EQ(registry.GetError(), GRPFONT::ERROR_FILE);
  EXPECT_EQ(log.GetLines().size(), 1u);
}

// A face that names itself only in Windows Unicode records (encoding 1)
// registers with an empty family and style 0 (fontTools strips the others).
TEST(GrpFontManager, WindowsUnicodeNamesOnlyGiveAnEmptyFamily)
{
  TESTFOLDER folder;
  fs::path fonts = MakeFontsFolder();
  std::string strip = "/usr/bin/python3 -c \"import sys; from fontTools.ttLib import TTFont; f = TTFont(sys.argv[1]); "
                      "n = f['name']; n.names = [r for r in n.names if r.platformID == 3 and r.platEncID == 1]; "
                      "f.save(sys.argv[2])\" " +
                      std::string(LIBERATION) + "LiberationSans-Bold.ttf " + (fonts / "windows.ttf").string();
  RunCommand(strip);
  ASSERT_TRUE(fs::exists(fonts / "windows.ttf"));
  GRPFONTMANAGER registry;
  EXPECT_TRUE(registry.RegisterFontFile(u"windows.ttf"));
  GRPFONT* font = registry.FindFont(u"", 0);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetStyle(), 0);
  EXPECT_EQ(registry.FindFont(u"liberation sans", 1), nullptr);
}

// Noto's faces name themselves only in Windows Unicode records: all of them
// share the empty family, whose face is the first file read, yet each file's
// name finds that file's face, in any style. A copy of a family's regular
// face under another name finds its own face, and the family's bold.
TEST(GrpFontManager, AFilesNameFindsThatFilesFace)
{
  TESTFOLDER folder;
  fs::path fonts = MakeFontsFolder();
  const std::string noto = "/usr/share/fonts/truetype/noto/";
  for (const char* name : {"NotoSans-Bold.ttf", "NotoSans-Regular.ttf", "NotoSerif-Regular.ttf"})
    fs::copy_file(noto + name, fonts / name);
  for (const char* name : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"})
    fs::copy_file(std::string(LIBERATION) + name, fonts / name);
  fs::copy_file(std::string(LIBERATION) + "LiberationSans-Regular.ttf", fonts / "arial.ttf");
  GRPFONTMANAGER registry;
  registry.LoadFontsFolder();
  const FACECASE cases[] = {
    {u"", 0, "NotoSans-Bold.ttf"},
    {u"notosans-bold", 0, "NotoSans-Bold.ttf"},
    {u"notosans-regular", 0, "NotoSans-Regular.ttf"},
    {u"notoserif-regular", 0, "NotoSerif-Regular.ttf"},
    {u"notoserif-regular", GRPFONT_STYLE_BOLD, "NotoSerif-Regular.ttf"},
    {u"arial", 0, "arial.ttf"},
    {u"arial", GRPFONT_STYLE_BOLD, "LiberationSans-Bold.ttf"},
    {u"arial", GRPFONT_STYLE_ITALIC, "arial.ttf"},
    {u"liberation sans", 0, "LiberationSans-Regular.ttf"},
  };
  for (const FACECASE& c : cases)
  {
    GRPFONT* font = registry.FindFont(c.family, c.style);
    ASSERT_NE(font, nullptr) << c.file;
    EXPECT_EQ(font->GetFile().ConvertToStdString(), c.file)
      << GRPSTRING(c.family).ConvertToStdString() << " " << c.style;
  }
}

// A fonts folder and the faces its families and styles find: the file a
// family and style find, or null; the files the scan refuses, one line each.
struct FOLDERCASE
{
  const char* name;
  std::vector<std::string> files; // full paths, copied under their own names
  std::vector<FACECASE> faces;
  std::vector<const char*> refused;
};

// Debian's fonts-freefont-ttf.
const std::string FREEFONT = "/usr/share/fonts/truetype/freefont/";

const FOLDERCASE FOLDERS[] = {
  // A collection whose face count is 0 is refused; the font beside it is read.
  {"collection without faces",
   {CORPUS + "broken-collection-without-faces.ttc", std::string(LIBERATION) + "LiberationSans-Regular.ttf"},
   {{u"liberation sans", 0, "LiberationSans-Regular.ttf"}},
   {"broken-collection-without-faces.ttc"}},
  // "Oblique" names the italic style (the oblique files sort first).
  {"dejavu sans oblique faces",
   {std::string(DEJAVU) + "DejaVuSans-Oblique.ttf", std::string(DEJAVU) + "DejaVuSans-BoldOblique.ttf",
    std::string(DEJAVU) + "DejaVuSans.ttf", std::string(DEJAVU) + "DejaVuSans-Bold.ttf"},
   {{u"dejavu sans", 0, "DejaVuSans.ttf"},
    {u"dejavu sans", 1, "DejaVuSans-Bold.ttf"},
    {u"dejavu sans", 2, "DejaVuSans-Oblique.ttf"},
    {u"dejavu sans", 3, "DejaVuSans-BoldOblique.ttf"}},
   {}},
  {"freesans oblique faces",
   {FREEFONT + "FreeSansOblique.ttf", FREEFONT + "FreeSans.ttf", FREEFONT + "FreeSansBoldOblique.ttf"},
   {{u"freesans", 0, "FreeSans.ttf"},
    {u"freesans", 1, "FreeSans.ttf"}, // no bold: the lowest style
    {u"freesans", 2, "FreeSansOblique.ttf"},
    {u"freesans", 3, "FreeSansBoldOblique.ttf"}},
   {}},
};

TEST(GrpFontManager, FoldersFindTheirFaces)
{
  for (const FOLDERCASE& c : FOLDERS)
  {
    TESTFOLDER folder;
    fs::path fonts = MakeFontsFolder();
    for (const std::string& file : c.files)
      fs::copy_file(file, fonts / fs::path(file).filename());
    LOGCAPTURE log;
    GRPFONTMANAGER registry;
    registry.LoadFontsFolder();
    ASSERT_EQ(log.GetLines().size(), c.refused.size()) << c.name;
    for (size_t i = 0; i < c.refused.size(); i++)
      EXPECT_NE(log.GetLines()[i].message.find(c.refused[i]), std::string::npos) << c.name;
    for (const FACECASE& face : c.faces)
    {
      GRPFONT* font = registry.FindFont(face.family, face.style);
      ASSERT_NE(font, nullptr) << c.name << " " << face.file;
      EXPECT_EQ(font->GetFile().ConvertToStdString(), face.file) << c.name << " style " << face.style;
    }
  }
}

// A collection of two faces (made by fontTools) gives its first face, at
// the offset the collection's header names; its later faces are not read.
TEST(GrpFontManager, ACollectionGivesItsFirstFace)
{
  TESTFOLDER folder;
  fs::path fonts = MakeFontsFolder();
  RunCommand("/usr/bin/python3 -c \"import sys; from fontTools.ttLib import TTFont; "
             "from fontTools.ttLib.ttCollection import TTCollection; c = TTCollection(); "
             "c.fonts = [TTFont(sys.argv[1]), TTFont(sys.argv[2])]; c.save(sys.argv[3])\" " +
             std::string(DEJAVU) + "DejaVuSans-Bold.ttf " + std::string(LIBERATION) + "LiberationSans-Regular.ttf " +
             (fonts / "two.ttc").string());
  ASSERT_TRUE(fs::exists(fonts / "two.ttc"));
  LOGCAPTURE log;
  GRPFONTMANAGER registry;
  registry.LoadFontsFolder();
  EXPECT_TRUE(log.GetLines().empty());
  GRPFONT* font = registry.FindFont(u"dejavu sans", GRPFONT_STYLE_BOLD);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetFile().ConvertToStdString(), "two.ttc");
  EXPECT_EQ(font->GetStyle(), GRPFONT_STYLE_BOLD);
  EXPECT_EQ(registry.FindFont(u"liberation sans", 0), nullptr);
}

TEST(GrpFont, StyleFromSubfamily)
{
  struct CASE
  {
    const char16_t* name;
    int32_t style;
  } cases[] = {{u"regular", 0}, {u"bold", 1}, {u"italic", 2}, {u"bold italic", 3}, {u"bold oblique", 3},
               {u"oblique", 2},
               {u"Bold", 0}, {u"", 0}};
  GRPFONT font;
  for (const CASE& c : cases)
    EXPECT_EQ(font.SetStyleFromName(c.name), c.style) << GRPSTRING(c.name).ConvertToStdString();
}

// Advances, bearings, vertical metrics and kerning pairs against fontTools.
TEST(GrpFileTTF, MetricsEqualTheTablesOver6853)
{
  const std::string text = "Hamburgefonstiv0123456789@%&8B";
  for (std::string path : {std::string(LIBERATION) + "LiberationSans-Regular.ttf",
                           std::string(LIBERATION) + "LiberationSans-Bold.ttf", std::string(DEJAVU) + "DejaVuSans.ttf"})
  {
    std::vector<uint8_t> bytes = ReadBytes(path);
    GRPFILETTF ttf;
    ASSERT_TRUE(ttf.LoadBytes(bytes.data(), bytes.size(), u"face")) << path;
    std::istringstream oracle(RunCommand("/usr/bin/python3 " + std::string(MOPRA_TEST_DATA) + "/ttxmetrics.py " + path +
                                  " '" + text + "' AV To LT Yo Te ab"));
    std::string tag;
    int rows = 0, kerned = 0;
    while (oracle >> tag)
    {
      if (tag == "v")
      {
        double a, d, g;
        oracle >> a >> d >> g;
        float advance, bearing, ascent, descent, gap;
        ASSERT_TRUE(ttf.GetGlyphMetrics('H', &advance, &bearing, &ascent, &descent, &gap));
        EXPECT_FLOAT_EQ(ascent, (float)(a / 6853.0));
        EXPECT_FLOAT_EQ(descent, (float)(d / 6853.0));
        EXPECT_FLOAT_EQ(gap, (float)(g / 6853.0));
      }
      else if (tag == "k")
      {
        uint32_t c1, c2;
        double value;
        oracle >> c1 >> c2 >> value;
        EXPECT_FLOAT_EQ(ttf.GetKerning(c1, c2), (float)(value / 6853.0)) << path << " " << c1 << "," << c2;
        kerned += value != 0;
      }
      else
      {
        uint32_t code = (uint32_t)std::stoul(tag);
        double advance, bearing;
        oracle >> advance >> bearing;
        float a = -1, b = -1;
        ASSERT_TRUE(ttf.GetGlyphMetrics(code, &a, &b, nullptr, nullptr, nullptr));
        EXPECT_FLOAT_EQ(a, (float)(advance / 6853.0)) << path << " " << code;
        EXPECT_FLOAT_EQ(b, (float)(bearing / 6853.0)) << path << " " << code;
        rows++;
      }
    }
    EXPECT_GE(rows, 25) << path;
    EXPECT_GE(kerned, 3) << path;
    // A character the face lacks leaves the outputs alone.
    float untouched = 7;
    EXPECT_FALSE(ttf.GetGlyphMetrics(0x10FFFD, &untouched, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(untouched, 7);
  }
}

// Loading a font again replaces its outlines; LeakSanitizer sees any it lost.
TEST(GrpFont, LoadedAgainKeepsOneOutlinePerGlyph)
{
  std::vector<uint8_t> bytes = ReadBytes(std::string(LIBERATION) + "LiberationSans-Regular.ttf");
  GRPFONT font;
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  EXPECT_EQ(font.GetShapes().size(), (size_t)font.GetFileTTF()->GetGlyphCount());
  GRPSHAPE* o = font.GetGlyphShape('o');
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->size, 2u);
}

TEST(GrpFont, GlyphOutlines)
{
  std::vector<uint8_t> bytes = ReadBytes(std::string(LIBERATION) + "LiberationSans-Regular.ttf");
  GRPFONT font;
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  EXPECT_EQ(font.GetShapes().size(), (size_t)font.GetFileTTF()->GetGlyphCount());
  GRPSHAPE* space = font.GetGlyphShape(' ');
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->size, 0u);
  GRPSHAPE* o = font.GetGlyphShape('o');
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->size, 2u); // outer contour and counter
  GRPSHAPE* missing = font.GetGlyphShape(0x10FFFD);
  EXPECT_EQ(missing, font.GetShapes().at(0));
  EXPECT_GT(font.GetSpaceAdvance(), 0);
  EXPECT_NEAR(font.GetLineHeight(), (1854 + 434 + 67) / 6853.0, 1e-6);
  // Outline points lie in the glyph box of the face, divided.
  GRPSHAPE* h = font.GetGlyphShape('H');
  ASSERT_NE(h, nullptr);
  for (uint32_t c = 0; c < h->size; c++)
    for (uint32_t p = 0; p < h->data[c]->GetCount(); p++)
    {
      EXPECT_GE(h->data[c]->Get(p)->point.y, -0.001f);
      EXPECT_LE(h->data[c]->Get(p)->point.y, 1409 / 6853.0 + 0.001f);
    }
}

// A glyph's outline is made when it is first asked for, after the load and
// other queries, and then kept: simple glyphs, holes, implied points between
// two off-curve points and composites give the points fontTools reads from
// the glyf table, divided by 6853.
TEST(GrpFont, OutlineFirstAskedAfterTheLoadHasTheFontsOwnPoints)
{
  const std::string path = std::string(LIBERATION) + "LiberationSans-Regular.ttf";
  const std::string text = "HoB8&\u00e9\u00c5";
  std::vector<uint8_t> bytes = ReadBytes(path);
  GRPFONT font;
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  float advance = 0;
  ASSERT_TRUE(font.GetFileTTF()->GetGlyphMetrics('o', &advance, nullptr, nullptr, nullptr, nullptr));
  std::istringstream oracle(
      RunCommand("/usr/bin/python3 " + std::string(MOPRA_TEST_DATA) + "/ttxoutline.py " + path + " '" + text + "'"));
  std::string tag;
  int glyphs = 0;
  while (oracle >> tag)
  {
    ASSERT_EQ(tag, "g");
    uint32_t code = 0, contours = 0;
    oracle >> code >> contours;
    GRPSHAPE* shape = font.GetGlyphShape(code);
    ASSERT_NE(shape, nullptr) << code;
    EXPECT_EQ(font.GetGlyphShape(code), shape) << code;
    ASSERT_EQ(shape->size, contours) << code;
    for (uint32_t c = 0; c < contours; c++)
    {
      size_t points = 0;
      oracle >> tag >> points;
      RING expected(points);
      for (RINGPOINT& p : expected)
        oracle >> p.on >> p.x >> p.y;
      EXPECT_TRUE(SameRing(RingOfContour(shape->data[c]), expected)) << code << " contour " << c;
    }
    glyphs++;
  }
  EXPECT_EQ(glyphs, 7);
}

// Two threads asking for the same outlines at once (a loader's text and the
// main thread's) are given one outline per glyph, made once.
TEST(GrpFont, OutlinesAskedFromTwoThreadsAreMadeOnce)
{
  std::vector<uint8_t> bytes = ReadBytes(std::string(LIBERATION) + "LiberationSans-Regular.ttf");
  GRPFONT font;
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  const std::u16string text = u"Hamburgefonstiv0123456789@%&8B";
  // The codes' glyph indices are looked up (and cached) before the threads share them.
  for (char16_t c : text)
    ASSERT_NE(font.GetFileTTF()->GetGlyphIndex(c), 0) << (int)c;
  std::vector<GRPSHAPE*> got[2];
  auto ask = [&](int side) {
    for (size_t i = 0; i < text.size(); i++)
      got[side].push_back(font.GetGlyphShape(text[side ? text.size() - 1 - i : i]));
  };
  std::thread other(ask, 1);
  ask(0);
  other.join();
  std::reverse(got[1].begin(), got[1].end());
  EXPECT_EQ(got[0], got[1]);
  for (size_t i = 0; i < text.size(); i++)
  {
    ASSERT_NE(got[0][i], nullptr) << i;
    EXPECT_EQ(got[0][i], font.GetShapes()[(size_t)font.GetFileTTF()->GetGlyphIndex(text[i])]);
  }
}

// Two threads asking for the outlines of characters nobody asked for yet
// (mapped or not) get what one thread alone gets.
TEST(GrpFont, FreshCodesAskedFromTwoThreadsGetTheirOwnGlyphs)
{
  std::vector<uint8_t> bytes = ReadBytes(std::string(LIBERATION) + "LiberationSans-Regular.ttf");
  GRPFONT alone;
  ASSERT_TRUE(alone.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  GRPFONT font;
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  const uint32_t first = 0x20, last = 0x2FFF;
  std::vector<int32_t> got[2];
  auto ask = [&](int side) {
    for (uint32_t i = 0; i <= last - first; i++)
    {
      uint32_t code = side ? last - i : first + i;
      font.GetGlyphShape(code);
      got[side].push_back(font.GetFileTTF()->GetGlyphIndex(code));
    }
  };
  std::thread other(ask, 1);
  ask(0);
  other.join();
  std::reverse(got[1].begin(), got[1].end());
  for (uint32_t code = first; code <= last; code++)
  {
    int32_t expected = alone.GetFileTTF()->GetGlyphIndex(code);
    ASSERT_EQ(got[0][code - first], expected) << code;
    ASSERT_EQ(got[1][code - first], expected) << code;
  }
}

// Every broken seed is refused with one line naming the file; valid seeds load.
TEST(GrpFileTTF, BrokenFilesAreRefusedWithOneLine)
{
  int broken = 0;
  for (const auto& entry : fs::directory_iterator(CORPUS))
  {
    std::string name = entry.path().filename().string();
    std::vector<uint8_t> bytes = ReadBytes(entry.path().string());
    LOGCAPTURE log;
    GRPFONT font;
    bool loaded = font.LoadBytes(bytes.data(), bytes.size(), GRPSTRING(name.c_str()).Get());
    bool cff = name.find(".otf") != std::string::npos;
    if (name.rfind("outline-", 0) == 0)
      continue; // loads with a glyph left empty: its own test
    if (name.rfind("broken-", 0) == 0 || cff)
    {
      broken++;
      EXPECT_FALSE(loaded) << name;
      ASSERT_EQ(log.GetLines().size(), 1u) << name;
      EXPECT_NE(log.GetLines()[0].message.find(name), std::string::npos);
      EXPECT_EQ(log.GetLines()[0].source.rfind("GRPFILETTF::", 0), 0u);
    }
    else
    {
      EXPECT_TRUE(loaded) << name;
      EXPECT_TRUE(log.GetLines().empty()) << name;
    }
  }
  EXPECT_GE(broken, 8);
}

TEST(GrpFileTTF, AscentEqualToDescentIsRefused)
{
  std::vector<uint8_t> bytes = ReadBytes(CORPUS + "broken-ascent-equals-descent.ttf");
  LOGCAPTURE log;
  GRPFILETTF ttf;
  EXPECT_FALSE(ttf.LoadBytes(bytes.data(), bytes.size(), u"flat.ttf"));
  EXPECT_TRUE(log.Has("\"flat.ttf\": ascent not above descent", "GRPFILETTF::Parse"));
}

// The file's own outline table, made when first asked for, holds for every
// glyph the same contours, links and point records as the font's outline;
// an index past the glyph count has none.
TEST(GrpFileTTF, OwnOutlinesEqualTheFontsOutlines)
{
  std::vector<uint8_t> bytes = ReadBytes(std::string(LIBERATION) + "LiberationSans-Regular.ttf");
  GRPFONT font;
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  GRPFILETTF* ttf = font.GetFileTTF();
  EXPECT_EQ(ttf->GetState(), GRPFILETTF::STATE_OUTLINES);
  const uint32_t count = (uint32_t)ttf->GetGlyphCount();
  EXPECT_EQ(ttf->GetGlyphShape(count), nullptr);
  const auto& own = ttf->GetShapes();
  ASSERT_EQ(own.size(), (size_t)count);
  EXPECT_EQ(&own, &ttf->GetShapes());
  for (uint32_t g = 0; g < count; g++)
  {
    const GRPSHAPE* a = own.at(g);
    const GRPSHAPE* b = font.GetShapes().at(g);
    ASSERT_NE(a, b);
    ASSERT_EQ(a->size, b->size) << g;
    for (uint32_t c = 0; c < a->size; c++)
    {
      ASSERT_EQ(a->data[c]->GetCount(), b->data[c]->GetCount()) << g;
      EXPECT_EQ(a->data[c]->link, b->data[c]->link) << g;
      for (uint32_t p = 0; p < a->data[c]->GetCount(); p++)
      {
        const GRPANCHORPOINT* x = a->data[c]->Get(p);
        const GRPANCHORPOINT* y = b->data[c]->Get(p);
        EXPECT_EQ(x->type, y->type);
        EXPECT_EQ(x->point.x, y->point.x);
        EXPECT_EQ(x->point.y, y->point.y);
      }
    }
  }
}

// Outlines stb_truetype cannot read safely (a contour of one off-curve
// point, directly or through a component; a component scaled and moved past
// 16 bits) are left empty with one line; the font loads and keeps its other
// glyphs. Each outline is first asked for after the load, through the font
// (no second line), then the file's own outlines and each bitmap (the
// sanitizers watch).
TEST(GrpFileTTF, OutlinesStbCannotReadAreLeftEmpty)
{
  const struct
  {
    const char* name;
    uint32_t emptyGlyph;
    uint32_t intactGlyph; // keeps its contours
    uint32_t intactContours;
  } cases[] = {
      {"outline-single-offcurve-point.ttf", 1, 0, 1},  // 'A'; .notdef
      {"outline-composite-offcurve.ttf", 5, 2, 2},     // a component's last contour is one off-curve point
      {"outline-composite-offset-overflow.ttf", 2, 1, 1}, // 'B' = 'A' x 1.5 moved 30000; 'A'
  };
  for (const auto& c : cases)
  {
    std::vector<uint8_t> bytes = ReadBytes(CORPUS + c.name);
    LOGCAPTURE log;
    GRPFONT font;
    ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), GRPSTRING(c.name).Get())) << c.name;
    ASSERT_EQ(log.GetLines().size(), 1u) << c.name;
    EXPECT_NE(log.GetLines()[0].message.find(c.name), std::string::npos);
    EXPECT_NE(log.GetLines()[0].message.find("cannot be read"), std::string::npos);
    GRPFILETTF* ttf = font.GetFileTTF();
    // The codes the face maps to either glyph, then every glyph.
    for (uint32_t code = 0; code < 300; code++)
    {
      const uint32_t glyph = (uint32_t)ttf->GetGlyphIndex(code);
      GRPSHAPE* outline = glyph == c.emptyGlyph || glyph == c.intactGlyph ? font.GetGlyphShape(code) : nullptr;
      if (outline)
      {
        EXPECT_EQ(outline->size, glyph == c.emptyGlyph ? 0u : c.intactContours) << c.name << " " << code;
      }
    }
    const std::vector<GRPSHAPE*>& outlines = font.GetShapes();
    ASSERT_EQ(outlines.size(), (size_t)ttf->GetGlyphCount()) << c.name;
    EXPECT_EQ(outlines[c.emptyGlyph]->size, 0u) << c.name;
    EXPECT_EQ(outlines[c.intactGlyph]->size, c.intactContours) << c.name;
    EXPECT_EQ(log.GetLines().size(), 1u) << c.name;
    const auto& shapes = ttf->GetShapes();
    for (uint32_t code = 0; code < 300; code++)
      ttf->RasteriseCode(code);
    EXPECT_EQ(shapes.at(c.emptyGlyph)->size, 0u) << c.name;
    EXPECT_EQ(shapes.at(c.intactGlyph)->size, c.intactContours) << c.name;
  }
}

// A composite's reach counts its component's points: 'B' is 'A' (the square
// 0..500 in font units) scaled 1.5 and moved x, which stb_truetype stores as
// 1.5 * (1.5 * 500 + x) in 16 bits; past 32767 from x = 21095, which the
// move alone would reach only from x = 21845.
TEST(GrpFileTTF, ComponentReachCountsItsPoints)
{
  const struct
  {
    int16_t x;
    bool readable;
  } cases[] = {{21000, true}, {21200, false}, {21800, false}};
  const std::string name = "outline-composite-offset-overflow.ttf";
  const size_t moveAt = 522; // 'B''s component: flags, index, then x
  for (const auto& c : cases)
  {
    std::vector<uint8_t> bytes = ReadBytes(CORPUS + name);
    ASSERT_GT(bytes.size(), moveAt + 2);
    bytes[moveAt] = (uint8_t)((uint16_t)c.x >> 8);
    bytes[moveAt + 1] = (uint8_t)c.x;
    LOGCAPTURE log;
    GRPFONT font;
    ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), GRPSTRING(name.c_str()).Get())) << c.x;
    EXPECT_EQ(log.GetLines().size(), c.readable ? 0u : 1u) << c.x;
    const auto& shapes = font.GetFileTTF()->GetShapes();
    EXPECT_EQ(shapes.at(2)->size, c.readable ? 1u : 0u) << c.x;
    EXPECT_EQ(shapes.at(1)->size, 1u) << c.x;
  }
}
