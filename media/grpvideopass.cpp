#include "media/grpvideopass.h"

#include <new>

#include "graphics/grpshaderprogram.h"
#include "media/videocodec.h"
#include "media/videoplayer.h"

GRPPASS* GRPVIDEOPASS::Make()
{
  return new (std::nothrow) GRPVIDEOPASS();
}

GRPVIDEOPASS::GRPVIDEOPASS(const char16_t* name) : GRPBACKGROUNDPASS(name)
{
}

void GRPVIDEOPASS::Begin()
{
  MOPRA::VIDEO::PLAYER* player = MOPRA::VIDEO::PLAYER::GetInstance();
  player->Update();
  SendColorSpace(player->GetCodec());
  GRPBACKGROUNDPASS::Begin();
}

void GRPVIDEOPASS::SendColorSpace(VIDEOCODEC* playing)
{
  // The decoder is gone once the video has ended: the last picture keeps
  // the matrix it was drawn with.
  if (!playing || !program)
    return;
  // Until the first picture has come the planes hold nothing: black.
  float matrix[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  if (playing->HasPicture())
    playing->GetColorSpace().GetMatrix(matrix);
  GRPSHADERPROGRAM::Use(program);
  program->SetUniformMatrix("yuvColorMat", matrix);
}
