#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grptexture.h"

namespace
{
class LIBRARY : public ::testing::Test
{
protected:
  void SetUp() override
  {
    library = GRPMATERIALLIBRARY::GetInstance();
    std::string folder = std::string(MOPRA_TEST_DATA) + "/";
    library->SetPath(GRPSTRING(folder).Get());
  }
  void TearDown() override { GRPMATERIALLIBRARY::DelInstance(); }
  GRPMATERIALLIBRARY* library = nullptr;
};
} // namespace

TEST_F(LIBRARY, LoadMaterialLoadsOnceAndSharesTextures)
{
  EXPECT_EQ(library->LoadMaterial(u"a.png"), 1);
  EXPECT_EQ(library->LoadMaterial(u"a.png"), 2);
  EXPECT_EQ(library->GetTextures()->objects.size, 1u);
  EXPECT_EQ(library->LoadMaterial(u"a.png", u"m2"), 2);
  EXPECT_EQ(library->GetTextures()->objects.size, 1u);
  GRPMATERIAL* first = library->FindMaterial(u"a.png");
  GRPMATERIAL* second = library->FindMaterial(u"m2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetLayer(0), second->GetLayer(0));
  GRPTEXTURE* texture = first->GetLayer(0);
  EXPECT_EQ(texture->GetWidth(), 2.0f);
  EXPECT_EQ(texture->GetBytesPerPixel(), 4);
  // The picture's top row (red) is the last row of the frame.
  EXPECT_EQ(texture->GetFramePixels(0)[8], 255);
  EXPECT_EQ(texture->GetFramePixels(0)[9], 0);
}

TEST_F(LIBRARY, MissingFileGivesAMagentaPlaceholder)
{
  GRPTEXTURE* texture = library->LoadTexture(u"wanted", u"missing.png");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(library->FindTexture(u"wanted"), texture);
  EXPECT_TRUE(*texture->GetFileName() == u"missing.png");
  EXPECT_EQ(texture->GetWidth(), 32.0f);
  EXPECT_EQ(texture->GetHeight(), 32.0f);
  const uint8_t* p = texture->GetFramePixels(0);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[3], 255);
}

TEST_F(LIBRARY, LookupsFindTheEarliestAndFollowRenames)
{
  GRPMATERIAL* one = library->CreateMaterial(u"twin");
  GRPMATERIAL* two = library->CreateMaterial(u"twin");
  EXPECT_NE(one, two);
  EXPECT_EQ(library->FindMaterial(u"twin"), one);
  EXPECT_EQ(library->SelectMaterial(u"nobody"), nullptr);
  GRPTEXTURE* texture = library->CreateTexture(u"before");
  texture->SetName(u"after");
  EXPECT_EQ(library->FindTexture(u"before"), nullptr);
  EXPECT_EQ(library->FindTexture(u"after"), texture);
  EXPECT_TRUE(library->RemoveMaterial(u"twin"));
  EXPECT_EQ(library->FindMaterial(u"twin"), two);
  delete one; // taken out: the caller owns it
  GRPMATERIALLIBRARY::DelInstance();
  GRPMATERIALLIBRARY* fresh = GRPMATERIALLIBRARY::GetInstance();
  EXPECT_EQ(fresh->GetMaterials()->objects.size, 0u);
  EXPECT_EQ(fresh->GetPath()->GetSize(), 0u);
  library = fresh;
}

// Materials read from files: each file keeps its own of a name; the name
// alone still finds the earliest.
TEST_F(LIBRARY, MaterialsOfAFileAreFoundWithTheirFile)
{
  GRPMATERIAL* plain = library->CreateMaterial(u"Material");
  GRPMATERIAL* left = new GRPMATERIAL();
  left->SetName(u"Material");
  GRPMATERIAL* right = new GRPMATERIAL();
  right->SetName(u"Material");
  EXPECT_FALSE(library->HasMaterialsFrom(u"left.mtl"));
  ASSERT_TRUE(library->AddMaterial(left, u"left.mtl"));
  ASSERT_TRUE(library->AddMaterial(right, u"right.mtl"));
  EXPECT_TRUE(library->HasMaterialsFrom(u"left.mtl"));
  EXPECT_FALSE(library->HasMaterialsFrom(u"other.mtl"));
  EXPECT_EQ(library->FindMaterial(u"Material", u"left.mtl"), left);
  EXPECT_EQ(library->FindMaterial(u"Material", u"right.mtl"), right);
  EXPECT_EQ(library->FindMaterial(u"Material", u"other.mtl"), nullptr);
  EXPECT_EQ(library->FindMaterial(u"Other", u"left.mtl"), nullptr);
  EXPECT_EQ(library->FindMaterial(u"Material"), plain);
  EXPECT_FALSE(library->AddMaterial(nullptr, u"left.mtl"));

  // Taken out, it is no longer found by its file either.
  EXPECT_TRUE(library->RemoveMaterial(left));
  EXPECT_FALSE(library->HasMaterialsFrom(u"left.mtl"));
  EXPECT_EQ(library->FindMaterial(u"Material", u"left.mtl"), nullptr);
  delete left;
  library->DeleteAll();
  EXPECT_FALSE(library->HasMaterialsFrom(u"right.mtl"));
}

TEST_F(LIBRARY, TexturesWrappedInMaterialsBelongToTheLibrary)
{
  // A texture made elsewhere and wrapped in a material, twice: the library
  // lists it once and deletes it once (LeakSanitizer and AddressSanitizer
  // watch this test).
  GRPTEXTURE* texture = new GRPTEXTURE();
  texture->SetName(u"Camera::DepthRenderTexture");
  GRPMATERIAL* material = library->CreateMaterialFromTexture(texture);
  ASSERT_NE(material, nullptr);
  EXPECT_TRUE(*material->GetName() == u"Camera::DepthRenderTexture");
  EXPECT_EQ(material->GetLayer(0), texture);
  library->CreateMaterialFromTexture(texture);
  library->AddTexture(texture);
  EXPECT_EQ(library->FindTexture(u"Camera::DepthRenderTexture"), texture);

  // Taken out, a texture is the caller's again.
  GRPTEXTURE* mine = library->CreateTexture(u"mine");
  EXPECT_TRUE(library->RemoveTexture(mine));
  EXPECT_EQ(library->FindTexture(u"mine"), nullptr);
  delete mine;
}

TEST_F(LIBRARY, MaterialFromLayers)
{
  const unsigned types[2] = {0, 2};
  const char16_t* files[2] = {u"a.png", u"a.png"};
  GRPMATERIAL* material = library->CreateMaterialFromLayers(u"layered", 2, types, files);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->GetLayer(0), material->GetLayer(2));
  EXPECT_EQ(library->CreateMaterialFromLayers(u"layered", 0, nullptr, nullptr), material);
}

TEST_F(LIBRARY, TheLoaderThreadAndTheMainThreadTogether)
{
  // Registrations and lookups from two threads at once.
  auto work = [this](int who) {
    for (int i = 0; i < 300; i++)
    {
      std::u16string name = u"t" + std::u16string(1, (char16_t)('a' + who)) + (char16_t)(u'0' + i % 10);
      library->CreateTexture(name.c_str());
      library->CreateMaterial(name.c_str());
      library->FindMaterial(u"t" u"a5");
      library->LoadMaterial(u"a.png");
    }
  };
  std::thread loader(work, 0);
  work(1);
  loader.join();
  EXPECT_EQ(library->GetTextures()->objects.size, 601u);
  EXPECT_EQ(library->GetMaterials()->objects.size, 601u);
}
