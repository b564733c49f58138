// A scene description of three OBJ layers drawn in a classic scene: two in
// their MTL colours, one with a material of the description whose texture
// is red on its left half and blue on its right.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpshaderlibrary.h"
#include "images/grpimagestb.h"
#include "import/grpmodel.h"
#include "scenexml/grpmodelxml.h"
#include "tests/graphics/rendererfixture.h"
#include "tests/scenexml/scenefolder.h"
#include "tests/support/gltestwindow.h"

namespace
{
const char* const DESCRIPTION = R"(<scene>
 <definitions><d name="left" value="1"/><d name="middle" value="2"/><d name="right" value="3"/></definitions>
 <layers>
  <layer file="left.obj" id="left" flags="All"/>
  <layer file="middle.obj" id="middle" flags="All"/>
  <layer file="right.obj" id="right" flags="All"/>
 </layers>
 <materials><material name="checker"><slot id="diffuse" file="checker.png"/></material></materials>
</scene>)";
} // namespace

class GrpModelXmlPicture : public RENDERERFIXTURE
{
};

TEST_F(GrpModelXmlPicture, LayersInTheirColoursAndTheDescriptionsMaterial)
{
  SCENEFOLDER folder;
  std::string graphics = (folder.GetResources() / "graphics").string() + "/";
  GRPMATERIALLIBRARY::GetInstance()->SetPath(GRPSTRING(graphics.c_str()).Get());
  // Left half red, right half blue.
  const uint8_t texels[4 * 3] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255};
  ASSERT_TRUE(GRPIMAGESTB::WritePNGFile((graphics + "checker.png").c_str(), 4, 1, 3, texels));
  folder.Write("colours.mtl", "newmtl red\nKd 1 0 0\nnewmtl green\nKd 0 1 0\n");
  // One triangle facing the camera; faces give all three indices.
  const std::string uvs = "vt 0 0\nvt 1 0\nvt 0.5 1\nvn 0 0 1\n", face = "f 1/1/1 2/2/1 3/3/1\n";
  folder.Write("left.obj", "mtllib colours.mtl\n# object Left\nv -4 -1 0\nv -2 -1 0\nv -3 1 0\n" + uvs +
                               "usemtl red\n" + face);
  folder.Write("middle.obj", "mtllib colours.mtl\n# object Middle\nv -1 -1 0\nv 1 -1 0\nv 0 1 0\n" + uvs +
                                 "usemtl green\n" + face);
  folder.Write("right.obj", "# object Right\nv 2 -1 0\nv 4 -1 0\nv 3 1 0\n" + uvs + "usemtl checker\n" + face);
  folder.Write("scene.xml", DESCRIPTION);

  GRPMODELXML::Register();
  GRPMODEL front;
  GRPOBJECT* object = front.Load(u"scene.xml", 0);
  GRPMODEL::RegisterReader("xml", nullptr);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetElements()->size, 3u);
  GRPELEMENT* right = object->GetElements()->data[2];
  ASSERT_EQ(right->GetNode()->GetMaterial(), GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"checker"));
  ASSERT_NE(right->GetNode()->GetMaterial()->GetLayer(0), nullptr);
  // Unlit programs, so that only the colours and the texture decide.
  for (int i = 0; i < 2; i++)
    object->GetElements()->data[i]->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Diffuse"));
  right->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Texture"));
  scene->AddObject(object);

  renderer->Clear();
  renderer->Render();
  GLTESTWINDOW::WritePNG(TestOutPath("grpmodelxml_layers.png"));
  // About 25 pixels a unit around the centre (128, 128).
  Expect(128 - 75, 118, RED);
  Expect(128, 118, GREEN);
  Expect(128 + 62, 108, RED);
  Expect(128 + 88, 108, BLUE);
  Expect(128, 200, BLACK);
}
