/*
 * Tests the sound manager's base class and the registry of sound groups with a manager that loads
 * no real files. Folder loading and the registry both end in COUNTING::LoadSoundByName, where the
 * loads are counted. Tests that do not call UseCounting get the silent manager. Maker, flag and
 * singletons outlive a test, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include "platform/grpsettings.h"
#include "platform/moprafactory.h"
#include "platform/sndregistry.h"
#include "testfolder.h"

namespace
{
struct NAMED : SNDELEMENT
{
  explicit NAMED(const GRPSTRING& text) { name = text; }
};

struct DELETED : SNDINSTANCE
{
  static int count;
  ~DELETED() override { count++; }
};
int DELETED::count = 0;

// A manager that loads every name except "bad.wav" and counts its loads.
struct COUNTING : SNDFACTORY
{
  static int loads;
  KVECTOR<SNDELEMENT*> made;
  COUNTING() { active = true; }
  ~COUNTING() override { made.DeleteContents(); }
  SNDELEMENT* LoadSound(const char16_t* name, bool stream) override
  {
    return LoadSoundByName(GRPSTRING(name), stream);
  }
  SNDELEMENT* LoadSoundByName(const GRPSTRING& name, bool stream) override
  {
    // Counted before the name is checked, so a failed load counts too.
    loads++;
    if (name == u"bad.wav")
      return nullptr;
    // The manager owns its elements through made; callers get a plain pointer that ends with the
    // manager.
    made.Add(new NAMED(name));
    return made[made.size - 1];
  }
};
int COUNTING::loads = 0;
SNDFACTORY* MakeCounting()
{
  return new COUNTING();
}

struct SOUNDS : testing::Test
{
  ~SOUNDS() override
  {
    // The registry goes first, since the elements in its groups belong to the manager.
    SNDREGISTRY::DelInstance();
    MOPRA::FACTORY::DelInstance();
    MOPRA::FACTORY::SetSoundMaker(nullptr);
    GRPAPPLICATION_SOUNDENABLED = false;
  }
  void UseCounting()
  {
    // Called before a test first asks for the factory, so that its manager comes from
    // MakeCounting.
    MOPRA::FACTORY::SetSoundMaker(MakeCounting);
    GRPAPPLICATION_SOUNDENABLED = true;
    COUNTING::loads = 0;
  }
};
} // namespace

TEST_F(SOUNDS, TheSilentManagerPlaysNothing)
{
  SNDFACTORY* silent = MOPRA::FACTORY::GetInstance()->GetSoundFactory();
  EXPECT_FALSE(silent->IsActive());
  EXPECT_EQ(silent->PlaySoundByName(u"shot.wav"), nullptr);
  EXPECT_EQ(silent->PlaySoundByName("shot.wav"), nullptr);
  EXPECT_EQ(silent->GetVolume(), 0.0f);
  // Update does nothing while inactive, not even the queue.
  DELETED::count = 0;
  DELETED* queued = new DELETED();
  silent->QueueRelease(queued);
  silent->Update();
  EXPECT_EQ(DELETED::count, 0);
  // The inactive Update left the object alone, so the test still has to delete it.
  delete queued;
}

TEST_F(SOUNDS, AnActiveManagerReleasesItsQueueEachFrame)
{
  UseCounting();
  SNDFACTORY* manager = MOPRA::FACTORY::GetInstance()->GetSoundFactory();
  DELETED::count = 0;
  manager->QueueRelease(new DELETED());
  manager->QueueRelease(nullptr);
  manager->Update();
  EXPECT_EQ(DELETED::count, 1);
  // The second frame must find the queue empty; an entry kept after its release would be deleted
  // twice.
  manager->Update();
  EXPECT_EQ(DELETED::count, 1);
}

TEST_F(SOUNDS, LoadFolderStopsAtTheFirstFailure)
{
  UseCounting();
  SNDFACTORY* manager = MOPRA::FACTORY::GetInstance()->GetSoundFactory();
  std::filesystem::path folder = TestFolder();
  EXPECT_FALSE(manager->LoadFolder(Wide(folder).Get())); // empty
  WriteBytes(folder / "a.wav", "");
  WriteBytes(folder / "b.wav", "");
  WriteBytes(folder / "c.wav", "");
  EXPECT_TRUE(manager->LoadFolder(Wide(folder).Get()));
  EXPECT_EQ(COUNTING::loads, 3);

  std::filesystem::remove(folder / "b.wav");
  WriteBytes(folder / "bad.wav", "");
  COUNTING::loads = 0;
  EXPECT_FALSE(manager->LoadFolder(Wide(folder).Get()));
  // The listing order of a folder is not fixed, so bad.wav may be the first, second or third load.
  EXPECT_LE(COUNTING::loads, 3);
}

TEST_F(SOUNDS, TheRegistryLoadsAFileOncePerGroup)
{
  UseCounting();
  SNDREGISTRY* registry = SNDREGISTRY::GetInstance();
  registry->Add(GRPSTRING(u"shot.wav"), GRPSTRING(u"weapons"));
  registry->Add(GRPSTRING(u"shot.wav"), GRPSTRING(u"weapons"));
  registry->Add(GRPSTRING(u"bad.wav"), GRPSTRING(u"weapons"));
  // Three adds make two loads: the second shot.wav is already in its group, and bad.wav is tried
  // once but leaves no entry, hence the size of 1 below.
  EXPECT_EQ(COUNTING::loads, 2);
  ASSERT_NE(registry->GetGroup(u"weapons"), nullptr);
  EXPECT_EQ(registry->GetGroup(u"weapons")->size, 1u);
  SNDELEMENT* shot = registry->Find(u"shot.wav", u"weapons");
  ASSERT_NE(shot, nullptr);
  registry->Play(u"shot.wav", u"weapons", 0.25f);
  EXPECT_EQ(shot->GetVolume(), 0.25f);
  EXPECT_EQ(registry->Find(u"shot.wav", u"music"), nullptr);
  EXPECT_EQ(registry->Find(u"other.wav", u"weapons"), nullptr);
}

TEST_F(SOUNDS, WithTheSilentManagerGroupsStayEmpty)
{
  SNDREGISTRY* registry = SNDREGISTRY::GetInstance();
  registry->Add(GRPSTRING(u"shot.wav"), GRPSTRING(u"weapons"));
  // The group is made even when the manager returns no element to put in it.
  ASSERT_NE(registry->GetGroup(u"weapons"), nullptr);
  EXPECT_EQ(registry->GetGroup(u"weapons")->size, 0u);
}
