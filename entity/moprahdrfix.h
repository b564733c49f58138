#ifndef MOPRA_ENTITY_MOPRAHDRFIX_H
#define MOPRA_ENTITY_MOPRAHDRFIX_H

#include <cstdint>
#include <map>

#include "entity/mopraframebuffer.h"

namespace MOPRA
{
// Tone mapping into 0..1: 1 - exp(-c x exposure), then gamma correction,
// from a floating-point target.
class HDRFIX : public FRAMEBUFFER
{
public:
  HDRFIX() = default;
  ~HDRFIX() override = default;

  // Set up, then gamma and exposure stored.
  static HDRFIX* Create(int32_t width, int32_t height, float gamma, float exposure);

  // Floating-point target; quad with the "hdr" program.
  void Setup(int32_t width, int32_t height) override;
  // Exposure and gamma where the program lacks them, then the quad.
  bool Draw() override;

  void SetExposure(float value) { exposure = value; }
  float GetExposure() const { return exposure; }
  void SetGamma(float value) { gamma = value; }
  float GetGamma() const { return gamma; }

  // Values sent to a program are remembered per GL program, so a program
  // gets them whenever its own last values differ.
  static void SendToneMapping(PROGRAM* program, float exposure, float gamma);
  // Forgets every program's values (their GL programs are released).
  static void ForgetToneMapping() { sent.clear(); }
  // Count of uniform writes SendToneMapping made (for tests).
  static uint32_t GetSendCount() { return sendCount; }

protected:
  // Sets both uniforms on the current program and remembers them.
  static void WriteToneMapping(PROGRAM* program, float exposure, float gamma);

  float exposure = 1.0f;
  float gamma = 2.2f;

private:
  struct SENT
  {
    float exposure;
    float gamma;
  };
  static std::map<int32_t, SENT> sent;
  static uint32_t sendCount;
};
} // namespace MOPRA

#endif
