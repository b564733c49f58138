/*
 * Splits a sound or video file into packets with FFmpeg, reading the bytes through an engine file
 * object. Open loads FFmpeg, opens the file, wraps it in an I/O context served by ReadCallback and
 * SeekCallback, probes the format and picks one stream of each kind. ReadPacket then takes one
 * packet at a time and copies it into the engine's own record, and ToAvPacket makes the reverse
 * copy for a decoder. The stream pointers belong to the open format and die with it, whereas the
 * file and the decoder contexts outlive a Rewind.
 */
#include "media/ffmpeg/mediaframereaderlibav.h"

#include <cstdio>  // SEEK_SET, SEEK_CUR, SEEK_END
#include <cstring> // memcpy

#include "media/ffmpeg/ffmpeglibrary.h"
#include "platform/grpfile.h"
#include "platform/moprafactory.h"

namespace
{
// The demuxers sound and video files may use; anything else is refused.
const char* DEMUXERS = "mp3,ogg,wav,flac,aac,aiff,caf,asf,au,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,h264";

// Looked up by the STREAM value, so the order has to stay that of the enum; KINDS in FillPacket
// follows the same order.
const AVMediaType MEDIA_TYPES[MEDIAFRAMEREADERLIBAV::STREAM_KINDS] = {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO,
                                                                      AVMEDIA_TYPE_SUBTITLE};

// A demuxer that wants to open another file or URL is refused.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
  return AVERROR(EPERM);
}
} // namespace

// Release tests each FFmpeg record before freeing it, so a reader that never loaded the library
// makes no call through null pointers here.
MEDIAFRAMEREADERLIBAV::~MEDIAFRAMEREADERLIBAV()
{
  Release();
}

// The order matters: the video stream is written to while the format that owns it is still open,
// and the input is closed before the file that its callbacks read from is deleted.
void MEDIAFRAMEREADERLIBAV::Release()
{
  if (streams[STREAM_VIDEO])
    streams[STREAM_VIDEO]->discard = AVDISCARD_ALL;
  for (int kind = 0; kind < STREAM_KINDS; kind++)
  {
    if (contexts[kind])
      Av().avcodec_free_context(&contexts[kind]);
    // Only forgotten, not freed: the stream goes with the format, and the decoder is a description
    // that FFmpeg itself keeps.
    streams[kind] = nullptr;
    decoders[kind] = nullptr;
    indexes[kind] = -1;
  }
  CloseInput();
  delete file;
  file = nullptr;
  extraData.clear();
  timeBase[0] = timeBase[1] = 0;
  width = height = 0;
  end = false;
  packetsRead = 0;
}

void MEDIAFRAMEREADERLIBAV::CloseInput()
{
  // Only a reader that loaded FFmpeg holds its records.
  if (format)
    Av().avformat_close_input(&format);
  if (!io)
    return;
  // The buffer is freed through io and not through a pointer saved at allocation, because FFmpeg
  // may have replaced it meanwhile. avio_context_free does not free it.
  Av().av_freep(&io->buffer);
  Av().avio_context_free(&io);
}

int MEDIAFRAMEREADERLIBAV::GetVersion()
{
  return FFMPEGLIBRARY::Load() ? (int)Av().avformat_version() : 0;
}

bool MEDIAFRAMEREADERLIBAV::Open(const char16_t* text)
{
  return Open(GRPSTRING(text));
}

