#ifndef MOPRA_IMAGES_GRPAPNGREADER_H
#define MOPRA_IMAGES_GRPAPNGREADER_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Chunk-level reader of animated PNG files. For every animation frame it
// rebuilds a single-frame PNG in memory (signature, IHDR with the frame's
// size, the other chunks, the frame's data as IDAT, IEND), has stb_image
// decode it and composes the result onto a canvas of the full image size by
// the frame's dispose and blend operations.
//
// Checks throw GRPAPNGREADER::EXCEPTION naming the failed check; the entry
// point (GRPIMAGESTB::LoadAPNGFrames) catches them.
class GRPAPNGREADER
{
public:
  class EXCEPTION : public std::runtime_error
  {
  public:
    explicit EXCEPTION(const std::string& text) : std::runtime_error(text) {}
  };

  enum dispose_op_t
  {
    DISPOSE_NONE = 0,
    DISPOSE_BACKGROUND = 1,
    DISPOSE_PREVIOUS = 2
  };

  // RGBA pixels, 4 bytes each.
  struct image_t
  {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
  };

  struct IHDR
  {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bit_depth = 0;
    uint8_t color_type = 0;
    uint8_t complession_method = 0;
    uint8_t filter_method = 0;
    uint8_t interlace_method = 0;
  };

  struct fcTL
  {
    uint32_t sequence_number = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t x_offset = 0;
    uint32_t y_offset = 0;
    uint16_t delay_num = 0;
    uint16_t delay_den = 0;
    uint8_t dispose = 0;
    uint8_t blend = 0;
  };

  struct FRAME
  {
    int index = 0;
    image_t image;
    uint16_t delay_num = 0;
    uint16_t delay_den = 0;
    bool defaultimage = false;
  };

  // The loader: reads the signature, IHDR and the chunks up to acTL. The bytes
  // must outlive the reader.
  GRPAPNGREADER(const uint8_t* bytes, size_t length);

  bool has_frame() const { return frame_index < num_frames; }
  FRAME next_frame();
  // True when the chunks ended before the next frame's data: the file holds
  // fewer frames than its acTL says.
  bool ran_out() const;

  const IHDR& GetIHDR() const { return IHDRpayload; }
  uint32_t GetNumFrames() const { return num_frames; }
  uint32_t GetNumPlays() const { return num_plays; }

private:
  // A chunk in the input: length, type, data, CRC.
  struct CHUNK
  {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    uint32_t DataLength() const { return (uint32_t)(size - 12); }
    const uint8_t* Data() const { return bytes + 8; }
    bool IsType(const char* type) const;
  };

  // One piece of the current frame's data as an IDAT chunk: its 8-byte
  // head and the rest (data and CRC) in place in the input. A frame's data
  // is the run of consecutive IDAT (or fdAT) chunks that carry it.
  struct DATACHUNK
  {
    uint8_t head[8] = {};
    const uint8_t* body = nullptr;
    size_t bodysize = 0;
  };

  enum
  {
    STATE_IHDR = 0,
    STATE_ACTL = 1,
    STATE_FCTL = 2,
    STATE_DATA = 3,
    STATE_IEND = 4
  };

  const uint8_t* stream;
  size_t streamsize;
  size_t position = 0;
  int state = STATE_IHDR;
  uint8_t ihdrchunk[25] = {};
  std::vector<DATACHUNK> datachunks;
  size_t databytes = 0;
  // "IDAT" or "fdAT" when the chunk read last carried image data, else
  // null. A data chunk of the same type joins its data.
  const char* lastdata = nullptr;
  bool hasdata = false;
  std::vector<CHUNK> otherchunks;
  size_t otherbytes = 0;
  IHDR IHDRpayload;
  uint32_t num_frames = 0;
  uint32_t num_plays = 0;
  fcTL fcTLpayload;
  image_t canvas;
  uint32_t frame_index = 0;
  bool defaultimage = false;

  bool AtEnd() const;
  CHUNK read_chunk();
  void load_one_chunk();
  void load_fcTL(const CHUNK& chunk);
  // Keeps the data chunk's piece: a new frame's data unless the chunk read
  // before (previous) was a data chunk of the same type.
  void keep_data(const char* type, const char* previous, const uint8_t head[8], const uint8_t* body,
                 size_t bodysize);
  // True when the next chunk in the input is of this type.
  bool next_is(const char* type) const;
  image_t decode_frame() const;
  void blend_frame(const image_t& frame, image_t& target) const;
  void clear_region(image_t& target) const;
  static void blend_over(const uint8_t* s, uint8_t* d);
  static IHDR parse_as_IHDR(const CHUNK& chunk);
  static void parse_as_acTL(const CHUNK& chunk, uint32_t& frames, uint32_t& plays);
  static fcTL parse_as_fcTL(const CHUNK& chunk);
};

#endif
