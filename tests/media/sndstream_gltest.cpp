// Sounds played as streams on the loopback device: packets decoded one per
// step onto queued buffers, started once two seconds are queued.
#include <gtest/gtest.h>

#include <vector>

#include "media/mediaframereader.h"
#include "media/openal/sndopenalsource.h"
#include "media/openal/sndopenalstreamelement.h"
#include "media/sndfile.h"
#include "media/sndstreaminstance.h"
#include "tests/media/wavesound.h"

using namespace WAVESOUNDTOOLS;

namespace
{
// A stream element that keeps a copy of every byte handed to it.
struct RECORDINGSTREAM : SNDOPENALSTREAMELEMENT
{
  std::vector<uint8_t> bytes;
  void QueueData(uint32_t size, const uint8_t* data) override
  {
    if (data)
      bytes.insert(bytes.end(), data, data + size);
    SNDOPENALSTREAMELEMENT::QueueData(size, data);
  }
};

struct STREAMCASE
{
  const char* file;
  const char* codec;
};

struct STREAMSOUND : WAVESOUND
{
  void MakeStereoTone(const std::string& name, const std::string& codec, double seconds)
  {
    ASSERT_TRUE(MEDIAFIXTURE::MakeTone(resources + "/sounds/" + name, 440, seconds, MIX_RATE, 2, codec));
  }
  // A recording element on the file opened for streaming.
  RECORDINGSTREAM* OpenRecording(const std::string& name)
  {
    SNDFILE* file = manager->CreateSoundFile();
    GRPSTRING path((resources + "/sounds/" + name).c_str());
    GRPSTRING shortName(name.c_str());
    if (!file->Load(path, shortName.Get(), true))
    {
      delete file;
      return nullptr;
    }
    RECORDINGSTREAM* stream = new RECORDINGSTREAM();
    stream->SetFile(file);
    return stream;
  }
  // Steps the handle and the manager, 10 ms of mix each, until the voice
  // is free or the seconds of mix have passed.
  void PlayOut(SNDSTREAMINSTANCE* handle, SNDOPENALSOURCE* voice, double limit)
  {
    for (int frames = 0; voice->GetElement() && frames < limit * MIX_RATE; frames += STEP)
    {
      if (voice->GetInstance() == handle)
        handle->Update();
      manager->Update();
      Render(STEP);
    }
  }
};
} // namespace

TEST_F(STREAMSOUND, QueuedBytesEqualFfmpegAndPlayStartsOnTheStepAfterTwoSeconds)
{
  Start();
  const STREAMCASE cases[] = {{"tone.ogg", "-c:a libvorbis"}, {"tone.mp3", "-c:a libmp3lame"}};
  for (const STREAMCASE& c : cases)
  {
    SCOPED_TRACE(c.file);
    MakeStereoTone(c.file, c.codec, 3.0);
    RECORDINGSTREAM* stream = OpenRecording(c.file);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->IsStream());
    EXPECT_EQ(stream->GetChannels(), 2);
    EXPECT_EQ(stream->GetRate(), (uint32_t)MIX_RATE);
    SNDSTREAMINSTANCE* handle = dynamic_cast<SNDSTREAMINSTANCE*>(manager->PlaySound(stream));
    ASSERT_NE(handle, nullptr);
    SNDOPENALSOURCE* voice = stream->GetVoice();
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->IsStreamMark());
    EXPECT_FALSE(voice->IsPlaying()); // bound, nothing queued or started

    // The first step that begins with two seconds or more queued starts it.
    int startStep = -1, reachStep = -1;
    for (int step = 0; step < 400 && !stream->GetFile()->GetReader()->IsEnd(); step++)
    {
      float before = handle->GetBufferedSeconds();
      if (before >= SNDSTREAMINSTANCE::START_SECONDS && reachStep < 0)
        reachStep = step;
      handle->Update();
      if (handle->IsStarted() && startStep < 0)
        startStep = step;
    }
    EXPECT_GE(reachStep, 1);
    EXPECT_EQ(startStep, reachStep);
    EXPECT_TRUE(voice->IsPlaying());
    std::vector<int16_t> expected = MEDIAFIXTURE::DecodeWithFfmpeg(resources + "/sounds/" + c.file);
    ASSERT_EQ(stream->bytes.size(), expected.size() * 2);
    EXPECT_EQ(0, memcmp(stream->bytes.data(), expected.data(), stream->bytes.size()));
    EXPECT_NEAR(stream->GetDuration(), 3.0f, 0.05f);
    EXPECT_EQ(stream->GetQueuedCount() > 0, true);
    manager->StopSound(stream);
    manager->Update();
    EXPECT_EQ(voice->GetElement(), nullptr);
    EXPECT_EQ(stream->GetQueuedCount(), 0u);
    delete stream;
  }
}

