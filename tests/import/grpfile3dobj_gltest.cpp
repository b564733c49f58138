// OBJ files as other exporters write them, drawn in a classic scene with
// the unlit diffuse program, so that each material's colour shows as is.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>

#include "graphics/grpelement.h"
#include "graphics/grpobject.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "import/grpfile3d.h"
#include "tests/import/importfolder.h"
#include "tests/import/importscene.h"
#include "tests/support/gltestwindow.h"

namespace
{
const uint8_t RED[3] = {255, 0, 0}, GREEN[3] = {0, 255, 0}, BLUE[3] = {0, 0, 255}, BLACK[3] = {0, 0, 0};

// The colour at a pixel (bottom row first) within a small tolerance.
void Expect(int x, int y, const uint8_t (&rgb)[3])
{
  uint8_t p[4];
  GLTESTWINDOW::ReadPixel(x, y, p);
  for (int k = 0; k < 3; k++)
    EXPECT_NEAR(p[k], rgb[k], 3) << "at " << x << "," << y << " channel " << k;
}

// The file loaded through the front end, every element drawn in its colour.
GRPOBJECT* LoadInto(IMPORTSCENE& view, const char16_t* file)
{
  GRPFILE3D front;
  GRPOBJECT* object = front.Load(file);
  if (!object)
    return nullptr;
  for (uint32_t e = 0; e < object->GetElements()->size; e++)
    object->GetElements()->data[e]->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Diffuse"));
  view.scene->AddObject(object);
  return object;
}

// Pixel of a point of the z = 0 plane: about 25 pixels a unit around the
// centre (128, 128).
int Px(float x)
{
  return 128 + (int)(x * 25.0f);
}
} // namespace

class File3dObjPicture : public GLTEST
{
};

// Squares as "f v//n" and "f v" quads, the second after a change of
// material in the same object, and a hexagon of "v/t" corners: every
// triangle of each fan is filled in its own colour.
TEST_F(File3dObjPicture, PolygonsOfEveryCornerFormInTheirMaterials)
{
  IMPORTFOLDER folder;
  IMPORTSCENE view(window, 0.0f, 0.0f, 10.0f);
  ASSERT_TRUE(view.ready);
  GRPOBJECT* object = LoadInto(view, u"panels.obj");
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetElements()->size, 3u);

  view.Draw();
  GLTESTWINDOW::WritePNG(TestOutPath("file3dobj_panels.png"));
  // Near opposite corners of each square (one per triangle of its fan),
  // and in the first and last triangles of the hexagon.
  Expect(Px(-3.7f), Px(-0.7f), RED);
  Expect(Px(-2.3f), Px(0.7f), RED);
  Expect(Px(-0.7f), Px(-0.7f), GREEN);
  Expect(Px(0.7f), Px(0.7f), GREEN);
  Expect(Px(3.8f), Px(0.2f), BLUE);
  Expect(Px(3.8f), Px(-0.2f), BLUE);
  Expect(Px(2.2f), Px(0.0f), BLUE);
  Expect(Px(-1.5f), Px(0.0f), BLACK);
  Expect(Px(0.0f), Px(2.0f), BLACK);
}

// Two files whose libraries both name their material "Material": each
// square keeps its own library's colour.
TEST_F(File3dObjPicture, TwoLibrariesWithOneMaterialNameSideBySide)
{
  IMPORTFOLDER folder;
  IMPORTSCENE view(window, 0.0f, 0.0f, 10.0f);
  ASSERT_TRUE(view.ready);
  ASSERT_NE(LoadInto(view, u"pair-left.obj"), nullptr);
  ASSERT_NE(LoadInto(view, u"pair-right.obj"), nullptr);

  view.Draw();
  GLTESTWINDOW::WritePNG(TestOutPath("file3dobj_same_material_name.png"));
  Expect(Px(-2.0f), Px(0.0f), RED);
  Expect(Px(2.0f), Px(0.0f), BLUE);
  Expect(Px(0.0f), Px(0.0f), BLACK);
}

