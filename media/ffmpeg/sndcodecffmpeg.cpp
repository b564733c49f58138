#include "media/ffmpeg/sndcodecffmpeg.h"

#include <cstring> // memcpy

#include "foundation/kbuffer.h"
#include "foundation/klogsink.h"
#include "foundation/kreaderlimits.h"
#include "media/ffmpeg/ffmpeglibrary.h"
#include "media/ffmpeg/mediaframereaderlibav.h"
#include "media/ffmpeg/sndwindowsresampler.h"

namespace
{
const int AUDIO = MEDIAFRAMEREADERLIBAV::STREAM_AUDIO;
const int BYTES_PER_SAMPLE = 2;
} // namespace

SNDCODECFFMPEG::SNDCODECFFMPEG()
{
  reader = new MEDIAFRAMEREADERLIBAV();
}

SNDCODECFFMPEG::SNDCODECFFMPEG(MEDIAFRAMEREADERLIBAV* shared) : ownsReader(false)
{
  reader = shared;
}

SNDCODECFFMPEG::~SNDCODECFFMPEG()
{
  // Only a decoder that loaded FFmpeg holds its records.
  if (frame)
    Av().av_frame_free(&frame);
  if (send)
    Av().av_packet_free(&send);
  if (ownsReader)
    delete reader;
  delete resampler;
}

MEDIAFRAMEREADER* SNDCODECFFMPEG::GetReader()
{
  return reader;
}

MEDIAFRAMEREADERLIBAV* SNDCODECFFMPEG::Libav()
{
  return (MEDIAFRAMEREADERLIBAV*)reader;
}

bool SNDCODECFFMPEG::Fail(const char* reason)
{
  failure = reason;
  return false;
}

bool SNDCODECFFMPEG::Open(const char16_t* path)
{
  if (!reader)
    return Fail("no reader");
  reader->SetWantAudio(true);
  if (!reader->Open(path))
  {
    failure = reader->GetFailure();
    delete reader;
    reader = nullptr;
    return false;
  }
  return true;
}

bool SNDCODECFFMPEG::Init()
{
  if (!reader)
    return Fail(failure[0] ? failure : "no reader");
  AVCodecContext* context = Libav()->GetContext(AUDIO);
  const AVCodec* decoder = Libav()->GetDecoder(AUDIO);
  if (Libav()->GetStreamIndex(AUDIO) < 0)
    return Fail("no audio stream");
  if (!decoder || !context)
    return Fail("no audio decoder");
  if (Av().avcodec_open2(context, decoder, nullptr) < 0)
    return Fail("the audio decoder does not open");
  inputChannels = context->ch_layout.nb_channels;
  if (inputChannels < 1 || (inputChannels > 2 && !mixDown))
    return Fail("not mono or stereo");
  channels = inputChannels > 2 ? 2 : inputChannels;
  // The context takes the layout the samples are read in: an unnamed one
  // the usual one of its count of channels.
  uint64_t layout = LayoutOf(context->ch_layout);
  if (layout && (context->ch_layout.order != AV_CHANNEL_ORDER_NATIVE || context->ch_layout.u.mask != layout))
  {
    Av().av_channel_layout_uninit(&context->ch_layout);
    Av().av_channel_layout_from_mask(&context->ch_layout, layout);
  }
  rate = context->sample_rate;
  if (rate <= 0 || rate > KREADERLIMITS::SOUND_MAX_RATE)
    return Fail("unsupported sample rate");
  ReadHeaderDuration();
  delete resampler;
  resampler = new SNDWINDOWSRESAMPLER();
  // More than two channels are mixed down to stereo by the resampler.
  outputLayout = channels == inputChannels ? layout : (uint64_t)AV_CH_LAYOUT_STEREO;
  if (!layout || !StartResampler(context->sample_fmt, layout, rate))
    return Fail("the resampler does not start");
  frame = Av().av_frame_alloc();
  send = Av().av_packet_alloc();
  if (!frame || !send)
    return Fail("out of memory");
  return true;
}