TEST_F(STREAMSOUND, AnMp3OfTwentySixMillisecondPacketsStartsAfterItsSeventySeventhPacket)
{
  Start();
  MakeStereoTone("short.mp3", "-c:a libmp3lame", 2.5);
  SNDELEMENT* stream = manager->LoadSound(u"short.mp3", true);
  ASSERT_NE(stream, nullptr);
  SNDSTREAMINSTANCE* handle = dynamic_cast<SNDSTREAMINSTANCE*>(manager->PlaySound(stream));
  ASSERT_NE(handle, nullptr);
  int packets = 0;
  while (!handle->IsStarted() && packets < 200)
  {
    if (handle->GetBufferedSeconds() < SNDSTREAMINSTANCE::START_SECONDS)
      packets++;
    handle->Update();
  }
  EXPECT_EQ(packets, 77);
}

TEST_F(STREAMSOUND, StreamedToneReachesTheMixAndASecondPlayStartsFromTheBeginning)
{
  Start();
  MakeStereoTone("tone.ogg", "-c:a libvorbis", 2.5);
  SNDELEMENT* stream = manager->LoadSound(u"tone.ogg", true);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(manager->FindSound(u"tone.ogg", true), stream);
  EXPECT_EQ(manager->FindSound(u"tone.ogg", false), nullptr);
  EXPECT_EQ(manager->LoadSound(u"tone.ogg", true), stream); // loaded once
  SNDOPENALSTREAMELEMENT* element = (SNDOPENALSTREAMELEMENT*)stream;

  for (int play = 0; play < 2; play++)
  {
    stream->SetVolume(play == 0 ? 1.0f : 0.5f);
    SNDSTREAMINSTANCE* handle = dynamic_cast<SNDSTREAMINSTANCE*>(manager->PlaySound(stream));
    ASSERT_NE(handle, nullptr);
    SNDOPENALSOURCE* voice = element->GetVoice();
    PlayOut(handle, voice, 10.0);
    // Played out and reclaimed: the voice is free, the buffers released.
    EXPECT_EQ(voice->GetElement(), nullptr);
    EXPECT_FALSE(voice->IsStreamMark());
    EXPECT_EQ(element->GetQueuedCount(), 0u);
    Pump(0.3);
  }
  Close();

  const MIX& mix = heard;
  std::vector<SEGMENT> tones = FindSegments(mix.left);
  ASSERT_EQ(tones.size(), 2u);
  double rms[2];
  for (int i = 0; i < 2; i++)
  {
    // Each play is the whole file from its start.
    const SEGMENT& segment = tones[(size_t)i];
    // Within a frame of 10 ms (samples).
    EXPECT_NEAR((double)(segment.end - segment.begin), 2.5 * MIX_RATE, STEP);
    size_t skip = MIX_RATE / 5, length = MIX_RATE;
    EXPECT_NEAR(ZeroCrossingFrequency(mix.left, segment.begin + skip, segment.begin + skip + length), 440.0, 4.0);
    rms[i] = Rms(mix.left, segment.begin + skip, segment.begin + skip + length);
  }
  // The stream plays at the element's volume.
  EXPECT_GT(rms[0], 800.0);
  EXPECT_NEAR(rms[1] / rms[0], 0.5, 0.5 * 0.05);
}

TEST_F(STREAMSOUND, QueueDataNeedsBytesAFormatAndAVoice)
{
  Start();
  SNDOPENALSTREAMELEMENT* stream = (SNDOPENALSTREAMELEMENT*)manager->CreateStreamElement();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(BackEnd()->GetStreamCount(), 1u);
  std::vector<uint8_t> second(176400, 0);
  stream->QueueData((uint32_t)second.size(), second.data()); // no voice yet
  EXPECT_EQ(stream->GetQueuedCount(), 0u);
  ASSERT_NE(manager->PlaySound(stream), nullptr);
  stream->QueueData((uint32_t)second.size(), second.data()); // no format yet
  EXPECT_EQ(stream->GetQueuedCount(), 0u);
  EXPECT_EQ(stream->GetDuration(), 0.0f);

  stream->SetFormat(2, 44100);
  stream->QueueData((uint32_t)second.size(), second.data());
  EXPECT_EQ(stream->GetQueuedCount(), 1u);
  EXPECT_FLOAT_EQ(stream->GetDuration(), 1.0f);
  stream->QueueData(0, second.data());
  EXPECT_EQ(stream->GetQueuedCount(), 1u);
  EXPECT_FLOAT_EQ(stream->GetDuration(), 1.0f);

  // A deleted stream leaves the list at the next update, its voice free.
  SNDOPENALSOURCE* voice = stream->GetVoice();
  manager->DeleteSound(stream);
  manager->Update();
  EXPECT_EQ(BackEnd()->GetStreamCount(), 0u);
  EXPECT_EQ(voice->GetElement(), nullptr);
}

