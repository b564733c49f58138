#ifndef MOPRA_IMAGES_GRPIMAGE_H
#define MOPRA_IMAGES_GRPIMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/grpstring.h"
#include "foundation/kvector.h"
#include "images/grpimagememory.h"

// A decoded picture of the classic scene model: one pixel buffer per frame (or
// six for the faces of a cube map). Rows run from the bottom row of the
// picture to the top one, without padding; channels red, green, blue, alpha,
// 8 bits each, except in float (HDR) images, whose buffers hold
// width x height x channels 32-bit floats.
//
// The base class decodes every format stb_image reads; subclasses replace the
// format decoder (DecodeData). Buffers come from malloc (NewBuffer) and belong
// to the image; a buffer handed to SetBuffer passes to the image. Memory
// refused anywhere in a load (a throwing new included) fails the load with
// one line, "out of memory", and leaves no buffer.
class GRPIMAGE
{
public:
  GRPIMAGE();
  virtual ~GRPIMAGE();
  GRPIMAGE(const GRPIMAGE&) = delete;
  GRPIMAGE& operator=(const GRPIMAGE&) = delete;

  // Reads the whole file and decodes it with this class's reader. False (and
  // one log line) when the file cannot be read or decoded.
  virtual bool LoadFile(const char16_t* path);
  // Reduces the size by the "texturedetail" setting; answers true.
  virtual bool ApplyTextureDetail();
  // Decodes encoded bytes through stb_image, then applies the texture detail.
  virtual bool LoadFromMemory(const uint8_t* data, size_t size);
  virtual bool LoadFromBase64(const std::string& text);
  // Each line is a complete Base64 text; their bytes are joined in order.
  virtual bool LoadFromBase64Lines(const KVECTOR<GRPSTRING>& lines);
  // As LoadFromBase64Lines, saying nothing: false with the failure given
  // (GRPIMAGELIMITS::NO_MEMORY when memory was refused) for the caller to say.
  bool DecodeBase64Lines(const KVECTOR<GRPSTRING>& lines, std::string& failure);
  // Takes over a malloc'd buffer as the single buffer; false, the buffer
  // freed and the picture kept, when memory is refused.
  virtual bool SetBuffer(uint8_t* buffer, int width, int height, int bytesPerPixel);
  virtual bool Save(const char16_t* path);
  virtual bool FlipVertical();
  virtual bool IsValid();
  virtual bool FreeFrames();
  // Buffer index, or null outside the buffer count.
  virtual uint8_t* GetFrame(int index);
  // width x height x bytes per pixel (elements, floats for HDR images).
  virtual int GetSize();
  virtual int GetWidth();
  virtual int GetHeight();
  virtual int GetBytesPerPixel();
  virtual int GetBitsPerPixel();
  virtual int GetUserValue();
  virtual int GetTextureValue();
  virtual bool IsCubeMap();
  // Frees the current buffers, then makes a list of count empty entries;
  // false, holding none, when memory is refused.
  virtual bool AllocateFrames(int count);
  virtual GRPSTRING& GetName();
  virtual bool IsFloat();

  // Decodes bytes with this class's format reader (no texture detail).
  bool LoadFromData(const uint8_t* data, size_t size);
  // The reduction for an explicit setting value.
  bool ApplyTextureDetail(int detail);
  // A one-buffer placeholder: opaque magenta for 24 and 32 bits.
  bool Create(int width, int height, int bitsPerPixel);
  // Writes buffer 0 unformatted; nothing when the file cannot be opened.
  void SaveRaw(const char* path);
  // Hands buffer index to the caller (who frees it with FreeBuffer); the
  // image keeps a null entry.
  uint8_t* ReleaseFrame(int index);

  // True when the last load failed for want of memory.
  bool IsRefused() const { return refused; }
  int GetFrameCount() const { return frameCount; }
  int GetBufferCount() const { return bufferCount; }
  // Bytes of one buffer.
  size_t GetFrameBytes() const;

  // Null when memory is refused.
  static uint8_t* NewBuffer(size_t bytes);
  static void FreeBuffer(void* buffer);
  // A list of count buffers of frameBytes each, copied from the frames that
  // follow one another at pixels; null, holding nothing, when memory is
  // refused.
  static uint8_t** CopyFrames(const uint8_t* pixels, int count, size_t frameBytes);
  // Frees count buffers of a list (null entries skipped) and the list.
  static void FreeFrameList(uint8_t** list, int count);
  // The "texturedetail" setting.
  static int GetTextureDetailSetting();

protected:
  int frameCount = 1;
  int width = 0;
  int height = 0;
  int bytesPerPixel = 4;
  int bitsPerPixel = 0;
  int userValue = 0;
  int bufferCount = 0;
  uint8_t** buffers = nullptr;
  int textureValue = 0;
  GRPSTRING name;
  int byteSize = 0;
  bool cubeMap = false;
  bool refused = false;

  // The class's format reader: fills the image from encoded bytes or answers
  // false with the reason. The base decodes through stb_image.
  virtual bool DecodeData(const uint8_t* data, size_t size, std::string& failure);
  // Class name for log lines.
  virtual const char* GetClassName() const { return "GRPIMAGE"; }

  // Resets sizes and frees every buffer.
  void Clear();
  // The bytes of the Base64 lines joined in order; false, with the failure,
  // when memory was refused.
  static bool JoinBase64(const KVECTOR<GRPSTRING>& lines, std::vector<uint8_t>& bytes, std::string& failure);
  // Takes over a list of count malloc'd buffers.
  void TakeBuffers(uint8_t** list, int count);
  // Takes over a decoded picture: count buffers of newwidth x newheight
  // pixels, bitsPerPixel 8 x bytes per pixel unless given.
  void AdoptFrames(uint8_t** list, int count, int newwidth, int newheight, int newbytesPerPixel,
                   int frames = 1, int bits = 0);
  // As AdoptFrames with one buffer; throws std::bad_alloc, the buffer freed
  // and the picture kept, when its list is refused.
  void AdoptFrame(GRPIMAGEMEMORY::BUFFER pixels, int newwidth, int newheight, int newbytesPerPixel,
                  int frames = 1, int bits = 0);
  void LogFailure(const char* method, const char16_t* path, const std::string& failure) const;
  // A failed load: no picture and its one line; answers false.
  bool Failed(const char* method, const char16_t* path, const std::string& failure);
};

#endif
