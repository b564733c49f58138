#ifndef MOPRA_MEDIA_MEDIAFRAMEREADER_H
#define MOPRA_MEDIA_MEDIAFRAMEREADER_H

#include "foundation/grpstring.h"
#include "media/mediapacket.h"

// The demultiplexer interface: reads the compressed packets of a media file
// for the decoders. Each decoder says which kinds it wants before Open.
class MEDIAFRAMEREADER
{
public:
  MEDIAFRAMEREADER() = default;
  virtual ~MEDIAFRAMEREADER() = default;
  MEDIAFRAMEREADER(const MEDIAFRAMEREADER&) = delete;
  MEDIAFRAMEREADER& operator=(const MEDIAFRAMEREADER&) = delete;

  virtual int GetVersion() { return 0; }
  // True when a packet was delivered into the record.
  virtual bool ReadPacket(MEDIAPACKET* packet) { return true; }
  virtual int Rewind() { return 0; }
  virtual bool Open(const char16_t* path) { return false; }
  virtual bool IsEnd() { return true; }
  virtual bool IsEOF() { return eof; }

  void SetWantVideo(bool want) { wantVideo = want; }
  void SetWantAudio(bool want) { wantAudio = want; }
  void SetWantSubtitles(bool want) { wantSubtitles = want; }
  bool GetWantVideo() const { return wantVideo; }
  bool GetWantAudio() const { return wantAudio; }
  bool GetWantSubtitles() const { return wantSubtitles; }

  // Why the last Open failed, for the caller's log line.
  const char* GetFailure() const { return failure; }

protected:
  bool eof = false;
  bool wantVideo = false;
  bool wantAudio = false;
  bool wantSubtitles = false;
  const char* failure = "";
};

#endif