namespace
{
// The heard tones, each with its length in samples and its frequency.
struct TONE
{
  double seconds;
  double frequency;
};

std::vector<TONE> HeardTones(const MIX& mix)
{
  std::vector<TONE> tones;
  for (const SEGMENT& segment : FindSegments(mix.left))
  {
    size_t length = segment.end - segment.begin;
    size_t skip = std::min<size_t>(MIX_RATE / 20, length / 4);
    tones.push_back({(double)length / MIX_RATE,
                     ZeroCrossingFrequency(mix.left, segment.begin + skip, segment.end - skip)});
  }
  return tones;
}
} // namespace

// A stream played to its end, then the next one on the same voice: each is
// heard whole, at its own pitch and length, and nothing of the one before.
TEST_F(STREAMSOUND, StreamsAreHeardAtTheirRateWholeAndAfterAStoppedLoopingOneOnlyThemselves)
{
  Start();
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(resources + "/sounds/loop440.ogg", 440, 6.0, MIX_RATE, 2, "-c:a libvorbis"));
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(resources + "/sounds/next880.ogg", 880, 2.5, MIX_RATE, 2, "-c:a libvorbis"));
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(resources + "/sounds/high96k.ogg", 440, 3.0, 96000, 2, "-c:a libvorbis"));
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(resources + "/sounds/short.ogg", 660, 1.0, MIX_RATE, 2, "-c:a libvorbis"));

  // The looping stream plays a while, is stopped and its voice reclaimed.
  SNDELEMENT* looping = manager->LoadSound(u"loop440.ogg", true);
  ASSERT_NE(looping, nullptr);
  looping->SetLoop(true);
  SNDSTREAMINSTANCE* handle = dynamic_cast<SNDSTREAMINSTANCE*>(manager->PlaySound(looping));
  ASSERT_NE(handle, nullptr);
  SNDOPENALSOURCE* voice = ((SNDOPENALSTREAMELEMENT*)looping)->GetVoice();
  for (int step = 0; step < 1000 && !handle->IsStarted(); step++)
    handle->Update();
  ASSERT_TRUE(handle->IsStarted());
  Pump(0.5);
  manager->StopSound(looping);
  manager->Update();
  EXPECT_EQ(voice->GetElement(), nullptr);
  EXPECT_EQ(((SNDOPENALSTREAMELEMENT*)looping)->GetQueuedCount(), 0u);
  Pump(0.3);

  const struct
  {
    const char16_t* name;
    double seconds;
    double frequency;
  } streams[] = {{u"next880.ogg", 2.5, 880.0}, {u"high96k.ogg", 3.0, 440.0}, {u"short.ogg", 1.0, 660.0}};
  for (const auto& s : streams)
  {
    SNDELEMENT* stream = manager->LoadSound(s.name, true);
    ASSERT_NE(stream, nullptr);
    SNDSTREAMINSTANCE* next = dynamic_cast<SNDSTREAMINSTANCE*>(manager->PlaySound(stream));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(((SNDOPENALSTREAMELEMENT*)stream)->GetVoice(), voice); // the voice the loop had
    PlayOut(next, voice, 20.0);
    EXPECT_EQ(voice->GetElement(), nullptr);
    Pump(0.3);
  }
  Close();

  std::vector<TONE> tones = HeardTones(heard);
  ASSERT_EQ(tones.size(), 4u);
  EXPECT_NEAR(tones[0].frequency, 440.0, 6.0); // the loop before it was stopped
  for (size_t i = 0; i < 3; i++)
  {
    SCOPED_TRACE(i);
    EXPECT_NEAR(tones[i + 1].seconds, streams[i].seconds, 0.02);
    EXPECT_NEAR(tones[i + 1].frequency, streams[i].frequency, 6.0);
  }
}
