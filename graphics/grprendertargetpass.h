#ifndef MOPRA_GRAPHICS_GRPRENDERTARGETPASS_H
#define MOPRA_GRAPHICS_GRPRENDERTARGETPASS_H

#include "graphics/grppass.h"

class GRPMATERIAL;
class GRPTEXTURE;

// Draws the main draw list into an 8-bit RGBA texture ("RenderTarget")
// instead of the window, and wraps the texture in a material that a
// full-screen plane can show. Texture and material are kept in the material
// library while the pass lives; a new viewport, or a new size of the one it
// draws for, replaces the texture inside the same material, so that what
// shows the picture shows the new one.
class GRPRENDERTARGETPASS : public GRPPASS
{
public:
  GRPRENDERTARGETPASS();
  ~GRPRENDERTARGETPASS() override;

  // Takes the scene's current viewport (which makes the texture) and makes
  // the target; a second Init replaces what the first made.
  bool Init() override;
  void SetViewport(GRPVIEWPORT* value) override;
  void CreateRenderTarget() override;
  void Begin() override;
  void End() override;
  GRPMATERIAL* GetMaterial() override { return material; }
  GRPTEXTURE* GetTargetTexture() override { return targetTexture; }
  // Once its texture went (the library's contents deleted) the pass draws
  // nothing until a viewport makes another.
  bool Render() override;

  using GRPPASS::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

protected:
  // A new texture of the viewport's window size; null when it has none.
  virtual GRPTEXTURE* MakeTexture(int32_t width, int32_t height);
  // Whether the last CreateRenderTarget made a target that can be drawn to.
  virtual bool IsTargetReady() const { return renderTarget != nullptr; }
  // Takes the texture and its material out of the library and deletes them.
  void ReleaseTexture();
  // Both watched: a texture or material the library deletes first is
  // dropped; false, both taken back, when memory is refused.
  bool WatchPicture();
  // A first texture, wrapped in a new material.
  void WrapTexture(GRPTEXTURE* made);
  // The material's texture replaced by the new one, the old one deleted.
  void ReplaceTexture(GRPTEXTURE* made);
  // Remakes texture and target when the size they were made at is not the
  // size of the viewport now (the window was resized).
  void FollowTargetSize();
  // Deletes the render target the base CreateRenderTarget made.
  void ReleaseRenderTarget();
  // The window size of the own viewport, else the scene's current one
  // (512 x 512 without either), in whole pixels.
  void GetTargetSize(int32_t* width, int32_t* height);

  GRPTEXTURE* targetTexture = nullptr;
  GRPMATERIAL* material = nullptr;
  bool pictureGone = false;
};

#endif
