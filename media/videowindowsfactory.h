#ifndef MOPRA_MEDIA_VIDEOWINDOWSFACTORY_H
#define MOPRA_MEDIA_VIDEOWINDOWSFACTORY_H

#include "platform/videofactory.h"

class VIDEOCODEC;

namespace MOPRA
{
namespace VIDEO
{
class PLAYER;
}
} // namespace MOPRA

// Makes the video decoders (H.264 on FFmpeg) and owns the player singleton,
// which goes with it.
class VIDEOWINDOWSFACTORY : public VIDEOFACTORY
{
public:
  // The maker the application registers with the platform factory.
  static VIDEOFACTORY* Make();

  VIDEOWINDOWSFACTORY();
  ~VIDEOWINDOWSFACTORY() override;

  // A new decoder for the player, owned by the caller.
  virtual VIDEOCODEC* CreateCodec();
  MOPRA::VIDEO::PLAYER* GetPlayer() const { return player; }

private:
  MOPRA::VIDEO::PLAYER* player;
};

#endif
