// The widget pass drawing pages for real.
// Sections: drawing, order, clips and text boxes; state rules and clicks;
// kept pictures; sprite sheets and background sizes; part textures and
// shadows; the console.
#include <gtest/gtest.h>

#include <algorithm> // count, min, max
#include <cmath>     // isfinite
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "platform/grpfactory.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grppassmanager.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grptexture.h"
#include "platform/inpdevice.h"
#include "platform/inpmanager.h"
#include "platform/moprafactory.h"
#include "platform/mopradebug.h"
#include "platform/pathmanager.h"
#include "tests/graphics/scenetools.h"
#include "tests/graphics/spritesheetfixture.h"
#include "tests/ui/pagefontfolder.h"
#include "tests/ui/pagepasstest.h"
#include "tests/ui/pagepixels.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"
#include "ui/grpconsole.h"
#include "ui/grpwidget.h"
#include "ui/grpwidgetcache.h"
#include "ui/grpwidgetpage.h"
#include "ui/grpwidgetpartbuilder.h"
#include "ui/grpwidgetpass.h"
#include "ui/grpwidgetstyle.h"

namespace
{
const GRPCOLOR RED(1.0f, 0.0f, 0.0f, 1.0f);

// The test page: a blue panel with a yellow border holding a title and two
// buttons, a clipping box, a z-index 3 box, over a transparent page.
const char* const PAGE =
  "<html><head><style>\n"
  "html { background-color: rgba(0,0,0,0); }\n"
  "body { margin: 0px; }\n"
  "#panel { position: absolute; left: 10px; top: 10px; width: 120px; height: 110px;"
  " background-color: #0000ff; border: 4px solid #ffff00; }\n"
  "h1 { width: 100px; height: 20px; font-size: 12px; color: white; margin: 0px; }\n"
  "button { width: 60px; height: 24px; background-color: #00ff00; margin: 0px; }\n"
  "button:hover { background-color: #ff00ff; }\n"
  "button:active { background-color: #ffffff; }\n"
  "#clip { position: absolute; left: 150px; top: 10px; width: 40px; height: 40px; overflow: hidden;"
  " background-color: #808080; }\n"
  "#wide { width: 100px; height: 20px; background-color: #00ffff; }\n"
  "#under { position: absolute; left: 150px; top: 150px; width: 60px; height: 60px; z-index: 3;"
  " background-color: #ff8000; }\n"
  "#over { position: absolute; left: 170px; top: 170px; width: 60px; height: 60px;"
  " background-color: #8000ff; }\n"
  "#cell6 { position: absolute; left: 210px; top: 10px; width: 40px; height: 40px;"
  " background: sprite('sheet.png',4,2,8); speed: 0; frame: 6; }\n"
  "#cell1 { position: absolute; left: 210px; top: 55px; width: 40px; height: 30px;"
  " background: sprite('sheet.png',4,2,8); speed: 0; frame: 1; }\n"
  "#shade { position: absolute; left: 10px; top: 208px; width: 180px; height: 40px; color: white;"
  " font-size: 24px; }\n"
  "</style></head><body>\n"
  "<div id='panel'><h1 id='title'>Title</h1><button id='start' action='x'>Start</button>"
  "<button id='quit'>Quit</button></div>\n"
  "<div id='clip'><div id='wide'></div></div>\n"
  "<div id='under'></div><div id='over'></div>\n"
  "<div id='cell6'></div><div id='cell1'></div><div id='shade'>Shade</div>\n"
  "</body></html>\n";

// A page with one three-frame picture that plays once.
const char* const ANIMATED_PAGE = "<html><head><style>html { background-color: rgba(0,0,0,0); }\n"
                                  "#anim { width: 20px; height: 20px; background: url('anim.gif'); loop: false; }"
                                  "</style></head><body><div id='anim'></div></body></html>\n";

// Background pictures of 8 x 4 pixels (two red rows over two blue ones)
// sized by one value, by a value and "auto", and by 0 over a green colour.
const char* const SIZES_PAGE =
  "<html><head><style>html { background-color: rgba(0,0,0,0); }\n"
  "div { position: absolute; left: 212px; width: 32px; height: 16px; }\n"
  "#one { top: 60px; background: url('bands.png'); background-size: 16px; }\n"
  "#auto { top: 80px; background: url('bands.png'); background-size: 16px auto; }\n"
  "#zero { top: 100px; background: url('bands.png'); background-color: #00ff00; background-size: 0; }\n"
  "</style></head><body><div id='one'></div><div id='auto'></div><div id='zero'></div></body></html>\n";

// The 4 x 2 sheet asked for more frames than it has cells, by a widget that
// makes the sheet and by one that finds it made.
const char* const OVERFULL_PAGE = "<html><head><style>html { background-color: rgba(0,0,0,0); }\n"
                                  "#first { width: 40px; height: 40px; background: sprite('sheet.png',4,2,20); }\n"
                                  "#second { width: 40px; height: 40px; background: sprite('sheet.png',4,2,30); }"
                                  "</style></head><body><div id='first'></div><div id='second'></div>"
                                  "</body></html>\n";

class WIDGETPASS : public PAGEPASSTEST
{
protected:
  void SetUp() override
  {
    PAGEPASSTEST::SetUp();
    std::filesystem::path base = MakePageFontFolder("widgetpass");
    std::filesystem::create_directories(base / "graphics");
    std::ofstream(base / "graphics" / "hud.html", std::ios::binary) << PAGE;
    std::ofstream(base / "graphics" / "animated.html", std::ios::binary) << ANIMATED_PAGE;
    std::ofstream(base / "graphics" / "sizes.html", std::ios::binary) << SIZES_PAGE;
    ASSERT_EQ(0, std::system(("cd '" + (base / "graphics").string() +
                              "' && /usr/bin/python3 -c \"from PIL import Image; i = Image.new('RGB', (8, 4), (0, 0, 255)); "
                              "i.paste((255, 0, 0), (0, 0, 8, 2)); i.save('bands.png')\"")
                               .c_str()));
    std::ofstream(base / "graphics" / "overfull.html", std::ios::binary) << OVERFULL_PAGE;
    // Pictures of the page: a 4 x 2 sprite sheet and a three-frame GIF.
    ASSERT_TRUE(SHEETFOLDER::WriteImage((base / "graphics" / "sheet.png").string(), 4, 2, 8));
    std::filesystem::path tests = std::filesystem::path(MOPRA_TEST_DATA).parent_path().parent_path();
    std::filesystem::copy_file(tests / "images" / "data" / "good" / "anim.gif", base / "graphics" / "anim.gif",
                               std::filesystem::copy_options::overwrite_existing);
    graphics = (base / "graphics").string() + "/";
    PATHMANAGER::GetInstance()->AddPath(u"graphics");
    MakeRenderer();
  }

