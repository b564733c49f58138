// The game's sounds through the sound manager on OpenAL Soft's loopback
// device: each decodes to its length and is heard in the mix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/pathmanager.h"
#include "tests/media/wavemix.h"

namespace
{
using WAVEMIX::MIX_RATE;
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

// Runs of sound in the mix's first channel: 10 ms blocks whose peak passes
// the level, split where at least a tenth of a second stays below it.
std::vector<int> LoudRuns(const std::vector<int16_t>& samples, int level)
{
  const size_t block = MIX_RATE / 100;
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

TEST(DataSounds, EverySoundDecodesToItsLengthAndIsHeard)
{
  WAVEMIX::MIXER mixer;
  mixer.Start();
  // The game's own sounds.
  PATHMANAGER::GetInstance()->SetBasePath(GRPSTRING(RESOURCES.c_str()).Get());
  PATHMANAGER::GetInstance()->AddPath(u"sounds");
  SNDFACTORY* manager = mixer.manager;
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
    mixer.Pump(0.4);
    manager->StopSound(element);
    mixer.Pump(0.3);
  }
  mixer.Close();

  // Five sounds heard, one after the other.
  EXPECT_EQ(LoudRuns(mixer.heard.left, 1000).size(), 5u);
}
} // namespace
