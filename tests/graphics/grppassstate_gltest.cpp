// What a pass leaves in GL (a stencil test, a scissor, a program given to
// the elements) holds for the passes after it in its frame, never past it:
// frames drawn by the engine's own renderer, pixels read back.

#include <ostream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpscreen.h"
#include "graphics/grptexture.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
// The renderer's clear colour: (153, 0, 0).
const GRPCOLOR CLEARED(0.6f, 0.0f, 0.0f, 1.0f);

// The white square of half size 1 at the origin spans pixels 103 to 153 (a
// unit is 25.1 pixels): its middle and four points near its corners.
const int SQUARE[5][2] = {{128, 128}, {107, 107}, {149, 107}, {107, 149}, {149, 149}};

class PASSSTATEGL : public CHECKEDRENDERER
{
protected:
  void SetUp() override
  {
    CHECKEDRENDERER::SetUp();
    renderer->SetClearColor(CLEARED);
  }

  // A material of the library with a picture of one texel in the layer.
  static GRPMATERIAL* OneTexelMaterial(const char16_t* name, const uint8_t* rgba, unsigned layer)
  {
    GRPTEXTURE* texture = new GRPTEXTURE();
    texture->SetName(name);
    EXPECT_TRUE(texture->Create(rgba, 4, 1, 1, 4, 32, layer));
    return GRPMATERIALLIBRARY::GetInstance()->CreateMaterialFromTexture(texture);
  }

  // An overlay's blue picture whose mask (all 1) passes everywhere.
  static GRPMATERIAL* OverlayPicture()
  {
    const uint8_t blue[4] = {0, 0, 255, 255}, marked[4] = {255, 255, 255, 255};
    GRPMATERIAL* picture = OneTexelMaterial(u"overlaypicture", blue, GRPMATERIAL_LAYER_DIFFUSE);
    GRPTEXTURE* mask = new GRPTEXTURE();
    mask->SetName(u"overlaymask");
    EXPECT_TRUE(mask->Create(marked, 4, 1, 1, 4, 32, GRPMATERIAL_LAYER_TRANSPARENCY));
    // The transparency layer is bound where the overlay reads its mask.
    picture->AddLayer(GRPMATERIAL_LAYER_TRANSPARENCY, mask);
    return picture;
  }

  // The colour at each of the square's points.
  static void ExpectSquare(const GRPCOLOR& color)
  {
    for (const int* p : SQUARE)
      Expect(p[0], p[1], color);
  }
};

// A pass kind and its priority beside the main pass (100).
typedef std::tuple<const char*, int32_t> KINDAT;

class SWITCHEDOFF : public PASSSTATEGL, public testing::WithParamInterface<KINDAT>
{
protected:
  // What the kind needs to draw: a light to cast from, a picture, a node
  // to look around.
  void Equip(GRPPASS* pass, const std::string& type)
  {
    if (type == "shadows" || type == "pointshadows")
      scene->CreateLight()->SetPosition(0.0f, 0.0f, 10.0f);
    const uint8_t blue[4] = {0, 0, 255, 255};
    if (type == "background" || type == "viewport")
      pass->SetMaterial(OneTexelMaterial(u"switchedoffpicture", blue, GRPMATERIAL_LAYER_DIFFUSE));
    if (type == "skybox")
    {
      GRPTEXTURE* sky = new GRPTEXTURE();
      sky->SetName(u"switchedoffsky");
      EXPECT_TRUE(sky->CreateCube(1, 1, 4, 8, GRPMATERIAL_LAYER_DIFFUSE));
      pass->SetMaterial(GRPMATERIALLIBRARY::GetInstance()->CreateMaterialFromTexture(sky));
    }
    if (type == "environment")
      pass->SetTargetNode(scene->CreateNode());
  }
};

const char* const KINDS[] = {"main",    "skybox",     "blending", "background",   "reflection",
                             "stencil", "viewport",   "overlay",  "depth",        "shadows",
                             "pointshadows", "debug", "environment", "offscreen", "hdr"};
} // namespace

// Each pass kind drawn for one frame, then switched off: from the next frame
// the scene is drawn as without it, a white square on the renderer's clear.
TEST_P(SWITCHEDOFF, TheSceneIsDrawnAsWithoutThePass)
{
  const std::string type = std::get<0>(GetParam());
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, WHITE);
  GRPPASS* pass = AddTypedPass(type.c_str(), std::get<1>(GetParam()));
  Equip(pass, type);
  Frame();
  pass->SetEnabled(false);
  for (int frame = 2; frame <= 3; frame++)
  {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    Frame(("passstate_off_" + type + "_" + std::to_string(std::get<1>(GetParam())) + ".png").c_str());
    ExpectSquare(WHITE);
    Expect(10, 10, CLEARED);
    Expect(245, 245, CLEARED);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SWITCHEDOFF, testing::Combine(testing::ValuesIn(KINDS), testing::Values(0, 150)),
                         [](const testing::TestParamInfo<KINDAT>& info) {
                           return std::string(std::get<0>(info.param)) + "At" + std::to_string(std::get<1>(info.param));
                         });