  void TearDown() override { TearDownWidgetPass(); }

  // The renderer, its scene with a red square and the pass showing the test
  // page, as a program makes them at its start.
  void MakeRenderer()
  {
    GRPMATERIALLIBRARY::GetInstance()->SetPath(GRPSTRING(graphics.c_str()).Get());
    GRPPASSMANAGER::RegisterType("widget", GRPWIDGETPASS::Make);

    GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
    renderer = factory->CreateRenderer(window->GetScreen(), window->GetContext());
    ASSERT_NE(renderer, nullptr);
    scene = renderer->CreateScene();
    renderer->AddScene(scene);
    ASSERT_TRUE(renderer->Init());
    renderer->SetClearColor(GRPCOLOR(0.0f, 0.0f, 0.0f, 1.0f));
    GRPCAMERA* camera = scene->CreateCamera();
    camera->SetPosition(0.0f, 0.0f, 10.0f);
    scene->SelectCamera(camera);
    AddCube();
    pass = dynamic_cast<GRPWIDGETPASS*>(scene->CreatePass("widget", 200, true));
    ASSERT_NE(pass, nullptr);
    page = pass->AddPage(0, u"hud.html");
    ASSERT_NE(page, nullptr);
  }

  std::string graphics; // the pages' folder

  // A red square filling the middle of the view (x and y 53..203).
  void AddCube()
  {
    GRPOBJECT* object = new GRPOBJECT();
    GRPELEMENT* element = object->CreateElement();
    element->SetMesh(SquareMesh(3.0f));
    element->GetNode()->GetAttributes()->SetDiffuseColor(RED);
    element->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Diffuse"));
    scene->AddObject(object);
  }

