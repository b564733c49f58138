#ifndef MOPRA_MEDIA_GRPTEXTUREEXT_H
#define MOPRA_MEDIA_GRPTEXTUREEXT_H

#include <cstdint>

#include "foundation/kvector.h"
#include "graphics/grptexture.h"

// A single-channel 8-bit texture filled from outside (a video plane) and
// re-uploaded in place. Keeps its own GL names; the latest one is bound.
class GRPTEXTUREEXT : public GRPTEXTURE
{
public:
  GRPTEXTUREEXT() = default;
  ~GRPTEXTUREEXT() override;

  bool Bind(unsigned unit) override;
  // Generates a name, takes the size, setting and kind and uploads data
  // (null only reserves the storage).
  bool Create(const uint8_t* data, int32_t w, int32_t h, int32_t setting, int32_t kind);
  bool GenerateName();
  void SetSize(int32_t w, int32_t h);
  void SetSetting(int32_t value) { setting = value; }
  void SetKind(int32_t value) { kind = value; }
  // width x height bytes, clamped to the edges; kind 2 uploads without
  // linear filtering.
  void Upload(const uint8_t* data);
  uint32_t GetGLName() const { return names.size ? names[names.size - 1] : 0; }
  int32_t GetPixelWidth() const { return pixelWidth; }
  int32_t GetPixelHeight() const { return pixelHeight; }

private:
  int32_t pixelWidth = 0;
  int32_t pixelHeight = 0;
  int32_t setting = 0;
  int32_t kind = 0;
  KVECTOR<uint32_t> names;
};

#endif
