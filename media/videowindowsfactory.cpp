/*
 * Hands out H.264 decoders that share one player, fetched in the constructor and given up through
 * DelInstance in the destructor.
 */
#include "media/videowindowsfactory.h"

#include "media/ffmpeg/videocodech264ffmpeg.h"
#include "media/videoplayer.h"

VIDEOFACTORY* VIDEOWINDOWSFACTORY::Make()
{
  return new VIDEOWINDOWSFACTORY();
}

VIDEOWINDOWSFACTORY::VIDEOWINDOWSFACTORY() : player(MOPRA::VIDEO::PLAYER::GetInstance())
{
}

VIDEOWINDOWSFACTORY::~VIDEOWINDOWSFACTORY()
{
  MOPRA::VIDEO::PLAYER::DelInstance();
}

VIDEOCODEC* VIDEOWINDOWSFACTORY::CreateCodec()
{
  return new VIDEOCODECH264FFMPEG(player);
}
