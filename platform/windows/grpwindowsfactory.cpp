#include "platform/windows/grpwindowsfactory.h"

#include <new> // std::nothrow

#include <GL/glew.h>

#include "graphics/grpgl.h"
#include "graphics/grprenderer.h"
#include "platform/windows/grpwindowsdir.h"
#include "platform/windows/grpwindowsfile.h"

GRPWINDOWSFACTORY::GRPWINDOWSFACTORY()
{
  dpi = 96.0f;
}

GRPFILE* GRPWINDOWSFACTORY::CreateFile()
{
  return new (std::nothrow) GRPWINDOWSFILE();
}

GRPDIR* GRPWINDOWSFACTORY::CreateDir()
{
  return new (std::nothrow) GRPWINDOWSDIR();
}

GRPRENDERER* GRPWINDOWSFACTORY::CreateRenderer(GRPSCREEN* screen, GRPCONTEXT* context)
{
  GRPRENDERER* renderer = new (std::nothrow) GRPRENDERER(screen, context);
  if (!renderer)
    return nullptr;
  currentRenderer = renderer;
  RegisterInternalFormats();
  return renderer;
}

void GRPWINDOWSFACTORY::RegisterInternalFormats()
{
  // Format numbers 0 .. 92 in order; within each of the first ten groups:
  // one, two, three and four channels.
  static const uint32_t formats[] = {
    GL_RED, GL_RG, GL_RGB, GL_RGBA,
    GL_R8, GL_RG8, GL_RGB8, GL_RGBA8,
    GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F,
    GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F,
    GL_R8I, GL_RG8I, GL_RGB8I, GL_RGBA8I,
    GL_R16I, GL_RG16I, GL_RGB16I, GL_RGBA16I,
    GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I,
    GL_R8UI, GL_RG8UI, GL_RGB8UI, GL_RGBA8UI,
    GL_R16UI, GL_RG16UI, GL_RGB16UI, GL_RGBA16UI,
    GL_R32UI, GL_RG32UI, GL_RGB32UI, GL_RGBA32UI,
    GL_SRGB, GL_SRGB_ALPHA,
    // S3TC, each linear form followed by its sRGB form
    GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT,
    GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT,
    GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT,
    GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT,
    // ETC2
    GL_COMPRESSED_RGB8_ETC2, GL_COMPRESSED_SRGB8_ETC2,
    GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2,
    GL_COMPRESSED_RGBA8_ETC2_EAC, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC,
    // ASTC RGBA, then sRGB: 4x4, 5x4, 5x5, 6x5, 6x6, 8x5, 8x6, 8x8, 10x5,
    // 10x6, 10x8, 10x10, 12x10, 12x12 (filled below)
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // BPTC
    GL_COMPRESSED_RGBA_BPTC_UNORM, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM,
    GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT,
    // depth
    GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32F, GL_DEPTH_STENCIL,
  };
  static_assert(sizeof(formats) / sizeof(formats[0]) == 93, "93 internal formats");
  const int32_t astc = 56;
  for (int32_t i = 0; i < 93; i++)
  {
    uint32_t format = formats[i];
    if (i >= astc && i < astc + 14)
      format = 0x93B0 + (uint32_t)(i - astc);
    else if (i >= astc + 14 && i < astc + 28)
      format = 0x93D0 + (uint32_t)(i - astc - 14);
    GRPGL::SetInternalFormat(i, format);
  }
}
