/*
 * Checks how a light turns its settings into two 4x4 matrices, one of position, attenuation,
 * intensity and cone or target, the other of colours. Setters store the values, PackLightData
 * writes them into the matrices, and UpdateViewSpaceData then replaces the positions with
 * view-space ones, so it is called after packing. Animation channels go through SetAnimatedValue,
 * which leaves the matrices up to date without a separate pack. The remaining tests cover the
 * depth texture a spot light leaves pending and what CopyFrom carries over.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "graphics/grplight.h"

namespace
{
// The reference to an array of sixteen makes the compiler refuse a shorter table, so the loop
// stays inside expected while count is at most 16.
void ExpectMatrix(const GRPMATRIX& m, const float (&expected)[16], int count = 16)
{
  for (int i = 0; i < count; i++)
    EXPECT_NEAR(m.m[i], expected[i], 1e-6f) << "element " << i;
}
} // namespace

TEST(GrpLight, NewLightDefaults)
{
  GRPLIGHT light;
  EXPECT_EQ(light.GetSubjectType(), 24);
  EXPECT_TRUE(*light.GetName() == u"Default Light Name");
  EXPECT_EQ(light.GetType(), GRPLIGHT_TYPE_POINT);
  GRPCOLOR ambient = light.GetAmbientColor(), diffuse = light.GetDiffuseColor();
  EXPECT_FLOAT_EQ(ambient.GetRed(), 0.1f);
  EXPECT_FLOAT_EQ(ambient.GetAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(diffuse.GetGreen(), 1.0f);
  EXPECT_FLOAT_EQ(light.GetSpecularColor().GetBlue(), 1.0f);
  EXPECT_FLOAT_EQ(light.GetConstantAttenuation(), 1.0f);
  EXPECT_FLOAT_EQ(light.GetLinearAttenuation(), 0.0f);
  EXPECT_FLOAT_EQ(light.GetInnerAngle(), 45.0f);
  EXPECT_FLOAT_EQ(light.GetOuterAngle(), 48.0f);
  EXPECT_FLOAT_EQ(light.GetShadowSetting(), 0.006f);
  const float zero[16] = {};
  // The defaults above are not in the matrices yet: both stay zero until something packs or a
  // setter writes an element.
  ExpectMatrix(*light.GetLightDataMatrix(), zero);
  ExpectMatrix(*light.GetLightColorMatrix(), zero);
}

// The effective intensity is intensity / 100 * unit scale * multiplier; the first case gives 50 /
// 100 * 0.01 * 2 = 0.01. PackLightData is not called here, so element 7 has to be current after
// the setters alone.
TEST(GrpLight, EffectiveIntensityIsKeptInElementSeven)
{
  struct CASE
  {
    float intensity, unitScale, multiplier, expected;
  };
  const CASE cases[] = {
    {50.0f, 0.01f, 2.0f, 0.01f},
    {100.0f, 1.0f, 1.0f, 1.0f},
    {200.0f, 1.0f, 0.5f, 1.0f},
    {0.0f, 1.0f, 3.0f, 0.0f},
  };
  for (const CASE& c : cases)
  {
    GRPLIGHT light;
    light.SetIntensity(c.intensity);
    light.SetUnitScaleFactor(c.unitScale);
    light.SetMultiplier(c.multiplier);
    EXPECT_NEAR(light.GetLightDataMatrix()->m[7], c.expected, 1e-6f);
    EXPECT_NEAR(light.GetEffectiveIntensity(), c.expected, 1e-6f);
  }
}

TEST(GrpLight, PackedMatrices)
{
  GRPLIGHT light;
  light.SetPosition(1, 2, 3);
  light.SetAttenuation(0.5f, 0.25f, 0.125f, 9.0f);
  light.SetIntensity(50.0f);
  light.SetInnerAngle(30.0f);
  light.SetOuterAngle(40.0f);
  light.SetAmbientColor(GRPCOLOR(0.1f, 0.2f, 0.3f, 0.5f));
  light.SetDiffuseColor(GRPCOLOR(0.4f, 0.5f, 0.6f, 0.5f));
  light.SetSpecularColor(GRPCOLOR(0.7f, 0.8f, 0.9f, 0.5f));
  light.PackLightData();
  // Rows of four: position and 1, attenuation and effective intensity, then the cone angles in
  // degrees and two ones. The constant attenuation set as 0.5 is expected as 1.5, and the
  // intensity of 50 as 0.5. The 9.0 given to SetAttenuation appears in none of these twelve
  // elements.
  const float data[12] = {1, 2, 3, 1, 1.5f, 0.25f, 0.125f, 0.5f, 30, 40, 1, 1};
  for (int i = 0; i < 12; i++)
    EXPECT_FLOAT_EQ(light.GetLightDataMatrix()->m[i], data[i]) << "data " << i;
  // Each colour was set with alpha 0.5, yet the fourth element of its row is 1: the packed matrix
  // does not carry the alpha.
  const float colors[16] = {0.1f, 0.2f, 0.3f, 1, 0.4f, 0.5f, 0.6f, 1, 0.7f, 0.8f, 0.9f, 1, 0, 0, 0, 1};
  ExpectMatrix(*light.GetLightColorMatrix(), colors);
}

TEST(GrpLight, ColourChannelComponents)
{
  struct CASE
  {
    unsigned component;
    float rgba[4];
  };
  // Two numberings reach the same colour: 2, 3, 4 and 15, 16, 17 are red, green and blue, while 18
  // is alpha. Component 9 names none of them; the call still answers true and the colour stays
  // white.
  const CASE cases[] = {
    {2, {0.5f, 1, 1, 1}}, {15, {0.5f, 1, 1, 1}}, {3, {1, 0.5f, 1, 1}}, {16, {1, 0.5f, 1, 1}},
    {4, {1, 1, 0.5f, 1}}, {17, {1, 1, 0.5f, 1}}, {18, {1, 1, 1, 0.5f}}, {9, {1, 1, 1, 1}},
  };
  for (const CASE& c : cases)
  {
    // A new light for each case, so that a component set by one case cannot show up in the next.
    GRPLIGHT light;
    EXPECT_TRUE(light.SetAnimatedValue(nullptr, 5, c.component, 0.5, 0.0)) << c.component;
    GRPCOLOR color = light.GetDiffuseColor();
    EXPECT_FLOAT_EQ(color.GetRed(), c.rgba[0]) << c.component;
    EXPECT_FLOAT_EQ(color.GetGreen(), c.rgba[1]) << c.component;
    EXPECT_FLOAT_EQ(color.GetBlue(), c.rgba[2]) << c.component;
    EXPECT_FLOAT_EQ(color.GetAlpha(), c.rgba[3]) << c.component;
  }
}

TEST(GrpLight, ChannelsRepackTheMatrices)
{
  GRPLIGHT light;
  EXPECT_TRUE(light.SetAnimatedValue(nullptr, 1, 2, 7.0, 0.0)); // position x, through the node
  EXPECT_FLOAT_EQ(light.GetLightDataMatrix()->m[0], 7.0f);
  // This element was zero in the new light, so a 1 here shows that the channel packed the position
  // row and did not just store x.
  EXPECT_FLOAT_EQ(light.GetLightDataMatrix()->m[3], 1.0f);
  EXPECT_TRUE(light.SetAnimatedValue(nullptr, 17, 0, 25.0, 0.0));
  EXPECT_FLOAT_EQ(light.GetIntensity(), 25.0f);
  EXPECT_FLOAT_EQ(light.GetLightDataMatrix()->m[7], 0.25f);
  EXPECT_FALSE(light.SetAnimatedValue(nullptr, 15, 0, 1.0, 0.0)); // the camera refuses it
}

TEST(GrpLight, PackingASpotLightMakesNoGLObject)
{
  // Packing may run on the loader thread: the depth render texture waits
  // for the thread that draws.
  GRPLIGHT light;
  light.SetType(GRPLIGHT_TYPE_SPOT);
  light.PackLightData();
  // Packing a second time must neither create the texture nor drop the request for it.
  light.PackLightData();
  EXPECT_TRUE(light.IsShadowTexturePending());
  EXPECT_EQ(light.GetRenderTarget(), nullptr);
  EXPECT_EQ(light.GetDepthTexture(), nullptr);

  GRPLIGHT point;
  point.PackLightData();
  EXPECT_FALSE(point.IsShadowTexturePending());
}

TEST(GrpLight, ViewSpaceDataWithATarget)
{
  GRPLIGHT light;
  GRPNODE target;
  light.SetPosition(0, 10, 0);
  target.SetPosition(0, 0, -5);
  light.SetTarget(&target);
  light.SetInnerAngle(30.0f);
  light.PackLightData();
  GRPMATRIX view;
  // A pure translation keeps the sums simple: the light at (0, 10, 0) goes to (1, 12, 3) and the
  // target at (0, 0, -5) to (1, 2, -2).
  view.BuildTranslationMatrix(1, 2, 3);
  light.UpdateViewSpaceData(view);
  const GRPMATRIX& d = *light.GetLightDataMatrix();
  EXPECT_FLOAT_EQ(d.m[0], 1.0f);
  EXPECT_FLOAT_EQ(d.m[1], 12.0f);
  EXPECT_FLOAT_EQ(d.m[2], 3.0f);
  // The target's view-space position replaces the cone angles.
  EXPECT_FLOAT_EQ(d.m[8], 1.0f);
  EXPECT_FLOAT_EQ(d.m[9], 2.0f);
  EXPECT_FLOAT_EQ(d.m[10], -2.0f);
  EXPECT_FLOAT_EQ(d.m[11], 1.0f);
  // The direction is the unit vector from light to target: (0, -10, -5) divided by its length, the
  // root of 125. The translation in the view leaves it unchanged.
  GRPVECTOR* direction = light.GetDirection();
  EXPECT_NEAR(direction->x, 0.0f, 1e-6f);
  EXPECT_NEAR(direction->y, -10.0f / sqrtf(125.0f), 1e-6f);
  EXPECT_NEAR(direction->z, -5.0f / sqrtf(125.0f), 1e-6f);
}

TEST(GrpLight, LightAndTargetUnderMovedNodesAreSentAtTheirWorldPlaces)
{
  GRPNODE holder, targetHolder, target;
  holder.SetPosition(10, 0, 0);
  targetHolder.SetPosition(0, 0, -4);
  target.SetParent(&targetHolder);
  target.SetPosition(10, 0, 0);
  // Parents are updated before the child, since the target's world place is built from its
  // holder's.
  holder.Update();
  targetHolder.Update();
  target.Update();
  GRPMATRIX identity;
  // With an identity view, view space equals world space. The light is then expected at (10, 0, 0)
  // + (0, 2, 0) = (10, 2, 0) and the target at (0, 0, -4) + (10, 0, 0) = (10, 0, -4).
  identity.SetIdentity();
  struct CASE
  {
    const char* what;
    bool targeted;
  };
  for (const CASE& c : {CASE{"point light", false}, CASE{"spot light", true}})
  {
    SCOPED_TRACE(c.what);
    GRPLIGHT light;
    light.SetParent(&holder);
    light.SetPosition(0, 2, 0);
    if (c.targeted)
      light.SetTarget(&target);
    light.PackLightData();
    light.UpdateViewSpaceData(identity);
    const GRPMATRIX& d = *light.GetLightDataMatrix();
    EXPECT_NEAR(d.m[0], 10.0f, 1e-5f);
    EXPECT_NEAR(d.m[1], 2.0f, 1e-5f);
    EXPECT_NEAR(d.m[2], 0.0f, 1e-5f);
    // Without a target these elements hold the cone angles, so there is no position to compare.
    if (!c.targeted)
      continue;
    EXPECT_NEAR(d.m[8], 10.0f, 1e-5f);
    EXPECT_NEAR(d.m[9], 0.0f, 1e-5f);
    EXPECT_NEAR(d.m[10], -4.0f, 1e-5f);
  }
}

TEST(GrpLight, CopyFrom)
{
  GRPLIGHT light;
  EXPECT_FALSE(light.CopyFrom(nullptr));

  GRPLIGHT source;
  GRPNODE target;
  source.SetType(GRPLIGHT_TYPE_DIRECTIONAL);
  source.SetTarget(&target);
  source.SetIntensity(40.0f);
  source.SetMultiplier(2.0f);
  source.SetDiffuseColor(GRPCOLOR(0.2f, 0.3f, 0.4f, 1.0f));
  EXPECT_TRUE(light.CopyFrom(&source));
  EXPECT_EQ(light.GetType(), GRPLIGHT_TYPE_DIRECTIONAL);
  EXPECT_EQ(light.GetTargetMode(), GRPCAMERA_TARGETMODE_TARGET);
  EXPECT_EQ(light.GetTarget(), &target);
  // Both lights point at the same target, but the target itself refers back to one node, which
  // after the copy is the new light.
  EXPECT_EQ(target.GetAttachedTo(), static_cast<GRPNODE*>(&light));
  EXPECT_EQ(light.GetViewport()->GetProjectionType(), (int)GRPVIEWPORT::PROJECTION_ORTHOGRAPHIC);
  // 40 / 100 * 2 = 0.8, so the multiplier was copied along with the intensity.
  EXPECT_FLOAT_EQ(light.GetEffectiveIntensity(), 0.8f);
  EXPECT_FLOAT_EQ(light.GetDiffuseColor().GetGreen(), 0.3f);
  // Cuts the target's tie to the light before the locals are destroyed.
  target.Detach();
}

TEST(GrpLight, CopyOfASpotKeepsItsCone)
{
  GRPLIGHT source;
  source.SetType(GRPLIGHT_TYPE_SPOT);
  source.SetInnerAngle(20.0f);
  source.SetOuterAngle(30.0f);
  GRPLIGHT copy;
  ASSERT_TRUE(copy.CopyFrom(&source));
  EXPECT_EQ(copy.GetType(), GRPLIGHT_TYPE_SPOT);
  EXPECT_EQ(copy.GetInnerAngle(), 20.0f);
  EXPECT_EQ(copy.GetOuterAngle(), 30.0f);
  // No target was set, so packing leaves the copied angles in elements 8 and 9.
  copy.PackLightData();
  EXPECT_EQ(copy.GetLightDataMatrix()->m[8], 20.0f);
  EXPECT_EQ(copy.GetLightDataMatrix()->m[9], 30.0f);
}
