#ifndef MOPRA_ENTITY_MOPRABLOOM_H
#define MOPRA_ENTITY_MOPRABLOOM_H

#include <cstdint>

#include "entity/moprahdrfix.h"

namespace MOPRA
{
// The bright parts of the captured scene, blurred and added back before
// tone mapping. The `bloom` setting divides the blur targets' size and
// counts the blur rounds.
class BLOOM : public HDRFIX
{
public:
  BLOOM() = default;
  ~BLOOM() override;

  static BLOOM* Create(int32_t width, int32_t height);

  void Setup(int32_t width, int32_t height) override;
  // The blur targets follow at their share of the new size.
  void Resize(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight) override;
  // Bright pass, the blur rounds, then scene + blur tone-mapped.
  bool Draw() override;

  void SetParameter(float value) { parameters[2] = value; }
  // The setting as used: 1 for a value of 0 or less.
  static int32_t GetDivisor();
  FRAMEBUFFER* GetSplit() const { return split; }
  FRAMEBUFFER* GetHorizontalBlur() const { return horizontalBlur; }
  FRAMEBUFFER* GetVerticalBlur() const { return verticalBlur; }
  FRAMEBUFFER* GetExtraBlur() const { return extraBlur; }

private:
  float parameters[3] = {1.0f, 10.0f, 2.0f};
  int32_t rounds = 1;
  FRAMEBUFFER* split = nullptr;
  FRAMEBUFFER* horizontalBlur = nullptr;
  FRAMEBUFFER* verticalBlur = nullptr;
  FRAMEBUFFER* extraBlur = nullptr;
};
} // namespace MOPRA

#endif
