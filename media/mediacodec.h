#ifndef MOPRA_MEDIA_MEDIACODEC_H
#define MOPRA_MEDIA_MEDIACODEC_H

#include <cstdint>

#include "foundation/grpstring.h"
#include "media/mediapacket.h"

class KBUFFER;
class MEDIAFRAMEREADER;

// A decoder that owns a demultiplexer and decodes one packet at a time.
class MEDIACODEC
{
public:
  MEDIACODEC() = default;
  virtual ~MEDIACODEC() = default;
  MEDIACODEC(const MEDIACODEC&) = delete;
  MEDIACODEC& operator=(const MEDIACODEC&) = delete;

  virtual MEDIAFRAMEREADER* GetReader() = 0;
  virtual bool Open(const GRPSTRING& path) { return Open(path.Get() ? path.Get() : u""); }
  virtual bool Open(const char16_t* path) { return true; }
  virtual bool Init() { return true; }
  // Decodes the packet into new[] bytes (owned by the caller) and frees the
  // packet's data.
  virtual bool DecodePacket(uint8_t** out, MEDIAPACKET* packet, uint32_t* size) { return true; }
  // Appends the decoded bytes to the buffer.
  virtual bool DecodePacket(KBUFFER* out, MEDIAPACKET* packet) { return true; }
  virtual bool IsPlaying() { return playing; }

  // Why the last Open, Init or decode failed, for the caller's log line.
  const char* GetFailure() const { return failure; }

protected:
  MEDIAFRAMEREADER* reader = nullptr;
  bool playing = false;
  const char* failure = "";
};

#endif
