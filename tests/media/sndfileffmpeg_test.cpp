// Whole-file decoding through FFmpeg of media made by ffmpeg itself, checked
// against ffprobe and against ffmpeg's own decode of the same file.
#include <gtest/gtest.h>

#include <cstdio> // SEEK_SET, SEEK_CUR, SEEK_END
#include <cstdlib>
#include <sstream>

extern "C" {
#include <libavformat/avio.h> // AVSEEK_SIZE
}

#include "foundation/kbuffer.h"
#include "media/ffmpeg/mediaframereaderlibav.h"
#include "media/ffmpeg/sndfileffmpeg.h"
#include "platform/grpfile.h"
#include "platform/moprafactory.h"
#include "tests/media/mediafixture.h"
#include "tests/support/logcapture.h"
#include "tests/support/testfolder.h"

namespace
{
namespace fs = std::filesystem;

// Members are initialised in declaration order, so folder is constructed before sounds reads the
// current directory. PathOf and Load both build on sounds, so a test makes its media with PathOf
// and then loads it by bare name.
struct SOUNDFILES : testing::Test
{
  TESTFOLDER folder;
  std::string sounds = (fs::current_path() / "resources").string();

  // The destructor body runs before the members are destroyed, so the factory instance is dropped
  // while folder still exists.
  ~SOUNDFILES() override { MOPRA::FACTORY::DelInstance(); }
  std::string PathOf(const std::string& name) const { return sounds + "/" + name; }
  // A whole-file load; null when it failed.
  std::unique_ptr<SNDFILEFFMPEG> Load(const std::string& name)
  {
    std::unique_ptr<SNDFILEFFMPEG> file(new SNDFILEFFMPEG());
    // Both strings are named locals because Load is handed only the pointers from Get, which have
    // to stay valid for the whole call.
    GRPSTRING path(PathOf(name).c_str());
    GRPSTRING shortName(name.c_str());
    if (!file->Load(path.Get(), shortName.Get(), false))
      return nullptr;
    return file;
  }
};

struct TONE
{
  const char* name;
  int rate;
  int channels;
  const char* codec;
  // Serves both as the tolerance for lengths and as the margin that CountDifferences skips; 1 for
  // the PCM formats, which have no larger block.
  int frame; // samples per channel of one codec frame
};

// Samples per channel that differ by more than one step from ffmpeg's own
// decode, outside one frame at each end.
size_t CountDifferences(const int16_t* ours, size_t ourCount, const std::vector<int16_t>& theirs, int channels,
                        int frame)
{
  // Counts here are interleaved values, not samples per channel. Only the part both decodes have
  // is compared, so a missing tail is not counted as a difference and callers check the lengths
  // separately.
  size_t common = std::min(ourCount, theirs.size());
  // Frames are per channel, so the margin is scaled up: 1152 for a stereo MP3 skips 2304 values at
  // each end.
  size_t margin = (size_t)frame * channels;
  size_t differences = 0;
  // The margin is added to i rather than subtracted from common, because the unsigned subtraction
  // would wrap for a decode shorter than the margin. Such an input runs no turn and gives 0. The
  // 16-bit operands are promoted to int, so even a full-scale difference does not overflow.
  for (size_t i = margin; i + margin < common; i++)
    if (std::abs(ours[i] - theirs[i]) > 1)
      differences++;
  return differences;
}
} // namespace

