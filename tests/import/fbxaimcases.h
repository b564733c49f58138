#ifndef MOPRA_TESTS_IMPORT_FBXAIMCASES_H
#define MOPRA_TESTS_IMPORT_FBXAIMCASES_H

// Cameras aimed at a model of any kind by "LookAtProperty", with and
// without an up node linked by "UpVectorProperty", for the tests of every
// FBX reader. The camera CT at (0, 0, 10) aimed at (5, 7, 0) looks along
// (5, 7, -10) / sqrt(174); one without an aim looks down its node's +X.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/grpmatrix.h"
#include "foundation/grpvector.h"
#include "tests/support/fbxcurverule.h"

namespace FBXAIMCASES
{
struct AIMCASE
{
  std::string what;
  std::string text;
  const char* aim;  // the aim's model name, null when none
  GRPVECTOR ahead;  // the unit direction the camera looks along
};

// The cases from the files fbx-camera-aim-and-up-nodes.fbx,
// fbx-camera-aim-is-mesh.fbx and fbx-camera-aim-is-limb.fbx.
inline std::vector<AIMCASE> Cases(const std::string& both, const std::string& mesh, const std::string& limb)
{
  using FBXCURVERULE::Replaced;
  const float r = std::sqrt(174.0f);
  const GRPVECTOR aimed(5 / r, 7 / r, -10 / r);
  const std::string aimLink = "\tC: \"OP\",1010,1000, \"LookAtProperty\"\n";
  const std::string upLink = "\tC: \"OP\",1020,1000, \"UpVectorProperty\"\n";
  return {
      {"aim and up node", both, "Model::TGT", aimed},
      {"up node before the aim", Replaced(Replaced(both, aimLink, ""), upLink, upLink + aimLink), "Model::TGT",
       aimed},
      {"up node alone", Replaced(both, aimLink, ""), nullptr, GRPVECTOR(1, 0, 0)},
      {"mesh aim", mesh, "Model::TGTM", aimed},
      {"limb aim", limb, "Model::TGTL", aimed},
  };
}

// The view takes the point (x, y, z) of the file's frame to want.
inline void ExpectSeenAt(const GRPMATRIX& seen, const GRPVECTOR& point, const GRPVECTOR& want, const std::string& what)
{
  const GRPVECTOR got = seen.Transform(point.x, point.y, point.z, 1);
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

// The view (file's frame to the camera's) puts the eye (0, 0, 10) at the
// origin and the point two along the aim two down -Z.
inline void ExpectLooksAlong(const GRPMATRIX& seen, const GRPVECTOR& ahead, const std::string& what)
{
  ExpectSeenAt(seen, GRPVECTOR(0, 0, 10), GRPVECTOR(0, 0, 0), what);
  ExpectSeenAt(seen, GRPVECTOR(2 * ahead.x, 2 * ahead.y, 10 + 2 * ahead.z), GRPVECTOR(0, 0, -2), what);
}
} // namespace FBXAIMCASES

#endif
