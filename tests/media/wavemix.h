#ifndef MOPRA_TESTS_MEDIA_WAVEMIX_H
#define MOPRA_TESTS_MEDIA_WAVEMIX_H

// The sound manager on OpenAL Soft's loopback device, whose mix the test
// renders on demand, and what tests read from the mix.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/openal/sndopenal.h"
#include "media/sndwindowsfactory.h"
#include "platform/grpsettings.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "platform/sndfactory.h"
#include "tests/media/mediafixture.h"
#include "tests/support/testfolder.h"

namespace WAVEMIX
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
inline MIX ReadWav(const std::string& path)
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
inline std::vector<SEGMENT> FindSegments(const std::vector<int16_t>& samples)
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

inline double Rms(const std::vector<int16_t>& samples, size_t begin, size_t end)
{
  double sum = 0;
  for (size_t i = begin; i < end; i++)
    sum += (double)samples[i] * samples[i];
  return std::sqrt(sum / (double)(end - begin));
}

// Rising zero crossings per second.
inline double ZeroCrossingFrequency(const std::vector<int16_t>& samples, size_t begin, size_t end)
{
  int crossings = 0;
  for (size_t i = begin + 1; i < end; i++)
    if (samples[i - 1] < 0 && samples[i] >= 0)
      crossings++;
  return crossings * (double)MIX_RATE / (double)(end - begin);
}

// The first sample from on that is not silence; the size when none is.
inline size_t FirstSound(const std::vector<int16_t>& samples, size_t from = 0)
{
  while (from < samples.size() && std::abs(samples[from]) < SILENCE)
    from++;
  return from;
}

// Where a mono sound (at the mix's rate) is heard in a mix: its first
// sound at the mix's first sound, to the sample that fits best near there,
// and the gain that fits it best.
struct HEARDAT
{
  size_t heard = 0;    // the mix's sample of expected's first sound
  size_t expected = 0; // expected's first sound
  size_t count = 0;    // samples of expected from there
  double gain = 0.0;
  bool found = false;
};

inline HEARDAT LineUp(const std::vector<int16_t>& mix, const std::vector<int16_t>& expected)
{
  HEARDAT at;
  const size_t mixAt = FirstSound(mix), reach = 64;
  at.expected = FirstSound(expected);
  if (mixAt >= mix.size() || at.expected >= expected.size())
    return at;
  at.count = expected.size() - at.expected;
  const size_t window = std::min(at.count, (size_t)4096);
  // Correlation: a gain does not move the best lag.
  double bestScore = -1.0;
  for (size_t heard = mixAt > reach ? mixAt - reach : 0; heard <= mixAt + reach && heard + window <= mix.size(); heard++)
  {
    double he = 0.0, hh = 0.0;
    for (size_t i = 0; i < window; i++)
    {
      he += (double)mix[heard + i] * expected[at.expected + i];
      hh += (double)mix[heard + i] * mix[heard + i];
    }
    double score = hh > 0.0 ? he / std::sqrt(hh) : 0.0;
    if (score > bestScore)
    {
      bestScore = score;
      at.heard = heard;
    }
  }
  at.count = std::min(at.count, mix.size() - at.heard);
  double he = 0.0, ee = 0.0;
  for (size_t i = 0; i < at.count; i++)
  {
    he += (double)mix[at.heard + i] * expected[at.expected + i];
    ee += (double)expected[at.expected + i] * expected[at.expected + i];
  }
  at.gain = ee > 0.0 ? he / ee : 0.0;
  at.found = bestScore > 0.0;
  return at;
}

// Every sample of expected (mono, at the mix's rate) from its first sound
// on is heard in the mix, lined up as LineUp does, at the gain given (the
// mix's gain for the voice, as another sound of known samples shows it),
// within one step of 16 bits.
inline void ExpectHeardAsDecoded(const std::vector<int16_t>& mix, const std::vector<int16_t>& expected, double gain)
{
  HEARDAT at = LineUp(mix, expected);
  ASSERT_TRUE(at.found) << "nothing heard";
  ASSERT_EQ(at.count, expected.size() - at.expected) << "the mix ends before the sound";
  size_t wrong = 0, first = 0;
  for (size_t i = 0; i < at.count; i++)
    if (std::abs(mix[at.heard + i] - expected[at.expected + i] * gain) > 1.0 && wrong++ == 0)
      first = i;
  EXPECT_EQ(wrong, 0u) << "of " << at.count << " samples; the first " << first << " (" << (double)first / MIX_RATE
                       << " s) in: heard " << mix[at.heard + first] << " for " << expected[at.expected + first] * gain;
}

// sox's "Rough frequency" of a stretch of the WAV.
inline double SoxFrequency(const std::string& path, double start, double seconds)
{
  std::string text;
  MEDIAFIXTURE::Run("sox \"" + path + "\" -n remix 1 trim " + std::to_string(start) + " " + std::to_string(seconds) +
                      " stat 2>&1",
                    &text);
  size_t at = text.find("Rough   frequency:");
  return at == std::string::npos ? 0.0 : std::atof(text.c_str() + at + 18);
}