TEST_F(SOUNDFILES, TonesDecodeAsFfmpegDecodesThem)
{
  const TONE tones[] = {
    {"mono44.mp3", 44100, 1, "-c:a libmp3lame -b:a 128k", 1152},
    {"stereo48.mp3", 48000, 2, "-c:a libmp3lame -b:a 192k", 1152},
    {"mono44.ogg", 44100, 1, "-c:a libvorbis", 2048},
    {"stereo48.ogg", 48000, 2, "-c:a libvorbis", 2048},
    {"mono96.wav", 96000, 1, "-c:a pcm_s16le", 1},
    {"stereo44.flac", 44100, 2, "-c:a flac", 4608},
    {"mono44.caf", 44100, 1, "-c:a alac", 4096},
    {"stereo44.wma", 44100, 2, "-c:a wmav2", 2048},
    {"mono8.au", 8000, 1, "-c:a pcm_mulaw", 1},
  };
  for (const TONE& tone : tones)
  {
    SCOPED_TRACE(tone.name);
    // The format is picked twice over: the codec arguments choose the encoder, and ffmpeg takes
    // the container from the file's extension.
    ASSERT_TRUE(MEDIAFIXTURE::MakeTone(PathOf(tone.name), 440, 1.0, tone.rate, tone.channels, tone.codec));
    std::unique_ptr<SNDFILEFFMPEG> file = Load(tone.name);
    ASSERT_NE(file, nullptr);
    // Compared as text because Probe returns ffprobe's output as it is; a probe that prints
    // nothing gives an empty string and fails here.
    EXPECT_EQ(std::to_string(file->GetRate()), MEDIAFIXTURE::Probe(PathOf(tone.name), "sample_rate"));
    EXPECT_EQ(std::to_string(file->GetChannels()), MEDIAFIXTURE::Probe(PathOf(tone.name), "channels"));
    EXPECT_EQ(*file->GetName().Get(), *GRPSTRING(tone.name).Get());
    KBUFFER* samples = file->GetSamples();
    ASSERT_NE(samples, nullptr);
    // GetSize is in bytes and a sample takes two, so count is the number of interleaved values
    // over all channels.
    size_t count = samples->GetSize() / 2;
    size_t perChannel = count / tone.channels;
    // The tone lasts one second, so the samples per channel should equal the rate: 48000 give or
    // take 1152 for stereo48.mp3, which is 0.024 s in the duration check that follows.
    EXPECT_NEAR((double)perChannel, tone.rate, tone.frame);
    EXPECT_NEAR(file->GetDuration(), 1.0, (double)tone.frame / tone.rate);
    std::vector<int16_t> reference = MEDIAFIXTURE::DecodeWithFfmpeg(PathOf(tone.name));
    // Both sides are interleaved here, so the tolerance is one frame times the channels. This
    // check is also what catches a short decode that CountDifferences would pass over.
    EXPECT_NEAR((double)count, (double)reference.size(), (double)tone.frame * tone.channels);
    EXPECT_EQ(CountDifferences((const int16_t*)samples->Get(), count, reference, tone.channels, tone.frame), 0u);
  }
}

// A sound cut without re-encoding, as editors trim it (an MP4's edit list:
// the packets before the cut flagged discard, the samples to skip said on
// the first): decoded from the cut as ffmpeg decodes it, sample for sample.
TEST_F(SOUNDFILES, ASoundCutWithoutReencodingDecodesFromItsCut)
{
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(PathOf("whole.m4a"), 440, 3.0, 44100, 1, "-c:a aac"));
  for (const std::string cut : {"0.5", "1.0"})
  {
    SCOPED_TRACE(cut);
    const std::string name = "cut" + cut + ".m4a";
    // With -ss ahead of -i and -c copy, ffmpeg seeks in the input and copies packets, so the cut
    // can fall inside a packet and has to be described in the container.
    ASSERT_TRUE(MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -y -ss " + cut + " -i \"" + PathOf("whole.m4a") +
                                  "\" -c copy \"" + PathOf(name) + "\""));
    std::unique_ptr<SNDFILEFFMPEG> file = Load(name);
    ASSERT_NE(file, nullptr);
    const std::vector<int16_t> reference = MEDIAFIXTURE::DecodeWithFfmpeg(PathOf(name));
    const size_t count = file->GetSamples()->GetSize() / 2;
    // Shows that the reference itself was cut, within one AAC frame of 1024 samples: 110250
    // samples are expected for the cut at 0.5 s and 88200 for the one at 1.0 s.
    EXPECT_NEAR((double)reference.size(), 44100 * (3.0 - std::atof(cut.c_str())), 1024.0);
    EXPECT_EQ(count, reference.size());
    // A frame of 0 makes the margin 0, so the first and last samples are compared too. Those are
    // the ones that a wrongly placed cut would change.
    EXPECT_EQ(CountDifferences((const int16_t*)file->GetSamples()->Get(), count, reference, 1, 0), 0u);
  }
}

