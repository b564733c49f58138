// H.264 clips decoded by FFmpeg into three planes, paced by the frame rate,
// and drawn by the video pass with the "Video" program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <regex>
#include <thread>

#include "foundation/kbuffer.h"
#include "foundation/kbufferbits.h"
#include "graphics/grpgl.h"
#include "graphics/grppassmanager.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "media/ffmpeg/mediaframereaderlibav.h"
#include "media/ffmpeg/videocodech264ffmpeg.h"
#include "media/grpvideopass.h"
#include "media/openal/sndopenalsource.h"
#include "media/openal/sndopenalstreamelement.h"
#include "media/sndstreamelement.h"
#include "media/sndstreaminstance.h"
#include "media/videoplayer.h"
#include "media/videowindowsfactory.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "platform/mopratimer.h"
#include "platform/pathmanager.h"
#include "platform/sndinstance.h"
#include "platform/sndsource.h"
#include "tests/media/videoclip.h"
#include "tests/media/videoplayback.h"
#include "tests/media/wavesound.h"
#include "tests/media/wavetones.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/testrenderer.h"
#include "tests/support/logcapture.h"

using namespace VIDEOPLAYBACKTOOLS;

namespace
{
const uint64_t RENDER_STEP_US = 16700;

std::string Folder()
{
  return (fs::current_path() / "video").string();
}

std::vector<uint8_t> Bytes(KBUFFER* buffer)
{
  return std::vector<uint8_t>(buffer->Get(), buffer->Get() + buffer->GetSize());
}

// An untagged limited-range BT.601 sample as colour, by the textbook:
// y = (Y - 16) / 219, cb = (U - 128) / 224, cr = (V - 128) / 224 and
// R = y + 1.402 cr, G = y - 0.344136 cb - 0.714136 cr, B = y + 1.772 cb.
void Convert(uint8_t y, uint8_t u, uint8_t v, int rgb[3])
{
  double Y = (y - 16.0) / 219.0, U = (u - 128.0) / 224.0, V = (v - 128.0) / 224.0;
  double c[3] = {Y + 1.402 * V, Y - 0.344136 * U - 0.714136 * V, Y + 1.772 * U};
  for (int i = 0; i < 3; i++)
    rgb[i] = (int)std::lround(std::clamp(c[i] * 255.0, 0.0, 255.0));
}

// ffmpeg's own rgb24 of the clip's first frame.
std::vector<uint8_t> FfmpegRgb(const std::string& clip)
{
  std::string bytes;
  MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -i \"" + clip + "\" -frames:v 1 -f rawvideo -pix_fmt rgb24 -", &bytes);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Fields of ffmpeg's header trace of the clip's sequence parameter set.
std::map<std::string, long> TraceSps(const std::string& clip)
{
  std::string text;
  MEDIAFIXTURE::Run("ffmpeg -nostdin -i \"" + clip + "\" -c:v copy -bsf:v trace_headers -f null - 2>&1", &text);
  std::map<std::string, long> fields;
  std::regex line(R"(\]\s+\d+\s+(\w+)\s+[01]+ = (\d+))");
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
    if (!fields.count((*it)[1]))
      fields[(*it)[1]] = std::stol((*it)[2]);
  return fields;
}

// The first sequence parameter set of the reader's avcC record, without
// its NAL header byte.
std::vector<uint8_t> FirstSps(const std::vector<uint8_t>& avcc)
{
  if (avcc.size() < 8 || (avcc[5] & 0x1f) == 0)
    return {};
  size_t length = (size_t)avcc[6] << 8 | avcc[7];
  if (8 + length > avcc.size() || length < 2)
    return {};
  return std::vector<uint8_t>(avcc.begin() + 9, avcc.begin() + 8 + (long)length);
}
} // namespace

class VideoDecoding : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    fs::create_directories(Folder());
  }
  // A decoder driven as the player drives it, on a clock stepped like
  // 60 frames per second; the planes of every picture, and the clock
  // steps at which pictures came.
  void DecodeAll(const std::string& file, std::vector<VIDEOCLIP::FRAME>& pictures, std::vector<int>& steps)
  {
    VIDEOCODECH264FFMPEG decoder(nullptr);
    HANDTIMER* clock = new HANDTIMER();
    decoder.SetTimer(clock);
    GRPSTRING path(file.c_str());
    ASSERT_TRUE(decoder.Open(path));
    ASSERT_TRUE(decoder.Init());
    for (int step = 0; step < 2000 && decoder.IsPlaying(); step++)
    {
      clock->now += RENDER_STEP_US;
      decoder.Decode();
      if (decoder.IsFrameReady())
      {
        pictures.push_back({Bytes(decoder.GetPlane(0)), Bytes(decoder.GetPlane(1)), Bytes(decoder.GetPlane(2))});
        steps.push_back(step);
      }
      decoder.Update();
    }
    EXPECT_TRUE(decoder.IsFinished());
  }
};

TEST_F(VideoDecoding, EveryPlaneEqualsItsSourceFrameInOrderOncePer40Ms)
{
  const struct
  {
    int width, height;
    size_t ySize, uvSize;
  } cases[] = {{160, 120, 19200, 4800}, {170, 94, 15980, 3995}, {1280, 720, 921600, 230400}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    VIDEOCLIP clip = VIDEOCLIP::Make(c.width, c.height, 30, false);
    std::string file = Folder() + "/pattern.mp4";
    ASSERT_TRUE(clip.Write(file));
    std::vector<VIDEOCLIP::FRAME> pictures;
    std::vector<int> steps;
    DecodeAll(file, pictures, steps);
    ASSERT_EQ(pictures.size(), clip.frames.size());
    for (size_t i = 0; i < pictures.size(); i++)
    {
      ASSERT_EQ(pictures[i].y.size(), c.ySize);
      ASSERT_EQ(pictures[i].u.size(), c.uvSize);
      EXPECT_TRUE(pictures[i].y == clip.frames[i].y) << "Y of frame " << i;
      EXPECT_TRUE(pictures[i].u == clip.frames[i].u) << "U of frame " << i;
      EXPECT_TRUE(pictures[i].v == clip.frames[i].v) << "V of frame " << i;
    }
    // 40 ms apart at 16.7 ms a frame: picture i is due (i + 1) x 40 ms
    // after the first frame and comes at the first frame at or after that
    // (two or three frames after the one before, 25 a second).
    for (size_t i = 0; i < steps.size(); i++)
      EXPECT_EQ((uint64_t)steps[i], ((i + 1) * 40000 + RENDER_STEP_US - 1) / RENDER_STEP_US) << "picture " << i;
  }
}

TEST_F(VideoDecoding, TheSequenceParameterSetAgreesWithFfmpegsTrace)
{
  for (int size : {0, 1})
  {
    VIDEOCLIP clip = VIDEOCLIP::Make(size ? 170 : 1280, size ? 94 : 720, 2, true);
    std::string file = Folder() + "/sps.mp4";
    ASSERT_TRUE(clip.Write(file));
    MEDIAFRAMEREADERLIBAV reader;
    reader.SetWantVideo(true);
    ASSERT_TRUE(reader.Open(GRPSTRING(file.c_str())));
    VIDEOCODECH264 parser;
    ASSERT_TRUE(parser.ParseSPS(FirstSps(reader.GetExtraData())));
    std::map<std::string, long> trace = TraceSps(file);
    ASSERT_TRUE(trace.count("pic_height_in_map_units_minus1"));
    long cropUnits = trace["frame_cropping_flag"] ? 2 : 0;
    long width = (trace["pic_width_in_mbs_minus1"] + 1) * 16 -
                 (cropUnits ? 2 * (trace["frame_crop_left_offset"] + trace["frame_crop_right_offset"]) : 0);
    long height = (trace["pic_height_in_map_units_minus1"] + 1) * 16 -
                  (cropUnits ? 2 * (trace["frame_crop_top_offset"] + trace["frame_crop_bottom_offset"]) : 0);
    EXPECT_EQ(parser.GetWidth(), width);
    EXPECT_EQ(parser.GetHeight(), height);
    EXPECT_EQ(parser.GetWidth(), clip.width);
    EXPECT_EQ(parser.GetHeight(), clip.height);
    ASSERT_TRUE(trace.count("time_scale"));
    EXPECT_FLOAT_EQ(parser.GetFrameRate(), (float)trace["time_scale"] / (float)trace["num_units_in_tick"] * 0.5f);
  }
}

TEST_F(VideoDecoding, ABaselineSetOf68MapUnitsIs1920By1088)
{
  KBUFFER buffer;
  KBUFFERBITS bits(&buffer);
  auto ue = [&](uint32_t value) {
    uint32_t code = value + 1, length = 0;
    while ((code >> length) > 1)
      length++;
    bits.PutBits(length, 0);
    bits.PutBits(length + 1, code);
  };
  buffer.Resize(32);
  bits.PutBits(8, 66); // profile
  bits.PutBits(8, 0);
  bits.PutBits(8, 40);
  ue(0);               // seq_parameter_set_id
  ue(0);               // log2_max_frame_num_minus4
  ue(2);               // pic_order_cnt_type
  ue(1);               // max_num_ref_frames
  bits.PutBits(1, 0);
  ue(119);             // pic_width_in_mbs_minus1
  ue(67);              // pic_height_in_map_units_minus1
  bits.PutBits(1, 1);  // frame_mbs_only_flag
  bits.PutBits(1, 1);
  bits.PutBits(1, 0);  // no cropping
  bits.PutBits(1, 0);  // no VUI
  std::vector<uint8_t> sps(buffer.Get(), buffer.Get() + buffer.GetSize());
  VIDEOCODECH264 parser;
  ASSERT_TRUE(parser.ParseSPS(sps));
  EXPECT_EQ(parser.GetWidth(), 1920);
  EXPECT_EQ(parser.GetHeight(), 1088);
  EXPECT_FLOAT_EQ(parser.GetFrameRate(), 25.0f);
  EXPECT_FALSE(parser.ParseSPS({66, 0})); // too short for a picture size
}

TEST_F(VideoDecoding, AFileThatDoesNotOpenFailsWithOneLine)
{
  MEDIAFIXTURE::WriteBytes(Folder() + "/broken.mp4", std::vector<uint8_t>(300, 7));
  for (const char* name : {"/broken.mp4", "/missing.mp4"})
  {
    LOGCAPTURE log;
    VIDEOCODECH264FFMPEG decoder(nullptr);
    GRPSTRING path((Folder() + name).c_str());
    EXPECT_FALSE(decoder.Open(path));
    EXPECT_FALSE(decoder.Init());
    EXPECT_FALSE(decoder.IsPlaying());
    EXPECT_FALSE(decoder.Decode());
    size_t lines = 0;
    for (const LOGCAPTURE::LINE& line : log.GetLines())
      lines += line.source == "VIDEOCODECH264FFMPEG::Open";
    EXPECT_EQ(lines, 1u) << name;
  }
}

