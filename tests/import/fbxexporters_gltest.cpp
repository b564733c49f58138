// The skinned quad of FBXEXPORTERROWS::SkinRows, its Bone0 a skeleton root
// and each other model class a cluster may link, loaded by both classic
// readers, posed at the rows' times and drawn by a classic scene through
// the skinning vertex program in one flat colour. Each row's corner, where
// the camera shows it, is a corner of the drawn quad: covered a few pixels
// inwards (towards the middle of what is drawn), bare a few pixels outwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpviewport.h"
#include "tests/import/fbxclassicload.h"
#include "tests/import/fbxexporterrows.h"
#include "tests/import/importfolder.h"
#include "tests/import/importscene.h"
#include "tests/support/gltestwindow.h"

namespace
{
using FBXEXPORTERROWS::ROW;

const char* const READERS[] = {"GRPMODELFBX", "GRPFILE3DFBX"};
// Pixels from a corner to the points looked at, inwards and outwards.
const float STEP = 3.0f;

struct PIXEL
{
  float x, y;
};

bool Covered(const PIXEL& at)
{
  uint8_t p[4];
  GLTESTWINDOW::ReadPixel((int)std::floor(at.x), (int)std::floor(at.y), p);
  return p[0] + p[1] + p[2] > 60;
}

// The middle of the covered pixels; false when none is.
bool CoveredMiddle(PIXEL& middle)
{
  std::vector<uint8_t> p = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  double x = 0, y = 0;
  int count = 0;
  for (int row = 0; row < GLTESTWINDOW::HEIGHT; row++)
    for (int column = 0; column < GLTESTWINDOW::WIDTH; column++)
    {
      const uint8_t* rgba = p.data() + 4 * ((size_t)row * GLTESTWINDOW::WIDTH + column);
      if (rgba[0] + rgba[1] + rgba[2] <= 60)
        continue;
      x += column + 0.5, y += row + 0.5;
      count++;
    }
  if (!count)
    return false;
  middle = {(float)(x / count), (float)(y / count)};
  return true;
}

// One reader's load of a skin text in a classic scene of its own, seen
// from 6 units in front of the quad (about 40 pixels a unit).
class DRAWNSKIN
{
public:
  DRAWNSKIN(GLTESTWINDOW* window, const char* reader, const std::string& text) : view(window, 0.0f, 0.0f, 6.0f)
  {
    if (!view.ready)
      return;
    std::unique_ptr<GRPOBJECT> loaded(new GRPOBJECT());
    bool read = LoadClassic(reader, text, u"reduced.fbx", loaded.get()) == loaded.get();
    GRPMATERIALLIBRARY::DelInstance();
    if (!read || loaded->GetElements()->size != 1 || !loaded->GetElements()->data[0]->GetSkin())
      return;
    // The skinning vertex program with a flat colour.
    GRPELEMENT* quad = loaded->GetElements()->data[0];
    quad->SetProgram(GRPSHADERLIBRARY::GetProgram(u"SkinningBasic"));
    quad->GetNode()->GetAttributes()->SetDiffuseColor(GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    object = loaded.release();
    view.scene->AddObject(object);
    const GRPVECTOR middle = Placed(GRPVECTOR(7.5f, -3.25f, 0.0f));
    // The quad's corners wind clockwise seen from +z: it faces -z.
    GRPCAMERA* camera = view.scene->GetCurrentCamera();
    camera->SetPosition(middle.x, middle.y, middle.z - 6.0f);
    camera->SetRotation(0.0f, 180.0f, 0.0f);
  }

  bool IsReady() const { return object != nullptr; }

  // The object posed at the time and drawn.
  void Draw(double seconds)
  {
    PoseClassic(object, seconds);
    view.Draw();
  }

  // Where the camera shows a point of the file's frame, in window pixels.
  PIXEL Projected(const GRPVECTOR& p)
  {
    GRPMATRIX clip = *view.scene->GetCurrentViewport()->GetProjectionMatrix() *
                     *view.scene->GetCurrentCamera()->GetViewMatrix();
    GRPVECTOR placed = Placed(p);
    GRPVECTOR c = clip.Transform(placed.x, placed.y, placed.z, 1.0f);
    return {(c.x / c.w + 1.0f) * 0.5f * GLTESTWINDOW::WIDTH, (c.y / c.w + 1.0f) * 0.5f * GLTESTWINDOW::HEIGHT};
  }

private:
  // A point of the file's frame in the scene: the object's root node
  // places the model.
  GRPVECTOR Placed(const GRPVECTOR& p)
  {
    GRPNODE* root = object->GetRootNode();
    return root ? root->GetWorldMatrix()->TransformPoint(p) : p;
  }

  IMPORTSCENE view;
  GRPOBJECT* object = nullptr; // the scene's
};

// Each corner row of the time against the quad drawn then.
void ExpectCornersDrawn(DRAWNSKIN& drawn, double seconds, const std::string& what)
{
  drawn.Draw(seconds);
  PIXEL middle{};
  ASSERT_TRUE(CoveredMiddle(middle)) << what << ": nothing drawn";
  for (const ROW& row : FBXEXPORTERROWS::SkinRows())
  {
    if (row.node || row.seconds != seconds)
      continue;
    const std::string corner = what + " corner at rest (" + std::to_string(row.rest.x) + ", " +
                               std::to_string(row.rest.y) + ")";
    PIXEL at = drawn.Projected(row.places[0]);
    float dx = middle.x - at.x, dy = middle.y - at.y, length = std::sqrt(dx * dx + dy * dy);
    ASSERT_GT(length, 2 * STEP) << corner;
    dx *= STEP / length, dy *= STEP / length;
    EXPECT_TRUE(Covered({at.x + dx, at.y + dy})) << corner << " inwards of pixel " << at.x << ", " << at.y;
    EXPECT_FALSE(Covered({at.x - dx, at.y - dy})) << corner << " outwards of pixel " << at.x << ", " << at.y;
  }
}
} // namespace

class FbxExportersDrawn : public GLTEST
{
};

TEST_F(FbxExportersDrawn, SkinnedQuadOnABoneOfAnyModelClass)
{
  const std::string file = ImportFixture("fbx-skin-rrss-chain.fbx");
  std::vector<std::string> texts = FBXEXPORTERROWS::SkinTextsOfOtherBoneClasses(file);
  ASSERT_EQ(texts.size(), 3u);
  texts.insert(texts.begin(), file);
  std::set<double> times;
  for (const ROW& row : FBXEXPORTERROWS::SkinRows())
    if (!row.node)
      times.insert(row.seconds);
  for (size_t k = 0; k < texts.size(); k++)
    for (const char* reader : READERS)
    {
      const std::string what = std::string(reader) + (k ? " class " + std::to_string(k) : std::string(" root"));
      DRAWNSKIN drawn(window, reader, texts[k]);
      ASSERT_TRUE(drawn.IsReady()) << what;
      for (double seconds : times)
      {
        ExpectCornersDrawn(drawn, seconds, what + " at " + std::to_string(seconds));
        GLTESTWINDOW::WritePNG(TestOutPath("fbx_skin_drawn_" + std::to_string(k) + "_" + reader + "_" +
                                           std::to_string((int)(seconds * 10)) + ".png"));
      }
    }
}
