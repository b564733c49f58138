#include "graphics/grprendertarget.h"

#include <cstring> // memcpy
#include <new>     // std::nothrow

#include "graphics/grpgl.h"
#include "graphics/grptexture.h"
#include "images/base64.h"
#include "images/grpimagepng.h"
#include "images/grpimagestb.h"

namespace
{
// Largest picture a target reads back (bytes).
const uint64_t MAXIMUM_PICTURE_BYTES = 1ull << 31;
} // namespace

GRPRENDERTARGET::GRPRENDERTARGET(int32_t w, int32_t h) : width(w), height(h), size(w * 4 * h) {}

GRPRENDERTARGET::~GRPRENDERTARGET()
{
  delete[] pixels;
  pixels = nullptr;
  GRPGL::BindFramebuffer(0);
  if (framebuffer)
    GRPGL::DeleteFramebuffer(framebuffer);
  // A renderbuffer name is not a framebuffer name: deleting it as one could
  // delete another target's framebuffer.
  if (depthStencil)
    GRPGL::DeleteRenderbuffer(depthStencil);
  framebuffer = depthStencil = 0;
}

uint64_t GRPRENDERTARGET::PictureBytes() const
{
  if (width <= 0 || height <= 0)
    return 0;
  uint64_t bytes = (uint64_t)width * (uint64_t)height * 4;
  return bytes <= MAXIMUM_PICTURE_BYTES ? bytes : 0;
}

void GRPRENDERTARGET::AttachTexture()
{
  uint32_t name = texture->GetGLTexture();
  uint32_t target = texture->IsCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D;
  GRPGL::AttachTexture(attachment, name == GRPTEXTURE_NONAME ? 0 : name, target, 0);
}

void GRPRENDERTARGET::Attach(GRPTEXTURE* newTexture, uint32_t point)
{
  // A second attach replaces the GL objects of the first.
  GRPGL::BindFramebuffer(0);
  if (framebuffer)
    GRPGL::DeleteFramebuffer(framebuffer);
  if (depthStencil)
    GRPGL::DeleteRenderbuffer(depthStencil);
  depthStencil = 0;
  framebuffer = GRPGL::GenFramebuffer();
  GRPGL::BindFramebuffer(framebuffer);
  texture = newTexture;
  attachment = point;
  if (texture)
    AttachTexture();
  if (point == GL_COLOR_ATTACHMENT0)
    depthStencil = GRPGL::CreateDepthStencilBuffer(width, height);
  else if (point == GL_DEPTH_ATTACHMENT)
    GRPGL::BindFramebuffer(0);
  GRPGL::CheckFramebufferStatus();
}

void GRPRENDERTARGET::SelectCubeFace(int face)
{
  if (!texture)
    return;
  GRPGL::BindFramebuffer(framebuffer);
  uint32_t name = texture->GetGLTexture();
  if (name == GRPTEXTURE_NONAME)
    name = 0;
  if (texture->IsCube() && face >= 0 && face < 6)
    GRPGL::AttachTexture(attachment, name, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0);
  else
    GRPGL::AttachTexture(attachment, name, GL_TEXTURE_2D, 0);
}

void GRPRENDERTARGET::Unbind()
{
  GRPGL::BindFramebuffer(0);
}

void GRPRENDERTARGET::SetPixels(uint8_t* buffer)
{
  if (buffer != pixels)
    delete[] pixels;
  pixels = buffer;
  pixelCapacity = buffer ? PictureBytes() : 0;
}

void GRPRENDERTARGET::ReadPixels()
{
  uint64_t bytes = PictureBytes();
  size = (int32_t)bytes;
  if (!bytes)
    return;
  if (!pixels || pixelCapacity < bytes)
  {
    delete[] pixels;
    pixels = new (std::nothrow) uint8_t[(size_t)bytes]();
    pixelCapacity = pixels ? bytes : 0;
    if (!pixels)
      return;
  }
  GRPGL::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}
