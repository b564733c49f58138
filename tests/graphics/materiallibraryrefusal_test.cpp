// The material library with memory running out (tests/support/refusal.h):
// each request of a public call refused in turn (both forms of new and the
// malloc family). A call does all it says or nothing, answers which, and
// lets no exception out; nothing leaks under the sanitizers.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grptexture.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusal.h"

namespace
{
const int KINDS = REFUSAL::EVERY | REFUSAL::THROWING_NEW;

// What the library says of a material: listed, found by its name, found
// with its file, and whether it has materials of the file.
struct SEEN
{
  bool listed;
  bool byName;
  bool byFile;
  bool fromFile;
  bool operator==(const SEEN& other) const
  {
    return listed == other.listed && byName == other.byName && byFile == other.byFile && fromFile == other.fromFile;
  }
};

SEEN Seen(GRPMATERIALLIBRARY* library, GRPMATERIAL* material, const char16_t* name, const char16_t* file)
{
  return {library->GetMaterials()->objects.Find(material) >= 0, library->FindMaterial(name) == material,
          file && library->FindMaterial(name, file) == material, file && library->HasMaterialsFrom(file)};
}

// A library with materials of other names and files before.
GRPMATERIALLIBRARY* Filled()
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  for (int i = 0; i < 12; i++)
  {
    GRPMATERIAL* other = new GRPMATERIAL();
    other->SetName(GRPSTRING(("other" + std::to_string(i)).c_str()).Get());
    EXPECT_TRUE(library->AddMaterial(other, i % 2 ? u"others.mtl" : nullptr));
  }
  return library;
}

// The requests the work makes with a texture (made()) on a filled library,
// which goes after it.
template <typename MADE, typename WORK>
uint64_t RequestsOnFilled(MADE made, WORK work)
{
  GRPMATERIALLIBRARY* library = Filled();
  GRPTEXTURE* texture = made(library);
  const uint64_t requests = CountRequests([&] { work(library, texture); }, KINDS);
  GRPMATERIALLIBRARY::DelInstance();
  return requests;
}
} // namespace

// A material read from a file, and one of no file, listed with each request
// refused in turn: listed, found by name and (with a file) with its file,
// and true; or none of these and false, the material still the caller's
// (deleted then, it is read by no later look-up).
TEST(MaterialLibraryRefusal, AddMaterialListsAllOrNothing)
{
  for (const char16_t* file : {u"scene.mtl", static_cast<const char16_t*>(nullptr)})
  {
    // Without a file, the call that notes none.
    auto add = [file](GRPMATERIALLIBRARY* library, GRPMATERIAL* material) {
      return file ? library->AddMaterial(material, file) : library->AddMaterial(material);
    };
    const SEEN all{true, true, file != nullptr, file != nullptr};
    const SEEN none{false, false, false, false};
    uint64_t requests = 0;
    {
      GRPMATERIALLIBRARY* library = Filled();
      GRPMATERIAL* material = new GRPMATERIAL();
      material->SetName(u"wanted");
      requests = CountRequests([&] { add(library, material); }, KINDS);
      GRPMATERIALLIBRARY::DelInstance();
    }
    ASSERT_GE(requests, 3u);
    for (uint64_t n = 1; n <= requests; n++)
    {
      SCOPED_TRACE(std::string(file ? "with a file" : "without a file") + ", request " + std::to_string(n) +
                   " of " + std::to_string(requests));
      GRPMATERIALLIBRARY* library = Filled();
      GRPMATERIAL* material = new GRPMATERIAL();
      material->SetName(u"wanted");
      bool added = false;
      EXPECT_NO_THROW(added = Refused(n, [&] { return add(library, material); }, KINDS));
      const SEEN seen = Seen(library, material, u"wanted", file);
      if (added)
        EXPECT_TRUE(seen == all);
      else
      {
        EXPECT_TRUE(seen == none);
        delete material;
        EXPECT_EQ(library->FindMaterial(u"wanted"), nullptr);
        EXPECT_EQ(library->FindMaterial(u"other3"), library->GetMaterials()->objects.data[3]);
      }
      GRPMATERIALLIBRARY::DelInstance();
    }
  }
}

