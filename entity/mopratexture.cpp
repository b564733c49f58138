/*
 * Connects decoded images to GL textures. The loaders take an image from the image cache or decode
 * one, link it and mark the upload as due; the GL work waits until Bind, GetGLTexture or Upload is
 * called. The upload adds one record per GL texture, and GetGLTexture picks among the records by
 * the frame value. Records point into the image's pixels, so the image has to outlive their use.
 */
#include "entity/mopratexture.h"

#include <GL/glew.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib> // strtol
#include <memory>

#include "entity/mopracolor.h"
#include "entity/mopratexturecache.h"
#include "foundation/klogsink.h"
#include "graphics/grpgl.h"
#include "images/mopraimage.h"
#include "images/mopraimagecache.h"

namespace MOPRA
{
namespace
{
const char SPRITE[] = "sprite(";
const char RGBA[] = "rgba(";
const int32_t COLOR_SIDE = 512;

bool StartsWith(const std::string& text, const char* prefix)
{
  // A text shorter than the prefix is compared at its own length and so does not match.
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// A field read as std::stoi reads it (leading blanks, text after the digits
// ignored); false where it would throw. An absent field reads 0.
bool ReadField(const std::vector<std::string>& fields, size_t index, int32_t& value)
{
  value = 0;
  if (index >= fields.size())
    return true;
  const char* start = fields[index].c_str();
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  long number = std::strtol(start, &end, 10);
  // Where long has 64 bits, 3000000000 parses without ERANGE and is caught by the int32_t limits;
  // where it has 32, ERANGE catches it.
  if (end == start || errno == ERANGE || number < INT32_MIN || number > INT32_MAX)
    return false;
  value = (int32_t)number;
  return true;
}

std::vector<std::string> Split(const std::string& text)
{
  // Starts with one field, so an empty text gives one empty field and "a,,b" gives three. An empty
  // field is not an absent one: ReadField refuses the first and reads the second as 0.
  std::vector<std::string> fields(1);
  for (char c : text)
    if (c == ',')
      fields.emplace_back();
    else
      fields.back() += c;
  return fields;
}

// The picture of a sprite name, cut into cells; null for a malformed name.
IMAGE* LoadSprite(const std::string& text)
{
  size_t open = text.find('(');
  size_t close = text.find(')');
  if (open == std::string::npos || close == std::string::npos || close < open)
  {
    KLOGSINK::Log("MOPRA::TEXTURE::LoadFromName", 4, "\"%s\": no bracketed field list",
                  text.c_str());
    return nullptr;
  }
  std::vector<std::string> fields = Split(text.substr(open + 1, close - open - 1));
  int32_t numbers[6];
  // Field 0 is the path, so number i comes from field i + 1. "sprite(a.png,4,2)" gives 4, 2, 0, 0,
  // 0, 0; "sprite(a.png,4,)" fails at field 2.
  for (size_t i = 0; i < 6; i++)
    if (!ReadField(fields, i + 1, numbers[i]))
    {
      KLOGSINK::Log("MOPRA::TEXTURE::LoadFromName", 4, "\"%s\": field %d is not an integer",
                    text.c_str(), (int)i + 1);
      return nullptr;
    }
  std::string path = TEXTURECACHE::GetGraphicsRoot() + fields[0];
  // Refused memory (std::bad_alloc) takes the image with it.
  std::unique_ptr<IMAGE> image(IMAGE::Create(path));
  if (!image)
    return nullptr;
  image->CutSprites(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
  image->name = path;
  return image.release();
}

// A sheet decoded again replaces its path's entry; the texture cache keeps
// the one pushed out.
void AddToImageCache(IMAGE* image)
{
  IMAGECACHE* cache = IMAGECACHE::GetInstance();
  // Looked up before Add replaces the entry, while the old image can still be reached; textures
  // may hold pointers to it.
  IMAGE* previous = cache->Find(image->name);
  if (previous && previous != image)
    TEXTURECACHE::GetInstance()->KeepImage(previous);
  cache->Add(image);
}

// The X pair comes negative side first, unlike GL's own numbering, so
// GL_TEXTURE_CUBE_MAP_POSITIVE_X + face would swap these two faces.
const uint32_t CUBE_FACES[6] = {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
                                GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
} // namespace

//----------------------------------------------------------------------------
// Loading
//----------------------------------------------------------------------------

bool TEXTURE::LoadFromName(const std::string& text, int32_t kind)
{
  IMAGECACHE* cache = IMAGECACHE::GetInstance();
  if (IMAGE* cached = cache->Find(text))
    return SetImage(cached, kind);
  // Held here until the image cache holds it (std::bad_alloc included).
  std::unique_ptr<IMAGE> loaded;
  const bool sprite = StartsWith(text, SPRITE);
  if (sprite)
    loaded.reset(LoadSprite(text));
  else if (StartsWith(text, RGBA))
  {
    COLOR color = COLOR().FromText(text);
    loaded.reset(IMAGE::CreateFromColor(color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha(),
                                        COLOR_SIDE, COLOR_SIDE));
  }
  else
    loaded.reset(IMAGE::Create(TEXTURECACHE::GetGraphicsRoot() + text));
  if (!loaded)
    return false;
  // A sheet keeps the path LoadSprite named it by; other pictures get the text itself, the key
  // searched at the top.
  if (!sprite)
    loaded->name = text;
  AddToImageCache(loaded.get());
  return SetImage(loaded.release(), kind);
}

// Links the image and marks the upload as due, without a GL call. A null source is accepted and
// leaves a texture without frames. Six frames count as one cube, so 6 images give a frameCount of
// 1 and 5 give 0.
bool TEXTURE::SetImage(IMAGE* source, int32_t kind)
{
  image = source;
  uploaded = false;
  target = GL_TEXTURE_2D;
  name = source ? source->file : std::string();
  this->kind = kind;
  int32_t count = source ? source->framecount : 0;
  if (kind == TEXTURE_KIND_2D)
    frameCount = count;
  else if (kind == TEXTURE_KIND_CUBEMAP)
  {
    frameCount = count / 6;
    target = GL_TEXTURE_CUBE_MAP;
  }
  return true;
}

bool TEXTURE::LoadFromFiles(const std::vector<std::string>& files, int32_t kind)
{
  image = IMAGE::CreateEmpty();
  image->name = name;
  image->framecount = 0;
  // From here the texture cache owns the image, also if a later step throws.
  TEXTURECACHE::GetInstance()->AddImage(image);
  for (const std::string& file : files)
  {
    IMAGE* part = IMAGE::Create(TEXTURECACHE::GetGraphicsRoot() + file);
    if (part && part->frames.size)
      image->AddFrames(*part);
    // The part belongs to this loop and goes whether or not its frames were taken; deleting null
    // does nothing.
    delete part;
  }
  uploaded = false;
  if (kind == TEXTURE_KIND_2D)
  {
    frameCount = image->framecount;
    this->kind = kind;
    target = GL_TEXTURE_2D;
  }
  else if (kind == TEXTURE_KIND_CUBEMAP)
  {
    // The frame list keeps every face; the cube upload checks there are six.
    frameCount = image->framecount / 6;
    this->kind = kind;
    target = GL_TEXTURE_CUBE_MAP;
  }
  return true;
}

bool TEXTURE::LoadFromFile(const std::string& text, const std::vector<std::string>& lines,
                           int32_t kind)
{
  IMAGECACHE* cache = IMAGECACHE::GetInstance();
  if (IMAGE* cached = cache->Find(text))
    return SetImage(cached, kind);
  // A picture decoded before (by a load whose texture was then refused its
  // place) is taken again, not decoded over it.
  const std::string key = TEXTURECACHE::GetGraphicsRoot() + text;
  if (IMAGE* decodedBefore = cache->Find(key))
    return SetImage(decodedBefore, kind);
  IMAGE* decoded = IMAGE::CreateFromBase64Lines(lines, key);
  if (!decoded)
    return false;
  // Has to be set before SetImage, which takes the texture's name from it.
  decoded->file = text;
  return SetImage(decoded, kind);
}

//----------------------------------------------------------------------------
// GL
//----------------------------------------------------------------------------

uint32_t TEXTURE::GetGLTexture()
{
  if (!uploaded)
    Upload();
  if (!frames.size)
    return 0;
  // The fraction is cut off and the index wraps: with 4 frames, 5.7 gives 5 % 4 = 1. A negative
  // frame becomes a large unsigned number first, so the index still stays within the records.
  return frames.data[(uint32_t)(int32_t)frameValue % frames.size].glTexture;
}

bool TEXTURE::Upload(uint32_t unit)
{
  // Without an image there is nothing to send, so the texture counts as uploaded and later calls
  // skip this.
  if (!image)
  {
    uploaded = true;
    return true;
  }
  if (kind == TEXTURE_KIND_2D)
    return UploadFrames(unit);
  if (kind == TEXTURE_KIND_CUBEMAP)
    return UploadCube(unit);
  return false;
}

// The index has to be below the image's frame count. The record borrows the pixel pointer and
// takes the size of the whole image.
TEXTURE::FRAME TEXTURE::AddRecord(uint32_t index, uint32_t id)
{
  FRAME record;
  record.width = (float)image->width;
  record.height = (float)image->height;
  record.channels = image->channels;
  record.bitsPerPixel = image->bitsperpixel;
  record.pixels = image->frames.data[index];
  record.glTexture = id;
  frames.Add(record);
  return record;
}

bool TEXTURE::UploadFrames(uint32_t unit)
{
  // Starts behind the records already made: if frame 2 got no GL texture, the next call goes on at
  // frame 2 and keeps 0 and 1.
  for (uint32_t i = frames.size; i < image->frames.size; i++)
  {
    uint32_t id = GRPGL::GenTexture();
    if (!id || image->width == 0)
      return false;
    FRAME record = AddRecord(i, id);
    GRPGL::BindTexture(unit, target, id);
    if (image->isfloat)
      GRPGL::UploadTextureRGB16F(image->width, image->height, (const float*)record.pixels);
    else
      GRPGL::UploadTexture(target, image->width, image->height, image->bitsperpixel,
                           record.pixels);
  }
  uploaded = true;
  return true;
}

bool TEXTURE::UploadCube(uint32_t unit)
{
  // AddFrames keeps every face at the first face's size.
  if (image->frames.size < 6 || image->width <= 0)
  {
    KLOGSINK::Log("MOPRA::TEXTURE::UploadCube", 4, "\"%s\": %u faces, a cube needs six",
                  name.c_str(), image->frames.size);
    // Marked as done although it failed, or the next Bind would try again and log the same line.
    uploaded = true;
    return false;
  }
  uint32_t id = GRPGL::GenTexture();
  // Here uploaded stays false, so a later call tries again.
  if (!id)
    return false;
  // One record stands for the whole cube. GetGLTexture takes the frame modulo 1 and so returns
  // this texture for each frame value.
  AddRecord(0, id);
  GRPGL::BindTexture(unit, GL_TEXTURE_CUBE_MAP, id);
  for (int face = 0; face < 6; face++)
  {
    const void* pixels = image->frames.data[face];
    if (image->isfloat)
      // Float faces as RGB16F, as the 2D path uploads them.
      glTexImage2D(CUBE_FACES[face], 0, GL_RGB16F, image->width, image->height, 0,
                   image->channels == 4 ? GL_RGBA : GL_RGB, GL_FLOAT, pixels);
    else
      GRPGL::UploadTexture(CUBE_FACES[face], image->width, image->height, image->bitsperpixel,
                           pixels);
  }
  // GL's default minifying filter reads mipmaps; with just level 0 filled, the cube would be
  // incomplete and could not be sampled.
  if (image->isfloat)
    for (uint32_t parameter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER})
      GRPGL::SetTexParameter(GL_TEXTURE_CUBE_MAP, parameter, GL_LINEAR);
  uploaded = true;
  return true;
}

bool TEXTURE::Bind(uint32_t unit)
{
  // Has to precede the upload. Rows of three-byte pixels are not padded: at width 5 a row has 15
  // bytes, while an alignment of 4 would make GL step 16.
  if (image)
    GRPGL::SetUnpackAlignment(image->channels == 4 ? 4 : 1);
  // Uploaded on the unit it goes to, so that the textures other units hold
  // (a material bound before) stay.
  if (!uploaded)
    Upload(unit);
  GRPGL::BindTexture(unit, target, GetGLTexture());
  return true;
}
} // namespace MOPRA
