#ifndef MOPRA_UI_GRPWIDGETCACHE_H
#define MOPRA_UI_GRPWIDGETCACHE_H

#include <cstdint>

class GRPELEMENT;
class GRPMATRIX;
class GRPNODE;
class GRPWIDGETDRAWLIST;

// A page's last drawing kept in a texture of the screen's size, so that a
// frame that draws exactly what the frame before drew costs one quad.
//
// The texture holds, per pixel, the colour C the page leaves over black and
// in alpha the share K of the scene that still shows through; the screen
// then becomes C + K x scene (blending one, source alpha), which is what the
// page's own blended and unblended draws make of any scene.
//
// A list is cached once its signature held for two frames; lists that
// change every frame (playing pictures among them) are drawn directly.
class GRPWIDGETCACHE
{
public:
  GRPWIDGETCACHE() = default;
  GRPWIDGETCACHE(const GRPWIDGETCACHE&) = delete;
  GRPWIDGETCACHE& operator=(const GRPWIDGETCACHE&) = delete;
  ~GRPWIDGETCACHE();

  // Draws the list through the cache for a screen of width x height; false
  // when the list is to be drawn directly (nothing was drawn then).
  bool Draw(const GRPWIDGETDRAWLIST& list, const GRPMATRIX* view, const GRPMATRIX* viewProjection,
            const GRPMATRIX* projection, int32_t width, int32_t height);
  // Forgets the picture: the next frame draws directly.
  void Invalidate();
  bool IsValid() const { return valid; }
  // Frames drawn from the kept picture.
  uint64_t GetReuses() const { return reuses; }

private:
  bool Prepare(int32_t width, int32_t height);
  void Fill(const GRPWIDGETDRAWLIST& list, const GRPMATRIX* view, const GRPMATRIX* viewProjection,
            const GRPMATRIX* projection);
  void Composite(bool lastBlend);
  void Release();

  uint32_t framebuffer = 0;
  uint32_t texture = 0;
  uint32_t depthStencil = 0;
  int32_t width = 0;
  int32_t height = 0;
  GRPELEMENT* quad = nullptr;
  GRPNODE* quadNode = nullptr;
  uint64_t lastSignature = 0;
  uint64_t reuses = 0;
  bool valid = false;
  bool failed = false;
};

#endif
