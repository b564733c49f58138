// What an element shows comes from its own material: a square whose
// material has no picture, or that has no material, shows the same with a
// pictured square drawn before it as alone.

#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grptexture.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
// What the plain square's node holds.
enum PLAINKIND
{
  MATERIAL_WITHOUT_PICTURE,
  NO_MATERIAL,
};

class ELEMENTPICTUREGL : public CHECKEDRENDERER
{
protected:
  // A square at x in a pass of its own of the priority, drawn with
  // "Texture".
  GRPELEMENT* Square(float x, int32_t priority)
  {
    return AddSquare(AddPlainPass(priority), x, 0.0f, 0.0f, WHITE, u"Texture");
  }

  // The pictured square at x = -2, red through a picture of one texel.
  void Pictured(int32_t priority)
  {
    GRPTEXTURE* texture = new GRPTEXTURE();
    texture->SetName(u"elementpicture");
    const uint8_t red[4] = {255, 0, 0, 255};
    ASSERT_TRUE(texture->Create(red, 4, 1, 1, 4, 32, GRPMATERIAL_LAYER_DIFFUSE));
    Square(-2.0f, priority)->GetNode()->SetMaterial(
      GRPMATERIALLIBRARY::GetInstance()->CreateMaterialFromTexture(texture));
  }

  // The plain square at x = 2.
  void Plain(PLAINKIND kind, int32_t priority)
  {
    GRPELEMENT* square = Square(2.0f, priority);
    if (kind == MATERIAL_WITHOUT_PICTURE)
    {
      GRPMATERIAL* material = GRPMATERIALLIBRARY::GetInstance()->CreateMaterial(u"withoutpicture");
      material->GetAttributes()->SetDiffuseColor(GRPCOLOR(0.5f, 0.5f, 0.5f, 1.0f));
      square->GetNode()->SetMaterial(material);
    }
  }

  // Three frames; the plain square's middle after the last.
  std::vector<int> Frames(const std::string& picture)
  {
    for (int frame = 0; frame < 3; frame++)
      Frame(frame == 2 ? picture.c_str() : nullptr);
    uint8_t p[4];
    GLTESTWINDOW::ReadPixel(178, 128, p);
    return {p[0], p[1], p[2]};
  }
};
} // namespace

// The plain square alone, then with the pictured one drawn before and
// after it (passes of lower and higher priority): the same colour each time.
TEST_F(ELEMENTPICTUREGL, APlainSquareShowsTheSameWhateverWasDrawnBefore)
{
  for (PLAINKIND kind : {MATERIAL_WITHOUT_PICTURE, NO_MATERIAL})
  {
    const std::string name = kind == NO_MATERIAL ? "nomaterial" : "withoutpicture";
    SCOPED_TRACE(name);
    std::vector<int> alone;
    for (int order = 0; order < 3; order++)
    {
      if (order > 0 || kind != MATERIAL_WITHOUT_PICTURE)
      {
        RENDERERFIXTURE::TearDown();
        RENDERERFIXTURE::SetUp();
      }
      Plain(kind, 10);
      if (order == 1)
        Pictured(5);
      if (order == 2)
        Pictured(20);
      const std::vector<int> plain = Frames("elementpicture_" + name + std::to_string(order) + ".png");
      if (order == 0)
      {
        alone = plain;
        continue;
      }
      EXPECT_EQ(plain, alone) << (order == 1 ? "pictured square first" : "pictured square last");
      Expect(78, 128, RED);
    }
  }
}
