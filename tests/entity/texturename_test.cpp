/*
 * Checks how a texture name is turned into a picture, without any GL context: the loading ends at
 * texture.image and nothing is uploaded. A name goes through LoadFromName or the texture cache,
 * and its form decides whether it is a sheet, a flat colour or a file. The image and texture
 * caches are shared by the whole process, so each test starts with a TEXTUREFILES, which empties
 * them.
 */
#include <gtest/gtest.h>

#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "images/mopraimage.h"
#include "images/mopraimagecache.h"
#include "platform/moprafactory.h"
#include "tests/support/logcapture.h"
#include "texturefiles.h"

// Texture names: sprite sheets, colours and files below the graphics root.

TEST(TEXTURENAME, TheGraphicsRootEndsWithOneSlash)
{
  TEXTUREFILES files;
  EXPECT_EQ(MOPRA::TEXTURECACHE::GetGraphicsRoot(), "resources/graphics/");
}

TEST(TEXTURENAME, NamesGiveImagesAsTheirFormSays)
{
  TEXTUREFILES files;
  const uint8_t white[4] = {255, 255, 255, 255};
  TEXTUREFILES::Write("cards_sprites.png", 260, 128, white);
  // The matrices are columns times rows, 13 x 4 = 52, and one without a grid. An unclosed bracket,
  // a word for a number or a number too big for 64 bits fails with one log line; a name without an
  // extension fails silently.
  struct
  {
    const char* name;
    bool loaded;
    uint32_t matrices;
    int logLines;
  } cases[] = {
      {"sprite(cards_sprites.png,13,4)", true, 52, 0},
      {"sprite(cards_sprites.png)", true, 1, 0},
      {"sprite(cards_sprites.png,2,2,0,0,0,0)", true, 4, 0},
      {"sprite(cards_sprites.png,13", false, 0, 1},
      {"sprite(cards_sprites.png,x,4)", false, 0, 1},
      {"sprite(cards_sprites.png, 4 ,4)", true, 16, 0},
      {"sprite(cards_sprites.png,99999999999999999999,4)", false, 0, 1},
      {"cards_sprites.png", true, 1, 0},
      {"noextension", false, 0, 0},
  };
  for (const auto& c : cases)
  {
    // Made anew for each case, so the lines counted are that case's own.
    LOGCAPTURE log;
    MOPRA::TEXTURE texture;
    EXPECT_EQ(texture.LoadFromName(c.name, MOPRA::TEXTURE_KIND_2D), c.loaded) << c.name;
    EXPECT_EQ((int)log.GetLines().size(), c.logLines) << c.name;
    if (!c.loaded)
    {
      EXPECT_EQ(texture.image, nullptr);
      continue;
    }
    ASSERT_NE(texture.image, nullptr) << c.name;
    EXPECT_EQ(texture.image->matrices.size, c.matrices) << c.name;
    EXPECT_EQ(texture.name, "resources/graphics/cards_sprites.png");
    // The cells of a sheet count as matrices, not as frames.
    EXPECT_EQ(texture.frameCount, 1);
  }
  // A sheet is cached under its path; a plain file under the name given.
  MOPRA::IMAGECACHE* cache = MOPRA::IMAGECACHE::GetInstance();
  EXPECT_NE(cache->Find("resources/graphics/cards_sprites.png"), nullptr);
  EXPECT_NE(cache->Find("cards_sprites.png"), nullptr);
}

TEST(TEXTURENAME, AColourNameGivesARedPictureAndAnEmptyName)
{
  TEXTUREFILES files;
  MOPRA::TEXTURE texture;
  ASSERT_TRUE(texture.LoadFromName("rgba(1,0,0,1)", MOPRA::TEXTURE_KIND_2D));
  MOPRA::IMAGE* image = texture.image;
  EXPECT_EQ(image->width, 512);
  EXPECT_EQ(image->height, 512);
  EXPECT_EQ(texture.name, "");
  const uint8_t* pixels = (const uint8_t*)image->frames.data[0];
  const uint8_t red[4] = {255, 0, 0, 255};
  // The first and the last pixel stand for the whole fill.
  for (size_t i : {size_t(0), size_t(512 * 512 - 1)})
    for (int k = 0; k < 4; k++)
      EXPECT_EQ(pixels[i * 4 + k], red[k]);
  // The second texture of that name takes the cached picture.
  MOPRA::TEXTURE again;
  ASSERT_TRUE(again.LoadFromName("rgba(1,0,0,1)", MOPRA::TEXTURE_KIND_2D));
  EXPECT_EQ(again.image, image);
}

TEST(TEXTURENAME, TheCacheKeepsOneTexturePerName)
{
  TEXTUREFILES files;
  MOPRA::TEXTURECACHE* cache = MOPRA::TEXTURECACHE::GetInstance();
  // A file that can't be found still gets a cached texture, whose image has no frames. Without an
  // extension the texture exists too, but its image is null.
  MOPRA::TEXTURE* first = cache->GetTexture("missing.png");
  EXPECT_EQ(cache->GetTexture("missing.png"), first);
  ASSERT_NE(first->image, nullptr);
  EXPECT_EQ(first->image->frames.size, 0u);
  EXPECT_EQ(cache->GetTexture("nodot")->image, nullptr);
  EXPECT_EQ(cache->GetImage("nodot"), nullptr);
}
