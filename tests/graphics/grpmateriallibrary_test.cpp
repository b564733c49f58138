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
  // One material created per name, in order.
  void List(const char16_t* const* names, int count, GRPMATERIAL** listed)
  {
    for (int i = 0; i < count; i++)
      listed[i] = library->CreateMaterial(names[i]);
  }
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

// The earliest listed material of a name is the one found, whatever was
// renamed or taken out before: a table of steps over four materials listed
// a, b, c, d, each step followed by the expected answer for a name (the
// index into the four, -1 for none).
TEST_F(LIBRARY, TheEarliestOfANameThroughRenamesAndRemovals)
{
  GRPMATERIAL* listed[4];
  const char16_t* names[4] = {u"x", u"y", u"x", u"y"};
  List(names, 4, listed);
  enum ACTION
  {
    NONE,
    RENAME,
    RENAME_IN_PLACE,
    REMOVE
  };
  const struct
  {
    ACTION action;
    int which;
    const char16_t* name;
    const char16_t* sought;
    int expected;
  } steps[] = {
      {NONE, 0, nullptr, u"x", 0},         {NONE, 0, nullptr, u"y", 1},
      {RENAME, 3, u"x", u"x", 0},          // a later one renamed into the name
      {RENAME, 0, u"z", u"x", 2},          // the first renamed away: c, then d
      {RENAME, 1, u"x", u"x", 1},          // b, listed before c, comes first again
      {REMOVE, 1, nullptr, u"x", 2},       {NONE, 0, nullptr, u"y", -1},
      {RENAME, 0, u"x", u"x", 0},          // a back under its old name, first again
      {RENAME_IN_PLACE, 0, u"w", u"x", 2}, // changed without SetName
      {NONE, 0, nullptr, u"w", 0},         {REMOVE, 2, nullptr, u"x", 3},
      {REMOVE, 3, nullptr, u"x", -1},
  };
  int step = 0;
  for (const auto& s : steps)
  {
    if (s.action == RENAME)
      listed[s.which]->SetName(s.name);
    else if (s.action == RENAME_IN_PLACE)
      listed[s.which]->GetName()->Set(s.name);
    else if (s.action == REMOVE)
    {
      EXPECT_TRUE(library->RemoveMaterial(listed[s.which])) << "step " << step;
    }
    GRPMATERIAL* expected = s.expected < 0 ? nullptr : listed[s.expected];
    EXPECT_EQ(library->FindMaterial(s.sought), expected) << "step " << step;
    EXPECT_EQ(library->SelectMaterial(s.sought), expected) << "step " << step;
    step++;
  }
  for (int i = 1; i < 4; i++)
    delete listed[i]; // taken out: the caller owns them
  library->DeleteAll();
  EXPECT_EQ(library->FindMaterial(u"w"), nullptr);
}

// Materials of one name from two files, and from one file twice: each file
// answers with its earliest, also after that one is taken out or renamed.
TEST_F(LIBRARY, MaterialsOfOneNameFromTwoFiles)
{
  GRPMATERIAL* made[3];
  const char16_t* files[3] = {u"a.mtl", u"b.mtl", u"a.mtl"};
  for (int i = 0; i < 3; i++)
  {
    made[i] = new GRPMATERIAL();
    made[i]->SetName(u"Material");
    ASSERT_TRUE(library->AddMaterial(made[i], files[i]));
  }
  EXPECT_EQ(library->FindMaterial(u"Material", u"a.mtl"), made[0]);
  EXPECT_EQ(library->FindMaterial(u"Material", u"b.mtl"), made[1]);
  made[0]->SetName(u"Renamed");
  EXPECT_EQ(library->FindMaterial(u"Material", u"a.mtl"), made[2]);
  EXPECT_EQ(library->FindMaterial(u"Renamed", u"a.mtl"), made[0]);
  EXPECT_EQ(library->FindMaterial(u"Renamed", u"b.mtl"), nullptr);
  made[0]->SetName(u"Material");
  EXPECT_EQ(library->FindMaterial(u"Material", u"a.mtl"), made[0]);
  EXPECT_TRUE(library->RemoveMaterial(made[0]));
  EXPECT_EQ(library->FindMaterial(u"Material", u"a.mtl"), made[2]);
  EXPECT_TRUE(library->HasMaterialsFrom(u"a.mtl"));
  EXPECT_TRUE(library->RemoveMaterial(made[2]));
  EXPECT_FALSE(library->HasMaterialsFrom(u"a.mtl"));
  EXPECT_EQ(library->FindMaterial(u"Material", u"a.mtl"), nullptr);
  EXPECT_EQ(library->FindMaterial(u"Material"), made[1]);
  delete made[0];
  delete made[2];
}

// A texture listed twice is found until both entries are taken out; a
// texture renamed is found by its new name only.
TEST_F(LIBRARY, TexturesListedTwiceAndRenamed)
{
  GRPTEXTURE* first = library->CreateTexture(u"t");
  GRPTEXTURE* second = library->CreateTexture(u"t");
  library->AddTexture(first);
  EXPECT_EQ(library->FindTexture(u"t"), first);
  first->SetName(u"u");
  EXPECT_EQ(library->FindTexture(u"t"), second);
  EXPECT_EQ(library->FindTexture(u"u"), first);
  EXPECT_TRUE(library->RemoveTexture(first));
  EXPECT_EQ(library->FindTexture(u"u"), nullptr);
  EXPECT_EQ(library->GetTextures()->objects.size, 1u);
  first->SetName(u"t");
  EXPECT_EQ(library->FindTexture(u"t"), second);
  delete first;
}