TEST_F(VideoPlayback, ThePassShowsEveryFrameInItsColourAndTheEndSendsOneEvent)
{
  StartAll();
  VIDEOCLIP clip = VIDEOCLIP::Make(160, 120, 30, true);
  ASSERT_TRUE(clip.Write(VideoPath("solid.mp4")));
  GRPVIDEOPASS* pass = player->Play(u"solid.mp4");
  ASSERT_NE(pass, nullptr);
  EXPECT_TRUE(player->IsPlaying());
  scene->AddPass(pass);
  std::vector<std::array<int, 3>> seen = PlayToTheEnd(30.0);
  EXPECT_TRUE(player->IsFinished());
  EXPECT_EQ(events.finished, 1);
  EXPECT_EQ(player->GetCodec(), nullptr);
  GLTESTWINDOW::WritePNG(TestOutPath("media_video_last.png"));

  // Before the first picture has come the plane is black (its planes hold
  // nothing yet); then every frame in order.
  std::vector<std::array<int, 3>> expected;
  for (int i = 0; i < 30; i++)
  {
    uint8_t y, u, v;
    VIDEOCLIP::SolidColour(i, y, u, v);
    int rgb[3];
    Convert(y, u, v, rgb);
    expected.push_back({rgb[0], rgb[1], rgb[2]});
  }
  auto near = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
    for (int i = 0; i < 3; i++)
      if (std::abs(a[i] - b[i]) > 2)
        return false;
    return true;
  };
  size_t first = 0;
  while (first < seen.size() && !near(seen[first], expected[0]))
    first++;
  std::string all;
  for (auto& c : seen)
    all += std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + " ";
  for (size_t i = 0; i < first; i++)
    EXPECT_TRUE(near(seen[i], {0, 0, 0})) << "before the first picture: " << all;
  ASSERT_EQ(seen.size() - first, expected.size()) << all;
  for (size_t i = 0; i < expected.size(); i++)
    EXPECT_TRUE(near(seen[first + i], expected[i]))
      << "frame " << i << ": " << seen[first + i][0] << "," << seen[first + i][1] << "," << seen[first + i][2]
      << " for " << expected[i][0] << "," << expected[i][1] << "," << expected[i][2];

  // Ended: a later step changes nothing and sends nothing.
  player->Update();
  renderer->Render();
  EXPECT_EQ(events.finished, 1);
}

TEST_F(VideoPlayback, ThePictureStandsUprightAndItsEdgeRowsKeepTheirColours)
{
  StartAll();
  // 256 rows, red over blue: limited-range bytes whose conversion is pure
  // red (81, 90, 240) and pure blue (41, 240, 110) within 2/255.
  const uint8_t redYuv[3] = {81, 90, 240}, blueYuv[3] = {41, 240, 110};
  VIDEOCLIP clip = VIDEOCLIP::Make(256, 256, 3, true);
  for (VIDEOCLIP::FRAME& frame : clip.frames)
  {
    for (size_t i = 0; i < frame.y.size(); i++)
      frame.y[i] = i / 256 < 128 ? redYuv[0] : blueYuv[0];
    for (size_t i = 0; i < frame.u.size(); i++)
    {
      const uint8_t* yuv = i / 128 < 64 ? redYuv : blueYuv;
      frame.u[i] = yuv[1];
      frame.v[i] = yuv[2];
    }
  }
  ASSERT_TRUE(clip.Write(VideoPath("edges.mp4")));
  GRPVIDEOPASS* pass = player->Play(u"edges.mp4");
  ASSERT_NE(pass, nullptr);
  scene->AddPass(pass);
  std::vector<uint8_t> top, bottom;
  PlayUntil(30.0, [&]() {
    top = GLTESTWINDOW::ReadPixels(0, GLTESTWINDOW::HEIGHT - 1, GLTESTWINDOW::WIDTH, 1);
    bottom = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, 1);
    return top[0] > 200 || top[2] > 200 || bottom[0] > 200 || bottom[2] > 200;
  });
  GLTESTWINDOW::WritePNG(TestOutPath("media_video_edges.png"));
  ASSERT_FALSE(top.empty());
  int red[3], blue[3];
  Convert(redYuv[0], redYuv[1], redYuv[2], red);
  Convert(blueYuv[0], blueYuv[1], blueYuv[2], blue);
  for (int x = 0; x < GLTESTWINDOW::WIDTH; x++)
    for (int i = 0; i < 3; i++)
    {
      ASSERT_NEAR(top[(size_t)x * 4 + i], red[i], 2) << "top row, x " << x << " channel " << i;
      ASSERT_NEAR(bottom[(size_t)x * 4 + i], blue[i], 2) << "bottom row, x " << x << " channel " << i;
    }
}

// Clips made by ffmpeg: 75 % colour bars in limited-range BT.601 (untagged
// and tagged), the same converted to BT.709 and tagged so, a full-range
// grey, and bars in formats the player converts to 4:2:0; the colour drawn
// at the centre of each bar against ffmpeg's own rgb24 of the frame.
TEST_F(VideoPlayback, ColoursFollowTheRangeAndMatrixOfTheClip)
{
  StartAll();
  const int width = 320, height = 240, bars = 8;
  const std::string source = "-f lavfi -i pal75bars=size=320x240:rate=25";
  const struct
  {
    const char* name;
    std::string input;
    const char* output;
    const char* format; // as ffprobe reads the clip
  } clips[] = {
    {"bt601", source, "-pix_fmt yuv420p", "yuv420p"},
    {"bt601-tagged", source, "-pix_fmt yuv420p -colorspace smpte170m -color_range tv", "yuv420p"},
    {"bt709", "-i \"" + VideoPath("bt601.mp4") + "\" -vf scale=out_color_matrix=bt709",
     "-pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 -color_trc bt709", "yuv420p"},
    {"grey-full", "-f lavfi -i color=c=0x5a5a5a:size=320x240:rate=25", "-pix_fmt yuvj420p", "yuvj420p"},
    {"yuv444p", source, "-pix_fmt yuv444p", "yuv444p"},
    {"yuvj422p", source, "-pix_fmt yuvj422p", "yuvj422p"},
    {"yuv420p10", source, "-pix_fmt yuv420p10le", "yuv420p10le"},
    {"gbrp", source, "-c:v libx264rgb -pix_fmt bgr24", "gbrp"},
  };
  for (const auto& clip : clips)
  {
    SCOPED_TRACE(clip.name);
    std::string file = VideoPath((std::string(clip.name) + ".mp4").c_str());
    ASSERT_TRUE(MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -y " + clip.input + " -frames:v 4 -c:v libx264 -qp 0 " +
                                  clip.output + " \"" + file + "\""));
    std::string probed;
    MEDIAFIXTURE::Run("ffprobe -v error -show_entries stream=pix_fmt -of csv=p=0 \"" + file + "\"", &probed);
    ASSERT_EQ(probed.substr(0, probed.find_first_of("\r\n")), clip.format);
    std::vector<uint8_t> expected = FfmpegRgb(file);
    ASSERT_EQ(expected.size(), (size_t)width * height * 3);

    GRPVIDEOPASS* pass = player->Play(GRPSTRING((std::string(clip.name) + ".mp4").c_str()));
    ASSERT_NE(pass, nullptr);
    scene->AddPass(pass);
    // The bars' centres on the frame and in the window (the window's rows
    // count from the bottom).
    auto drawnAt = [&](int bar, uint8_t rgba[4]) {
      int x = (2 * bar + 1) * GLTESTWINDOW::WIDTH / (2 * bars);
      GLTESTWINDOW::ReadPixel(x, GLTESTWINDOW::HEIGHT / 2, rgba);
    };
    auto expectedAt = [&](int bar, int channel) {
      size_t x = (size_t)(2 * bar + 1) * width / (2 * bars);
      return (int)expected[((size_t)height / 2 * width + x) * 3 + channel];
    };
    auto near = [&]() {
      for (int bar = 0; bar < bars; bar++)
      {
        uint8_t rgba[4];
        drawnAt(bar, rgba);
        for (int i = 0; i < 3; i++)
          if (std::abs(rgba[i] - expectedAt(bar, i)) > 3)
            return false;
      }
      return true;
    };
    PlayUntil(30.0, near);
    GLTESTWINDOW::WritePNG(TestOutPath(std::string("media_video_colours_") + clip.name + ".png"));
    for (int bar = 0; bar < bars; bar++)
    {
      uint8_t rgba[4];
      drawnAt(bar, rgba);
      for (int i = 0; i < 3; i++)
        EXPECT_NEAR(rgba[i], expectedAt(bar, i), 3) << "bar " << bar << " channel " << i;
    }
    player->Stop();
    delete pass;
  }
}

// The picture and the mix run on one clock, moved 10 ms by each drawn
// frame; the video ends once its sound has: the tone heard is the track
// ffmpeg decodes, to its end, at its pitch (a rate above 16 bits, and a 5.1
// track mixed down to two channels), and the pictures are shown.
TEST_F(VideoPlayback, TheWholeSoundTrackReachesTheMix)
{
  StartAll();
  const struct
  {
    const char* name;
    int rate, channels, heardChannels;
  } tracks[] = {{"tone.mp4", 44100, 1, 1}, {"tone96k.mp4", 96000, 2, 2}, {"tone51.mp4", 48000, 6, 2}};
  VIDEOCLIP clip = VIDEOCLIP::Make(160, 120, 30, true);
  for (const auto& track : tracks)
  {
    SCOPED_TRACE(track.name);
    std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(track.rate) + ":duration=1.2";
    ASSERT_TRUE(clip.Write(VideoPath(track.name), tone, "-c:a aac -ac " + std::to_string(track.channels) + " -shortest"));
    std::vector<SEGMENT> expected = FindSegments(HeardByFfmpeg(VideoPath(track.name)));
    ASSERT_EQ(expected.size(), 1u);

    events.finished = 0;
    GRPVIDEOPASS* pass = player->Play(GRPSTRING(track.name));
    ASSERT_NE(pass, nullptr);
    VIDEOCODECH264FFMPEG* decoder = dynamic_cast<VIDEOCODECH264FFMPEG*>(player->GetCodec());
    ASSERT_NE(decoder, nullptr);
    HANDTIMER* clock = new HANDTIMER();
    decoder->SetTimer(clock);
    SNDSTREAMELEMENT* sound = decoder->GetSoundElement();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetChannels(), track.heardChannels);
    EXPECT_EQ(sound->GetRate(), (uint32_t)track.rate);
    scene->AddPass(pass);
    // The clock goes with the decoder at the end of the video. Bounded by
    // frames (30 s of the clip's time), not by the machine's clock.
    int frames = 0;
    bool shown = false;
    size_t from = heard.left.size();
    PlayUntil(3600.0, [this, clock, &frames, &shown]() {
      uint8_t rgba[4];
      GLTESTWINDOW::ReadPixel(GLTESTWINDOW::WIDTH / 2, GLTESTWINDOW::HEIGHT / 2, rgba);
      shown = shown || rgba[0] + rgba[1] + rgba[2] > 30;
      if (player->GetCodec())
        clock->now += 10000;
      return ++frames > 3000;
    });
    EXPECT_EQ(events.finished, 1);
    EXPECT_TRUE(shown);
    Pump(0.3);
    EXPECT_FALSE(manager->IsAnyPlaying());
    delete pass;

    std::vector<int16_t> mix(heard.left.begin() + (long)from, heard.left.end());
    std::vector<SEGMENT> tones = FindSegments(mix);
    ASSERT_EQ(tones.size(), 1u);
    const SEGMENT& heardTone = tones[0];
    EXPECT_NEAR((double)(heardTone.end - heardTone.begin), (double)(expected[0].end - expected[0].begin),
                MIX_RATE / 100.0);
    EXPECT_NEAR(ZeroCrossingFrequency(mix, heardTone.begin + MIX_RATE / 10, heardTone.end - MIX_RATE / 10), 440.0, 6.0);
  }
}

