#ifndef MOPRA_MEDIA_VIDEOCODECH264_H
#define MOPRA_MEDIA_VIDEOCODECH264_H

#include "media/videocodec.h"

// An H.264 decoder: opens its reader for video and sound and reads the
// picture size and frame rate of a sequence parameter set. Decoding itself
// is left to a library-backed class.
class VIDEOCODECH264 : public VIDEOCODEC
{
public:
  explicit VIDEOCODECH264(MOPRA::VIDEO::PLAYER* player = nullptr) : VIDEOCODEC(player) {}
  ~VIDEOCODECH264() override;

  MEDIAFRAMEREADER* GetReader() override { return reader; }
  using VIDEOCODEC::Open;
  // False (the reader deleted) when the file does not open.
  bool Open(const char16_t* path) override;
  bool Init() override { return false; }
  // Width, height (cropped) and frame rate (25 without timing information)
  // of the set, which starts at profile_idc (emulation-prevention bytes are
  // taken out first). False for a set too short to hold the picture size.
  bool ParseSPS(const std::vector<uint8_t>& bytes) override;
};

#endif