// Names changed in place (through GetName, which the library never copies)
// are the names the look-ups see, as a scan of the list in order gives
// them: each step changes one material's name, then looks a name up
// (expected: the index of the material found, -1 for none).
TEST_F(LIBRARY, NamesChangedInPlaceAreTheNamesLookedUp)
{
  const char16_t* names[] = {u"x", u"a", u"b", u"p", u"e"};
  GRPMATERIAL* listed[5];
  List(names, 5, listed);
  enum HOW
  {
    NONE,
    SET,
    ADD,
    ASSIGN,
    SETNAME
  };
  const struct
  {
    HOW how;
    int which;
    const char16_t* text;
    const char16_t* sought;
    int expected;
  } steps[] = {
      {SET, 0, u"y", u"y", 0},        {NONE, 0, nullptr, u"x", -1}, // x -> y: the new name only
      {SET, 1, u"b", u"b", 1},                                      // a -> b: a is listed before b
      {SET, 3, u"q", u"p", -1},       {NONE, 0, nullptr, u"q", 3},  // the old name first, then the new
      {SET, 4, u"f", u"f", 4},        {SET, 4, u"g", u"f", -1},     // changed twice, looked up between
      {NONE, 0, nullptr, u"g", 4},    {SET, 0, u"h", u"y", -1},     // twice, nothing looked up between
      {SET, 0, u"i", u"h", -1},       {NONE, 0, nullptr, u"i", 0},
      {ADD, 2, u"2", u"b2", 2},       {NONE, 0, nullptr, u"b", 1},  // appended to
      {ASSIGN, 2, u"b", u"b", 1},     {SETNAME, 1, u"c", u"b", 2},  // assigned; SetName as before
      {ASSIGN, 3, u"c", u"c", 1},
  };
  int step = 0;
  for (const auto& s : steps)
  {
    GRPSTRING* name = listed[s.which]->GetName();
    if (s.how == SET)
      name->Set(s.text);
    else if (s.how == ADD)
      name->Add(s.text);
    else if (s.how == ASSIGN)
      *name = s.text;
    else if (s.how == SETNAME)
      listed[s.which]->SetName(s.text);
    GRPMATERIAL* expected = s.expected < 0 ? nullptr : listed[s.expected];
    EXPECT_EQ(library->FindMaterial(s.sought), expected) << "step " << step;
    EXPECT_EQ(library->SelectMaterial(s.sought), expected) << "step " << step;
    step++;
  }
}

// A texture, and a material read from a file, changed in place.
TEST_F(LIBRARY, TexturesAndMaterialsOfAFileChangedInPlace)
{
  GRPTEXTURE* texture = library->CreateTexture(u"t");
  texture->GetName()->Set(u"u");
  EXPECT_EQ(library->FindTexture(u"u"), texture);
  EXPECT_EQ(library->FindTexture(u"t"), nullptr);
  GRPMATERIAL* read = new GRPMATERIAL();
  read->SetName(u"m");
  ASSERT_TRUE(library->AddMaterial(read, u"lib.mtl"));
  read->GetName()->Set(u"n");
  EXPECT_EQ(library->FindMaterial(u"n", u"lib.mtl"), read);
  EXPECT_EQ(library->FindMaterial(u"m", u"lib.mtl"), nullptr);
  const GRPMATERIALLIBRARY::FILEPLACES files = {{u"other.mtl", 0}, {u"lib.mtl", 1}};
  EXPECT_EQ(library->FindMaterial(u"n", files), read);
  EXPECT_EQ(library->FindMaterial(u"m", files), nullptr);
}

// One look-up over a reader's files: the first material of the name from
// the file of the lowest place, else the first of the name.
TEST_F(LIBRARY, MaterialsOfANameFromTheFirstOfSeveralFiles)
{
  GRPMATERIAL* plain = library->CreateMaterial(u"M");
  const char16_t* files[] = {u"b.mtl", u"a.mtl", u"b.mtl", u"c.mtl"};
  GRPMATERIAL* made[4];
  for (int i = 0; i < 4; i++)
  {
    made[i] = new GRPMATERIAL();
    made[i]->SetName(u"M");
    ASSERT_TRUE(library->AddMaterial(made[i], files[i]));
  }
  const struct
  {
    GRPMATERIALLIBRARY::FILEPLACES places;
    GRPMATERIAL* expected;
  } cases[] = {
      {{{u"a.mtl", 0}, {u"b.mtl", 1}}, made[1]},
      {{{u"b.mtl", 0}, {u"a.mtl", 1}}, made[0]},
      {{{u"c.mtl", 0}, {u"b.mtl", 1}}, made[3]},
      {{{u"d.mtl", 0}}, plain},
      {{}, plain},
  };
  for (const auto& c : cases)
    EXPECT_EQ(library->FindMaterial(u"M", c.places), c.expected);
  EXPECT_EQ(library->FindMaterial(u"N", cases[0].places), nullptr);
}
