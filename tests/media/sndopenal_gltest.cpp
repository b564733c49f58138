// The sound manager on OpenAL Soft's "wave" back end: the mix is written to
// a WAV file that the test reads back once the manager is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "graphics/grpprofiler.h"
#include "media/openal/sndopenal.h"
#include "media/openal/sndopenalelement.h"
#include "media/openal/sndopenalsource.h"
#include "media/sndwindowsfactory.h"
#include "platform/grpsettings.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "tests/media/mediafixture.h"
#include "tests/support/logcapture.h"
#include "tests/support/testfolder.h"

namespace
{
namespace fs = std::filesystem;

const int MIX_RATE = 44100;
// Samples of the mix quieter than this count as silence.
const int SILENCE = 200;

struct MIX
{
  std::vector<int16_t> left; // the first channel of the mix
};

// The first channel of a 16-bit WAV file.
MIX ReadWav(const std::string& path)
{
  std::vector<uint8_t> bytes = MEDIAFIXTURE::ReadBytes(path);
  MIX mix;
  int channels = 0;
  size_t at = 12;
  while (at + 8 <= bytes.size())
  {
    std::string id(bytes.begin() + at, bytes.begin() + at + 4);
    uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | (uint32_t)bytes[at + 7] << 24;
    at += 8;
    if (id == "fmt ")
      channels = bytes[at + 2] | bytes[at + 3] << 8;
    if (id == "data" && channels > 0)
    {
      // The data runs to the end of the file whatever its size field says.
      for (size_t i = at; i + 2 <= bytes.size(); i += 2 * channels)
        mix.left.push_back((int16_t)(bytes[i] | bytes[i + 1] << 8));
      break;
    }
    at += size + (size & 1);
  }
  return mix;
}

struct SEGMENT
{
  size_t begin;
  size_t end;
};

// Runs of sound separated by at least a tenth of a second of silence.
std::vector<SEGMENT> FindSegments(const std::vector<int16_t>& samples)
{
  std::vector<SEGMENT> segments;
  size_t gap = MIX_RATE / 10;
  for (size_t i = 0; i < samples.size(); i++)
  {
    if (std::abs(samples[i]) < SILENCE)
      continue;
    if (!segments.empty() && i - segments.back().end < gap)
      segments.back().end = i + 1;
    else
      segments.push_back({i, i + 1});
  }
  return segments;
}

double Rms(const std::vector<int16_t>& samples, size_t begin, size_t end)
{
  double sum = 0;
  for (size_t i = begin; i < end; i++)
    sum += (double)samples[i] * samples[i];
  return std::sqrt(sum / (double)(end - begin));
}

// Rising zero crossings per second.
double ZeroCrossingFrequency(const std::vector<int16_t>& samples, size_t begin, size_t end)
{
  int crossings = 0;
  for (size_t i = begin + 1; i < end; i++)
    if (samples[i - 1] < 0 && samples[i] >= 0)
      crossings++;
  return crossings * (double)MIX_RATE / (double)(end - begin);
}

// sox's "Rough frequency" of a stretch of the WAV.
double SoxFrequency(const std::string& path, double start, double seconds)
{
  std::string text;
  MEDIAFIXTURE::Run("sox \"" + path + "\" -n remix 1 trim " + std::to_string(start) + " " + std::to_string(seconds) +
                      " stat 2>&1",
                    &text);
  size_t at = text.find("Rough   frequency:");
  return at == std::string::npos ? 0.0 : std::atof(text.c_str() + at + 18);
}

struct WAVESOUND : testing::Test
{
  TESTFOLDER folder;
  std::string resources = (fs::current_path() / "resources").string();
  std::string wav = (fs::current_path() / "mix.wav").string();
  SNDFACTORY* manager = nullptr;

  ~WAVESOUND() override { Close(); }

