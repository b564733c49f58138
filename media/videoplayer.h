#ifndef MOPRA_MEDIA_VIDEOPLAYER_H
#define MOPRA_MEDIA_VIDEOPLAYER_H

#include <cstdint>

#include "foundation/grpstring.h"
#include "foundation/grpsubject.h"

class GRPVIDEOPASS;
class SNDFACTORY;
class VIDEOCODEC;
class VIDEOWINDOWSFACTORY;

// Sent by the player when a video has played to its end.
const int VIDEOPLAYER_EVENT_FINISHED = 20;
const int VIDEOPLAYER_SUBJECT_TYPE = 51;

namespace MOPRA
{
namespace VIDEO
{
// The process-wide video player: plays one MP4 of the "video" folder on a
// full-screen pass of type "video", one decode step per drawn frame.
class PLAYER : public GRPSUBJECT
{
public:
  static PLAYER* GetInstance();
  static void DelInstance();

  PLAYER();
  // Fetches the factories and plays the file.
  explicit PLAYER(const char16_t* name);
  ~PLAYER() override;

  void FetchFactories();
  // The new video pass (the caller puts it into a scene), or null for a
  // name whose extension is not exactly "mp4". A video already playing is
  // stopped first.
  GRPVIDEOPASS* Play(const char16_t* name);
  GRPVIDEOPASS* Play(const GRPSTRING& name) { return Play(name.Get() ? name.Get() : u""); }
  // The per-frame step of the video pass; sends event 20 once at the end.
  void Update();
  // Ends playback at once, without an event.
  void Stop();

  // While paused no picture is decoded and the sound is paused.
  void SetPaused(bool value);
  bool IsPaused() const { return paused; }
  bool IsPlaying() const { return playing; }
  bool IsFinished() const { return finished; }
  VIDEOCODEC* GetCodec() const { return decoder; }
  int32_t GetMode() const { return mode; }
  void SetMode(int32_t value) { mode = value; }
  SNDFACTORY* GetSoundFactory() const { return soundFactory; }

private:
  static PLAYER* instance;

  int32_t mode = 2;
  VIDEOCODEC* decoder = nullptr; // owned
  VIDEOWINDOWSFACTORY* videoFactory = nullptr;
  SNDFACTORY* soundFactory = nullptr;
  bool factoriesFetched = false;
  bool playing = false;
  bool paused = false;
  bool finished = false;

  void DeleteDecoder();
  GRPVIDEOPASS* MakePass();
};
} // namespace VIDEO
} // namespace MOPRA

#endif
