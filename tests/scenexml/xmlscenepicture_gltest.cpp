// A scene description drawn in a classic scene: two OBJ layers, a text box
// in glyphs of the "Yellow" program, and an extra pass that clears the colour and draws again
// only the elements it accepts (the blue quad and the text).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "geometry/grpobjectbuilder.h"
#include "geometry/grptextelement.h"
#include "graphics/grpmateriallibrary.h"
#include "import/grpfile3d.h"
#include "import/grpmodel.h"
#include "scenexml/grpfile3dxml.h"
#include "scenexml/grpmodelxml.h"
#include "tests/graphics/rendererfixture.h"
#include "tests/scenexml/scenefiles.h"
#include "tests/support/logcapture.h"
#include "tests/support/testfolder.h"

namespace
{
const char* const DESCRIPTION = R"(<scene>
 <config><font name="sans.ttf" file="arial.ttf"/></config>
 <definitions><d name="one" value="1"/><d name="two" value="2"/></definitions>
 <layers><layer file="red.obj" id="one"/><layer file="blue.obj" id="two"/></layers>
 <texts><text name="Title" value="HI" font="sans.ttf" mask="%d" shader="Yellow"/></texts>
 <passes>
  <pass name="again" type="plain" priority="200"><clear flags=" color depth"/>
   <clone><accept name="BlueQuad"/><accept name="Title"/></clone></pass>
 </passes>
</scene>)";

// Pixels of the rectangle in the glyphs' warm colour (much red, little blue).
int GlyphPixels(int x, int y, int width, int height)
{
  std::vector<uint8_t> pixels = GLTESTWINDOW::ReadPixels(x, y, width, height);
  int count = 0;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4)
    count += pixels[i] > 200 && pixels[i + 2] < 150;
  return count;
}
} // namespace

class SceneXmlPicture : public RENDERERFIXTURE
{
};

TEST_F(SceneXmlPicture, TextGlyphsAndTheExtraPassesElements)
{
  TESTFOLDER folder;
  SCENEFILES::Prepare(std::filesystem::current_path() / "resources");
  SCENEFILES::Description(std::filesystem::current_path() / "resources", "scene.xml", DESCRIPTION);
  GRPMODELXML::Register();
  GRPTEXTELEMENT::Register();
  GRPOBJECT* object = new GRPOBJECT();
  GRPNODE* title = SCENEFILES::AddNode(*object, u"Title");
  title->SetPosition(-1.0f, 1.5f, 0.0f);
  title->SetScale(12.0f, 12.0f, 12.0f);
  GRPMODEL front;
  front.SetObject(object);
  ASSERT_EQ(front.Load(u"scene.xml", -1), object);
  GRPMODEL::RegisterReader("xml", nullptr);
  ASSERT_EQ(object->GetTextElements()->size, 1u);
  ASSERT_EQ(object->GetPasses()->size, 1u);
  // Unlit quads, so that their MTL colours decide.
  for (const char16_t* name : {u"RedQuad", u"BlueQuad"})
    object->GetElementByName(name)->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Diffuse"));
  scene->AddObject(object);

  Frame("scenexml_text_and_pass.png");
  // The extra pass cleared the red quad away and drew the blue one again.
  Expect(128 - 12, 128, BLACK);
  Expect(128 + 12, 128, BLUE);
  // The glyphs stand above the quads, from a little left of the middle.
  EXPECT_GT(GlyphPixels(90, 150, 110, 90), 300);
  EXPECT_EQ(GlyphPixels(0, 0, 256, 140), 0);
  GRPOBJECTBUILDER::DelInstance();
  GRPMATERIALLIBRARY::DelInstance();
}