  // The pixel at (x, y) in page coordinates (y down).
  static void Expect(int x, int y, int r, int g, int b)
  {
    uint8_t p[4];
    GLTESTWINDOW::ReadPixel(x, GLTESTWINDOW::HEIGHT - 1 - y, p);
    EXPECT_NEAR(p[0], r, 3) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], g, 3) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], b, 3) << "at " << x << "," << y;
  }

  // Events of the pass as "code" or "code:widget".
  struct RECORDER : public GRPOBSERVER
  {
    bool Notify(int event, GRPSUBJECT* subject) override
    {
      if (event == GRPSUBJECT_EVENT_PASSBEGIN)
        return true;
      GRPWIDGET* widget = dynamic_cast<GRPWIDGET*>(subject);
      events.push_back(std::to_string(event) + (widget ? ":" + widget->GetName()->ConvertToStdString() : ""));
      return true;
    }
    std::vector<std::string> events;
  } recorder;
};
} // namespace

TEST_F(WIDGETPASS, PageDrawsOverTheSceneWithBordersClipsAndOrder)
{
  Frame();
  Frame();
  GLTESTWINDOW::WritePNG(TestOutPath("ui_widgetpass.png"));
  ASSERT_TRUE(page->IsLoaded());
  // The scene shows where the page is transparent; black beside it.
  Expect(100, 150, 255, 0, 0);
  Expect(240, 100, 0, 0, 0);
  // The panel (14..134 x 14..124) in blue inside a 4 pixel yellow border.
  Expect(100, 100, 0, 0, 255);
  for (const int* at : {(const int[]){12, 60}, (const int[]){136, 60}, (const int[]){60, 12}, (const int[]){60, 126}})
    Expect(at[0], at[1], 255, 255, 0);
  // Both buttons stacked under the 20 pixel title, green.
  Expect(66, 44, 0, 255, 0);
  Expect(66, 70, 0, 255, 0);
  Expect(80, 40, 0, 0, 255);
  // The overflow box cuts its 100 pixel child at its own 40 pixels.
  Expect(185, 20, 0, 255, 255);
  Expect(170, 40, 128, 128, 128);
  Expect(200, 20, 0, 0, 0);
  // The z-index 3 box is drawn after its later sibling.
  Expect(190, 190, 255, 128, 0);
  Expect(220, 220, 128, 0, 255);
}

// Pixels of the text colour inside the area all lie in the boxes of the
// widget's words (one pixel of slack for antialiasing); their count.
int TextPixelsOutsideWords(GRPWIDGET* widget, int x0, int y0, int x1, int y1, int r, int g, int b, int* inside)
{
  std::vector<GRPWIDGET*> words;
  for (GRPWIDGET* child : *widget->GetChildren())
    if (child->IsAnonymousWord())
      words.push_back(child);
  std::vector<uint8_t> frame = PAGEPIXELS::Read();
  int outside = 0;
  *inside = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
    {
      if (!PAGEPIXELS::Near(PAGEPIXELS::At(frame, x, y), r, g, b, 40))
        continue;
      bool in = false;
      for (GRPWIDGET* word : words)
      {
        GRPVECTOR at = word->GetNode()->GetWorldPosition();
        in |= x >= at.x - 1 && x <= at.x + word->GetBox()->width + 1 && y >= at.y - 1 &&
              y <= at.y + word->GetBox()->height + 1;
      }
      (in ? *inside : outside)++;
    }
  return outside;
}