// A material of a picture file with each request refused in turn: the
// material with the picture's texture as its layer, listed under its name,
// and no line; or null with one line, nothing listed half. A picture that
// cannot be read (missing, or refused its pixels) gives the magenta
// placeholder with its line, as a load never refused does.
TEST(MaterialLibraryRefusal, CreateMaterialFromFileWholeOrNull)
{
  struct CASE
  {
    const char16_t* file;
    float width;
    size_t lines; // those of the load never refused
  };
  const CASE cases[] = {{u"a.png", 2.0f, 0}, {u"missing.png", 32.0f, 1}};
  for (const CASE& c : cases)
  {
    auto library = [] {
      GRPMATERIALLIBRARY* made = GRPMATERIALLIBRARY::GetInstance();
      made->SetPath(GRPSTRING((std::string(MOPRA_TEST_DATA) + "/").c_str()).Get());
      return made;
    };
    auto made = [&](GRPMATERIAL* material, float width) {
      return material && material->GetLayer(0) && material->GetLayer(0)->GetWidth() == width &&
             library()->FindMaterial(u"wanted") == material &&
             library()->GetTextures()->objects.Find(material->GetLayer(0)) >= 0;
    };
    {
      LOGCAPTURE log;
      ASSERT_TRUE(made(library()->CreateMaterialFromFile(c.file, u"wanted"), c.width));
      ASSERT_EQ(log.GetLines().size(), c.lines);
      GRPMATERIALLIBRARY::DelInstance();
    }
    GRPMATERIALLIBRARY* counted = library();
    const uint64_t requests = CountRequests([&] { counted->CreateMaterialFromFile(c.file, u"wanted"); }, KINDS);
    GRPMATERIALLIBRARY::DelInstance();
    ASSERT_GE(requests, 10u);
    for (uint64_t n = 1; n <= requests; n++)
    {
      SCOPED_TRACE(std::string(c.lines ? "missing" : "read") + ", request " + std::to_string(n) + " of " +
                   std::to_string(requests));
      GRPMATERIALLIBRARY* held = library();
      LOGCAPTURE log;
      GRPMATERIAL* material = nullptr;
      EXPECT_NO_THROW(material = Refused(n, [&] { return held->CreateMaterialFromFile(c.file, u"wanted"); }, KINDS));
      // A picture refused its pixels gives the placeholder, with its line.
      if (material && made(material, c.width))
        EXPECT_EQ(log.GetLines().size(), c.lines);
      else if (material)
      {
        EXPECT_TRUE(made(material, 32.0f));
        EXPECT_EQ(log.GetLines().size(), 1u);
      }
      else
      {
        // The missing picture's line may come first.
        ASSERT_GE(log.GetLines().size(), 1u);
        EXPECT_LE(log.GetLines().size(), c.lines + 1);
        EXPECT_NE(log.GetLines().back().message.find("no memory"), std::string::npos)
            << log.GetLines().back().message;
        EXPECT_EQ(library()->FindMaterial(u"wanted"), nullptr);
        EXPECT_TRUE(made(library()->CreateMaterialFromFile(c.file, u"wanted"), c.width));
      }
      GRPMATERIALLIBRARY::DelInstance();
    }
  }
}

// The library made with each request refused in turn: made, or
// std::bad_alloc with nothing made (its lock neither: LeakSanitizer).
TEST(MaterialLibraryRefusal, LibraryMadeWholeOrNotAtAll)
{
  GRPMATERIALLIBRARY::DelInstance();
  const uint64_t requests = CountRequests([] { GRPMATERIALLIBRARY::GetInstance(); }, KINDS);
  GRPMATERIALLIBRARY::DelInstance();
  ASSERT_GE(requests, 2u);
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    GRPMATERIALLIBRARY* library = nullptr;
    try
    {
      library = Refused(n, [] { return GRPMATERIALLIBRARY::GetInstance(); }, KINDS);
    }
    catch (const std::bad_alloc&)
    {
    }
    if (library)
    {
      EXPECT_NE(library->GetLock(), nullptr);
    }
    // The next ask makes it.
    library = GRPMATERIALLIBRARY::GetInstance();
    ASSERT_NE(library, nullptr);
    EXPECT_NE(library->GetLock(), nullptr);
    GRPMATERIALLIBRARY::DelInstance();
  }
}