// A U and a five-pointed star, each written from a corner whose fan would
// fill its notches: the notches stay empty, arms and middles are filled.
TEST_F(File3dObjPicture, ConcavePolygonsLeaveTheirNotchesEmpty)
{
  IMPORTFOLDER folder;
  IMPORTSCENE view(window, 0.0f, 0.0f, 10.0f);
  ASSERT_TRUE(view.ready);
  ASSERT_NE(LoadInto(view, u"concave.obj"), nullptr);

  view.Draw();
  GLTESTWINDOW::WritePNG(TestOutPath("file3dobj_concave.png"));
  // The U: both arms, the base, and the notch between the arms.
  Expect(Px(-4.0f), Px(1.0f), RED);
  Expect(Px(-2.0f), Px(1.0f), RED);
  Expect(Px(-3.0f), Px(-1.0f), RED);
  Expect(Px(-3.0f), Px(0.4f), BLACK);
  // The star (centre (2.5, 0)): its middle, an arm at 72 degrees, and the
  // notch at 36 degrees between the first two arms.
  Expect(Px(2.5f), Px(0.0f), BLUE);
  Expect(Px(2.5f + 1.2f * 0.309f), Px(1.2f * 0.951f), BLUE);
  Expect(Px(2.5f + 1.5f * 0.809f), Px(1.5f * 0.588f), BLACK);
}

namespace
{
// Two squares side by side, x -2.5 to -0.5 and 0.5 to 2.5: the one of the
// material named first, then the other.
std::string TwoSquares(const char* first, const char* second)
{
  return std::string("mtllib picture-plain.mtl\n"
                     "v -2.5 -1 0\nv -0.5 -1 0\nv -0.5 1 0\nv -2.5 1 0\n"
                     "v 0.5 -1 0\nv 2.5 -1 0\nv 2.5 1 0\nv 0.5 1 0\n"
                     "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                     "usemtl ") +
         first + "\nf 1/1/1 2/2/1 3/3/1 4/4/1\nusemtl " + second + "\nf 5/1/1 6/2/1 7/3/1 8/4/1\n";
}
} // namespace

// A material with a red picture and one with a grey Kd and none, in either
// order in the file, drawn as the reader leaves them: the pictured square
// shows its picture, the other its Kd (128).
TEST_F(File3dObjPicture, APlainMaterialDrawsItsKdBesideAPicturedOne)
{
  const uint8_t GREY[3] = {128, 128, 128};
  for (bool pictureFirst : {true, false})
  {
    SCOPED_TRACE(pictureFirst ? "picture first" : "plain first");
    IMPORTFOLDER folder;
    const uint8_t red[4] = {255, 0, 0, 255};
    ASSERT_TRUE(stbi_write_png((folder.GetGraphics() + "red.png").c_str(), 1, 1, 4, red, 4));
    folder.Write("picture-plain.mtl", "newmtl pic\nKd 1 1 1\nmap_Kd red.png\n\nnewmtl plain\nKd 0.5 0.5 0.5\n");
    folder.Write("picture-plain.obj", pictureFirst ? TwoSquares("pic", "plain") : TwoSquares("plain", "pic"));
    IMPORTSCENE view(window, 0.0f, 0.0f, 10.0f);
    ASSERT_TRUE(view.ready);
    GRPFILE3D front;
    GRPOBJECT* object = front.Load(u"picture-plain.obj");
    ASSERT_NE(object, nullptr);
    view.scene->AddObject(object);
    for (int frame = 0; frame < 3; frame++)
      view.Draw();
    GLTESTWINDOW::WritePNG(TestOutPath(std::string("file3dobj_picture_plain_") + (pictureFirst ? "1" : "2") + ".png"));
    Expect(Px(pictureFirst ? -1.5f : 1.5f), Px(0.0f), RED);
    Expect(Px(pictureFirst ? 1.5f : -1.5f), Px(0.0f), GREY);
  }
}