void SNDCODECFFMPEG::ReadHeaderDuration()
{
  AVStream* stream = Libav()->GetStream(AUDIO);
  duration = 0.0f;
  totalSamples = 0;
  if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0)
    return;
  double seconds = av_q2d(stream->time_base) * (double)stream->duration;
  double samples = seconds * rate * channels;
  // A header that claims more than the decoded-size limit is not believed.
  if (!(seconds > 0.0) || samples * BYTES_PER_SAMPLE > (double)KREADERLIMITS::SOUND_MAX_DECODED_BYTES)
    return;
  duration = (float)seconds;
  totalSamples = (int32_t)samples;
}

bool SNDCODECFFMPEG::Send(MEDIAPACKET* packet)
{
  AVCodecContext* context = Libav()->GetContext(AUDIO);
  if (!packet)
    return Av().avcodec_send_packet(context, nullptr) >= 0;
  bool sent = true;
  if (packet->data && packet->size > 0 && MEDIAFRAMEREADERLIBAV::ToAvPacket(packet, send))
  {
    // A packet the decoder refuses adds nothing; decoding goes on.
    sent = Av().avcodec_send_packet(context, send) != AVERROR(EAGAIN);
    Av().av_packet_unref(send);
  }
  // A packet the full decoder did not take keeps its data for the retry.
  if (sent)
    packet->Release();
  return sent;
}

bool SNDCODECFFMPEG::ReceiveFrames(std::vector<uint8_t>& out)
{
  AVCodecContext* context = Libav()->GetContext(AUDIO);
  while (Av().avcodec_receive_frame(context, frame) == 0)
  {
    bool appended = AppendFrame(out);
    Av().av_frame_unref(frame);
    if (!appended)
      return false;
  }
  return true;
}

bool SNDCODECFFMPEG::StartResampler(int format, uint64_t layout, int32_t sampleRate)
{
  inputFormat = format;
  inputLayout = layout;
  inputRate = sampleRate;
  return resampler->Init(outputLayout, SNDRESAMPLER::FORMAT_S16, rate, layout, resampler->FromLibraryFormat(format),
                         sampleRate);
}

uint64_t SNDCODECFFMPEG::LayoutOf(const AVChannelLayout& layout)
{
  const int count = layout.nb_channels;
  const uint64_t mask = layout.u.mask;
  if (layout.order == AV_CHANNEL_ORDER_NATIVE &&
      (count > 2 || mask == (uint64_t)AV_CH_LAYOUT_MONO || mask == (uint64_t)AV_CH_LAYOUT_STEREO))
    return mask;
  // An unnamed layout, or an odd one of one or two channels, takes the
  // usual one of its count of channels.
  AVChannelLayout usual;
  Av().av_channel_layout_default(&usual, count);
  uint64_t found = usual.order == AV_CHANNEL_ORDER_NATIVE ? usual.u.mask : 0;
  Av().av_channel_layout_uninit(&usual);
  return found;
}

bool SNDCODECFFMPEG::FollowFormat(std::vector<uint8_t>& out)
{
  uint64_t layout = LayoutOf(frame->ch_layout);
  if (frame->format == inputFormat && layout == inputLayout && frame->sample_rate == inputRate)
    return true;
  // Files joined end to end change format, channels or rate part way: what
  // the resampler holds of the one before is let out, and the rest is
  // converted to the sound's own.
  if (!Convert(out, nullptr, 0))
    return false;
  if (layout && frame->sample_rate > 0 && frame->sample_rate <= KREADERLIMITS::SOUND_MAX_RATE &&
      StartResampler(frame->format, layout, frame->sample_rate))
    return true;
  if (!refusedFormat)
    KLOGSINK::Log("SNDCODECFFMPEG::DecodePacket", 4, "samples of %d Hz in %d channels cannot be converted: left out",
                  frame->sample_rate, frame->ch_layout.nb_channels);
  refusedFormat = true;
  inputFormat = -1; // the next frame tries again
  return true;
}

