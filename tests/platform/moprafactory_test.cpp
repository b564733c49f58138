/*
 * Checks how the platform factory hands out its parts: Get methods keep one object and return it
 * again, Create methods make a new one that the caller deletes. Sound and graphics back ends come
 * from registered maker functions, which outlive the factory instance. A choice once made holds
 * until DelInstance, so the tests delete the instance to have a newly set maker or switch take
 * effect.
 */
#include <gtest/gtest.h>

#include "platform/grpsettings.h"
#include "platform/moprafactory.h"

namespace
{
// Sets the active flag, so that IsActive tells this factory from the silent one.
struct LOUD : SNDFACTORY
{
  LOUD() { active = true; }
};
SNDFACTORY* MakeLoud()
{
  return new LOUD();
}

// Adds nothing to its base: only its type matters, which a dynamic_cast looks for.
struct BACKEND : GRPFACTORY
{
};
GRPFACTORY* MakeBackend()
{
  return new BACKEND();
}

struct FACTORIES : testing::Test
{
  ~FACTORIES() override
  {
    // The makers and the sound switch are not part of the instance and would carry over into later
    // tests, so they are reset as well.
    MOPRA::FACTORY::DelInstance();
    MOPRA::FACTORY::SetSoundMaker(nullptr);
    MOPRA::FACTORY::SetGraphicsMaker(nullptr);
    GRPAPPLICATION_SOUNDENABLED = false;
  }
};
} // namespace

TEST_F(FACTORIES, ServicesAreKeptAndCreatorsMakeNewOnes)
{
  MOPRA::FACTORY* platform = MOPRA::FACTORY::GetInstance();
  EXPECT_EQ(MOPRA::FACTORY::GetInstance(), platform);
  KSYSTEM* system = platform->GetSystem();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(platform->GetSystem(), system);
  KSYSTEM* mine = platform->CreateSystem();
  KSYSTEM* other = platform->CreateSystem();
  EXPECT_NE(mine, other);
  EXPECT_NE(mine, system);
  delete mine;
  delete other;
  ASSERT_NE(platform->GetGraphicsFactory(), nullptr);
  EXPECT_EQ(platform->GetGraphicsFactory()->GetDPI(), 96.0f);
  EXPECT_EQ(platform->GetVideoFactory(), nullptr); // none registered
}

TEST_F(FACTORIES, AfterDelInstanceANewFactoryStartsEmpty)
{
  MOPRA::FACTORY::GetInstance()->GetSystem();
  MOPRA::FACTORY::DelInstance();
  MOPRA::FACTORY* fresh = MOPRA::FACTORY::GetInstance();
  ASSERT_NE(fresh, nullptr);
  // A new system object, not the deleted one: usable.
  EXPECT_EQ(fresh->GetSystem()->Sleep(0), 0);
}

TEST_F(FACTORIES, WithoutAGraphicsBackEndTheGraphicsFactoryMakesFilesOnly)
{
  GRPFACTORY* plain = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  ASSERT_NE(plain, nullptr);
  GRPFILE* file = plain->CreateFile();
  GRPDIR* dir = plain->CreateDir();
  EXPECT_NE(file, nullptr);
  EXPECT_NE(dir, nullptr);
  delete file;
  delete dir;
  // Null is the regular answer for whatever needs a back end, so callers must check for it.
  EXPECT_EQ(plain->CreateScreen(), nullptr);
  EXPECT_EQ(plain->CreateContext(), nullptr);
  EXPECT_EQ(plain->CreateMesh(), nullptr);
  EXPECT_EQ(plain->CreateElement(), nullptr);
  EXPECT_EQ(plain->CreateAnimationPlayer(), nullptr);
  // A registered back end is made by the next platform factory.
  MOPRA::FACTORY::SetGraphicsMaker(MakeBackend);
  MOPRA::FACTORY::DelInstance();
  EXPECT_NE(dynamic_cast<BACKEND*>(MOPRA::FACTORY::GetInstance()->GetGraphicsFactory()), nullptr);
}

TEST_F(FACTORIES, TheSoundManagerIsChosenOnceBySwitch)
{
  MOPRA::FACTORY::SetSoundMaker(MakeLoud);
  // Asked for before the settings are read: silent for the whole run.
  MOPRA::FACTORY* platform = MOPRA::FACTORY::GetInstance();
  SNDFACTORY* first = platform->GetSoundFactory();
  EXPECT_FALSE(first->IsActive());
  GRPAPPLICATION_SOUNDENABLED = true;
  // Turning the switch on after the first request changes nothing: the silent factory is already
  // kept.
  EXPECT_EQ(platform->GetSoundFactory(), first);
  // The next run chooses anew.
  MOPRA::FACTORY::DelInstance();
  // The maker was set before DelInstance and is still registered; only the kept choice is gone.
  EXPECT_TRUE(MOPRA::FACTORY::GetInstance()->GetSoundFactory()->IsActive());
  // Without an OpenAL manager the switch still gives the silent one.
  MOPRA::FACTORY::DelInstance();
  MOPRA::FACTORY::SetSoundMaker(nullptr);
  EXPECT_FALSE(MOPRA::FACTORY::GetInstance()->GetSoundFactory()->IsActive());
}

TEST_F(FACTORIES, ObjectsComeFromThePlatformClasses)
{
  MOPRA::FACTORY* platform = MOPRA::FACTORY::GetInstance();
  GRPFILE* file = platform->CreateFile();
  GRPDIR* dir = platform->CreateDir();
  KMUTEX* mutex = platform->CreateMutex();
  MOPRA::TIMER* timer = platform->CreateTimer();
  GRPFILE* graphicsFile = platform->GetGraphicsFactory()->CreateFile();
  EXPECT_TRUE(file && dir && mutex && timer && graphicsFile);
  // Dereferencing makes typeid compare the classes of the objects themselves, not the declared
  // pointer type, so both factories must make the same class of file.
  EXPECT_EQ(typeid(*file), typeid(*graphicsFile));
  delete file;
  delete dir;
  delete mutex;
  delete timer;
  delete graphicsFile;
}
