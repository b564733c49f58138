/*
 * Makes this platform's screen, context, renderer, mesh and element and hands them out through
 * base-class pointers. Making a renderer has two side effects: it becomes the factory's current
 * one, and the GL layer's table from format numbers to GL internal formats is filled before the
 * caller receives it.
 */
#include "graphics/windows/grpwindowsfactory.h"

#include <new> // std::nothrow

#include "foundation/knomemory.h"
#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grpmesh.h"
#include "graphics/grprenderer.h"
#include "graphics/windows/grpwindowscontext.h"
#include "graphics/windows/grpwindowsscreen.h"

GRPFACTORY* GRPWINDOWSFACTORY::Make()
{
  return new (std::nothrow) GRPWINDOWSFACTORY();
}

GRPSCREEN* GRPWINDOWSFACTORY::CreateScreen()
{
  // The constructor registers the window class and reads the desktop size; the window itself waits
  // for the screen's Create.
  GRPWINDOWSSCREEN* screen = new (std::nothrow) GRPWINDOWSSCREEN();
  if (screen)
    screen->SetDPI(dpi);
  return screen;
}

GRPCONTEXT* GRPWINDOWSFACTORY::CreateContext()
{
  // The GL context itself is made later, by the object's own Create, which needs a
  // GRPWINDOWSSCREEN.
  return new (std::nothrow) GRPWINDOWSCONTEXT();
}

GRPRENDERER* GRPWINDOWSFACTORY::CreateRenderer(GRPSCREEN* screen, GRPCONTEXT* context)
{
  GRPRENDERER* renderer = new (std::nothrow) GRPRENDERER(screen, context);
  // A refused renderer leaves the current one and the format table as they were.
  if (!renderer)
    return nullptr;
  currentRenderer = renderer;
  RegisterInternalFormats();
  return renderer;
}

// Null when refused: the constructors themselves ask for memory (a name,
// a place in the registry) and may throw.
GRPMESH* GRPWINDOWSFACTORY::CreateMesh()
{
  return KNOMEMORY::Run([] { return new (std::nothrow) GRPMESH(); }, [] { return (GRPMESH*)nullptr; });
}

GRPELEMENT* GRPWINDOWSFACTORY::CreateElement()
{
  return GRPELEMENT::Make();
}

// An entry's place in the array is its format number, so inserting or moving one renumbers those
// after it. In the first ten groups the number is 4 * group + channels - 1: GL_RGB32F, in group 3
// counted from 0, is 14. GL_SRGB follows at 40, and the depth formats end the table at 88 to 92.
void GRPWINDOWSFACTORY::RegisterInternalFormats()
{
  // Format numbers 0..92 in order; within the first ten groups one, two,
  // three and four channels.
  static const uint32_t formats[93] = {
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
    GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT,
    GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT,
    GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT,
    GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT,
    GL_COMPRESSED_RGB8_ETC2, GL_COMPRESSED_SRGB8_ETC2,
    GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2,
    GL_COMPRESSED_RGBA8_ETC2_EAC, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC,
    // ASTC RGBA 4x4 .. 12x12, then the same fourteen sizes in sRGB
    0x93B0, 0x93B1, 0x93B2, 0x93B3, 0x93B4, 0x93B5, 0x93B6, 0x93B7, 0x93B8, 0x93B9, 0x93BA, 0x93BB, 0x93BC, 0x93BD,
    0x93D0, 0x93D1, 0x93D2, 0x93D3, 0x93D4, 0x93D5, 0x93D6, 0x93D7, 0x93D8, 0x93D9, 0x93DA, 0x93DB, 0x93DC, 0x93DD,
    GL_COMPRESSED_RGBA_BPTC_UNORM, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM,
    GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT,
    GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32F, GL_DEPTH_STENCIL,
  };
  // Must agree with the array's size. A list with too few entries still compiles, and the numbers
  // left over would be registered as 0.
  for (int32_t number = 0; number < 93; number++)
    GRPGL::SetInternalFormat(number, formats[number]);
}
