// A textured triangle written by tools/fbx/fbxclassic.py, loaded through the
// file front end and drawn in a classic scene: the texture's left half is
// red, its right half blue, so the triangle's lower left shows red and its
// lower right blue.
#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "images/grpimagestb.h"
#include "import/grpfile3d.h"
#include "import/grpfile3dfbx.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "tests/import/importfolder.h"
#include "tests/import/importscene.h"
#include "tests/support/gltestwindow.h"

namespace
{
// The colour at a pixel (bottom row first) within a small tolerance.
void Expect(int x, int y, const uint8_t (&rgb)[3])
{
  uint8_t p[4];
  GLTESTWINDOW::ReadPixel(x, y, p);
  for (int k = 0; k < 3; k++)
    EXPECT_NEAR(p[k], rgb[k], 3) << "at " << x << "," << y << " channel " << k;
}
} // namespace

class File3dFbxPicture : public GLTEST
{
};

TEST_F(File3dFbxPicture, ATexturedTriangleDrawn)
{
  IMPORTFOLDER folder;
  GRPMATERIALLIBRARY::GetInstance()->SetPath(GRPSTRING(folder.GetGraphics().c_str()).Get());
  uint8_t texels[4 * 4 * 3];
  for (int t = 0; t < 16; t++)
  {
    bool left = t % 4 < 2;
    texels[t * 3] = left ? 255 : 0;
    texels[t * 3 + 1] = 0;
    texels[t * 3 + 2] = left ? 0 : 255;
  }
  ASSERT_TRUE(GRPIMAGESTB::WritePNGFile((folder.GetGraphics() + "checker.png").c_str(), 4, 4, 3, texels));

  IMPORTSCENE view(window, 0.0f, 0.0f, 10.0f);
  ASSERT_TRUE(view.ready);

  GRPFILE3D::RegisterReader("fbx", GRPFILE3DFBX::Make);
  GRPFILE3D front;
  GRPOBJECT* object = front.Load(u"textured.fbx");
  GRPFILE3D::RegisterReader("fbx", nullptr);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetElements()->size, 1u);
  GRPELEMENT* triangle = object->GetElements()->data[0];
  GRPMATERIAL* material = triangle->GetNode()->GetMaterial();
  ASSERT_NE(material, nullptr);
  ASSERT_NE(material->GetLayer(0), nullptr);
  // The unlit textured program, so that only the texture decides the colour.
  triangle->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Texture"));
  view.scene->AddObject(object);

  view.Draw();
  GLTESTWINDOW::WritePNG(TestOutPath("file3dfbx_textured_triangle.png"));
  // One unit is about 25 pixels at the camera's distance; the triangle
  // spans (-1, -1) to (1, -1) and (0, 1) around the centre (128, 128).
  const uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255}, black[3] = {0, 0, 0};
  Expect(115, 110, red);
  Expect(141, 110, blue);
  Expect(128, 170, black);
  Expect(20, 20, black);
}
