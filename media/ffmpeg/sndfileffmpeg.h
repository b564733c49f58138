#ifndef MOPRA_MEDIA_FFMPEG_SNDFILEFFMPEG_H
#define MOPRA_MEDIA_FFMPEG_SNDFILEFFMPEG_H

#include "media/sndfile.h"

class SNDCODECFFMPEG;

// A sound file decoded by FFmpeg. Owns its decoder and its samples.
class SNDFILEFFMPEG : public SNDFILE
{
public:
  SNDFILEFFMPEG() = default;
  ~SNDFILEFFMPEG() override;

  using SNDFILE::Load;
  // False, with one log line naming the file and the reason, for a file
  // that is missing, not a sound FFmpeg decodes, not mono or stereo, or
  // that decodes to nothing or to more than the decoded-size limit.
  bool Load(const char16_t* path, const char16_t* name, bool stream) override;
  bool Reopen() override;

private:
  GRPSTRING path;

  bool Exists(const char16_t* file);
  bool OpenCodec();
  bool Fail(const char* reason);
  void CopyFormat(const SNDCODECFFMPEG* from);
  void DeleteCodec();
};

#endif
