#ifndef MOPRA_GRAPHICS_GRPHIGHDINAMICRANGEPASS_H
#define MOPRA_GRAPHICS_GRPHIGHDINAMICRANGEPASS_H

#include "graphics/grprendertargetpass.h"

// Draws the main draw list into a floating-point RGBA texture (RGBA32F)
// through a framebuffer of its own with a depth renderbuffer, so that
// colours above 1.0 survive for a later tone-mapping pass. The GL texture
// belongs to the target texture object, which deletes it.
class GRPHIGHDINAMICRANGEPASS : public GRPRENDERTARGETPASS
{
public:
  GRPHIGHDINAMICRANGEPASS() = default;
  ~GRPHIGHDINAMICRANGEPASS() override;

  void SetViewport(GRPVIEWPORT* value) override;
  // Makes the framebuffer; an incomplete one is logged, unbound, and makes
  // Init answer false.
  void CreateRenderTarget() override;
  void Begin() override;
  void End() override;

  uint32_t GetFramebuffer() const { return framebuffer; }
  uint32_t GetColorTexture() const { return colorTexture; }
  uint32_t GetDepthBuffer() const { return depthBuffer; }

protected:
  GRPTEXTURE* MakeTexture(int32_t width, int32_t height) override;
  bool IsTargetReady() const override { return complete; }

private:
  void DeleteFramebuffer();

  uint32_t framebuffer = 0;
  uint32_t colorTexture = 0;
  uint32_t depthBuffer = 0;
  bool complete = false;
};

#endif
