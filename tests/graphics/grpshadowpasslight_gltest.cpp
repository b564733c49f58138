// A shadows pass whose light is deleted draws as one switched off from
// that frame on.

#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "graphics/grplight.h"
#include "graphics/grpshadowpass.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
class SHADOWLIGHTGL : public CHECKEDRENDERER
{
protected:
  // Pixels whose colour differs between the pictures.
  static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
  {
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 4)
      count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return count;
  }

  static std::vector<uint8_t> Window()
  {
    return GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  }
};
} // namespace

// A white square and a cube lit per vertex by the first of two lights,
// under a shadows pass (of either kind) following the second: the second
// deleted, the square draws with its own program (again) and the frames
// are those of the scene with the first light alone and no pass.
TEST_F(SHADOWLIGHTGL, ThePassOfADeletedLightDrawsAsSwitchedOff)
{
  for (const char* type : {"shadows", "pointshadows"})
  {
    SCOPED_TRACE(type);
    if (std::string(type) != "shadows")
    {
      RENDERERFIXTURE::TearDown();
      RENDERERFIXTURE::SetUp();
    }
    GRPLIGHT* kept = scene->CreateLight();
    kept->SetPosition(0.0f, 0.0f, 10.0f);
    GRPELEMENT* square = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, WHITE, u"DOTDiff");
    square->GetNode()->SetScale(3.0f, 3.0f, 1.0f);
    GRPELEMENT* cube = AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 2.0f, WHITE, u"DOTDiff");
    cube->SetMesh(CubeMesh());
    scene->RebuildLightData();
    Frame();
    Frame();
    const std::vector<uint8_t> without = Window();

    GRPLIGHT* followed = scene->CreateLight();
    followed->SetPosition(2.0f, 0.0f, 8.0f);
    GRPPASS* pass = AddTypedPass(type, 1);
    pass->SetLight(followed);
    scene->RebuildLightData();
    Frame();
    Frame((std::string("shadowpasslight_") + type + "_following.png").c_str());
    // The point light kind keeps its cube to itself: it gives no programs.
    const bool receives = std::string(type) == "shadows";
    EXPECT_EQ(square->GetProgram(), GRPSHADERLIBRARY::GetProgram(receives ? u"ShadowCastingDiffuse" : u"DOTDiff"));

    delete followed;
    scene->RebuildLightData();
    for (int frame = 1; frame <= 2; frame++)
    {
      Frame(frame == 1 ? (std::string("shadowpasslight_") + type + "_deleted.png").c_str() : nullptr);
      EXPECT_EQ(square->GetProgram(), GRPSHADERLIBRARY::GetProgram(u"DOTDiff")) << "frame " << frame;
      EXPECT_EQ(Differing(Window(), without), 0) << "frame " << frame;
    }
    EXPECT_EQ(dynamic_cast<GRPSHADOWPASS*>(pass)->GetLight(), nullptr);
  }
}