namespace
{
// A text box of a description loaded through one of the two front ends.
struct TEXTROW
{
  const char* name;
  const char* description;
  const char16_t* text; // null: no text is made
  const char* source;   // of the one line; "" for the loading front end's, null for none
  const char* line;
  bool modelOnly = false; // the line comes through the model front end only
};
void PrintTo(const TEXTROW& row, std::ostream* out)
{
  *out << row.name;
}

// The glyphs of the font the description registered under its own name,
// of a font named without ".ttf", of none that exists, of a value over 100
// bytes (38 numbers of four bytes) and of a timer beyond what a timer counts
// (whose "gui" section the model front end alone reads).
const TEXTROW TEXTROWS[] = {
  {"byname", "<scene><config><font name='f' file='arial.ttf'/></config>"
             "<texts><text name='Title' value='12' font='f' mask='%s'/></texts></scene>", u"12", nullptr, nullptr},
  {"byfile", "<scene><texts><text name='Title' value='12' font='arial' mask='%s'/></texts></scene>", u"12", nullptr,
   nullptr},
  {"nofont", "<scene><texts><text name='Title' value='12' font='nosuch' mask='%s'/></texts></scene>", nullptr,
   "GRPTEXTELEMENT::MakeFromNode",
   "the font \"nosuch\" of the text \"Title\" is neither a font loaded under that name nor the file \"nosuch.ttf\": "
   "the text is not made"},
  {"long", "<scene><config><font name='f.ttf' file='arial.ttf'/></config><texts><text name='Title' value='000,004,008,"
           "012,016,020,024,028,032,036,040,044,048,052,056,060,064,068,072,076,080,084,088,092,096,100,104,108,112,116,"
           "120,124,128,132,136,140,144,148,' font='f.ttf' mask='%d'/></texts></scene>",
   u"000,004,008,012,016,020,024,028,032,036,040,044,048,052,056,060,064,068,072,076,080,084,088,092,096,", "",
   "\"scene.xml\": text \"Title\": its \"value\" of 152 bytes is longer than 100: its first 100 bytes are used"},
  {"timer", "<scene><config><font name='f.ttf' file='arial.ttf'/></config><texts><text name='Title' value='0' "
            "font='f.ttf' mask='%d'/></texts><gui><timers><timer id='t'><textbox id='Title'/><type id='relative' "
            "value='20000000'/></timer></timers></gui></scene>",
   u"0", "", "\"scene.xml\": timer \"t\": its \"value\" 20000000 is beyond what a timer counts: 1000000 is used "
   "instead", true},
};

} // namespace

class SceneXmlTextBox : public RENDERERFIXTURE, public testing::WithParamInterface<std::tuple<TEXTROW, bool>>
{
};

TEST_P(SceneXmlTextBox, IsDrawnInTheFontItNamesOrSaysWhyInOneLine)
{
  const TEXTROW& row = std::get<0>(GetParam());
  const bool model = std::get<1>(GetParam());
  TESTFOLDER folder;
  SCENEFILES::Prepare(std::filesystem::current_path() / "resources");
  SCENEFILES::Description(std::filesystem::current_path() / "resources", "scene.xml", row.description);
  GRPMODELXML::Register();
  GRPFILE3DXML::Register();
  GRPTEXTELEMENT::Register();
  ASSERT_TRUE(GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms() ||
              GRPSHADERLIBRARY::GetProgram(u"Yellow"));
  GRPOBJECT* object = new GRPOBJECT();
  GRPNODE* title = SCENEFILES::AddNode(*object, u"Title");
  title->SetPosition(-1.0f, 1.5f, 0.0f);
  title->SetScale(12.0f, 12.0f, 12.0f);
  LOGCAPTURE log;
  GRPOBJECT* loaded = nullptr;
  if (model)
  {
    GRPMODEL front;
    front.SetObject(object);
    loaded = front.Load(u"scene.xml", -1);
  }
  else
  {
    GRPFILE3D front;
    front.SetObject(object);
    loaded = front.Load(u"scene.xml");
  }
  GRPMODEL::RegisterReader("xml", nullptr);
  GRPFILE3D::RegisterReader("xml", nullptr);
  ASSERT_EQ(loaded, object);
  // Glyphs of the "Yellow" program, which only one front end reads.
  GRPTEXTELEMENT* text = dynamic_cast<GRPTEXTELEMENT*>(object->GetElement(u"Title"));
  if (text)
    text->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Yellow"));
  scene->AddObject(object);
  Frame((std::string("scenexml_textbox_") + row.name + (model ? "_model" : "_file") + ".png").c_str());
  if (row.text)
  {
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(*text->GetText() == row.text);
    EXPECT_GT(GlyphPixels(0, 128, 256, 128), 100);
  }
  else
  {
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(GlyphPixels(0, 0, 256, 256), 0);
  }
  // The one line asked for, once; no other of the font's or the readers'.
  const char* expected = row.modelOnly && !model ? nullptr : row.line;
  const std::string source = !expected ? "" : *row.source ? row.source : model ? "GRPMODELXML::Load" : "GRPFILE3DXML::Load";
  size_t lines = 0;
  for (const LOGCAPTURE::LINE& line : log.GetLines())
  {
    if (line.source.find("GRPFILETTF") == 0 || line.source.find("GRPTEXTELEMENT") == 0 ||
        line.source.find("GRPMODELXML") == 0 || line.source.find("GRPFILE3DXML") == 0)
    {
      lines++;
      EXPECT_EQ(line.source, source) << line.message;
      EXPECT_EQ(line.message, expected ? expected : "");
    }
  }
  EXPECT_EQ(lines, expected ? 1u : 0u);
  GRPOBJECTBUILDER::DelInstance();
  GRPMATERIALLIBRARY::DelInstance();
}

INSTANTIATE_TEST_SUITE_P(BothFrontEnds, SceneXmlTextBox, testing::Combine(testing::ValuesIn(TEXTROWS), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<TEXTROW, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Model" : "File");
                         });
