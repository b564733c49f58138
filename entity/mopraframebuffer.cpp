/*
 * Keeps an off-screen colour texture with a depth-stencil buffer and shows it through a
 * full-screen quad. Setup or CreateTarget makes the GL objects and sets the size, and one of them
 * must run before Bind, which takes its viewport from that size. Capture, Process and
 * DrawWithProgram each draw between a Bind and an Unbind, which may nest because the earlier
 * bindings are kept on a stack. Quad materials come from the shared texture cache, so DrawQuad
 * points the albedo slot at this object's source again before drawing.
 */
#include "entity/mopraframebuffer.h"

#include <GL/glew.h>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopraframebufferprograms.h"
#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/moprascene.h"
#include "entity/moprascreensize.h"
#include "entity/mopratexturecache.h"
#include "entity/mopraunitshapes.h"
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

FRAMEBUFFER::FRAMEBUFFER() : quad(ENTITY::Create()), framebuffer(GRPGL::GenFramebuffer())
{
  PROGRAMLIBRARY::RegisterBuiltInPrograms();
  uploaded = true;
  target = GL_TEXTURE_2D;
  // The quad covers the target whatever the depth buffer holds.
  quad->SetDepthFunction(GL_ALWAYS);
  quad->SetCullFace(0);
}

FRAMEBUFFER::~FRAMEBUFFER()
{
  // The material lives in the shared cache and can outlast this object, so its slots must drop the
  // pointer before the texture is gone.
  ForgetTexture(quad->GetMaterial(), this);
  // Viewports from a Bind without its Unbind are popped here, so the shared viewport stack stays
  // balanced.
  while (pushed > 0)
  {
    GRPGL::PopViewport();
    pushed--;
  }
  DeleteTargets();
  GRPGL::DeleteFramebuffer(framebuffer);
}

void FRAMEBUFFER::DeleteTargets()
{
  if (colorTexture)
    GRPGL::DeleteTexture(colorTexture);
  if (depthStencil)
    GRPGL::DeleteRenderbuffer(depthStencil);
  // Zero marks the handles as deleted, so a second call deletes nothing; Setup, CreateTarget and
  // the destructor all come through here.
  colorTexture = 0;
  depthStencil = 0;
}

void FRAMEBUFFER::ForgetTexture(MATERIAL* material, TEXTURE* texture)
{
  if (!material)
    return;
  // erase returns the iterator after the removed slot, so the loop steps forward only when it
  // keeps one. The texture may sit in several slots, hence no early exit.
  for (auto at = material->textures.begin(); at != material->textures.end();)
    at = at->second == texture ? material->textures.erase(at) : std::next(at);
}

uint32_t FRAMEBUFFER::GetGLTexture()
{
  return colorTexture;
}

//--- binding

void FRAMEBUFFER::Bind(uint32_t mask)
{
  GRPGL::PushViewport(0, 0, (uint32_t)width, (uint32_t)height);
  // The count lets Unbind and the destructor pop only what Bind pushed. The old binding has to be
  // read before BindFramebuffer replaces it.
  pushed++;
  bound.push_back(GRPGL::GetFramebufferBinding());
  GRPGL::BindFramebuffer(framebuffer);
  GRPGL::Clear(mask);
}

void FRAMEBUFFER::Unbind()
{
  // A stage drawn inside the next one's Bind (a bloom's blur rounds) leaves
  // that target bound.
  GRPGL::BindFramebuffer(bound.empty() ? 0 : bound.back());
  if (!bound.empty())
    bound.pop_back();
  // An Unbind without a Bind pops no viewport that someone else pushed.
  if (pushed > 0)
  {
    GRPGL::PopViewport();
    pushed--;
  }
}

//--- targets

void FRAMEBUFFER::ResolveSize(int32_t& w, int32_t& h)
{
  // Only 0 x 0 asks for a size; 0 x 600, for example, is left as given.
  if (w != 0 || h != 0)
    return;
  if (CAMERA* camera = CAMERA::GetCurrent())
  {
    w = camera->GetViewport()[2];
    h = camera->GetViewport()[3];
    return;
  }
  w = WINDOWWIDTH;
  h = WINDOWHEIGHT;
}

void FRAMEBUFFER::Setup(int32_t w, int32_t h)
{
  // This local hides the member stack of the same name. It brings back the caller's binding at the
  // end, since attaching the new buffers needs this framebuffer bound.
  const GRPKEPTFRAMEBUFFER bound;
  GRPGL::BindFramebuffer(framebuffer);
  width = w;
  height = h;
  DeleteTargets();
  colorTexture = GRPGL::GenTexture();
  GRPGL::BindTexture(0, GL_TEXTURE_2D, colorTexture);
  GRPGL::UploadTexture(GL_TEXTURE_2D, w, h, 32, nullptr);
  GRPGL::SetTextureFilter(true);
  GRPGL::AttachColorTexture(colorTexture, GL_TEXTURE_2D, 0);
  depthStencil = GRPGL::CreateDepthStencilBuffer(w, h);
  bound.Restore();
  target = GL_TEXTURE_2D;
  floatTarget = false;
}

