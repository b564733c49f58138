/*
 * Prepares a floating-point target and draws it as a quad through the "hdr" program, with exposure
 * and gamma as uniforms. Setup must come before Draw, which sends just the values that differ from
 * those recorded for the GL program. The record is shared by all instances, as they can draw with
 * the same program.
 */
#include "entity/moprahdrfix.h"

#include "entity/mopraentity.h"
#include "entity/mopraframebufferprograms.h"
#include "graphics/grpgl.h"
#include "graphics/grpkeptframebuffer.h"
#include "graphics/mopraprogram.h"

namespace MOPRA
{
std::map<int32_t, HDRFIX::SENT> HDRFIX::sent;
uint32_t HDRFIX::sendCount = 0;

HDRFIX* HDRFIX::Create(int32_t w, int32_t h, float gammaValue, float exposureValue)
{
  HDRFIX* made = new HDRFIX();
  // Setup writes 0.25 and 2.2 to the program. With a wanted exposure of 1.0 and gamma of 2.2, the
  // first Draw sends the exposure alone.
  made->Setup(w, h);
  made->gamma = gammaValue;
  made->exposure = exposureValue;
  return made;
}

void HDRFIX::Setup(int32_t w, int32_t h)
{
  const GRPKEPTFRAMEBUFFER bound;
  ResolveSize(w, h);
  CreateTarget(w, h);
  bound.Restore();
  name = "hdr";
  PROGRAM* program = FRAMEBUFFERPROGRAMS::Get("hdr");
  program->Use();
  WriteToneMapping(program, 0.25f, 2.2f);
  SetUpQuad("hdr", "mopra::framebuffer::hdrfix::material", program);
}

void HDRFIX::WriteToneMapping(PROGRAM* program, float exposureValue, float gammaValue)
{
  program->SetFloat("exposure", exposureValue);
  program->SetFloat("gamma", gammaValue);
  sent[program->GetID()] = SENT{exposureValue, gammaValue};
}

void HDRFIX::SendToneMapping(PROGRAM* program, float exposureValue, float gammaValue)
{
  const int32_t id = program->GetID();
  auto at = sent.find(id);
  // GL uniforms are zero after linking, so an unknown program is entered with zeros and a wanted
  // zero needs no write.
  if (at == sent.end())
    at = sent.emplace(id, SENT{0.0f, 0.0f}).first;
  if (at->second.exposure != exposureValue)
  {
    program->SetFloat("exposure", exposureValue);
    at->second.exposure = exposureValue;
    sendCount++;
  }
  if (at->second.gamma != gammaValue)
  {
    program->SetFloat("gamma", gammaValue);
    at->second.gamma = gammaValue;
    sendCount++;
  }
}

bool HDRFIX::Draw()
{
  PROGRAM* program = quad->GetProgram();
  if (!program)
    return false;
  program->Use();
  SendToneMapping(program, exposure, gamma);
  return DrawQuad();
}
} // namespace MOPRA
