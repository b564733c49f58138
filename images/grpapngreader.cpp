/*
 * Turns the chunks of an animated PNG into full-size RGBA frames. The constructor reads as far as
 * acTL; next_frame goes on from there, gathering one frame's fcTL and data, rebuilding a small PNG
 * for stb_image and composing the decoded pixels onto a canvas. The canvas carries over between
 * calls, so frames come in file order and cannot be skipped. The state field decides which chunks
 * count: fcTL waits for acTL, and fdAT waits for fcTL. Kept chunks point into the input, so it has
 * to stay in place.
 */
#include "images/grpapngreader.h"

#include <cstring> // memcmp, memcpy, memset

#include "images/grpimagelimits.h"
#include "images/grpimagememory.h"
#include "images/grpimagescan.h"
#include "images/grpimagestb.h"

namespace
{
const uint8_t SIGNATURE[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// The data chunk types, compared by address once kept.
const char* const IDAT = "IDAT";
const char* const FDAT = "fdAT";
// A complete chunk that can be constant: IEND has no data, so its length is 0 and its CRC is the
// same in every PNG.
const uint8_t IEND_CHUNK[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
const int BPP = 4;
// Chunk lengths above this are invalid PNG.
const uint32_t MAX_CHUNK_LENGTH = 0x7FFFFFFFu;
// The other chunks are copied into every frame's PNG: palettes and
// transparency are small, so more than this only costs time.
const size_t MAX_OTHER_BYTES = size_t(4) << 20;

// PNG numbers are big-endian: 0, 0, 1, 44 gives 300. The casts come before the shifts because a
// first byte of 128 or more would overflow a signed int.
uint32_t ReadBE32(const uint8_t* p)
{
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

uint16_t ReadBE16(const uint8_t* p)
{
  return (uint16_t)(p[0] << 8 | p[1]);
}

void WriteBE32(uint8_t* p, uint32_t v)
{
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}

// The macro below passes the checked expression as text, so a message reads "read_chunk : left >=
// 4 failed."
[[noreturn]] void Fail(const char* function, const char* expression)
{
  throw GRPAPNGREADER::EXCEPTION(std::string(function) + " : " + expression + " failed.");
}

#define APNG_CHECK(function, expression) \
  do                                     \
  {                                      \
    if (!(expression))                   \
      Fail(function, #expression);       \
  } while (0)
} // namespace

// The size test comes first, so an empty CHUNK with null bytes answers false without being read.
bool GRPAPNGREADER::CHUNK::IsType(const char* type) const
{
  return size >= 12 && memcmp(bytes + 4, type, 4) == 0;
}

//----------------------------------------------------------------------------
// Loader and chunks
//----------------------------------------------------------------------------

GRPAPNGREADER::GRPAPNGREADER(const uint8_t* bytes, size_t length) : stream(bytes), streamsize(bytes ? length : 0)
{
  // A null input was given size 0, so it fails here before memcmp touches it.
  APNG_CHECK("loader", streamsize >= sizeof(SIGNATURE));
  APNG_CHECK("loader", memcmp(stream, SIGNATURE, sizeof(SIGNATURE)) == 0);
  position = sizeof(SIGNATURE);

  CHUNK first = read_chunk();
  IHDRpayload = parse_as_IHDR(first);
  // Copies 25 bytes, which is within the chunk only because parse_as_IHDR has just insisted on
  // that size: 13 data bytes plus 12 for length, type and CRC.
  memcpy(ihdrchunk, first.bytes, sizeof(ihdrchunk));

  // Stops right after acTL, leaving the frames to next_frame. Image data met on the way is kept,
  // and without acTL the loop runs to the end of the chunks.
  while (state != STATE_ACTL && !AtEnd())
    load_one_chunk();
  // No acTL: a still image when it has image data.
  if (state != STATE_ACTL && hasdata)
    num_frames = 1;
}

bool GRPAPNGREADER::AtEnd() const
{
  return state == STATE_IEND || position >= streamsize;
}

// Returns a view of the chunk at position and steps past it. The size is checked against what is
// left before position moves, so position never passes streamsize and the subtraction here cannot
// wrap.
GRPAPNGREADER::CHUNK GRPAPNGREADER::read_chunk()
{
  size_t left = streamsize - position;
  APNG_CHECK("read_chunk", left >= 4);
  uint32_t length = ReadBE32(stream + position);
  APNG_CHECK("read_chunk", length <= MAX_CHUNK_LENGTH);
  // The length field counts data only; length, type and CRC add 12. A chunk with 13 data bytes
  // takes 25.
  APNG_CHECK("read_chunk", (uint64_t)length + 12 <= left);
  CHUNK chunk;
  chunk.bytes = stream + position;
  chunk.size = (size_t)length + 12;
  position += chunk.size;
  return chunk;
}

void GRPAPNGREADER::load_one_chunk()
{
  CHUNK chunk = read_chunk();
  // Cleared for every chunk and set again by keep_data, so any other chunk in between ends a run
  // of image data.
  const char* previous = lastdata;
  lastdata = nullptr;
  if (chunk.IsType("acTL"))
  {
    if (state == STATE_IHDR)
    {
      state = STATE_ACTL;
      parse_as_acTL(chunk, num_frames, num_plays);
    }
  }
  else if (chunk.IsType("fcTL"))
  {
    // Before acTL the file does not count as animated, and its fcTL chunks are passed over.
    if (state != STATE_IHDR)
      load_fcTL(chunk);
  }
  else if (chunk.IsType("fdAT"))
  {
    // A frame's first fdAT, or one that continues its data.
    if (state == STATE_FCTL || (state == STATE_DATA && previous == FDAT))
    {
      // Rewritten as IDAT without the 4-byte sequence number.
      APNG_CHECK("load_one_chunk", chunk.DataLength() >= 4);
      state = STATE_DATA;
      uint8_t head[8];
      WriteBE32(head, chunk.DataLength() - 4);
      memcpy(head + 4, "IDAT", 4);
      // The body starts after the sequence number and runs through the CRC. With 104 data bytes
      // the chunk has size 116, the new head says 100, and the body is 104 bytes: 100 of data and
      // 4 of CRC.
      keep_data(FDAT, previous, head, chunk.bytes + 12, chunk.size - 12);
      defaultimage = false;
    }
  }
  else if (chunk.IsType("IDAT"))
  {
    keep_data(IDAT, previous, chunk.bytes, chunk.bytes + 8, chunk.size - 8);
    defaultimage = true;
    // IDAT is a frame only when an fcTL came before it. Otherwise the state stays as it was, and
    // the data is dropped when the first frame's fdAT starts a new run.
    if (state == STATE_FCTL)
      state = STATE_DATA;
  }
  else if (chunk.IsType("IEND"))
    state = STATE_IEND;
  else
  {
    otherbytes += chunk.size;
    APNG_CHECK("load_one_chunk", otherbytes <= MAX_OTHER_BYTES);
    otherchunks.push_back(chunk);
  }
}

void GRPAPNGREADER::keep_data(const char* type, const char* previous, const uint8_t head[8], const uint8_t* body,
                              size_t bodysize)
{
  // Compares addresses, which works because callers pass the IDAT and FDAT constants themselves. A
  // null or different previous type means a new run, so the old pieces go.
  if (previous != type)
  {
    datachunks.clear();
    databytes = 0;
  }
  DATACHUNK piece;
  memcpy(piece.head, head, 8);
  piece.body = body;
  piece.bodysize = bodysize;
  datachunks.push_back(piece);
  // Counts the rebuilt chunk, head included, so that decode_frame can reserve the exact size.
  databytes += 8 + bodysize;
  APNG_CHECK("load_one_chunk", databytes <= GRPIMAGELIMITS::MAX_DATA_BYTES);
  lastdata = type;
  hasdata = true;
}

// Looks ahead without moving position; 8 bytes are enough to hold the length and the type.
bool GRPAPNGREADER::next_is(const char* type) const
{
  return streamsize - position >= 8 && memcmp(stream + position + 4, type, 4) == 0;
}

bool GRPAPNGREADER::ran_out() const
{
  return state != STATE_DATA && AtEnd();
}

// Makes this the current frame. The rectangle checks below are what keep blend_frame and
// clear_region inside the canvas, which has the IHDR's size.
void GRPAPNGREADER::load_fcTL(const CHUNK& chunk)
{
  state = STATE_FCTL;
  fcTLpayload = parse_as_fcTL(chunk);
  // In 64 bits: offset + size must not wrap.
  APNG_CHECK("load_one_chunk",
             (uint64_t)fcTLpayload.x_offset + fcTLpayload.width <= IHDRpayload.width);
  APNG_CHECK("load_one_chunk",
             (uint64_t)fcTLpayload.y_offset + fcTLpayload.height <= IHDRpayload.height);
  // Offsets 8 and 12 are the width and height inside the stored IHDR chunk, so the rebuilt PNG
  // declares the frame's size. The CRC behind them stays as read; stb_image does not verify CRCs.
  WriteBE32(ihdrchunk + 8, fcTLpayload.width);
  WriteBE32(ihdrchunk + 12, fcTLpayload.height);
  if (frame_index == 0)
  {
    // The first frame has nothing beneath it: it replaces pixels instead of blending, and going
    // back to the previous canvas means clearing its region.
    fcTLpayload.blend = 0;
    if (fcTLpayload.dispose == DISPOSE_PREVIOUS)
      fcTLpayload.dispose = DISPOSE_BACKGROUND;
  }
}

GRPAPNGREADER::IHDR GRPAPNGREADER::parse_as_IHDR(const CHUNK& chunk)
{
  APNG_CHECK("parse_as_IHDR", chunk.size == 25);
  APNG_CHECK("parse_as_IHDR", chunk.IsType("IHDR"));
  const uint8_t* d = chunk.Data();
  IHDR data;
  data.width = ReadBE32(d);
  data.height = ReadBE32(d + 4);
  data.bit_depth = d[8];
  data.color_type = d[9];
  data.complession_method = d[10];
  data.filter_method = d[11];
  data.interlace_method = d[12];
  return data;
}

void GRPAPNGREADER::parse_as_acTL(const CHUNK& chunk, uint32_t& frames, uint32_t& plays)
{
  APNG_CHECK("parse_as_acTL", chunk.size == 20);
  const uint8_t* d = chunk.Data();
  frames = ReadBE32(d);
  plays = ReadBE32(d + 4);
  APNG_CHECK("parse_as_acTL", frames > 0);
}

GRPAPNGREADER::fcTL GRPAPNGREADER::parse_as_fcTL(const CHUNK& chunk)
{
  APNG_CHECK("parse_as_fcTL", chunk.size == 38);
  const uint8_t* d = chunk.Data();
  fcTL data;
  data.sequence_number = ReadBE32(d);
  data.width = ReadBE32(d + 4);
  data.height = ReadBE32(d + 8);
  data.x_offset = ReadBE32(d + 12);
  data.y_offset = ReadBE32(d + 16);
  data.delay_num = ReadBE16(d + 20);
  data.delay_den = ReadBE16(d + 22);
  uint8_t dispose = d[24];
  uint8_t blend = d[25];
  // Refusing other values here means the switch in next_frame meets known operations.
  APNG_CHECK("parse_as_fcTL", dispose <= 2);
  APNG_CHECK("parse_as_fcTL", blend <= 1);
  data.dispose = dispose;
  data.blend = blend;
  return data;
}

//----------------------------------------------------------------------------
// Frames
//----------------------------------------------------------------------------

GRPAPNGREADER::image_t GRPAPNGREADER::decode_frame() const
{
  // Builds signature, IHDR, other chunks, data and IEND in that order, since a palette has to
  // precede the image data it colours.
  APNG_CHECK("image_t", hasdata);
  std::vector<uint8_t> png;
  png.reserve(sizeof(SIGNATURE) + sizeof(ihdrchunk) + otherbytes + databytes + sizeof(IEND_CHUNK));
  png.insert(png.end(), SIGNATURE, SIGNATURE + sizeof(SIGNATURE));
  png.insert(png.end(), ihdrchunk, ihdrchunk + sizeof(ihdrchunk));
  for (const CHUNK& c : otherchunks)
    png.insert(png.end(), c.bytes, c.bytes + c.size);
  for (const DATACHUNK& piece : datachunks)
  {
    png.insert(png.end(), piece.head, piece.head + 8);
    png.insert(png.end(), piece.body, piece.body + piece.bodysize);
  }
  png.insert(png.end(), IEND_CHUNK, IEND_CHUNK + sizeof(IEND_CHUNK));
  APNG_CHECK("image_t", png.size() <= GRPIMAGELIMITS::MAX_DATA_BYTES);

  // The frame's PNG passes the checks of a still picture.
  if (const char* failure = GRPIMAGESCAN::CheckPNG(png.data(), png.size()))
    throw EXCEPTION(std::string("image_t : ") + failure);
  // Frame rectangles count from the top: decode top row first.
  GRPIMAGESTB::SetFlipVerticallyOnLoad(false);
  int w = 0, h = 0, d = 0;
  const char* failure = nullptr;
  GRPIMAGEMEMORY::BUFFER pixels(GRPIMAGESTB::Decode(png.data(), png.size(), w, h, d, BPP, failure));
  APNG_CHECK("image_t", pixels != nullptr);
  image_t image;
  // A decoded size that differs from the fcTL would make the copy loops and clear_region work on
  // different rectangles, so such a frame is refused.
  bool fits = (uint32_t)w == fcTLpayload.width && (uint32_t)h == fcTLpayload.height;
  // Grey, RGB and palette frames come as four channels, alpha 255.
  if (fits)
  {
    image.width = (uint32_t)w;
    image.height = (uint32_t)h;
    image.pixels.assign(pixels.get(), pixels.get() + (size_t)w * h * BPP);
  }
  pixels.reset();
  APNG_CHECK("image_t", fits);
  return image;
}

// Loads chunks until the frame's data begins, takes the rest of that run, then decodes and
// composes. Each returned image is a full copy of the canvas, so the caller may keep it.
GRPAPNGREADER::FRAME GRPAPNGREADER::next_frame()
{
  APNG_CHECK("next_frame", has_frame());
  while (state != STATE_DATA && !AtEnd())
    load_one_chunk();
  // Chunks that end before the frame's data leave nothing to compose.
  APNG_CHECK("next_frame", state == STATE_DATA);
  // Writers split a frame's data over several chunks.
  while (lastdata && !AtEnd() && next_is(lastdata))
    load_one_chunk();

  // Created once, with the first frame, as transparent black. CheckImage answers null when the
  // size is acceptable.
  if (canvas.pixels.empty())
  {
    APNG_CHECK("next_frame", GRPIMAGELIMITS::CheckImage(IHDRpayload.width, IHDRpayload.height,
                                                        BPP) == nullptr);
    canvas.width = IHDRpayload.width;
    canvas.height = IHDRpayload.height;
    canvas.pixels.assign((size_t)canvas.width * canvas.height * BPP, 0);
  }

  FRAME frame;
  frame.index = (int)frame_index++;
  image_t image = decode_frame();
  frame.delay_num = fcTLpayload.delay_num;
  frame.delay_den = fcTLpayload.delay_den;
  frame.defaultimage = defaultimage;

  // Sends the reader back to waiting for an fcTL, so the next call cannot mistake this frame's
  // data for its own.
  state = STATE_ACTL;
  switch (fcTLpayload.dispose)
  {
  case DISPOSE_NONE:
    blend_frame(image, canvas);
    frame.image = canvas;
    break;
  case DISPOSE_BACKGROUND:
    // Only the frame's region becomes transparent black again, as the
    // format means it.
    blend_frame(image, canvas);
    frame.image = canvas;
    clear_region(canvas);
    break;
  case DISPOSE_PREVIOUS:
    // Blends onto the returned copy and leaves the canvas untouched, which saves having to restore
    // it afterwards.
    frame.image = canvas;
    blend_frame(image, frame.image);
    break;
  default:
    throw EXCEPTION("apng::next_frame : unknown apng::dispose_op_t");
  }
  return frame;
}

void GRPAPNGREADER::blend_frame(const image_t& frame, image_t& target) const
{
  size_t rowbytes = (size_t)frame.width * BPP;
  for (uint32_t j = 0; j < frame.height; j++)
  {
    const uint8_t* s = frame.pixels.data() + j * rowbytes;
    // Start of row j in the target: with width 10, offsets x 2 and y 3, row 1 begins at (4 * 10 +
    // 2) * 4 = byte 168.
    uint8_t* d = target.pixels.data() +
                 ((size_t)(fcTLpayload.y_offset + j) * target.width + fcTLpayload.x_offset) * BPP;
    if (fcTLpayload.blend == 0)
    {
      memcpy(d, s, rowbytes);
      continue;
    }
    for (uint32_t i = 0; i < frame.width; i++)
      blend_over(s + i * BPP, d + i * BPP);
  }
}

void GRPAPNGREADER::clear_region(image_t& target) const
{
  size_t rowbytes = (size_t)fcTLpayload.width * BPP;
  for (uint32_t j = 0; j < fcTLpayload.height; j++)
    memset(target.pixels.data() +
               ((size_t)(fcTLpayload.y_offset + j) * target.width + fcTLpayload.x_offset) * BPP,
           0, rowbytes);
}

// Puts s over d with straight alpha. Transparent sources change nothing; opaque sources or empty
// targets take a plain copy, so the division below never meets a zero sum.
void GRPAPNGREADER::blend_over(const uint8_t* s, uint8_t* d)
{
  if (s[3] == 0)
    return;
  if (s[3] == 255 || d[3] == 0)
  {
    memcpy(d, s, BPP);
    return;
  }
  // Weights are scaled by 255 to stay in integers. Source alpha 128 over alpha 255 gives a = 32640
  // and b = 32385; colour 200 over 100 becomes 9766500 / 65025 = 150, and alpha 65025 / 255 = 255.
  int a = s[3] * 255;
  int b = (255 - s[3]) * d[3];
  for (int c = 0; c < 3; c++)
    d[c] = (uint8_t)((s[c] * a + d[c] * b) / (a + b));
  d[3] = (uint8_t)((a + b) / 255);
}