// A paused video is still and silent: its sound pauses with its pictures
// and goes on with them where it was, and ends with its last picture, as in
// a play without a pause. The sound steps up 100 Hz each second.
TEST_F(VideoPlayback, APausedVideoPausesItsSoundAndBothEndTogether)
{
  StartAll();
  VIDEOCLIP clip = VIDEOCLIP::Make(160, 120, 150, true);
  const std::string steps = "-f lavfi -i \"aevalsrc='0.5*sin(2*PI*(300+100*floor(t))*t)':s=44100:d=6\"";
  ASSERT_TRUE(clip.Write(VideoPath("avsteps.mp4"), steps, "-c:a aac -shortest"));
  // Seconds from the play on, on the clock and in the mix alike.
  // The first play has no pause; in the last one the sound has not started
  // when the pause begins.
  const std::vector<std::vector<std::pair<double, double>>> cases = {
    {}, {{2.0, 3.5}}, {{1.0, 1.5}, {4.0, 4.6}}, {{0.0, 0.5}, {3.0, 3.3}}};
  double soundStart = 0.0, soundEnd = 0.0, lastPicture = 0.0; // of the play without a pause
  for (const auto& pauses : cases)
  {
    SCOPED_TRACE(pauses.size());
    GRPVIDEOPASS* pass = player->Play(u"avsteps.mp4");
    ASSERT_NE(pass, nullptr);
    HANDTIMER* clock = new HANDTIMER();
    ((VIDEOCODECH264FFMPEG*)player->GetCodec())->SetTimer(clock);
    scene->AddPass(pass);
    size_t from = heard.left.size();
    std::vector<double> pictures; // when the colour at the centre changed
    std::array<int, 3> shown = {0, 0, 0};
    int frames = 0;
    PlayUntil(3600.0, [&]() {
      double now = (double)(heard.left.size() - from) / MIX_RATE;
      uint8_t rgba[4];
      GLTESTWINDOW::ReadPixel(GLTESTWINDOW::WIDTH / 2, GLTESTWINDOW::HEIGHT / 2, rgba);
      std::array<int, 3> colour = {rgba[0], rgba[1], rgba[2]};
      if (colour != shown)
        pictures.push_back(now);
      shown = colour;
      // Before the mix of this frame and the pictures of the next.
      for (const auto& pause : pauses)
      {
        if (std::abs(now - pause.first) < 0.005)
          player->SetPaused(true);
        if (std::abs(now - pause.second) < 0.005)
          player->SetPaused(false);
      }
      if (player->GetCodec())
        clock->now += 10000;
      return ++frames > 3000;
    });
    EXPECT_TRUE(player->IsFinished());
    Pump(0.3);
    delete pass;
    ASSERT_EQ(pictures.size(), clip.frames.size());
    std::vector<int16_t> mix(heard.left.begin() + (long)from, heard.left.end());
    std::vector<SEGMENT> sound = FindSegments(mix);
    // A pause before the sound's start puts it off until the pause ends (the
    // sound is read ahead meanwhile); the pictures wait for every pause.
    double delay = soundStart, paused = 0.0, heardPaused = 0.0;
    std::vector<std::pair<double, double>> heardPauses;
    for (const auto& pause : pauses)
    {
      paused += pause.second - pause.first;
      if (pause.first < delay)
        delay = std::max(delay, pause.second);
      else
      {
        heardPauses.push_back(pause);
        heardPaused += pause.second - pause.first;
      }
    }
    ASSERT_EQ(sound.size(), heardPauses.size() + 1);
    double start = (double)sound.front().begin / MIX_RATE, end = (double)sound.back().end / MIX_RATE;
    if (pauses.empty())
    {
      soundStart = start;
      soundEnd = end;
      lastPicture = pictures.back();
      EXPECT_NEAR(soundEnd, lastPicture + 0.04, 0.1); // the last picture shows 40 ms
      continue;
    }
    for (const auto& pause : pauses)
      for (double at : pictures)
        EXPECT_FALSE(at > pause.first + 0.05 && at < pause.second) << "a picture at " << at << " s";
    EXPECT_NEAR(start, delay, 0.02);
    EXPECT_NEAR(end, delay + soundEnd - soundStart + heardPaused, 0.02);
    EXPECT_NEAR(pictures.back(), lastPicture + paused, 0.05);
    EXPECT_NEAR(end, pictures.back() + 0.04, 0.1);
    ExpectTones(TonePerHalfSecond({mix}), PausedSteps(delay, heardPauses, 6.0));
  }
}

namespace
{
// The colours solid pictures 0 to count - 1 of a clip are drawn in.
std::vector<std::array<int, 3>> SolidColours(int count)
{
  std::vector<std::array<int, 3>> colours;
  for (int i = 0; i < count; i++)
  {
    uint8_t y, u, v;
    VIDEOCLIP::SolidColour(i, y, u, v);
    int rgb[3];
    Convert(y, u, v, rgb);
    colours.push_back({rgb[0], rgb[1], rgb[2]});
  }
  return colours;
}

// The spans less the time from to to, where nothing is heard.
std::vector<SPAN> CutOut(const std::vector<SPAN>& spans, double from, double to)
{
  std::vector<SPAN> kept;
  for (const SPAN& span : spans)
  {
    if (span.from < from)
      kept.push_back({span.from, std::min(span.to, from), span.frequency});
    if (span.to > to)
      kept.push_back({std::max(span.from, to), span.to, span.frequency});
  }
  return kept;
}

// A clip's picture drawn at the centre: the index of the clip's frame of
// that colour (every frame has its own, 11/255 apart at least), -1 for none.
int PictureShown(const std::vector<std::array<int, 3>>& colours)
{
  uint8_t rgba[4];
  GLTESTWINDOW::ReadPixel(GLTESTWINDOW::WIDTH / 2, GLTESTWINDOW::HEIGHT / 2, rgba);
  for (size_t i = 0; i < colours.size(); i++)
    if (std::abs(rgba[0] - colours[i][0]) <= 3 && std::abs(rgba[1] - colours[i][1]) <= 3 &&
        std::abs(rgba[2] - colours[i][2]) <= 3)
      return (int)i;
  return -1;
}
} // namespace

// Four-second clips of a colour a picture, with a tone that steps up 100 Hz
// each second, drawn at steady frame lengths of 10 to 50 ms on a clock that
// goes with the mix. Picture i is due (i + 1) intervals after the first
// frame: each frame shows the latest picture due (within one, for times that
// fall on a frame), every picture when frames are no longer than an
// interval, the last one N intervals in, and the sound is heard whole to the
// file's end as ffmpeg decodes it. A frame stalled for 0.2 s is caught up at
// the next; one stalled for 2 s lets the sound run dry, and it goes on at
// its place on the time line, what the stall passed over dropped.
TEST_F(VideoPlayback, PicturesComeAtTheVideosRateAndTheSoundIsHeardToItsEndAtAnyFrameLength)
{
  StartAll();
  const struct
  {
    const char* rate;
    double interval; // seconds
    int frame;       // samples of the mix
    double stallAt, stall;
  } cases[] = {
    {"25", 1.0 / 25, 441, 0.0, 0.0}, {"25", 1.0 / 25, 750, 0.0, 0.0}, {"25", 1.0 / 25, 1455, 0.0, 0.0}, {"25", 1.0 / 25, 1764, 0.0, 0.0},
    {"25", 1.0 / 25, 2205, 0.0, 0.0}, {"30", 1.0 / 30, 441, 0.0, 0.0}, {"30", 1.0 / 30, 750, 0.0, 0.0}, {"30", 1.0 / 30, 1455, 0.0, 0.0},
    {"30", 1.0 / 30, 1764, 0.0, 0.0}, {"30", 1.0 / 30, 2205, 0.0, 0.0}, {"60", 1.0 / 60, 441, 0.0, 0.0}, {"60", 1.0 / 60, 750, 0.0, 0.0},
    {"60", 1.0 / 60, 2205, 0.0, 0.0}, {"24000/1001", 1001.0 / 24000, 735, 0.0, 0.0}, {"25", 1.0 / 25, 750, 1.0, 0.2},
    {"25", 1.0 / 25, 750, 1.0, 2.0}, {"25", 1.0 / 25, 2205, 1.0, 2.0},
  };
  const double seconds = 4.0;
  const std::string steps = "-f lavfi -i \"aevalsrc='0.5*sin(2*PI*(300+100*floor(t))*t)':s=44100:d=4\"";
  for (const auto& c : cases)
  {
    const double frameSeconds = (double)c.frame / MIX_RATE;
    SCOPED_TRACE(std::string(c.rate) + " a second at " + std::to_string(frameSeconds * 1000.0) + " ms, stall " +
                 std::to_string(c.stall));
    const int count = (int)std::ceil(seconds / c.interval - 1e-9);
    std::string name = std::string("steps") + std::to_string(std::lround(1.0 / c.interval * 1000.0)) + ".mp4";
    VIDEOCLIP clip = VIDEOCLIP::Make(160, 120, count, true);
    clip.rate = c.rate;
    if (!fs::exists(VideoPath(name.c_str())))
    {
      ASSERT_TRUE(clip.Write(VideoPath(name.c_str()), steps, "-c:a aac -shortest"));
    }
    const std::vector<std::array<int, 3>> colours = SolidColours(count);
    std::vector<SEGMENT> track = FindSegments(HeardByFfmpeg(VideoPath(name.c_str())));
    ASSERT_EQ(track.size(), 1u);

    events.finished = 0;
    GRPVIDEOPASS* pass = player->Play(GRPSTRING(name.c_str()));
    ASSERT_NE(pass, nullptr);
    HANDTIMER* clock = new HANDTIMER();
    ((VIDEOCODECH264FFMPEG*)player->GetCodec())->SetTimer(clock);
    scene->AddPass(pass);
    const size_t from = heard.left.size();
    std::vector<std::pair<double, int>> shown; // when a picture came, which
    int wrong = 0;
    bool stalled = false;
    int framesSinceStall = 0;
    const int catchUp = 8; // frames
    for (int frames = 0; !player->IsFinished() && frames < 5000; frames++)
    {
      renderer->Clear();
      renderer->Render();
      const double now = (double)(heard.left.size() - from) / MIX_RATE;
      int picture = PictureShown(colours);
      if (picture >= 0 && (shown.empty() || shown.back().second != picture))
        shown.push_back({now, picture});
      // After a stall the pictures due meanwhile may take a few frames to
      // decode: those frames are not judged.
      int due = std::min((int)std::floor(now / c.interval) - 1, count - 1);
      bool catching = stalled && framesSinceStall++ <= catchUp;
      if (due >= 0 && !catching && std::abs(picture - due) > 1 && wrong++ == 0)
        ADD_FAILURE() << "at " << now << " s picture " << picture << " for " << due;
      int length = c.frame;
      if (c.stall > 0.0 && !stalled && now >= c.stallAt)
      {
        length = (int)std::lround(c.stall * MIX_RATE);
        stalled = true;
      }
      MixFrame(clock, from, length);
    }
    EXPECT_TRUE(player->IsFinished());
    EXPECT_EQ(events.finished, 1);
    Pump(0.3);
    delete pass;
    EXPECT_EQ(wrong, 0);

    ASSERT_GE(shown.size(), 2u);
    const double first = shown.front().first, last = shown.back().first;
    const double perSecond = (shown.back().second - shown.front().second) / (last - first);
    std::printf("%s a second at %.0f ms frames (stall %.1f s): %.2f pictures a second, the last at %.3f s\n", c.rate,
                frameSeconds * 1000.0, c.stall, perSecond, last);
    EXPECT_EQ(shown.back().second, count - 1);
    EXPECT_NEAR(last, count * c.interval + frameSeconds / 2, frameSeconds / 2 + 0.002);
    EXPECT_NEAR(perSecond, 1.0 / c.interval, 1.0 / c.interval * (frameSeconds + 0.002) / (last - first));
    if (frameSeconds <= c.interval && c.stall == 0.0)
    {
      EXPECT_EQ(shown.size(), (size_t)count); // every picture, in order
    }
    for (size_t i = 1; i < shown.size(); i++)
      ASSERT_GT(shown[i].second, shown[i - 1].second);

    std::vector<int16_t> mix(heard.left.begin() + (long)from, heard.left.end());
    std::vector<SEGMENT> sound = FindSegments(mix);
    ASSERT_EQ(sound.size(), c.stall > 1.0 ? 2u : 1u);
    size_t heardSamples = 0;
    for (const SEGMENT& segment : sound)
      heardSamples += segment.end - segment.begin;
    const size_t gap = sound.size() == 2 ? sound[1].begin - sound[0].end : 0;
    EXPECT_NEAR((double)(heardSamples + gap), (double)(track[0].end - track[0].begin), 0.02 * MIX_RATE);
    double start = (double)sound.front().begin / MIX_RATE;
    std::vector<SPAN> steps = PausedSteps(start, {}, seconds);
    if (sound.size() == 2)
      steps = CutOut(steps, (double)sound[0].end / MIX_RATE, (double)sound[1].begin / MIX_RATE);
    ExpectTones(TonePerHalfSecond({mix}), steps);
  }
}

