// The picture size of H.264 sequence parameter sets in each chroma format,
// with field coding and with scaling lists: sets of streams libx264 (through
// ffmpeg) writes, against ffprobe's size, and reduced sets of real streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/videocodech264.h"
#include "tests/media/mediafixture.h"
#include "tests/support/testfolder.h"

namespace
{
// The first sequence parameter set of an Annex B stream, without its NAL
// header byte (emulation-prevention bytes kept, as the parser takes it).
std::vector<uint8_t> FirstSps(const std::vector<uint8_t>& stream)
{
  for (size_t i = 0; i + 3 < stream.size(); i++)
  {
    if (stream[i] != 0 || stream[i + 1] != 0 || stream[i + 2] != 1 || (stream[i + 3] & 0x1f) != 7)
      continue;
    size_t end = i + 4;
    while (end + 2 < stream.size() && !(stream[end] == 0 && stream[end + 1] == 0 && stream[end + 2] <= 1))
      end++;
    if (end + 2 >= stream.size())
      end = stream.size();
    return std::vector<uint8_t>(stream.begin() + (long)i + 4, stream.begin() + (long)end);
  }
  return {};
}

struct FORMAT
{
  const char* size;
  const char* filter;
  const char* options;
  // The scaling lists moved from the picture set into the sequence set.
  bool sequenceLists = false;
};

// The libx264 parameters of a custom matrix: every 4x4 and 8x8 list, with steps up, down,
// wrapping past 255 and a zero delta.
std::string CustomMatrix()
{
  std::string four = "6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,255";
  std::string eight;
  for (int k = 0; k < 64; k++)
    eight += (k ? "," : "") + std::to_string(k % 9 == 0 ? 250 : 4 + (k * 7) % 60);
  return "8x8dct=1:cqm4=" + four + ":cqm8=" + eight;
}

const std::string LISTS_TOOL = std::string(MOPRA_TEST_DATA) + "/../../../tools/video/sps_scaling_lists.py";
} // namespace

TEST(VideoSps, SizeFollowsTheChromaFormatAndFieldCoding)
{
  TESTFOLDER folder;
  const FORMAT formats[] = {
      {"170x94", "", "-pix_fmt yuv420p"},
      {"1920x1080", "", "-pix_fmt yuv420p -flags +ildct+ilme -x264-params interlaced=1"},
      {"170x92", "", "-pix_fmt yuv420p -flags +ildct+ilme -x264-params interlaced=1"},
      {"170x93", "", "-pix_fmt yuv422p"},
      {"171x93", "", "-pix_fmt yuv444p"},
      {"640x360", ",format=gray", "-pix_fmt gray"},
      {"171x93", ",format=gray", "-pix_fmt gray"},
      {"170x94", "", "-pix_fmt yuv420p", true},
      {"170x92", "", "-pix_fmt yuv422p -flags +ildct+ilme -x264-params interlaced=1", true},
      {"171x93", "", "-pix_fmt yuv444p", true},
  };
  for (const FORMAT& format : formats)
  {
    std::string options = format.options;
    // Parameters already given take the matrix after theirs.
    if (format.sequenceLists)
      options += (options.find("-x264-params") == std::string::npos ? " -x264-params " : ":") + CustomMatrix();
    std::string label = std::string(format.size) + " " + options;
    SCOPED_TRACE(label);
    ASSERT_TRUE(MEDIAFIXTURE::Run(std::string("ffmpeg -nostdin -v error -y -f lavfi -i \"testsrc=size=") +
                                  format.size + ":rate=25" + format.filter +
                                  "\" -frames:v 1 -c:v libx264 -preset ultrafast " + options +
                                  " -f h264 clip.h264"));
    if (format.sequenceLists)
    {
      ASSERT_TRUE(MEDIAFIXTURE::Run("python3 \"" + LISTS_TOOL + "\" clip.h264 lists.h264 && mv lists.h264 clip.h264"));
    }
    std::string probed;
    ASSERT_TRUE(MEDIAFIXTURE::Run("ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                                  "-of csv=p=0:s=x clip.h264",
                                  &probed));
    while (!probed.empty() && (probed.back() == '\n' || probed.back() == '\r'))
      probed.pop_back();
    EXPECT_EQ(probed, format.size);
    VIDEOCODECH264 parser;
    ASSERT_TRUE(parser.ParseSPS(FirstSps(MEDIAFIXTURE::ReadBytes("clip.h264"))));
    EXPECT_EQ(std::to_string(parser.GetWidth()) + "x" + std::to_string(parser.GetHeight()), probed);
  }
}