TEST_F(SOUNDFILES, AHeaderWithoutDurationTakesItFromTheSamples)
{
  // Piped out, an MP3 carries no length in any header.
  ASSERT_TRUE(MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -f lavfi -i sine=frequency=300:duration=2 -c:a libmp3lame "
                                "-write_xing 0 -f mp3 - > \"" +
                                PathOf("noxing.mp3") + "\""));
  std::unique_ptr<SNDFILEFFMPEG> file = Load("noxing.mp3");
  ASSERT_NE(file, nullptr);
  // The sine source is mono, so this is also the number of samples per channel, and dividing it by
  // the rate gives seconds.
  size_t count = file->GetSamples()->GetSize() / 2;
  EXPECT_GT(file->GetDuration(), 0.0f);
  EXPECT_NEAR(file->GetDuration(), (double)count / file->GetRate(), 0.05);
  EXPECT_GT(file->GetTotalSamples(), 0);
}

TEST_F(SOUNDFILES, AnOggNamedMp3LoadsByItsContent)
{
  // Made under its true extension first, since ffmpeg would choose an MP3 container for a name
  // ending in .mp3; the rename then changes the name and leaves the bytes alone.
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(PathOf("tone.ogg"), 440, 1.0, 44100, 1, "-c:a libvorbis"));
  fs::rename(PathOf("tone.ogg"), PathOf("tone.mp3"));
  std::unique_ptr<SNDFILEFFMPEG> file = Load("tone.mp3");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetChannels(), 1);
}

TEST_F(SOUNDFILES, VideoPacketsAreDroppedWhenOnlyAudioIsWanted)
{
  ASSERT_TRUE(MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -f lavfi -i testsrc=duration=1:size=64x48:rate=10 "
                                "-f lavfi -i sine=duration=1 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest \"" +
                                PathOf("both.mp4") + "\""));
  std::unique_ptr<SNDFILEFFMPEG> file = Load("both.mp4");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetChannels(), 1);

  // The same file is read again one level lower, where each packet and its kind can be seen.
  MEDIAFRAMEREADERLIBAV reader;
  reader.SetWantAudio(true);
  ASSERT_TRUE(reader.Open(GRPSTRING(PathOf("both.mp4").c_str())));
  MEDIAPACKET packet;
  int delivered = 0;
  while (!reader.IsEOF())
  {
    // Cleared before each read, so that a kind left over from the previous packet cannot satisfy
    // the check.
    packet.kind = 0;
    // A false answer does not mean the end: it is also what a dropped video packet gives, so the
    // loop is governed by IsEOF alone.
    if (reader.ReadPacket(&packet))
    {
      delivered++;
      EXPECT_EQ(packet.kind, MEDIAPACKET::KIND_AUDIO);
      EXPECT_GT(packet.time, 0.0);
    }
  }
  // The reader's own count has to match the packets handed out, so dropped video packets must not
  // be included in it.
  EXPECT_EQ(delivered, reader.GetPacketsRead());
  EXPECT_GT(delivered, 0);
}

TEST_F(SOUNDFILES, AVideoOnlyFileKeepsItsWholeExtradataAndLoadsNoSound)
{
  std::string path = PathOf("video.mp4");
  ASSERT_TRUE(MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -f lavfi -i testsrc=duration=1:size=64x48:rate=10 -an "
                                "-c:v libx264 -pix_fmt yuv420p \"" +
                                path + "\""));
  LOGCAPTURE log;
  EXPECT_EQ(Load("video.mp4"), nullptr);
  // Asserted rather than expected, because the next line indexes the first entry.
  ASSERT_EQ(log.GetLines().size(), 1u);
  EXPECT_EQ(log.GetLines()[0].message, path + ": no audio stream");

  // Audio wanted, none there: the video packets are dropped, nothing fails.
  MEDIAFRAMEREADERLIBAV audio;
  audio.SetWantAudio(true);
  ASSERT_TRUE(audio.Open(GRPSTRING(path.c_str())));
  MEDIAPACKET packet;
  while (!audio.IsEOF())
    EXPECT_FALSE(audio.ReadPacket(&packet));
  EXPECT_EQ(audio.GetPacketsRead(), 0);

  MEDIAFRAMEREADERLIBAV video;
  video.SetWantVideo(true);
  ASSERT_TRUE(video.Open(GRPSTRING(path.c_str())));
  EXPECT_EQ(video.GetWidth(), 64);
  EXPECT_EQ(video.GetHeight(), 48);
  std::string probed;
  MEDIAFIXTURE::Run("ffprobe -v error -select_streams v:0 -show_entries stream=extradata_size "
                    "-of default=noprint_wrappers=1:nokey=1 \"" + path + "\"",
                    &probed);
  // Compares the number of bytes with the size ffprobe reports, so extradata that was cut short or
  // padded fails.
  EXPECT_EQ(video.GetExtraData().size(), (size_t)std::atoi(probed.c_str()));
  ASSERT_TRUE(video.ReadPacket(&packet));
  EXPECT_EQ(packet.kind, MEDIAPACKET::KIND_VIDEO);
  EXPECT_GT(packet.size, 0);
}

