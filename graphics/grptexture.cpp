/*
 * Keeps a texture twice: as pixel frames in memory and as GL textures made from them on demand.
 * The create and load methods fill the frames and mark the GL side stale; binding, or asking for a
 * GL name, uploads when that mark is set. A 2D texture gets one GL name per frame, a cube a single
 * name with six faces. The frame time then picks which name is bound, so animation works on the
 * uploaded names, not on the frames in memory.
 */
#include "graphics/grptexture.h"

#include <cmath>   // std::trunc, std::isfinite
#include <cstring> // memcpy
#include <new>     // std::nothrow

#include "graphics/grpgl.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "images/grpimage.h"
#include "images/grpimagemanager.h"
#include "platform/pathmanager.h"

//----------------------------------------------------------------- helpers

namespace
{
const int CUBE_FACES = 6;
// Largest frame a texture keeps (bytes).
const uint64_t MAXIMUM_FRAME_BYTES = 1ull << 31;

// GL pixel format of 8-bit channels, chosen by the bytes a pixel has.
GLenum FormatForBytes(int32_t bytes)
{
  switch (bytes)
  {
  case 1: return GL_RED;
  case 2: return GL_RG;
  case 3: return GL_RGB;
  case 4: return GL_RGBA;
  // 0 stands for no format: the cube upload refuses such pixels instead of handing GL a wrong
  // layout.
  default: return 0;
  }
}

// Integer part (toward zero) of a frame time, safe for any float.
int64_t IntegerPart(float time)
{
  if (!std::isfinite(time))
    return 0;
  // Converting a float outside the target's range is undefined, so both ends are clamped first.
  // 2147483647.0f is really 2^31; the next float below it, 2147483520, converts exactly.
  if (time >= 2147483647.0f)
    return 2147483647;
  if (time <= -2147483648.0f)
    return -2147483647 - 1;
  return (int64_t)std::trunc(time);
}
} // namespace

GRPTEXTURE::GRPTEXTURE()
{
  SetSubjectType(GRPTEXTURE_SUBJECT_TYPE);
}

GRPTEXTURE::~GRPTEXTURE()
{
  GRPMATERIAL::TextureGone(this);
  // The material side holds a plain pointer to the texture bound last; left in place, it would
  // dangle once this object is gone.
  if (GRPMATERIAL::GetCurrentBinding() == this)
    GRPMATERIAL::SetCurrentBinding(nullptr);
  FreeFrames();
  ReleaseGLTextures();
}

void GRPTEXTURE::Renamed()
{
  GRPMATERIALLIBRARY::Renamed(this);
}

bool GRPTEXTURE::SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
                                  double base)
{
  return true;
}

// Bytes of one frame, or 0 for sizes that are not positive or exceed the limit, which callers take
// as a refusal. With each side at most 2^31 the product of the sides fits 64 bits, and the
// division tests the last factor without overflowing. At 4 bytes a pixel, 32768 x 16384 is exactly
// 2^31 and passes, while 32768 x 32768 gives 0.
uint64_t GRPTEXTURE::PixelBytes(int64_t w, int64_t h, int64_t bytes)
{
  if (w <= 0 || h <= 0 || bytes <= 0)
    return 0;
  if (w > (int64_t)MAXIMUM_FRAME_BYTES || h > (int64_t)MAXIMUM_FRAME_BYTES || bytes > 16)
    return 0;
  uint64_t size = (uint64_t)w * (uint64_t)h;
  if (size > MAXIMUM_FRAME_BYTES / (uint64_t)bytes)
    return 0;
  return size * (uint64_t)bytes;
}

// Leaves frameSize as it was, so that value means something only while frames is set.
void GRPTEXTURE::FreeFrames()
{
  for (int32_t i = 0; frames && i < frameCount; i++)
    delete[] frames[i];
  delete[] frames;
  frames = nullptr;
  frameCount = 0;
  refused = false;
}

// Replaces the old frames even when it then fails. The new ones are zeroed, so pixels nobody
// copies in read as 0. The refused flag marks a failed memory allocation, not a bad count or size.
bool GRPTEXTURE::AllocateFrames(int32_t count, uint64_t frameBytes)
{
  FreeFrames();
  if (count <= 0 || frameBytes == 0 || frameBytes > MAXIMUM_FRAME_BYTES)
    return false;
  frames = new (std::nothrow) uint8_t*[(size_t)count]();
  refused = !frames;
  if (refused)
    return false;
  // Set before the loop so that a failure halfway lets FreeFrames release the frames already made;
  // the entries not reached are null, which delete[] accepts.
  frameCount = count;
  for (int32_t i = 0; i < count; i++)
  {
    frames[i] = new (std::nothrow) uint8_t[(size_t)frameBytes]();
    if (!frames[i])
    {
      FreeFrames();
      // Has to follow FreeFrames, which clears the flag.
      refused = true;
      return false;
    }
  }
  frameSize = frameBytes;
  return true;
}

