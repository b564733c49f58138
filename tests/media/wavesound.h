#ifndef MOPRA_TESTS_MEDIA_WAVESOUND_H
#define MOPRA_TESTS_MEDIA_WAVESOUND_H

// A test with the sound manager on OpenAL Soft's loopback device.
#include <gtest/gtest.h>

#include "media/openal/sndopenal.h"
#include "media/sndwindowsfactory.h"
#include "tests/media/wavemix.h"

namespace WAVESOUNDTOOLS
{
using namespace WAVEMIX;

struct WAVESOUND : testing::Test, MIXER
{
};
} // namespace WAVESOUNDTOOLS

using WAVESOUNDTOOLS::WAVESOUND;

#endif
