// Sections: Life; Opening; The time line and the sound (placing the sound's
// frames, handing them to the voice); Per frame (read-ahead, decoding and
// the pictures' times, conversion and turning); Textures.
#include "media/ffmpeg/videocodech264ffmpeg.h"

#include <algorithm>
#include <cmath>
#include <cstring> // memcpy
#include <vector>

#include "foundation/kbuffer.h"
#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "foundation/kreaderlimits.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "media/ffmpeg/ffmpeglibrary.h"
#include "media/ffmpeg/mediaframereaderlibav.h"
#include "media/ffmpeg/sndcodecffmpeg.h"
#include "media/grptextureext.h"
#include "media/sndstreamelement.h"
#include "media/videoplayer.h"
#include "platform/moprafactory.h"
#include "platform/mopratimer.h"
#include "platform/sndfactory.h"
#include "platform/sndinstance.h"

namespace
{
const int VIDEO = MEDIAFRAMEREADERLIBAV::STREAM_VIDEO;
const int AUDIO = MEDIAFRAMEREADERLIBAV::STREAM_AUDIO;
const size_t BYTES_PER_SAMPLE = 2;

enum RECEIVED
{
  PICTURE = 0,
  NONE = 1,
  ENDED = 2
};

// Pictures whose planes are shown as they come; others are converted.
bool IsShownAsIs(int format)
{
  return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

bool IsRgb(int format)
{
  const AVPixFmtDescriptor* descriptor = Av().av_pix_fmt_desc_get((AVPixelFormat)format);
  return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
}

// Untagged pictures are limited range, but for the "j" formats that only
// come in full range.
bool IsFullRange(const AVFrame* picture)
{
  switch (picture->format)
  {
  case AV_PIX_FMT_YUVJ420P:
  case AV_PIX_FMT_YUVJ422P:
  case AV_PIX_FMT_YUVJ444P:
  case AV_PIX_FMT_YUVJ440P:
  case AV_PIX_FMT_YUVJ411P:
    return true;
  default:
    return picture->color_range == AVCOL_RANGE_JPEG;
  }
}

// The side of a chroma plane of 4:2:0 pictures: the last sample of an odd
// side covers one luma sample.
int ChromaSide(int side)
{
  return (side + 1) / 2;
}

// The luma weights of the matrix the picture is tagged with; BT.601 for
// the untagged and the unknown, as ffmpeg converts them.
VIDEOCOLORSPACE ColorSpaceOf(AVColorSpace matrix, bool fullRange)
{
  switch (matrix)
  {
  case AVCOL_SPC_BT709:
    return VIDEOCOLORSPACE(fullRange, VIDEOCOLORSPACE::BT709_KR, VIDEOCOLORSPACE::BT709_KB);
  case AVCOL_SPC_FCC:
    return VIDEOCOLORSPACE(fullRange, 0.30, 0.11);
  case AVCOL_SPC_SMPTE240M:
    return VIDEOCOLORSPACE(fullRange, 0.212, 0.087);
  case AVCOL_SPC_BT2020_NCL:
  case AVCOL_SPC_BT2020_CL:
    return VIDEOCOLORSPACE(fullRange, 0.2627, 0.0593);
  default:
    return VIDEOCOLORSPACE(fullRange, VIDEOCOLORSPACE::BT601_KR, VIDEOCOLORSPACE::BT601_KB);
  }
}
} // namespace

//----------------------------------------------------------------------------
// Life
//----------------------------------------------------------------------------
VIDEOCODECH264FFMPEG::VIDEOCODECH264FFMPEG(MOPRA::VIDEO::PLAYER* owner) : VIDEOCODECH264(owner)
{
  frameReady = false;
  reader = new MEDIAFRAMEREADERLIBAV();
  timer = MOPRA::FACTORY::GetInstance()->CreateTimer();
  for (KBUFFER*& plane : planes)
    plane = new KBUFFER();
  SNDFACTORY* soundFactory = player ? player->GetSoundFactory() : nullptr;
  if (soundFactory)
    sound = dynamic_cast<SNDSTREAMELEMENT*>(soundFactory->CreateStreamElement());
  // The sound manager may go first (the platform factory deletes it before
  // the video factory): then the element clears this pointer.
  if (sound)
    sound->SetHolder(&sound);
}

VIDEOCODECH264FFMPEG::~VIDEOCODECH264FFMPEG()
{
  // The voice goes back to the sound manager at its next update.
  SNDFACTORY* soundFactory = player ? player->GetSoundFactory() : nullptr;
  if (soundFactory && SoundHandle())
    soundFactory->StopSound(sound);
  if (sound)
    sound->SetHolder(nullptr);
  delete soundDecoder;
  for (MEDIAPACKET* packet : packets)
    delete packet;
  packets.clear();
  // Only a codec that loaded FFmpeg holds its records.
  if (frame)
    Av().av_frame_free(&frame);
  if (latest)
    Av().av_frame_free(&latest);
  if (converted)
    Av().av_frame_free(&converted);
  if (scaler)
    Av().sws_freeContext(scaler);
  if (send)
    Av().av_packet_free(&send);
  delete timer;
  for (KBUFFER*& plane : planes)
  {
    delete plane;
    plane = nullptr;
  }
}

MEDIAFRAMEREADERLIBAV* VIDEOCODECH264FFMPEG::Libav() const
{
  return (MEDIAFRAMEREADERLIBAV*)reader;
}

void VIDEOCODECH264FFMPEG::SetTimer(MOPRA::TIMER* value)
{
  delete timer;
  timer = value;
}

uint64_t VIDEOCODECH264FFMPEG::Now()
{
  return timer ? timer->GetElapsedMicroseconds() * 1000 : 0;
}

bool VIDEOCODECH264FFMPEG::Fail(const std::string& reason)
{
  failureText = reason;
  failure = failureText.c_str();
  KLOGSINK::Log("VIDEOCODECH264FFMPEG::Init", 4, "%ls: %s", path.Get() ? path.Get() : u"", failure);
  return false;
}

//----------------------------------------------------------------------------
// Opening
//----------------------------------------------------------------------------
bool VIDEOCODECH264FFMPEG::Open(const char16_t* file)
{
  path = file ? file : u"";
  if (VIDEOCODECH264::Open(file))
    return true;
  KLOGSINK::Log("VIDEOCODECH264FFMPEG::Open", 4, "%ls: %s", path.Get() ? path.Get() : u"", failure);
  return false;
}

bool VIDEOCODECH264FFMPEG::Init()
{
  if (!reader)
    return Fail("no reader");
  AVCodecContext* context = Libav()->GetContext(VIDEO);
  const AVCodec* decoder = Libav()->GetDecoder(VIDEO);
  if (!context || !decoder)
    return Fail("no video decoder");
  if (context->width > MAX_PICTURE_SIDE || context->height > MAX_PICTURE_SIDE)
    return Fail("picture larger than the limit");
  if (Av().avcodec_open2(context, decoder, nullptr) < 0)
    return Fail("the video decoder does not open");
  if (context->pix_fmt != AV_PIX_FMT_NONE && !IsShownAsIs(context->pix_fmt) &&
      !Av().sws_isSupportedInput(context->pix_fmt))
    return Fail(std::string("pixel format ") + Av().av_get_pix_fmt_name(context->pix_fmt) + " cannot be shown");
  ReadDisplayMatrix();
  if (Libav()->GetDecoder(AUDIO) && !OpenSound())
    return Fail("the audio decoder does not open");
  if (!ReadClipStart())
    return Fail("the tracks start further apart than the limit");
  frame = Av().av_frame_alloc();
  latest = Av().av_frame_alloc();
  send = Av().av_packet_alloc();
  if (!frame || !latest || !send)
    return Fail("out of memory");
  if (frameRate > 1e-11f)
    frameInterval = (uint64_t)(1.0f / frameRate * 1000.0f * 1000.0f * 1000.0f);
  playing = true;
  return true;
}

bool VIDEOCODECH264FFMPEG::OpenSound()
{
  soundDecoder = new SNDCODECFFMPEG(Libav());
  soundDecoder->SetMixDown(true);
  if (!soundDecoder->Init())
    return false;
  if (!sound)
    return true;
  // The format first: a stream without one queues nothing.
  sound->SetFormat((uint16_t)soundDecoder->GetChannels(), (uint32_t)soundDecoder->GetRate());
  waiting.SetFrameBytes((size_t)soundDecoder->GetChannels() * BYTES_PER_SAMPLE);
  SNDFACTORY* soundFactory = player ? player->GetSoundFactory() : nullptr;
  // A free voice, else the video plays silent.
  if (soundFactory)
    soundFactory->PlaySound(sound);
  return true;
}

SNDINSTANCE* VIDEOCODECH264FFMPEG::SoundHandle() const
{
  return sound ? sound->GetLiveHandle() : nullptr;
}

//----------------------------------------------------------------------------
// The time line and the sound
//----------------------------------------------------------------------------
bool VIDEOCODECH264FFMPEG::ReadClipStart()
{
  clipStart = 0.0;
  double last = 0.0;
  bool known = false;
  for (int kind : {VIDEO, AUDIO})
  {
    AVStream* stream = Libav()->GetStream(kind);
    if (!stream || stream->start_time == AV_NOPTS_VALUE || (kind == AUDIO && !soundDecoder))
      continue;
    double start = av_q2d(stream->time_base) * (double)stream->start_time;
    if (!known || start < clipStart)
      clipStart = start;
    last = known ? std::max(last, start) : start;
    known = true;
  }
  return !(last - clipStart > KREADERLIMITS::VIDEO_MAX_JUMP_SECONDS);
}

bool VIDEOCODECH264FFMPEG::IsBrokenJump(double seconds, bool soundTrack)
{
  if (std::fabs(seconds) <= KREADERLIMITS::VIDEO_MAX_JUMP_SECONDS)
    return false;
  if (!brokenJumpSaid[soundTrack])
    KLOGSINK::Log(soundTrack ? "VIDEOCODECH264FFMPEG::ReadAhead" : "VIDEOCODECH264FFMPEG::Decode", 4,
                  "%ls: the %s time stamps jump %.0f s, past the limit: left out", path.Get() ? path.Get() : u"",
                  soundTrack ? "sound's" : "pictures'", seconds);
  brokenJumpSaid[soundTrack] = true;
  return true;
}

double VIDEOCODECH264FFMPEG::SinceClipStart(double seconds) const
{
  return std::max(seconds - clipStart, 0.0);
}

void VIDEOCODECH264FFMPEG::PlaceSound(const uint8_t* samples, size_t bytes, bool stamped, double seconds)
{
  const size_t frameBytes = (size_t)sound->GetChannels() * BYTES_PER_SAMPLE;
  const int64_t count = (int64_t)(bytes / frameBytes);
  // Where the frame stands on the time line, in sample frames: a frame
  // without a stamp follows the one before.
  int64_t at = stamped ? std::llround((seconds - clipStart) * sound->GetRate()) + placeShift : nextPlace;
  if (IsBrokenJump((double)(at - (soundPlaced ? nextPlace : 0)) / sound->GetRate(), true))
    return;
  if (!soundPlaced && at < 0)
  {
    placeShift = -at;
    at = 0;
  }
  if (soundPlaced && std::llabs(at - nextPlace) <= std::llround(SOUND_JUMP_SECONDS * sound->GetRate()))
    at = nextPlace;
  soundPlaced = true;
  nextPlace = at + count;
  // Silence up to a frame that comes later; the overlap of one that comes
  // earlier (than the sound before it, or than the clock after the voice
  // ran dry) is dropped.
  const int64_t end = (int64_t)waiting.GetEnd();
  if (at > end)
    waiting.AppendSilence((uint64_t)(at - end));
  const int64_t overlap = std::min(std::max(end - at, (int64_t)0), count);
  waiting.Append(samples + (size_t)overlap * frameBytes, bytes - (size_t)overlap * frameBytes);
}

void VIDEOCODECH264FFMPEG::QueueSound(const std::vector<uint8_t>& samples)
{
  if (!samples.empty())
    sound->QueueData((uint32_t)samples.size(), samples.data());
}

void VIDEOCODECH264FFMPEG::SkipToClock()
{
  if (!soundAnchored || !sound)
    return;
  // Where the time line has come to (held at a pause), in sample frames.
  uint64_t now = soundPaused ? pausedAt : Now();
  if (now > soundZero)
    waiting.DropTo((uint64_t)std::llround((double)(now - soundZero) * sound->GetRate() / 1e9));
}

double VIDEOCODECH264FFMPEG::WaitingSeconds() const
{
  return sound && sound->GetRate() ? (double)waiting.GetFrames() / sound->GetRate() : 0.0;
}

void VIDEOCODECH264FFMPEG::FeedSound()
{
  if (!SoundHandle())
    return;
  // A voice that ran dry starts again on the time line where it has come
  // to when it starts: what the stall passed over, and what was decoded
  // while the pictures caught up, is dropped.
  if (!soundStarted && soundAnchored)
  {
    SkipToClock();
    const bool enough = WaitingSeconds() >= SOUND_START_SECONDS || (reader && reader->IsEOF());
    if (soundPaused || !enough)
      return;
  }
  // A piece at a time, so that a long silence is made as it is needed.
  const uint64_t piece = (uint64_t)(SOUND_START_SECONDS * sound->GetRate());
  // Without memory for a piece it stays waiting for the next feed.
  while (waiting.GetFrames() > 0 && sound->GetSecondsAhead() < SOUND_AHEAD_SECONDS)
    if (!KNOMEMORY::Run([&] { QueueSound(waiting.Take(piece)); return true; }, [] { return false; }))
      break;
  if (IsSoundReady())
    StartSound();
}

//----------------------------------------------------------------------------
// Per frame
//----------------------------------------------------------------------------
void VIDEOCODECH264FFMPEG::Update()
{
  if (!textures[1])
    CreateMaterial();
  ReadAhead();
  if (!frameReady)
    return;
  textures[0]->SetSize(width, height);
  textures[1]->SetSize(ChromaSide(width), ChromaSide(height));
  textures[2]->SetSize(ChromaSide(width), ChromaSide(height));
  for (int i = 0; i < 3; i++)
    textures[i]->Upload(planes[i]->Get());
  frameReady = false;
  hasPicture = true;
}

void VIDEOCODECH264FFMPEG::ReadAhead()
{
  // A voice that played all it had starts again once enough is queued.
  if (soundStarted && sound->RanDry())
    soundStarted = false;
  // Video packets enough for the pictures of a few frames, and the sound
  // read ahead as a stream is: whatever the frame rate, nothing runs out.
  for (int reads = 0; reader && queuedBytes < MAX_QUEUED_BYTES && reads < MAX_READS && !IsReadAhead(); reads++)
  {
    MEDIAPACKET* packet = new MEDIAPACKET();
    if (!reader->ReadPacket(packet) || !packet->data)
    {
      delete packet;
      break;
    }
    if (packet->kind == MEDIAPACKET::KIND_VIDEO)
    {
      packets.push_back(packet);
      queuedBytes += packet->size;
      continue;
    }
    if (packet->kind == MEDIAPACKET::KIND_AUDIO)
      PlaySoundPacket(packet);
    delete packet;
  }
  // Every sound packet is decoded as it is read: at the file's end, with
  // nothing left waiting, the track is complete, and a voice that runs dry
  // from then on has ended.
  FeedSound();
  if (sound && reader && reader->IsEOF() && waiting.GetFrames() == 0)
    sound->SetComplete();
}

bool VIDEOCODECH264FFMPEG::IsReadAhead() const
{
  if (packets.size() < PACKETS_AHEAD)
    return false;
  return !soundDecoder || !SoundHandle() || sound->GetSecondsAhead() + WaitingSeconds() >= SOUND_AHEAD_SECONDS;
}

bool VIDEOCODECH264FFMPEG::IsSoundReady() const
{
  float ahead = sound ? sound->GetSecondsAhead() : 0.0f;
  return ahead >= SOUND_START_SECONDS || (ahead > 0.0f && reader && reader->IsEOF() && waiting.GetFrames() == 0);
}

void VIDEOCODECH264FFMPEG::PlaySoundPacket(MEDIAPACKET* packet)
{
  if (!soundDecoder || !SoundHandle())
    return;
  std::vector<uint8_t> samples;
  if (!soundDecoder->DecodePacket(samples, packet) || samples.empty())
    return;
  // Each frame at its stamp; what the resampler let out after the last
  // frame goes with it.
  const std::vector<SNDCODECFFMPEG::FRAMESTAMP>& stamps = soundDecoder->GetFrameStamps();
  if (stamps.empty())
    PlaceSound(samples.data(), samples.size(), false, 0.0);
  for (size_t i = 0; i < stamps.size(); i++)
  {
    const size_t from = i == 0 ? 0 : stamps[i].offset;
    const size_t to = i + 1 < stamps.size() ? stamps[i + 1].offset : samples.size();
    PlaceSound(samples.data() + from, to - from, stamps[i].stamped, stamps[i].seconds);
  }
  FeedSound();
}

void VIDEOCODECH264FFMPEG::StartSound()
{
  if (!soundStarted && !soundPaused && SoundHandle() && sound->GetSecondsAhead() > 0.0f)
  {
    // The first start places the track's time line on the clock.
    if (!soundAnchored)
      soundZero = Now();
    soundAnchored = true;
    sound->Play();
    soundStarted = true;
  }
}

void VIDEOCODECH264FFMPEG::SetPaused(bool value)
{
  // The pictures' times wait for the pause: they go on where they were.
  if (value && !soundPaused)
    pausedAt = Now();
  if (!value && soundPaused)
  {
    uint64_t paused = Now() - pausedAt;
    lastDue += paused;
    nextDue += paused;
    soundZero += paused;
  }
  soundPaused = value;
  SNDFACTORY* soundFactory = player ? player->GetSoundFactory() : nullptr;
  SNDINSTANCE* handle = SoundHandle();
  if (!handle || !soundFactory)
    return;
  if (value)
  {
    soundFactory->PauseSound(sound);
    return;
  }
  handle->Play(); // resumes the paused voice, or lets one not started yet start
  if (!soundStarted)
    FeedSound(); // enough was queued while paused
}

bool VIDEOCODECH264FFMPEG::IsSoundPlaying() const
{
  // Sound queued and not started yet plays too: the voice had run dry.
  return SoundHandle() &&
         (sound->IsPlaying() || waiting.GetFrames() > 0 || (!soundStarted && sound->GetSecondsAhead() > 0.0f));
}

bool VIDEOCODECH264FFMPEG::Decode()
{
  if (!reader || !frame)
    return false;
  uint64_t now = Now();
  if (!clockStarted)
  {
    // The pictures' times count from the first call.
    lastDue = now;
    clockStarted = true;
  }
  if (held && now < nextDue)
    return false;
  // Each picture is due its gap after the one before was due: the frame
  // shows the latest picture due, those due before it are decoded and passed.
  bool taken = false;
  for (int decoded = 0; decoded < MAX_PICTURES_A_CALL; decoded++)
  {
    if (!held && !HoldNext(taken))
      break;
    if (now < nextDue)
      break;
    const bool gapless = nextDue == lastDue;
    KeepHeld();
    taken = true;
    if (gapless)
      break; // no gap known: a picture a call
  }
  if (taken)
    TakePicture(latest);
  Av().av_frame_unref(latest);
  return taken;
}

bool VIDEOCODECH264FFMPEG::HoldNext(bool taken)
{
  if (packets.empty() && !reader->IsEOF())
    return false;
  int received = ReceivePicture();
  while (received == PICTURE && (IsBrokenJump(SecondsToLast(), false) || IsJumpedOver()))
  {
    Av().av_frame_unref(frame);
    received = ReceivePicture();
  }
  if (received == ENDED)
  {
    // The last picture shows for a frame at least, and stays until the
    // sound track has played out.
    if (!taken && !IsSoundPlaying())
    {
      finished = true;
      playing = false;
    }
    return false;
  }
  LearnInterval();
  if (received == NONE)
    return false;
  held = true;
  nextDue = lastDue + GapToLast();
  return true;
}

void VIDEOCODECH264FFMPEG::KeepHeld()
{
  int64_t stamp = frame->best_effort_timestamp;
  lastStamp = stamp != AV_NOPTS_VALUE ? stamp : NO_STAMP;
  lastDue = nextDue;
  AVStream* stream = Libav()->GetStream(VIDEO);
  if (!firstKept && lastStamp != NO_STAMP && stream)
  {
    // Pictures that start after the clip: the first one is shown at once
    // and held, the next ones come at their places on the time line.
    double since = SinceClipStart(av_q2d(stream->time_base) * (double)lastStamp);
    lastDue += (uint64_t)std::llround(since * 1e9);
  }
  firstKept = true;
  Av().av_frame_unref(latest);
  std::swap(latest, frame); // the frame left empty takes the next picture
  held = false;
}

double VIDEOCODECH264FFMPEG::SecondsToLast() const
{
  int64_t stamp = frame->best_effort_timestamp;
  AVStream* stream = Libav()->GetStream(VIDEO);
  if (lastStamp == NO_STAMP || stamp == AV_NOPTS_VALUE || !stream)
    return 0.0;
  return av_q2d(stream->time_base) * (double)(stamp - lastStamp);
}

bool VIDEOCODECH264FFMPEG::IsJumpedOver()
{
  int64_t stamp = frame->best_effort_timestamp;
  if (lastStamp == NO_STAMP || stamp == AV_NOPTS_VALUE || stamp > lastStamp)
    jumpedBack = false;
  else if (stamp < lastStamp)
    jumpedBack = true;
  return jumpedBack;
}

uint64_t VIDEOCODECH264FFMPEG::GapToLast() const
{
  // A picture without a later stamp than the one before (one of the same
  // stamp, or none) comes an interval after it.
  double seconds = SecondsToLast();
  if (!(seconds > 0.0))
    return frameInterval;
  return (uint64_t)(seconds * 1e9 + 0.5);
}

int VIDEOCODECH264FFMPEG::ReceivePicture()
{
  // A picture the decoder already holds is taken before another packet is
  // sent; packets are sent until one comes out or none is left.
  AVCodecContext* context = Libav()->GetContext(VIDEO);
  for (;;)
  {
    int result = Av().avcodec_receive_frame(context, frame);
    if (result == 0)
      return PICTURE;
    if (result == AVERROR_EOF)
      return ENDED;
    if (result != AVERROR(EAGAIN) || !SendNextPacket())
      return NONE;
  }
}

bool VIDEOCODECH264FFMPEG::SendNextPacket()
{
  AVCodecContext* context = Libav()->GetContext(VIDEO);
  if (packets.empty())
  {
    // The empty packet that drains the decoder goes once, at the end.
    if (!reader->IsEOF() || drained)
      return false;
    drained = true;
    Av().avcodec_send_packet(context, nullptr);
    return true;
  }
  MEDIAPACKET* packet = packets.front();
  packets.pop_front();
  queuedBytes -= packet->size;
  // Its flags go along: those before an edit list's cut are decoded for
  // the pictures after it, and not shown.
  if (MEDIAFRAMEREADERLIBAV::ToAvPacket(packet, send))
  {
    // A packet the decoder refuses is dropped; decoding goes on.
    Av().avcodec_send_packet(context, send);
    Av().av_packet_unref(send);
  }
  delete packet;
  return true;
}

void VIDEOCODECH264FFMPEG::TakePicture(AVFrame* decoded)
{
  if (frameReady)
    return;
  if (decoded->width <= 0 || decoded->height <= 0 || decoded->width > MAX_PICTURE_SIDE ||
      decoded->height > MAX_PICTURE_SIDE)
    return;
  const AVFrame* picture = IsShownAsIs(decoded->format) ? decoded : Convert(decoded);
  if (!picture)
    return;
  width = picture->width;
  height = picture->height;
  colorSpace = ColorSpaceOf(picture->colorspace, IsFullRange(picture));
  frameReady = CopyPlane(0, picture->data[0], picture->linesize[0], width, height) &&
               CopyPlane(1, picture->data[1], picture->linesize[1], ChromaSide(width), ChromaSide(height)) &&
               CopyPlane(2, picture->data[2], picture->linesize[2], ChromaSide(width), ChromaSide(height));
  // Shown upright: a quarter turn swaps the sides.
  if (rotation == 90 || rotation == 270)
    std::swap(width, height);
}

const AVFrame* VIDEOCODECH264FFMPEG::Convert(AVFrame* decoded)
{
  AVPixelFormat format = (AVPixelFormat)decoded->format;
  scaler = Av().sws_getCachedContext(scaler, decoded->width, decoded->height, format, decoded->width, decoded->height,
                                AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler)
  {
    if (!refusedFormat)
      KLOGSINK::Log("VIDEOCODECH264FFMPEG::Decode", 4, "%ls: pixel format %s cannot be shown",
                    path.Get() ? path.Get() : u"", Av().av_get_pix_fmt_name(format));
    refusedFormat = true;
    return nullptr;
  }
  if (!SizeConverted(decoded))
    return nullptr;
  // 4:2:0 planes of the picture's own range and matrix; an RGB picture
  // becomes limited-range BT.601.
  bool rgb = IsRgb(format);
  int fullRange = rgb ? 0 : IsFullRange(decoded);
  AVColorSpace matrix = rgb ? AVCOL_SPC_SMPTE170M : decoded->colorspace;
  const int* table = Av().sws_getCoefficients(matrix);
  Av().sws_setColorspaceDetails(scaler, table, fullRange, table, fullRange, 0, 1 << 16, 1 << 16);
  if (Av().sws_scale(scaler, decoded->data, decoded->linesize, 0, decoded->height, converted->data, converted->linesize) <= 0)
    return nullptr;
  converted->color_range = fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
  converted->colorspace = matrix;
  return converted;
}

bool VIDEOCODECH264FFMPEG::SizeConverted(const AVFrame* decoded)
{
  if (!converted && !(converted = Av().av_frame_alloc()))
    return false;
  if (converted->width == decoded->width && converted->height == decoded->height)
    return true;
  Av().av_frame_unref(converted);
  converted->format = AV_PIX_FMT_YUV420P;
  converted->width = decoded->width;
  converted->height = decoded->height;
  if (Av().av_frame_get_buffer(converted, 0) == 0)
    return true;
  Av().av_frame_unref(converted);
  return false;
}

bool VIDEOCODECH264FFMPEG::CopyPlane(int index, const uint8_t* source, int lineSize, int w, int h)
{
  KBUFFER* plane = planes[index];
  uint32_t size = (uint32_t)w * (uint32_t)h;
  if (plane->GetSize() != size && !plane->Resize(size))
    return false;
  uint8_t* out = plane->Get();
  if (rotation != 0 || mirrored)
  {
    TurnPlane(out, source, lineSize, w, h);
    return true;
  }
  if (lineSize == w)
  {
    memcpy(out, source, size);
    return true;
  }
  // Rows without the padding the decoder adds to each line.
  for (int row = 0; row < h; row++)
    memcpy(out + (size_t)row * w, source + (size_t)row * lineSize, (size_t)w);
  return true;
}

void VIDEOCODECH264FFMPEG::TurnPlane(uint8_t* out, const uint8_t* source, int lineSize, int w, int h) const
{
  // Each sample's place once the plane is mirrored (when it is) and turned
  // clockwise by the rotation.
  for (int y = 0; y < h; y++)
  {
    const uint8_t* row = source + (size_t)y * lineSize;
    for (int column = 0; column < w; column++)
    {
      int x = mirrored ? w - 1 - column : column;
      size_t at;
      if (rotation == 90)
        at = (size_t)x * h + (size_t)(h - 1 - y);
      else if (rotation == 180)
        at = (size_t)(h - 1 - y) * w + (size_t)(w - 1 - x);
      else if (rotation == 270)
        at = (size_t)(w - 1 - x) * h + (size_t)y;
      else
        at = (size_t)y * w + (size_t)x;
      out[at] = row[column];
    }
  }
}

void VIDEOCODECH264FFMPEG::ReadDisplayMatrix()
{
  rotation = 0;
  mirrored = false;
  AVStream* stream = Libav()->GetStream(VIDEO);
  const int32_t* tag =
    stream ? (const int32_t*)Av().av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr) : nullptr;
  if (!tag)
    return;
  int32_t matrix[9];
  std::copy(tag, tag + 9, matrix);
  // A matrix that flips (negative determinant) is the coded picture mirrored
  // left to right, then turned: the turn is read once the mirror is undone.
  mirrored = (double)matrix[0] * matrix[4] - (double)matrix[1] * matrix[3] < 0.0;
  if (mirrored)
  {
    matrix[0] = -matrix[0];
    matrix[1] = -matrix[1];
  }
  // The matrix turns counter-clockwise; the picture is shown turned back,
  // by the nearest quarter turn.
  double turn = -Av().av_display_rotation_get(matrix);
  if (!std::isfinite(turn))
    return;
  int quarters = (int)std::lround(turn / 90.0) % 4;
  rotation = (quarters + 4) % 4 * 90;
}