uint8_t* GRPTEXTURE::GetFramePixels(int32_t index) const
{
  return (frames && index >= 0 && index < frameCount) ? frames[index] : nullptr;
}

//----------------------------------------------------------------- pixels

bool GRPTEXTURE::Create(const void* pixels, uint64_t size, int32_t w, int32_t h, int32_t bytes, int32_t bits,
                        unsigned type)
{
  layerType = type;
  uploaded = false;
  floatPixels = false;
  width = (float)w;
  height = (float)h;
  bytesPerPixel = bytes;
  bitsPerPixel = bits;
  // With size 0 the caller leaves it to the dimensions: 64 x 32 at 4 bytes copies 8192 bytes. A
  // smaller size copies just that much and the rest of the frame stays zero.
  uint64_t needed = PixelBytes(w, h, bytes);
  if (!size)
    size = needed;
  // The frame is never smaller than its pixels need, whatever size says.
  if (!AllocateFrames(1, size > needed ? size : needed))
    return false;
  if (pixels)
    memcpy(frames[0], pixels, (size_t)size);
  return true;
}

bool GRPTEXTURE::CreateCube(int32_t w, int32_t h, int32_t bytes, int32_t bitsPerByte, unsigned type)
{
  cube = true;
  layerType = type;
  uploaded = false;
  floatPixels = false;
  width = (float)w;
  height = (float)h;
  bytesPerPixel = bytes;
  bitsPerPixel = bytes * bitsPerByte;
  return AllocateFrames(CUBE_FACES, PixelBytes(w, h, bytes));
}

bool GRPTEXTURE::CreateFromImage(GRPIMAGE* image, unsigned type)
{
  FreeFrames();
  if (!image)
    return false;
  width = (float)image->GetWidth();
  height = (float)image->GetHeight();
  layerType = type;
  // An image whose buffers do not hold its pixels gives no frames.
  uint64_t size = image->GetFrameBytes();
  if (size == 0 || size < PixelBytes(image->GetWidth(), image->GetHeight(), image->GetBytesPerPixel()))
    return false;
  floatPixels = image->IsFloat();
  // Float pixels upload as RGB: three floats a pixel at least.
  if (floatPixels && (image->GetBytesPerPixel() < 3 || image->GetBufferCount() < 1))
    return false;
  uploaded = false;
  // A float image gives a single frame; other images give one per image frame, which become the
  // steps of the animation.
  int32_t count = floatPixels ? 1 : image->GetFrameCount();
  if (!AllocateFrames(count, size))
    return false;
  for (int32_t i = 0; i < count; i++)
  {
    // Frames the image has no buffer for stay zero.
    const uint8_t* source = image->GetFrame(i);
    if (source)
      memcpy(frames[i], source, (size_t)size);
  }
  bytesPerPixel = image->GetBytesPerPixel();
  bitsPerPixel = image->GetBitsPerPixel();
  format = image->GetTextureValue();
  return true;
}

bool GRPTEXTURE::LoadFromBase64(const std::string& text)
{
  GRPIMAGE image;
  if (!image.LoadFromBase64(text))
    return false;
  // Released only after the text has decoded, so a text that cannot be read leaves the present
  // texture as it was. The frames are copies, so the local image may go at the end.
  ReleaseGLTextures();
  return CreateFromImage(&image, layerType);
}

void GRPTEXTURE::TakeSizeFrom(GRPIMAGE* image)
{
  width = (float)image->GetWidth();
  height = (float)image->GetHeight();
  bytesPerPixel = image->GetBytesPerPixel();
  bitsPerPixel = image->GetBitsPerPixel();
  format = image->GetTextureValue();
  floatPixels = false;
}

// Faces have to come in order from 0, because face 0 throws away the old frames and allocates all
// six. The caller keeps the image.
bool GRPTEXTURE::CopyFaceFromImage(int face, GRPIMAGE* image)
{
  if (image->IsFloat())
    return false;
  uint64_t size = PixelBytes(image->GetWidth(), image->GetHeight(), image->GetBytesPerPixel());
  if (!size || image->GetFrameBytes() < size)
    return false;
  // The first face sets the frame size; a face of another size is refused.
  if (face == 0 && !AllocateFrames(CUBE_FACES, size))
    return false;
  if (!frames || frameSize != size)
    return false;
  TakeSizeFrom(image);
  const uint8_t* source = image->GetFrame(0);
  if (source)
    memcpy(frames[face], source, (size_t)size);
  return true;
}

