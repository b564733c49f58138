#ifndef MOPRA_MEDIA_GRPVIDEOPASS_H
#define MOPRA_MEDIA_GRPVIDEOPASS_H

#include "graphics/grpbackgroundpass.h"

class VIDEOCODEC;

// The full-screen pass of a video: each frame it first runs the video
// player's step and sends the picture's colour space to its program (black
// until the first picture has come), then draws its plane with the decoded
// picture.
class GRPVIDEOPASS : public GRPBACKGROUNDPASS
{
public:
  // The maker registered for the pass type "video".
  static GRPPASS* Make();

  explicit GRPVIDEOPASS(const char16_t* name = u"videopass");
  ~GRPVIDEOPASS() override = default;

  void Begin() override;
  void SetCodec(VIDEOCODEC* value) { codec = value; }
  VIDEOCODEC* GetCodec() const { return codec; }

private:
  VIDEOCODEC* codec = nullptr; // not owned

  void SendColorSpace(VIDEOCODEC* playing);
};

#endif
