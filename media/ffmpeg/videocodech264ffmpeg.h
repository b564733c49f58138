#ifndef MOPRA_MEDIA_FFMPEG_VIDEOCODECH264FFMPEG_H
#define MOPRA_MEDIA_FFMPEG_VIDEOCODECH264FFMPEG_H

#include <cstdint>
#include <deque>
#include <string>

#include "media/videocodech264.h"

class GRPTEXTUREEXT;
class KBUFFER;
class MEDIAFRAMEREADERLIBAV;
class SNDCODECFFMPEG;
class SNDINSTANCE;
class SNDSTREAMELEMENT;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace MOPRA
{
class TIMER;
}

// H.264 decoding on FFmpeg. Video packets are read ahead one per frame into
// a queue bounded by bytes; a picture is decoded at most once per frame and
// shown no earlier than its time stamp's gap after the last (one frame
// interval when it has none), turned upright by the stream's display
// matrix; the planes are copied
// without their line padding and uploaded to three textures of the material
// "VideoRender"; pictures in other formats than 4:2:0 are converted to it
// with libswscale, keeping their range and matrix (GetColorSpace). The sound
// track, when there is one and a voice is free, is decoded to 16-bit samples
// and queued on a stream element, and pauses with the player; the video ends
// when both its pictures and its sound have.
class VIDEOCODECH264FFMPEG : public VIDEOCODECH264
{
public:
  static const int32_t MAX_QUEUED_BYTES = 10485760;
  // Pictures larger than this on either side are refused.
  static const int32_t MAX_PICTURE_SIDE = 8192;
  // A gap between two pictures' time stamps longer than this is not
  // believed: the next picture comes one frame interval after.
  static constexpr double MAX_GAP_SECONDS = 10.0;
  // Sound queued before the voice starts (less when the file ends sooner).
  static constexpr float SOUND_START_SECONDS = 0.25f;

  explicit VIDEOCODECH264FFMPEG(MOPRA::VIDEO::PLAYER* player);
  ~VIDEOCODECH264FFMPEG() override;

  using VIDEOCODECH264::Open;
  bool Open(const char16_t* path) override;
  // False, with one log line naming the file and the reason, without a
  // reader or a video decoder, when a decoder does not open, or when the
  // pictures come in a pixel format that cannot be converted.
  bool Init() override;
  bool Decode() override;
  void Update() override;
  void SetPaused(bool value) override;
  GRPMATERIAL* CreateMaterial() override;
  // Update's read-ahead alone (no textures): one video packet, with the
  // sound packets read on the way.
  void ReadAhead();

  // Replaces the clock (owned) that paces decoding.
  void SetTimer(MOPRA::TIMER* value);
  uint64_t GetFrameInterval() const { return frameInterval; }
  int32_t GetQueuedBytes() const { return queuedBytes; }
  KBUFFER* GetPlane(int index) const { return planes[index]; }
  GRPTEXTUREEXT* GetTexture(int index) const { return textures[index]; }
  SNDSTREAMELEMENT* GetSoundElement() const { return sound; }

private:
  uint64_t frameInterval = 0; // nanoseconds
  uint64_t nextDue = 0;       // nanoseconds on the timer
  MOPRA::TIMER* timer = nullptr;
  std::deque<MEDIAPACKET*> packets; // owned, oldest first
  int32_t queuedBytes = 0;
  KBUFFER* planes[3] = {};
  GRPTEXTUREEXT* textures[3] = {}; // kept by the material library
  SNDSTREAMELEMENT* sound = nullptr; // kept by the sound manager
  SNDINSTANCE* soundHandle = nullptr;
  SNDCODECFFMPEG* soundDecoder = nullptr; // owned
  AVFrame* frame = nullptr;
  AVFrame* converted = nullptr; // 4:2:0 planes of a picture in another format
  SwsContext* scaler = nullptr;
  bool refusedFormat = false;
  AVPacket* send = nullptr;
  bool drained = false;
  bool soundStarted = false;
  bool soundPaused = false; // the voice waits for the player
  static const int64_t NO_STAMP = INT64_MIN;
  bool held = false;            // a decoded picture waits in the frame
  int64_t lastStamp = NO_STAMP; // of the picture last shown
  uint64_t shownAt = 0;         // nanoseconds on the timer
  int rotation = 0;             // clockwise degrees: 0, 90, 180 or 270
  bool mirrored = false;        // left to right, before the rotation
  GRPSTRING path;
  std::string failureText;

  MEDIAFRAMEREADERLIBAV* Libav() const;
  bool Fail(const std::string& reason);
  uint64_t Now();
  bool OpenSound();
  void PlaySoundPacket(MEDIAPACKET* packet);
  void StartSound();
  bool IsSoundPlaying() const;
  // 0: a picture is in the frame; 1: none yet; 2: the stream has ended.
  int ReceivePicture();
  bool SendNextPacket();
  void TakePicture();
  // The picture as 4:2:0 planes, or null (logged once) when it cannot be.
  const AVFrame* Convert();
  // The frame that takes the converted planes, at the picture's size.
  bool SizeConverted();
  // Copies a decoded plane of w x h samples, mirrored and turned as shown.
  bool CopyPlane(int index, const uint8_t* source, int lineSize, int w, int h);
  void TurnPlane(uint8_t* out, const uint8_t* source, int lineSize, int w, int h) const;
  // The rotation and the mirror of the video track's display matrix.
  void ReadDisplayMatrix();
  void ShowHeld();
  uint64_t GapToLast() const;
  void LearnInterval();
};

#endif
