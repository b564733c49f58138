/*
 * Holds a decoded picture and owns its pixel buffers. The loading methods bring encoded bytes to
 * DecodeData inside GRPIMAGEMEMORY::Run, which reports refused memory as a failure text;
 * AdoptFrame then replaces the old picture, and the rows are flipped. Two allocators are in play:
 * pixel buffers use malloc and free, while the list that points to them uses new[] and delete[],
 * so the two must not be mixed. Entries in the list may be null, as after ReleaseFrame.
 */
#include "images/grpimage.h"

#include <cstdio>  // fopen for SaveRaw, snprintf
#include <cstdlib> // malloc, free
#include <cstring> // memset, memcpy
#include <memory>
#include <new> // std::nothrow
#include <vector>

#include "foundation/klogsink.h"
#include "images/base64.h"
#include "images/grpimagefile.h"
#include "images/grpimagelimits.h"
#include "images/grpimagememory.h"
#include "images/grpimagestb.h"
#include "platform/grpsettings.h"

GRPIMAGE::GRPIMAGE()
{
}

GRPIMAGE::~GRPIMAGE()
{
  Clear();
}

//----------------------------------------------------------------------------
// Loading
//----------------------------------------------------------------------------

bool GRPIMAGE::LoadFile(const char16_t* path)
{
  refused = false;
  std::string failure;
  // The decoding stays inside the lambda because GetData belongs to the file object, which ends
  // with it.
  bool decoded = GRPIMAGEMEMORY::Run(
      [&] {
        GRPIMAGEFILE file;
        if (const char* reason = file.Read(path))
        {
          failure = reason;
          return false;
        }
        return DecodeData(file.GetData(), file.GetSize(), failure);
      },
      failure);
  // Failed runs only when decoding did not succeed, and its own answer is false.
  return decoded || Failed("LoadFile", path, failure);
}

// Calls DecodeData virtually, so a subclass's own format is read here, whereas LoadFromMemory
// names the base version.
bool GRPIMAGE::LoadFromData(const uint8_t* data, size_t size)
{
  std::string failure;
  bool decoded = GRPIMAGEMEMORY::Run([&] { return DecodeData(data, size, failure); }, failure);
  return decoded || Failed("LoadFromData", nullptr, failure);
}

// Clears first, so a failed load never leaves the earlier picture behind. The failure text itself
// tells refused memory apart from bad data.
bool GRPIMAGE::Failed(const char* method, const char16_t* path, const std::string& failure)
{
  Clear();
  refused = failure == GRPIMAGELIMITS::NO_MEMORY;
  LogFailure(method, path, failure);
  return false;
}

bool GRPIMAGE::DecodeData(const uint8_t* data, size_t size, std::string& failure)
{
  GRPIMAGESTB::PICTURE picture;
  if (const char* reason = GRPIMAGESTB::Load(data, size, GRPIMAGESTB::RGBOrRGBA, false, picture))
  {
    failure = reason;
    return false;
  }
  // The BUFFER owns the pixels before AdoptFrame allocates its list, so a throw there still frees
  // them. Flipping comes after, since it needs the buffers and sizes in place, and yields the
  // bottom-first rows this class keeps.
  AdoptFrame(GRPIMAGEMEMORY::BUFFER(picture.pixels), picture.width, picture.height,
             picture.channels);
  FlipVertical();
  return true;
}

bool GRPIMAGE::LoadFromMemory(const uint8_t* data, size_t size)
{
  std::string failure;
  // The qualified name skips any override: these bytes go through stb_image even in a subclass.
  bool decoded =
      GRPIMAGEMEMORY::Run([&] { return GRPIMAGE::DecodeData(data, size, failure); }, failure);
  if (!decoded)
    return Failed("LoadFromMemory", nullptr, failure);
  ApplyTextureDetail();
  return true;
}

// Wraps the text as a list of one line, so both forms share a single path.
bool GRPIMAGE::LoadFromBase64(const std::string& text)
{
  KVECTOR<GRPSTRING> lines;
  lines.Add(GRPSTRING(text));
  return LoadFromBase64Lines(lines);
}

bool GRPIMAGE::LoadFromBase64Lines(const KVECTOR<GRPSTRING>& lines)
{
  std::vector<uint8_t> bytes;
  std::string failure;
  if (!JoinBase64(lines, bytes, failure))
    return Failed("LoadFromBase64Lines", nullptr, failure);
  return LoadFromMemory(bytes.data(), bytes.size());
}