void VIDEOCODECH264FFMPEG::LearnInterval()
{
  if (frameInterval || nextDue)
    return;
  AVStream* stream = Libav()->GetStream(VIDEO);
  if (!stream)
    return;
  // 0/1 or 0/0 means the rate is unknown.
  AVRational rate = stream->r_frame_rate;
  if (rate.num > 0 && rate.den > 0)
    frameInterval = (uint64_t)((double)rate.den / rate.num * 1000.0 * 1000.0 * 1000.0);
}

//----------------------------------------------------------------------------
// Textures
//----------------------------------------------------------------------------
GRPMATERIAL* VIDEOCODECH264FFMPEG::CreateMaterial()
{
  GRPTEXTUREEXT* made[3] = {new GRPTEXTUREEXT(), new GRPTEXTUREEXT(), new GRPTEXTUREEXT()};
  bool created = made[0]->Create(nullptr, width, height, 0, 1);
  for (int i = 1; i < 3 && created; i++)
    created = made[i]->Create(nullptr, ChromaSide(width), ChromaSide(height), 0, 1);
  // The library owns the planes once it lists all three; refused one, it
  // lists none.
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  int listed = 0;
  while (created && listed < 3 && library->AddTexture(made[listed]))
    listed++;
  GRPMATERIAL* material = listed == 3 ? library->CreateMaterial(u"VideoRender") : nullptr;
  if (!material)
  {
    for (int i = 0; i < listed; i++)
      library->RemoveTexture(made[i]);
    for (GRPTEXTUREEXT* texture : made)
      delete texture;
    return nullptr;
  }
  for (int i = 0; i < 3; i++)
  {
    textures[i] = made[i];
    material->AddLayer((unsigned)i, made[i]);
  }
  return material;
}
