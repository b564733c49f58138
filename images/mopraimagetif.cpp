/*
 * Turns the first picture of TIFF bytes into one RGBA frame. LoadFromMemory empties the image and
 * calls Decode, which opens the bytes and runs DecodeSource through directory, header, pixels and
 * RGBA to the frame. ReadIFDs takes the bytes and their order from members, so Decode must set
 * these before DecodeSource runs.
 */
#include "images/mopraimagetif.h"

#include <cstdlib> // free

#include "images/grpimagestb.h"
#include "images/tiffrgba.h"

namespace MOPRA
{
bool IMAGETIF::LoadFromMemory(const uint8_t* bytes, size_t length)
{
  Reset();
  std::string failure;
  if (Decode(bytes, length, failure))
    return true;
  Reset();
  LogFailure("LoadFromMemory", failure);
  return false;
}

bool IMAGETIF::ReadIFDs(uint64_t cursor, std::vector<IFDENTRY>& entries) const
{
  TIFFSOURCE source;
  source.data = database;
  source.size = databasesize;
  source.byteorder = byteorder;
  return TIFFReadDirectory(source, cursor, &entries) == TIFFSTATUS_OK;
}

bool IMAGETIF::Decode(const uint8_t* bytes, size_t length, std::string& failure)
{
  TIFFSOURCE source;
  int status = TIFFOpenSource(bytes, length, &source);
  byteorder = source.byteorder;
  database = bytes;
  databasesize = length;
  bool decoded = false;
  // Run turns memory refused inside DecodeSource into a failure text, so database is cleared below
  // on that path too.
  if (status)
    failure = TIFFStatusText(status);
  else
    decoded = GRPIMAGEMEMORY::Run([&] { return DecodeSource(source, failure); }, failure);
  // The bytes belong to the caller.
  database = nullptr;
  databasesize = 0;
  return decoded;
}

bool IMAGETIF::DecodeSource(const TIFFSOURCE& source, std::string& failure)
{
  std::vector<IFDENTRY> entries;
  // Bytes 4 to 7 of the header hold the offset of the first directory.
  if (!ReadIFDs(source.Read(4, 4), entries))
  {
    failure = TIFFStatusText(TIFFSTATUS_DIRECTORY);
    return false;
  }
  TIFFHEADER state;
  int status = TIFFInterpret(source, entries, &state);
  int format = TIFFFORMAT_NONE;
  // A status from TIFFInterpret skips the decoding, and both failures share the text below.
  uint8_t* pixels = status ? nullptr : TIFFDecodePixels(state, source, &format, &status);
  if (!pixels)
  {
    failure = TIFFStatusText(status);
    return false;
  }
  const char* reason = nullptr;
  uint8_t* rgba = TIFFToRGBA(pixels, format, state.width, state.height, &reason);
  if (!rgba)
  {
    failure = reason;
    return false;
  }
  SetFrame(rgba, state.width, state.height, 4);
  // Stored bottom row first, as every entity image.
  GRPIMAGESTB::FlipVertically(frames.data[0], width, height, 1, channels);
  framesize = width * height * channels;
  AddIdentityMatrices();
  return true;
}
} // namespace MOPRA
