#ifndef MOPRA_ENTITY_MOPRAFRAMEBUFFER_H
#define MOPRA_ENTITY_MOPRAFRAMEBUFFER_H

#include <cstdint>
#include <string>
#include <vector>

#include "entity/mopradrawable.h"
#include "entity/mopratexture.h"

namespace MOPRA
{
class ENTITY;
class MATERIAL;
class PROGRAM;
class SCENE;

// An off-screen target that is also a texture (materials sample its colour
// texture) and a drawable (a full-screen quad showing its contents). A
// scene's post-process chain captures into the first enabled one and lets
// each further one process the one before. Deletes its GL objects with
// itself; the quad part belongs to the entity registry.
class FRAMEBUFFER : public TEXTURE, public DRAWABLE
{
public:
  FRAMEBUFFER();
  ~FRAMEBUFFER() override;

  // The colour texture.
  uint32_t GetGLTexture() override;
  // Pushes the viewport (0, 0, width, height), binds, clears with the mask.
  // (Hides TEXTURE::Bind, which materials call through TEXTURE.)
  virtual void Bind(uint32_t mask);
  // Binds again the framebuffer that was bound when Bind was called (the
  // default one without a Bind) and pops the viewport Bind pushed.
  virtual void Unbind();
  // 8-bit RGBA colour texture with mipmaps and a depth-stencil buffer.
  virtual void Setup(int32_t width, int32_t height);
  // RGB16F colour texture and depth-stencil buffer on a new GL framebuffer
  // (the one it replaces is deleted); left bound.
  virtual void CreateTarget(int32_t width, int32_t height);
  // The scene drawn into this target.
  virtual void Capture();
  // The input drawn into this target.
  virtual void Process(FRAMEBUFFER* from);
  // The program over the full-screen quad into this target.
  virtual bool DrawWithProgram(PROGRAM* program);
  // The quad with its program onto the bound target.
  bool Draw() override;
  // The screen went from one size to the other: a target of the old size
  // is made again at the new one (an effect's own targets with it).
  virtual void Resize(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight);

  // A framebuffer running the program (else "offscreen") over its own
  // contents; materials are shared by program.
  static FRAMEBUFFER* CreatePostProcess(const std::string& name, int32_t width, int32_t height, PROGRAM* program);
  static FRAMEBUFFER* CreateGammaCorrection(int32_t width, int32_t height);
  // Sizes of 0 x 0: the current camera's viewport, else the window's size.
  static void ResolveSize(int32_t& width, int32_t& height);

  void SetScene(SCENE* value) { scene = value; }
  SCENE* GetScene() const { return scene; }
  void SetInput(FRAMEBUFFER* value) { input = value; }
  FRAMEBUFFER* GetInput() const { return input; }
  // What the quad's albedo slot shows when drawn (this framebuffer unless
  // set): materials are shared by name, so each draw points them anew.
  void SetSource(TEXTURE* value) { source = value; }
  TEXTURE* GetSource() const { return source; }
  void SetEnabled(bool on) { enabled = on; }
  bool IsEnabled() const { return enabled; }
  ENTITY* GetQuad() const { return quad; }
  int32_t GetWidth() const { return width; }
  int32_t GetHeight() const { return height; }
  uint32_t GetFramebuffer() const { return framebuffer; }

protected:
  // Quad on the screen plane with the program; the material of that name
  // gets this framebuffer in its albedo slot.
  void SetUpQuad(const std::string& quadName, const std::string& materialName, PROGRAM* program);
  // Drops every slot of the material that holds the texture.
  static void ForgetTexture(MATERIAL* material, TEXTURE* texture);
  void RecordViewport();
  // The target made again at the size, of the kind it was made (8-bit or
  // floating-point); "iResolution" follows where the maker sent it.
  void RemakeTarget(int32_t width, int32_t height);
  // The quad with its program, showing the source.
  bool DrawQuad();
  void DeleteTargets();

  SCENE* scene = nullptr;
  FRAMEBUFFER* input = nullptr;
  ENTITY* quad = nullptr;
  TEXTURE* source = nullptr;
  bool enabled = true;
  int32_t width = 0;
  int32_t height = 0;
  int32_t viewportWidth = 0;
  int32_t viewportHeight = 0;
  uint32_t framebuffer = 0;
  uint32_t colorTexture = 0;
  uint32_t depthStencil = 0;
  // Viewports pushed by Bind and not yet popped.
  int32_t pushed = 0;
  // The framebuffers bound before each Bind not yet undone, the last on top.
  std::vector<uint32_t> bound;
  // Made by CreateTarget, not Setup.
  bool floatTarget = false;
  // The maker sent the size to the quad's program as "iResolution".
  bool sendsResolution = false;
};
} // namespace MOPRA

#endif