bool GRPIMAGE::DecodeBase64Lines(const KVECTOR<GRPSTRING>& lines, std::string& failure)
{
  std::vector<uint8_t> bytes;
  // Decoding starts only if joining worked. This path writes no log line and leaves the refused
  // flag alone, so the caller learns the cause from failure.
  if (!JoinBase64(lines, bytes, failure) ||
      !GRPIMAGEMEMORY::Run([&] { return GRPIMAGE::DecodeData(bytes.data(), bytes.size(), failure); }, failure))
  {
    Clear();
    return false;
  }
  ApplyTextureDetail();
  return true;
}

bool GRPIMAGE::JoinBase64(const KVECTOR<GRPSTRING>& lines, std::vector<uint8_t>& bytes, std::string& failure)
{
  return GRPIMAGEMEMORY::Run(
      [&] {
        for (uint32_t i = 0; i < lines.size; i++)
        {
          // Lines are decoded one by one because decoding stops at the first '='. "QQ==" and
          // "Qg==" give two bytes, 0x41 and 0x42; run together as one text they would give just
          // the first.
          std::vector<uint8_t> part = Base64Decode(lines.data[i].ConvertToStdString());
          bytes.insert(bytes.end(), part.begin(), part.end());
        }
        return true;
      },
      failure);
}

//----------------------------------------------------------------------------
// Texture detail
//----------------------------------------------------------------------------

bool GRPIMAGE::ApplyTextureDetail()
{
  return ApplyTextureDetail(GetTextureDetailSetting());
}

int GRPIMAGE::GetTextureDetailSetting()
{
  return GRPSETTINGS::Get().textureDetail;
}

bool GRPIMAGE::ApplyTextureDetail(int detail)
{
  // Settings 0 and 5 mean full size, and an image without buffers or size has nothing to reduce.
  if (detail == 0 || detail == 5 || !buffers || bufferCount <= 0 || width <= 0 || height <= 0)
    return true;
  // Divisions round down: a 100 x 6 picture becomes 12 x 0 at setting 1, which the limits below
  // raise to 12 x 1, and 75 x 4 at setting 4.
  int newwidth = width, newheight = height;
  switch (detail)
  {
  case 1:
    newwidth = width / 8, newheight = height / 8;
    break;
  case 2:
    newwidth = width / 4, newheight = height / 4;
    break;
  case 3:
    newwidth = width / 2, newheight = height / 2;
    break;
  case 4:
    newwidth = (int)(width * 0.75), newheight = (int)(height * 0.75);
    break;
  }
  // A picture never shrinks below one pixel.
  if (newwidth < 1)
    newwidth = 1;
  if (newheight < 1)
    newheight = 1;

  // All buffers or none: a failed resize keeps the picture as it was.
  std::unique_ptr<uint8_t*[]> resized(new (std::nothrow) uint8_t*[bufferCount]());
  if (!resized)
    return true;
  for (int i = 0; i < bufferCount; i++)
  {
    // The new list starts out all null, so a missing buffer stays missing in the result.
    if (!buffers[i])
      continue;
    // For float images bytesPerPixel is the number of channels, not of bytes.
    resized[i] = IsFloat() ? (uint8_t*)GRPIMAGESTB::ResizeFloat((const float*)buffers[i], width,
                                                                height, newwidth, newheight,
                                                                bytesPerPixel)
                           : GRPIMAGESTB::Resize(buffers[i], width, height, newwidth, newheight,
                                                 bytesPerPixel);
    if (!resized[i])
    {
      for (int k = 0; k < i; k++)
        FreeBuffer(resized[k]);
      return true;
    }
  }
  // Every resize has succeeded by now, so the old buffers can go. The unique_ptr later frees just
  // the list, as the buffers in it now belong to the image.
  for (int i = 0; i < bufferCount; i++)
  {
    FreeBuffer(buffers[i]);
    buffers[i] = resized[i];
  }
  width = newwidth;
  height = newheight;
  byteSize = width * height * bytesPerPixel;
  return true;
}

//----------------------------------------------------------------------------
// Buffers
//----------------------------------------------------------------------------

