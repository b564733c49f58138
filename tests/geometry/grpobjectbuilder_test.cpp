/*
 * Checks the lifetime of the shared object builder, the extent and facing of the planes it makes,
 * and the lookups of a font registry with nothing loaded. The first two tests work on the one
 * builder GetInstance hands out and finish with DelInstance, so a completed run leaves no instance
 * to the next test. The font test has its own registry on the stack and needs no builder.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "geometry/grpfontmanager.h"
#include "geometry/grpobjectbuilder.h"
#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"

namespace
{
struct PLANECASE
{
  int32_t type;
  bool backSide;
  uint32_t faces;
  int flatAxis;        // the coordinate that is 0 everywhere
  float normal[3];     // of the first face
};
} // namespace

TEST(GrpObjectBuilder, OneBuilderUntilDeleted)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  ASSERT_NE(builder, nullptr);
  EXPECT_EQ(GRPOBJECTBUILDER::GetInstance(), builder);
  GRPFONTMANAGER* fonts = builder->GetFontManager();
  ASSERT_NE(fonts, nullptr);
  EXPECT_NE(builder->GetMutex(), nullptr);
  builder->Init();
  // A repeated Init must keep the same font manager, so pointers taken earlier stay valid.
  EXPECT_EQ(builder->GetFontManager(), fonts);
  EXPECT_NE(builder->GetMutex(), nullptr);
  GRPOBJECTBUILDER::DelInstance();
  // The second call finds no instance and must do nothing; GetInstance then has to build a new,
  // usable one.
  GRPOBJECTBUILDER::DelInstance();
  builder = GRPOBJECTBUILDER::GetInstance();
  ASSERT_NE(builder, nullptr);
  EXPECT_NE(builder->GetFontManager(), nullptr);
  GRPOBJECTBUILDER::DelInstance();
}

TEST(GrpObjectBuilder, PlanesInTheirOrientations)
{
  const PLANECASE cases[] = {
    {1, false, 2, 2, {0, 0, 1}},
    {1, true, 4, 2, {0, 0, 1}},
    {2, false, 2, 0, {-1, 0, 0}},
    {7, false, 2, 1, {0, 1, 0}},
    {7, true, 4, 1, {0, 1, 0}},
  };
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  for (const PLANECASE& c : cases)
  {
    GRPELEMENT* plane = builder->CreatePlane(c.type, c.backSide);
    ASSERT_NE(plane, nullptr);
    GRPMESH* mesh = plane->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetFaces()->size, c.faces) << c.type;
    // Faces share no vertices: 2 faces give 6 records, 4 give 12.
    ASSERT_EQ(mesh->GetVertexCount(), (int32_t)(c.faces * 3)) << c.type;
    // The bounds start inverted, so the first vertex replaces both.
    float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
    for (int32_t v = 0; v < mesh->GetVertexCount(); v++)
    {
      // Records lie GRPMESH_VERTEX_FLOATS apart, with x, y, z as their first three floats.
      const float* record = mesh->GetVertexData() + (size_t)v * GRPMESH_VERTEX_FLOATS;
      for (int axis = 0; axis < 3; axis++)
      {
        low[axis] = std::min(low[axis], record[axis]);
        high[axis] = std::max(high[axis], record[axis]);
      }
    }
    for (int axis = 0; axis < 3; axis++)
    {
      EXPECT_EQ(low[axis], axis == c.flatAxis ? 0.0f : -1.0f) << c.type << " axis " << axis;
      EXPECT_EQ(high[axis], axis == c.flatAxis ? 0.0f : 1.0f) << c.type << " axis " << axis;
    }
    // The faces are kept in reverse order: the first front face is last
    // without a back side.
    if (!c.backSide)
    {
      // Index 1 is the last face only when there are two.
      const GRPVECTOR& normal = mesh->GetFaces()->data[1]->GetNormal();
      EXPECT_EQ(normal.x, c.normal[0]) << c.type;
      EXPECT_EQ(normal.y, c.normal[1]) << c.type;
      EXPECT_EQ(normal.z, c.normal[2]) << c.type;
    }
    delete plane;
  }
  GRPOBJECTBUILDER::DelInstance();
}

TEST(GrpFontManager, EmptyRegistry)
{
  GRPFONTMANAGER fonts;
  EXPECT_TRUE(fonts.GetDefaultFontName() == u"arial.ttf");
  EXPECT_EQ(fonts.GetError(), GRPFONTMANAGER::ERROR_NONE);
  EXPECT_EQ(fonts.GetFont(u"arial.ttf"), nullptr);
  // The failed lookup itself sets the error, which was ERROR_NONE just before.
  EXPECT_EQ(fonts.GetError(), GRPFONTMANAGER::ERROR_NOTFOUND);
  EXPECT_EQ(fonts.FindFont(u"arial", GRPFONT_STYLE_REGULAR), nullptr);
  EXPECT_FALSE(fonts.IsFolderLoaded());
  EXPECT_TRUE(fonts.GetFontMap()->empty());
}
