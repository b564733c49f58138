// Whole-file load of a 3-minute stereo MP3 through the engine's sound file,
// against a plain libavformat/libavcodec decode loop of the same file that
// also converts to signed 16-bit interleaved samples. Goal: the engine's load
// takes at most 1.2 times the plain loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include "foundation/kbuffer.h"
#include "media/ffmpeg/sndfileffmpeg.h"

namespace
{
// The file is made on the first call and its path kept for the process, so both benchmarks decode
// the same bytes. An empty path means that ffmpeg failed, and the next call tries again.
const std::string& MusicFile()
{
  static std::string path;
  if (path.empty())
  {
    char pattern[] = "/tmp/mopra-sound-bench-XXXXXX";
    // mkdtemp writes the folder's name over the X's in pattern itself, which is why pattern is a
    // writable array and is read after the call.
    path = std::string(mkdtemp(pattern) ? pattern : "/tmp") + "/music.mp3";
    // Two mono tones of 180 seconds, merged by amerge into the two channels of one stream.
    std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i \"sine=frequency=440:duration=180\" "
                          "-f lavfi -i \"sine=frequency=660:duration=180\" -filter_complex amerge "
                          "-c:a libmp3lame -b:a 192k \"" + path + "\"";
    if (std::system(command.c_str()) != 0)
      path = "";
  }
  return path;
}

// The plain loop: open, decode every frame, convert it to 16-bit stereo.
size_t DecodePlain(const std::string& path)
{
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
    return 0;
  avformat_find_stream_info(format, nullptr);
  int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  const AVCodec* decoder = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
  AVCodecContext* context = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(context, format->streams[index]->codecpar);
  avcodec_open2(context, decoder, nullptr);
  SwrContext* swr = nullptr;
  // Layout and rate are the same on both sides, so only the sample format changes and n samples in
  // give n out.
  swr_alloc_set_opts2(&swr, &context->ch_layout, AV_SAMPLE_FMT_S16, context->sample_rate, &context->ch_layout,
                      context->sample_fmt, context->sample_rate, 0, nullptr);
  swr_init(swr);
  std::vector<uint8_t> out;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<uint8_t> chunk;
  // One packet may yield no frame or several, so this reads until the decoder wants more input or
  // has ended.
  auto receive = [&] {
    while (avcodec_receive_frame(context, frame) == 0)
    {
      // Two bytes a sample: 1,152 stereo samples take 1152 * 2 * 2 = 4,608 bytes.
      chunk.resize((size_t)frame->nb_samples * context->ch_layout.nb_channels * 2);
      uint8_t* planes[1] = {chunk.data()};
      int n = swr_convert(swr, planes, frame->nb_samples, (const uint8_t**)frame->extended_data, frame->nb_samples);
      out.insert(out.end(), chunk.data(), chunk.data() + (size_t)n * context->ch_layout.nb_channels * 2);
    }
  };
  while (av_read_frame(format, packet) >= 0)
  {
    if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0)
      receive();
    av_packet_unref(packet);
  }
  // A null packet starts draining; without it, frames the decoder still holds would be missing
  // from the size.
  avcodec_send_packet(context, nullptr);
  receive();
  av_frame_free(&frame);
  av_packet_free(&packet);
  swr_free(&swr);
  avcodec_free_context(&context);
  avformat_close_input(&format);
  return out.size();
}

void PlainDecodeLoop(benchmark::State& state)
{
  // Fetched before the loop, so that running ffmpeg is not timed.
  const std::string& path = MusicFile();
  size_t bytes = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(bytes = DecodePlain(path));
  state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
}

void SoundFileLoad(benchmark::State& state)
{
  GRPSTRING path(MusicFile().c_str());
  size_t bytes = 0;
  for (auto _ : state)
  {
    // Made anew in each iteration, so its destruction is timed too.
    SNDFILEFFMPEG file;
    if (!file.Load(path.Get(), u"music.mp3", false))
    {
      state.SkipWithError("the load failed");
      return;
    }
    bytes = file.GetSamples()->GetSize();
  }
  state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
}
} // namespace

// Both report milliseconds; the ratio is left to the reader: 120 against 100 just meets the goal
// of 1.2.
BENCHMARK(PlainDecodeLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(SoundFileLoad)->Unit(benchmark::kMillisecond);
