#ifndef MOPRA_ENTITY_MOPRAOUTLINE_H
#define MOPRA_ENTITY_MOPRAOUTLINE_H

#include <cstdint>

#include "entity/moprahdrfix.h"

namespace MOPRA
{
// A border in the selection colour along the inside edge of the scene's
// selected parts.
class OUTLINE : public HDRFIX
{
public:
  OUTLINE() = default;
  ~OUTLINE() override;

  // Outline width stored, then set up.
  static OUTLINE* Create(int32_t width, int32_t height, float outlineWidth);

  void Setup(int32_t width, int32_t height) override;
  // The buffer and mask targets follow.
  void Resize(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight) override;
  // The scene into the buffer, a mask of the selected parts into colour.
  void Capture() override;
  // The stage before into the buffer, the mask into colour.
  void Process(FRAMEBUFFER* from) override;
  // The scene with the border, through the built-in "outline" program.
  bool Draw() override;

  void SetWidth(float value) { outlineWidth = value; }
  float GetOutlineWidth() const { return outlineWidth; }
  FRAMEBUFFER* GetBuffer() const { return buffer; }
  FRAMEBUFFER* GetColor() const { return color; }

private:
  // The selected parts of the scene, through "select", into colour.
  void DrawMask();

  float outlineWidth = 5.0f;
  float scale = 1.0f;
  FRAMEBUFFER* buffer = nullptr;
  FRAMEBUFFER* color = nullptr;
  FRAMEBUFFER* compose = nullptr;
  PROGRAM* program = nullptr;
};
} // namespace MOPRA

#endif
