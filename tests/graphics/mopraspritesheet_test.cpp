/*
 * Tests how a sprite sheet divides its image into cells and turns a time into the texture matrix
 * of one cell. Time counts in frames: UpdateFrame wraps or clamps it to the frame count, then
 * finds column and row from the frame number. The matrix scales the texture to one cell and moves
 * it there, with the first row at height 1. Sheets made through Create are also entered in a
 * registry under their image name, unless the description is refused.
 */
#include <gtest/gtest.h>

#include "graphics/grpshaderlibrary.h"
#include "tests/graphics/spritesheetfixture.h"
#include "tests/support/logcapture.h"
#include "tests/support/testfolder.h"

using SHEET = MOPRA::SPRITE::SHEET;

namespace
{
// Passes the numbers on unchecked, so the tests can also describe grids that must be refused.
SHEET::DESCRIPTION Description(const char* image, int columns, int rows, int frames)
{
  SHEET::DESCRIPTION d;
  d.image = image;
  d.columns = columns;
  d.rows = rows;
  d.frames = frames;
  return d;
}
} // namespace

TEST(MopraSpriteSheet, DefaultGridIsAStripOfSquareFrames)
{
  TESTFOLDER folder;
  SHEETFOLDER sheets;
  struct CASE
  {
    // 1 x 4 cells make an image of 64 x 256: 256 / 64 = 4 rows. 4 x 1 cells make 256 x 64, where
    // the whole-number division gives 0 and the row count is raised to 1.
    int columns, rows; // of 64-pixel cells in the image
    int32_t gridRows, frameHeight;
  };
  // A wide image gives one row instead of none.
  const CASE cases[] = {{1, 4, 4, 64}, {4, 1, 1, 64}, {1, 1, 1, 64}};
  for (const CASE& c : cases)
  {
    ASSERT_TRUE(SHEETFOLDER::WriteImage("strip.png", c.columns, c.rows, 64));
    // Made without Create, so no description sets the grid and LoadImage has to derive it.
    SHEET* sheet = sheets.Keep(new SHEET());
    ASSERT_TRUE(sheet->LoadImage(u"strip.png"));
    EXPECT_EQ(sheet->GetColumns(), 1);
    EXPECT_EQ(sheet->GetRows(), c.gridRows);
    EXPECT_EQ(sheet->GetFrameWidth(), 64 * c.columns);
    EXPECT_EQ(sheet->GetFrameHeight(), c.frameHeight);
    EXPECT_EQ(sheet->GetSheetFrameCount(), c.gridRows);
    sheet->UpdateFrame(2.0f);
  }
}

TEST(MopraSpriteSheet, FramesSelectTheirCell)
{
  TESTFOLDER folder;
  SHEETFOLDER sheets;
  ASSERT_TRUE(SHEETFOLDER::WriteImage("grid.png", 4, 2, 8));
  // Seven frames in eight cells, so that wrapping and clamping are seen to follow the frame count
  // and not the grid.
  SHEET* sheet = sheets.Keep(SHEET::Create(Description("grid.png", 4, 2, 7)));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetSheetFrameCount(), 7);
  EXPECT_EQ(sheet->GetFrameWidth(), 8);
  // Steps on one sheet, in order.
  struct STEP
  {
    bool loop;
    float time;
    float frame;
    float tx, ty; // the cell's translation
    bool finished;
  };
  // Looping, 9.5 wraps to 9.5 - 7 = 2.5, frame 2: column 2 of row 0, so x = 2/4 and y = 1. Not
  // looping, it stops at frame 6: column 2 of row 1, so x = 2/4 and y = 1 - 1/2. The order
  // matters, as the third step depends on the second having reached the last frame.
  const STEP steps[] = {
    {true, 9.5f, 2, 0.5f, 1.0f, false},
    {false, 9.5f, 6, 0.5f, 0.5f, true},
    // At the last frame a further time at or past it clears finished and
    // leaves the matrix.
    {false, 12.0f, 6, 0.5f, 0.5f, false},
    {true, 0.0f, 0, 0.0f, 1.0f, false},
    {true, 5.5f, 5, 0.25f, 0.5f, false},
  };
  for (const STEP& c : steps)
  {
    sheet->SetLoop(c.loop);
    sheet->UpdateFrame(c.time);
    EXPECT_FLOAT_EQ(sheet->GetCurrentFrame(), c.frame) << c.loop << " " << c.time;
    const float* m = sheet->GetTextureMatrix()->m;
    EXPECT_FLOAT_EQ(m[12], c.tx) << c.time;
    EXPECT_FLOAT_EQ(m[13], c.ty) << c.time;
    EXPECT_FLOAT_EQ(m[0], 0.25f);
    EXPECT_FLOAT_EQ(m[5], 0.5f);
    EXPECT_EQ(sheet->IsFinished(), c.finished) << c.loop << " " << c.time;
  }
}

