#include "images/grpimagefile.h"

#include "images/grpimagelimits.h"
#include "platform/grpfile.h"
#include "platform/moprafactory.h"

GRPIMAGEFILE::~GRPIMAGEFILE()
{
  delete file;
}

const char* GRPIMAGEFILE::Read(const char16_t* path)
{
  delete file;
  file = nullptr;
  if (!path)
    return "no file name";
  file = MOPRA::FACTORY::GetInstance()->CreateFile();
  if (!file)
    return GRPIMAGELIMITS::NO_MEMORY;
  if (file->Open(path, GRPFILE::MODE_READ) != 0)
    return "cannot open the file";
  // The full 64-bit size: the file's own size query keeps only 32 bits.
  int64_t size = file->Seek(0, GRPFILE::ORIGIN_END);
  file->Seek(0, GRPFILE::ORIGIN_BEGIN);
  if (size > (int64_t)GRPIMAGELIMITS::MAX_DATA_BYTES)
  {
    file->Close();
    return "file too large";
  }
  uint32_t count = file->ReadAll();
  file->Close();
  if (count)
    return nullptr;
  // A file with bytes that gave no buffer was refused its memory.
  return size > 0 && !file->GetBuffer() ? GRPIMAGELIMITS::NO_MEMORY : "empty or unreadable file";
}

const uint8_t* GRPIMAGEFILE::GetData() const
{
  return file ? file->GetBuffer() : nullptr;
}

size_t GRPIMAGEFILE::GetSize() const
{
  return file ? file->GetBufferSize() : 0;
}
