#include <GL/glew.h>
#include <gtest/gtest.h>

#include "graphics/grpgl.h"
#include "graphics/grpnode.h"
#include "graphics/grpshaderlibrary.h"
#include "tests/graphics/spritesheetfixture.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/testcamera.h"
#include "tests/support/testfolder.h"

using SHEET = MOPRA::SPRITE::SHEET;

TEST(MopraSpriteSheetDraw, QuadShowsTheCellOfItsTime)
{
  ASSERT_NE(GLTESTWINDOW::Get(), nullptr) << GLTESTWINDOW::GetError();
  const bool linearFilter = GRPGL::GetTextureFilter();
  TESTFOLDER folder;
  SHEETFOLDER sheets;
  GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
  GRPGL::SetDepthTest(false);
  GRPGL::SetCulling(false, GL_BACK, GL_CCW);
  GRPGL::SetColorMask(true, true, true, true, true);
  GRPGL::SetBlendMode(false, GRPGL_BLEND_ALPHA);

  ASSERT_TRUE(SHEETFOLDER::WriteImage("cells.png", 4, 2, 16));
  SHEET::DESCRIPTION description;
  description.image = "cells.png";
  description.columns = 4;
  description.rows = 2;
  description.frames = 8;
  SHEET* sheet = sheets.Keep(SHEET::Create(description));
  ASSERT_NE(sheet, nullptr);
  sheet->SetMirrorY(true); // as the widget layer does
  sheet->SetLinearFilter(false);
  MOPRA::SPRITE* sprite = sheet->CreateSprite(2.0f, 2.0f);
  ASSERT_NE(sprite, nullptr);
  GRPNODE* node = sprite->GetNode();
  ASSERT_NE(node, nullptr);
  node->SetPosition(-1.0f, -1.0f, 0.0f);
  node->SetTextureAnimationStep(0.0f);

  // Camera on +z at distance 2 with a 90 degree view: the quad covers the
  // middle half of the window.
  TESTCAMERA eye;
  eye.Place(2.0f);
  GRPMATRIX view = eye.view, projection = eye.projection, viewProjection = eye.viewProjection;

  struct CASE
  {
    float time;
    bool loop;
    int cell;
  };
  const CASE cases[] = {{0.0f, true, 0}, {2.5f, true, 2}, {9.5f, true, 1}, {5.5f, true, 5}, {9.5f, false, 7}};
  // Outside the quad the window is cleared black, whatever an earlier test left.
  GRPGL::SetClearColor(0, 0, 0, 1);
  for (const CASE& c : cases)
  {
    node->SetTextureAnimationTime(c.time);
    node->SetTextureAnimationLoops(c.loop ? 1 : 0);
    // A draw shows the cell the draw before it computed.
    for (int pass = 0; pass < 2; pass++)
    {
      glClear(GL_COLOR_BUFFER_BIT);
      EXPECT_TRUE(sprite->DrawPass(&view, &viewProjection, &projection, nullptr));
    }
    GLTESTWINDOW::WritePNG(TestOutPath("sprite_sheet_" + std::to_string(c.cell) + ".png"));
    uint8_t expected[3], rgba[4];
    SheetCellColor(c.cell, expected);
    GLTESTWINDOW::ReadPixel(128, 128, rgba);
    for (int k = 0; k < 3; k++)
      EXPECT_NEAR(rgba[k], expected[k], 3) << "time " << c.time << " channel " << k;
    GLTESTWINDOW::ReadPixel(10, 10, rgba);
    EXPECT_EQ(rgba[0] + rgba[1] + rgba[2], 0);
  }
  GRPNODE* own = sprite->GetNode();
  delete sprite;
  delete own;
  // The sheet's upload left its filter as the GL layer's setting.
  GRPGL::SetTextureFilter(linearFilter);
}