// True means that the input opened, not that a stream was found, so callers check the index or
// context of the kind they need. After a failure, whatever was already opened stays until the next
// Open or the destructor releases it.
bool MEDIAFRAMEREADERLIBAV::Open(const GRPSTRING& name)
{
  Release();
  if (!FFMPEGLIBRARY::Load())
    return Fail("FFmpeg's libraries cannot be loaded");
  // Failures reach the engine's log through the callers, not stderr.
  Av().av_log_set_level(AV_LOG_QUIET);
  if (!OpenFile(name) || !OpenInput())
    return false;
  // Reads ahead to fill in codec parameters the header lacks, so it comes before the streams are
  // chosen. FFmpeg queues the packets it read, and ReadPacket still gets them.
  Av().avformat_find_stream_info(format, nullptr);
  ChooseStream(STREAM_VIDEO, wantVideo);
  ChooseStream(STREAM_AUDIO, wantAudio);
  ChooseStream(STREAM_SUBTITLE, wantSubtitles);
  if (contexts[STREAM_VIDEO])
  {
    AVStream* video = streams[STREAM_VIDEO];
    width = contexts[STREAM_VIDEO]->width;
    height = contexts[STREAM_VIDEO]->height;
    timeBase[0] = video->time_base.num;
    timeBase[1] = video->time_base.den;
    const AVCodecContext* context = contexts[STREAM_VIDEO];
    // Setup data that some codecs keep outside the packets, such as the parameter sets of H.264 in
    // MP4.
    if (context->extradata && context->extradata_size > 0)
      extraData.assign(context->extradata, context->extradata + context->extradata_size);
  }
  packetsRead = 0;
  return true;
}

bool MEDIAFRAMEREADERLIBAV::Fail(const char* reason)
{
  failure = reason;
  return false;
}

bool MEDIAFRAMEREADERLIBAV::OpenFile(const GRPSTRING& name)
{
  GRPFACTORY* graphics = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  file = graphics ? graphics->CreateFile() : nullptr;
  if (!file)
    return Fail("no file object");
  if (file->Open(name.Get() ? name.Get() : u"", GRPFILE::MODE_READ) != 0)
  {
    delete file;
    file = nullptr;
    return Fail("cannot open the file");
  }
  // OpenInput uses the name as a hint for probing, also when Rewind calls it without a name.
  path = name;
  file->Seek(0, GRPFILE::ORIGIN_BEGIN);
  return true;
}

bool MEDIAFRAMEREADERLIBAV::OpenInput()
{
  // Must come from FFmpeg's allocator, since FFmpeg may free or replace the buffer itself. Until
  // io exists nothing else owns it, hence the av_free below.
  uint8_t* buffer = (uint8_t*)Av().av_malloc(IO_BUFFER_SIZE);
  if (!buffer)
    return Fail("out of memory");
  io = Av().avio_alloc_context(buffer, IO_BUFFER_SIZE, 0, file, ReadCallback, nullptr, SeekCallback);
  if (!io)
  {
    Av().av_free(buffer);
    return Fail("out of memory");
  }
  io->max_packet_size = IO_BUFFER_SIZE;
  io->write_flag = 0;

  const AVInputFormat* probed = nullptr;
  std::string utf8 = path.ConvertToStdString();
  // Judges by the first bytes and the name's extension, then rewinds io, so that the demuxer
  // starts at the first byte again.
  if (Av().av_probe_input_buffer(io, &probed, utf8.c_str(), nullptr, 0, 0) < 0 || !probed)
    return Fail("unknown format");
  format = Av().avformat_alloc_context();
  if (!format)
    return Fail("out of memory");
  format->pb = io;
  // With this flag avformat_close_input leaves io alone, and CloseInput frees it.
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  format->io_open = RefuseNestedOpen;
  // Duplicated because the format frees this string together with itself, which a literal would
  // not survive.
  format->format_whitelist = Av().av_strdup(DEMUXERS);
  // On failure FFmpeg frees the context and clears the pointer.
  if (Av().avformat_open_input(&format, nullptr, probed, nullptr) < 0 || !format)
    return Fail("unknown format");
  return true;
}

