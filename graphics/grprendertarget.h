#ifndef MOPRA_GRAPHICS_GRPRENDERTARGET_H
#define MOPRA_GRAPHICS_GRPRENDERTARGET_H

#include <cstdint>
#include <string>

class GRPTEXTURE;

// Off-screen drawing surface: a framebuffer with one attached texture (2D or
// a face of a cube) and, for colour targets, a depth-stencil renderbuffer.
// Never attached, it reads the window's framebuffer back.
//
// The attached texture is borrowed: textures belong to the material library
// (see GRPMATERIALLIBRARY), so the target never deletes it.
class GRPRENDERTARGET
{
public:
  GRPRENDERTARGET(int32_t width, int32_t height);
  GRPRENDERTARGET(const GRPRENDERTARGET&) = delete;
  GRPRENDERTARGET& operator=(const GRPRENDERTARGET&) = delete;
  virtual ~GRPRENDERTARGET();

  // Makes the framebuffer and attaches the texture at the attachment point
  // (GL_COLOR_ATTACHMENT0 also gets a depth-stencil buffer and stays bound).
  void Attach(GRPTEXTURE* texture, uint32_t attachment);
  // Binds the framebuffer with the given cube face attached (2D: face ignored).
  void SelectCubeFace(int face);
  void Unbind();

  // RGBA pixels of the bound framebuffer, bottom row first.
  void ReadPixels();
  // PNG file with the first row at the top; false when nothing was written.
  bool SaveToPNG(const char16_t* fileName);
  // PNG in memory, rows as read back, as Base64 text replacing text.
  bool EncodePNGBase64(std::string& text);
  bool SaveRaw(const char16_t* fileName);
  // Replaces the pixel buffer; the target takes it over (new[] array of at
  // least width x height x 4 bytes, or null).
  void SetPixels(uint8_t* buffer);

  int32_t GetWidth() const { return width; }
  int32_t GetHeight() const { return height; }
  int32_t GetBytesPerPixel() const { return bytesPerPixel; }
  int32_t GetSize() const { return size; }
  uint8_t* GetPixels() { return pixels; }
  uint32_t GetFramebuffer() const { return framebuffer; }
  uint32_t GetDepthStencilBuffer() const { return depthStencil; }
  GRPTEXTURE* GetTexture() const { return texture; }

private:
  // Bytes of one read-back picture; 0 for an impossible size.
  uint64_t PictureBytes() const;
  void AttachTexture();

  int32_t width;
  int32_t height;
  int32_t bytesPerPixel = 4;
  int32_t size;
  uint32_t framebuffer = 0;
  uint32_t depthStencil = 0;
  GRPTEXTURE* texture = nullptr;
  uint8_t* pixels = nullptr;
  uint64_t pixelCapacity = 0;
  uint32_t attachment = 0;
};

#endif