TEST_F(VideoPlayback, PlayerEdgeCases)
{
  StartAll();
  VIDEOCLIP clip = VIDEOCLIP::Make(160, 120, 10, true);
  ASSERT_TRUE(clip.Write(VideoPath("clip.mp4")));

  // The extension test is exact.
  EXPECT_EQ(player->Play(u"clip.MP4"), nullptr);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->GetCodec(), nullptr);

  // An idle video pass runs the player's step, which does nothing.
  GRPPASS* idle = GRPPASSMANAGER::GetInstance()->CreatePass("video", 101);
  ASSERT_NE(dynamic_cast<GRPVIDEOPASS*>(idle), nullptr);
  scene->AddPass(idle);
  renderer->Render();
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(events.finished, 0);

  // Paused: packets are still read ahead, no picture is decoded.
  GRPVIDEOPASS* pass = player->Play(u"clip.mp4");
  ASSERT_NE(pass, nullptr);
  VIDEOCODECH264FFMPEG* decoder = (VIDEOCODECH264FFMPEG*)player->GetCodec();
  player->SetPaused(true);
  for (int i = 0; i < 5; i++)
    player->Update();
  EXPECT_GT(decoder->GetQueuedBytes(), 0);
  EXPECT_EQ(decoder->GetPlane(0)->GetSize(), 0u);
  player->SetPaused(false);

  // A second play stops the first video (its decoder goes) without an event.
  GRPVIDEOPASS* second = player->Play(u"clip.mp4");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(player->GetCodec(), nullptr);
  EXPECT_EQ(events.finished, 0);

  // A file that does not open ends at the first step, with one event.
  GRPVIDEOPASS* missing = player->Play(u"missing.mp4");
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(player->IsPlaying());
  player->Update();
  EXPECT_TRUE(player->IsFinished());
  EXPECT_EQ(events.finished, 1);
  player->Update();
  EXPECT_EQ(events.finished, 1);
  for (GRPVIDEOPASS* made : {pass, second, missing})
    delete made;
}

namespace
{
const char* const TESTSRC = "-f lavfi -i testsrc2=size=320x240:rate=25:duration=2";

// ffmpeg's own 4:2:0 planes of every picture of the clip, as it shows them
// (turned upright by the clip's display matrix).
std::vector<VIDEOCLIP::FRAME> FfmpegPictures(const std::string& clip, int width, int height)
{
  std::string bytes;
  MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -i \"" + clip + "\" -fps_mode passthrough -sws_flags bilinear -f rawvideo -pix_fmt yuv420p -",
                    &bytes);
  size_t ySize = (size_t)width * height, cSize = (size_t)((width + 1) / 2) * ((height + 1) / 2);
  std::vector<VIDEOCLIP::FRAME> pictures;
  for (size_t at = 0; at + ySize + 2 * cSize <= bytes.size(); at += ySize + 2 * cSize)
  {
    const uint8_t* p = (const uint8_t*)bytes.data() + at;
    pictures.push_back({std::vector<uint8_t>(p, p + ySize), std::vector<uint8_t>(p + ySize, p + ySize + cSize),
                        std::vector<uint8_t>(p + ySize + cSize, p + ySize + 2 * cSize)});
  }
  return pictures;
}

// The time stamps of the clip's pictures in microseconds, as ffprobe gives them.
std::vector<int64_t> FfprobeTimes(const std::string& clip)
{
  std::string text;
  MEDIAFIXTURE::Run("ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time -of csv=p=0 \"" +
                      clip + "\"",
                    &text);
  std::vector<int64_t> times;
  for (size_t at = 0; at < text.size();)
  {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty())
      times.push_back(std::llround(std::atof(line.c_str()) * 1e6));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return times;
}

// Writes the display matrix [a b; c d] (whole numbers) into the clip's first
// track header, as editors write a mirror: the tkhd box's nine big-endian
// values after its times, ids, duration, layer, group and volume.
bool WriteDisplayMatrix(const std::string& clip, const std::array<int, 4>& abcd)
{
  std::vector<uint8_t> bytes = MEDIAFIXTURE::ReadBytes(clip);
  std::string text(bytes.begin(), bytes.end());
  size_t at = text.find("tkhd");
  if (at == std::string::npos)
    return false;
  size_t matrix = at + 4 + 4 + (bytes[at + 4] == 1 ? 32 : 20) + 8 + 8;
  const int32_t one = 1 << 16;
  const int32_t values[9] = {abcd[0] * one, abcd[1] * one, 0, abcd[2] * one, abcd[3] * one, 0, 0, 0, 1 << 30};
  for (int i = 0; i < 9; i++)
    for (int k = 0; k < 4; k++)
      bytes[matrix + 4 * (size_t)i + (size_t)k] = (uint8_t)((uint32_t)values[i] >> (24 - 8 * k));
  MEDIAFIXTURE::WriteBytes(clip, bytes);
  return true;
}
} // namespace

// Clips as phones and editors write them: the planes of every picture equal
// ffmpeg's own (upright by the rotation tag, mirrored by a display matrix
// that flips, the last chroma column and row of an odd size kept), each
// shown after the gap its time stamp gives.
TEST_F(VideoDecoding, PicturesAsFfmpegShowsThemRotatedOddSizedAndAtVariableRates)
{
  const struct
  {
    const char* name;
    std::string make;
    int width, height;
    std::array<int, 4> matrix; // written into the track header unless 0
  } clips[] = {
    // The tag as a phone writes it, on a stream copied as it is.
    {"rot90.mp4",
     "-i \"" + Folder() + "/plain.mp4\" -c copy -metadata:s:v:0 rotate=90", 240, 320, {}},
    // Mirrored left to right; mirrored across the diagonal (a mirror and a quarter turn).
    {"mirror.mp4", "-i \"" + Folder() + "/plain.mp4\" -c copy", 320, 240, {-1, 0, 0, 1}},
    {"transposed.mp4", "-i \"" + Folder() + "/plain.mp4\" -c copy", 240, 320, {0, 1, 1, 0}},
    {"odd444.mp4", std::string(TESTSRC) + " -vf scale=321:241 -c:v libx264 -pix_fmt yuv444p -an", 321, 241, {}},
    {"vfr.mp4",
     std::string(TESTSRC) + " -vf \"settb=1/1000,setpts='N*40+mod(N,3)*13'\" -fps_mode vfr -enc_time_base:v 1/1000 "
                            "-video_track_timescale 1000 -c:v libx264 -pix_fmt yuv420p -an",
     320, 240, {}},
  };
  ASSERT_TRUE(MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -y " + std::string(TESTSRC) +
                                " -c:v libx264 -pix_fmt yuv420p -an \"" + Folder() + "/plain.mp4\""));
  for (const auto& clip : clips)
  {
    SCOPED_TRACE(clip.name);
    std::string file = Folder() + "/" + clip.name;
    ASSERT_TRUE(MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -y " + clip.make + " \"" + file + "\""));
    if (clip.matrix != std::array<int, 4>{})
    {
      ASSERT_TRUE(WriteDisplayMatrix(file, clip.matrix));
    }
    std::vector<VIDEOCLIP::FRAME> expected = FfmpegPictures(file, clip.width, clip.height);
    std::vector<int64_t> times = FfprobeTimes(file);
    ASSERT_EQ(expected.size(), 50u);
    ASSERT_EQ(times.size(), 50u);

    // A clock moved 1 ms a step: each picture comes within a step of its
    // gap after the one before.
    VIDEOCODECH264FFMPEG decoder(nullptr);
    HANDTIMER* clock = new HANDTIMER();
    decoder.SetTimer(clock);
    ASSERT_TRUE(decoder.Open(GRPSTRING(file.c_str())));
    ASSERT_TRUE(decoder.Init());
    std::vector<VIDEOCLIP::FRAME> pictures;
    std::vector<int64_t> shownAt;
    for (int step = 0; step < 20000 && decoder.IsPlaying(); step++)
    {
      clock->now += 1000;
      decoder.Decode();
      if (decoder.IsFrameReady())
      {
        pictures.push_back({Bytes(decoder.GetPlane(0)), Bytes(decoder.GetPlane(1)), Bytes(decoder.GetPlane(2))});
        shownAt.push_back((int64_t)clock->now);
        ASSERT_EQ(decoder.GetWidth(), clip.width);
        ASSERT_EQ(decoder.GetHeight(), clip.height);
      }
      decoder.Update();
    }
    EXPECT_TRUE(decoder.IsFinished());
    ASSERT_EQ(pictures.size(), expected.size());
    for (size_t i = 0; i < pictures.size(); i++)
    {
      EXPECT_TRUE(pictures[i].y == expected[i].y) << "Y of picture " << i;
      ASSERT_EQ(pictures[i].u.size(), expected[i].u.size()) << "picture " << i;
      int worst = 0;
      for (size_t k = 0; k < pictures[i].u.size(); k++)
        worst = std::max({worst, std::abs(pictures[i].u[k] - expected[i].u[k]),
                          std::abs(pictures[i].v[k] - expected[i].v[k])});
      EXPECT_LE(worst, 1) << "chroma of picture " << i;
    }
    for (size_t i = 1; i < shownAt.size(); i++)
      EXPECT_NEAR((double)(shownAt[i] - shownAt[i - 1]), (double)(times[i] - times[i - 1]), 1000.0) << "picture " << i;
  }
}

