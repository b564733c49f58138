#ifndef MOPRA_MEDIA_SNDCODEC_H
#define MOPRA_MEDIA_SNDCODEC_H

#include "media/mediacodec.h"

// A sound decoder.
class SNDCODEC : public MEDIACODEC
{
public:
  // Decodes every remaining packet into the buffer.
  virtual bool DecodeAll(KBUFFER* out) { return true; }
};

#endif
