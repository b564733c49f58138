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

  static const char* CheckData(const void* data, size_t size);
  // bytesPerPixel counts bytes (a float channel is 4 bytes).
  static const char* CheckImage(int64_t width, int64_t height, int64_t bytesPerPixel,
                                int64_t frames = 1);
};

#endif