namespace
{
const char* const BEEPS = "aevalsrc='if(lt(mod(t,1),0.05),0.5*sin(2*PI*1000*t),0)'";

// A clip of solid pictures, 25 a second, whose mono sound track beeps
// 50 ms of 1 kHz at each whole second of its own; ffmpeg then moves the
// stamps of the sound or of the pictures later by the seconds given. The
// pictures are encoded with the options given (key pictures, B-frames, a
// filter of their times), the sound passes the filters given after its
// source (",aselect=...") and lasts as long as the pictures' 25 a second,
// or the seconds given.
bool WriteBeeps(const std::string& path, int pictures, double soundLate, double picturesLate,
                const std::string& pictureOptions = "", const std::string& soundFilters = "",
                double soundSeconds = 0.0)
{
  VIDEOCLIP clip = VIDEOCLIP::Make(160, 120, pictures, true);
  const std::string base = path + ".base.mp4";
  const double seconds = soundSeconds > 0.0 ? soundSeconds : pictures / 25.0;
  const std::string beeps =
    "-f lavfi -i \"" + std::string(BEEPS) + ":s=44100:d=" + std::to_string(seconds) + soundFilters + "\"";
  return clip.Write(base, beeps, pictureOptions + " -c:a aac -ac 1" + (soundSeconds > 0.0 ? "" : " -shortest")) &&
         MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -y -itsoffset " + std::to_string(picturesLate) + " -i \"" + base +
                           "\" -itsoffset " + std::to_string(soundLate) + " -i \"" + base +
                           "\" -map 0:v -map 1:a -c copy \"" + path + "\"");
}

// ffmpeg's options that write pictures of 25 a second at a variable rate,
// picture held the milliseconds given later than the one before it, and
// those after it with it.
std::string HeldFrom(int picture, long milliseconds)
{
  return "-vf \"settb=1/1000,setpts='N*40+gte(N," + std::to_string(picture) + ")*" + std::to_string(milliseconds) +
         "'\" -fps_mode vfr -enc_time_base:v 1/1000 -video_track_timescale 1000";
}

// The clip's sound track where ffmpeg places it on the clip's time line
// (silence before a track that starts late), in one channel at the mix's
// rate.
std::vector<int16_t> PlacedByFfmpeg(const std::string& clip)
{
  std::string bytes;
  MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -i \"" + clip + "\" -map 0:a -af aresample=async=1:first_pts=0 -ac 1 -ar " +
                      std::to_string(MIX_RATE) + " -f s16le -",
                    &bytes);
  std::vector<int16_t> samples(bytes.size() / 2);
  memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// The pictures' times on the clip's time line (from the clip's start), in
// seconds, as ffprobe gives them.
std::vector<double> PictureTimes(const std::string& clip)
{
  std::string start;
  MEDIAFIXTURE::Run("ffprobe -v error -show_entries format=start_time -of csv=p=0 \"" + clip + "\"", &start);
  std::vector<double> times;
  for (int64_t at : FfprobeTimes(clip))
    times.push_back((double)at / 1e6 - std::atof(start.c_str()));
  return times;
}
} // namespace

// The video played on a clock that goes with the mix.
class VideoOnTheMix : public VideoPlayback
{
protected:
  // Draws the video until it ends (at most 6,000 frames), each frame
  // lasting the samples of mix frameLength gives, then 0.3 s more of mix;
  // step(now) runs in each frame before its mix, now in seconds of mix
  // since the play. The time each of the clip's pictures (of the colours)
  // first showed, -1 for one never shown; from is where the play's mix
  // begins in heard.
  std::vector<double> PlayOnTheMix(const char16_t* name, const std::vector<std::array<int, 3>>& colours,
                                   const std::function<int(int)>& frameLength,
                                   const std::function<void(double)>& step = [](double) {})
  {
    std::vector<double> shown(colours.size(), -1.0);
    events.finished = 0;
    GRPVIDEOPASS* pass = player->Play(name);
    EXPECT_NE(pass, nullptr);
    if (!pass)
      return shown;
    HANDTIMER* clock = new HANDTIMER();
    ((VIDEOCODECH264FFMPEG*)player->GetCodec())->SetTimer(clock);
    scene->AddPass(pass);
    from = heard.left.size();
    for (int frames = 0; !player->IsFinished() && frames < 6000; frames++)
    {
      renderer->Clear();
      renderer->Render();
      const double now = (double)(heard.left.size() - from) / MIX_RATE;
      int picture = PictureShown(colours);
      if (picture >= 0 && shown[(size_t)picture] < 0.0)
        shown[(size_t)picture] = now;
      step(now);
      const int length = frameLength(frames);
      MixFrame(clock, from, length);
    }
    EXPECT_TRUE(player->IsFinished());
    EXPECT_EQ(events.finished, 1);
    Pump(0.3);
    delete pass;
    return shown;
  }
  // Writes a clip of count solid pictures with the sound track ffmpeg makes
  // from input, encoded as audio says; the track as ffmpeg hears it (empty
  // when the clip was not written).
  std::vector<int16_t> WriteWithTrack(const char* name, int count, const std::string& input, const std::string& audio)
  {
    VIDEOCLIP clip = VIDEOCLIP::Make(160, 120, count, true);
    const bool written = clip.Write(VideoPath(name), input, audio);
    EXPECT_TRUE(written) << name;
    return written ? HeardByFfmpeg(VideoPath(name)) : std::vector<int16_t>();
  }
  std::vector<int16_t> MixOfThePlay() const
  {
    return std::vector<int16_t>(heard.left.begin() + (long)from, heard.left.end());
  }
  // Each beep ffmpeg places (placed) at a time judged(at) on the clip's
  // time line is heard in the play's mix as far from the picture on screen
  // then as ffmpeg places them, within tolerance seconds; times are the
  // pictures' on the time line, shown when each first showed in the play.
  void ExpectBeepsWithTheirPictures(const std::vector<SEGMENT>& placed, const std::vector<double>& times,
                                    const std::vector<double>& shown, double tolerance,
                                    const std::function<bool(double)>& judged)
  {
    const std::vector<SEGMENT> beeps = FindSegments(MixOfThePlay());
    ASSERT_FALSE(beeps.empty());
    for (const SEGMENT& beep : placed)
    {
      const double at = (double)beep.begin / MIX_RATE;
      int picture = -1;
      for (size_t i = 0; i < times.size() && i < shown.size(); i++)
        if (times[i] <= at + 1e-6)
          picture = (int)i;
      if (picture < 0 || !judged(at))
        continue;
      ASSERT_GE(shown[(size_t)picture], 0.0) << "picture " << picture;
      const double due = shown[(size_t)picture] + at - times[(size_t)picture];
      double nearest = (double)beeps[0].begin / MIX_RATE;
      for (const SEGMENT& heardBeep : beeps)
        if (std::abs((double)heardBeep.begin / MIX_RATE - due) < std::abs(nearest - due))
          nearest = (double)heardBeep.begin / MIX_RATE;
      std::printf("the beep at %.3f s: heard at %.3f s, due at %.3f s\n", at, nearest, due);
      EXPECT_NEAR(nearest, due, tolerance) << "the beep at " << at << " s with picture " << picture;
    }
  }

  // Each picture after the first shown an interval after its time on the
  // clip's time line, and each beep heard at the time ffmpeg places it,
  // in order, within tolerance seconds: the time line is kept whatever its
  // gaps (a beep a whole number of seconds off is not taken for another).
  void ExpectOnTheTimeLine(const std::vector<SEGMENT>& placed, const std::vector<double>& times,
                           const std::vector<double>& shown, double interval, double tolerance)
  {
    size_t wrong = 0, first = 0;
    for (size_t i = 1; i < times.size() && i < shown.size(); i++)
      if (shown[i] >= 0.0 && std::abs(shown[i] - times[i] - interval) > tolerance && wrong++ == 0)
        first = i;
    EXPECT_EQ(wrong, 0u) << "pictures off their times; the first " << first << " at " << shown[first] << " s for "
                         << times[first] + interval << " s";
    const std::vector<SEGMENT> beeps = FindSegments(MixOfThePlay());
    ASSERT_EQ(beeps.size(), placed.size());
    for (size_t k = 0; k < beeps.size(); k++)
      EXPECT_NEAR((double)beeps[k].begin / MIX_RATE, (double)placed[k].begin / MIX_RATE, tolerance) << "beep " << k;
  }

  // Plays the clip at frames of frame samples and checks it keeps its time
  // line (ExpectOnTheTimeLine) and each beep comes with its picture, within
  // an interval of 25 pictures a second and a frame.
  void ExpectPlayedOnTheTimeLine(const char* name, const std::vector<std::array<int, 3>>& colours, int frame)
  {
    const std::string path = VideoPath(name);
    const std::vector<SEGMENT> placed = FindSegments(PlacedByFfmpeg(path));
    const std::vector<double> times = PictureTimes(path);
    ASSERT_EQ(times.size(), colours.size());
    ASSERT_GE(placed.size(), 2u);
    std::vector<double> shown = PlayOnTheMix(GRPSTRING(name).Get(), colours, [frame](int) { return frame; });
    const double tolerance = 0.040 + (double)frame / MIX_RATE;
    ExpectOnTheTimeLine(placed, times, shown, 0.040, tolerance);
    ExpectBeepsWithTheirPictures(placed, times, shown, tolerance, [](double) { return true; });
  }

  size_t from = 0;
};