TEST_F(WIDGETPASS, TextPixelsLieInsideTheWordBoxes)
{
  Frame();
  Frame();
  GRPWIDGET* title = Find("title");
  ASSERT_EQ(1u, title->GetChildren()->size());
  int inside = 0;
  // White title text on the blue panel.
  EXPECT_EQ(0, TextPixelsOutsideWords(title, 14, 10, 134, 30, 255, 255, 255, &inside));
  EXPECT_GT(inside, 20);
  // Black button text on green.
  EXPECT_EQ(0, TextPixelsOutsideWords(Find("start"), 14, 30, 74, 54, 0, 0, 0, &inside));
  EXPECT_GT(inside, 20);
}

TEST_F(WIDGETPASS, HoverAndActiveRulesRecolourTheButtons)
{
  Frame();
  GRPWIDGET* start = Find("start");
  GRPWIDGET* quit = Find("quit");
  ASSERT_TRUE(start && quit);
  EXPECT_TRUE(start->SetState(GRPWIDGET_STATE_HOVER));
  EXPECT_TRUE(quit->SetState(GRPWIDGET_STATE_ACTIVE));
  // No rule for the hold state: refused.
  EXPECT_FALSE(quit->SetState(GRPWIDGET_STATE_HOLD));
  Frame();
  GLTESTWINDOW::WritePNG(TestOutPath("ui_widgetpass_states.png"));
  Expect(66, 44, 255, 0, 255);
  Expect(66, 70, 255, 255, 255);
}

TEST_F(WIDGETPASS, StackChangesTakeEffectAtTheDraw)
{
  Frame();
  pass->AddPage(1, u"hud.html");
  pass->AddPage(2, u"hud.html");
  pass->AddObserver(&recorder);
  pass->SwitchToPage(1);
  EXPECT_EQ(page, pass->GetCurrentPage());
  Frame();
  EXPECT_EQ(pass->FindPage(1), pass->GetCurrentPage());
  EXPECT_EQ(1u, pass->GetPageStack().size());
  recorder.events.clear();
  pass->ShowPage(2);
  pass->ShowPage(2);
  Frame();
  // Page 2 loads on its first opening (31).
  EXPECT_EQ(std::vector<std::string>({"31", "65", "65"}), recorder.events);
  // Closing the only page pushes the first page of the map.
  pass->SetPage(pass->FindPage(2));
  pass->GetCurrentPage()->RequestClose();
  recorder.events.clear();
  Frame();
  EXPECT_EQ(std::vector<std::string>({"66"}), recorder.events);
  ASSERT_EQ(1u, pass->GetPageStack().size());
  EXPECT_EQ(page, pass->GetCurrentPage());
  pass->RemoveObserver(&recorder);
}

TEST_F(WIDGETPASS, AClickReachesTheObserversInTheNextFrame)
{
  Frame();
  pass->AddObserver(&recorder);
  recorder.events.clear();
  EXPECT_TRUE(Find("start")->Notify(53, nullptr));
  EXPECT_TRUE(recorder.events.empty());
  Frame();
  EXPECT_EQ(std::vector<std::string>({"37:start"}), recorder.events);
  pass->RemoveObserver(&recorder);
}

TEST_F(WIDGETPASS, AnEmptyPassDrawsNothing)
{
  GRPWIDGETPASS* empty = dynamic_cast<GRPWIDGETPASS*>(scene->CreatePass("widget", 300, true));
  ASSERT_NE(empty, nullptr);
  Frame();
  EXPECT_EQ(nullptr, empty->GetCurrentPage());
  EXPECT_TRUE(empty->GetPageStack().empty());
  Expect(100, 150, 255, 0, 0);
}

