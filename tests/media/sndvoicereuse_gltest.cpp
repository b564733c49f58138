// Voices taken by a stream after they played a loaded sound: the stream is
// heard from its first sample as ffmpeg decodes it, and nothing of the
// sound before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/openal/sndopenalsource.h"
#include "media/openal/sndopenalstreamelement.h"
#include "media/sndstreaminstance.h"
#include "platform/sndinstance.h"
#include "tests/media/wavesound.h"
#include "tests/support/logcapture.h"

using namespace WAVESOUNDTOOLS;

// A loaded sound (a 3 s effect, a 0.5 s click) plays on the first voice
// and ends; a stream (300 Hz, 100 Hz higher each second), once or looped,
// then takes that voice: the mix from its start is ffmpeg's decode of the
// stream sample for sample (twice over for the looped one), at the gain the
// sound was heard at, and no buffer is refused.
TEST_F(WAVESOUND, AStreamOnAVoiceThatPlayedALoadedSoundIsHeardAsFfmpegDecodesIt)
{
  const struct
  {
    const char* sound;
    int frequency;
    double seconds;
    bool loop;
  } cases[] = {{"effect.wav", 660, 3.0, false}, {"click.wav", 880, 0.5, false}, {"effect.wav", 660, 3.0, true},
               {"click.wav", 880, 0.5, true}};
  const double streamSeconds = 3.0;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.sound) + (c.loop ? " then a looped stream" : " then a stream"));
    Start();
    LOGCAPTURE log;
    MakeTone(c.sound, c.frequency, c.seconds);
    const std::string steps = resources + "/sounds/steps.ogg";
    ASSERT_TRUE(MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -y -f lavfi -i \"aevalsrc='0.5*sin(2*PI*(300+100*floor(t))*t)'"
                                  ":s=44100:d=" + std::to_string(streamSeconds) + "\" -c:a libvorbis \"" + steps + "\""));
    const std::vector<int16_t> decoded = MEDIAFIXTURE::DecodeWithFfmpeg(steps);
    ASSERT_GT(decoded.size(), (size_t)MIX_RATE);

    SNDELEMENT* sound = manager->LoadSound(GRPSTRING(c.sound).Get(), false);
    ASSERT_NE(sound, nullptr);
    SNDINSTANCE* played = manager->PlaySound(sound);
    ASSERT_NE(played, nullptr);
    SNDOPENALSOURCE* voice = (SNDOPENALSOURCE*)played->GetSource();
    Pump(c.seconds + 0.5);
    ASSERT_EQ(voice->GetElement(), nullptr); // given back
    // The mix's gain for the voice, from the sound's own samples.
    const double gain = LineUp(heard.left, MEDIAFIXTURE::DecodeWithFfmpeg(resources + "/sounds/" + c.sound)).gain;
    ASSERT_GT(gain, 0.1);

    SNDELEMENT* stream = manager->LoadSound(u"steps.ogg", true);
    ASSERT_NE(stream, nullptr);
    stream->SetLoop(c.loop);
    SNDSTREAMINSTANCE* handle = dynamic_cast<SNDSTREAMINSTANCE*>(manager->PlaySound(stream));
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(((SNDOPENALSTREAMELEMENT*)stream)->GetVoice(), voice);
    const size_t from = heard.left.size();
    // Frames until the stream is over (a looped one is stopped after two
    // passes); bounded by the mix, not the clock.
    const size_t heardEnough = from + decoded.size() * 2 + MIX_RATE * 3;
    while (voice->GetElement() == stream && heard.left.size() < heardEnough)
    {
      if (voice->GetInstance() == handle)
        handle->Update();
      if (c.loop && heard.left.size() >= from + decoded.size() * 2 + MIX_RATE * 2)
        manager->StopSound(stream);
      manager->Update();
      Render(STEP);
    }
    EXPECT_EQ(voice->GetElement(), nullptr);
    EXPECT_EQ(log.CountFrom("SNDOPENALSTREAMELEMENT::QueueData"), 0u);

    std::vector<int16_t> expected = decoded;
    if (c.loop)
      expected.insert(expected.end(), decoded.begin(), decoded.end());
    ExpectHeardAsDecoded(std::vector<int16_t>(heard.left.begin() + (long)from, heard.left.end()), expected, gain);
    Close();
    heard.left.clear();
  }
}