// Clips whose tracks start together, whose sound starts 0.5 s after its
// pictures and whose pictures start 0.52 s after its sound (by their
// stamps), drawn at frames of 10 ms and of 5 to 40 ms at random: each beep
// is heard as far from the picture on screen at its time as ffmpeg places
// them, within one picture interval and one frame.
TEST_F(VideoOnTheMix, EachBeepComesWithItsPictureWhicheverTrackStartsLater)
{
  StartAll();
  const struct
  {
    const char* name;
    double soundLate, picturesLate;
  } clips[] = {{"together.mp4", 0.0, 0.0}, {"soundlate.mp4", 0.5, 0.0}, {"pictureslate.mp4", 0.0, 0.52}};
  const int pictures = 100;
  const std::vector<std::array<int, 3>> colours = SolidColours(pictures);
  for (const auto& clip : clips)
  {
    const std::string path = VideoPath(clip.name);
    ASSERT_TRUE(WriteBeeps(path, pictures, clip.soundLate, clip.picturesLate));
    std::vector<SEGMENT> placed = FindSegments(PlacedByFfmpeg(path));
    const std::vector<double> times = PictureTimes(path);
    ASSERT_EQ(placed.size(), 4u);
    ASSERT_EQ(times.size(), (size_t)pictures);
    for (bool jittered : {false, true})
    {
      SCOPED_TRACE(std::string(clip.name) + (jittered ? " at frames of 5 to 40 ms" : " at frames of 10 ms"));
      std::mt19937 random(7);
      std::uniform_int_distribution<int> length(MIX_RATE * 5 / 1000, MIX_RATE * 40 / 1000);
      const double longest = jittered ? 0.040 : 0.010;
      std::vector<double> shown =
        PlayOnTheMix(GRPSTRING(clip.name).Get(), colours, [&](int) { return jittered ? length(random) : STEP; });
      std::vector<SEGMENT> beeps = FindSegments(MixOfThePlay());
      ASSERT_EQ(beeps.size(), placed.size());
      for (size_t k = 0; k < beeps.size(); k++)
      {
        // The picture on screen at the beep's time on the clip's time line.
        const double at = (double)placed[k].begin / MIX_RATE;
        int picture = -1;
        for (size_t i = 0; i < times.size(); i++)
          if (times[i] <= at + 1e-6)
            picture = (int)i;
        if (picture < 0)
          continue; // before the first picture
        ASSERT_GE(shown[(size_t)picture], 0.0) << "picture " << picture;
        const double heardAt = (double)beeps[k].begin / MIX_RATE;
        const double offset = heardAt - shown[(size_t)picture], placedOffset = at - times[(size_t)picture];
        std::printf("%s, %s: beep %zu %.3f s after picture %d (ffmpeg: %.3f s)\n", clip.name,
                    jittered ? "jittered" : "10 ms", k, offset, picture, placedOffset);
        EXPECT_NEAR(offset, placedOffset, 0.040 + longest) << "beep " << k << " with picture " << picture;
      }
    }
  }
}

// A video paused at 2.0 s whose sound StopAll ends at 2.5 s, while another
// sound takes its voice at 3.0 s (an effect; an effect, or a looped stream,
// then paused at 3.2 s), resumed at 3.5 s: the video plays on to its end,
// every picture shown, silent from the StopAll on; the other sound is heard
// as it was played, the paused ones silent from their pause on.
TEST_F(VideoOnTheMix, AVideoResumedAfterStopAllPlaysOnSilentAndLeavesTheOtherSoundsAlone)
{
  StartAll();
  const int pictures = 150;
  ASSERT_TRUE(WriteBeeps(VideoPath("beeps.mp4"), pictures, 0.0, 0.0));
  MakeTone("effect.wav", 660, 3.0);
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(resources + "/sounds/loop.ogg", 440, 2.0, MIX_RATE, 1, "-c:a libvorbis"));
  const std::vector<std::array<int, 3>> colours = SolidColours(pictures);
  const struct
  {
    const char16_t* name;
    bool stream, paused;
  } others[] = {{u"effect.wav", false, false}, {u"effect.wav", false, true}, {u"loop.ogg", true, true}};
  for (const auto& other : others)
  {
    SCOPED_TRACE(std::string(other.stream ? "a looped stream" : "an effect") + (other.paused ? ", paused" : ""));
    SNDELEMENT* element = manager->LoadSound(other.name, other.stream);
    ASSERT_NE(element, nullptr);
    element->SetLoop(other.stream);
    SNDINSTANCE* handle = nullptr;
    auto near = [](double now, double at) { return now >= at - 1e-6 && now < at + 0.005; };
    std::vector<double> shown = PlayOnTheMix(u"beeps.mp4", colours, [](int) { return STEP; }, [&](double now) {
      if (near(now, 2.0))
        player->SetPaused(true);
      if (near(now, 2.5))
        manager->StopAll();
      if (near(now, 3.0))
        handle = manager->PlaySound(element);
      if (near(now, 3.2) && other.paused)
      {
        EXPECT_EQ(manager->PauseSound(element), handle);
      }
      if (near(now, 3.5))
        player->SetPaused(false);
      // The stream's handle is stepped while its voice holds it.
      for (int i = 0; other.stream && i < BackEnd()->GetPoolSize(); i++)
      {
        SNDSOURCE* voice = BackEnd()->GetVoice(i);
        SNDSTREAMINSTANCE* stream = dynamic_cast<SNDSTREAMINSTANCE*>(voice->GetInstance());
        if (voice->GetElement() == element && stream && stream->IsPlaying())
          stream->Update();
      }
    });
    for (size_t i = 0; i < shown.size(); i++)
      EXPECT_GE(shown[i], 0.0) << "picture " << i;
    EXPECT_GT(shown.back(), 3.5 + 1.0);
    // From the pause on: the other sound alone, as long as it plays.
    const std::vector<int16_t> mix = MixOfThePlay();
    ASSERT_GT(mix.size(), (size_t)(6 * MIX_RATE));
    const std::vector<int16_t> afterPause(mix.begin() + 2 * MIX_RATE, mix.end());
    if (!other.paused)
    {
      ExpectTones(TonePerHalfSecond({afterPause}), {{1.0, 4.0, 660.0}});
      continue;
    }
    std::vector<SEGMENT> heardAfter = FindSegments(afterPause);
    ASSERT_LE(heardAfter.size(), 1u);
    if (!heardAfter.empty())
    {
      EXPECT_GE(heardAfter[0].begin, (size_t)MIX_RATE); // not before the other sound's play
      EXPECT_LE(heardAfter[0].end, (size_t)(1.2 * MIX_RATE + STEP));
    }
    manager->StopSound(element);
    manager->Update();
  }
}

// A video whose sound takes the voice a loaded sound (a 3 s effect, a
// 0.5 s click) played on: its track is heard as ffmpeg decodes it, sample
// for sample at the gain the sound was heard at, and nothing of the sound
// before.
TEST_F(VideoOnTheMix, AVideoOnAVoiceThatPlayedALoadedSoundIsHeardAsFfmpegDecodesItsTrack)
{
  StartAll();
  const std::string steps = "-f lavfi -i \"aevalsrc='0.5*sin(2*PI*(300+100*floor(t))*t)':s=44100:d=3\"";
  const std::vector<int16_t> decoded = WriteWithTrack("steps.mp4", 75, steps, "-c:a aac -ac 1 -shortest");
  ASSERT_FALSE(decoded.empty());
  const struct
  {
    const char* name;
    int frequency;
    double seconds;
  } sounds[] = {{"effect.wav", 660, 3.0}, {"click.wav", 880, 0.5}};
  for (const auto& sound : sounds)
  {
    SCOPED_TRACE(sound.name);
    MakeTone(sound.name, sound.frequency, sound.seconds);
    SNDELEMENT* element = manager->LoadSound(GRPSTRING(sound.name).Get(), false);
    ASSERT_NE(element, nullptr);
    SNDINSTANCE* played = manager->PlaySound(element);
    ASSERT_NE(played, nullptr);
    SNDSOURCE* voice = played->GetSource();
    const size_t soundFrom = heard.left.size();
    Pump(sound.seconds + 0.5);
    ASSERT_EQ(voice->GetElement(), nullptr); // given back
    // The mix's gain for the voice, from the sound's own samples.
    const double gain = LineUp(std::vector<int16_t>(heard.left.begin() + (long)soundFrom, heard.left.end()),
                               MEDIAFIXTURE::DecodeWithFfmpeg(resources + "/sounds/" + sound.name))
                          .gain;
    ASSERT_GT(gain, 0.1);
    SNDSOURCE* videoVoice = nullptr;
    PlayOnTheMix(u"steps.mp4", SolidColours(75), [](int) { return STEP; }, [&](double now) {
      if (now == 0.0)
        videoVoice = ((SNDOPENALSTREAMELEMENT*)((VIDEOCODECH264FFMPEG*)player->GetCodec())->GetSoundElement())->GetVoice();
    });
    EXPECT_EQ(videoVoice, voice);
    ExpectHeardAsDecoded(MixOfThePlay(), decoded, gain);
  }
}

// The manager's stream thread steps every stream's handle, a video's sound
// track too. A track of 0.15 s, less than the decoder starts a voice with,
// in a clip of more packets than one frame reads, waits queued with its
// voice not started until the reader's end, a frame later. The thread
// steps its handle in that wait (another stream, played then, starts only
// at the thread's second pass over it), and the track is still heard as
// ffmpeg decodes it.
TEST_F(VideoOnTheMix, AShortTrackWaitingForItsStartIsHeardWhileTheStreamThreadRuns)
{
  StartAll();
  ASSERT_TRUE(BackEnd()->StartStreamThread());
  VIDEOCLIP clip = VIDEOCLIP::Make(160, 120, 600, true);
  clip.rate = "100";
  const std::string tone = "-f lavfi -i \"sine=frequency=440:sample_rate=44100:duration=0.15\"";
  ASSERT_TRUE(clip.Write(VideoPath("short.mp4"), tone, "-c:a aac -ac 1"));
  const std::vector<int16_t> decoded = HeardByFfmpeg(VideoPath("short.mp4"));
  ASSERT_TRUE(MEDIAFIXTURE::MakeTone(resources + "/sounds/other.ogg", 660, 3.0, MIX_RATE, 1, "-c:a libvorbis"));
  SNDELEMENT* other = manager->LoadSound(u"other.ogg", true);
  ASSERT_NE(other, nullptr);

  bool stepped = false;
  PlayOnTheMix(u"short.mp4", SolidColours(600), [](int) { return STEP; }, [&](double now) {
    if (now != 0.0)
      return;
    SNDSTREAMELEMENT* sound = ((VIDEOCODECH264FFMPEG*)player->GetCodec())->GetSoundElement();
    ASSERT_NE(sound, nullptr);
    ASSERT_GT(sound->GetSecondsAhead(), 0.0f); // queued
    ASSERT_FALSE(sound->IsPlaying());           // not started
    SNDINSTANCE* played = manager->PlaySound(other);
    ASSERT_NE(played, nullptr);
    SNDSOURCE* voice = played->GetSource();
    // Started by the thread's second pass (bounded by polls, for a thread
    // that never runs).
    for (int polls = 0; polls < 60000 && voice->IsStopped(); polls++)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(voice->IsStopped());
    manager->StopSound(other); // never mixed
    stepped = true;
  });
  ASSERT_TRUE(stepped);
  const std::vector<int16_t> track = MixOfThePlay();
  const HEARDAT at = LineUp(track, decoded);
  ASSERT_GT(at.gain, 0.1) << "the track is not heard";
  ExpectHeardAsDecoded(track, decoded, at.gain);
  EXPECT_FALSE(manager->IsAnyPlaying()); // both voices given back
}