bool SNDCODECFFMPEG::AppendFrame(std::vector<uint8_t>& out)
{
  if (frame->nb_samples <= 0)
    return true;
  if (!FollowFormat(out))
    return false;
  // A frame the resampler cannot take is left out.
  if (inputFormat < 0)
    return true;
  const int64_t stamp = frame->best_effort_timestamp;
  FRAMESTAMP placed;
  placed.offset = out.size();
  placed.stamped = stamp != AV_NOPTS_VALUE;
  placed.seconds = placed.stamped ? av_q2d(Libav()->GetStream(AUDIO)->time_base) * (double)stamp : 0.0;
  stamps.push_back(placed);
  return Convert(out, (const uint8_t**)frame->extended_data, frame->nb_samples);
}

bool SNDCODECFFMPEG::Convert(std::vector<uint8_t>& out, const uint8_t** in, int count)
{
  // Converted straight into the end of the output; no input lets out what
  // the resampler holds.
  int most = resampler->GetOutCount(count);
  if (most <= 0)
    return true;
  size_t bytes = (size_t)most * channels * BYTES_PER_SAMPLE;
  size_t used = out.size();
  if (used + bytes > KREADERLIMITS::SOUND_MAX_DECODED_BYTES)
    return Fail("decoded size over the limit");
  out.resize(used + bytes);
  uint8_t* planes[1] = {out.data() + used};
  int converted = resampler->Convert(planes, most, in, count);
  // Only what the conversion wrote counts.
  out.resize(used + (converted > 0 ? (size_t)converted * channels * BYTES_PER_SAMPLE : 0));
  return true;
}

bool SNDCODECFFMPEG::DecodePacket(std::vector<uint8_t>& out, MEDIAPACKET* packet)
{
  stamps.clear();
  if (!resampler || !frame)
  {
    if (packet)
      packet->Release();
    return Fail("not initialised");
  }
  // A full decoder takes the packet after its frames are collected.
  if (!Send(packet))
  {
    if (!ReceiveFrames(out))
      return false;
    if (!Send(packet) && packet)
      packet->Release();
  }
  if (!ReceiveFrames(out))
    return false;
  // Drained: the resampler lets out the samples it holds.
  return packet || Convert(out, nullptr, 0);
}

bool SNDCODECFFMPEG::DecodePacket(uint8_t** out, MEDIAPACKET* packet, uint32_t* size)
{
  std::vector<uint8_t> bytes;
  bool decoded = DecodePacket(bytes, packet);
  *out = nullptr;
  *size = 0;
  if (decoded && !bytes.empty())
  {
    *out = new uint8_t[bytes.size()];
    memcpy(*out, bytes.data(), bytes.size());
    *size = (uint32_t)bytes.size();
  }
  return decoded;
}

bool SNDCODECFFMPEG::DecodePacket(KBUFFER* out, MEDIAPACKET* packet)
{
  std::vector<uint8_t> bytes;
  if (!DecodePacket(bytes, packet))
    return false;
  return bytes.empty() || out->Add(bytes.data(), (uint32_t)bytes.size());
}

bool SNDCODECFFMPEG::DecodeAll(std::vector<uint8_t>& out)
{
  if (!reader)
    return Fail("no reader");
  MEDIAPACKET packet;
  while (!reader->IsEOF())
  {
    // Only packets of the audio stream reach the decoder: the reader hands
    // over those of streams it did not choose with the kind left alone.
    packet.kind = 0;
    if (!reader->ReadPacket(&packet))
      continue;
    if (packet.kind != MEDIAPACKET::KIND_AUDIO)
      packet.Release();
    else if (!DecodePacket(out, &packet))
      return false;
  }
  return DecodePacket(out, nullptr);
}

bool SNDCODECFFMPEG::DecodeAll(KBUFFER* out)
{
  std::vector<uint8_t> bytes;
  if (!DecodeAll(bytes))
    return false;
  return bytes.empty() || out->Add(bytes.data(), (uint32_t)bytes.size());
}