namespace
{
// A stencil or overlay pass before (0) or after (150) the main pass, left
// on or switched off after the first frame.
struct MASKING
{
  const char* name;
  const char* type;
  int32_t priority;
  bool off;
};

void PrintTo(const MASKING& row, std::ostream* out)
{
  *out << row.name;
}

const MASKING MASKINGS[] = {
  {"stencilAtZeroOn", "stencil", 0, false},   {"stencilAtZeroOff", "stencil", 0, true},
  {"stencilAfterMainOn", "stencil", 150, false}, {"stencilAfterMainOff", "stencil", 150, true},
  {"overlayAtZeroOn", "overlay", 0, false},   {"overlayAtZeroOff", "overlay", 0, true},
  {"overlayAfterMainOn", "overlay", 150, false}, {"overlayAfterMainOff", "overlay", 150, true},
};

class MASKINGPASS : public PASSSTATEGL, public testing::WithParamInterface<MASKING>
{
};
} // namespace

// The stencil pass marks where its own square lies (x from -2.4 to -0.4,
// pixels 68 to 118), and the passes after it in the frame draw only there:
// of the white square only the left points (x 107). The overlay draws its
// blue picture over the window where its mask (all 1) passes and marks the
// stencil there: the main pass after it draws the whole square, the overlay
// after the main pass covers it. After the frame nothing holds: a pass
// after the main pass, or one switched off, leaves the square whole.
TEST_P(MASKINGPASS, TheMaskHoldsOnlyForThePassesAfterItInItsFrame)
{
  const MASKING& row = GetParam();
  const std::string type = row.type;
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, WHITE);
  GRPPASS* pass = AddTypedPass(row.type, row.priority);
  if (type == "stencil")
    AddSquare(pass, -1.4f, 0.0f, 0.0f, BLACK);
  else
    pass->SetMaterial(OverlayPicture());
  for (int frame = 1; frame <= 3; frame++)
  {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    if (frame == 2 && row.off)
      pass->SetEnabled(false);
    Frame((std::string("passstate_mask_") + row.name + ".png").c_str());
    const bool on = frame == 1 || !row.off;
    if (type == "stencil")
    {
      const bool masked = on && row.priority < 100;
      for (const int* p : SQUARE)
        Expect(p[0], p[1], !masked || p[0] < 118 ? WHITE : CLEARED);
      Expect(245, 245, CLEARED);
    }
    else
    {
      ExpectSquare(on && row.priority > 100 ? BLUE : WHITE);
      Expect(245, 245, on ? BLUE : CLEARED);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, MASKINGPASS, testing::ValuesIn(MASKINGS),
                         [](const testing::TestParamInfo<MASKING>& info) { return std::string(info.param.name); });

namespace
{
class SCISSORED : public PASSSTATEGL, public testing::WithParamInterface<int32_t>
{
};
} // namespace

// A pass that cuts drawing to the corner (0, 0)-(64, 64): the passes after
// it in its frame draw only there (the square at 103 to 153 not at all when
// it comes before the main pass), and the renderer's clear of the next
// frame reaches the whole window, in its new colour each frame.
TEST_P(SCISSORED, TheRenderersClearCoversTheWindow)
{
  const int32_t priority = GetParam();
  AddSquare(scene->GetMainPass(), 0.0f, 0.0f, 0.0f, WHITE);
  GRPPASS* pass = AddPlainPass(priority);
  pass->SetScissor(true, 0, 0, 64, 64);
  pass->AddStateFlags(GRPPASS_STATE_SCISSOR);
  const GRPCOLOR colours[3] = {CLEARED, GRPCOLOR(0.0f, 0.4f, 0.0f, 1.0f), GRPCOLOR(0.2f, 0.2f, 0.2f, 1.0f)};
  for (int frame = 0; frame < 3; frame++)
  {
    SCOPED_TRACE(testing::Message() << "frame " << frame + 1);
    renderer->SetClearColor(colours[frame]);
    Frame(("passstate_scissor_" + std::to_string(priority) + ".png").c_str());
    Expect(10, 10, colours[frame]);
    Expect(200, 200, colours[frame]);
    Expect(245, 10, colours[frame]);
    ExpectSquare(priority < 100 ? colours[frame] : WHITE);
  }
}

INSTANTIATE_TEST_SUITE_P(Priorities, SCISSORED, testing::Values(50, 150),
                         [](const testing::TestParamInfo<int32_t>& info) {
                           return "At" + std::to_string(info.param);
                         });

// A window grown mid-run by the screen alone: the overlay (after the main
// pass) covers all of it from the first frame at the new size, as the
// renderer's clear does, its viewport sized with the window.
TEST_F(PASSSTATEGL, AnOverlayCoversAWindowGrownMidRun)
{
  struct BACK
  {
    GRPSCREEN* screen;
    ~BACK() { screen->Resize(GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT); }
  } back{window->GetScreen()};
  AddTypedPass("overlay", 150)->SetMaterial(OverlayPicture());
  Frame();
  Expect(245, 245, BLUE);
  back.screen->Resize(640, 480);
  Frame("passstate_overlay_grown.png");
  Expect(245, 245, BLUE);
  Expect(400, 100, BLUE);
  Expect(635, 475, BLUE);
}
