/*
 * Checks a material's attribute record, its list of texture layers and its animation channels. The
 * record keeps a changed flag: certain setters raise it, and Update packs the values into a
 * sixteen-element matrix and clears it. Layers are found by type, which need not be unique, and
 * the first of a type wins. Materials refer to textures without owning them, so the last test
 * deletes the two in both orders.
 */
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grpmaterial.h"
#include "graphics/grptexture.h"

namespace
{
// The record is not const because Update rebuilds the matrix and clears the changed flag. The
// array parameter is only a pointer, so the caller must supply all sixteen values.
void ExpectData(GRPMATERIALATTRIBUTES& a, const float expected[16])
{
  a.Update();
  for (int i = 0; i < 16; i++)
    EXPECT_NEAR(a.GetDataMatrix().m[i], expected[i], 1e-6f) << "element " << i;
}
} // namespace

TEST(GRPMATERIAL, NewMaterialPacksItsDefaults)
{
  GRPMATERIAL material;
  EXPECT_EQ(material.GetType(), 17);
  EXPECT_TRUE(*material.GetShadingModel() == u"lambert");
  EXPECT_TRUE(material.GetAttributes()->IsChanged());
  // The factor fits (element 12 + 2) / 2 pi: element 12 is 1 here, giving 3 / 2 pi, about 0.477.
  // In the fresh record of the next test it is 0, giving 2 / 2 pi, about 0.318.
  const float c = 3.0f / 6.2831855f;
  const float expected[16] = {1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, c, 1};
  ExpectData(*material.GetAttributes(), expected);
  EXPECT_FALSE(material.GetAttributes()->IsChanged());
}

TEST(GRPMATERIAL, FreshRecordPacksWhiteSpecular)
{
  GRPMATERIALATTRIBUTES a;
  a.SetDiffuseColor(GRPCOLOR(-0.5f, 0.25f, 2.0f, 0.5f));
  const float c = 2.0f / 6.2831855f;
  // Negative red is raised to 0, while green 0.25 and the 2.0 above one pass unchanged. The white
  // specular colour is packed already multiplied by c.
  const float expected[16] = {0, 0.25f, 2, 0.5f, c, c, c, 1, 0, 0, 0, 1, 0, 1, c, 1};
  ExpectData(a, expected);
}

TEST(GRPMATERIAL, SettersMarkTheRecordChanged)
{
  GRPMATERIALATTRIBUTES a;
  a.Update();
  a.SetDiffuseFactor(0.5f); // re-multiplied at every upload instead
  EXPECT_FALSE(a.IsChanged());
  a.SetReflectivity(0.5f);
  EXPECT_FALSE(a.IsChanged());
  a.SetBumpFactor(2.0f);
  EXPECT_TRUE(a.IsChanged());
  GRPMATERIALATTRIBUTES copy;
  // Clears the copy's own flag first, so that the flag seen below comes from CopyFrom.
  copy.Update();
  copy.CopyFrom(a);
  EXPECT_TRUE(copy.IsChanged());
  EXPECT_FLOAT_EQ(copy.GetBumpFactor(), 2.0f);
  EXPECT_FLOAT_EQ(copy.GetDiffuseFactor(), 0.5f);
}

TEST(GRPMATERIAL, LayersAndTheirTypes)
{
  GRPTEXTURE a, b, c, d;
  GRPMATERIAL material;
  EXPECT_TRUE(material.AddTexture(&a));
  EXPECT_TRUE(material.AddTexture(&b));
  EXPECT_TRUE(material.AddTexture(&c)); // the third texture is layer 2
  EXPECT_EQ(material.GetLayerTypes()->data[2], 2u);
  EXPECT_TRUE(material.AddLayer(2, &d)); // a second layer of type 2
  EXPECT_EQ(material.GetLayer(2), &c);
  // Only the first layer of type 2 changes from c to a; d keeps its place at index 3 of the list.
  material.SetLayer(2, &a); // replaces the first one
  EXPECT_EQ(material.GetLayer(2), &a);
  EXPECT_EQ(material.GetLayerTextures()->data[3], &d);
  // No layer has type 10 yet, so SetLayer adds one instead of replacing.
  material.SetLayer(10, &d);
  EXPECT_EQ(material.GetLayer(10), &d);
  EXPECT_EQ(material.GetLayer(7), nullptr);
}