TEST_F(WIDGETPASS, ARepeatedFrameComesFromTheKeptPictureWithTheSamePixels)
{
  GRPWIDGETCACHE* cache = page->GetCache();
  Frame();
  Frame();
  EXPECT_FALSE(cache->IsValid());
  std::vector<uint8_t> direct = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  // The third equal frame fills the picture, the fourth only shows it.
  Frame();
  Frame();
  EXPECT_TRUE(cache->IsValid());
  EXPECT_EQ(1u, cache->GetReuses());
  GLTESTWINDOW::WritePNG(TestOutPath("ui_widgetpass_cached.png"));
  std::vector<uint8_t> cached = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  ASSERT_EQ(direct.size(), cached.size());
  int largest = 0;
  for (size_t i = 0; i < direct.size(); i++)
    if (i % 4 != 3)
      largest = std::max(largest, std::abs(direct[i] - cached[i]));
  EXPECT_LE(largest, 2);
  // A change shows in its own frame, drawn directly, and is kept again.
  ASSERT_TRUE(Find("start")->SetState(GRPWIDGET_STATE_HOVER));
  Frame();
  EXPECT_FALSE(cache->IsValid());
  Expect(66, 44, 255, 0, 255);
  Frame();
  Frame();
  EXPECT_TRUE(cache->IsValid());
  Expect(66, 44, 255, 0, 255);
  // The panel's box starts 4 pixels right of its old place.
  Find("panel")->GetNode()->SetPosition(18, 14, 0);
  Frame();
  Expect(12, 60, 0, 0, 0);
  Expect(16, 60, 255, 255, 0);
  // Stacked pages draw directly.
  pass->ShowPage(0);
  Frame();
  Frame();
  Frame();
  EXPECT_FALSE(cache->IsValid());
}

TEST_F(WIDGETPASS, SpriteSheetBackgroundsShowTheirFrameCell)
{
  Frame();
  Frame();
  GLTESTWINDOW::WritePNG(TestOutPath("ui_widgetpass_sprites.png"));
  GRPWIDGET* cell6 = Find("cell6");
  ASSERT_TRUE(cell6 && cell6->GetParts()->count(1));
  EXPECT_EQ(GRPWIDGETPARTBUILDER::GetProgram(3), (*cell6->GetParts())[1]->GetProgram());
  // Each cell is drawn with its own alpha (every texel opaque): cell 6
  // white, cell 1 green.
  Expect(230, 30, 255, 255, 255);
  Expect(230, 70, 0, 255, 0);
  Expect(230, 100, 0, 0, 0);
}

// The renderer goes at a program's end, and the material library with it;
// a renderer made again shows the same page's sprite cells from the picture
// read again.
TEST_F(WIDGETPASS, SpriteSheetsGoWithTheMaterialLibrary)
{
  Frame();
  Frame();
  ASSERT_EQ(MOPRA::SPRITE::SHEET::GetRegistry()->size(), 1u);
  delete renderer;
  renderer = nullptr;
  EXPECT_TRUE(MOPRA::SPRITE::SHEET::GetRegistry()->empty());
  MakeRenderer();
  Frame();
  Frame();
  Expect(230, 30, 255, 255, 255);
  Expect(230, 70, 0, 255, 0);
}

