#ifndef MOPRA_MEDIA_FFMPEG_VIDEOCODECH264FFMPEG_H
#define MOPRA_MEDIA_FFMPEG_VIDEOCODECH264FFMPEG_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "media/videocodech264.h"
#include "media/videosoundqueue.h"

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

// H.264 decoding on FFmpeg. Video packets are read ahead into a queue
// bounded by bytes, with the sound's packets, so that neither runs out at
// any frame rate. Both tracks keep to the clip's time line, which starts
// with the earlier of them: each picture is due its time stamp's gap (one
// frame interval when it has none) after the one before was due, the first
// one interval after the first Decode (held until the next is due, when the
// pictures start late); each Decode shows the latest picture due, decoding
// and passing those due before it, turned upright by the stream's display
// matrix; a pause holds the pictures' times. The planes are copied without
// their line padding and uploaded to three textures of the material
// "VideoRender"; pictures in other formats than 4:2:0 are converted to it
// with libswscale, keeping their range and matrix (GetColorSpace). The sound
// track, when there is one and a voice is free, is decoded to 16-bit samples
// and placed on the time line by its time stamps: silence until its start
// and for a jump ahead, the overlap of a jump back dropped; it is handed to
// a stream element a second ahead of its voice, and pauses with the player;
// a voice that ran dry (the program's frames stalled) starts again where the
// time line has come to when it starts, the sound the stall passed over
// dropped; the video ends when both its pictures and its sound have. A
// sound whose voice was stopped (StopAll, a lost device) is over: the
// pictures play on alone. A gap of any length the time stamps give is kept;
// a jump past the readers' limit is a broken file's: that picture or sound
// frame is left out, with one line.
class VIDEOCODECH264FFMPEG : public VIDEOCODECH264
{
public:
  static const int32_t MAX_QUEUED_BYTES = 10485760;
  // Pictures larger than this on either side are refused.
  static const int32_t MAX_PICTURE_SIDE = 8192;
  // Sound queued before the voice starts, or starts again after it ran dry
  // (less when the file ends sooner).
  static constexpr float SOUND_START_SECONDS = 0.25f;
  // Sound kept queued ahead of the voice, and video packets ahead of the
  // decoder, as far as the file gives them.
  static constexpr float SOUND_AHEAD_SECONDS = 1.0f;
  // A sound frame whose time stamp is this near where the frame before
  // ends follows it without a gap (ffmpeg's time line fills and trims
  // from a tenth of a second on too).
  static constexpr double SOUND_JUMP_SECONDS = 0.1;
  static const size_t PACKETS_AHEAD = 16;
  // Packets read, and pictures decoded, in one call at most.
  static const int MAX_READS = 512;
  static const int MAX_PICTURES_A_CALL = 16;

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
  // Update's read-ahead alone (no textures): video packets and sound until
  // both are far enough ahead; a voice that ran dry starts again.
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
  SNDSTREAMELEMENT* sound = nullptr; // kept by the sound manager; null once it went
  SNDCODECFFMPEG* soundDecoder = nullptr; // owned
  AVFrame* frame = nullptr;  // decoded, held until it is due
  AVFrame* latest = nullptr; // the latest picture due in this Decode
  AVFrame* converted = nullptr; // 4:2:0 planes of a picture in another format
  SwsContext* scaler = nullptr;
  bool refusedFormat = false;
  AVPacket* send = nullptr;
  bool drained = false;
  bool soundStarted = false;
  bool soundPaused = false; // the voice waits for the player
  bool soundPlaced = false; // its first frame is on the time line
  bool soundAnchored = false; // the voice has started once
  uint64_t soundZero = 0;     // nanoseconds on the timer: the track's (lead-in's) first sample
  VIDEOSOUNDQUEUE waiting;    // placed on the time line (sample frames), not handed to the voice yet
  int64_t nextPlace = 0;      // sample frames: where the frame after the last one decoded follows it
  int64_t placeShift = 0;     // sample frames: moves a first frame stamped before the clip's start to it
  double clipStart = 0.0;   // seconds: where the earlier track starts
  bool firstKept = false;   // the first picture was due
  static const int64_t NO_STAMP = INT64_MIN;
  bool held = false;            // a decoded picture waits in the frame
  int64_t lastStamp = NO_STAMP; // of the picture last due
  bool jumpedBack = false;      // the stamps went back: pictures not after the last due are passed over
  bool clockStarted = false;
  uint64_t lastDue = 0;         // nanoseconds on the timer, of the picture last due
  uint64_t pausedAt = 0;        // nanoseconds on the timer
  int rotation = 0;             // clockwise degrees: 0, 90, 180 or 270
  bool mirrored = false;        // left to right, before the rotation
  GRPSTRING path;
  std::string failureText;

  MEDIAFRAMEREADERLIBAV* Libav() const;
  bool Fail(const std::string& reason);
  uint64_t Now();
  bool OpenSound();
  // The handle of the sound's voice while it plays: asked each time, since
  // the voice owns it and deletes it when it is given back.
  SNDINSTANCE* SoundHandle() const;
  // The earlier of the tracks' first times, from the streams' headers;
  // false when they start further apart than the limit.
  bool ReadClipStart();
  // Seconds on the clip's time line from its start (0 for those before).
  double SinceClipStart(double seconds) const;
  // A jump of the seconds in the track's time stamps is past the limit:
  // said once for each track.
  bool IsBrokenJump(double seconds, bool sound);
  // The decoded picture is one the stamps jumped back over, as ffmpeg's
  // time line drops them: from a stamp earlier than the last due until one
  // later than it.
  bool IsJumpedOver();
  bool brokenJumpSaid[2] = {};
  void PlaySoundPacket(MEDIAPACKET* packet);
  // Puts a decoded frame's samples on the time line at its time stamp.
  void PlaceSound(const uint8_t* samples, size_t bytes, bool stamped, double seconds);
  // Drops the waiting sound the time line has passed.
  void SkipToClock();
  // Hands the waiting sound to the voice up to SOUND_AHEAD_SECONDS ahead,
  // and starts it when enough is there.
  void FeedSound();
  void QueueSound(const std::vector<uint8_t>& samples);
  void StartSound();
  double WaitingSeconds() const;
  // Enough sound is queued for the voice to start.
  bool IsSoundReady() const;
  bool IsReadAhead() const;
  bool IsSoundPlaying() const;
  // 0: a picture is in the frame; 1: none yet; 2: the stream has ended.
  int ReceivePicture();
  bool SendNextPacket();
  void TakePicture(AVFrame* decoded);
  // The picture as 4:2:0 planes, or null (logged once) when it cannot be.
  const AVFrame* Convert(AVFrame* decoded);
  // The frame that takes the converted planes, at the picture's size.
  bool SizeConverted(const AVFrame* decoded);
  // Copies a decoded plane of w x h samples, mirrored and turned as shown.
  bool CopyPlane(int index, const uint8_t* source, int lineSize, int w, int h);
  void TurnPlane(uint8_t* out, const uint8_t* source, int lineSize, int w, int h) const;
  // The rotation and the mirror of the video track's display matrix.
  void ReadDisplayMatrix();
  // Decodes the next picture and holds it with its due time; false when
  // none came (the video's end is noticed here).
  bool HoldNext(bool taken);
  // The held picture becomes the latest due.
  void KeepHeld();
  uint64_t GapToLast() const;
  // Seconds from the picture last due to the held one; 0 when either has
  // no stamp.
  double SecondsToLast() const;
  void LearnInterval();
};

#endif