// One OpenAL Soft configuration for every test of a program: OpenAL Soft
// reads its configuration once per process, at the first device it opens.
// Tests that need another one run in a program of their own.
const int SOURCES = 16;
// The manager's frame while a mix is rendered: 10 ms.
const int STEP = MIX_RATE / 100;

// A 16-bit mono WAV of the samples.
inline void WriteWav(const std::string& path, const std::vector<int16_t>& samples)
{
  auto put = [](std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++)
      out.push_back((uint8_t)(value >> (8 * i)));
  };
  uint32_t data = (uint32_t)(samples.size() * 2);
  std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F'};
  put(bytes, 36 + data, 4);
  for (char c : std::string("WAVEfmt "))
    bytes.push_back((uint8_t)c);
  put(bytes, 16, 4);
  put(bytes, 1, 2); // PCM
  put(bytes, 1, 2); // mono
  put(bytes, MIX_RATE, 4);
  put(bytes, MIX_RATE * 2, 4);
  put(bytes, 2, 2);
  put(bytes, 16, 2);
  for (char c : std::string("data"))
    bytes.push_back((uint8_t)c);
  put(bytes, data, 4);
  for (int16_t sample : samples)
    put(bytes, (uint16_t)sample, 2);
  MEDIAFIXTURE::WriteBytes(path, bytes);
}

// A test folder with a "resources/sounds" folder and the manager made on
// OpenAL Soft's loopback device: the mix advances only as the test renders
// it, so a second of sound is 44,100 samples however busy the machine is.
struct MIXER
{
  TESTFOLDER folder;
  std::string resources = (fs::current_path() / "resources").string();
  std::string wav = (fs::current_path() / "mix.wav").string();
  SNDFACTORY* manager = nullptr;
  // The first channel of everything rendered since Start.
  MIX heard;

  ~MIXER() { Close(); }

  // Writes the program's OpenAL configuration (drivers as given, for the
  // system's device, and sections of the drivers' own) and makes the
  // manager, on the loopback device unless systemDevice.
  void Start(bool systemDevice = false, const std::string& drivers = "null", const std::string& sections = "")
  {
    std::string conf = (fs::current_path() / "alsoft.conf").string();
    std::string text = "[general]\ndrivers=" + drivers + "\nsources=" + std::to_string(SOURCES) +
                       "\nfrequency=" + std::to_string(MIX_RATE) +
                       "\nchannels=stereo\nsample-type=int16\noutput-limiter=false\ndither=false\nhrtf=false\n" + sections;
    MEDIAFIXTURE::WriteBytes(conf, std::vector<uint8_t>(text.begin(), text.end()));
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    fs::create_directories(resources + "/sounds");
    GRPSTRING base(resources.c_str());
    PATHMANAGER::GetInstance()->SetBasePath(base.Get());
    PATHMANAGER::GetInstance()->AddPath(u"sounds");
    GRPAPPLICATION_SOUNDENABLED = true;
    SNDOPENAL::SetLoopbackRate(systemDevice ? 0 : MIX_RATE);
    // A manager an earlier test had made without sound is not reused.
    MOPRA::FACTORY::DelInstance();
    MOPRA::FACTORY::SetSoundMaker(SNDWINDOWSFACTORY::Make);
    manager = MOPRA::FACTORY::GetInstance()->GetSoundFactory();
  }
  // Destroys the manager, which closes the device; the process is left as
  // it was before Start.
  void Close()
  {
    MOPRA::FACTORY::DelInstance();
    MOPRA::FACTORY::SetSoundMaker(nullptr);
    SNDOPENAL::SetLoopbackRate(0);
    PATHMANAGER::DelInstance();
    GRPAPPLICATION_SOUNDENABLED = false;
    manager = nullptr;
  }
  void MakeTone(const char* name, int frequency, double seconds)
  {
    ASSERT_TRUE(MEDIAFIXTURE::MakeTone(resources + "/sounds/" + name, frequency, seconds, MIX_RATE, 1,
                                       "-c:a pcm_s16le"));
  }
  SNDOPENAL* BackEnd() { return manager ? ((SNDWINDOWSFACTORY*)manager)->GetBackEnd() : nullptr; }
  // Renders the next frames of the mix onto heard.
  void Render(int frames)
  {
    std::vector<int16_t> stereo((size_t)frames * 2);
    ASSERT_TRUE(BackEnd() && BackEnd()->RenderLoopback(stereo.data(), frames));
    for (int i = 0; i < frames; i++)
      heard.left.push_back(stereo[(size_t)i * 2]);
  }
  // Runs frames of 10 ms of mix for the given time, the manager's Update
  // before each.
  void Pump(double seconds)
  {
    for (int frames = (int)std::lround(seconds * MIX_RATE); frames > 0; frames -= STEP)
    {
      manager->Update();
      Render(std::min(frames, STEP));
    }
  }
  // The mix heard so far as a WAV file (for sox), its path.
  std::string WriteHeard()
  {
    WriteWav(wav, heard.left);
    return wav;
  }
};
} // namespace WAVEMIX

#endif
