// The sound manager on OpenAL Soft's loopback device: the test renders the
// mix as it goes, 10 ms per frame; times are checked in samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <AL/al.h>

#include "graphics/grpprofiler.h"
#include "media/openal/sndopenal.h"
#include "media/openal/sndopenalelement.h"
#include "media/openal/sndopenalsource.h"
#include "media/sndwindowsfactory.h"
#include "platform/grpsettings.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "platform/sndinstance.h"
#include "platform/sndsource.h"
#include "tests/media/mediafixture.h"
#include "tests/media/wavesound.h"
#include "tests/support/logcapture.h"
#include "tests/support/testfolder.h"

using namespace WAVESOUNDTOOLS;

namespace
{
// Samples a run of sound may differ from its length: one frame of 10 ms.
const double SLACK = STEP;
} // namespace

TEST_F(WAVESOUND, ToneKeepsItsFrequencyAndFollowsElementTimesMasterVolume)
{
  Start();
  MakeTone("tone.wav", 440, 1.0);
  ASSERT_TRUE(manager->IsActive());
  SNDELEMENT* tone = manager->LoadSound(u"tone.wav", false);
  ASSERT_NE(tone, nullptr);
  EXPECT_EQ(tone->GetSamples(), MIX_RATE);
  ASSERT_NE(manager->PlaySound(tone), nullptr);
  Pump(1.4);

  manager->SetVolume(0.8f);
  tone->SetVolume(0.5f);
  SNDINSTANCE* quiet = manager->PlaySound(tone);
  ASSERT_NE(quiet, nullptr);
  // The voice's gain is element x master; a later master volume replaces it.
  EXPECT_NEAR(quiet->GetVolume() * manager->GetVolume(), 0.4f, 1e-5);
  Pump(1.4);
  Close();

  const MIX& mix = heard;
  std::vector<SEGMENT> tones = FindSegments(mix.left);
  ASSERT_EQ(tones.size(), 2u);
  for (const SEGMENT& segment : tones)
    EXPECT_NEAR((double)(segment.end - segment.begin), MIX_RATE, SLACK);
  // The middle of each tone, clear of any gain ramp.
  size_t skip = MIX_RATE / 5, length = MIX_RATE * 3 / 5;
  double loud = Rms(mix.left, tones[0].begin + skip, tones[0].begin + skip + length);
  double soft = Rms(mix.left, tones[1].begin + skip, tones[1].begin + skip + length);
  EXPECT_GT(loud, 1000.0);
  EXPECT_NEAR(soft / loud, 0.4, 0.4 * 0.05);
  EXPECT_NEAR(ZeroCrossingFrequency(mix.left, tones[0].begin + skip, tones[0].begin + skip + length), 440.0, 4.0);
  double start = (double)(tones[0].begin + skip) / MIX_RATE;
  EXPECT_NEAR(SoxFrequency(WriteHeard(), start, 0.5), 440.0, 10.0);
}

TEST_F(WAVESOUND, AStoppedSoundLeavesSilence)
{
  Start();
  MakeTone("long.wav", 300, 3.0);
  SNDELEMENT* tone = manager->LoadSound(u"long.wav", false);
  ASSERT_NE(tone, nullptr);
  ASSERT_NE(manager->PlaySound(tone), nullptr);
  Pump(0.4);
  manager->StopSound(tone);
  Pump(1.0);
  EXPECT_FALSE(manager->IsAnyPlaying());
  Close();

  const MIX& mix = heard;
  EXPECT_GT(mix.left.size(), (size_t)MIX_RATE);
  std::vector<SEGMENT> sound = FindSegments(mix.left);
  ASSERT_EQ(sound.size(), 1u);
  // Stopped after 40 frames of 10 ms.
  EXPECT_NEAR((double)(sound[0].end - sound[0].begin), 0.4 * MIX_RATE, SLACK);
}

TEST_F(WAVESOUND, ANameLoadsOnceAndAnElementPlaysOnTwoVoices)
{
  Start();
  MakeTone("tone.wav", 440, 0.5);
  SNDELEMENT* tone = manager->LoadSound(u"tone.wav", false);
  ASSERT_NE(tone, nullptr);
  EXPECT_EQ(manager->LoadSound(u"tone.wav", false), tone);
  EXPECT_EQ(manager->LoadSoundByName(GRPSTRING(u"tone.wav"), false), tone);
  EXPECT_EQ(manager->FindSound(u"tone.wav", false), tone);
  EXPECT_EQ(manager->FindSound(u"Tone.wav", false), nullptr);
  EXPECT_EQ(manager->LoadSound(u"missing.wav", false), nullptr);

  SNDINSTANCE* first = manager->PlaySound(tone);
  SNDINSTANCE* second = manager->PlaySoundByName("tone.wav");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->GetSource(), second->GetSource());
  EXPECT_TRUE(first->GetSource()->IsPlaying());
  EXPECT_TRUE(second->GetSource()->IsPlaying());
  EXPECT_EQ(((SNDOPENALELEMENT*)tone)->GetSources().size, 2u);
  EXPECT_EQ(GRPPROFILER::liveSoundSources, BackEnd()->GetPoolSize());
  Close();
  EXPECT_EQ(GRPPROFILER::liveSoundSources, 0);
}