// A track whose voice plays all the decoder had queued (the mix runs 0.5 s
// past it between two frames, as on a loaded machine), its handle stepped
// as the stream thread does and the manager updated in that gap: the rest
// of the track is still heard after the gap, at its place on the clip's
// time line (what the gap passed over dropped), as ffmpeg decodes it, and
// its voice is given back at the video's end.
TEST_F(VideoOnTheMix, ATrackWhoseVoiceRanDryMidPlayIsHeardToItsEnd)
{
  StartAll();
  const std::string tone = "-f lavfi -i \"sine=frequency=440:sample_rate=44100:duration=4\"";
  const std::vector<int16_t> decoded = WriteWithTrack("dry.mp4", 100, tone, "-c:a aac -ac 1");
  ASSERT_FALSE(decoded.empty());

  size_t dryAt = 0, backAt = 0; // in the mix of the play
  PlayOnTheMix(u"dry.mp4", SolidColours(100), [](int) { return STEP; }, [&](double now) {
    if (dryAt > 0 && backAt == 0)
      backAt = heard.left.size() - from; // the decoder's frame has run
    if (now < 1.0 || dryAt > 0)
      return;
    SNDSTREAMELEMENT* sound = ((VIDEOCODECH264FFMPEG*)player->GetCodec())->GetSoundElement();
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->IsPlaying());
    const size_t ahead = (size_t)std::lround(sound->GetSecondsAhead() * MIX_RATE);
    dryAt = heard.left.size() - from + ahead;
    Render((int)ahead + MIX_RATE / 2);
    ASSERT_TRUE(sound->HasRunDry());
    // The stream thread's step over the handle, then the manager's update.
    SNDSOURCE* voice = ((SNDOPENALSTREAMELEMENT*)sound)->GetVoice();
    SNDSTREAMINSTANCE* handle = dynamic_cast<SNDSTREAMINSTANCE*>(voice->GetInstance());
    ASSERT_NE(handle, nullptr);
    handle->Update();
    manager->Update();
  });
  ASSERT_GT(backAt, dryAt);
  std::vector<int16_t> track = MixOfThePlay();
  ASSERT_GT(track.size(), backAt);
  for (size_t i = dryAt; i < backAt; i++)
    ASSERT_EQ(track[i], 0) << "sound in the gap at " << i;
  ASSERT_LT(FirstSound(track, backAt), track.size()) << "silent after the gap";
  const HEARDAT at = LineUp(track, decoded);
  ASSERT_GT(at.gain, 0.1) << "the track is not heard";
  ASSERT_GE(dryAt + at.expected, at.heard);
  std::vector<int16_t> placed = decoded; // silent where the gap passed over it
  for (size_t i = dryAt + at.expected - at.heard; i < backAt + at.expected - at.heard && i < placed.size(); i++)
    placed[i] = 0;
  ExpectHeardAsDecoded(track, placed, LineUp(track, placed).gain);
  EXPECT_FALSE(manager->IsAnyPlaying()); // the voice given back
}

namespace
{
// A high-rate clip: 320x240 pictures, 60 a second, of grey noise but for a
// solid square at the centre, whose mono sound beeps 50 ms of 1 kHz half a
// picture after each whole second (about 55 Mbit/s, lossless). The square has a colour for each
// second's pictures and one for the last picture: the colours tell each
// second's first picture (or the first of its pictures shown, when that one
// was passed) and the last; the others are never told.
bool WriteHighRateBeeps(const std::string& path, int seconds, std::vector<std::array<int, 3>>& colours)
{
  VIDEOCLIP clip = VIDEOCLIP::Make(320, 240, seconds * 60, true);
  clip.rate = "60";
  std::mt19937 random(11);
  colours.clear();
  for (size_t i = 0; i < clip.frames.size(); i++)
  {
    const bool last = i + 1 == clip.frames.size(), marked = i % 60 == 0 || last;
    uint8_t y, u, v;
    VIDEOCLIP::SolidColour(last ? seconds : (int)(i / 60), y, u, v);
    int rgb[3];
    Convert(y, u, v, rgb);
    colours.push_back(marked ? std::array<int, 3>{rgb[0], rgb[1], rgb[2]} : std::array<int, 3>{-100, -100, -100});
    VIDEOCLIP::FRAME& frame = clip.frames[i];
    for (int plane = 0; plane < 3; plane++)
    {
      std::vector<uint8_t>& bytes = plane == 0 ? frame.y : plane == 1 ? frame.u : frame.v;
      const int w = plane == 0 ? 320 : 160, h = plane == 0 ? 240 : 120, side = w / 5;
      for (int row = 0; row < h; row++)
        for (int x = 0; x < w; x++)
        {
          const bool centre = std::abs(2 * x - w) < side && std::abs(2 * row - h) < side;
          const uint8_t noise = plane == 0 ? (uint8_t)(16 + random() % 224) : (uint8_t)128;
          bytes[(size_t)row * w + x] = centre ? (plane == 0 ? y : plane == 1 ? u : v) : noise;
        }
    }
  }
  const std::string beeps = "-f lavfi -i \"aevalsrc='if(lt(mod(t-1/120,1),0.05),0.5*sin(2*PI*1000*t),0)':s=44100:d=" +
                            std::to_string(seconds) + "\"";
  return clip.Write(path, beeps, "-preset ultrafast -c:a aac -ac 1 -shortest");
}
} // namespace

// A clip beeping each second with its picture, 25 pictures a second, drawn
// at frames of 10 and 16.7 ms, the program's frame loop stalled at 1.2 s for
// 0.5, 1.5 or 3 s while the mix goes on (the voice runs dry in the longer
// two); and the high-rate clip at frames of 16.7 ms stalled 3 or 6 s: before
// the stall and from its end on each beep is heard as far from its picture
// as ffmpeg places them, within one picture interval and one frame; no beep
// comes late after it, and the video ends with the clip, an interval after
// its last picture.
TEST_F(VideoOnTheMix, AfterAStallTheSoundIsBackWithItsPictures)
{
  StartAll();
  std::vector<std::array<int, 3>> highRateColours;
  ASSERT_TRUE(WriteBeeps(VideoPath("stalled.mp4"), 150, 0.0, 0.0));
  ASSERT_TRUE(WriteHighRateBeeps(VideoPath("highrate.mp4"), 9, highRateColours));
  const struct
  {
    const char* name;
    std::vector<std::array<int, 3>> colours;
    double interval;
    std::vector<double> stalls;
    std::vector<int> frames;
  } clips[] = {{"stalled.mp4", SolidColours(150), 1.0 / 25, {0.5, 1.5, 3.0}, {STEP, 735}},
               {"highrate.mp4", highRateColours, 1.0 / 60, {3.0, 6.0}, {735}}};
  const double stallAt = 1.2;
  for (const auto& clip : clips)
  {
    const std::string path = VideoPath(clip.name);
    const std::vector<SEGMENT> placed = FindSegments(PlacedByFfmpeg(path));
    const std::vector<double> times = PictureTimes(path);
    ASSERT_EQ(times.size(), clip.colours.size());
    ASSERT_EQ(placed.size(), (size_t)std::lround(times.size() * clip.interval));
    const double interval = clip.interval;
    for (double stall : clip.stalls)
      for (int frame : clip.frames)
      {
        const double frameSeconds = (double)frame / MIX_RATE;
        SCOPED_TRACE(path + ": a stall of " + std::to_string(stall) + " s at frames of " +
                     std::to_string(frameSeconds) + " s");
        bool stalling = false;
        double stalledAt = -1.0, end = 0.0;
        std::vector<double> shown = PlayOnTheMix(
          GRPSTRING(clip.name).Get(), clip.colours,
          [&](int) {
            const int length = stalling ? (int)std::lround(stall * MIX_RATE) : frame;
            stalling = false;
            return length;
          },
          [&](double now) {
            end = now;
            if (stalledAt < 0.0 && now >= stallAt)
            {
              stalledAt = now;
              stalling = true;
            }
          });
        ASSERT_GE(stalledAt, 0.0);
        const double resumed = stalledAt + stall;
        ExpectBeepsWithTheirPictures(placed, times, shown, interval + frameSeconds,
                                     [&](double at) { return at < stalledAt - 0.1 || at > resumed + 0.1; });
        size_t after = 0, placedAfter = 0;
        for (const SEGMENT& beep : FindSegments(MixOfThePlay()))
          after += (double)beep.begin / MIX_RATE > resumed + 0.1;
        for (const SEGMENT& beep : placed)
          placedAfter += (double)beep.begin / MIX_RATE > resumed + 0.1;
        EXPECT_EQ(after, placedAfter);
        ASSERT_GE(shown.back(), 0.0);
        std::printf("a stall of %.1f s at %.1f ms frames: the last picture at %.3f s, the end at %.3f s\n", stall,
                    frameSeconds * 1000.0, shown.back(), end);
        EXPECT_NEAR(end, shown.back() + interval, interval + frameSeconds);
      }
  }
}

// Clips whose sound misses its packets of 1.5-2.5 s, or of 1.6-1.8 s (as a
// capture whose sound device stalled writes them), the rest keeping their
// times: the hole is silence of its length, and each beep is heard as far
// from the picture on screen as ffmpeg places them, within one picture
// interval and one frame.
TEST_F(VideoOnTheMix, AHoleInTheSoundsTimeStampsIsSilenceOfItsLength)
{
  StartAll();
  const int pictures = 125;
  const std::vector<std::array<int, 3>> colours = SolidColours(pictures);
  const struct
  {
    const char* name;
    const char* hole;
  } clips[] = {{"hole1s.mp4", ",aselect='not(between(t,1.5,2.5))'"},
               {"hole02s.mp4", ",aselect='not(between(t,1.6,1.8))'"}};
  for (const auto& clip : clips)
  {
    SCOPED_TRACE(clip.name);
    ASSERT_TRUE(WriteBeeps(VideoPath(clip.name), pictures, 0.0, 0.0, "", clip.hole));
    ExpectPlayedOnTheTimeLine(clip.name, colours, STEP);
  }
}

// Gaps longer than ten seconds on the time line, drawn at frames of 40 ms:
// a variable-rate clip whose picture 24 is held 12 s (as a screen recorder
// writes over a still screen), and clips whose sound or pictures start 11 s
// after the other track. Each beep is heard as far from the picture on
// screen as ffmpeg places them, within one picture interval and one frame.
TEST_F(VideoOnTheMix, GapsOfAnyLengthTheTimesGiveAreKept)
{
  StartAll();
  const int pictures = 50;
  const std::string held = HeldFrom(25, 12000);
  const struct
  {
    const char* name;
    double soundLate, picturesLate;
    std::string pictureOptions;
    double soundSeconds;
  } clips[] = {{"held12s.mp4", 0.0, 0.0, held, 14.0},
               {"soundlate11s.mp4", 11.0, 0.0, "", 0.0},
               {"pictureslate11s.mp4", 0.0, 11.0, "", 13.0}};
  const std::vector<std::array<int, 3>> colours = SolidColours(pictures);
  for (const auto& clip : clips)
  {
    SCOPED_TRACE(clip.name);
    ASSERT_TRUE(WriteBeeps(VideoPath(clip.name), pictures, clip.soundLate, clip.picturesLate, clip.pictureOptions, "",
                           clip.soundSeconds));
    ExpectPlayedOnTheTimeLine(clip.name, colours, 4 * STEP);
  }
}

