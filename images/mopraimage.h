#ifndef MOPRA_IMAGES_MOPRAIMAGE_H
#define MOPRA_IMAGES_MOPRAIMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/grpmatrix.h"
#include "foundation/kvector.h"
#include "images/grpimagememory.h"

namespace MOPRA
{
// A decoded picture of the entity layer: one or more frames of pixels, rows
// bottom-up, with one texture matrix per frame or sprite cell. Frame buffers
// come from the C heap (malloc, as stb_image hands them out); the image owns
// and frees them. Every frame has its own buffer. Memory refused anywhere in
// a load or a copy (a throwing new included) is one line and no frame made
// by that call.
class IMAGE
{
public:
  IMAGE() = default;
  IMAGE(const IMAGE&) = delete;
  IMAGE& operator=(const IMAGE&) = delete;
  virtual ~IMAGE();

  // The image class the name's text from its first "." picks, loaded from
  // the file of that name; null for an empty name or one without ".", or
  // (one line) when the image itself is refused. A failed load still gives
  // the image, without frames.
  static IMAGE* Create(const std::string& name);
  // As Create, without loading the file.
  static IMAGE* CreateUnloaded(const std::string& name);
  // width x height RGBA bytes of one colour (components 0 to 1).
  static IMAGE* CreateFromColor(float red, float green, float blue, float alpha, int32_t width,
                                int32_t height);
  // The picture of the concatenated Base64 lines, named name and put into
  // the image cache whether or not it decoded; null (one line) when the
  // image or its place in the cache is refused.
  static IMAGE* CreateFromBase64Lines(const std::vector<std::string>& lines,
                                      const std::string& name);
  // Every frame of every file in order; files of another size are skipped.
  static IMAGE* CreateFromFiles(const std::vector<std::string>& names);
  // A new, empty image.
  static IMAGE* CreateEmpty() { return new IMAGE(); }

  // Decodes the file named by file; false (one log line) leaves no frame.
  virtual bool LoadFile();
  // Writes frame 0 as PNG to file (PNG images only; others answer true).
  virtual bool Save() { return true; }
  // Decodes an encoded picture in memory into one RGB or RGBA frame; bytes
  // stb_image cannot decode are tried as TIFF.
  virtual bool LoadFromMemory(const uint8_t* bytes, size_t length);

  // Frees the current frames and makes count new uninitialised ones of
  // width x height x channels bytes; 0 only frees.
  bool AllocateFrames(int32_t count);
  // Takes the pixels over as the only frame; throws std::bad_alloc, the
  // pixels freed and no frame left, when its list is refused.
  bool SetFrame(uint8_t* pixels, int32_t width, int32_t height, int32_t channels);
  // Appends a copy of each of other's frames and takes its format. Refused
  // (false, one log line) when this image has frames of another format.
  bool AddFrames(const IMAGE& other);
  // One matrix per cell, row by row from the top, taking (u, v) with v up
  // (as meshes give it) onto the cell; the picture stays one
  // frame. None without pixels or with more cells than pixels on a side.
  // False, no cells and one log line, when memory for them is refused.
  bool CutSprites(int32_t columns, int32_t rows, int32_t marginx, int32_t marginy,
                  int32_t spacingx, int32_t spacingy);
  // Bytes of one frame (float channels count 4 bytes).
  size_t GetFrameBytes() const;

  // Studio-swing BT.601 to RGB, each clamped to 0..255; answers 0.
  static int YCbCrToRGB(int y, int cb, int cr, uint8_t& red, uint8_t& green, uint8_t& blue);

  std::string name; // the key under which the image is cached
  std::string file; // the path LoadFile opens
  KVECTOR<void*> frames;
  bool loop = false;
  int32_t framecount = 1;
  KVECTOR<GRPMATRIX> matrices;
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 0;
  int32_t bitsperpixel = 0;
  int32_t framesize = 0;
  bool isfloat = false;

protected:
  // Fills the image from encoded bytes; false with the reason.
  virtual bool Decode(const uint8_t* bytes, size_t length, std::string& failure);
  // The first picture of TIFF bytes as one RGBA frame, decoded by a
  // temporary TIFF image.
  bool DecodeTIFF(const uint8_t* bytes, size_t length, std::string& failure);
  // Drops every frame and matrix and zeroes the sizes.
  void Reset();
  void FreeFrames();
  // Frees the frames from index held on and unlists them.
  void DropFramesFrom(uint32_t held);
  // Lists a frame; throws std::bad_alloc, the pixels freed, when the list
  // cannot grow.
  void AddFrame(GRPIMAGEMEMORY::BUFFER pixels);
  void AddIdentityMatrices();
  void LogFailure(const char* method, const std::string& reason) const;
  // A failed load: no frame and its one line; answers false.
  bool Failed(const char* method, const std::string& failure);
};
} // namespace MOPRA

#endif
