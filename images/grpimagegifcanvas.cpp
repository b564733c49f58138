/*
 * Composes GIF frames on one RGBA canvas. FrameFile cuts a frame out as a small GIF for decoding
 * elsewhere, and Draw lays the decoded pixels over the canvas. The canvas and its saved copy carry
 * over between calls, so Draw has to run once per frame, in order from 0, with GetPixels read
 * before the next call.
 */
#include "images/grpimagegifcanvas.h"

#include <cstring> // memcpy, memset

#include "images/grpimagecursor.h"

namespace
{
const size_t SCREEN_BYTES = 13; // signature, screen descriptor
} // namespace

GRPIMAGEGIFCANVAS::GRPIMAGEGIFCANVAS(const uint8_t* data, const GRPIMAGESCAN::GIFLAYOUT& layout)
  : data(data), layout(layout), canvas((size_t)layout.width * layout.height * 4, 0)
{
}

void GRPIMAGEGIFCANVAS::FrameFile(int index, std::vector<uint8_t>& file) const
{
  file.clear();
  const GRPIMAGESCAN::GIFFRAME& frame = layout.list[(size_t)index];
  if (frame.width == 0 || frame.height == 0)
    return;
  file.insert(file.end(), data, data + 6);
  GRPIMAGECURSOR::PutLE16(file, frame.width);
  GRPIMAGECURSOR::PutLE16(file, frame.height);
  file.insert(file.end(), {data[10], 0, 0}); // the global table's flags, background 0
  file.insert(file.end(), data + SCREEN_BYTES, data + layout.tableEnd);
  // Offset 0 holds the signature, so it can stand for a frame without a control.
  if (frame.control)
  {
    const uint8_t* control = data + frame.control;
    // Only the transparency flag of the packed byte.
    file.insert(file.end(), {0x21, 0xF9, 4, (uint8_t)(control[0] & 1), control[1], control[2], control[3], 0});
  }
  file.insert(file.end(), {0x2C, 0, 0, 0, 0});
  // The 4 skipped bytes are the frame's position, replaced by the zeros above.
  file.insert(file.end(), data + frame.descriptor + 4, data + frame.end);
  file.push_back(0x3B);
}

void GRPIMAGEGIFCANVAS::Draw(int index, const uint8_t* layer)
{
  if (index > 0)
  {
    int disposal = GetDisposal(index - 1);
    if (disposal == 2)
      PutBack(layout.list[(size_t)index - 1], nullptr);
    else if (disposal == 3)
      PutBack(layout.list[(size_t)index - 1], saved.data());
  }
  // The copy must follow the disposal above and precede the drawing below, or the next call would
  // put back the wrong pixels.
  if (GetDisposal(index) == 3)
    saved = canvas;
  const GRPIMAGESCAN::GIFFRAME& frame = layout.list[(size_t)index];
  for (uint32_t row = 0; layer && row < frame.height; row++)
  {
    // Nothing is clipped here, so the layout must keep the frame inside the screen.
    uint8_t* to = canvas.data() + (((size_t)frame.y + row) * layout.width + frame.x) * 4;
    const uint8_t* from = layer + (size_t)row * frame.width * 4;
    for (uint32_t i = 0; i < frame.width; i++, to += 4, from += 4)
      if (from[3])
        memcpy(to, from, 4);
  }
}

int GRPIMAGEGIFCANVAS::GetDelay(int index) const
{
  size_t control = layout.list[(size_t)index].control;
  // The file counts hundredths of a second: bytes 0A 00 give 100 ms.
  return control ? 10 * (data[control + 1] | data[control + 2] << 8) : 0;
}

int GRPIMAGEGIFCANVAS::GetDisposal(int index) const
{
  size_t control = layout.list[(size_t)index].control;
  // Bits 2 to 4 of the packed byte: 0x09 gives disposal 2.
  return control ? (data[control] >> 2) & 7 : 0;
}

void GRPIMAGEGIFCANVAS::PutBack(const GRPIMAGESCAN::GIFFRAME& frame, const uint8_t* from)
{
  size_t bytes = (size_t)frame.width * 4;
  for (uint32_t row = 0; row < frame.height && bytes; row++)
  {
    size_t at = (((size_t)frame.y + row) * layout.width + frame.x) * 4;
    if (from)
      memcpy(canvas.data() + at, from + at, bytes);
    else
      memset(canvas.data() + at, 0, bytes);
  }
}
