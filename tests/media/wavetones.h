#ifndef MOPRA_TESTS_MEDIA_WAVETONES_H
#define MOPRA_TESTS_MEDIA_WAVETONES_H

// Where in the mix tones are expected, and the tones heard there.
#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/media/wavemix.h"

namespace WAVEMIX
{
// Where a tone is expected, in seconds of the mix.
struct SPAN
{
  double from;
  double to;
  double frequency;
};

const double HALF = 0.5;
// Half seconds that come this near a span's edge are not judged.
const double EDGE = 0.05;

// The tone of each half second of the mix: its frequency, 0 when it is
// mostly silent.
inline std::vector<double> TonePerHalfSecond(const MIX& mix)
{
  std::vector<double> tones;
  size_t window = (size_t)(HALF * MIX_RATE);
  for (size_t begin = 0; begin + window <= mix.left.size(); begin += window)
  {
    size_t loud = 0;
    for (size_t i = begin; i < begin + window; i++)
      loud += std::abs(mix.left[i]) >= SILENCE;
    tones.push_back(loud < window / 2 ? 0.0 : ZeroCrossingFrequency(mix.left, begin, begin + window));
  }
  return tones;
}

// Each half second wholly inside one span carries its tone; each one that
// no span comes near is silent; the rest are not judged.
inline void ExpectTones(const std::vector<double>& heard, const std::vector<SPAN>& spans)
{
  for (size_t i = 0; i < heard.size(); i++)
  {
    double from = (double)i * HALF, to = from + HALF;
    int inside = 0, near = 0;
    double frequency = 0.0;
    for (const SPAN& span : spans)
    {
      if (from >= span.from + EDGE && to <= span.to - EDGE)
      {
        inside++;
        frequency = span.frequency;
      }
      if (to > span.from - EDGE && from < span.to + EDGE)
        near++;
    }
    if (near == 0)
    {
      EXPECT_EQ(heard[i], 0.0) << "half second from " << from << " s";
    }
    else if (inside == 1 && near == 1)
    {
      EXPECT_NEAR(heard[i], frequency, 6.0) << "half second from " << from << " s";
    }
  }
}

// The tones of a sound of the given seconds that is 300 Hz in its first
// second and 100 Hz higher each second after, where its play began delay
// seconds into the mix and paused at the first time of each pair until the
// second.
inline std::vector<SPAN> PausedSteps(double delay, const std::vector<std::pair<double, double>>& pauses, double length)
{
  std::vector<SPAN> spans;
  double mixFrom = delay, fileFrom = 0.0;
  for (size_t piece = 0; piece <= pauses.size(); piece++)
  {
    double mixTo = piece < pauses.size() ? pauses[piece].first : mixFrom + length - fileFrom;
    double fileTo = fileFrom + mixTo - mixFrom;
    for (int second = 0; second < (int)length; second++)
    {
      double from = std::max((double)second, fileFrom), to = std::min(second + 1.0, fileTo);
      if (to > from)
        spans.push_back({mixFrom + from - fileFrom, mixFrom + to - fileFrom, 300.0 + 100.0 * second});
    }
    if (piece < pauses.size())
    {
      mixFrom = pauses[piece].second;
      fileFrom = fileTo;
    }
  }
  return spans;
}
} // namespace WAVEMIX

#endif
