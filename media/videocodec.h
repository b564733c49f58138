#ifndef MOPRA_MEDIA_VIDEOCODEC_H
#define MOPRA_MEDIA_VIDEOCODEC_H

#include <cstdint>
#include <vector>

#include "media/mediacodec.h"
#include "media/videocolorspace.h"

class GRPMATERIAL;

namespace MOPRA
{
namespace VIDEO
{
class PLAYER;
}
} // namespace MOPRA

// A video decoder: a picture in three 8-bit planes, paced by the stream's
// frame rate. The base decodes nothing.
class VIDEOCODEC : public MEDIACODEC
{
public:
  explicit VIDEOCODEC(MOPRA::VIDEO::PLAYER* player = nullptr) : player(player) {}

  using MEDIACODEC::Open;
  virtual bool Stop() { return true; }
  // Decodes the picture that is due; false when none was decoded.
  virtual bool Decode() { return false; }
  // The per-frame step: read ahead, upload a decoded picture.
  virtual void Update() {}
  // The player paused or went on: the sound does too (the base has none).
  virtual void SetPaused(bool value) {}
  virtual void SetMode(int32_t value) { mode = value; }
  virtual int32_t GetWidth() { return width; }
  virtual int32_t GetHeight() { return height; }
  virtual float GetFrameRate() { return frameRate; }
  // The material that shows the planes; null in the base.
  virtual GRPMATERIAL* CreateMaterial() { return nullptr; }
  // Reads one sequence parameter set (from profile_idc on).
  virtual bool ParseSPS(const std::vector<uint8_t>& bytes) { return true; }

  bool IsFrameReady() const { return frameReady; }
  // True once a decoded picture has been uploaded to the planes.
  bool HasPicture() const { return hasPicture; }
  bool IsFinished() const { return finished; }
  // Range and matrix of the planes of the latest picture.
  const VIDEOCOLORSPACE& GetColorSpace() const { return colorSpace; }
  MOPRA::VIDEO::PLAYER* GetPlayer() const { return player; }

protected:
  bool frameReady = true;
  bool hasPicture = false;
  bool finished = false;
  int32_t width = 0;
  int32_t height = 0;
  float frameRate = 0.0f;
  int32_t mode = 0; // kept, read by nothing
  VIDEOCOLORSPACE colorSpace;
  MOPRA::VIDEO::PLAYER* player;
};

#endif