bool GRPIMAGE::Create(int newwidth, int newheight, int bits)
{
  // Accepts 8, 16, 24 or 32 bits. Bad arguments are turned away before Clear, so they leave the
  // current picture alone; refused memory after it leaves the image empty.
  int bytes = bits / 8;
  if (bits % 8 != 0 || bytes < 1 || bytes > 4 ||
      GRPIMAGELIMITS::CheckImage(newwidth, newheight, bytes))
    return false;
  Clear();
  GRPIMAGEMEMORY::BUFFER buffer(NewBuffer((size_t)newwidth * newheight * bytes));
  if (!buffer)
    return false;
  uint8_t* pixels = buffer.get();
  // Sets all channels to 255, alpha included; the loop then zeroes the second byte of each pixel,
  // so pixel 2 at 3 bytes each changes at index 7.
  memset(pixels, 0xFF, (size_t)newwidth * newheight * bytes);
  // Green off: magenta. A one-byte pixel has no green.
  if (bytes >= 2)
    for (int i = 0; i < newwidth * newheight; i++)
      pixels[i * bytes + 1] = 0;
  std::string failure;
  return GRPIMAGEMEMORY::Run(
      [&] {
        AdoptFrame(std::move(buffer), newwidth, newheight, bytes);
        return true;
      },
      failure);
}

bool GRPIMAGE::SetBuffer(uint8_t* buffer, int newwidth, int newheight, int newbytesPerPixel)
{
  // Takes ownership before anything can fail, so the caller must not free the buffer whatever the
  // answer. It has to match the given size, which is not measured here.
  GRPIMAGEMEMORY::BUFFER held(buffer);
  std::string failure;
  return GRPIMAGEMEMORY::Run(
      [&] {
        // The frame count is the picture's, kept.
        AdoptFrame(std::move(held), newwidth, newheight, newbytesPerPixel, frameCount);
        return true;
      },
      failure);
}

// Sets up the list alone: the entries are null and the picture's sizes stay as they were.
bool GRPIMAGE::AllocateFrames(int count)
{
  FreeFrames();
  if (count <= 0)
    return true;
  buffers = new (std::nothrow) uint8_t*[count]();
  if (!buffers)
    return false;
  bufferCount = count;
  return true;
}

// Frees the buffers, then their list. Resetting both fields makes a second call harmless; the
// sizes are left for Clear to reset.
bool GRPIMAGE::FreeFrames()
{
  if (buffers)
  {
    for (int i = 0; i < bufferCount; i++)
      FreeBuffer(buffers[i]);
    delete[] buffers;
  }
  buffers = nullptr;
  bufferCount = 0;
  return true;
}

// The list must come from new[] and must not be the current one, which is freed first.
void GRPIMAGE::TakeBuffers(uint8_t** list, int count)
{
  FreeFrames();
  buffers = list;
  bufferCount = count;
}

void GRPIMAGE::AdoptFrame(GRPIMAGEMEMORY::BUFFER pixels, int newwidth, int newheight,
                          int newbytesPerPixel, int frames, int bits)
{
  // If this allocation throws, pixels still owns the buffer and the picture is untouched.
  // Ownership is given up only after AdoptFrames has stored the pointer.
  uint8_t** list = new uint8_t*[1]{pixels.get()};
  AdoptFrames(list, 1, newwidth, newheight, newbytesPerPixel, frames, bits);
  pixels.release();
}

void GRPIMAGE::AdoptFrames(uint8_t** list, int count, int newwidth, int newheight,
                           int newbytesPerPixel, int frames, int bits)
{
  TakeBuffers(list, count);
  width = newwidth;
  height = newheight;
  bytesPerPixel = newbytesPerPixel;
  // A bits value of 0 means derive it: 3 bytes per pixel give 24.
  bitsPerPixel = bits ? bits : 8 * newbytesPerPixel;
  byteSize = width * height * bytesPerPixel;
  frameCount = frames;
}

void GRPIMAGE::Clear()
{
  // Named explicitly so that no override runs. bytesPerPixel, frameCount and name keep their
  // values.
  GRPIMAGE::FreeFrames();
  width = height = bitsPerPixel = byteSize = 0;
  cubeMap = false;
}

// The null left in the list keeps FreeFrames from freeing a buffer the caller now owns.
uint8_t* GRPIMAGE::ReleaseFrame(int index)
{
  uint8_t* buffer = GetFrame(index);
  if (buffer)
    buffers[index] = nullptr;
  return buffer;
}