namespace
{
// Each packet of the reader's pass over the file, up to its end flag: time
// stamp, size and an FNV-1a hash of the bytes.
std::vector<std::string> Pass(MEDIAFRAMEREADERLIBAV& reader)
{
  std::vector<std::string> packets;
  MEDIAPACKET packet;
  // The end flag decides, not the result of ReadPacket, so a read that delivers nothing is skipped
  // without ending the pass.
  while (!reader.IsEnd())
    if (reader.ReadPacket(&packet))
    {
      // The product is meant to wrap modulo 2^64, which unsigned arithmetic guarantees.
      uint64_t hash = 14695981039346656037ull;
      for (int32_t k = 0; k < packet.size; k++)
        hash = (hash ^ packet.data[k]) * 1099511628211ull;
      // One packet object is refilled on every turn, so what must outlast the turn is copied into
      // text as "pts size hash". The caller relies on this order and on the single spaces.
      packets.push_back(std::to_string(packet.pts) + " " + std::to_string(packet.size) + " " + std::to_string(hash));
    }
  return packets;
}
} // namespace

TEST_F(SOUNDFILES, ARewoundPassGivesTheSamePacketsAsTheFirst)
{
  // AAC in MP4 starts with priming packets of negative time stamps.
  const std::pair<const char*, const char*> files[] = {
      {"tone.m4a", "-c:a aac"}, {"tone.mp3", "-c:a libmp3lame"}, {"tone.ogg", "-c:a libvorbis"},
      {"tone.flac", "-c:a flac"}, {"tone.caf", "-c:a alac"}};
  for (const auto& [name, codec] : files)
  {
    SCOPED_TRACE(name);
    ASSERT_TRUE(MEDIAFIXTURE::MakeTone(PathOf(name), 440, 0.5, 44100, 1, codec));
    std::string probed;
    ASSERT_TRUE(MEDIAFIXTURE::Run("ffprobe -v error -select_streams a:0 -show_entries packet=pts,size "
                                  "-of csv=p=0 \"" + PathOf(name) + "\"",
                                  &probed));
    MEDIAFRAMEREADERLIBAV reader;
    reader.SetWantAudio(true);
    ASSERT_TRUE(reader.Open(GRPSTRING(PathOf(name).c_str())));
    std::vector<std::string> first = Pass(reader);
    // ffprobe's "pts,size" lines, side data left out.
    std::string listed, expected;
    // Drops the hash after the last space and turns the first space into a comma: "-1024 23 987"
    // becomes "-1024,23". The position found in the full text still holds in the shortened one,
    // because the cut comes later.
    for (const std::string& packet : first)
      listed += packet.substr(0, packet.rfind(' ')).replace(packet.find(' '), 1, ",") + "\n";
    std::istringstream lines(probed);
    // Each line is cut at its second comma, so "0,417,x" becomes "0,417". With a single comma the
    // search finds nothing and substr keeps the whole line.
    for (std::string line; std::getline(lines, line);)
      if (!line.empty())
        expected += line.substr(0, line.find(',', line.find(',') + 1)) + "\n";
    EXPECT_EQ(listed, expected);
    // The first pass ran until the end flag was set, so the rewind starts from a finished reader
    // and has to clear that flag; otherwise the second pass would return no packets.
    EXPECT_GE(reader.Rewind(), 0);
    EXPECT_FALSE(reader.IsEnd());
    std::vector<std::string> second = Pass(reader);
    // The hash takes part here, so the packets' bytes must match as well as their stamps and
    // sizes.
    EXPECT_EQ(second, first);
  }
}

