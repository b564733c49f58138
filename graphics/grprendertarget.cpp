/*
 * Draws into a texture through a framebuffer, and turns framebuffer pixels into a PNG file, Base64
 * text or raw bytes. SelectCubeFace binds what Attach built, and Unbind goes back to the window.
 * ReadPixels reads whatever is bound at that moment, so it belongs between the drawing and the
 * next binding. The writers return false until ReadPixels or SetPixels has supplied pixels.
 */
#include "graphics/grprendertarget.h"

#include <cstring> // memcpy
#include <new>     // std::nothrow

#include "graphics/grpgl.h"
#include "graphics/grptexture.h"
#include "images/base64.h"
#include "images/grpimagepng.h"
#include "images/grpimagestb.h"
#include "platform/grpfactory.h"
#include "platform/grpfile.h"
#include "platform/moprafactory.h"

namespace
{
// Largest picture a target reads back (bytes): its size fits the int32 field.
const uint64_t MAXIMUM_PICTURE_BYTES = INT32_MAX;
} // namespace

// A size too large to read back (or negative) counts as 0.
GRPRENDERTARGET::GRPRENDERTARGET(int32_t w, int32_t h) : width(w), height(h), size((int32_t)PictureBytes()) {}

// Needs the GL context even for a target that was never attached, and leaves the window's
// framebuffer bound.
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

// Computed in 64 bits, where even two sides of INT32_MAX do not wrap. 1920 x 1080 gives 8294400;
// 30000 x 30000 would need 3600000000, above INT32_MAX, and gives 0.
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
  // Only a colour target makes a new one: a depth target would otherwise keep the deleted name and
  // delete it again in the destructor.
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
  // GL numbers the faces in a row from +X: face 3 is POSITIVE_X + 3, the -Y face.
  if (texture->IsCube() && face >= 0 && face < 6)
    GRPGL::AttachTexture(attachment, name, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0);
  else
    GRPGL::AttachTexture(attachment, name, GL_TEXTURE_2D, 0);
}

void GRPRENDERTARGET::Unbind()
{
  GRPGL::BindFramebuffer(0);
}

// The capacity is taken from the target's size, not measured: ReadPixels would overrun a shorter
// buffer. Handing in the current buffer again keeps it.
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
  // A buffer that is large enough is used again. When memory is refused, pixels is null and the
  // capacity 0, which the writers answer with false.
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

bool GRPRENDERTARGET::SaveToPNG(const char16_t* fileName)
{
  uint64_t bytes = PictureBytes();
  if (!pixels || !bytes || pixelCapacity < bytes || !fileName)
    return false;
  // The flip is done on a copy, so pixels stays bottom row first for the next writer.
  uint8_t* copy = GRPIMAGE::NewBuffer((size_t)bytes);
  if (!copy)
    return false;
  memcpy(copy, pixels, (size_t)bytes);
  GRPIMAGEPNG image;
  if (!image.SetBuffer(copy, width, height, 4))
    return false;
  image.FlipVertical();
  return image.Save(fileName);
}

bool GRPRENDERTARGET::EncodePNGBase64(std::string& text)
{
  uint64_t bytes = PictureBytes();
  if (!pixels || !bytes || pixelCapacity < bytes)
    return false;
  GRPIMAGESTB::SetFlipVerticallyOnLoad(false);
  int length = 0;
  uint8_t* png = GRPIMAGESTB::WritePNGToMemory(width, height, 4, pixels, length);
  if (!png)
    return false;
  Base64Encode(text, png, (size_t)length);
  GRPIMAGESTB::Free(png);
  return true;
}

bool GRPRENDERTARGET::SaveRaw(const char16_t* fileName)
{
  uint64_t bytes = PictureBytes();
  if (!pixels || !bytes || pixelCapacity < bytes || !fileName)
    return false;
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPFILE* file = factory ? factory->CreateFile() : nullptr;
  if (!file)
    return false;
  bool written = file->Create(fileName) == 0;
  // Rows from the last to the first.
  uint32_t row = (uint32_t)width * 4;
  // The bottom row was read first, so the top row is written first: with height 3 the order is 2,
  // 1, 0. The first failed write ends the loop.
  for (int32_t y = height - 1; written && y >= 0; y--)
    written = file->Write(pixels + (size_t)y * row, row) == 0;
  file->Close();
  delete file;
  return written;
}