TEST(MopraSpriteSheet, CellMatrixIsTranslationTimesScale)
{
  TESTFOLDER folder;
  SHEETFOLDER sheets;
  ASSERT_TRUE(SHEETFOLDER::WriteImage("row.png", 4, 1, 8));
  SHEET* sheet = sheets.Keep(SHEET::Create(Description("row.png", 4, 1, 4)));
  ASSERT_NE(sheet, nullptr);
  struct CASE
  {
    bool mirrorX, mirrorY;
    float sx, sy;
  };
  // The scale is one cell, 1/4 by 1/1, and mirroring negates it on that axis while the translation
  // stays the same.
  const CASE cases[] = {{false, false, 0.25f, 1.0f}, {false, true, 0.25f, -1.0f}, {true, false, -0.25f, 1.0f}};
  for (const CASE& c : cases)
  {
    sheet->SetMirrorX(c.mirrorX);
    sheet->SetMirrorY(c.mirrorY);
    sheet->UpdateFrame(3.0f);
    const float* m = sheet->GetTextureMatrix()->m;
    // Stored by column, with the translation in elements 12 to 14. Frame 3 lies at x = 3/4 = 0.75;
    // multiplied in the other order, the scale would shrink that to 0.1875.
    const float expected[16] = {c.sx, 0, 0, 0, 0, c.sy, 0, 0, 0, 0, 1, 0, 0.75f, 1.0f, 1.0f, 1};
    for (int i = 0; i < 16; i++)
      EXPECT_FLOAT_EQ(m[i], expected[i]) << i << " mirror " << c.mirrorX << c.mirrorY;
  }
}

TEST(MopraSpriteSheet, RegistryKeepsTheLatestSheetOfAName)
{
  TESTFOLDER folder;
  SHEETFOLDER sheets;
  ASSERT_TRUE(SHEETFOLDER::WriteImage("twice.png", 2, 2, 8));
  SHEET* first = sheets.Keep(SHEET::Create(Description("twice.png", 2, 2, 4)));
  SHEET* second = sheets.Keep(SHEET::Create(Description("twice.png", 2, 2, 3)));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Both sheets have the same image name as their key, so the second entry replaces the first
  // while both objects exist.
  EXPECT_EQ((*SHEET::GetRegistry())["twice.png"], second);
  EXPECT_NE(second->GetMaterial(), nullptr);
  EXPECT_EQ(second->GetProgram(), GRPSHADERLIBRARY::GetProgram(u"TextureOperation"));
}

TEST(MopraSpriteSheet, DescriptionsThatCannotPlayAreRefused)
{
  TESTFOLDER folder;
  SHEETFOLDER sheets;
  ASSERT_TRUE(SHEETFOLDER::WriteImage("refused.png", 2, 2, 8));
  struct CASE
  {
    const char* image;
    int columns, rows, frames;
  };
  // Each row has one fault: no columns, no rows, no frames, a negative count, or an image that
  // does not exist.
  const CASE cases[] = {{"refused.png", 0, 2, 4},  {"refused.png", 2, 0, 4}, {"refused.png", 2, 2, 0},
                        {"refused.png", -3, 2, 4}, {"missing.png", 2, 2, 4}};
  for (const CASE& c : cases)
  {
    LOGCAPTURE log;
    EXPECT_EQ(SHEET::Create(Description(c.image, c.columns, c.rows, c.frames)), nullptr) << c.columns << c.rows;
    // A refused sheet must leave no entry behind, or a later lookup by name would find it.
    EXPECT_EQ(SHEET::GetRegistry()->count(c.image), 0u);
    size_t lines = 0;
    // Counts just the lines from Create, since other code, such as the image loading, may log
    // lines of its own.
    for (const LOGCAPTURE::LINE& line : log.GetLines())
      lines += line.source == "MOPRA::SPRITE::SHEET::Create";
    EXPECT_EQ(lines, 1u);
  }
}

// A 2 x 2 sheet holds four frames: a larger count would sample outside the
// picture, so it is cut to the grid with one line; the grid's own count stays.
TEST(MopraSpriteSheet, FrameCountsAreClampedToTheGrid)
{
  TESTFOLDER folder;
  SHEETFOLDER sheets;
  ASSERT_TRUE(SHEETFOLDER::WriteImage("small.png", 2, 2, 8));
  struct CASE
  {
    int frames;
    int32_t kept;
    size_t lines;
  };
  // Four frames fill the grid exactly and pass without a line; five is the first count that is
  // cut.
  const CASE cases[] = {{10, 4, 1}, {5, 4, 1}, {4, 4, 0}, {3, 3, 0}};
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.frames);
    LOGCAPTURE log;
    SHEET* sheet = sheets.Keep(SHEET::Create(Description("small.png", 2, 2, c.frames)));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetSheetFrameCount(), c.kept);
    sheet->SetFrameCount(c.frames);
    EXPECT_EQ(sheet->GetSheetFrameCount(), c.kept);
    // Create and SetFrameCount each clamp and log by themselves, so a count that is too large
    // gives two lines in all.
    EXPECT_EQ(log.GetLines().size(), 2 * c.lines);
    // Every frame of a looping sheet lies inside the picture.
    sheet->SetLoop(true);
    // Runs to the count asked for, not the one kept: with 10 asked and 4 kept, time 9 must wrap to
    // frame 1.
    for (int time = 0; time < c.frames; time++)
    {
      sheet->UpdateFrame((float)time);
      const float* m = sheet->GetTextureMatrix()->m;
      EXPECT_GE(m[12], 0.0f) << time;
      // A cell is half the picture wide, so 0.5 is the last start that still ends at the edge,
      // 1.0.
      EXPECT_LE(m[12], 0.5f) << time;
      EXPECT_GE(m[13], 0.5f) << time;
      EXPECT_LE(m[13], 1.0f) << time;
    }
  }
}