uint8_t* GRPIMAGE::GetFrame(int index)
{
  if (!buffers || index < 0 || index >= bufferCount)
    return nullptr;
  return buffers[index];
}

// A 64 x 32 float image with 3 channels has 6144 values, so 24576 bytes. The cast is there because
// IsFloat is not const.
size_t GRPIMAGE::GetFrameBytes() const
{
  size_t element = const_cast<GRPIMAGE*>(this)->IsFloat() ? sizeof(float) : 1;
  return (size_t)width * height * bytesPerPixel * element;
}

uint8_t* GRPIMAGE::NewBuffer(size_t bytes)
{
  // malloc(0) may return null, which callers would take for refused memory, so at least one byte
  // is requested.
  return (uint8_t*)malloc(bytes ? bytes : 1);
}

void GRPIMAGE::FreeBuffer(void* buffer)
{
  free(buffer);
}

uint8_t** GRPIMAGE::CopyFrames(const uint8_t* pixels, int count, size_t frameBytes)
{
  // A count of 0 still yields a list, with one null entry, because null is reserved for refused
  // memory.
  uint8_t** list = new (std::nothrow) uint8_t*[count > 0 ? count : 1]();
  for (int i = 0; list && i < count; i++)
  {
    list[i] = NewBuffer(frameBytes);
    if (!list[i])
    {
      // Frees the i buffers already copied along with the list.
      FreeFrameList(list, i);
      return nullptr;
    }
    memcpy(list[i], pixels + i * frameBytes, frameBytes);
  }
  return list;
}

void GRPIMAGE::FreeFrameList(uint8_t** list, int count)
{
  // A null list is accepted: the loop does not run, and delete[] ignores null.
  for (int i = 0; list && i < count; i++)
    FreeBuffer(list[i]);
  delete[] list;
}

bool GRPIMAGE::FlipVertical()
{
  if (buffers && width > 0 && height > 0)
  {
    // A float channel is four bytes wide.
    int pixelbytes = bytesPerPixel * (IsFloat() ? (int)sizeof(float) : 1);
    for (int i = 0; i < bufferCount; i++)
      GRPIMAGESTB::FlipVertically(buffers[i], width, height, 1, pixelbytes);
  }
  return true;
}

//----------------------------------------------------------------------------
// Saving and queries
//----------------------------------------------------------------------------

bool GRPIMAGE::Save(const char16_t* path)
{
  return true;
}

// Writes the bytes as they lie in memory, bottom row first and without a header, so a reader needs
// to know the size and channels already.
void GRPIMAGE::SaveRaw(const char* path)
{
  uint8_t* buffer = GetFrame(0);
  if (!path || !buffer)
    return;
  FILE* file = fopen(path, "wb");
  if (!file)
    return;
  fwrite(buffer, 1, GetFrameBytes(), file);
  fclose(file);
}

void GRPIMAGE::LogFailure(const char* method, const char16_t* path,
                          const std::string& failure) const
{
  // Made without a request: the failure may be that memory ran out.
  char source[96];
  // GetClassName is virtual, so the line names the subclass. snprintf cuts the text to 95
  // characters.
  snprintf(source, sizeof source, "%s::%s", GetClassName(), method);
  // Reaches the engine's log once it exists.
  if (path)
    KLOGSINK::Log(source, 4, "%ls: %s", path, failure.c_str());
  else
    KLOGSINK::Log(source, 4, "%s", failure.c_str());
}

bool GRPIMAGE::IsValid() { return true; }
// Counts channel values; for a float image GetFrameBytes is four times as much.
int GRPIMAGE::GetSize() { return width * height * bytesPerPixel; }
int GRPIMAGE::GetWidth() { return width; }
int GRPIMAGE::GetHeight() { return height; }
int GRPIMAGE::GetBytesPerPixel() { return bytesPerPixel; }
int GRPIMAGE::GetBitsPerPixel() { return bitsPerPixel; }
int GRPIMAGE::GetUserValue() { return userValue; }
int GRPIMAGE::GetTextureValue() { return textureValue; }
bool GRPIMAGE::IsCubeMap() { return cubeMap; }
GRPSTRING& GRPIMAGE::GetName() { return name; }
// A subclass that answers true switches resizing, flipping and the byte count to 32-bit channels.
bool GRPIMAGE::IsFloat() { return false; }
