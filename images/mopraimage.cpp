/*
 * Creates images from files, a plain colour, base64 text or several files joined, and manages the
 * malloc'd frames they own. A load clears the image, decodes inside GRPIMAGEMEMORY::Run, which
 * turns refused memory into a failure text, and on failure clears it again and logs one line.
 * Decoding ends in SetFrame, which takes over the pixel buffer and sets the dimensions; framesize
 * and the matrices are filled in after it because they depend on them. The file and name survive a
 * reset, so the log line can still say which image failed.
 */
#include "images/mopraimage.h"

#include <cstdio>  // snprintf
#include <cstdlib> // malloc, free
#include <cstring> // memcpy
#include <memory>
#include <utility> // swap

#include "foundation/grpstring.h"
#include "foundation/klogsink.h"
#include "images/base64.h"
#include "images/grpimagefile.h"
#include "images/grpimagelimits.h"
#include "images/grpimagememory.h"
#include "images/grpimagestb.h"
#include "images/mopraimagecache.h"
#include "images/mopraimagedds.h"
#include "images/mopraimagegif.h"
#include "images/mopraimagehdr.h"
#include "images/mopraimagepng.h"
#include "images/mopraimagetif.h"
#include "images/tiffrgba.h" // TIFFHasSignature

namespace MOPRA
{
IMAGE::~IMAGE()
{
  FreeFrames();
}

//----------------------------------------------------------------------------
// Construction
//----------------------------------------------------------------------------

namespace
{
// The match is exact and case-sensitive, and the extension starts at the first dot of the file
// name. For "art/v1.2/tree.old.png" it is ".old.png", which gets a plain IMAGE and so the
// stb_image decode.
IMAGE* NewForExtension(const std::string& extension)
{
  if (extension == ".png")
    return new IMAGEPNG();
  if (extension == ".gif")
    return new IMAGEGIF();
  if (extension == ".dds")
    return new IMAGEDDS();
  if (extension == ".hdr")
    return new IMAGEHDR();
  if (extension == ".tif" || extension == ".tiff")
    return new IMAGETIF();
  return new IMAGE();
}

GRPSTRING WidePath(const std::string& path)
{
  GRPSTRING text;
  text.ConvertFromUTF8(path);
  return text;
}

uint8_t ColorByte(float component)
{
  float value = component * 255.0f;
  // Written as a negation so that NaN also gives 0. Other values are cut, not rounded: 0.5 becomes
  // 127.5 and then 127.
  if (!(value > 0.0f))
    return 0;
  return value >= 255.0f ? 255 : (uint8_t)value;
}
} // namespace

// Null means no extension or no memory for the image. A file that fails to load still gives an
// image, without frames, so callers need to check for those.
IMAGE* IMAGE::Create(const std::string& name)
{
  IMAGE* image = CreateUnloaded(name);
  if (image)
    image->LoadFile();
  return image;
}

IMAGE* IMAGE::CreateUnloaded(const std::string& name)
{
  // The first "." of the file name: folders may hold dots too.
  size_t slash = name.find_last_of('/');
  size_t dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
  if (name.empty() || dot == std::string::npos)
    return nullptr;
  std::unique_ptr<IMAGE> image;
  std::string failure;
  // image is declared outside the lambda, so one that was made before a later step ran out of
  // memory is freed when the function returns.
  bool made = GRPIMAGEMEMORY::Run(
      [&] {
        image.reset(NewForExtension(name.substr(dot)));
        image->file = name;
        return true;
      },
      failure);
  if (!made)
  {
    KLOGSINK::Log("MOPRA::IMAGE::Create", 4, "\"%s\": %s", name.c_str(), failure.c_str());
    return nullptr;
  }
  return image.release();
}

IMAGE* IMAGE::CreateFromColor(float red, float green, float blue, float alpha, int32_t w,
                              int32_t h)
{
  // No image when the image itself is refused; an image without frames
  // when its pixels are.
  std::unique_ptr<IMAGE> image;
  std::string failure;
  bool made = GRPIMAGEMEMORY::Run(
      [&] {
        image.reset(new IMAGE());
        // A size that is not positive or is past the limits counts as success: the caller gets an
        // image without frames and nothing is logged.
        if (w <= 0 || h <= 0 || GRPIMAGELIMITS::CheckImage(w, h, 4))
          return true;
        const uint8_t texel[4] = {ColorByte(red), ColorByte(green), ColorByte(blue),
                                  ColorByte(alpha)};
        size_t count = (size_t)w * (size_t)h;
        GRPIMAGEMEMORY::BUFFER pixels((uint8_t*)std::malloc(count * 4));
        if (!pixels)
          return false;
        for (size_t i = 0; i < count; i++)
          std::memcpy(pixels.get() + i * 4, texel, 4);
        image->SetFrame(pixels.release(), w, h, 4);
        // SetFrame does not touch framesize, so it is set here: 16 x 8 gives 512 bytes.
        image->framesize = w * h * 4;
        return true;
      },
      failure);
  if (!made)
    KLOGSINK::Log("MOPRA::IMAGE::CreateFromColor", 4, "%dx%d: %s", w, h, GRPIMAGELIMITS::NO_MEMORY);
  return image.release();
}

IMAGE* IMAGE::CreateFromBase64Lines(const std::vector<std::string>& lines, const std::string& name)
{
  // The image is cached before it decodes, so that a refusal of its place
  // is its one line.
  IMAGE* image = nullptr;
  std::string failure;
  bool made = GRPIMAGEMEMORY::Run(
      [&] {
        std::unique_ptr<IMAGE> held(new IMAGE());
        held->name = name;
        // held still owns the image during Add, so a refused place frees it; release comes after
        // the cache has accepted the pointer.
        IMAGECACHE::GetInstance()->Add(held.get());
        image = held.release();
        return true;
      },
      failure);
  if (!made)
  {
    KLOGSINK::Log("MOPRA::IMAGE::CreateFromBase64Lines", 4, "\"%s\": %s", name.c_str(), failure.c_str());
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  bool joined = GRPIMAGEMEMORY::Run(
      [&] {
        for (const std::string& line : lines)
        {
          std::vector<uint8_t> part = Base64Decode(line);
          bytes.insert(bytes.end(), part.begin(), part.end());
        }
        return true;
      },
      failure);
  if (joined)
    image->LoadFromMemory(bytes.data(), bytes.size());
  else
    image->LogFailure("CreateFromBase64Lines", failure);
  return image;
}

IMAGE* IMAGE::CreateFromFiles(const std::vector<std::string>& names)
{
  IMAGE* image = new IMAGE();
  image->framecount = 0;
  for (const std::string& each : names)
  {
    IMAGE* part = Create(each);
    // Parts that failed to load or hold no frames are passed over. The first part added fixes the
    // size and format, and AddFrames refuses later ones that differ. It copies the pixels, which
    // is why the part can be deleted next.
    if (part && part->frames.size)
      image->AddFrames(*part);
    delete part;
  }
  return image;
}

//----------------------------------------------------------------------------
// Loading
//----------------------------------------------------------------------------

bool IMAGE::LoadFile()
{
  Reset();
  std::string failure;
  // The file's bytes live inside the lambda, so Decode must not keep pointers into them.
  bool decoded = GRPIMAGEMEMORY::Run(
      [&] {
        GRPIMAGEFILE data;
        if (const char* reason = data.Read(WidePath(file).Get()))
        {
          failure = reason;
          return false;
        }
        return Decode(data.GetData(), data.GetSize(), failure);
      },
      failure);
  return decoded || Failed("LoadFile", failure);
}

bool IMAGE::LoadFromMemory(const uint8_t* bytes, size_t length)
{
  Reset();
  std::string failure;
  // The IMAGE:: prefix calls this class's own decode even on a derived image, since the bytes need
  // not be in the derived class's format.
  if (GRPIMAGEMEMORY::Run([&] { return IMAGE::Decode(bytes, length, failure); }, failure))
    return true;
  Reset();
  // What stb_image does not read may be a TIFF picture.
  std::string tiffFailure;
  if (GRPIMAGEMEMORY::Run([&] { return DecodeTIFF(bytes, length, tiffFailure); }, tiffFailure))
    return true;
  // With two failures to choose from, the TIFF reason is logged when the data carries a TIFF
  // signature, and stb_image's otherwise.
  if (TIFFHasSignature(bytes, length))
    std::swap(failure, tiffFailure);
  return Failed("LoadFromMemory", failure);
}

bool IMAGE::Failed(const char* method, const std::string& failure)
{
  Reset();
  LogFailure(method, failure);
  return false;
}

bool IMAGE::Decode(const uint8_t* bytes, size_t length, std::string& failure)
{
  GRPIMAGESTB::PICTURE picture;
  if (const char* reason = GRPIMAGESTB::Load(bytes, length, GRPIMAGESTB::RGBOrRGBA, true, picture))
  {
    failure = reason;
    return false;
  }
  SetFrame(picture.pixels, picture.width, picture.height, picture.channels);
  framesize = width * height * channels;
  AddIdentityMatrices();
  return true;
}

bool IMAGE::DecodeTIFF(const uint8_t* bytes, size_t length, std::string& failure)
{
  IMAGETIF temporary;
  IMAGE& decoder = temporary;
  if (!decoder.Decode(bytes, length, failure))
    return false;
  // The temporary's one frame is taken over.
  uint8_t* pixels = (uint8_t*)temporary.frames.data[0];
  // Emptied before SetFrame takes the pixels: the temporary's destructor frees whatever its list
  // still counts, which would release them a second time.
  temporary.frames.size = 0;
  SetFrame(pixels, temporary.width, temporary.height, 4);
  framesize = width * height * channels;
  AddIdentityMatrices();
  return true;
}

void IMAGE::LogFailure(const char* method, const std::string& reason) const
{
  // Made without a request: the failure may be that memory ran out.
  char source[64];
  snprintf(source, sizeof source, "MOPRA::IMAGE::%s", method);
  const std::string& what = file.empty() ? name : file;
  KLOGSINK::Log(source, 4, "\"%s\": %s", what.c_str(), reason.c_str());
}

//----------------------------------------------------------------------------
// Frames
//----------------------------------------------------------------------------

void IMAGE::FreeFrames()
{
  DropFramesFrom(0);
  frames.Resize(0);
}

void IMAGE::DropFramesFrom(uint32_t held)
{
  // AddFrames uses this to undo a partial copy: frames below held stay, those from held on are
  // freed. A held at or above the size changes nothing.
  for (uint32_t i = held; i < frames.size; i++)
    std::free(frames.data[i]);
  if (frames.size > held)
    frames.size = held;
}

void IMAGE::AddFrame(GRPIMAGEMEMORY::BUFFER pixels)
{
  // Released after Add has returned, so that if growing the list throws, the BUFFER still frees
  // the pixels.
  frames.Add(pixels.get());
  pixels.release();
}

void IMAGE::Reset()
{
  FreeFrames();
  matrices.Resize(0);
  framecount = 0;
  width = height = channels = bitsperpixel = framesize = 0;
  isfloat = false;
  loop = false;
}

void IMAGE::AddIdentityMatrices()
{
  for (int32_t i = 0; i < framecount; i++)
    matrices.Add(GRPMATRIX(1));
}

size_t IMAGE::GetFrameBytes() const
{
  if (width <= 0 || height <= 0 || channels <= 0)
    return 0;
  return (size_t)width * (size_t)height * (size_t)channels * (isfloat ? sizeof(float) : 1);
}

bool IMAGE::AllocateFrames(int32_t count)
{
  // The frame size comes from the current width, height, channels and isfloat, so these must be
  // set before the call. The new pixels are not initialised.
  FreeFrames();
  size_t bytes = GetFrameBytes();
  std::string failure;
  bool made = GRPIMAGEMEMORY::Run(
      [&] {
        for (int32_t i = 0; i < count; i++)
        {
          // At least one byte is requested because malloc(0) may return null, which would look
          // like refused memory.
          GRPIMAGEMEMORY::BUFFER frame((uint8_t*)std::malloc(bytes ? bytes : 1));
          if (!frame)
            return false;
          AddFrame(std::move(frame));
        }
        return true;
      },
      failure);
  if (!made)
  {
    FreeFrames();
    framecount = 0;
    LogFailure("AllocateFrames", GRPIMAGELIMITS::NO_MEMORY);
    return false;
  }
  framecount = count;
  return true;
}

bool IMAGE::SetFrame(uint8_t* pixels, int32_t w, int32_t h, int32_t c)
{
  // Owned from the first line, so the pixels are freed if AddFrame throws. They must not be one of
  // this image's own frames, which FreeFrames releases next.
  GRPIMAGEMEMORY::BUFFER held(pixels);
  FreeFrames();
  AddFrame(std::move(held));
  width = w;
  height = h;
  channels = c;
  bitsperpixel = c * 8;
  framecount = 1;
  return true;
}

bool IMAGE::AddFrames(const IMAGE& other)
{
  // An image without frames accepts whatever format comes first and takes it over below.
  if (frames.size && (other.width != width || other.height != height ||
                      other.channels != channels || other.isfloat != isfloat))
  {
    KLOGSINK::Log("MOPRA::IMAGE::AddFrames", 4, "\"%s\": %dx%dx%d differs from %dx%dx%d",
                  other.file.c_str(), other.width, other.height, other.channels, width, height,
                  channels);
    return false;
  }
  size_t bytes = other.GetFrameBytes();
  const uint32_t held = frames.size;
  std::string failure;
  bool copied = GRPIMAGEMEMORY::Run(
      [&] {
        for (uint32_t i = 0; i < other.frames.size && bytes; i++)
        {
          GRPIMAGEMEMORY::BUFFER copy((uint8_t*)std::malloc(bytes));
          if (!copy)
            return false;
          std::memcpy(copy.get(), other.frames.data[i], bytes);
          AddFrame(std::move(copy));
        }
        return true;
      },
      failure);
  if (!copied)
  {
    // Every copy or none.
    DropFramesFrom(held);
    LogFailure("AddFrames", GRPIMAGELIMITS::NO_MEMORY);
    return false;
  }
  width = other.width;
  height = other.height;
  channels = other.channels;
  bitsperpixel = other.bitsperpixel;
  isfloat = other.isfloat;
  framesize = (int32_t)bytes;
  framecount = (int32_t)frames.size;
  return true;
}

bool IMAGE::CutSprites(int32_t columns, int32_t rows, int32_t marginx, int32_t marginy,
                       int32_t spacingx, int32_t spacingy)
{
  columns = columns < 1 ? 1 : columns;
  rows = rows < 1 ? 1 : rows;
  framecount = 1;
  matrices.Resize(0);
  // No pixels, or more cells than pixels: no cells.
  if (width <= 0 || height <= 0 || columns > width || rows > height)
    return true;
  // Each column gives up one spacing, the last included. A width of 256 with 4 columns, margin 8
  // and spacing 2 gives (256 - 8 - 8) / 4 = 60 pixels per cell. The 64-bit casts keep the products
  // from overflowing.
  int64_t cellwidth = ((int64_t)width - (int64_t)columns * spacingx - marginx) / columns;
  int64_t cellheight = ((int64_t)height - (int64_t)rows * spacingy - marginy) / rows;
  // Made aside, room for all first, and taken whole.
  return KNOMEMORY::Logged([&] {
    KVECTOR<GRPMATRIX> cells;
    cells.Reserve((uint32_t)(rows * columns));
    for (int64_t r = 0; r < rows; r++)
      for (int64_t c = 0; c < columns; c++)
      {
        // With those numbers column 1 starts at x = 8 + 62 = 70, so u begins at 70 / 256. For v, 2
        // rows in a height of 128 without margin or spacing put row 0 at 1 - 64 / 128 = 0.5, the
        // upper half.
        float x = (float)(marginx + c * (cellwidth + spacingx));
        float y = (float)(marginy + r * (cellheight + spacingy));
        GRPMATRIX translation(1);
        // Meshes' v runs up: (0, 0) is the cell's bottom left.
        translation.BuildTranslationMatrix(x / width, 1.0f - (y + (float)cellheight) / height, 0.0f);
        GRPMATRIX scale(1);
        scale.BuildScaleMatrix((float)cellwidth / width, (float)cellheight / height, 1.0f);
        cells.Add(translation * scale);
      }
    // Swapped in once complete. If memory ran out earlier, matrices stays empty as set above, not
    // half filled.
    matrices.Swap(cells);
    return true;
  }, false, "MOPRA::IMAGE::CutSprites", 4, "\"%s\": no memory for %d x %d sprite cells", name.c_str(), (int)columns,
     (int)rows);
}

int IMAGE::YCbCrToRGB(int y, int cb, int cr, uint8_t& red, uint8_t& green, uint8_t& blue)
{
  auto clamp = [](double value) -> uint8_t {
    return value < 0.0 ? 0 : value > 255.0 ? 255 : (uint8_t)value;
  };
  // Video-range luma: 16 is black and 235 close to white. With cb and cr at 128 the colour terms
  // vanish, so y = 16 gives 0 and y = 235 gives 254.9, cut to 254. Values outside 16..235 can
  // leave the byte range, hence the clamp.
  double luma = 1.164 * (y - 16);
  red = clamp(luma + 1.596 * (cr - 128));
  green = clamp(luma - 0.392 * (cb - 128) - 0.813 * (cr - 128));
  blue = clamp(luma + 2.017 * (cb - 128));
  return 0;
}
} // namespace MOPRA