TEST_F(WAVESOUND, AFullPoolRefusesUntilUpdateFreesAnEndedVoice)
{
  Start();
  MakeTone("short.wav", 440, 0.2);
  MakeTone("long.wav", 300, 3.0);
  const int pool = BackEnd()->GetPoolSize();
  ASSERT_EQ(pool, SOURCES);
  SNDELEMENT* shortTone = manager->LoadSound(u"short.wav", false);
  SNDELEMENT* longTone = manager->LoadSound(u"long.wav", false);
  SNDINSTANCE* ending = manager->PlaySound(shortTone);
  ASSERT_NE(ending, nullptr);
  SNDSOURCE* endingVoice = ending->GetSource();
  for (int i = 1; i < pool; i++)
    ASSERT_NE(manager->PlaySound(longTone), nullptr);
  EXPECT_EQ(manager->PlaySound(longTone), nullptr);

  // Half a second of mix without an Update: the short tone has ended.
  Render(MIX_RATE / 2);
  // Ended but not yet noticed: the handle still plays, the voice is bound.
  EXPECT_TRUE(ending->IsPlaying());
  EXPECT_EQ(manager->PlaySound(longTone), nullptr);
  manager->Update();
  // The same Update noticed the end and deleted the handle.
  EXPECT_EQ(endingVoice->GetInstance(), nullptr);
  EXPECT_EQ(endingVoice->GetElement(), nullptr);
  EXPECT_NE(manager->PlaySound(longTone), nullptr);
}

TEST_F(WAVESOUND, APausedVoiceIsNotReclaimed)
{
  Start();
  MakeTone("short.wav", 440, 0.2);
  SNDELEMENT* tone = manager->LoadSound(u"short.wav", false);
  SNDINSTANCE* paused = manager->PlaySound(tone);
  ASSERT_NE(paused, nullptr);
  EXPECT_EQ(manager->PauseSound(tone), paused);
  Pump(0.5);
  EXPECT_TRUE(paused->IsPlaying());
  EXPECT_TRUE(paused->GetSource()->IsPaused());
  EXPECT_EQ(paused->GetSource()->GetElement(), tone);
  EXPECT_TRUE(manager->IsAnyPlaying());
  for (int i = 1; i < BackEnd()->GetPoolSize(); i++)
    ASSERT_NE(manager->PlaySound(tone), nullptr);
  // Every voice is bound now: the paused one is not free.
  EXPECT_EQ(manager->PlaySound(tone), nullptr);
}

TEST_F(WAVESOUND, StopReachesTheSecondVoiceAfterTheFirstWasReclaimed)
{
  Start();
  MakeTone("tone.wav", 440, 0.4);
  SNDELEMENT* tone = manager->LoadSound(u"tone.wav", false);
  SNDINSTANCE* first = manager->PlaySound(tone);
  ASSERT_NE(first, nullptr);
  SNDSOURCE* firstVoice = first->GetSource();
  Pump(0.2);
  SNDINSTANCE* second = manager->PlaySound(tone);
  ASSERT_NE(second, nullptr);
  SNDSOURCE* secondVoice = second->GetSource();
  // The first ends and is reclaimed while the second still plays.
  Pump(0.3);
  ASSERT_EQ(firstVoice->GetElement(), nullptr);
  ASSERT_TRUE(secondVoice->IsPlaying());
  manager->StopSound(tone);
  EXPECT_FALSE(secondVoice->IsPlaying());
  EXPECT_EQ(secondVoice->GetInstance(), nullptr);
  manager->Update();
  EXPECT_EQ(((SNDOPENALELEMENT*)tone)->GetSources().size, 0u);
}

TEST_F(WAVESOUND, A96kHzFilePlaysAtItsOwnRate)
{
  Start();
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(resources + "/sounds/fast.wav", 1000, 1.0, 96000, 1, "-c:a pcm_s16le"));
  SNDELEMENT* tone = manager->LoadSound(u"fast.wav", false);
  ASSERT_NE(tone, nullptr);
  ASSERT_NE(manager->PlaySound(tone), nullptr);
  Pump(1.4);
  Close();

  const MIX& mix = heard;
  std::vector<SEGMENT> sound = FindSegments(mix.left);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_NEAR((double)(sound[0].end - sound[0].begin), MIX_RATE, SLACK);
  size_t skip = MIX_RATE / 5;
  EXPECT_NEAR(ZeroCrossingFrequency(mix.left, sound[0].begin + skip, sound[0].end - skip), 1000.0, 10.0);
}

// OpenAL takes sample offsets below the length only: a seek past the end goes
// to the last sample (the sound ends at once); a refused offset leaves the
// voice where it was with one line, and no error pending for the next caller.
TEST_F(WAVESOUND, ASeekPastTheEndGoesToTheLastSample)
{
  Start();
  MakeTone("tone.wav", 440, 1.0);
  SNDELEMENT* tone = manager->LoadSound(u"tone.wav", false);
  ASSERT_NE(tone, nullptr);
  LOGCAPTURE log;
  for (int32_t seek : {MIX_RATE / 2, 1000000})
  {
    SNDINSTANCE* played = manager->PlaySound(tone);
    ASSERT_NE(played, nullptr);
    if (seek == MIX_RATE / 2)
    {
      played->GetSource()->SetSampleOffset(-1);
      EXPECT_EQ(alGetError(), AL_NO_ERROR);
      ASSERT_EQ(log.GetLines().size(), 1u);
      EXPECT_EQ(log.GetLines()[0].source, "SNDOPENALSOURCE::SetSampleOffset");
    }
    played->GetSource()->SetSampleOffset(seek);
    EXPECT_EQ(alGetError(), AL_NO_ERROR) << seek;
    Pump(1.3);
  }
  EXPECT_EQ(log.GetLines().size(), 1u);
  Close();

  // The half second after the first seek; after the second at most a click.
  std::vector<SEGMENT> sound = FindSegments(heard.left);
  ASSERT_GE(sound.size(), 1u);
  EXPECT_NEAR((double)(sound[0].end - sound[0].begin), MIX_RATE / 2, SLACK);
  for (size_t i = 1; i < sound.size(); i++)
    EXPECT_LT(sound[i].end - sound[i].begin, (size_t)MIX_RATE / 100) << i;
}
