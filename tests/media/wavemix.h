#ifndef MOPRA_TESTS_MEDIA_WAVEMIX_H
#define MOPRA_TESTS_MEDIA_WAVEMIX_H

// The sound manager on OpenAL Soft's "wave" back end, whose mix is written
// to a WAV file, and what tests read from that file.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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

// A test folder with a "resources/sounds" folder and the manager made on
// the drivers given.
struct MIXER
{
  TESTFOLDER folder;
  std::string resources = (fs::current_path() / "resources").string();
  std::string wav = (fs::current_path() / "mix.wav").string();
  SNDFACTORY* manager = nullptr;

  ~MIXER() { Close(); }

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
} // namespace WAVEMIX

#endif
