#ifndef MOPRA_IMAGES_GRPIMAGESTB_H
#define MOPRA_IMAGES_GRPIMAGESTB_H

#include <cstddef>
#include <cstdint>
#include <string>

// The engine's wrappers over stb_image, stb_image_write and stb_image_resize,
// shared by both image stacks.
//
// Every decode goes through here: the data's length and the picture's size are
// checked against GRPIMAGELIMITS before stb_image decodes, and the row order is
// set for each decode on the calling thread (stb_image keeps its flip switch
// per thread once set). Pixel memory handed out comes from malloc: release it
// with free (GRPIMAGESTB::Free).
//
// Functions that can fail on bad data fill a "failure" text for the caller's
// one log line; they log nothing themselves.
namespace GRPIMAGESTB
{
struct PICTURE
{
  uint8_t* pixels = nullptr; // width x height x channels bytes
  int width = 0;
  int height = 0;
  int filechannels = 0; // what the file holds
  int channels = 0;     // what was decoded
};

struct ANIMATION
{
  uint8_t* pixels = nullptr; // framecount pictures one after another
  int* delays = nullptr;     // milliseconds, one per frame
  int width = 0;
  int height = 0;
  int filechannels = 0;
  int channels = 0;
  int framecount = 0;
};

struct HDRRESULT
{
  bool loaded = false;
  int width = 0;
  int height = 0;
  int channels = 0;
  int bitsperpixel = 0; // 16 x channels
  float* pixels = nullptr;
  const char* failure = nullptr;
};

struct APNGRESULT
{
  bool loaded = false;
  int playcount = 0;
  int width = 0;
  int height = 0;
  int channels = 0;
  int bitsperpixel = 0;
  int framecount = 0;
  uint8_t** frames = nullptr; // new[] list of framecount malloc'd buffers
  std::string failure;
};

// Maps the file's channel count to the count to decode.
typedef int (*CHANNELCHOICE)(int filechannels);

// 4 channels for grey + alpha and colour + alpha, else 3 (RGB).
int RGBOrRGBA(int filechannels);

// Sets the calling thread's flip-on-load switch when it differs; answers 1.
int SetFlipVerticallyOnLoad(bool flag);

// Width, height and channel count of encoded data, checked against the limits
// (room for 4 float channels per pixel). A transparent colour of a PNG counts
// as an alpha channel. Null on success.
const char* Info(const uint8_t* bytes, size_t length, int& width, int& height, int& channels);

// stb_image's 8-bit decode of checked data in the current row order, with
// short PNG palettes filled up (GRPIMAGEPNGCHUNKS::PadPalette) and OS/2 1.x
// bitmaps widened (GRPIMAGEBMPCORE::Widen). Null, with
// stb_image's reason, when it fails.
uint8_t* Decode(const uint8_t* bytes, size_t length, int& width, int& height, int& filechannels,
                int request, const char*& failure);

// 8-bit decode of any format stb_image reads, with the given row order. A
// TGA whose origin is at the right is turned to read left to right
// (stb_image ignores that bit).
const char* Load(const uint8_t* bytes, size_t length, CHANNELCHOICE choose, bool flip,
                 PICTURE& picture);
// Every frame of a GIF as browsers compose it (GRPIMAGEGIFCANVAS), each
// frame's pixels decoded by stb_image.
const char* LoadGIF(const uint8_t* bytes, size_t length, CHANNELCHOICE choose, bool flip,
                    ANIMATION& animation);

// Float decode keeping the file's channel count, bottom row first; leaves the
// flip switch off. Answers 1.
int LoadHDR(const uint8_t* bytes, size_t length, HDRRESULT& result);

// New buffer of newwidth x newheight x channels: Catmull-Rom when enlarging,
// Mitchell when shrinking (per axis), clamped edges, linear, no alpha
// weighting. Null when a size is not positive or the resize fails.
uint8_t* Resize(const uint8_t* pixels, int width, int height, int newwidth, int newheight,
                int channels);
float* ResizeFloat(const float* pixels, int width, int height, int newwidth, int newheight,
                   int channels);

// Reverses the row order of count frames of width x height pixels in place.
int FlipVertically(void* pixels, int width, int height, int count, int bytesperpixel);
// Reverses the pixel order of every row of count frames in place.
int FlipHorizontally(void* pixels, int width, int height, int count, int bytesperpixel);

// PNG file bytes (malloc'd) of pixels with stride width x channels.
uint8_t* WritePNGToMemory(int width, int height, int channels, const uint8_t* pixels,
                          int& length);
bool WritePNGFile(const char* path, int width, int height, int channels, const uint8_t* pixels);

// True when bytes 1 to 3 read "PNG".
bool IsPNGSignature(const uint8_t* bytes);

// Makes room in owner for the frames an animation announces (a throwing
// new may be refused).
typedef void (*FRAMEROOM)(void* owner, int frames);

// A still PNG as one frame, an animated PNG as composed RGBA frames of the
// full size, in the row order of the calling thread's flip switch (which is
// kept). room, when given, is called before an animation's frames are
// decoded, so that the line about a file short of frames is never followed
// by a refusal of the caller's room for them. Memory refused: no frames,
// the failure "out of memory". Answers 0.
int LoadAPNGFrames(const uint8_t* bytes, size_t length, APNGRESULT& result,
                   FRAMEROOM room = nullptr, void* owner = nullptr);
// Frees the frames and the list of a result and clears it.
void FreeAPNGFrames(APNGRESULT& result);

void Free(void* pixels);
} // namespace GRPIMAGESTB

#endif