// A user's texture made into a material (a render target's, a page's
// inline picture), with each request refused in turn: the material named
// like it with the texture as its layer, both listed, and no line; or null
// with one line, neither listed and the texture deleted (LeakSanitizer),
// unless the library listed it before, where it stays.
TEST(MaterialLibraryRefusal, CreateMaterialFromTextureWholeOrNull)
{
  for (bool listedBefore : {false, true})
  {
    auto texture = [listedBefore](GRPMATERIALLIBRARY* library) {
      GRPTEXTURE* made = new GRPTEXTURE();
      made->SetName(u"rendered");
      if (listedBefore)
      {
        EXPECT_TRUE(library->AddTexture(made));
      }
      return made;
    };
    const uint64_t requests = RequestsOnFilled(texture, [](GRPMATERIALLIBRARY* library, GRPTEXTURE* given) {
      library->CreateMaterialFromTexture(given);
    });
    ASSERT_GE(requests, 5u);
    for (uint64_t n = 1; n <= requests; n++)
    {
      SCOPED_TRACE(std::string(listedBefore ? "listed before" : "the user's") + ", request " + std::to_string(n) +
                   " of " + std::to_string(requests));
      GRPMATERIALLIBRARY* library = Filled();
      GRPTEXTURE* given = texture(library);
      LOGCAPTURE log;
      GRPMATERIAL* material = nullptr;
      EXPECT_NO_THROW(material = Refused(n, [&] { return library->CreateMaterialFromTexture(given); }, KINDS));
      const bool textureListed = library->GetTextures()->objects.Find(given) >= 0;
      if (material)
      {
        EXPECT_EQ(material->GetLayer(0), given);
        EXPECT_EQ(library->FindMaterial(u"rendered"), material);
        EXPECT_TRUE(textureListed);
        EXPECT_TRUE(log.GetLines().empty());
      }
      else
      {
        EXPECT_EQ(library->FindMaterial(u"rendered"), nullptr);
        EXPECT_EQ(library->GetMaterials()->objects.size, 12u);
        EXPECT_EQ(textureListed, listedBefore);
        ASSERT_EQ(log.GetLines().size(), 1u);
        EXPECT_NE(log.GetLines()[0].message.find("no memory"), std::string::npos) << log.GetLines()[0].message;
      }
      GRPMATERIALLIBRARY::DelInstance();
    }
  }
}

// A texture handed to the library with each request refused in turn:
// listed and found by its name, and true; or false, not listed, and still
// the caller's to delete.
TEST(MaterialLibraryRefusal, AddTextureListsOrAnswersFalse)
{
  auto texture = [](GRPMATERIALLIBRARY*) {
    GRPTEXTURE* made = new GRPTEXTURE();
    made->SetName(u"handed");
    return made;
  };
  const uint64_t requests = RequestsOnFilled(
      texture, [](GRPMATERIALLIBRARY* library, GRPTEXTURE* given) { library->AddTexture(given); });
  ASSERT_GE(requests, 2u);
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    GRPMATERIALLIBRARY* library = Filled();
    GRPTEXTURE* given = texture(library);
    bool added = false;
    EXPECT_NO_THROW(added = Refused(n, [&] { return library->AddTexture(given); }, KINDS));
    EXPECT_EQ(library->GetTextures()->objects.Find(given) >= 0, added);
    EXPECT_EQ(library->FindTexture(u"handed"), added ? given : nullptr);
    if (!added)
    {
      delete given;
      EXPECT_EQ(library->FindTexture(u"handed"), nullptr);
    }
    GRPMATERIALLIBRARY::DelInstance();
  }
}

// A filled library with textures, emptied (DeleteAll) with each request
// refused in turn: every list empty, nothing thrown, and the nodes that
// showed its materials show none; the library takes new ones after.
TEST(MaterialLibraryRefusal, DeleteAllEndsWholeAtEveryRequest)
{
  uint64_t requests = 0;
  for (uint64_t n = 0; n <= requests + 1; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    GRPMATERIALLIBRARY* library = Filled();
    for (int i = 0; i < 12; i++)
    {
      GRPTEXTURE* texture = new GRPTEXTURE();
      texture->SetName(GRPSTRING(("texture" + std::to_string(i)).c_str()).Get());
      EXPECT_TRUE(library->AddTexture(texture));
    }
    std::vector<std::unique_ptr<GRPNODE>> nodes;
    for (int i = 0; i < 3; i++)
    {
      nodes.emplace_back(new GRPNODE());
      nodes.back()->SetMaterial(library->GetMaterials()->objects.data[i * 4]);
    }
    if (n == 0)
      requests = CountRequests([&] { library->DeleteAll(); }, KINDS);
    else
      EXPECT_NO_THROW(Refused(n, [&] { library->DeleteAll(); }, KINDS));
    EXPECT_EQ(library->GetMaterials()->objects.size, 0u);
    EXPECT_EQ(library->GetTextures()->objects.size, 0u);
    EXPECT_EQ(library->FindMaterial(u"other0"), nullptr);
    for (const std::unique_ptr<GRPNODE>& node : nodes)
      EXPECT_EQ(node->GetMaterial(), nullptr);
    GRPMATERIAL* again = new GRPMATERIAL();
    again->SetName(u"again");
    EXPECT_TRUE(library->AddMaterial(again));
    EXPECT_EQ(library->FindMaterial(u"again"), again);
    GRPMATERIALLIBRARY::DelInstance();
  }
}
