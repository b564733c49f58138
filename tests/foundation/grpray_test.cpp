#include <gtest/gtest.h>

#include "foundation/grpray.h"

TEST(GRPRAY, Construction)
{
  GRPRAY ray;
  EXPECT_EQ(ray.direction.y, -1.0f);
  EXPECT_EQ(ray.reference.y, -1.0f);
  EXPECT_EQ(ray.length, -1.0f);

  GRPRAY fromFloats(1, 2, 3, 0, 0, 10);
  EXPECT_FLOAT_EQ(fromFloats.direction.z, 1.0f);
  EXPECT_EQ(fromFloats.origin.w, 0.0f);
  EXPECT_EQ(fromFloats.reference.y, 0.0f);

  GRPRAY fromVectors(GRPVECTOR(0, 0, 0, 1), GRPVECTOR(3, 0, 4, 0));
  EXPECT_EQ(fromVectors.origin.w, 1.0f); // kept as given
  EXPECT_EQ(fromVectors.direction.w, 0.0f);
  EXPECT_FLOAT_EQ(fromVectors.direction.x, 0.6f);
}

TEST(GRPRAY, IntersectBox)
{
  const float box[6] = {-1, 1, -1, 1, -1, 1}; // min x, max x, min y, max y, min z, max z
  struct CASE
  {
    const char* what;
    float ox, oy, oz, dx, dy, dz, length;
    bool hit;
    double hx, hy, hz;
  } cases[] = {
      {"inside hits at the origin", 0.5f, 0.25f, 0, 0, 1, 0, -1, true, 0.5, 0.25, 0},
      {"from +z", 0.5f, 0, 5, 0, 0, -1, -1, true, 0.5, 0, 1},
      {"from -x, diagonal", -3, 0, 0, 1, 0.25f, 0, -1, true, -1, 0.5, 0},
      {"pointing away", 0, 0, 5, 0, 0, 1, -1, false, 0, 0, 0},
      {"beyond the length", 0, 0, 5, 0, 0, -1, 3.5f, false, 0, 0, 0},
      {"within the length", 0, 0, 5, 0, 0, -1, 4.5f, true, 0, 0, 1},
      {"passes beside", 3, 0, 5, 0, 0, -1, -1, false, 0, 0, 0},
      {"parallel outside", 0, 3, 5, 0, 0, -1, -1, false, 0, 0, 0},
  };
  for (const CASE& c : cases)
  {
    GRPRAY ray(c.ox, c.oy, c.oz, c.dx, c.dy, c.dz);
    ray.length = c.length;
    double hit[3] = {0, 0, 0};
    ASSERT_EQ(ray.IntersectBox(box, hit), c.hit) << c.what;
    if (!c.hit)
      continue;
    EXPECT_NEAR(hit[0], c.hx, 1e-6) << c.what;
    EXPECT_NEAR(hit[1], c.hy, 1e-6) << c.what;
    EXPECT_NEAR(hit[2], c.hz, 1e-6) << c.what;
  }
}

TEST(GRPRAY, IntersectPlane)
{
  // The ground y = 0 with the normal pointing down, along a falling ray.
  GRPRAY down(GRPVECTOR(2, 10, 3), GRPVECTOR(0, -1, 0));
  float x = 9, y = 9, z = 9;
  ASSERT_TRUE(down.IntersectPlane(0, -1, 0, 0, x, y, z));
  EXPECT_FLOAT_EQ(x, 2);
  EXPECT_FLOAT_EQ(y, 0);
  EXPECT_FLOAT_EQ(z, 3);

  // Plane y = 4 with normal (0, -1, 0): n * d = (0, -4, 0) lies on y = -4.
  ASSERT_TRUE(down.IntersectPlane(0, -1, 0, 4, x, y, z));
  EXPECT_FLOAT_EQ(y, -4);

  // Normal against the ray, or parallel to it: no hit, outputs untouched.
  x = y = z = 9;
  EXPECT_FALSE(down.IntersectPlane(0, 1, 0, 0, x, y, z));
  EXPECT_FALSE(down.IntersectPlane(1, 0, 0, 0, x, y, z));
  EXPECT_EQ(x, 9);

  // A plane behind the origin is not hit; one through it is, at the origin.
  EXPECT_FALSE(down.IntersectPlane(0, -1, 0, -12, x, y, z)); // y = 12
  EXPECT_EQ(y, 9);
  ASSERT_TRUE(down.IntersectPlane(0, -1, 0, -10, x, y, z)); // y = 10
  EXPECT_FLOAT_EQ(y, 10);
}