// A rewind that cannot open the file again (emptied meanwhile) answers an
// error and leaves a reader that reads nothing and goes cleanly.
TEST_F(SOUNDFILES, ARewindThatCannotReopenLeavesNoStreamBehind)
{
  std::string path = PathOf("emptied.mp4");
  ASSERT_TRUE(MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -f lavfi -i testsrc=duration=1:size=64x48:rate=10 -f lavfi "
                                "-i sine=duration=1 -c:v libx264 -pix_fmt yuv420p -c:a aac \"" +
                                path + "\""));
  // Held by pointer so that the reader can be destroyed inside the test body, after the failed
  // rewind.
  auto reader = std::make_unique<MEDIAFRAMEREADERLIBAV>();
  reader->SetWantVideo(true);
  reader->SetWantAudio(true);
  ASSERT_TRUE(reader->Open(GRPSTRING(path.c_str())));
  MEDIAPACKET packet;
  ASSERT_TRUE(reader->ReadPacket(&packet));
  // The path still exists but holds no container any more, so opening it again finds no format.
  fs::resize_file(path, 0);
  EXPECT_LT(reader->Rewind(), 0);
  EXPECT_FALSE(reader->ReadPacket(&packet));
  EXPECT_TRUE(reader->IsEnd());
  reader.reset();
}

TEST_F(SOUNDFILES, TheSeekCallbackTellsPositionZeroFromFailure)
{
  // The positions lseek gives on a 100-byte file, an error below 0.
  MEDIAFIXTURE::WriteBytes(PathOf("hundred.bin"), std::vector<uint8_t>(100, 7));
  GRPFILE* file = MOPRA::FACTORY::GetInstance()->CreateFile();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->Open(GRPSTRING(PathOf("hundred.bin").c_str()).Get(), GRPFILE::MODE_READ), 0);
  // The rows share one file and run in order, each SEEK_CUR starting where the row before left
  // off. After the move to 100, an offset of -101 must fail without moving, which the next row
  // proves by reaching 99. Likewise AVSEEK_SIZE answers 100 but leaves the position at 30, so the
  // last row comes back to 0.
  const struct
  {
    int64_t offset;
    int whence;
    int64_t position; // -1: an error
  } moves[] = {
      {10, SEEK_SET, 10},    {-10, SEEK_CUR, 0},     {-100, SEEK_END, 0}, {0, SEEK_CUR, 0},
      {0, SEEK_END, 100},    {-101, SEEK_CUR, -1},   {-1, SEEK_CUR, 99},  {-101, SEEK_END, -1},
      {0, SEEK_SET, 0},      {-1, SEEK_CUR, -1},     {30, SEEK_CUR, 30},  {0, AVSEEK_SIZE, 100},
      {-30, SEEK_CUR, 0},
  };
  for (const auto& move : moves)
  {
    int64_t position = MEDIAFRAMEREADERLIBAV::SeekCallback(file, move.offset, move.whence);
    // Any negative value counts as a failure; zero is a valid position and is compared exactly.
    if (move.position < 0)
      EXPECT_LT(position, 0) << move.offset << " " << move.whence;
    else
      EXPECT_EQ(position, move.position) << move.offset << " " << move.whence;
  }
  delete file;
}