bool GRPTEXTURE::CreateCubeFromImage(GRPIMAGE* image, unsigned type)
{
  if (!image || image->IsFloat())
    return false;
  uint64_t size = PixelBytes(image->GetWidth(), image->GetHeight(), image->GetBytesPerPixel());
  if (!size || image->GetFrameBytes() < size || !AllocateFrames(CUBE_FACES, size))
    return false;
  TakeSizeFrom(image);
  layerType = type;
  // Image frame n becomes cube face n; a face without a buffer stays zero.
  for (int face = 0; face < CUBE_FACES; face++)
  {
    const uint8_t* source = image->GetFrame(face);
    if (source)
      memcpy(frames[face], source, (size_t)size);
  }
  uploaded = false;
  return true;
}

bool GRPTEXTURE::LoadCubeFromGraphicsFolder(const char* const fileNames[6], unsigned type)
{
  const char16_t* graphics = PATHMANAGER::GetInstance()->GetPath(u"graphics");
  GRPSTRING folder(graphics ? graphics : u"");
  const char16_t* paths[CUBE_FACES];
  // These strings own the characters the path pointers refer to, so they have to live until the
  // files are loaded.
  GRPSTRING full[CUBE_FACES];
  for (int face = 0; face < CUBE_FACES; face++)
  {
    full[face].Set(folder);
    full[face].Add(fileNames[face]);
    paths[face] = full[face].Get();
  }
  layerType = type;
  return LoadCubeFromFiles(paths);
}

// Files come in GL's face order: +X, -X, +Y, -Y, +Z, -Z. A missing or unfitting file stops the
// load; the faces copied before it stay in the frames, but the texture is not marked as a cube or
// for a new upload by this call.
bool GRPTEXTURE::LoadCubeFromFiles(const char16_t* const paths[6])
{
  for (int face = 0; face < CUBE_FACES; face++)
  {
    GRPIMAGE* image = paths[face] ? GRPIMAGEMANAGER::GetInstance()->CreateImage(paths[face]) : nullptr;
    if (!image)
      return false;
    bool copied = CopyFaceFromImage(face, image);
    // The copy is done, and the image belongs to this loop, also when the face was refused.
    delete image;
    if (!copied)
      return false;
  }
  cube = true;
  floatPixels = false;
  uploaded = false;
  return true;
}

//----------------------------------------------------------------- GL side

void GRPTEXTURE::ReleaseGLTextures()
{
  for (uint32_t i = 0; i < names.size; i++)
    if (names.data[i] && names.data[i] != GRPTEXTURE_NONAME)
      GRPGL::DeleteTexture(names.data[i]);
  names.size = 0;
  uploaded = false;
}

void GRPTEXTURE::DeleteGLTextures()
{
  // Through the GL layer, which counts and unbinds; the list is emptied so
  // that no name is deleted twice.
  ReleaseGLTextures();
}

uint32_t GRPTEXTURE::CurrentName() const
{
  if (!names.size)
    return GRPTEXTURE_NONAME;
  // The remainder keeps the index inside the list whatever the frame says: frame 5.7 with 4 names
  // gives 5 % 4 = 1.
  uint32_t index = (uint32_t)(uint64_t)IntegerPart(currentFrame) % names.size;
  return names.data[index];
}

bool GRPTEXTURE::Bind(unsigned unit)
{
  GRPGL::SetUnpackAlignment(bytesPerPixel == 4 ? 4 : 1);
  // Uploading on the unit being bound leaves the other units alone: a
  // material's earlier layers keep their bindings.
  // A unit the context lacks binds nothing, so the upload goes through unit 0:
  // otherwise the pixels would land in whatever texture is bound there.
  if (!uploaded)
    UploadOn(unit < GRPGL::GetUnitCount() ? unit : 0);
  // Read after the upload, since uploading deletes the old names and makes new ones.
  uint32_t name = CurrentName();
  // Without a GL texture there is nothing to bind (GL would refuse the name).
  if (name != GRPTEXTURE_NONAME)
    GRPGL::BindTexture(unit, cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, name);
  return true;
}

// An upload from here goes through unit 0 and replaces the binding that unit had.
uint32_t GRPTEXTURE::GetGLTexture()
{
  if (!uploaded)
    Upload();
  return CurrentName();
}

// Hands out the texture's own list, not a copy: a release or a new upload changes it under the
// caller.
KVECTOR<unsigned int>* GRPTEXTURE::GetGLTextures()
{
  if (!uploaded)
    Upload();
  return &names;
}

bool GRPTEXTURE::Upload()
{
  return UploadOn(0);
}

bool GRPTEXTURE::UploadOn(unsigned unit)
{
  // GL takes rows to start at multiples of the alignment. Five RGB pixels make a row of 15 bytes;
  // at alignment 4 GL would skip one byte after each row and read beyond the frame. Rows of 4-byte
  // pixels fit either way.
  GRPGL::SetUnpackAlignment(bytesPerPixel == 4 ? 4 : 1);
  return cube ? UploadCube(unit) : Upload2D(unit);
}

