// A scene description drawn in a classic scene: two OBJ layers, a text box
// in glyphs of the "Yellow" program, and an extra pass that clears the colour and draws again
// only the elements it accepts (the blue quad and the text).
#include <gtest/gtest.h>

#include <string>

#include "geometry/grpobjectbuilder.h"
#include "geometry/grptextelement.h"
#include "graphics/grpmateriallibrary.h"
#include "import/grpmodel.h"
#include "scenexml/grpmodelxml.h"
#include "tests/graphics/rendererfixture.h"
#include "tests/scenexml/scenefiles.h"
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
