#ifndef MOPRA_IMAGES_GRPIMAGELIMITS_H
#define MOPRA_IMAGES_GRPIMAGELIMITS_H

#include <cstddef>
#include <cstdint>

// Limits every image reader checks before it allocates or decodes. The
// decoders underneath trust their input too much, so a file must pass these
// first. Each check answers null when the value is acceptable, else the reason
// for the reader's log line.
class GRPIMAGELIMITS
{
public:
  // Encoded bytes of one file or memory image.
  static constexpr size_t MAX_DATA_BYTES = size_t(256) << 20;
  // Width or height of one picture, in pixels.
  static constexpr int64_t MAX_SIDE = 16384;
  // Width x height of one picture.
  static constexpr int64_t MAX_PIXELS = int64_t(1) << 26;
  // Decoded bytes of every frame or face together.
  static constexpr int64_t MAX_DECODED_BYTES = int64_t(1) << 30;
  // Frames of an animation.
  static constexpr int64_t MAX_FRAMES = 4096;
  // Decoded bytes of a GIF animation, and those bytes times the frame count:
  // stb_image grows its output once per frame, so a decode copies up to
  // frames x bytes.
  static constexpr int64_t MAX_ANIMATION_BYTES = int64_t(32) << 20;
  static constexpr int64_t MAX_ANIMATION_COPY = int64_t(4) << 30;

  // Deflate codes at most 258 bytes in 2 bits.
  static constexpr uint64_t MAX_DEFLATE_RATIO = 1032;
  // An LZW code gives at most 4096 bytes, and a code that long is 12 bits
  // wide (shorter codes give fewer bytes still).
  static constexpr uint64_t MAX_LZW_STRING = 4096;

  // The most bytes compressed bytes of either scheme can give.
  static uint64_t MostDeflateBytes(uint64_t compressed) { return (compressed + 1) * MAX_DEFLATE_RATIO; }
  static uint64_t MostLZWBytes(uint64_t compressed) { return (compressed * 8 / 12 + 1) * MAX_LZW_STRING; }

  // The reason every reader gives when a pixel buffer is refused.
  static constexpr const char* NO_MEMORY = "out of memory";

  static const char* CheckData(const void* data, size_t size);
  // bytesPerPixel counts bytes (a float channel is 4 bytes).
  static const char* CheckImage(int64_t width, int64_t height, int64_t bytesPerPixel,
                                int64_t frames = 1);
};

#endif