void MEDIAFRAMEREADERLIBAV::ChooseStream(int kind, bool wanted)
{
  int index = Av().av_find_best_stream(format, MEDIA_TYPES[kind], -1, -1, nullptr, 0);
  // Kept even for a kind that is not wanted: IsDropped needs the index to recognise its packets.
  indexes[kind] = index >= 0 ? index : -1;
  if (!wanted || index < 0)
    return;
  AVStream* stream = format->streams[index];
  streams[kind] = stream;
  // May be null for an unknown codec. A context is still allocated then, so a user has to check
  // both, as SNDCODECFFMPEG::Init does.
  decoders[kind] = Av().avcodec_find_decoder(stream->codecpar->codec_id);
  AVCodecContext* context = Av().avcodec_alloc_context3(decoders[kind]);
  if (!context)
    return;
  if (Av().avcodec_parameters_to_context(context, stream->codecpar) < 0)
  {
    Av().avcodec_free_context(&context);
    return;
  }
  // Gives the decoder the unit of the packets' timestamps.
  context->pkt_timebase = stream->time_base;
  contexts[kind] = context;
}

// Streams that were not chosen match no index and pass. With audio streams 1 and 2, 1 chosen and
// audio not wanted, packets of 1 are dropped and those of 2 are delivered with their kind unset.
bool MEDIAFRAMEREADERLIBAV::IsDropped(int streamIndex) const
{
  return (streamIndex == indexes[STREAM_VIDEO] && !wantVideo) ||
         (streamIndex == indexes[STREAM_AUDIO] && !wantAudio) ||
         (streamIndex == indexes[STREAM_SUBTITLE] && !wantSubtitles);
}

void MEDIAFRAMEREADERLIBAV::FillPacket(MEDIAPACKET* packet, const AVPacket* source) const
{
  static const int32_t KINDS[STREAM_KINDS] = {MEDIAPACKET::KIND_VIDEO, MEDIAPACKET::KIND_AUDIO,
                                              MEDIAPACKET::KIND_SUBTITLE};
  for (int kind = 0; kind < STREAM_KINDS; kind++)
    if (source->stream_index == indexes[kind])
      packet->kind = KINDS[kind];
  packet->Release();
  if (source->size > 0)
  {
    // A copy, because ReadPacket frees the source right afterwards.
    packet->data = new uint8_t[source->size];
    memcpy(packet->data, source->data, source->size);
    packet->size = source->size;
  }
  size_t trimSize = 0;
  const uint8_t* trim = Av().av_packet_get_side_data(source, AV_PKT_DATA_SKIP_SAMPLES, &trimSize);
  packet->hasTrim = trim && trimSize >= (size_t)MEDIAPACKET::TRIM_BYTES;
  if (packet->hasTrim)
    memcpy(packet->trim, trim, MEDIAPACKET::TRIM_BYTES);
  packet->pts = source->pts;
  packet->dts = source->dts;
  packet->flags = source->flags;
  // Only packets of the chosen audio stream carry a time, in its time base.
  AVStream* audio = streams[STREAM_AUDIO];
  // For example, a time base of 1/44100 and a duration of 1024 give about 0.0232 seconds.
  if (wantAudio && audio && source->stream_index == indexes[STREAM_AUDIO])
    packet->time = (float)(av_q2d(audio->time_base) * (double)source->duration);
}

bool MEDIAFRAMEREADERLIBAV::ToAvPacket(const MEDIAPACKET* packet, AVPacket* out)
{
  Av().av_packet_unref(out);
  // Allocates the payload with the zeroed padding that FFmpeg's decoders may read past the end,
  // which the engine's own buffer does not have.
  if (Av().av_new_packet(out, packet->size) != 0)
    return false;
  memcpy(out->data, packet->data, packet->size);
  if (packet->hasTrim)
  {
    uint8_t* trim = Av().av_packet_new_side_data(out, AV_PKT_DATA_SKIP_SAMPLES, MEDIAPACKET::TRIM_BYTES);
    if (trim)
      memcpy(trim, packet->trim, MEDIAPACKET::TRIM_BYTES);
  }
  out->pts = packet->pts;
  out->dts = packet->dts;
  out->flags = packet->flags;
  return true;
}

