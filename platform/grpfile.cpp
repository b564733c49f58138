#include "platform/grpfile.h"

#include <cstring> // memcpy
#include <new>     // std::nothrow
#include <string>

GRPFILE::GRPFILE()
{
}

GRPFILE::~GRPFILE()
{
  delete[] buffer;
}

int GRPFILE::Open(const char* path, int mode)
{
  GRPSTRING wide;
  if (path)
    wide.ConvertFromUTF8(std::string(path));
  return Open(wide.Get() ? wide.Get() : u"", mode);
}

void GRPFILE::ReplaceBuffer(uint8_t* bytes, uint32_t count)
{
  delete[] buffer;
  buffer = bytes;
  bufferSize = count;
}

uint32_t GRPFILE::ReadAll()
{
  uint32_t expected = QuerySize();
  if (expected == 0)
    return 0;
  uint8_t* bytes = new (std::nothrow) uint8_t[(size_t)expected + 1];
  if (!bytes)
    return 0;
  // A short or failed read ends the text where the bytes end.
  uint32_t count = Read(bytes, expected);
  bytes[count] = 0;
  ReplaceBuffer(bytes, count);
  return count;
}

uint32_t GRPFILE::ReadAllText()
{
  std::string text;
  char piece[TEXT_PIECE + 1];
  uint32_t count;
  do
  {
    memset(piece, 0, sizeof(piece));
    count = Read(piece, TEXT_PIECE);
    text.append(piece, strnlen(piece, count));
  } while (count == TEXT_PIECE);
  uint8_t* bytes = new uint8_t[text.size() + 1];
  memcpy(bytes, text.data(), text.size());
  bytes[text.size()] = 0;
  ReplaceBuffer(bytes, (uint32_t)text.size());
  return (uint32_t)text.size();
}

uint8_t* GRPFILE::GetBuffer()
{
  return buffer;
}

uint8_t* GRPFILE::TakeBuffer()
{
  uint8_t* taken = buffer;
  buffer = nullptr;
  bufferSize = 0; // the count goes with the bytes
  return taken;
}

uint32_t GRPFILE::GetSize()
{
  return size;
}

const GRPSTRING* GRPFILE::GetPath()
{
  return &path;
}

namespace
{
// The copy of text with the first `cut` characters removed when the mark at
// index lies inside the text (not first, not last); otherwise the whole text.
GRPSTRING CutBefore(const GRPSTRING& text, int index, uint32_t cut)
{
  GRPSTRING result(text);
  uint32_t at = (uint32_t)index;
  if (at != 0 && at < text.GetSize() - 1u)
    result.DeleteCharacters(cut);
  return result;
}
} // namespace

GRPSTRING GRPFILE::GetFileName()
{
  int i = path.FindCharacterFromEnd(u'/');
  if (i < 0)
    i = path.FindCharacterFromEnd(u'\\');
  return CutBefore(path, i, (uint32_t)i + 1);
}

GRPSTRING GRPFILE::GetExtension()
{
  int i = path.FindCharacterFromEnd(u'.');
  return CutBefore(path, i, (uint32_t)i);
}

const GRPSTRING* GRPFILE::GetErrorText()
{
  return &errorText;
}