TEST(VideoSps, ReducedSetsGiveTheSizeOfTheirStreams)
{
  const std::pair<const char*, const char*> sets[] = {{"sps-interlaced-1920x1080.sps", "1920x1080"},
                                                      {"sps-yuv422-1920x1080.sps", "1920x1080"},
                                                      {"sps-yuv444-1920x1080.sps", "1920x1080"},
                                                      {"sps-monochrome-640x360.sps", "640x360"},
                                                      {"sps-scaling-lists-640x360.sps", "640x360"}};
  for (const auto& [name, size] : sets)
  {
    VIDEOCODECH264 parser;
    ASSERT_TRUE(parser.ParseSPS(MEDIAFIXTURE::ReadBytes(std::string(MOPRA_TEST_DATA) + "/" + name))) << name;
    EXPECT_EQ(std::to_string(parser.GetWidth()) + "x" + std::to_string(parser.GetHeight()), size) << name;
  }
}

// An extended sample aspect ratio (aspect_ratio_idc 255) carries its width
// and height in the set; the timing after them gives the rate ffprobe reads.
TEST(VideoSps, TheFrameRateFollowsAnExtendedSampleAspectRatio)
{
  TESTFOLDER folder;
  const std::pair<const char*, const char*> cases[] = {{"4/1", "4:1"}, {"1/1", "1:1"}, {"7/5", "7:5"}};
  for (const auto& [sar, probedSar] : cases)
  {
    SCOPED_TRACE(sar);
    ASSERT_TRUE(MEDIAFIXTURE::Run(std::string("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=30 "
                                              "-vf setsar=") +
                                  sar + " -frames:v 1 -c:v libx264 -preset ultrafast -f h264 clip.h264"));
    std::string probed;
    ASSERT_TRUE(MEDIAFIXTURE::Run("ffprobe -v error -select_streams v:0 -show_entries "
                                  "stream=sample_aspect_ratio,r_frame_rate -of csv=p=0 clip.h264",
                                  &probed));
    std::string rate = probed.substr(probed.find(',') + 1);
    rate = rate.substr(0, rate.find_first_of("\r\n"));
    EXPECT_EQ(probed.substr(0, probed.find(',')), probedSar);
    size_t slash = rate.find('/');
    ASSERT_NE(slash, std::string::npos) << probed;
    VIDEOCODECH264 parser;
    ASSERT_TRUE(parser.ParseSPS(FirstSps(MEDIAFIXTURE::ReadBytes("clip.h264"))));
    EXPECT_FLOAT_EQ(parser.GetFrameRate(), std::stof(rate.substr(0, slash)) / std::stof(rate.substr(slash + 1)));
    EXPECT_EQ(std::to_string(parser.GetWidth()) + "x" + std::to_string(parser.GetHeight()), "320x240");
  }
  // A reduced set of a 320x240, 30 fps stream at 4:1.
  VIDEOCODECH264 parser;
  ASSERT_TRUE(parser.ParseSPS(MEDIAFIXTURE::ReadBytes(std::string(MOPRA_TEST_DATA) + "/sps-sar-4to1-30fps.sps")));
  EXPECT_FLOAT_EQ(parser.GetFrameRate(), 30.0f);
}