  // Writes the OpenAL configuration and makes the manager.
  void Start(const std::string& drivers, int sources)
  {
    std::string conf = (fs::current_path() / "alsoft.conf").string();
    std::string text = "[general]\ndrivers=" + drivers + "\nsources=" + std::to_string(sources) +
                       "\nfrequency=" + std::to_string(MIX_RATE) +
                       "\nchannels=stereo\nsample-type=int16\noutput-limiter=false\ndither=false\nhrtf=false\n"
                       "[wave]\nfile=" +
                       wav + "\n";
    MEDIAFIXTURE::WriteBytes(conf, std::vector<uint8_t>(text.begin(), text.end()));
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    fs::create_directories(resources + "/sounds");
    GRPSTRING base(resources.c_str());
    PATHMANAGER::GetInstance()->SetBasePath(base.Get());
    PATHMANAGER::GetInstance()->AddPath(u"sounds");
    GRPAPPLICATION_SOUNDENABLED = true;
    MOPRA::FACTORY::SetSoundMaker(SNDWINDOWSFACTORY::Make);
    manager = MOPRA::FACTORY::GetInstance()->GetSoundFactory();
  }
  // Destroys the manager, which closes the device and ends the WAV.
  void Close()
  {
    MOPRA::FACTORY::DelInstance();
    MOPRA::FACTORY::SetSoundMaker(nullptr);
    PATHMANAGER::DelInstance();
    GRPAPPLICATION_SOUNDENABLED = false;
    manager = nullptr;
  }
  void MakeTone(const char* name, int frequency, double seconds)
  {
    ASSERT_TRUE(MEDIAFIXTURE::MakeTone(resources + "/sounds/" + name, frequency, seconds, MIX_RATE, 1,
                                       "-c:a pcm_s16le"));
  }
  SNDOPENAL* BackEnd() { return ((SNDWINDOWSFACTORY*)manager)->GetBackEnd(); }
  // Runs frames of 10 ms for the given time (the wave back end mixes in
  // real time).
  void Pump(double seconds)
  {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until)
    {
      manager->Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};
} // namespace

TEST_F(WAVESOUND, ToneKeepsItsFrequencyAndFollowsElementTimesMasterVolume)
{
  Start("wave", 8);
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

  MIX mix = ReadWav(wav);
  std::vector<SEGMENT> tones = FindSegments(mix.left);
  ASSERT_EQ(tones.size(), 2u);
  for (const SEGMENT& segment : tones)
    EXPECT_NEAR((double)(segment.end - segment.begin), MIX_RATE, MIX_RATE * 0.05);
  // The middle of each tone, clear of any gain ramp.
  size_t skip = MIX_RATE / 5, length = MIX_RATE * 3 / 5;
  double loud = Rms(mix.left, tones[0].begin + skip, tones[0].begin + skip + length);
  double soft = Rms(mix.left, tones[1].begin + skip, tones[1].begin + skip + length);
  EXPECT_GT(loud, 1000.0);
  EXPECT_NEAR(soft / loud, 0.4, 0.4 * 0.05);
  EXPECT_NEAR(ZeroCrossingFrequency(mix.left, tones[0].begin + skip, tones[0].begin + skip + length), 440.0, 4.0);
  double start = (double)(tones[0].begin + skip) / MIX_RATE;
  EXPECT_NEAR(SoxFrequency(wav, start, 0.5), 440.0, 10.0);
}

TEST_F(WAVESOUND, AStoppedSoundLeavesSilence)
{
  Start("wave", 8);
  MakeTone("long.wav", 300, 3.0);
  SNDELEMENT* tone = manager->LoadSound(u"long.wav", false);
  ASSERT_NE(tone, nullptr);
  ASSERT_NE(manager->PlaySound(tone), nullptr);
  Pump(0.4);
  manager->StopSound(tone);
  Pump(1.0);
  EXPECT_FALSE(manager->IsAnyPlaying());
  Close();

  MIX mix = ReadWav(wav);
  EXPECT_GT(mix.left.size(), (size_t)MIX_RATE);
  std::vector<SEGMENT> sound = FindSegments(mix.left);
  ASSERT_EQ(sound.size(), 1u);
  double heard = (double)(sound[0].end - sound[0].begin) / MIX_RATE;
  EXPECT_GT(heard, 0.2);
  EXPECT_LT(heard, 0.8);
}

TEST_F(WAVESOUND, ANameLoadsOnceAndAnElementPlaysOnTwoVoices)
{
  Start("wave", 8);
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
  const int pool = 3;
  Start("wave", pool);
  MakeTone("short.wav", 440, 0.2);
  MakeTone("long.wav", 300, 3.0);
  ASSERT_EQ(BackEnd()->GetPoolSize(), pool);
  SNDELEMENT* shortTone = manager->LoadSound(u"short.wav", false);
  SNDELEMENT* longTone = manager->LoadSound(u"long.wav", false);
  SNDINSTANCE* ending = manager->PlaySound(shortTone);
  ASSERT_NE(ending, nullptr);
  SNDSOURCE* endingVoice = ending->GetSource();
  for (int i = 1; i < pool; i++)
    ASSERT_NE(manager->PlaySound(longTone), nullptr);
  EXPECT_EQ(manager->PlaySound(longTone), nullptr);

  std::this_thread::sleep_for(std::chrono::milliseconds(500));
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
  Start("wave", 2);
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
  ASSERT_NE(manager->PlaySound(tone), nullptr);
  // Both voices are bound now: the paused one is not free.
  EXPECT_EQ(manager->PlaySound(tone), nullptr);
}

TEST_F(WAVESOUND, StopReachesTheSecondVoiceAfterTheFirstWasReclaimed)
{
  Start("wave", 4);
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

TEST_F(WAVESOUND, WithoutADeviceOneLineAndEveryPlayIsNull)
{
  LOGCAPTURE log;
  Start("nosuchdriver", 4);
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

TEST_F(WAVESOUND, A96kHzFilePlaysAtItsOwnRate)
{
  Start("wave", 4);
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(resources + "/sounds/fast.wav", 1000, 1.0, 96000, 1, "-c:a pcm_s16le"));
  SNDELEMENT* tone = manager->LoadSound(u"fast.wav", false);
  ASSERT_NE(tone, nullptr);
  ASSERT_NE(manager->PlaySound(tone), nullptr);
  Pump(1.4);
  Close();

  MIX mix = ReadWav(wav);
  std::vector<SEGMENT> sound = FindSegments(mix.left);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_NEAR((double)(sound[0].end - sound[0].begin), MIX_RATE, MIX_RATE * 0.05);
  size_t skip = MIX_RATE / 5;
  EXPECT_NEAR(ZeroCrossingFrequency(mix.left, sound[0].begin + skip, sound[0].end - skip), 1000.0, 10.0);
}
