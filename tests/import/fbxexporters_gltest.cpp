// The skinned quad of FBXEXPORTERROWS::SkinRows, its Bone0 a skeleton root
// and each other model class a cluster may link, loaded by both classic
// readers, posed at the rows' times and drawn through the skinning vertex
// program: each row's corner is a corner of the drawn quad
// (tests/import/drawnskin.h).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/import/drawnskin.h"
#include "tests/import/fbxexporterrows.h"
#include "tests/import/importfolder.h"
#include "tests/support/gltestwindow.h"

namespace
{
const char* const READERS[] = {"GRPMODELFBX", "GRPFILE3DFBX"};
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
  for (const FBXEXPORTERROWS::ROW& row : FBXEXPORTERROWS::SkinRows())
    if (!row.node)
      times.insert(row.seconds);
  for (size_t k = 0; k < texts.size(); k++)
    for (const char* reader : READERS)
    {
      const std::string what = std::string(reader) + (k ? " class " + std::to_string(k) : std::string(" root"));
      // The quad stays within x 5.6 .. 9.2, y -5 .. -1.4: about 60 pixels a unit.
      DRAWNSKIN::SCENE scene(window, reader, texts[k], GRPVECTOR(7.4f, -3.2f, 0.0f), 4.0f);
      ASSERT_TRUE(scene.IsReady()) << what;
      for (double seconds : times)
      {
        scene.Draw(seconds);
        GLTESTWINDOW::WritePNG(TestOutPath("fbx_skin_drawn_" + std::to_string(k) + "_" + reader + "_" +
                                           std::to_string((int)(seconds * 10)) + ".png"));
        for (const FBXEXPORTERROWS::ROW& row : FBXEXPORTERROWS::SkinRows())
          if (!row.node && row.seconds == seconds)
            DRAWNSKIN::ExpectCorner(scene, row.places[0],
                                    what + " at " + std::to_string(seconds) + " corner at rest (" +
                                        std::to_string(row.rest.x) + ", " + std::to_string(row.rest.y) + ")");
      }
    }
}
