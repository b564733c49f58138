/*
 * Renders a pass into a 32-bit float colour texture and goes back to framebuffer 0 afterwards.
 * Begin builds the target when complete is false and a target texture exists, then binds and
 * clears it; End unbinds it. A new viewport tears the framebuffer down, which resets complete and
 * so asks for a rebuild. The three GL names and complete belong together: DeleteFramebuffer resets
 * them and CreateRenderTarget fills them in.
 */
#include "graphics/grphighdinamicrangepass.h"

#include <GL/glew.h>

#include "foundation/klogsink.h"
#include "graphics/grpgl.h"
#include "graphics/grptexture.h"

GRPHIGHDINAMICRANGEPASS::~GRPHIGHDINAMICRANGEPASS()
{
  DeleteFramebuffer();
}

void GRPHIGHDINAMICRANGEPASS::DeleteFramebuffer()
{
  // Framebuffer 0 is bound first so that the current binding is not the name being deleted.
  if (framebuffer)
  {
    GRPGL::BindFramebuffer(0);
    GRPGL::DeleteFramebuffer(framebuffer);
  }
  if (depthBuffer)
    GRPGL::DeleteRenderbuffer(depthBuffer);
  // A colour texture that no texture object took over is deleted here.
  bool taken = targetTexture && targetTexture->GetGLTextures()->Find(colorTexture) >= 0;
  if (colorTexture && !taken)
    GRPGL::DeleteTexture(colorTexture);
  framebuffer = depthBuffer = colorTexture = 0;
  complete = false;
}

GRPTEXTURE* GRPHIGHDINAMICRANGEPASS::MakeTexture(int32_t width, int32_t height)
{
  // No pixels: the GL texture is made by CreateRenderTarget.
  GRPTEXTURE* texture = new GRPTEXTURE();
  texture->SetWidth((float)width);
  texture->SetHeight((float)height);
  texture->SetUploaded(true);
  return texture;
}

void GRPHIGHDINAMICRANGEPASS::SetViewport(GRPVIEWPORT* value)
{
  // The old texture deletes the old colour texture: the framebuffer goes
  // first.
  if (value)
    DeleteFramebuffer();
  GRPRENDERTARGETPASS::SetViewport(value);
}

void GRPHIGHDINAMICRANGEPASS::CreateRenderTarget()
{
  DeleteFramebuffer();
  int32_t width = 0, height = 0;
  GetTargetSize(&width, &height);
  // Without a size the names stay 0 and complete stays false, so a later Begin tries again.
  if (width <= 0 || height <= 0)
    return;
  framebuffer = GRPGL::GenFramebuffer();
  colorTexture = GRPGL::GenTexture();
  GRPGL::BindTexture(0, GL_TEXTURE_2D, colorTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
  // GL's default minifying filter needs mipmaps; with only level 0 present, the texture would
  // count as incomplete when sampled.
  GRPGL::SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  GRPGL::SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (targetTexture)
    targetTexture->GetGLTextures()->Add(colorTexture);
  depthBuffer = GRPGL::GenRenderbuffer();
  GRPGL::BindRenderbuffer(depthBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height);
  GRPGL::BindFramebuffer(framebuffer);
  GRPGL::AttachTexture(GL_COLOR_ATTACHMENT0, colorTexture, GL_TEXTURE_2D, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
  uint32_t status = GRPGL::CheckFramebufferStatus();
  complete = status == GL_FRAMEBUFFER_COMPLETE;
  // Left bound, an incomplete framebuffer would swallow every later pass.
  GRPGL::BindFramebuffer(0);
  if (!complete)
    KLOGSINK::Log("GRPHIGHDINAMICRANGEPASS::CreateRenderTarget", 4,
                  "Framebuffer %ux%u incomplete (status 0x%x)", (unsigned)width, (unsigned)height, (unsigned)status);
}

void GRPHIGHDINAMICRANGEPASS::Begin()
{
  DisableStencilTest();
  FollowTargetSize();
  if (!complete && targetTexture)
    CreateRenderTarget();
  GRPGL::BindFramebuffer(framebuffer);
  // The clear acts on the bound framebuffer, so it must follow the bind.
  ClearNow();
  GRPPASS::Begin();
}

void GRPHIGHDINAMICRANGEPASS::End()
{
  GRPGL::BindFramebuffer(0);
  GRPPASS::End();
}
