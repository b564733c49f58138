#ifndef MOPRA_MEDIA_OPENAL_SNDOPENALELEMENT_H
#define MOPRA_MEDIA_OPENAL_SNDOPENALELEMENT_H

#include "foundation/kvector.h"
#include "platform/sndelement.h"

class SNDOPENALBUFFER;
class SNDOPENALSOURCE;

// A loaded sound in one OpenAL buffer that every voice playing it shares.
// Owns its buffer and its decoded file; knows the voices it was started on.
class SNDOPENALELEMENT : public SNDELEMENT
{
public:
  SNDOPENALELEMENT();
  // The voices must no longer hold the buffer.
  ~SNDOPENALELEMENT() override;

  // Each also reaches the first voice that plays this element.
  void SetLoop(bool value) override;
  void SetVolume(float value) override;
  void SetPitch(float value) override;
  // Keeps the file, uploads its samples and takes its name.
  void SetFile(SNDFILE* value) override;

  // With a voice: appended and made current. With null: the current voice
  // leaves the list.
  void SetSource(SNDOPENALSOURCE* voice);
  // The first listed voice that holds this element, or null.
  SNDOPENALSOURCE* FindSource();
  void PlayOnSource();
  void AddSource(SNDOPENALSOURCE* voice);
  void RemoveSource(SNDOPENALSOURCE* voice);
  SNDOPENALBUFFER* GetBuffer() { return buffer; }
  const KVECTOR<SNDOPENALSOURCE*>& GetSources() const { return sources; }

private:
  SNDOPENALBUFFER* buffer;
  KVECTOR<SNDOPENALSOURCE*> sources; // not owned
  SNDOPENALSOURCE* current = nullptr;
};

#endif
