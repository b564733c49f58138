// The game's sounds through the sound manager on OpenAL Soft's "wave" back
// end: each decodes to its length and is heard in the mix.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "media/sndwindowsfactory.h"
#include "platform/grpsettings.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "tests/media/mediafixture.h"
#include "tests/support/testfolder.h"

namespace
{
namespace fs = std::filesystem;
const int MIX_RATE = 44100;
const std::string RESOURCES = std::string(MOPRA_RESOURCES);

struct SOUNDCASE
{
  const char16_t* name;
  const char* file;
  double seconds; // at least
};

const SOUNDCASE SOUNDS[] = {
  {u"poweron.mp3", "poweron.mp3", 0.5},
  {u"mopra_audio.ogg", "mopra_audio.ogg", 1.0},
  {u"Vuvedi Vodoze.mp3", "Vuvedi Vodoze.mp3", 10.0},
  {u"cartoon_fail.mp3", "cartoon_fail.mp3", 0.8},
  {u"minigun.mp3", "minigun.mp3", 3.0},
};

// Runs of sound in interleaved stereo samples: 10 ms blocks whose peak
// passes the level, split where at least a tenth of a second stays below it.
std::vector<int> LoudRuns(const std::vector<int16_t>& samples, int level)
{
  const size_t block = MIX_RATE / 100 * 2;
  std::vector<int> peaks; // one per run
  int quiet = 1000;
  for (size_t at = 0; at < samples.size(); at += block)
  {
    int peak = 0;
    for (size_t i = at; i < std::min(samples.size(), at + block); i++)
      peak = std::max(peak, std::abs((int)samples[i]));
    if (peak < level)
    {
      quiet++;
      continue;
    }
    if (quiet >= 10)
      peaks.push_back(0);
    peaks.back() = std::max(peaks.back(), peak);
    quiet = 0;
  }
  return peaks;
}

// Frames of 10 ms for the given time (the wave back end mixes in real time).
void Pump(SNDFACTORY* manager, double seconds)
{
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until)
  {
    manager->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST(DataSounds, EverySoundDecodesToItsLengthAndIsHeard)
{
  TESTFOLDER folder;
  std::string wav = (fs::current_path() / "mix.wav").string();
  std::string conf = (fs::current_path() / "alsoft.conf").string();
  std::string text = "[general]\ndrivers=wave\nsources=8\nfrequency=" + std::to_string(MIX_RATE) +
                     "\nchannels=stereo\nsample-type=int16\noutput-limiter=false\n[wave]\nfile=" + wav + "\n";
  MEDIAFIXTURE::WriteBytes(conf, std::vector<uint8_t>(text.begin(), text.end()));
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  GRPSTRING base(RESOURCES.c_str());
  PATHMANAGER::GetInstance()->SetBasePath(base.Get());
  PATHMANAGER::GetInstance()->AddPath(u"sounds");
  GRPAPPLICATION_SOUNDENABLED = true;
  MOPRA::FACTORY::SetSoundMaker(SNDWINDOWSFACTORY::Make);
  SNDFACTORY* manager = MOPRA::FACTORY::GetInstance()->GetSoundFactory();
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(manager->IsActive());

  // All decoded first; then each plays for 0.4 s and is stopped, with 0.3 s
  // of silence after it.
  std::vector<SNDELEMENT*> elements;
  for (const SOUNDCASE& c : SOUNDS)
  {
    SCOPED_TRACE(c.file);
    SNDELEMENT* element = manager->LoadSound(c.name, false);
    ASSERT_NE(element, nullptr);
    EXPECT_GE(element->GetSamples(), (int32_t)(c.seconds * MIX_RATE * 0.95));
    elements.push_back(element);
  }
  for (SNDELEMENT* element : elements)
  {
    ASSERT_NE(manager->PlaySound(element), nullptr);
    Pump(manager, 0.4);
    manager->StopSound(element);
    Pump(manager, 0.3);
  }
  MOPRA::FACTORY::DelInstance();
  MOPRA::FACTORY::SetSoundMaker(nullptr);
  PATHMANAGER::DelInstance();
  GRPAPPLICATION_SOUNDENABLED = false;

  // Five sounds heard, one after the other.
  EXPECT_EQ(LoudRuns(MEDIAFIXTURE::DecodeWithFfmpeg(wav), 1000).size(), 5u);
}
} // namespace