// Times only a broken file gives: pictures, or sound, whose stamps jump two
// hours part way, and a sound track stamped two hours after its pictures.
// The pictures or the sound past the jump are left out and the video ends
// with the other track; the file whose tracks start two hours apart is
// refused. Each says so in one line.
TEST_F(VideoOnTheMix, AJumpOfHoursInTheTimesIsLeftOutWithOneLine)
{
  StartAll();
  const int pictures = 50;
  const std::string jump = HeldFrom(25, 7200000);
  const struct
  {
    const char* name;
    double soundLate;
    std::string pictureOptions, soundFilters;
    double soundSeconds;
    const char* source; // of the line
    int shown;          // pictures
  } clips[] = {{"jump2h.mp4", 0.0, jump, "", 2.0, "VIDEOCODECH264FFMPEG::Decode", 25},
               {"soundjump2h.mp4", 0.0, "", ",asetpts='PTS+gte(T,1)*7200/TB'", 2.0, "VIDEOCODECH264FFMPEG::ReadAhead", 50},
               {"soundlate2h.mp4", 7200.0, "", "", 0.0, "VIDEOCODECH264FFMPEG::Init", 0}};
  const std::vector<std::array<int, 3>> colours = SolidColours(pictures);
  for (const auto& clip : clips)
  {
    SCOPED_TRACE(clip.name);
    ASSERT_TRUE(WriteBeeps(VideoPath(clip.name), pictures, clip.soundLate, 0.0, clip.pictureOptions,
                           clip.soundFilters, clip.soundSeconds));
    LOGCAPTURE log;
    std::vector<double> shown = PlayOnTheMix(GRPSTRING(clip.name).Get(), colours, [](int) { return 4 * STEP; });
    EXPECT_EQ(log.CountFrom(clip.source), 1u);
    EXPECT_EQ(log.GetLines().size(), 1u);
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](double at) { return at >= 0.0; }), clip.shown);
  }
}

// Clips cut without re-encoding, as editors trim them: ffmpeg -ss with
// -c copy writes an edit list and keeps the packets from the key picture
// before the cut, flagged discard. Cuts at 0.5, 1.0 and 3.0 s of a clip
// with a key picture every 2 s, and one at both ends, show the pictures
// ffmpeg shows, from the same first one, and each beep is heard as far from
// the picture on screen as ffmpeg places them, within one picture interval
// and one frame; so do an end-only cut and a clip with B-frames, whole or
// cut at 1.0 s.
TEST_F(VideoOnTheMix, AClipCutWithoutReencodingShowsThePicturesFromItsCut)
{
  StartAll();
  const int pictures = 100;
  const std::string keys = "-g 50 -keyint_min 50 -sc_threshold 0";
  ASSERT_TRUE(WriteBeeps(VideoPath("keys.mp4"), pictures, 0.0, 0.0, keys + " -bf 0"));
  ASSERT_TRUE(WriteBeeps(VideoPath("bframes.mp4"), pictures, 0.0, 0.0, keys + " -bf 2"));
  const std::vector<std::array<int, 3>> colours = SolidColours(pictures);
  const struct
  {
    const char* name;
    const char* source;
    const char* before; // ffmpeg's options before the input, and after it
    const char* after;
  } cuts[] = {{"cut05.mp4", "keys.mp4", "-ss 0.5", ""},     {"cut1.mp4", "keys.mp4", "-ss 1.0", ""},
              {"cut3.mp4", "keys.mp4", "-ss 3.0", ""},      {"cutboth.mp4", "keys.mp4", "-ss 1.0", "-t 2.0"},
              {"cutend.mp4", "keys.mp4", "", "-t 3.0"},     {"bframescopy.mp4", "bframes.mp4", "", ""},
              {"bframescut1.mp4", "bframes.mp4", "-ss 1.0", ""}};
  for (const auto& cut : cuts)
  {
    SCOPED_TRACE(cut.name);
    const std::string path = VideoPath(cut.name);
    ASSERT_TRUE(MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -y " + std::string(cut.before) + " -i \"" +
                                  VideoPath(cut.source) + "\" " + cut.after + " -c copy \"" + path + "\""));
    // ffmpeg's pictures: the code of the first, and how many.
    const std::vector<VIDEOCLIP::FRAME> decoded = FfmpegPictures(path, 160, 120);
    ASSERT_FALSE(decoded.empty());
    int first = -1;
    for (int i = 0; i < pictures && first < 0; i++)
    {
      uint8_t y, u, v;
      VIDEOCLIP::SolidColour(i, y, u, v);
      if (decoded[0].y[0] == y && decoded[0].u[0] == u && decoded[0].v[0] == v)
        first = i;
    }
    ASSERT_GE(first, 0);
    const std::vector<double> times = PictureTimes(path);
    ASSERT_EQ(times.size(), decoded.size());

    std::vector<double> shown = PlayOnTheMix(GRPSTRING(cut.name).Get(), colours, [](int) { return STEP; });
    int firstShown = -1, count = 0;
    for (int i = 0; i < pictures; i++)
    {
      if (shown[(size_t)i] < 0.0)
        continue;
      count++;
      if (firstShown < 0 || shown[(size_t)i] < shown[(size_t)firstShown])
        firstShown = i;
    }
    std::printf("%s: pictures %d from %d (ffmpeg: %zu from %d)\n", cut.name, count, firstShown, decoded.size(), first);
    EXPECT_EQ(firstShown, first);
    EXPECT_EQ(count, (int)decoded.size());
    ASSERT_LE(first + times.size(), shown.size());
    const std::vector<SEGMENT> placed = FindSegments(PlacedByFfmpeg(path));
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(FindSegments(MixOfThePlay()).size(), placed.size());
    ExpectBeepsWithTheirPictures(placed, times, std::vector<double>(shown.begin() + first, shown.end()), 0.040 + 0.010,
                                 [](double) { return true; });
  }
}

namespace
{
// An EBML number of the bytes at at, moved past: its length from the
// leading zeros of its first byte; an id keeps its length marker.
uint64_t EbmlNumber(const std::vector<uint8_t>& bytes, size_t& at, bool id)
{
  int length = 1;
  while (length < 8 && !(bytes[at] & (0x80 >> (length - 1))))
    length++;
  uint64_t value = id ? bytes[at] : bytes[at] & (0xFF >> length);
  for (int i = 1; i < length && at + (size_t)i < bytes.size(); i++)
    value = value << 8 | bytes[at + (size_t)i];
  at += (size_t)length;
  return value;
}

// Moves the time codes (milliseconds) of a Matroska clip's clusters, from
// the first at or after from seconds on, by the seconds given: both tracks'
// stamps jump there. The seconds of that first cluster, -1 for none.
double MoveClusters(const std::string& clip, double from, double by)
{
  const uint64_t SEGMENT = 0x18538067, CLUSTER = 0x1F43B675, TIMECODE = 0xE7;
  std::vector<uint8_t> bytes = MEDIAFIXTURE::ReadBytes(clip);
  double first = -1.0;
  for (size_t at = 0; at + 2 < bytes.size();)
  {
    const uint64_t id = EbmlNumber(bytes, at, true);
    const uint64_t size = EbmlNumber(bytes, at, false);
    if (id == SEGMENT)
      continue; // its elements follow
    if (id == CLUSTER && at + 2 < bytes.size())
    {
      size_t child = at;
      if (EbmlNumber(bytes, child, true) == TIMECODE)
      {
        const size_t length = (size_t)EbmlNumber(bytes, child, false);
        uint64_t code = 0;
        for (size_t i = 0; i < length; i++)
          code = code << 8 | bytes[child + i];
        if (first < 0.0 && code >= (uint64_t)std::llround(from * 1000.0))
          first = (double)code / 1000.0;
        if (first >= 0.0)
          code = (uint64_t)((int64_t)code + std::llround(by * 1000.0));
        for (size_t i = 0; i < length; i++)
          bytes[child + i] = (uint8_t)(code >> (8 * (length - 1 - i)));
      }
    }
    at += (size_t)size;
  }
  std::ofstream(clip, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
  return first;
}
} // namespace

// Matroska clips whose stamps jump back in both tracks from a cluster near 5 s on,
// by 0.08, 0.5 and 2 s, drawn at frames of 10 ms: as on ffmpeg's time line,
// the sound drops what the jump overlaps (beyond a tenth of a second) and
// so do the pictures (those not later than one before them); each picture
// shown comes at its time, each beep with its picture, within one picture
// interval and one frame.
TEST_F(VideoOnTheMix, PicturesAfterAJumpBackInBothTracksComeWithTheirSound)
{
  StartAll();
  const int pictures = 250;
  const std::vector<std::array<int, 3>> colours = SolidColours(pictures);
  for (double jump : {0.08, 0.5, 2.0})
  {
    // Matroska under the name the player takes.
    const std::string name = "jump" + std::to_string(std::lround(jump * 1000)) + ".mp4", path = VideoPath(name.c_str());
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteBeeps(path + ".source.mp4", pictures, 0.0, 0.0));
    ASSERT_TRUE(MEDIAFIXTURE::Run("ffmpeg -nostdin -v error -y -i \"" + path +
                                  ".source.mp4\" -c copy -cluster_time_limit 1000 -write_crc32 0 -f matroska \"" +
                                  path + "\""));
    const double at = MoveClusters(path, 5.0, -jump);
    ASSERT_GE(at, 5.0);
    ASSERT_LT(at, 6.5);
    const std::vector<SEGMENT> placed = FindSegments(PlacedByFfmpeg(path));
    std::vector<double> times = PictureTimes(path);
    ASSERT_EQ(times.size(), (size_t)pictures);
    // Pictures ffmpeg's time line drops are never shown: taken as far past
    // the clip's end, no beep is judged by them.
    double latest = -1.0;
    size_t dropped = 0;
    for (double& time : times)
    {
      if (time > latest)
        latest = time;
      else
      {
        time = 1e9;
        dropped++;
      }
    }
    EXPECT_NEAR((double)dropped, jump * 25, 1.0);
    std::vector<double> shown = PlayOnTheMix(GRPSTRING(name.c_str()).Get(), colours, [](int) { return STEP; });
    const double tolerance = 0.040 + (double)STEP / MIX_RATE;
    ExpectOnTheTimeLine(placed, times, shown, 0.040, tolerance);
    ExpectBeepsWithTheirPictures(placed, times, shown, tolerance, [](double) { return true; });
  }
}