// One size value (or "auto" as the second) sets the width and the height
// follows the picture's 2 : 1; a size of 0 shows no picture, only the colour.
TEST_F(WIDGETPASS, BackgroundSizeWithOneValueKeepsThePicturesShape)
{
  page = pass->AddPage(1, u"sizes.html");
  ASSERT_NE(page, nullptr);
  pass->SwitchToPage(1);
  Frame();
  Frame();
  GLTESTWINDOW::WritePNG(TestOutPath("ui_widgetpass_background_size.png"));
  for (const char* name : {"one", "auto", "zero"})
  {
    GRPWIDGET* widget = Find(name);
    ASSERT_NE(widget, nullptr) << name;
    EXPECT_TRUE(std::isfinite(widget->backgroundScaleX) && std::isfinite(widget->backgroundScaleY)) << name;
  }
  EXPECT_FLOAT_EQ(Find("one")->backgroundScaleX, 16);
  EXPECT_FLOAT_EQ(Find("one")->backgroundScaleY, 8);
  EXPECT_FLOAT_EQ(Find("auto")->backgroundScaleY, 8);
  // Shown 16 x 8: four red rows, then four blue ones, in each box.
  for (int top : {60, 80})
  {
    Expect(216, top + 1, 255, 0, 0);
    Expect(216, top + 3, 255, 0, 0);
    Expect(216, top + 5, 0, 0, 255);
    Expect(216, top + 7, 0, 0, 255);
  }
  Expect(222, 105, 0, 255, 0);
}

TEST_F(WIDGETPASS, AFinishedFrameAnimationIsReportedOnce)
{
  GRPWIDGETPAGE* animated = pass->AddPage(1, u"animated.html");
  ASSERT_NE(animated, nullptr);
  pass->SwitchToPage(1);
  pass->AddObserver(&recorder);
  for (int i = 0; i < 6; i++)
    Frame();
  GRPWIDGET* anim = animated->FindWidget(GRPSTRING("anim"));
  ASSERT_TRUE(anim && anim->GetParts()->count(1));
  EXPECT_EQ(1, std::count(recorder.events.begin(), recorder.events.end(), "49:anim"));
  pass->RemoveObserver(&recorder);
}

TEST_F(WIDGETPASS, SpriteFrameCountsAreCutToTheSheetGrid)
{
  LOGCAPTURE log;
  GRPWIDGETPAGE* overfull = pass->AddPage(1, u"overfull.html");
  ASSERT_NE(overfull, nullptr);
  pass->SwitchToPage(1);
  Frame();
  Frame();
  for (const char* name : {"first", "second"})
  {
    GRPWIDGET* widget = overfull->FindWidget(GRPSTRING(name));
    ASSERT_TRUE(widget && widget->GetParts()->count(1)) << name;
  }
  ASSERT_EQ(MOPRA::SPRITE::SHEET::GetRegistry()->size(), 1u);
  MOPRA::SPRITE::SHEET* sheet = MOPRA::SPRITE::SHEET::GetRegistry()->begin()->second;
  EXPECT_EQ(sheet->GetSheetFrameCount(), 8);
  size_t cuts = 0;
  for (const LOGCAPTURE::LINE& line : log.GetLines())
    cuts += line.source == "MOPRA::SPRITE::SHEET::SetFrameCount";
  EXPECT_EQ(cuts, 2u);
}