void FRAMEBUFFER::CreateTarget(int32_t w, int32_t h)
{
  // Unlike Setup, this leaves the new framebuffer bound, so RemakeTarget and CreatePostProcess
  // wrap the call in a kept binding. The flag tells RemakeTarget which kind of target to make
  // again.
  floatTarget = true;
  DeleteTargets();
  colorTexture = GRPGL::CreateTextureRGB16F(w, h, nullptr);
  width = w;
  height = h;
  GRPGL::DeleteFramebuffer(framebuffer);
  framebuffer = GRPGL::GenFramebuffer();
  GRPGL::BindFramebuffer(framebuffer);
  GRPGL::AttachColorTexture(colorTexture, GL_TEXTURE_2D, 0);
  depthStencil = GRPGL::CreateDepthStencilBuffer(w, h);
  target = GL_TEXTURE_2D;
}

void FRAMEBUFFER::RemakeTarget(int32_t w, int32_t h)
{
  if (floatTarget)
  {
    const GRPKEPTFRAMEBUFFER bound;
    CreateTarget(w, h);
    bound.Restore();
  }
  else
    FRAMEBUFFER::Setup(w, h);
  // The program still holds the old size after the target is remade. The uniform is sent with the
  // program in use, which also leaves that program current.
  PROGRAM* program = quad->GetProgram();
  if (sendsResolution && program)
  {
    program->Use();
    program->SetInt2("iResolution", w, h);
  }
}

void FRAMEBUFFER::Resize(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight)
{
  // Both sides must match the old screen size. When the screen goes from 1920 x 1080 to 1280 x
  // 720, a 960 x 540 target keeps its size.
  if (width == fromWidth && height == fromHeight)
    RemakeTarget(toWidth, toHeight);
}

void FRAMEBUFFER::RecordViewport()
{
  float w = 0.0f;
  float h = 0.0f;
  // When the size can't be read, the last recorded one stays.
  if (GRPGL::GetViewportSize(&w, &h))
  {
    viewportWidth = (int32_t)w;
    viewportHeight = (int32_t)h;
  }
}

void FRAMEBUFFER::SetUpQuad(const std::string& quadName, const std::string& materialName, PROGRAM* program)
{
  MATERIAL* material = TEXTURECACHE::GetInstance()->GetMaterial(materialName);
  // This holds only until another framebuffer with the same material name does the same, which is
  // why source is kept as well.
  material->SetTexture(MATERIAL_SLOT_ALBEDO, this);
  source = this;
  quad->SetMaterial(material);
  quad->SetName(quadName);
  quad->SetMesh(MESH::GetScreenPlane());
  quad->SetProgram(program);
}

//--- drawing

void FRAMEBUFFER::Capture()
{
  Bind(CLEAR_ALL);
  if (scene)
    scene->Draw();
  Unbind();
}

void FRAMEBUFFER::Process(FRAMEBUFFER* from)
{
  // A null input still clears the target, so no picture of an earlier frame remains.
  Bind(CLEAR_ALL);
  if (from)
    from->Draw();
  Unbind();
}

bool FRAMEBUFFER::DrawWithProgram(PROGRAM* program)
{
  Bind(CLEAR_ALL);
  if (program)
    program->Use();
  DrawScreenQuad();
  Unbind();
  // The result tells whether a program was given, not whether the quad was drawn; with null, the
  // program already in use stays in use.
  return program != nullptr;
}

bool FRAMEBUFFER::DrawQuad()
{
  // Two post-processes running the same program share one material, and the slot would otherwise
  // show whichever was set last.
  if (MATERIAL* material = quad->GetMaterial())
    material->SetTexture(MATERIAL_SLOT_ALBEDO, source);
  return quad->Draw();
}

bool FRAMEBUFFER::Draw()
{
  PROGRAM* program = quad->GetProgram();
  if (program)
    program->Use();
  return DrawQuad();
}

//--- makers

FRAMEBUFFER* FRAMEBUFFER::CreatePostProcess(const std::string& text, int32_t w, int32_t h, PROGRAM* program)
{
  const GRPKEPTFRAMEBUFFER bound;
  FRAMEBUFFER* made = new FRAMEBUFFER();
  made->CreateTarget(w, h);
  bound.Restore();
  // The fallback must be chosen before the program's name goes into the material's name.
  if (!program)
    program = PROGRAMLIBRARY::GetProgram("offscreen");
  made->name = text;
  made->SetUpQuad("offscreen", "mopra::framebuffer::postprocess::" + program->GetName(), program);
  made->sendsResolution = true;
  program->Use();
  program->SetInt2("iResolution", w, h);
  return made;
}

FRAMEBUFFER* FRAMEBUFFER::CreateGammaCorrection(int32_t w, int32_t h)
{
  FRAMEBUFFER* made = new FRAMEBUFFER();
  made->name = "gamma_correction";
  // Setup puts the caller's binding back itself, so no kept binding is needed here as in
  // CreatePostProcess.
  made->Setup(w, h);
  PROGRAM* program = FRAMEBUFFERPROGRAMS::Get("gammacorrection");
  made->SetUpQuad("offscreen", "mopra::framebuffer::gammacorrection", program);
  made->sendsResolution = true;
  program->Use();
  program->SetInt2("iResolution", w, h);
  return made;
}
} // namespace MOPRA