namespace
{
struct BADFILE
{
  const char* name;
  // Null where the wording is left open; then only the source and the leading path are checked.
  const char* reason;
};

// A 44-byte PCM WAV header with the given channels and rate and no samples.
std::vector<uint8_t> WavHeader(uint16_t channels, uint32_t rate, uint32_t dataBytes)
{
  std::vector<uint8_t> header(44, 0);
  // Writes the lowest byte first, as RIFF requires on any host: 44100, or 0xAC44, is stored as 44
  // AC 00 00.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
      header[at + i] = (uint8_t)(v >> (8 * i));
  };
  auto put16 = [&](size_t at, uint16_t v) {
    header[at] = (uint8_t)v;
    header[at + 1] = (uint8_t)(v >> 8);
  };
  memcpy(&header[0], "RIFF", 4);
  // The RIFF size leaves out its own tag and size field, 8 bytes in all: 44 - 8 = 36, plus the
  // data.
  put32(4, 36 + dataBytes);
  memcpy(&header[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, channels);
  put32(24, rate);
  // Bytes per second, 88200 for mono at 44100 Hz. The arithmetic is unsigned 32-bit, so 60000
  // channels wrap around to 997032704 rather than overflow.
  put32(28, rate * channels * 2);
  // Bytes of one sample across all channels, reduced to 16 bits: 60000 channels give 120000,
  // stored as 54464.
  put16(32, (uint16_t)(channels * 2));
  put16(34, 16);
  memcpy(&header[36], "data", 4);
  put32(40, dataBytes);
  return header;
}
} // namespace

TEST_F(SOUNDFILES, BadFilesGiveNullAndOneLineNamingFileAndReason)
{
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(PathOf("good.mp3"), 440, 1.0, 44100, 1, "-c:a libmp3lame"));
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(PathOf("six.wav"), 440, 0.2, 44100, 6, "-c:a pcm_s16le"));
  std::vector<uint8_t> good = MEDIAFIXTURE::ReadBytes(PathOf("good.mp3"));
  MEDIAFIXTURE::WriteBytes(PathOf("empty.mp3"), {});
  MEDIAFIXTURE::WriteBytes(PathOf("truncated.mp3"), std::vector<uint8_t>(good.begin(), good.begin() + 60));
  MEDIAFIXTURE::WriteBytes(PathOf("text.mp3"), std::vector<uint8_t>(400, 'x'));
  MEDIAFIXTURE::WriteBytes(PathOf("headeronly.wav"), WavHeader(1, 44100, 0));
  std::vector<uint8_t> manyChannels = WavHeader(60000, 44100, 4000);
  // The 4000 bytes announced in the header are really appended, so the file is not also truncated
  // and the channel count is what sets it apart; the file with the extreme rate is built the same
  // way.
  manyChannels.resize(manyChannels.size() + 4000);
  MEDIAFIXTURE::WriteBytes(PathOf("channels.wav"), manyChannels);
  std::vector<uint8_t> fastRate = WavHeader(1, 0x7FFFFFFF, 4000);
  fastRate.resize(fastRate.size() + 4000);
  MEDIAFIXTURE::WriteBytes(PathOf("rate.wav"), fastRate);

  // 25 minutes of stereo silence: a small file past the decoded-size limit.
  ASSERT_TRUE(MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -f lavfi -i anullsrc=r=48000:cl=stereo -t 1500 -c:a flac \"" +
                                PathOf("long.flac") + "\""));

  // missing.mp3 is deliberately not created above. long.flac decodes to 1500 s x 48000 x 2
  // channels x 2 bytes = 288,000,000 bytes, although silence compresses to very little.
  const BADFILE files[] = {
    {"missing.mp3", "cannot open the file"}, {"empty.mp3", "unknown format"},
    {"truncated.mp3", nullptr}, {"text.mp3", "unknown format"},
    {"headeronly.wav", "no samples decoded"}, {"six.wav", "not mono or stereo"},
    {"channels.wav", nullptr},               {"rate.wav", nullptr},
    {"long.flac", "decoded size over the limit"},
  };
  for (const BADFILE& bad : files)
  {
    SCOPED_TRACE(bad.name);
    // Created anew for each file, so the count of one line covers this load only.
    LOGCAPTURE log;
    EXPECT_EQ(Load(bad.name), nullptr);
    ASSERT_EQ(log.GetLines().size(), 1u);
    const LOGCAPTURE::LINE& line = log.GetLines()[0];
    EXPECT_EQ(line.source, "SNDFILEFFMPEG::Load");
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the full path.
    EXPECT_EQ(line.message.rfind(PathOf(bad.name) + ": ", 0), 0u) << line.message;
    if (bad.reason)
    {
      EXPECT_EQ(line.message, PathOf(bad.name) + ": " + bad.reason);
    }
  }
}