bool GRPTEXTURE::UploadCubeFace(int face, const uint8_t* pixels)
{
  if (layerType == GRPMATERIAL_LAYER_ENVIRONMENT || face < 0 || face >= CUBE_FACES)
    return false;
  GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
  GLsizei w = (GLsizei)width, h = (GLsizei)height;
  if (layerType == GRPMATERIAL_LAYER_DEPTH)
  {
    // A depth face gets storage without contents, to be filled by rendering; its frame in memory
    // is not read.
    glTexImage2D(target, 0, GL_DEPTH_COMPONENT, w, h, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    return true;
  }
  // The format follows the bytes a pixel has, so a face is never read past its end.
  GLenum pixelFormat = FormatForBytes(bytesPerPixel);
  if (!pixelFormat || (pixels && (uint64_t)PixelBytes(w, h, bytesPerPixel) > frameSize))
    return false;
  glTexImage2D(target, 0, pixelFormat, w, h, 0, pixelFormat, GL_UNSIGNED_BYTE, pixels);
  return true;
}

bool GRPTEXTURE::UploadCube(unsigned unit)
{
  ReleaseGLTextures();
  uint32_t name = GRPGL::GenTexture();
  if (!name)
    return false;
  names.Add(name);
  GRPGL::BindTexture(unit, GL_TEXTURE_CUBE_MAP, name);
  for (int face = 0; face < CUBE_FACES; face++)
    UploadCubeFace(face, GetFramePixels(face));
  // Only level 0 is uploaded, and GL's default minifying filter wants mipmaps: without this the
  // texture would be incomplete. Clamping keeps the filter from blending in the opposite edge of a
  // face.
  GRPGL::SetTexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  GRPGL::SetTexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  GRPGL::SetTexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  GRPGL::SetTexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  uploaded = true;
  return true;
}

bool GRPTEXTURE::Upload2D(unsigned unit)
{
  // Checked before the release, so a texture without frames keeps the GL names it has.
  if (!frames || frameCount <= 0)
    return false;
  // Also clears away names from an earlier upload that stopped halfway, which left the texture
  // marked as not uploaded.
  ReleaseGLTextures();
  int32_t w = (int32_t)width, h = (int32_t)height;
  for (int32_t i = 0; i < frameCount; i++)
  {
    uint32_t name = GRPGL::GenTexture();
    if (!name)
      return false;
    names.Add(name);
    GRPGL::BindTexture(unit, GL_TEXTURE_2D, name);
    if (layerType == GRPMATERIAL_LAYER_ENVIRONMENT)
      return false;
    if (layerType == GRPMATERIAL_LAYER_DEPTH)
      GRPGL::UploadDepthTexture(w, h);
    else if (floatPixels)
    {
      // The float upload reads three floats, 12 bytes, per pixel: 256 x 256 needs a frame of
      // 786432 bytes.
      if (PixelBytes(w, h, 3 * sizeof(float)) > frameSize)
        return false;
      GRPGL::UploadTextureRGB16F(w, h, (const float*)frames[i]);
    }
    else
    {
      if (PixelBytes(w, h, bytesPerPixel) > frameSize)
        return false;
      GRPGL::SetTextureFilter(linearFilter);
      // Format by the bytes a pixel has: the frame holds w x h x bytes.
      GRPGL::UploadTexture(GL_TEXTURE_2D, w, h, 8 * bytesPerPixel, frames[i]);
    }
  }
  uploaded = true;
  return true;
}

//----------------------------------------------------------------- frame animation

void GRPTEXTURE::SetFrame(float time)
{
  uint32_t n = names.size;
  if (n <= 1)
    return;
  if (loop)
  {
    requestedTime = time;
    // Wraps around: time 9.6 with 4 names shows frame 9 % 4 = 1.
    currentFrame = (float)((uint32_t)(uint64_t)IntegerPart(time) % n);
    return;
  }
  float last = (float)(n - 1);
  // Already resting on the last frame: the end was reported by the call that reached it, so the
  // flag is withdrawn. With 4 names, time 3.2 sets it and a following 3.5 clears it, so
  // ConsumeFinished has to be asked between the two. An earlier time passes this test and plays on
  // from there.
  if (currentFrame >= last && time >= last)
  {
    finished = false;
    return;
  }
  requestedTime = time;
  currentFrame = (float)IntegerPart(time);
  if (currentFrame >= last)
  {
    currentFrame = last;
    if (!finished)
      finished = true;
  }
}

// True once per arrival at the last frame, since asking clears the flag; looping textures and
// single frames report no end.
bool GRPTEXTURE::ConsumeFinished()
{
  if (loop || names.size <= 1 || !finished)
    return false;
  finished = false;
  return true;
}
