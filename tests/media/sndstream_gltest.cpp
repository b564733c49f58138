// Sounds played as streams on the loopback device: packets decoded onto
// queued buffers, started at the step after two seconds are queued.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "media/mediaframereader.h"
#include "media/openal/sndopenalsource.h"
#include "media/openal/sndopenalstreamelement.h"
#include "media/sndfile.h"
#include "media/sndstreaminstance.h"
#include "tests/media/wavesound.h"
#include "tests/media/wavetones.h"
#include "tests/support/logcapture.h"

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
  // Loads the file as a stream (looped when asked) and plays it: its
  // element, handle and voice.
  void PlayStream(const char16_t* name, bool loop, SNDELEMENT** stream, SNDSTREAMINSTANCE** handle,
                  SNDOPENALSOURCE** voice)
  {
    *stream = manager->LoadSound(name, true);
    ASSERT_NE(*stream, nullptr);
    if (loop)
      (*stream)->SetLoop(true);
    *handle = dynamic_cast<SNDSTREAMINSTANCE*>(manager->PlaySound(*stream));
    ASSERT_NE(*handle, nullptr);
    *voice = ((SNDOPENALSTREAMELEMENT*)*stream)->GetVoice();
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
  // The WMA decoder holds its last samples until it is drained.
  const STREAMCASE cases[] = {
    {"tone.ogg", "-c:a libvorbis"}, {"tone.mp3", "-c:a libmp3lame"}, {"tone.wma", "-c:a wmav2 -b:a 128k"}};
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

// Packets of 1,152 samples at 44.1 kHz: the 77th brings the queue to two
// seconds, and the step after the one that read it starts the voice.
TEST_F(STREAMSOUND, AnMp3OfTwentySixMillisecondPacketsStartsAfterItsSeventySeventhPacket)
{
  Start();
  MakeStereoTone("short.mp3", "-c:a libmp3lame", 2.5);
  SNDELEMENT* stream = manager->LoadSound(u"short.mp3", true);
  ASSERT_NE(stream, nullptr);
  SNDSTREAMINSTANCE* handle = dynamic_cast<SNDSTREAMINSTANCE*>(manager->PlaySound(stream));
  ASSERT_NE(handle, nullptr);
  int steps = 0;
  float queued = 0.0f; // before the step that starts it
  while (!handle->IsStarted() && steps < 200)
  {
    queued = handle->GetBufferedSeconds();
    handle->Update();
    steps++;
  }
  EXPECT_EQ(steps, 2);
  EXPECT_NEAR(queued, 77 * 1152.0 / MIX_RATE, 1e-4);
}

// Whatever its packets' length (5.3 ms at 192 kHz, 26 ms in an MP3, Vorbis'
// blocks), a stream reads its start's worth in its first step and starts in
// the next: heard a frame after PlaySound, not seconds later.
TEST_F(STREAMSOUND, AStreamStartsAtTheStepAfterItsFirstWhateverItsPacketsLength)
{
  Start();
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(resources + "/sounds/r192k.wav", 440, 3.0, 192000, 2, "-c:a pcm_s16le"));
  MakeStereoTone("tone.mp3", "-c:a libmp3lame", 3.0);
  MakeStereoTone("tone.ogg", "-c:a libvorbis", 3.0);
  for (const char* file : {"r192k.wav", "tone.mp3", "tone.ogg"})
  {
    SCOPED_TRACE(file);
    GRPSTRING name(file);
    SNDELEMENT* stream;
    SNDSTREAMINSTANCE* handle;
    SNDOPENALSOURCE* voice;
    ASSERT_NO_FATAL_FAILURE(PlayStream(name.Get(), false, &stream, &handle, &voice));
    handle->Update();
    EXPECT_GE(handle->GetBufferedSeconds(), SNDSTREAMINSTANCE::START_SECONDS);
    EXPECT_FALSE(handle->IsStarted());
    handle->Update();
    EXPECT_TRUE(handle->IsStarted());
    EXPECT_TRUE(voice->IsPlaying());
    size_t before = heard.left.size();
    Render(STEP);
    std::vector<int16_t> frame(heard.left.begin() + (long)before, heard.left.end());
    EXPECT_GT(Rms(frame, 0, frame.size()), 800.0);
    manager->StopSound(stream);
    manager->Update();
  }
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

// A stream stopped before its voice first sounded (paused or not, by
// StopAll or through its handle) stays stopped when its handle is stepped
// after the stop, as a program that drives its handles steps it: the handle
// says it is over, nothing is heard and the voice is free at the next Update.
TEST_F(STREAMSOUND, AStoppedStreamStaysStoppedWhenItsHandleIsSteppedAfterTheStop)
{
  Start();
  MakeStereoTone("held.ogg", "-c:a libvorbis", 3.0);
  const struct
  {
    const char* what;
    bool paused;
    bool byHandle;
  } cases[] = {{"paused, StopAll", true, false}, {"not started, StopAll", false, false}, {"paused, handle", true, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    SNDELEMENT* stream;
    SNDSTREAMINSTANCE* handle;
    SNDOPENALSOURCE* voice;
    ASSERT_NO_FATAL_FAILURE(PlayStream(u"held.ogg", false, &stream, &handle, &voice));
    if (c.paused)
    {
      EXPECT_EQ(manager->PauseSound(stream), handle);
    }
    // The start's worth is read; a stream that is not paused would start at
    // its next step.
    for (int step = 0; step < 1000 && handle->GetBufferedSeconds() < SNDSTREAMINSTANCE::START_SECONDS; step++)
      handle->Update();
    ASSERT_FALSE(handle->IsStarted());
    size_t from = heard.left.size();
    if (c.byHandle)
      handle->Stop();
    else
      manager->StopAll();
    for (int step = 0; step < 3; step++)
      handle->Update();
    EXPECT_FALSE(handle->IsPlaying());
    EXPECT_FALSE(handle->IsStarted());
    manager->Update(); // the handle goes with the voice
    EXPECT_EQ(voice->GetElement(), nullptr);
    Pump(1.0);
    EXPECT_TRUE(FindSegments(std::vector<int16_t>(heard.left.begin() + (long)from, heard.left.end())).empty());
  }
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
  SNDELEMENT* looping;
  SNDSTREAMINSTANCE* handle;
  SNDOPENALSOURCE* voice;
  ASSERT_NO_FATAL_FAILURE(PlayStream(u"loop440.ogg", true, &looping, &handle, &voice));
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

// Two MP3s joined end to end (as cat joins them), 2 s of 440 Hz then 2 s of
// 660 Hz: stereo at 44.1 kHz then at 48 kHz, and mono then stereo at 44.1
// kHz. Loaded and streamed, each is heard whole, the second part turned to
// the sound's rate and channels, as ffmpeg decodes the file.
TEST_F(STREAMSOUND, ASoundWhoseRateChangesPartWayIsHeardWholeAsFfmpegDecodesIt)
{
  Start();
  const std::string sounds = resources + "/sounds/";
  const struct
  {
    const char* name;
    int rates[2], channels[2];
  } joined[] = {{"rates.mp3", {44100, 48000}, {2, 2}}, {"channels.mp3", {44100, 44100}, {1, 2}}};
  for (const auto& file : joined)
  {
    const std::string path = sounds + file.name;
    for (int part = 0; part < 2; part++)
      ASSERT_TRUE(MEDIAFIXTURE::MakeTone(sounds + std::to_string(part) + ".mp3", part ? 660 : 440, 2.0,
                                         file.rates[part], file.channels[part], "-c:a libmp3lame -b:a 128k"));
    ASSERT_TRUE(MEDIAFIXTURE::Run("cat \"" + sounds + "0.mp3\" \"" + sounds + "1.mp3\" > \"" + path + "\""));
    const std::vector<int16_t> decoded = MEDIAFIXTURE::DecodeWithFfmpeg(path);
    std::vector<int16_t> left;
    for (size_t i = 0; i < decoded.size(); i += (size_t)file.channels[0])
      left.push_back(decoded[i]);
    ASSERT_GT(left.size(), (size_t)(4.0 * MIX_RATE));
    for (bool streamed : {false, true})
    {
      SCOPED_TRACE(path + (streamed ? " streamed" : " loaded"));
      SNDELEMENT* sound = manager->LoadSound(GRPSTRING(file.name).Get(), streamed);
      ASSERT_NE(sound, nullptr);
      const size_t from = heard.left.size();
      SNDINSTANCE* handle = manager->PlaySound(sound);
      ASSERT_NE(handle, nullptr);
      if (streamed)
        PlayOut((SNDSTREAMINSTANCE*)handle, ((SNDOPENALSTREAMELEMENT*)sound)->GetVoice(), 10.0);
      else
        Pump(4.5);
      Pump(0.2);
      const std::vector<int16_t> mix(heard.left.begin() + (long)from, heard.left.end());
      const HEARDAT at = LineUp(mix, left);
      ASSERT_GT(at.gain, 0.1) << "not heard";
      ExpectHeardAsDecoded(mix, left, at.gain);
      const std::vector<SEGMENT> tones = FindSegments(mix);
      ASSERT_EQ(tones.size(), 1u);
      const SEGMENT& tone = tones[0];
      EXPECT_NEAR(ZeroCrossingFrequency(mix, tone.begin + MIX_RATE / 2, tone.begin + MIX_RATE * 3 / 2), 440.0, 4.0);
      EXPECT_NEAR(ZeroCrossingFrequency(mix, tone.end - MIX_RATE * 3 / 2, tone.end - MIX_RATE / 2), 660.0, 4.0);
    }
  }
}

// A looped stream whose file is replaced under it (renamed over) by one of
// another rate or channel count: the pass that was open is heard whole at
// its pitch, then the stream ends with one line, never at another pitch;
// played again it is the new file at its own pitch. A file of the stream's
// own format goes on in the loop at its own pitch.
TEST_F(STREAMSOUND, ALoopedStreamWhoseFileIsReplacedPlaysItAtItsOwnPitchOrEndsWithOneLine)
{
  Start();
  const struct
  {
    const char* name;
    int frequency, rate, channels;
    const char* codec;
    bool ends;
  } cases[] = {{"r48k.ogg", 1000, 48000, 2, "-c:a libvorbis", true},
               {"mono22k.ogg", 600, 22050, 1, "-c:a libvorbis", true},
               {"mono8k.wav", 700, 8000, 1, "-c:a pcm_u8", true},
               {"same.ogg", 660, MIX_RATE, 2, "-c:a libvorbis", false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string looped = resources + "/sounds/looped.ogg", other = resources + "/sounds/" + c.name;
    ASSERT_TRUE(MEDIAFIXTURE::MakeTone(looped, 440, 1.5, MIX_RATE, 2, "-c:a libvorbis"));
    ASSERT_TRUE(MEDIAFIXTURE::MakeTone(other, c.frequency, 1.5, c.rate, c.channels, c.codec));
    SNDELEMENT* stream;
    SNDSTREAMINSTANCE* handle;
    SNDOPENALSOURCE* voice;
    ASSERT_NO_FATAL_FAILURE(PlayStream(u"looped.ogg", true, &stream, &handle, &voice));
    size_t from = heard.left.size();
    LOGCAPTURE log;
    // Replaced while its first pass is read.
    fs::rename(other, looped);
    PlayOut(handle, voice, 6.0);
    if (!c.ends)
    {
      manager->StopSound(stream);
      manager->Update();
    }
    EXPECT_EQ(voice->GetElement(), nullptr);
    Pump(0.3);
    MIX loop{std::vector<int16_t>(heard.left.begin() + (long)from, heard.left.end())};
    std::vector<TONE> tones = HeardTones(loop);
    ASSERT_EQ(tones.size(), 1u);
    std::vector<double> halves = TonePerHalfSecond(loop);
    if (c.ends)
    {
      EXPECT_NEAR(tones[0].seconds, 1.5, 0.02);
      EXPECT_NEAR(tones[0].frequency, 440.0, 6.0);
      ASSERT_EQ(log.GetLines().size(), 1u);
      EXPECT_EQ(log.GetLines()[0].source, "SNDSTREAMINSTANCE::Loop");
    }
    else
    {
      // Each later pass is the new file, in the half seconds wholly in it.
      EXPECT_GT(tones[0].seconds, 4.0);
      EXPECT_TRUE(log.GetLines().empty());
      for (size_t i = 4; i + 1 < halves.size() && (double)(i + 1) * HALF < tones[0].seconds - 0.1; i++)
        EXPECT_NEAR(halves[i], 660.0, 6.0) << "half second " << i;
    }
    // Played again: the file as it is now, at its own pitch.
    stream->SetLoop(false);
    from = heard.left.size();
    handle = dynamic_cast<SNDSTREAMINSTANCE*>(manager->PlaySound(stream));
    ASSERT_NE(handle, nullptr);
    PlayOut(handle, ((SNDOPENALSTREAMELEMENT*)stream)->GetVoice(), 6.0);
    Pump(0.3);
    std::vector<TONE> again = HeardTones(MIX{std::vector<int16_t>(heard.left.begin() + (long)from, heard.left.end())});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NEAR(again[0].seconds, 1.5, 0.02);
    EXPECT_NEAR(again[0].frequency, c.frequency, 8.0);
    manager->DeleteSound(stream);
    manager->Update();
  }
}

namespace
{
// A line of a stream script: at the time (seconds), "play" (with the loop
// flag), "load" (played loaded, with the loop flag), "noloop", "stop",
// "pause", "stopall", "stophandle" or "resume" (the latest play's handle),
// "stall" or "starve" (the seconds as the file field) or "end".
struct SCRIPTSTEP
{
  double time;
  std::string action;
  std::string file;
  int loop;
};

std::vector<SCRIPTSTEP> ReadScript(const std::string& path)
{
  std::vector<uint8_t> bytes = MEDIAFIXTURE::ReadBytes(path);
  std::istringstream text(std::string(bytes.begin(), bytes.end()));
  std::vector<SCRIPTSTEP> steps;
  std::string line;
  while (std::getline(text, line))
  {
    std::istringstream fields(line);
    SCRIPTSTEP step{0.0, "", "", 0};
    if (fields >> step.time >> step.action)
    {
      fields >> step.file >> step.loop;
      steps.push_back(step);
    }
  }
  return steps;
}

// The seconds of sound in the mix.
double HeardSeconds(const MIX& mix)
{
  size_t samples = 0;
  for (const SEGMENT& segment : FindSegments(mix.left))
    samples += segment.end - segment.begin;
  return (double)samples / MIX_RATE;
}

// The seconds a stream needs to start: ffprobe's packet durations of the
// file added until they reach two seconds, as many a 10 ms frame as a step
// reads; the voice starts in the frame after.
double StartDelay(const std::string& path)
{
  std::string text;
  MEDIAFIXTURE::Run("ffprobe -v error -select_streams a:0 -show_entries packet=duration_time -of csv=p=0 \"" + path +
                      "\"",
                    &text);
  std::istringstream lines(text);
  std::string line;
  double queued = 0.0;
  int packets = 0;
  while (queued < SNDSTREAMINSTANCE::START_SECONDS && std::getline(lines, line))
  {
    queued += std::atof(line.c_str());
    packets++;
  }
  return (packets + SNDSTREAMINSTANCE::MAX_READS - 1) / SNDSTREAMINSTANCE::MAX_READS * 0.01;
}

// What the manager and the latest play's handle answered in one frame.
struct ANSWER
{
  double time;
  bool anyPlaying;
  bool handlePlaying;
};

// The stream scripts of the stream tests' data on one manager: each frame of
// 10 ms carries out the script's steps that are due, then steps every live
// stream handle once (as a pass of the stream loop), runs the manager's
// Update and renders 10 ms of mix. A stall renders its seconds with nothing
// updated, as when the main thread pauses; while a stream starves the frames
// go on but no handle is stepped, as when decoding falls behind.
struct STREAMSCRIPT : STREAMSOUND
{
  std::vector<SNDELEMENT*> streams;
  // The bound voices after each frame of the script.
  std::vector<int> bound;
  SNDINSTANCE* handle = nullptr; // of the latest play
  double starvedUntil = 0.0;
  // When asking, every frame asks IsAnyPlaying and the handle's IsPlaying
  // between the stream step and the manager's Update.
  bool asking = false;
  std::vector<ANSWER> answers;

  // The scripts' sounds, made once in the program into a folder of its own
  // that goes with it; each run copies them.
  struct MADESOUNDS
  {
    fs::path folder;
    bool made = false;
    ~MADESOUNDS()
    {
      std::error_code ignored;
      if (!folder.empty())
        fs::remove_all(folder, ignored);
    }
  };
  void MakeSounds()
  {
    static MADESOUNDS sounds;
    if (!sounds.made)
    {
      sounds.folder = fs::temp_directory_path() / ("mopra-streams-" + std::to_string(std::random_device()()));
      fs::create_directories(sounds.folder);
      sounds.made = MEDIAFIXTURE::Run("sh \"" + std::string(MOPRA_TEST_DATA) + "/streams/make.sh\" \"" +
                                      sounds.folder.string() + "\"");
    }
    ASSERT_TRUE(sounds.made);
    for (const fs::directory_entry& entry : fs::directory_iterator(sounds.folder))
      fs::copy_file(entry.path(), fs::path(resources) / "sounds" / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
  }
  std::string Sound(const char* name) { return resources + "/sounds/" + name; }
  int BoundVoices()
  {
    int count = 0;
    for (int i = 0; i < BackEnd()->GetPoolSize(); i++)
      count += BackEnd()->GetVoice(i)->GetElement() != nullptr;
    return count;
  }
  double Now() { return (double)heard.left.size() / MIX_RATE; }
  // The handle is still its voice's.
  bool HandleLive()
  {
    for (int i = 0; handle && i < BackEnd()->GetPoolSize(); i++)
      if (BackEnd()->GetVoice(i)->GetInstance() == handle)
        return true;
    return false;
  }
  void Ask()
  {
    bool any = manager->IsAnyPlaying();
    answers.push_back({Now(), any, HandleLive() && handle->IsPlaying()});
  }
  void StepStreams()
  {
    if (Now() < starvedUntil - 1e-6)
      return;
    for (SNDELEMENT* stream : streams)
    {
      SNDOPENALSOURCE* voice = ((SNDOPENALSTREAMELEMENT*)stream)->GetVoice();
      SNDSTREAMINSTANCE* handle = voice ? dynamic_cast<SNDSTREAMINSTANCE*>(voice->GetInstance()) : nullptr;
      if (handle && handle->IsPlaying())
        handle->Update();
    }
  }
  // The stream of that name, else the loaded sound.
  SNDELEMENT* Named(const GRPSTRING& name)
  {
    SNDELEMENT* stream = manager->FindSound(name.Get(), true);
    return stream ? stream : manager->FindSound(name.Get(), false);
  }
  void Carry(const SCRIPTSTEP& step)
  {
    GRPSTRING name(step.file.c_str());
    if (step.action == "stall")
      Render((int)std::lround(std::atof(step.file.c_str()) * MIX_RATE));
    else if (step.action == "starve")
      starvedUntil = step.time + std::atof(step.file.c_str());
    else if (step.action == "stopall")
      manager->StopAll();
    else if (step.action == "stophandle")
      ASSERT_TRUE(HandleLive() && handle->Stop());
    else if (step.action == "stop")
      manager->StopSound(manager->FindSound(name.Get(), true));
    else if (step.action == "pause")
      EXPECT_EQ(manager->PauseSound(Named(name)), handle) << "pause at " << step.time;
    else if (step.action == "noloop")
      Named(name)->SetLoop(false);
    else if (step.action == "load")
    {
      SNDELEMENT* sound = manager->LoadSound(name.Get(), false);
      ASSERT_NE(sound, nullptr) << step.file;
      sound->SetLoop(step.loop != 0);
      handle = manager->PlaySound(sound);
      EXPECT_NE(handle, nullptr) << step.action << " " << step.file << " at " << step.time;
    }
    else if (step.action == "resume")
      ASSERT_TRUE(HandleLive() && handle->Play());
    else if (step.action == "play")
    {
      SNDELEMENT* stream = manager->LoadSound(name.Get(), true);
      ASSERT_NE(stream, nullptr) << step.file;
      if (std::find(streams.begin(), streams.end(), stream) == streams.end())
        streams.push_back(stream);
      stream->SetLoop(step.loop != 0);
      handle = manager->PlaySound(stream);
      EXPECT_NE(handle, nullptr) << step.action << " " << step.file << " at " << step.time;
    }
  }
  void Frame()
  {
    StepStreams();
    if (asking)
      Ask();
    manager->Update();
    Render(STEP);
  }
  // Runs the script to its end, then frames until every voice is free (at
  // most 30 s more).
  void Run(const char* script) { Run(ReadScript(std::string(MOPRA_TEST_DATA) + "/streams/" + script)); }
  void Run(const std::vector<SCRIPTSTEP>& steps)
  {
    Start();
    MakeSounds();
    ASSERT_FALSE(steps.empty());
    size_t next = 0;
    for (double now = 0.0; now < steps.back().time - 1e-6; now = Now())
    {
      for (; next < steps.size() && steps[next].time <= now + 1e-6; next++)
        Carry(steps[next]);
      Frame();
      bound.push_back(BoundVoices());
    }
    for (int frames = 0; BoundVoices() > 0 && frames < 3000; frames++)
      Frame();
  }
  // Closes the manager and forgets the run, for the next case.
  void Reset()
  {
    Close();
    heard.left.clear();
    streams.clear();
    bound.clear();
    answers.clear();
    handle = nullptr;
    starvedUntil = 0.0;
  }
};

// Where the answers must say that a sound plays, in seconds from the first
// play; a span to below 0 runs to the end of the sound heard.
struct PLAYINGSPAN
{
  double from;
  double to;
};

// Frames this near an edge of a span are not judged.
const double ANSWER_EDGE = 0.03;

// Each answer inside a span says playing, the manager's and the handle's;
// each one outside every span says not playing. The wrong ones are counted,
// the first of each kind named.
void ExpectAnswers(const std::vector<ANSWER>& answers, const std::vector<PLAYINGSPAN>& spans, double end)
{
  ASSERT_FALSE(answers.empty());
  int wrong[2] = {0, 0};   // the manager's, the handle's
  double first[2] = {-1.0, -1.0};
  for (const ANSWER& answer : answers)
  {
    bool inside = false, near = false;
    for (const PLAYINGSPAN& span : spans)
    {
      double to = span.to < 0.0 ? end : span.to;
      inside = inside || (answer.time >= span.from + ANSWER_EDGE && answer.time <= to - ANSWER_EDGE);
      near = near || (answer.time > span.from - ANSWER_EDGE && answer.time < to + ANSWER_EDGE);
    }
    if (!inside && near)
      continue;
    const bool given[2] = {answer.anyPlaying, answer.handlePlaying};
    for (int i = 0; i < 2; i++)
    {
      if (given[i] != inside && wrong[i]++ == 0)
        first[i] = answer.time;
    }
  }
  EXPECT_EQ(wrong[0], 0) << "IsAnyPlaying wrong from " << first[0] << " s";
  EXPECT_EQ(wrong[1], 0) << "the handle's IsPlaying wrong from " << first[1] << " s";
  EXPECT_GT(answers.back().time, end + ANSWER_EDGE); // asked after the end too
}
} // namespace

// A stream stopped and played again in one frame starts anew on one voice:
// heard whole from the restart, and no voice kept after it.
TEST_F(STREAMSCRIPT, AStreamStoppedAndPlayedInOneFrameIsHeardWholeOnOneVoice)
{
  Run("A_stop_play_same_frame.txt");
  double delay = StartDelay(Sound("t660.ogg"));
  ExpectTones(TonePerHalfSecond(heard), {{delay, 1.0, 660.0}, {1.0 + delay, 5.0 + delay, 660.0}});
  std::vector<SEGMENT> tones = FindSegments(heard.left);
  ASSERT_FALSE(tones.empty());
  // The restart's four seconds end the sound, its start delay after 1 s.
  EXPECT_NEAR((double)tones.back().end / MIX_RATE, 5.0 + delay, 0.02);
  EXPECT_EQ(*std::max_element(bound.begin(), bound.end()), 1);
  EXPECT_EQ(bound.back(), 0); // played out by the script's end
}

// Forty restarts, each before the next update, then another stream: one
// voice bound all along, each restart heard until the next, the last one
// whole beside the new stream.
TEST_F(STREAMSCRIPT, FortyRestartsLeaveNoVoiceBehind)
{
  Run("L_restart40.txt");
  double delay660 = StartDelay(Sound("t660.ogg")), delay440 = StartDelay(Sound("t440.ogg"));
  // Each restart is heard until the next one; the last one whole.
  std::vector<SPAN> spans;
  for (int restart = 0; restart < 40; restart++)
    spans.push_back({0.5 * restart + delay660, 0.5 * restart + 0.5, 660.0});
  spans.push_back({20.0 + delay660, 24.0 + delay660, 660.0});
  spans.push_back({21.0 + delay440, 25.0 + delay440, 440.0});
  ExpectTones(TonePerHalfSecond(heard), spans);
  size_t before440 = 21 * 100;
  ASSERT_GT(bound.size(), before440);
  EXPECT_EQ(*std::max_element(bound.begin(), bound.begin() + (long)before440), 1);
  EXPECT_EQ(*std::max_element(bound.begin(), bound.end()), 2);
  EXPECT_EQ(bound.back(), 0);
}

// A queue that runs dry, behind a paused main thread or a decoder slower
// than the sound: the voice starts again once two seconds are queued anew,
// and the whole stream is heard.
TEST_F(STREAMSCRIPT, AStreamWhoseQueueRunsDryIsHeardWhole)
{
  const struct
  {
    const char* script;
    const char* file;
    double seconds;
    double resumed; // the sound goes on its start delay after this (0: not judged)
  } cases[] = {{"I_stall5_mid_stream.txt", "t440_12.ogg", 12.0, 6.0},
               {"J_wav192k_10s.txt", "r192000_10.wav", 10.0, 0.0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_NEAR(HeardSeconds(heard), c.seconds, 0.05);
    std::vector<SEGMENT> segments = FindSegments(heard.left);
    if (c.resumed > 0.0)
    {
      ASSERT_EQ(segments.size(), 2u);
      EXPECT_NEAR((double)segments[1].begin / MIX_RATE, c.resumed + StartDelay(Sound(c.file)), 0.05);
    }
    // Each half second inside a run of sound carries the tone; one cut by
    // a run's start or end is not judged.
    std::vector<double> tones = TonePerHalfSecond(heard);
    const size_t half = (size_t)(HALF * MIX_RATE);
    for (size_t i = 0; i < tones.size(); i++)
    {
      bool inside = false;
      for (const SEGMENT& segment : segments)
        inside = inside || (segment.begin <= i * half && (i + 1) * half <= segment.end);
      if (inside)
      {
        EXPECT_NEAR(tones[i], 440.0, 6.0) << "half second from " << (double)i * HALF << " s";
      }
    }
    EXPECT_EQ(BoundVoices(), 0);
    Reset();
  }
}

// The same dry queue while every frame asks whether anything plays: the
// stream is still playing through the gap, heard whole, and not playing
// once its sound has ended. The queue runs dry behind a paused main thread,
// behind a decoder that falls behind (the frames go on), or is starved
// before the first two seconds are queued.
TEST_F(STREAMSCRIPT, AStreamIsPlayingThroughADryQueueAndEndsWithItsSound)
{
  const struct
  {
    const char* script;
    std::vector<double> begins; // each heard run begins its start delay after this
  } cases[] = {{"I_stall5_mid_stream.txt", {0.0, 6.0}},
               {"M_starve5_mid_stream.txt", {0.0, 6.0}},
               {"N_starve3_at_start.txt", {3.0}}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.script);
    asking = true;
    Run(c.script);
    double delay = StartDelay(Sound("t440_12.ogg"));
    EXPECT_NEAR(HeardSeconds(heard), 12.0, 0.05);
    std::vector<SEGMENT> segments = FindSegments(heard.left);
    EXPECT_EQ(segments.size(), c.begins.size());
    for (size_t i = 0; i < segments.size() && i < c.begins.size(); i++)
      EXPECT_NEAR((double)segments[i].begin / MIX_RATE, c.begins[i] + delay, 0.05);
    ExpectAnswers(answers, {{0.0, -1.0}}, segments.empty() ? 0.0 : (double)segments.back().end / MIX_RATE);
    EXPECT_EQ(BoundVoices(), 0);
    Reset();
  }
}

// A stream stopped by StopAll or through its handle is over: its voice is
// free after the next Update, nothing more is heard, and the stream played
// again a second later is heard whole.
TEST_F(STREAMSCRIPT, AStoppedStreamLetsGoOfItsVoiceAtTheNextUpdate)
{
  for (const char* script : {"O_stopall_then_play.txt", "P_handle_stop_then_play.txt"})
  {
    SCOPED_TRACE(script);
    asking = true;
    Run(script);
    double delay = StartDelay(Sound("t440_12.ogg"));
    std::vector<SEGMENT> segments = FindSegments(heard.left);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_NEAR((double)segments[0].begin / MIX_RATE, delay, 0.05);
    EXPECT_NEAR((double)segments[0].end / MIX_RATE, 2.0, 0.02);
    EXPECT_NEAR((double)segments[1].begin / MIX_RATE, 3.0 + delay, 0.05);
    EXPECT_NEAR((double)(segments[1].end - segments[1].begin) / MIX_RATE, 12.0, 0.05);
    // Frames of 10 ms: the frame from 2 s on is the 201st.
    ASSERT_GT(bound.size(), 300u);
    EXPECT_EQ(*std::max_element(bound.begin() + 200, bound.begin() + 300), 0);
    ExpectAnswers(answers, {{0.0, 2.0}, {3.0, -1.0}}, (double)segments.back().end / MIX_RATE);
    EXPECT_EQ(BoundVoices(), 0);
    Reset();
  }
}

// A stream of packets shorter than a frame (192 kHz: 5.3 ms against frames
// of 10 ms) keeps up once it has started, through a second's stall too:
// heard in one run of ten seconds, 440 Hz in the half seconds from its start.
TEST_F(STREAMSCRIPT, AStreamOfPacketsShorterThanAFrameIsHeardWithoutAGap)
{
  for (const char* script : {"J_wav192k_10s.txt", "K_wav192k_stall1.txt"})
  {
    SCOPED_TRACE(script);
    Run(script);
    std::vector<SEGMENT> segments = FindSegments(heard.left);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_NEAR((double)segments[0].begin / MIX_RATE, StartDelay(Sound("r192000_10.wav")), 0.05);
    EXPECT_NEAR((double)(segments[0].end - segments[0].begin) / MIX_RATE, 10.0, 0.05);
    MIX run{std::vector<int16_t>(heard.left.begin() + (long)segments[0].begin, heard.left.end())};
    std::vector<double> tones = TonePerHalfSecond(run);
    ASSERT_GE(tones.size(), 20u);
    int at440 = 0;
    for (size_t i = 0; i < 20; i++)
      at440 += std::abs(tones[i] - 440.0) <= 6.0;
    EXPECT_GE(at440, 19);
    EXPECT_EQ(BoundVoices(), 0);
    Reset();
  }
}

// A paused stream is silent until its handle plays it again, then goes on
// from where it was: the tones follow the file with the pauses cut in, and
// Play on a stream that plays changes nothing.
TEST_F(STREAMSCRIPT, APausedStreamGoesOnWhereItWasWhenPlayedAgain)
{
  const struct
  {
    const char* script;
    std::vector<std::pair<double, double>> pauses;
  } cases[] = {{"Q_pause_resume.txt", {{4.0, 6.0}}}, {"S_pause_twice.txt", {{1.5, 2.0}, {7.0, 8.0}}}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.script);
    Run(c.script);
    double delay = StartDelay(Sound("steps12.ogg")), paused = 0.0;
    for (const auto& pause : c.pauses)
      paused += pause.second - pause.first;
    std::vector<SPAN> spans = PausedSteps(delay, c.pauses, 12.0);
    ExpectTones(TonePerHalfSecond(heard), spans);
    EXPECT_NEAR(HeardSeconds(heard), 12.0, 0.05);
    std::vector<SEGMENT> segments = FindSegments(heard.left);
    ASSERT_EQ(segments.size(), c.pauses.size() + 1);
    EXPECT_NEAR((double)segments.back().end / MIX_RATE, delay + 12.0 + paused, 0.05);
    EXPECT_EQ(BoundVoices(), 0);
    Reset();
  }
}

namespace
{
// The periods between the first and the last rising zero crossing of the
// stretch (each placed between its two samples) per second; 0 with fewer
// than two crossings.
double PeriodFrequency(const std::vector<int16_t>& samples, size_t begin, size_t end)
{
  double first = 0.0, last = 0.0;
  int crossings = 0;
  for (size_t i = begin + 1; i < end; i++)
  {
    if (samples[i - 1] >= 0 || samples[i] < 0)
      continue;
    last = (double)(i - 1) + -samples[i - 1] / (double)(samples[i] - samples[i - 1]);
    if (crossings++ == 0)
      first = last;
  }
  return crossings < 2 ? 0.0 : (crossings - 1) * (double)MIX_RATE / (last - first);
}

// The steps of steps.ogg heard in order (0 for 400 Hz to 7 for 1100 Hz):
// windows of 50 ms within the runs of sound, each near a step's tone; a step
// counts where two windows in a row find it (a window across a change of
// tone can come near any tone between the two), once however long it lasts.
std::vector<int> HeardSteps(const MIX& mix)
{
  std::vector<int> steps;
  const size_t window = MIX_RATE / 20;
  for (const SEGMENT& segment : FindSegments(mix.left))
  {
    int before = -1;
    for (size_t begin = segment.begin; begin + window <= segment.end; begin += window)
    {
      double frequency = PeriodFrequency(mix.left, begin, begin + window);
      int step = (int)std::lround((frequency - 400.0) / 100.0);
      if (step < 0 || step > 7 || std::abs(frequency - (400.0 + 100.0 * step)) > 10.0)
        step = -1;
      if (step >= 0 && step == before && (steps.empty() || steps.back() != step))
        steps.push_back(step);
      before = step;
    }
  }
  return steps;
}
} // namespace

// A looped stream whose queue runs dry, behind a paused main thread or a
// starved decoder, goes on from where it was: the half-second steps are
// heard in the file's order, round after round.
TEST_F(STREAMSCRIPT, ALoopedStreamWhoseQueueRunsDryGoesOnInFileOrder)
{
  for (const char* script : {"P_loop_with_a_stall.txt", "R_loop_with_a_starve.txt"})
  {
    SCOPED_TRACE(script);
    Run(script);
    std::vector<int> steps = HeardSteps(heard);
    ASSERT_GE(steps.size(), 24u); // three rounds at least
    EXPECT_EQ(steps[0], 0);
    int wrong = 0;
    for (size_t i = 1; i < steps.size(); i++)
      if (steps[i] != (steps[i - 1] + 1) % 8 && wrong++ == 0)
        ADD_FAILURE() << "step " << steps[i] << " after " << steps[i - 1] << " (heard step " << i << ")";
    EXPECT_EQ(wrong, 0);
    manager->StopSound(streams[0]);
    manager->Update();
    EXPECT_EQ(BoundVoices(), 0);
    Reset();
  }
}

// A stream paused before its voice first sounded, its start's worth queued
// or not, stays silent until its handle plays it again and is then heard
// from its start; paused and then stopped by StopAll, it is over and lets go
// of its voice, and played again it is heard whole.
TEST_F(STREAMSCRIPT, AStreamPausedBeforeItStartsIsSilentUntilItIsResumed)
{
  const struct
  {
    const char* script;
    double from;       // the sound begins here, or its start delay after
    bool queued;       // the start's worth was queued at the resume
    bool stoppedAtOne; // StopAll at 1 s, played again at 2 s
  } cases[] = {{"T_pause_before_start.txt", 3.0, true, false},
               {"U_pause_before_start_then_stopall.txt", 2.0, false, true},
               {"V_resume_before_the_start_is_queued.txt", 2.0, false, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.script);
    Run(c.script);
    double begin = c.from + (c.queued ? 0.0 : StartDelay(Sound("steps12.ogg")));
    std::vector<SEGMENT> segments = FindSegments(heard.left);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_NEAR((double)segments[0].begin / MIX_RATE, begin, 0.05);
    EXPECT_NEAR(HeardSeconds(heard), 12.0, 0.05);
    ExpectTones(TonePerHalfSecond(heard), PausedSteps(begin, {}, 12.0));
    if (c.stoppedAtOne)
    {
      // Frames of 10 ms: the one from 1 s on is the 101st.
      ASSERT_GT(bound.size(), 200u);
      EXPECT_EQ(*std::max_element(bound.begin() + 100, bound.begin() + 200), 0);
    }
    EXPECT_EQ(BoundVoices(), 0);
    Reset();
  }
}

// A stream paused while its queue has run dry, behind a stalled main thread
// or a starved decoder, stays silent until it is resumed and then goes on
// where it was: the whole file is heard once, its tones in order.
TEST_F(STREAMSCRIPT, AStreamPausedWhileItsQueueRanDryGoesOnWhereItWasAtTheResume)
{
  const struct
  {
    const char* script;
    double pause;
  } cases[] = {{"W_pause_while_dry.txt", 6.0}, {"X_pause_while_starved_dry.txt", 5.5}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.script);
    Run(c.script);
    double delay = StartDelay(Sound("steps12.ogg"));
    std::vector<SEGMENT> segments = FindSegments(heard.left);
    ASSERT_EQ(segments.size(), 2u);
    double dry = (double)segments[0].end / MIX_RATE;
    EXPECT_LT(dry, c.pause); // the queue ran dry before the pause
    EXPECT_NEAR((double)segments[1].begin / MIX_RATE, 8.0, 0.05);
    EXPECT_NEAR(HeardSeconds(heard), 12.0, 0.05);
    ExpectTones(TonePerHalfSecond(heard), PausedSteps(delay, {{dry, 8.0}}, 12.0));
    EXPECT_EQ(BoundVoices(), 0);
    Reset();
  }
}

namespace
{
// The first and one past the last sample of the left channel of interleaved
// stereo samples that are not silent.
SEGMENT LoudSpan(const std::vector<int16_t>& stereo)
{
  SEGMENT span{0, 0};
  bool found = false;
  for (size_t i = 0; i < stereo.size() / 2; i++)
  {
    if (std::abs(stereo[i * 2]) < SILENCE)
      continue;
    if (!found)
      span.begin = i;
    found = true;
    span.end = i + 1;
  }
  return span;
}
} // namespace

// A streamed WMA file (its decoder holds its last 2,048 samples until it is
// drained) is heard to the last sample ffmpeg decodes; looped, every pass is
// as long, so that the file's start comes round at whole multiples of its
// length.
TEST_F(STREAMSCRIPT, AStreamedFileIsHeardToTheLastSampleItsDecoderGives)
{
  Run("Y_wma_tail.txt");
  std::vector<int16_t> decoded = MEDIAFIXTURE::DecodeWithFfmpeg(Sound("tail400.wma"));
  const size_t length = decoded.size() / 2;
  ASSERT_GT(length, (size_t)MIX_RATE);
  SEGMENT loud = LoudSpan(decoded);
  std::vector<SEGMENT> segments = FindSegments(heard.left);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_NEAR((double)(segments[0].end - segments[0].begin), (double)(loud.end - loud.begin), 0.003 * MIX_RATE);
  EXPECT_EQ(BoundVoices(), 0);
  Reset();

  Run("Z_wma_looped.txt");
  segments = FindSegments(heard.left);
  ASSERT_EQ(segments.size(), 1u); // no gap between the passes
  const size_t begin = segments[0].begin, window = MIX_RATE / 20;
  const double first = Rms(heard.left, begin, begin + window);
  ASSERT_GT(first, 800.0);
  for (size_t pass = 1; pass <= 3; pass++)
  {
    const size_t at = begin + pass * length;
    ASSERT_LT(at + window, segments[0].end);
    std::vector<int16_t> difference(window);
    for (size_t i = 0; i < window; i++)
      difference[i] = (int16_t)(heard.left[at + i] - heard.left[begin + i]);
    EXPECT_LT(Rms(difference, 0, window), 0.05 * first) << "pass " << pass;
  }
  EXPECT_EQ(BoundVoices(), 0);
  Reset();
}

// A looped sound whose looping is switched off ends at the end of the pass
// it is in, streamed as loaded: switched off in each second of a pass of 5
// s, in the second pass, while paused, and a sound of 1 s (shorter than
// what a stream reads ahead) in its passes and while paused before its
// start, with two passes queued.
TEST_F(STREAMSCRIPT, ALoopedStreamSwitchedOffEndsWithThePassItIsInAsALoadedSoundDoes)
{
  // Seconds from the sound's start (a stream's start delay after its play;
  // a time before the start is the play's), a pause of none when its end is 0.
  const struct
  {
    const char* file;
    double length;
    double off;
    double pause, resume;
    int passes;
  } cases[] = {{"t550_5.ogg", 5.0, 0.5, 0.0, 0.0, 1}, {"t550_5.ogg", 5.0, 1.5, 0.0, 0.0, 1},
               {"t550_5.ogg", 5.0, 2.5, 0.0, 0.0, 1}, {"t550_5.ogg", 5.0, 3.5, 0.0, 0.0, 1},
               {"t550_5.ogg", 5.0, 4.5, 0.0, 0.0, 1}, {"t550_5.ogg", 5.0, 6.5, 0.0, 0.0, 2},
               {"t550_5.ogg", 5.0, 4.5, 4.3, 5.3, 1}, {"t770_1.ogg", 1.0, 0.5, 0.0, 0.0, 1},
               {"t770_1.ogg", 1.0, 2.5, 0.0, 0.0, 3}, {"t770_1.ogg", 1.0, 0.5, -1.0, 1.0, 1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.file) + " off at " + std::to_string(c.off) + (c.resume > 0.0 ? " paused" : ""));
    double lengths[2] = {0.0, 0.0};
    for (bool streamed : {false, true})
    {
      const double start = streamed ? StartDelay(Sound(c.file)) : 0.0;
      auto at = [&](double seconds) { return std::max(0.0, start + seconds); };
      std::vector<SCRIPTSTEP> steps = {{0.0, streamed ? "play" : "load", c.file, 1}};
      if (c.resume > 0.0)
        steps.push_back({at(c.pause), "pause", c.file, 0});
      steps.push_back({at(c.off), "noloop", c.file, 0});
      if (c.resume > 0.0)
        steps.push_back({at(c.resume), "resume", c.file, 0});
      steps.push_back({at(c.resume + (c.passes + 2) * c.length), "end", "", 0});
      Run(steps);
      const char* how = streamed ? "streamed" : "loaded";
      EXPECT_EQ(FindSegments(heard.left).size(), c.pause > 0.0 ? 2u : 1u) << how;
      lengths[streamed] = HeardSeconds(heard);
      EXPECT_NEAR(lengths[streamed], c.passes * c.length, 0.02) << how;
      EXPECT_EQ(BoundVoices(), 0) << how;
      Reset();
    }
    EXPECT_NEAR(lengths[1], lengths[0], 0.01);
  }
}

// Seeded orders of a pause, its resume and the looping switched off, at
// random times (the pause before the switch, while the sound surely plays):
// the streamed sound is heard as long as the loaded one, 5 s and 1 s clips.
TEST_F(STREAMSCRIPT, ALoopedStreamSwitchedOffInRandomOrdersIsHeardAsLongAsTheLoadedOne)
{
  std::mt19937 random(31);
  for (int round = 0; round < 8; round++)
  {
    const bool shortClip = round % 2 != 0;
    const char* file = shortClip ? "t770_1.ogg" : "t550_5.ogg";
    const double length = shortClip ? 1.0 : 5.0;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double off = 2.5 * length * unit(random), pause = off * unit(random), resume = pause + 0.1 + 2.0 * unit(random);
    const bool paused = unit(random) < 0.5;
    SCOPED_TRACE("round " + std::to_string(round) + ": off at " + std::to_string(off) +
                 (paused ? ", paused from " + std::to_string(pause) + " to " + std::to_string(resume) : ""));
    double lengths[2] = {0.0, 0.0};
    for (bool streamed : {false, true})
    {
      const double start = streamed ? StartDelay(Sound(file)) : 0.0;
      std::vector<SCRIPTSTEP> steps = {{start + off, "noloop", file, 0}};
      if (paused)
      {
        steps.push_back({start + pause, "pause", file, 0});
        steps.push_back({start + resume, "resume", file, 0});
      }
      std::stable_sort(steps.begin(), steps.end(),
                       [](const SCRIPTSTEP& a, const SCRIPTSTEP& b) { return a.time < b.time; });
      steps.insert(steps.begin(), {0.0, streamed ? "play" : "load", file, 1});
      steps.push_back({start + resume + off + 2.0 * length, "end", "", 0});
      Run(steps);
      lengths[streamed] = HeardSeconds(heard);
      EXPECT_EQ(BoundVoices(), 0) << (streamed ? "streamed" : "loaded");
      Reset();
    }
    EXPECT_NEAR(lengths[1], lengths[0], 0.02);
    EXPECT_GE(lengths[0], length - 0.02);
  }
}
