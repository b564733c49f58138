/*
 * Decodes, resizes, flips and encodes pictures through the stb libraries, applying size limits
 * before picture memory is asked for. Still and GIF loads run Info first, choose a channel count
 * from its answer, set the row order and then decode, comparing the result with the header. An
 * animated PNG goes through GRPAPNGREADER instead and falls back to the still path when that
 * reader refuses the data or finds one frame. The thread's flip switch is shared state: Load,
 * LoadGIF and LoadHDR can leave their own setting behind, while LoadAPNGFrames reads it to choose
 * its row order and puts it back.
 */
#include "images/grpimagestb.h"

#include <cstdlib> // malloc, free
#include <cstring> // memcpy
#include <memory>
#include <new> // std::bad_alloc
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include "foundation/klogsink.h"
#include "images/grpapngreader.h"
#include "images/grpimagebmpcore.h"
#include "images/grpimagegifcanvas.h"
#include "images/grpimagelimits.h"
#include "images/grpimagememory.h"
#include "images/grpimagepngchunks.h"
#include "images/grpimagescan.h"

// Debian's libstb exports the PNG encoder into memory without declaring it.
extern "C" unsigned char* stbi_write_png_to_mem(const unsigned char* pixels, int stride_bytes,
                                                int x, int y, int n, int* out_len);

namespace
{
// The calling thread's flip switch as last set here; -1 before the first set.
thread_local int currentflip = -1;

int StbLength(size_t length)
{
  // MAX_DATA_BYTES keeps every checked length inside int.
  return (int)length;
}

// count RGBA pixels as RGBA, or RGB without their alpha.
void CopyChannels(const uint8_t* rgba, size_t count, int channels, uint8_t* out)
{
  if (channels == 4)
  {
    memcpy(out, rgba, count * 4);
    return;
  }
  for (size_t i = 0; i < count; i++)
    memcpy(out + i * channels, rgba + i * 4, (size_t)channels);
}

// Swaps two rows through a buffer on the stack (a flip asks for no memory).
void SwapBytes(uint8_t* a, uint8_t* b, size_t count)
{
  uint8_t temp[4096];
  // The last block is cut to what remains: a row of 10000 bytes swaps in blocks of 4096, 4096 and
  // 1808. The two rows must not overlap, as memcpy requires.
  for (size_t at = 0; at < count; at += sizeof temp)
  {
    size_t n = count - at < sizeof temp ? count - at : sizeof temp;
    memcpy(temp, a + at, n);
    memcpy(a + at, b + at, n);
    memcpy(b + at, temp, n);
  }
}
} // namespace

