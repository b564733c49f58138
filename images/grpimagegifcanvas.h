#ifndef MOPRA_IMAGES_GRPIMAGEGIFCANVAS_H
#define MOPRA_IMAGES_GRPIMAGEGIFCANVAS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/grpimagescan.h"

// The frames of a walked GIF composed as browsers show them. stb_image
// decodes each frame's pixels alone (from FrameFile); the canvas, transparent
// at first, takes the pixels a frame does not make transparent. Before a
// frame, the one before it is disposed of as it asks: 2 clears its area to
// transparent, 3 puts its area back as it was before it, others leave it.
// A graphic control belongs to the frame right after it.
class GRPIMAGEGIFCANVAS
{
public:
  // Over the data and layout GRPIMAGESCAN::WalkGIF gave; both must outlive it.
  GRPIMAGEGIFCANVAS(const uint8_t* data, const GRPIMAGESCAN::GIFLAYOUT& layout);

  // The frame alone: a GIF of the frame's size holding it at (0, 0), with
  // its colour tables and transparent index, no disposal and no background
  // colour. Empty for a frame without pixels.
  void FrameFile(int index, std::vector<uint8_t>& file) const;
  // Disposes of the frame before, then draws the frame's pixels (layer: RGBA
  // of the frame's size, top row first; alpha 0 leaves the canvas). A null
  // layer draws nothing.
  void Draw(int index, const uint8_t* layer);
  // width x height RGBA, top row first.
  const uint8_t* GetPixels() const { return canvas.data(); }
  // Milliseconds; 0 without a graphic control.
  int GetDelay(int index) const;

private:
  int GetDisposal(int index) const;
  // Copies the frame's area from the same place of from, or clears it.
  void PutBack(const GRPIMAGESCAN::GIFFRAME& frame, const uint8_t* from);

  const uint8_t* data;
  const GRPIMAGESCAN::GIFLAYOUT& layout;
  std::vector<uint8_t> canvas;
  std::vector<uint8_t> saved; // before the last frame that asks to be put back
};

#endif
