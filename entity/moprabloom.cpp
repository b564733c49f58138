/*
 * Adds a glow by splitting an image's luminance, blurring it at reduced size and drawing the
 * composition. Setup builds the chain of targets and links their materials, Resize keeps their
 * proportions, and Draw runs the blur passes before composing. One setting, read at Setup, is both
 * the size divisor and the number of blur rounds.
 */
#include "entity/moprabloom.h"

#include "entity/mopraentity.h"
#include "entity/mopraframebufferprograms.h"
#include "entity/mopramaterial.h"
#include "foundation/klogsink.h"
#include "graphics/grpgl.h"
#include "graphics/grpkeptframebuffer.h"
#include "graphics/mopraprogram.h"
#include "platform/grpsettings.h"

namespace MOPRA
{
BLOOM::~BLOOM()
{
  // The materials must let go of these textures before the objects behind them are deleted, as the
  // compose material is shared with other blooms.
  ForgetTexture(quad->GetMaterial(), horizontalBlur);
  if (split)
    ForgetTexture(split->GetQuad()->GetMaterial(), this);
  delete split;
  delete horizontalBlur;
  delete verticalBlur;
  delete extraBlur;
}

BLOOM* BLOOM::Create(int32_t w, int32_t h)
{
  BLOOM* made = new BLOOM();
  made->Setup(w, h);
  return made;
}

// Never returns less than 1, because Setup divides by the result.
int32_t BLOOM::GetDivisor()
{
  const int32_t value = GRPSETTINGS::Get().bloom;
  if (value > 0)
    return value;
  KLOGSINK::Log("MOPRA::BLOOM::Setup", 3, "bloom setting %d is not positive: 1 is used", value);
  return 1;
}

void BLOOM::Setup(int32_t w, int32_t h)
{
  // Holds the framebuffer bound on entry, which Restore puts back once the targets are made.
  const GRPKEPTFRAMEBUFFER bound;
  ResolveSize(w, h);
  const int32_t b = GetDivisor();
  rounds = b;
  for (const char* program : {"bloomsplit", "hblur", "vblur", "compose", "spb"})
    FRAMEBUFFERPROGRAMS::Get(program);
  RecordViewport();
  // With a divisor of 4, a 1280 by 720 bloom blurs at 320 by 180 in four rounds; fractions are cut
  // off.
  const int32_t sw = (int32_t)((float)w / (float)b);
  const int32_t sh = (int32_t)((float)h / (float)b);
  split = CreatePostProcess("bloom_splitluminance", sw, sh, FRAMEBUFFERPROGRAMS::Get("bloomsplit"));
  horizontalBlur = CreatePostProcess("bloom_hblur", sw, sh, FRAMEBUFFERPROGRAMS::Get("hblur"));
  verticalBlur = CreatePostProcess("bloom_vblur", sw, sh, FRAMEBUFFERPROGRAMS::Get("vblur"));
  extraBlur = CreatePostProcess("bloom_sblur", w, h, FRAMEBUFFERPROGRAMS::Get("spb"));
  CreateTarget(w, h);
  bound.Restore();
  name = "bloom";
  SetUpQuad("bloom", "mopra::framebuffer::bloom::material", FRAMEBUFFERPROGRAMS::Get("compose"));
  quad->GetMaterial()->SetTexture(MATERIAL_SLOT_SPECULAR, horizontalBlur);
  split->GetQuad()->GetMaterial()->SetTexture(MATERIAL_SLOT_ALBEDO, this);
  split->SetSource(this);
}

void BLOOM::Resize(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight)
{
  // A bloom of any other size than the old one given is left alone.
  if (width != fromWidth || height != fromHeight)
    return;
  // Uses the divisor kept from Setup, so a later change of the setting does not alter the ratio.
  const int32_t sw = (int32_t)((float)toWidth / (float)rounds);
  const int32_t sh = (int32_t)((float)toHeight / (float)rounds);
  for (FRAMEBUFFER* blur : {split, horizontalBlur, verticalBlur})
    blur->Resize(blur->GetWidth(), blur->GetHeight(), sw, sh);
  extraBlur->Resize(extraBlur->GetWidth(), extraBlur->GetHeight(), toWidth, toHeight);
  RemakeTarget(toWidth, toHeight);
}

bool BLOOM::Draw()
{
  // Each round goes vertical, then horizontal, so the result always ends in horizontalBlur, which
  // the compose material reads. Two rounds make five passes.
  horizontalBlur->Process(split);
  for (int32_t i = 0; i < rounds; i++)
  {
    verticalBlur->Process(horizontalBlur);
    horizontalBlur->Process(verticalBlur);
  }
  // The material is shared by every bloom: its blur slot is pointed anew.
  quad->GetMaterial()->SetTexture(MATERIAL_SLOT_SPECULAR, horizontalBlur);
  // The composition covers the full size, unlike the reduced blur targets; the viewport is popped
  // whether or not the draw succeeded.
  GRPGL::PushViewport(0, 0, (uint32_t)width, (uint32_t)height);
  const bool drawn = HDRFIX::Draw();
  GRPGL::PopViewport();
  return drawn;
}
} // namespace MOPRA