namespace GRPIMAGESTB
{
int RGBOrRGBA(int filechannels)
{
  return filechannels == 4 || filechannels == 2 ? 4 : 3;
}

int SetFlipVerticallyOnLoad(bool flag)
{
  // The initial -1 equals neither 0 nor 1, so a thread's first call reaches stb_image whichever
  // value it asks for. Setting stb_image's switch directly on this thread would leave this copy
  // stale.
  if (currentflip != (int)flag)
  {
    stbi_set_flip_vertically_on_load_thread(flag ? 1 : 0);
    currentflip = flag ? 1 : 0;
  }
  return 1;
}

const char* Info(const uint8_t* bytes, size_t length, int& width, int& height, int& channels)
{
  width = height = channels = 0;
  if (const char* failure = GRPIMAGELIMITS::CheckData(bytes, length))
    return failure;
  if (!stbi_info_from_memory(bytes, StbLength(length), &width, &height, &channels))
  {
    // stb_image refuses a header whose size it will not decode as "too large".
    const char* reason = stbi_failure_reason();
    return reason && strcmp(reason, "too large") == 0 ? "image too large" : "not a picture stb_image reads";
  }
  // A top-down BMP reports a negative height.
  if (height < 0 && height > -(1 << 30))
    height = -height;
  if (channels < 1 || channels > 4)
    return "unsupported channel count";
  // stb_image reports a colour-keyed RGB file as 3 channels. Raising that to 4 makes RGBOrRGBA ask
  // for alpha, so the keyed pixels come out transparent.
  if (IsPNGSignature(bytes) && length >= 8 && GRPIMAGEPNGCHUNKS::HasColourKey(bytes, length))
    channels++;
  // Decoding asks for at most 4 channels of 8 bits or 4 floats.
  if (const char* failure = GRPIMAGELIMITS::CheckImage(width, height, 4 * sizeof(float)))
    return failure;
  return GRPIMAGESCAN::Check(bytes, length, width, height);
}

// Expects bytes that have passed Info: the signature test reads bytes 1 to 3 without looking at
// the length. The returned buffer has request channels per pixel, while filechannels reports the
// count in the data.
uint8_t* Decode(const uint8_t* bytes, size_t length, int& width, int& height, int& filechannels,
                int request, const char*& failure)
{
  failure = nullptr;
  // Declared outside the if because bytes may point into it until the decode is done.
  std::vector<uint8_t> padded;
  if ((IsPNGSignature(bytes) && GRPIMAGEPNGCHUNKS::PadPalette(bytes, length, padded)) ||
      GRPIMAGEBMPCORE::Widen(bytes, length, padded))
  {
    bytes = padded.data();
    length = padded.size();
  }
  stbi_uc* pixels =
      stbi_load_from_memory(bytes, StbLength(length), &width, &height, &filechannels, request);
  if (!pixels)
    failure = stbi_failure_reason() ? stbi_failure_reason() : "decoding failed";
  return pixels;
}

const char* Load(const uint8_t* bytes, size_t length, CHANNELCHOICE choose, bool flip,
                 PICTURE& picture)
{
  picture = PICTURE();
  int w = 0, h = 0, c = 0;
  if (const char* failure = Info(bytes, length, w, h, c))
    return failure;
  // choose sees Info's count, which includes a colour key, rather than the decoder's n. With
  // RGBOrRGBA a grey file (1) is decoded as RGB and a keyed RGB file (4) as RGBA.
  int request = choose(c);
  SetFlipVerticallyOnLoad(flip);
  int x = 0, y = 0, n = 0;
  const char* failure = nullptr;
  uint8_t* pixels = Decode(bytes, length, x, y, n, request, failure);
  if (!pixels)
    return failure;
  if (x != w || y != h)
  {
    stbi_image_free(pixels);
    return "decoded size differs from the header";
  }
  if (GRPIMAGESCAN::IsRightToLeftTGA(bytes, length))
    FlipHorizontally(pixels, x, y, 1, request);
  picture.pixels = pixels;
  picture.width = x;
  picture.height = y;
  picture.filechannels = c;
  picture.channels = request;
  return nullptr;
}

const char* LoadGIF(const uint8_t* bytes, size_t length, CHANNELCHOICE choose, bool flip,
                    ANIMATION& animation)
{
  animation = ANIMATION();
  int w = 0, h = 0, c = 0;
  if (const char* failure = Info(bytes, length, w, h, c))
    return failure;
  GRPIMAGESCAN::GIFLAYOUT layout;
  if (const char* failure = GRPIMAGESCAN::WalkGIF(bytes, length, layout))
    return failure;
  if (layout.frames == 0)
    return "no frames";
  int request = choose(c);
  if (const char* failure = GRPIMAGELIMITS::CheckImage(w, h, 4, layout.frames))
    return failure;
  // Worked in 64 bits. A 100 x 100 GIF of 10 frames counts 400000 bytes here and 4000000 in the
  // second test, which grows with the square of the frame count. The second product is formed just
  // when the first is within its limit, so it starts from a bounded value.
  int64_t animationBytes = (int64_t)w * h * 4 * layout.frames;
  if (animationBytes > GRPIMAGELIMITS::MAX_ANIMATION_BYTES ||
      animationBytes * layout.frames > GRPIMAGELIMITS::MAX_ANIMATION_COPY)
    return "animation too large";

  size_t framebytes = (size_t)w * h * request;
  // Both buffers stay owned until the release calls at the end, so a failure return frees them.
  // Frames lie back to back, frame i starting at framebytes * i.
  GRPIMAGEMEMORY::BUFFER pixels((uint8_t*)malloc(framebytes * layout.frames));
  GRPIMAGEMEMORY::BUFFER delays((uint8_t*)malloc(sizeof(int) * layout.frames));
  const char* failure = pixels && delays ? nullptr : GRPIMAGELIMITS::NO_MEMORY;
  // stb_image decodes each frame alone, top row first; the canvas composes.
  SetFlipVerticallyOnLoad(false);
  GRPIMAGEGIFCANVAS canvas(bytes, layout);
  std::vector<uint8_t> file;
  // Frames must be drawn in order, as the canvas carries the result of one into the next.
  for (int i = 0; i < layout.frames && !failure; i++)
  {
    canvas.FrameFile(i, file);
    int x = 0, y = 0, n = 0;
    // An empty file gives a null layer, which is no failure: Draw gets the null and the canvas is
    // copied out as usual. Four channels are requested whatever the caller chose, and CopyChannels
    // drops the alpha afterwards if need be.
    GRPIMAGEMEMORY::BUFFER layer(file.empty() ? nullptr : stbi_load_from_memory(file.data(), StbLength(file.size()), &x, &y, &n, 4));
    if (!file.empty() && !layer)
      failure = stbi_failure_reason() ? stbi_failure_reason() : "decoding failed";
    else if (layer && (x != (int)layout.list[(size_t)i].width || y != (int)layout.list[(size_t)i].height))
      failure = "corrupt frame data";
    else
    {
      canvas.Draw(i, layer.get());
      CopyChannels(canvas.GetPixels(), (size_t)w * h, request, pixels.get() + framebytes * i);
      ((int*)delays.get())[i] = canvas.GetDelay(i);
    }
  }
  if (failure)
    return failure;
  if (flip)
    FlipVertically(pixels.get(), w, h, layout.frames, request);
  animation.pixels = pixels.release();
  animation.delays = (int*)delays.release();
  animation.width = w;
  animation.height = h;
  animation.filechannels = c;
  animation.channels = request;
  animation.framecount = layout.frames;
  return nullptr;
}

int LoadHDR(const uint8_t* bytes, size_t length, HDRRESULT& result)
{
  result = HDRRESULT();
  // Only Radiance data: stb_image would take any 8-bit format here and widen
  // it to floats.
  if (!stbi_is_hdr_from_memory(bytes, StbLength(length)))
  {
    result.failure = "not a Radiance file";
    return 1;
  }
  int w = 0, h = 0, c = 0;
  result.failure = Info(bytes, length, w, h, c);
  if (result.failure)
    return 1;
  SetFlipVerticallyOnLoad(true);
  int x = 0, y = 0, n = 0;
  // Passing c forces the count Info gave, so the buffer holds width x height x c floats and c can
  // be reported with it.
  float* pixels = stbi_loadf_from_memory(bytes, StbLength(length), &x, &y, &n, c);
  // Switched off before the result is examined, so the failure paths below leave it off too.
  SetFlipVerticallyOnLoad(false);
  if (!pixels)
    result.failure = stbi_failure_reason() ? stbi_failure_reason() : "decoding failed";
  else if (x != w || y != h)
    result.failure = "decoded size differs from the header";
  if (result.failure)
  {
    stbi_image_free(pixels);
    return 1;
  }
  result.loaded = true;
  result.width = x;
  result.height = y;
  result.channels = c;
  result.bitsperpixel = c * 16;
  result.pixels = pixels;
  return 1;
}

namespace
{
// Shared by both public resizes. type and elementsize must describe the same element, since the
// output is allocated by one and written by the other. The result is malloc'd and belongs to the
// caller.
void* ResizeAny(const void* pixels, int width, int height, int newwidth, int newheight,
                int channels, stbir_datatype type, size_t elementsize)
{
  if (!pixels || width <= 0 || height <= 0 || newwidth <= 0 || newheight <= 0 || channels <= 0)
    return nullptr;
  size_t bytes = (size_t)newwidth * newheight * channels * elementsize;
  void* out = malloc(bytes);
  if (!out)
    return nullptr;
  // Each axis is judged alone: going from 100 x 100 to 200 x 50 uses Catmull-Rom across and
  // Mitchell down. An unchanged size does not count as enlarging and gets Mitchell.
  stbir_filter fh = newwidth > width ? STBIR_FILTER_CATMULLROM : STBIR_FILTER_MITCHELL;
  stbir_filter fv = newheight > height ? STBIR_FILTER_CATMULLROM : STBIR_FILTER_MITCHELL;
  int ok = stbir_resize(pixels, width, height, 0, out, newwidth, newheight, 0, type, channels,
                        STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, fh, fv,
                        STBIR_COLORSPACE_LINEAR, nullptr);
  if (!ok)
  {
    free(out);
    return nullptr;
  }
  return out;
}
} // namespace

uint8_t* Resize(const uint8_t* pixels, int width, int height, int newwidth, int newheight,
                int channels)
{
  return (uint8_t*)ResizeAny(pixels, width, height, newwidth, newheight, channels,
                             STBIR_TYPE_UINT8, 1);
}

float* ResizeFloat(const float* pixels, int width, int height, int newwidth, int newheight,
                   int channels)
{
  return (float*)ResizeAny(pixels, width, height, newwidth, newheight, channels,
                           STBIR_TYPE_FLOAT, sizeof(float));
}

int FlipVertically(void* pixels, int width, int height, int count, int bytesperpixel)
{
  if (!pixels || width <= 0 || height <= 1 || count <= 0 || bytesperpixel <= 0)
    return 1;
  size_t row = (size_t)width * bytesperpixel;
  uint8_t* frame = (uint8_t*)pixels;
  for (int f = 0; f < count; f++, frame += row * height)
  {
    // Half the height is enough because each step settles two rows. With 5 rows it swaps 0 with 4
    // and 1 with 3, and row 2 stays.
    for (int j = 0; j < height / 2; j++)
      SwapBytes(frame + row * j, frame + row * (height - 1 - j), row);
  }
  return 1;
}

int FlipHorizontally(void* pixels, int width, int height, int count, int bytesperpixel)
{
  uint8_t temp[16];
  if (!pixels || width <= 1 || height <= 0 || count <= 0 || bytesperpixel <= 0 ||
      bytesperpixel > (int)sizeof temp)
    return 1;
  size_t pixel = (size_t)bytesperpixel;
  uint8_t* row = (uint8_t*)pixels;
  // Frames are contiguous, so height * count rows are walked as one run, counted in 64 bits. Whole
  // pixels trade places, which keeps the channel order within each.
  for (int64_t r = 0; r < (int64_t)height * count; r++, row += width * pixel)
    for (int i = 0; i < width / 2; i++)
    {
      uint8_t* a = row + i * pixel;
      uint8_t* b = row + (width - 1 - i) * pixel;
      memcpy(temp, a, pixel);
      memcpy(a, b, pixel);
      memcpy(b, temp, pixel);
    }
  return 1;
}

uint8_t* WritePNGToMemory(int width, int height, int channels, const uint8_t* pixels,
                          int& length)
{
  length = 0;
  if (!pixels || width <= 0 || height <= 0 || channels < 1 || channels > 4)
    return nullptr;
  // The writer's flip switch is process-wide: rows are always written as given.
  stbi_flip_vertically_on_write(0);
  return stbi_write_png_to_mem(pixels, width * channels, width, height, channels, &length);
}

bool WritePNGFile(const char* path, int width, int height, int channels, const uint8_t* pixels)
{
  if (!path || !pixels || width <= 0 || height <= 0 || channels < 1 || channels > 4)
    return false;
  stbi_flip_vertically_on_write(0);
  return stbi_write_png(path, width, height, channels, pixels, width * channels) != 0;
}

bool IsPNGSignature(const uint8_t* bytes)
{
  // Byte 0 is not examined. The caller must have at least 4 bytes behind a pointer that is not
  // null.
  return bytes && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

//----------------------------------------------------------------------------
// Animated PNG entry
//----------------------------------------------------------------------------

namespace
{
// Grey stays one channel; the rest as RGBOrRGBA.
int StillChannels(int filechannels)
{
  return filechannels == 1 ? 1 : RGBOrRGBA(filechannels);
}

void LoadStill(const uint8_t* bytes, size_t length, APNGRESULT& result)
{
  PICTURE picture;
  // A switch not yet set (-1) counts as unflipped. Handing Load the current setting means the
  // still path leaves the row order as it found it.
  const char* failure = Load(bytes, length, StillChannels, currentflip == 1, picture);
  if (failure)
  {
    result.failure = failure;
    return;
  }
  result.width = picture.width;
  result.height = picture.height;
  result.channels = picture.channels;
  result.bitsperpixel = picture.channels * 8;
  // The BUFFER owns the picture while the one-entry list is allocated, so a refused list does not
  // lose it.
  GRPIMAGEMEMORY::BUFFER pixels(picture.pixels);
  result.frames = new uint8_t*[1]{pixels.release()};
  result.framecount = 1;
  result.loaded = true;
}

void LoadAnimation(GRPAPNGREADER& reader, APNGRESULT& result, FRAMEROOM room, void* owner)
{
  const GRPAPNGREADER::IHDR& ihdr = reader.GetIHDR();
  if (const char* failure =
          GRPIMAGELIMITS::CheckImage(ihdr.width, ihdr.height, 4, reader.GetNumFrames()))
  {
    result.failure = failure;
    return;
  }
  if (room)
    room(owner, result.framecount);
  result.channels = 4;
  result.bitsperpixel = 32;
  // The trailing () sets each entry to null. If a later frame throws, FreeAPNGFrames walks the
  // full framecount and frees the nulls without effect.
  result.frames = new uint8_t*[result.framecount]();
  size_t size = (size_t)result.width * result.height * 4;
  for (int i = 0; reader.has_frame(); i++)
  {
    GRPAPNGREADER::FRAME frame;
    try
    {
      frame = reader.next_frame();
    }
    catch (const GRPAPNGREADER::EXCEPTION&)
    {
      // A broken first frame, or an error other than running out of data, fails the animation as a
      // whole. If 10 frames are announced and the eighth runs out, i is 7 and framecount becomes
      // 7.
      if (i == 0 || !reader.ran_out())
        throw;
      // Fewer frames than the acTL says: the animation is the frames held.
      KLOGSINK::Log("GRPIMAGESTB::LoadAPNGFrames", 3, "the file holds %d of the %d frames it announces", i,
                    result.framecount);
      result.framecount = i;
      break;
    }
    uint8_t* copy = (uint8_t*)malloc(size);
    if (!copy)
      throw std::bad_alloc();
    memcpy(copy, frame.image.pixels.data(), size);
    result.frames[i] = copy;
  }
  result.loaded = true;
}
void LoadAPNG(const uint8_t* bytes, size_t length, APNGRESULT& result, FRAMEROOM room, void* owner)
{
  if (const char* failure = GRPIMAGELIMITS::CheckData(bytes, length))
  {
    result.failure = failure;
    return;
  }
  std::unique_ptr<GRPAPNGREADER> reader;
  try
  {
    reader.reset(new GRPAPNGREADER(bytes, length));
  }
  catch (const std::bad_alloc&)
  {
    // bad_alloc derives from std::exception, so without this clause the next one would take
    // refused memory for an unreadable PNG and decode again.
    throw;
  }
  catch (const std::exception&)
  {
    // Not a PNG this reader can walk: stb_image decides.
    LoadStill(bytes, length, result);
    return;
  }
  result.playcount = (int)reader->GetNumPlays();
  result.width = (int)reader->GetIHDR().width;
  result.height = (int)reader->GetIHDR().height;
  result.framecount = (int)reader->GetNumFrames();
  // A declared size past the limits is said before what the file lacks.
  const char* size = GRPIMAGELIMITS::CheckImage(result.width, result.height, 4);
  if (size && result.width > 0 && result.height > 0)
    result.failure = size;
  else if (reader->GetNumFrames() == 0)
    result.failure = "no image data";
  else if (reader->GetNumFrames() == 1)
    LoadStill(bytes, length, result);
  else
  {
    // The reader composes top row first; the caller's row order is made
    // on the finished frames.
    bool flip = currentflip == 1;
    // Both kinds of failure drop the frames already made. loaded is then false, and the flip loop
    // below is skipped.
    try
    {
      LoadAnimation(*reader, result, room, owner);
    }
    catch (const std::bad_alloc&)
    {
      FreeAPNGFrames(result);
      result.failure = GRPIMAGELIMITS::NO_MEMORY;
    }
    catch (const std::exception& e)
    {
      FreeAPNGFrames(result);
      result.failure = e.what();
    }
    SetFlipVerticallyOnLoad(flip);
    for (int i = 0; flip && result.loaded && i < result.framecount; i++)
      FlipVertically(result.frames[i], result.width, result.height, 1, 4);
  }
}
} // namespace

int LoadAPNGFrames(const uint8_t* bytes, size_t length, APNGRESULT& result, FRAMEROOM room,
                   void* owner)
{
  result = APNGRESULT();
  try
  {
    LoadAPNG(bytes, length, result, room, owner);
  }
  catch (const std::bad_alloc&)
  {
    FreeAPNGFrames(result);
    result.failure = GRPIMAGELIMITS::NO_MEMORY;
  }
  return 0;
}

void FreeAPNGFrames(APNGRESULT& result)
{
  if (result.frames)
  {
    // A list cut short by an error still holds null entries up to framecount, which free accepts.
    // The buffers go before the list that points to them, and clearing the fields makes a second
    // call harmless.
    for (int i = 0; i < result.framecount; i++)
      free(result.frames[i]);
    delete[] result.frames;
  }
  result.frames = nullptr;
  result.framecount = 0;
  result.loaded = false;
}

void Free(void* pixels)
{
  free(pixels);
}
} // namespace GRPIMAGESTB
