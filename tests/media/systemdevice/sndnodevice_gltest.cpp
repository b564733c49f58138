// The sound manager when the system's device cannot be opened: OpenAL Soft
// is given a driver that does not exist.
#include <gtest/gtest.h>

#include "media/openal/sndopenal.h"
#include "tests/media/wavesound.h"
#include "tests/support/logcapture.h"

TEST_F(WAVESOUND, WithoutADeviceOneLineAndEveryPlayIsNull)
{
  LOGCAPTURE log;
  Start(true, "nosuchdriver");
  MakeTone("tone.wav", 440, 0.2);
  EXPECT_FALSE(manager->IsActive());
  ASSERT_EQ(log.GetLines().size(), 1u);
  EXPECT_EQ(log.GetLines()[0].source, "SNDOPENAL::Init");
  EXPECT_EQ(log.GetLines()[0].message, "4 Unable to Initialize sound : ALC_INVALID_VALUE");
  EXPECT_EQ(BackEnd()->GetPoolSize(), 0);
  EXPECT_EQ(manager->PlaySoundByName(u"tone.wav"), nullptr);
  EXPECT_EQ(manager->PlaySoundByName("tone.wav"), nullptr);
  EXPECT_FALSE(manager->IsAnyPlaying());
}