// False does not by itself mean the end: a dropped packet gives it too, so callers loop on the end
// flags, as SNDCODECFFMPEG::DecodeAll does. A null packet skips one packet.
bool MEDIAFRAMEREADERLIBAV::ReadPacket(MEDIAPACKET* packet)
{
  if (!format)
  {
    end = eof = true;
    return false;
  }
  AVPacket* read = Av().av_packet_alloc();
  if (!read)
    return false;
  bool delivered = false;
  if (Av().av_read_frame(format, read) < 0)
    end = eof = true;
  else if (!IsDropped(read->stream_index) && packet)
  {
    FillPacket(packet, read);
    packetsRead++;
    delivered = true;
  }
  Av().av_packet_free(&read);
  return delivered;
}

int MEDIAFRAMEREADERLIBAV::Rewind()
{
  if (!format || !file)
    return AVERROR(EINVAL);
  // Opened anew from the first byte: a seek to time 0 skips the packets
  // before it (the AAC priming packets of MP4 files), and some demuxers
  // stamp the packets after a seek otherwise than in the first pass.
  // The streams go with the input; those chosen are taken again from the
  // new one, none when it does not open.
  bool chosen[STREAM_KINDS];
  for (int kind = 0; kind < STREAM_KINDS; kind++)
  {
    // Noted and cleared before CloseInput frees the streams, so that a failed reopening leaves
    // null and not dangling pointers.
    chosen[kind] = streams[kind] != nullptr;
    streams[kind] = nullptr;
  }
  CloseInput();
  end = false;
  file->Seek(0, GRPFILE::ORIGIN_BEGIN);
  if (!OpenInput())
    return AVERROR(EIO);
  Av().avformat_find_stream_info(format, nullptr);
  for (int kind = 0; kind < STREAM_KINDS; kind++)
    if (chosen[kind] && indexes[kind] >= 0 && indexes[kind] < (int)format->nb_streams)
      streams[kind] = format->streams[indexes[kind]];
  return 0;
}

int MEDIAFRAMEREADERLIBAV::ReadCallback(void* opaque, uint8_t* buffer, int size)
{
  GRPFILE* file = (GRPFILE*)opaque;
  if (size <= 0)
    return 0;
  uint32_t read = file->Read(buffer, (uint32_t)size);
  // FFmpeg expects AVERROR_EOF at the end, not 0.
  return read ? (int)read : AVERROR_EOF;
}

int64_t MEDIAFRAMEREADERLIBAV::SeekCallback(void* opaque, int64_t offset, int whence)
{
  GRPFILE* file = (GRPFILE*)opaque;
  // A flag that may be combined with the other values, so it is removed before they are compared.
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE)
  {
    // The size without moving: measure from the end, then go back.
    uint64_t at = file->GetPosition();
    int64_t size = file->Seek(0, GRPFILE::ORIGIN_END);
    file->Seek((int64_t)at, GRPFILE::ORIGIN_BEGIN);
    return size > 0 ? size : AVERROR(EIO);
  }
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
    return AVERROR(EINVAL);
  // Indexed by whence, which relies on SEEK_SET, SEEK_CUR and SEEK_END being 0, 1 and 2.
  static const int ORIGINS[] = {GRPFILE::ORIGIN_BEGIN, GRPFILE::ORIGIN_CURRENT, GRPFILE::ORIGIN_END};
  // GRPFILE::Seek answers 0 on failure too: 0 is a position only when the
  // move aimed there.
  int64_t from = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? (int64_t)file->GetPosition()
                                      : (int64_t)file->QuerySize();
  int64_t position = file->Seek(offset, ORIGINS[whence]);
  // From position 500 with SEEK_CUR, an offset of -500 aims at 0 and the answer 0 is right; with
  // -600 the same answer is an error.
  if (position == 0 && offset != -from)
    return AVERROR(EIO);
  return position;
}
