/*
 * Renders the scene into one off-screen target and its selected parts into a second one as a mask,
 * then blends both through a full-size quad to show a border. Setup has to come first, since it
 * makes the targets and the quad that the other methods use without checking. Each frame, Capture
 * or Process fills both targets and Draw reads them.
 */
#include "entity/mopraoutline.h"

#include <GL/glew.h>

#include "entity/mopraentity.h"
#include "entity/mopramaterial.h"
#include "entity/moprascene.h"
#include "graphics/grpgl.h"
#include "graphics/grpkeptframebuffer.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"

namespace MOPRA
{
namespace
{
const uint32_t CLEAR_ALL = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
}

OUTLINE::~OUTLINE()
{
  // Draw puts buffer and color into the quad's material, so both are withdrawn from it before they
  // are deleted; compose is never set there.
  MATERIAL* material = quad->GetMaterial();
  ForgetTexture(material, buffer);
  ForgetTexture(material, color);
  delete buffer;
  delete color;
  delete compose;
}

OUTLINE* OUTLINE::Create(int32_t w, int32_t h, float outlineWidthValue)
{
  OUTLINE* made = new OUTLINE();
  made->outlineWidth = outlineWidthValue;
  made->Setup(w, h);
  return made;
}

void OUTLINE::Setup(int32_t w, int32_t h)
{
  // Remembers the framebuffer bound on entry, put back once the targets exist.
  const GRPKEPTFRAMEBUFFER bound;
  ResolveSize(w, h);
  RecordViewport();
  scale = 1.0f;
  const int32_t sw = (int32_t)((float)w / scale);
  const int32_t sh = (int32_t)((float)h / scale);
  buffer = CreatePostProcess("outline_buffer", w, h, nullptr);
  color = CreatePostProcess("outline_color", sw, sh, nullptr);
  compose = CreatePostProcess("outline_compose", sw, sh, nullptr);
  program = PROGRAMLIBRARY::GetProgram("outline");
  program->Use();
  program->SetFloat2("iResolution", (float)w, (float)h);
  program->SetVector4("color", 1, 0, 0, 1);
  CreateTarget(w, h);
  bound.Restore();
  name = "outline";
  SetUpQuad("outline", "mopra::framebuffer::outline::material", program);
  SetSource(buffer);
}

void OUTLINE::Capture()
{
  // Without a scene the target is still cleared.
  buffer->Bind(CLEAR_ALL);
  if (scene)
    scene->Draw();
  buffer->Unbind();
  DrawMask();
}

void OUTLINE::Process(FRAMEBUFFER* from)
{
  buffer->Process(from);
  DrawMask();
}

void OUTLINE::DrawMask()
{
  color->Bind(CLEAR_ALL);
  if (scene)
  {
    PROGRAM* select = PROGRAMLIBRARY::GetProgram("select");
    select->Use();
    scene->DrawSelected(select, true);
  }
  color->Unbind();
}

void OUTLINE::Resize(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight)
{
  // Only a change from this stage's own size is followed, which is why the targets below are
  // passed their current size.
  if (width != fromWidth || height != fromHeight)
    return;
  const int32_t sw = (int32_t)((float)toWidth / scale);
  const int32_t sh = (int32_t)((float)toHeight / scale);
  buffer->Resize(buffer->GetWidth(), buffer->GetHeight(), toWidth, toHeight);
  for (FRAMEBUFFER* mask : {color, compose})
    mask->Resize(mask->GetWidth(), mask->GetHeight(), sw, sh);
  RemakeTarget(toWidth, toHeight);
}

bool OUTLINE::Draw()
{
  MATERIAL* material = quad->GetMaterial();
  material->SetTexture(MATERIAL_SLOT_ALBEDO, buffer);
  material->SetTexture(MATERIAL_SLOT_SELECTION, color);
  GRPGL::PushViewport(0, 0, (uint32_t)width, (uint32_t)height);
  program->Use();
  // Set again on each draw because Resize may have changed the size since Setup.
  program->SetFloat2("iResolution", (float)width, (float)height);
  program->SetFloat("outlinewidth", outlineWidth);
  const bool drawn = FRAMEBUFFER::Draw();
  GRPGL::PopViewport();
  return drawn;
}
} // namespace MOPRA
