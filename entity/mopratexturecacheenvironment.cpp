// Image-based lighting: the cube maps and the BRDF table of one
// equirectangular HDR picture.
#include "entity/mopratexturecache.h"

#include <vector>

#include <GL/glew.h>

#include "entity/mopraenvironmentprograms.h"
#include "entity/mopratexture.h"
#include "entity/mopraunitshapes.h"
#include "foundation/grpmatrix.h"
#include "foundation/klogsink.h"
#include "graphics/grpgl.h"
#include "graphics/grpkeptframebuffer.h"
#include "graphics/mopraprogram.h"
#include "images/mopraimage.h"

namespace MOPRA
{
namespace
{
const int32_t ENVIRONMENT_SIZE = 512;
const int32_t IRRADIANCE_SIZE = 32;
const int32_t PREFILTER_SIZE = 128;
// Level sizes are 128, 64, 32, 16 and 8.
const int32_t PREFILTER_LEVELS = 5;
const int32_t BRDF_SIZE = 512;
const uint32_t CLEAR_COLOR_DEPTH = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;

// A texture record of a rendered GL texture (no pixels, uploaded).
TEXTURE* MakeRendered(const std::string& name, int32_t size, uint32_t id, uint32_t target)
{
  // Wraps a GL texture that is already drawn. There is no image behind it, so uploaded is set at
  // once and GetGLTexture returns the id of the one record without an upload.
  TEXTURE* texture = new TEXTURE();
  texture->name = name;
  TEXTURE::FRAME frame;
  frame.width = (float)size;
  frame.height = (float)size;
  frame.channels = 3;
  frame.bitsPerPixel = 48;
  frame.glTexture = id;
  texture->frames.Add(frame);
  texture->frameCount = 1;
  texture->uploaded = true;
  texture->target = target;
  texture->kind = target == GL_TEXTURE_CUBE_MAP ? TEXTURE_KIND_CUBEMAP : TEXTURE_KIND_2D;
  return texture;
}

// Capture projection into the program GL uses; culling off (the cube is
// seen from inside).
void PrepareCubePass(PROGRAM* program, uint32_t source, uint32_t sourceTarget, const char* sampler)
{
  GRPGL::SetCulling(false, GL_BACK, GL_CCW);
  GRPGL::SetDepthTest(true);
  GRPGL::SetDepthFunc(GL_LEQUAL);
  // Stays in use after the return, because DrawFaces and the roughness setting write their
  // uniforms to the current program.
  program->Use();
  // Unit 0 has to match the unit the source is bound on below.
  program->SetInt(sampler, 0);
  GRPMATRIX projection;
  // A 90 degree angle with aspect 1 makes one view cover exactly one cube face, so six views meet
  // without gaps or overlap.
  projection.BuildPerspectiveMatrix(90.0f, 1.0f, 0.1f, 10.0f);
  PROGRAM::SetMatrixAt(program->GetUniformLocation("projection"), projection.m);
  GRPGL::BindTexture(0, sourceTarget, source);
}

// The six faces of a cube map's level, one capture view each.
void DrawFaces(PROGRAM* program, uint32_t cube, int32_t level)
{
  // Needs the program in use, the target framebuffer bound and the viewport set by the caller.
  const int32_t viewAt = program->GetUniformLocation("view");
  for (int face = 0; face < 6; face++)
  {
    // The views have to be in GL's face order, +X, -X, +Y, -Y, +Z, -Z, because the same index
    // picks the face attached below.
    PROGRAM::SetMatrixAt(viewAt, GRPGL_CUBE_FACE_VIEWS[face].m);
    GRPGL::AttachColorTexture(cube, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level);
    // Cleared after attaching, so that it reaches this face; the depth left by the previous face
    // could otherwise hide parts of this one.
    GRPGL::Clear(CLEAR_COLOR_DEPTH);
    DrawUnitCube();
  }
}

// The first frame as width x height RGB floats; empty (one log line) when
// the image cannot give them.
std::vector<float> SourcePixels(const IMAGE* image)
{
  // The first test that fails names the reason. The null test has to lead, since the others read
  // the image.
  const char* reason = nullptr;
  if (!image)
    reason = "no image";
  else if (!image->frames.size || !image->frames.data[0])
    reason = "the image has no frames";
  else if (!image->isfloat)
    reason = "the image has no float pixels";
  else if (image->channels != 3 && image->channels != 4)
    reason = "the image has neither 3 nor 4 channels";
  else if (image->width <= 0 || image->height <= 0)
    reason = "the image is empty";
  if (reason)
  {
    KLOGSINK::Log("MOPRA::TEXTURECACHE::CreateEnvironment", 3, "\"%s\": %s", image ? image->name.c_str() : "",
                  reason);
    return {};
  }
  // Widened before multiplying, so that a large picture does not overflow 32 bits.
  const size_t count = (size_t)image->width * (size_t)image->height;
  const float* pixels = (const float*)image->frames.data[0];
  // A fourth channel is dropped. With 4 channels, pixel 2 is read from floats 8 to 10 and written
  // to 6 to 8.
  std::vector<float> rgb(count * 3);
  for (size_t i = 0; i < count; i++)
    for (size_t c = 0; c < 3; c++)
      rgb[i * 3 + c] = pixels[i * (size_t)image->channels + c];
  return rgb;
}
} // namespace

TEXTURE* TEXTURECACHE::CreateEnvironmentCube(IMAGE* image, uint32_t framebuffer)
{
  const std::vector<float> pixels = SourcePixels(image);
  // An empty result means the image was refused, as accepted ones have at least one pixel.
  if (pixels.empty())
    return nullptr;
  const uint32_t source = GRPGL::CreateTextureRGB16F(image->width, image->height, pixels.data());
  const uint32_t cube = GRPGL::CreateCubeMapRGB16F(ENVIRONMENT_SIZE, ENVIRONMENT_SIZE, false);
  PROGRAM* program = ENVIRONMENTPROGRAMS::Get("equirectangulartocubemap");
  PrepareCubePass(program, source, GL_TEXTURE_2D, "equirectangularMap");
  GRPGL::PushViewport(0, 0, ENVIRONMENT_SIZE, ENVIRONMENT_SIZE);
  // Made before the bind below, so that Restore can bring back the framebuffer the caller had
  // bound.
  const GRPKEPTFRAMEBUFFER bound;
  GRPGL::BindFramebuffer(framebuffer);
  DrawFaces(program, cube, 0);
  bound.Restore();
  GRPGL::PopViewport();
  // The source stays for the process, as the cube map's origin.
  TEXTURE* environment = MakeRendered(image->name, ENVIRONMENT_SIZE, cube, GL_TEXTURE_CUBE_MAP);
  // The cache owns the record from here; an older one of the same name is kept, as materials may
  // point to it.
  AddTexture(environment);
  return environment;
}

MATERIAL* TEXTURECACHE::CreateEnvironment(IMAGE* image)
{
  // Tested before a GL object is made. It also ensures that the cube below is not null, which the
  // irradiance and prefilter passes rely on.
  if (SourcePixels(image).empty())
    return nullptr;
  const GRPKEPTFRAMEBUFFER bound;
  const uint32_t framebuffer = GRPGL::GenFramebuffer();
  GRPGL::BindFramebuffer(framebuffer);
  // One framebuffer and one depth buffer serve the passes below. The environment cube is drawn
  // first, while the storage still has its 512 x 512 size; the later passes set the storage to
  // their own sizes.
  const uint32_t renderbuffer = GRPGL::CreateDepthStencilBuffer(ENVIRONMENT_SIZE, ENVIRONMENT_SIZE);
  TEXTURE* environment = CreateEnvironmentCube(image, framebuffer);
  TEXTURE* irradiance = CreateIrradianceMap(environment, framebuffer, renderbuffer);
  TEXTURE* prefilter = CreatePrefilterMap(environment, framebuffer, renderbuffer);
  TEXTURE* brdf = CreateBrdfLookup(framebuffer, renderbuffer);
  // A material already known by the image's name is reused, and its four environment slots are
  // overwritten.
  MATERIAL* material = GetMaterial(image->name);
  material->SetTexture(MATERIAL_SLOT_ENVIRONMENT, environment);
  material->SetTexture(MATERIAL_SLOT_IRRADIANCE, irradiance);
  material->SetTexture(MATERIAL_SLOT_PREFILTER, prefilter);
  material->SetTexture(MATERIAL_SLOT_BRDF, brdf);
  // Restored before the deletion, because deleting a bound framebuffer makes GL fall back to the
  // default one.
  bound.Restore();
  GRPGL::DeleteFramebuffer(framebuffer);
  GRPGL::DeleteRenderbuffer(renderbuffer);
  return material;
}

MATERIAL* TEXTURECACHE::CreateEnvironmentFromFile(const std::string& name)
{
  return CreateEnvironment(GetImage(name));
}

MATERIAL* TEXTURECACHE::GetEnvironment(const std::string& name)
{
  // A known material ends the call without rendering, whereas CreateEnvironmentFromFile renders
  // the maps anew each time.
  if (MATERIAL* found = FindMaterial(name))
    return found;
  return CreateEnvironment(GetImage(name));
}

// The environment must not be null, and the renderbuffer should already be the framebuffer's depth
// attachment, since this pass just resizes it.
TEXTURE* TEXTURECACHE::CreateIrradianceMap(TEXTURE* environment, uint32_t framebuffer, uint32_t renderbuffer)
{
  PROGRAM* program = ENVIRONMENTPROGRAMS::Get("irradiance_convolution");
  const uint32_t cube = GRPGL::CreateCubeMapRGB16F(IRRADIANCE_SIZE, IRRADIANCE_SIZE, true);
  const GRPKEPTFRAMEBUFFER bound;
  GRPGL::BindFramebuffer(framebuffer);
  GRPGL::BindRenderbuffer(renderbuffer);
  GRPGL::SetRenderbufferStorage(IRRADIANCE_SIZE, IRRADIANCE_SIZE);
  PrepareCubePass(program, environment->GetGLTexture(), GL_TEXTURE_CUBE_MAP, "environmentMap");
  GRPGL::PushViewport(0, 0, IRRADIANCE_SIZE, IRRADIANCE_SIZE);
  for (int32_t level = 0; level <= 5; level++)
    DrawFaces(program, cube, level);
  bound.Restore();
  // The name is derived from the environment's, so "sky" gives "sky_irradiance" and pictures with
  // different names do not replace each other's maps.
  TEXTURE* made = MakeRendered(environment->name + "_irradiance", IRRADIANCE_SIZE, cube, GL_TEXTURE_CUBE_MAP);
  AddTexture(made);
  GRPGL::PopViewport();
  return made;
}

TEXTURE* TEXTURECACHE::CreatePrefilterMap(TEXTURE* environment, uint32_t framebuffer, uint32_t renderbuffer)
{
  PROGRAM* program = ENVIRONMENTPROGRAMS::Get("prefilter");
  const uint32_t cube = GRPGL::CreateCubeMapRGB16F(PREFILTER_SIZE, PREFILTER_SIZE, true);
  PrepareCubePass(program, environment->GetGLTexture(), GL_TEXTURE_CUBE_MAP, "environmentMap");
  const GRPKEPTFRAMEBUFFER bound;
  GRPGL::BindFramebuffer(framebuffer);
  const int32_t roughnessAt = program->GetUniformLocation("roughness");
  for (int32_t level = 0; level < PREFILTER_LEVELS; level++)
  {
    // Storage, viewport and roughness change together with the level: level 3 is drawn at 128 >> 3
    // = 16 pixels with roughness 3 / 4 = 0.75.
    const int32_t size = PREFILTER_SIZE >> level;
    GRPGL::BindRenderbuffer(renderbuffer);
    GRPGL::SetRenderbufferStorage(size, size);
    GRPGL::PushViewport(0, 0, (uint32_t)size, (uint32_t)size);
    PROGRAM::SetFloatAt(roughnessAt, (float)level / (float)(PREFILTER_LEVELS - 1));
    DrawFaces(program, cube, level);
    // Popped within the loop, so that each level's push is matched and the caller's viewport is
    // back at the end.
    GRPGL::PopViewport();
  }
  bound.Restore();
  TEXTURE* made = MakeRendered(environment->name + "_prefilter", PREFILTER_SIZE, cube, GL_TEXTURE_CUBE_MAP);
  AddTexture(made);
  return made;
}

TEXTURE* TEXTURECACHE::CreateBrdfLookup(uint32_t framebuffer, uint32_t renderbuffer)
{
  // The table does not depend on the picture, so a second environment takes the stored one and
  // leaves the framebuffer and renderbuffer untouched.
  if (TEXTURE* found = FindTexture("brdf"))
    return found;
  PROGRAM* program = ENVIRONMENTPROGRAMS::Get("brdf");
  program->Use();
  // Null pixels reserve the storage; the quad drawn below fills it.
  const uint32_t table = GRPGL::CreateTextureRG16F(BRDF_SIZE, BRDF_SIZE, nullptr);
  const GRPKEPTFRAMEBUFFER bound;
  GRPGL::BindFramebuffer(framebuffer);
  GRPGL::BindRenderbuffer(renderbuffer);
  GRPGL::SetRenderbufferStorage(BRDF_SIZE, BRDF_SIZE);
  GRPGL::AttachColorTexture(table, GL_TEXTURE_2D, 0);
  GRPGL::PushViewport(0, 0, BRDF_SIZE, BRDF_SIZE);
  GRPGL::Clear(CLEAR_COLOR_DEPTH);
  DrawScreenQuad();
  bound.Restore();
  TEXTURE* made = MakeRendered("brdf", BRDF_SIZE, table, GL_TEXTURE_2D);
  AddTexture(made);
  GRPGL::PopViewport();
  return made;
}

// Unlike CreateBrdfLookup it makes and deletes its own framebuffer and depth buffer. The record is
// not added to the cache, so it is the caller's to delete.
TEXTURE* TEXTURECACHE::CreateBrdfTexture(int32_t width, int32_t height, PROGRAM* program)
{
  // Tested before a GL object is made, so a refused call leaves nothing to release.
  if (!program || width <= 0 || height <= 0)
    return nullptr;
  const GRPKEPTFRAMEBUFFER bound;
  const uint32_t framebuffer = GRPGL::GenFramebuffer();
  GRPGL::BindFramebuffer(framebuffer);
  const uint32_t renderbuffer = GRPGL::CreateDepthStencilBuffer(width, height);
  program->Use();
  const uint32_t table = GRPGL::CreateTextureRGB16F(width, height, nullptr);
  GRPGL::AttachColorTexture(table, GL_TEXTURE_2D, 0);
  GRPGL::PushViewport(0, 0, (uint32_t)width, (uint32_t)height);
  GRPGL::Clear(CLEAR_COLOR_DEPTH);
  DrawScreenQuad();
  bound.Restore();
  TEXTURE* made = MakeRendered("brdf", width, table, GL_TEXTURE_2D);
  // MakeRendered takes one size for both sides: a 256 x 128 table is recorded as 256 x 256 until
  // the height is set here.
  made->frames.data[0].height = (float)height;
  GRPGL::DeleteFramebuffer(framebuffer);
  GRPGL::DeleteRenderbuffer(renderbuffer);
  GRPGL::PopViewport();
  return made;
}
} // namespace MOPRA
