/*
 * Gives sound files their common parts: forwarding a string-object path to the virtual pointer
 * overload, reaching the codec's reader, clearing the format and writing the decoded bytes out
 * raw.
 */
#include "media/sndfile.h"

#include "foundation/kbuffer.h"
#include "media/mediacodec.h"
#include "platform/moprafactory.h"

bool SNDFILE::Load(GRPSTRING path, const char16_t* name, bool stream)
{
  return Load(path.Get() ? path.Get() : u"", name, stream);
}

MEDIAFRAMEREADER* SNDFILE::GetReader() const
{
  return codec ? codec->GetReader() : nullptr;
}

void SNDFILE::Reset()
{
  // Duration and name keep their old values.
  totalSamples = 0;
  samples = nullptr;
  channels = 0;
  rate = 0;
}

bool SNDFILE::Save(const char16_t* path)
{
  GRPFACTORY* graphics = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPFILE* file = graphics ? graphics->CreateFile() : nullptr;
  if (!file)
    return false;
  bool saved = file->Create(path) == 0;
  // With no samples, the result rests on Create alone.
  if (saved && samples && samples->GetSize())
    saved = file->Write(samples->Get(), samples->GetSize()) == 0;
  delete file;
  return saved;
}