TEST(GRPMATERIAL, ChannelSetter)
{
  struct CASE
  {
    // Component 7 on channel 5 matches no colour part: it is accepted and marks the record
    // changed, but red stays 1 below. Channels 14 and 4 are refused and must leave the flag down.
    unsigned channel, component;
    bool answer;
  } cases[] = {{5, 16, true}, {5, 7, true}, {7, 2, true}, {8, 18, true}, {9, 4, true}, {6, 0, true},
               {10, 0, true}, {11, 0, true}, {12, 0, true}, {13, 0, true}, {14, 0, false}, {4, 0, false}};
  GRPMATERIAL material;
  for (const CASE& c : cases)
  {
    // Clears the flag left by the case before; otherwise a refused channel would seem to have
    // changed the record.
    material.GetAttributes()->Update();
    EXPECT_EQ(material.SetAnimatedValue(nullptr, c.channel, c.component, 0.25, 0.0), c.answer) << c.channel;
    EXPECT_EQ(material.GetAttributes()->IsChanged(), c.answer) << c.channel;
  }
  GRPMATERIALATTRIBUTES* a = material.GetAttributes();
  EXPECT_FLOAT_EQ(a->GetDiffuseColor()->GetGreen(), 0.25f);
  EXPECT_FLOAT_EQ(a->GetDiffuseColor()->GetRed(), 1.0f);
  EXPECT_FLOAT_EQ(a->GetSpecularColor()->GetRed(), 0.25f);
  EXPECT_FLOAT_EQ(a->GetEmissiveColor()->GetAlpha(), 0.25f);
  EXPECT_FLOAT_EQ(a->GetAmbientColor()->GetBlue(), 0.25f);
  EXPECT_FLOAT_EQ(a->GetOpacity(), 0.25f);
  EXPECT_FLOAT_EQ(a->GetShininessExponent(), 0.25f);
}

TEST(GRPMATERIAL, FramesAndFinishedAnimations)
{
  GRPMATERIAL empty;
  EXPECT_FALSE(empty.IsAnimationFinished());
  EXPECT_TRUE(empty.Select());
  EXPECT_EQ(GRPMATERIAL::GetCurrentBinding(), &empty);

  GRPTEXTURE still, moving;
  moving.SetUploaded(true);
  // Made-up texture names standing for three frames; no GL texture is created for them.
  for (unsigned n : {1u, 2u, 3u})
    moving.GetGLTextures()->Add(n);
  GRPMATERIAL material;
  material.AddTexture(&still);
  material.AddTexture(&moving);
  material.SetLayerFrame(1.5f, false);
  EXPECT_FALSE(material.IsAnimationFinished());
  // Frame 2.5 lies in the last of three frames, index 2, which counts as finished; 1.5 does not.
  // The first answer of true uses the event up, so asking again gives false.
  material.SetLayerFrame(2.5f, false);
  EXPECT_TRUE(material.IsAnimationFinished());
  EXPECT_FALSE(material.IsAnimationFinished());
  // Empties the list so that the made-up names are gone before the texture is destroyed.
  moving.GetGLTextures()->size = 0;
}

// Materials that took many textures in turn, some two layers of one: a
// texture that goes empties exactly the layers holding it, in either
// order of deletion, whatever the materials held before.
TEST(GrpMaterial, ATextureGoingEmptiesTheLayersHoldingItOnly)
{
  for (bool texturesFirst : {true, false})
  {
    std::vector<GRPTEXTURE*> textures;
    for (int i = 0; i < 40; i++)
      textures.push_back(new GRPTEXTURE());
    std::vector<GRPMATERIAL*> materials;
    for (int m = 0; m < 5; m++)
    {
      materials.push_back(new GRPMATERIAL());
      materials.back()->AddLayer(GRPMATERIAL_LAYER_DIFFUSE, textures[0]);
      materials.back()->AddLayer(GRPMATERIAL_LAYER_SPECULAR, nullptr);
      // Every texture held a while; the last (m + 30) stays, twice.
      for (int i = 0; i <= m + 30; i++)
        materials.back()->SetLayer(GRPMATERIAL_LAYER_DIFFUSE, textures[i]);
      materials.back()->SetLayer(GRPMATERIAL_LAYER_SPECULAR, textures[m + 30]);
    }
    // Deletes the even textures while the materials still refer to them. Of the held ones, 30 to
    // 34, that takes 30, 32 and 34.
    if (texturesFirst)
      for (int i = 0; i < 40; i += 2)
      {
        delete textures[i];
        // The null serves as the expected layer for materials 0, 2 and 4, and makes the final
        // delete of this entry do nothing.
        textures[i] = nullptr;
      }
    for (int m = 0; m < 5; m++)
    {
      GRPTEXTURE* held = textures[m + 30];
      EXPECT_EQ(materials[m]->GetLayer(GRPMATERIAL_LAYER_DIFFUSE), held) << m;
      EXPECT_EQ(materials[m]->GetLayer(GRPMATERIAL_LAYER_SPECULAR), held) << m;
    }
    // The materials go first here, and the textures they held must still be there to delete
    // afterwards.
    for (GRPMATERIAL* material : materials)
      delete material;
    for (GRPTEXTURE* texture : textures)
      delete texture;
  }
}