namespace
{
// Bounding box (x0, y0, x1, y1) of the pixels near the colour in the area.
std::vector<int> ColourBox(int x0, int y0, int x1, int y1, int r, int g, int b)
{
  std::vector<uint8_t> frame = PAGEPIXELS::Read();
  std::vector<int> box = {x1, y1, -1, -1};
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
    {
      if (!PAGEPIXELS::Near(PAGEPIXELS::At(frame, x, y), r, g, b, 40))
        continue;
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  return box;
}
} // namespace

TEST_F(WIDGETPASS, PartTexturesLoadNamedPicturesAndPartsKeepTheirValues)
{
  GRPWIDGETPAGE* animated = pass->AddPage(1, u"animated.html");
  ASSERT_NE(animated, nullptr);
  pass->SwitchToPage(1);
  Frame();
  GRPWIDGET* anim = animated->FindWidget(GRPSTRING("anim"));
  ASSERT_TRUE(anim && anim->GetPartTexture(1));
  GRPTEXTURE* texture = GRPWIDGETPARTBUILDER::FirstTexture(anim->GetPartTexture(1));
  // Both setters put the 4 x 2 sheet (cyan in cell 4) where the GIF was.
  for (bool frame : {false, true})
  {
    if (frame)
      anim->SetPartTextureFrame(1, "sheet.png");
    else
      anim->SetPartTexture("sheet.png");
    EXPECT_EQ(32, texture->GetWidth());
    EXPECT_EQ(16, texture->GetHeight());
    EXPECT_EQ(1, texture->GetFrameCount());
    Frame();
    GLTESTWINDOW::WritePNG(TestOutPath("ui_widgetpass_parttexture.png"));
    EXPECT_GE(ColourBox(0, 0, 20, 20, 0, 255, 255)[2], 0) << "frame setter " << frame;
  }
  // Flag and value stay with an existing part only.
  anim->SetPartFlag(1, 0x40);
  anim->SetPartMaterialValue(1, 2.5f);
  anim->SetPartFlag(6, 0x40);
  EXPECT_EQ(0x40u, anim->GetPartFlag(1));
  EXPECT_EQ(2.5f, anim->GetPartMaterialValue(1));
  EXPECT_EQ(0u, anim->GetPartFlag(6));
  anim->RemovePart(1);
  EXPECT_EQ(0u, anim->GetPartFlag(1));
  // Without a picture the name goes to the embedded-picture loader.
  GRPWIDGET* body = anim->GetParent();
  body->SetPartTexture("not base64");
  EXPECT_TRUE(body->OwnsContentTexture());
  EXPECT_EQ(nullptr, body->GetPartTexture(2));
}


TEST_F(WIDGETPASS, TextShadowFollowsTheOffsetsOfTheTextsOwner)
{
  Frame();
  GRPWIDGET* shade = Find("shade");
  ASSERT_TRUE(shade);
  EXPECT_EQ(-1, ColourBox(0, 205, 256, 256, 0, 0, 255)[2]);
  shade->SetStyleValue(86, 4, GRPWIDGETSTYLE_UNIT_VALUE);
  shade->SetStyleValue(87, 3, GRPWIDGETSTYLE_UNIT_VALUE);
  (*shade->GetPartColors())[4] = GRPCOLOR(0.0f, 0.0f, 1.0f, 1.0f);
  shade->SetDirty(GRPWIDGET_DIRTY_BUILDTEXTSHADOW);
  // The words build their shadows in one frame and colour them in the next.
  Frame();
  Frame();
  GLTESTWINDOW::WritePNG(TestOutPath("ui_widgetpass_textshadow.png"));
  std::vector<int> text = ColourBox(0, 205, 256, 256, 255, 255, 255);
  std::vector<int> shadow = ColourBox(0, 205, 256, 256, 0, 0, 255);
  ASSERT_GE(text[2], 0);
  ASSERT_GE(shadow[2], 0);
  // Drawn after the text, 4 pixels right and 3 down.
  EXPECT_NEAR(text[0] + 4, shadow[0], 1);
  EXPECT_NEAR(text[1] + 3, shadow[1], 1);
  EXPECT_NEAR(text[2] + 4, shadow[2], 1);
}

namespace
{
class TESTKEYBOARD : public INPDEVICE
{
public:
  TESTKEYBOARD()
  {
    SetType(INPDEVICE_TYPE_KEYBOARD);
    AddButton(9, INPBUTTON::TAB);
  }
  bool SetScreen(GRPSCREENAREA* screen) override { return true; }
};

std::string Text(GRPWIDGET* widget)
{
  return widget->GetText()->ConvertToStdString();
}
} // namespace

TEST_F(WIDGETPASS, ConsoleTakesOneLinePerFrameFromAnyThread)
{
  GRPPASSMANAGER::RegisterType("console", GRPCONSOLE::Make);
  GRPCONSOLE* console = dynamic_cast<GRPCONSOLE*>(scene->CreatePass("console", 300, true));
  ASSERT_NE(console, nullptr);
  EXPECT_EQ("mopra::console", console->GetName()->ConvertToStdString());
  std::thread writer([console] {
    for (int i = 0; i < 3; i++)
      console->Print(i == 2 ? 2 : 1, "tag", ("line " + std::to_string(i)).c_str());
  });
  writer.join();
  Frame();
  EXPECT_EQ(console, MOPRA::DEBUG::GetPrinter());
  GRPWIDGET* body = console->GetBody();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(1u, body->GetChildren()->size());
  Frame();
  EXPECT_EQ(2u, body->GetChildren()->size());
  Frame();
  ASSERT_EQ(3u, body->GetChildren()->size());
  EXPECT_EQ("tag line 0", Text((*body->GetChildren())[0]));
  // Level 2 has no colour of its own: white.
  GRPCOLOR white = (*body->GetChildren())[2]->GetPartColor(3);
  EXPECT_EQ(1.0f, white.GetRed());
  EXPECT_EQ(1.0f, white.GetGreen());
  EXPECT_EQ(1.0f, white.GetBlue());
  GLTESTWINDOW::WritePNG(TestOutPath("ui_console.png"));
  // Markup characters show as written and make no elements.
  console->Print(4, "x", "<b>a & b</b>");
  Frame();
  GRPWIDGET* last = body->GetChildren()->back();
  EXPECT_EQ("x <b>a & b</b>", Text(last));
  for (GRPWIDGET* child : *last->GetChildren())
    EXPECT_TRUE(child->IsAnonymousWord());
  // 40 lines: the last 31 stay.
  for (int i = 0; i < 40; i++)
    console->Print(0, "n", std::to_string(i).c_str());
  for (int i = 0; i < 40; i++)
    Frame();
  ASSERT_EQ(GRPCONSOLE::MAX_LINES, body->GetChildren()->size());
  EXPECT_EQ("n 9", Text(body->GetChildren()->front()));
  EXPECT_EQ("n 39", Text(body->GetChildren()->back()));
}

TEST_F(WIDGETPASS, TabHidesAndShowsTheConsole)
{
  TESTKEYBOARD* keyboard = new TESTKEYBOARD();
  INPMANAGER::GetInstance()->AddDevice(keyboard);
  GRPCONSOLE* console = new GRPCONSOLE();
  scene->AddPass(console);
  Frame();
  EXPECT_TRUE(console->IsEnabled());
  keyboard->GetButton(INPBUTTON::TAB)->SetState(INPBUTTON_STATE_RELEASED);
  Frame();
  EXPECT_FALSE(console->IsEnabled());
  keyboard->GetButton(INPBUTTON::TAB)->SetState(INPBUTTON_STATE_UP);
  // Hidden, it still takes its lines.
  console->Print(1, "t", "hidden");
  Frame();
  ASSERT_NE(console->GetBody(), nullptr);
  EXPECT_EQ(1u, console->GetBody()->GetChildren()->size());
  keyboard->GetButton(INPBUTTON::TAB)->SetState(INPBUTTON_STATE_RELEASED);
  Frame();
  EXPECT_TRUE(console->IsEnabled());
  INPMANAGER::GetInstance()->RemoveDevice(keyboard);
  delete keyboard;
}

TEST(CONSOLE, WithoutABodyTheLineStaysQueued)
{
  {
    GRPCONSOLE console;
    console.Print(1, "t", "waiting");
    console.Flush();
    EXPECT_EQ(1u, console.GetQueuedCount());
    console.Init();
    EXPECT_EQ(&console, MOPRA::DEBUG::GetPrinter());
  }
  EXPECT_EQ(nullptr, MOPRA::DEBUG::GetPrinter());
  GRPCONSOLE console;
  std::string markup = console.MakeMarkup({"a<b & 'c'", 4, "t\"x"});
  EXPECT_EQ("<p style=\"color:red\">t&quot;x a&lt;b &amp; &apos;c&apos;</p>", markup);
}
