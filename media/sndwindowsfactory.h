#ifndef MOPRA_MEDIA_SNDWINDOWSFACTORY_H
#define MOPRA_MEDIA_SNDWINDOWSFACTORY_H

#include "platform/sndfactory.h"

class SNDOPENAL;

// The sound manager with sound switched on: forwards to its OpenAL back end
// and makes the sound files and resamplers of FFmpeg. Active when the back
// end started.
class SNDWINDOWSFACTORY : public SNDFACTORY
{
public:
  // The maker the application registers with the platform factory.
  static SNDFACTORY* Make();

  SNDWINDOWSFACTORY();
  ~SNDWINDOWSFACTORY() override;

  SNDELEMENT* LoadSound(const char16_t* name, bool stream) override;
  SNDELEMENT* LoadSoundByName(const GRPSTRING& name, bool stream) override;
  SNDELEMENT* FindSound(const char16_t* name, bool stream) override;
  SNDELEMENT* FindSoundByName(const GRPSTRING& name, bool stream) override;
  bool DeleteSound(SNDELEMENT* element) override;
  SNDELEMENT* CreateStreamElement() override;
  SNDINSTANCE* PlaySound(SNDELEMENT* element) override;
  using SNDFACTORY::PlaySoundByName;
  void StopSound(SNDELEMENT* element) override;
  SNDINSTANCE* PauseSound(SNDELEMENT* element) override;
  bool IsAnyPlaying() override;
  void StopAll() override;
  void SetVolume(float volume) override;
  float GetVolume() override;
  SNDRESAMPLER* CreateResampler() override;
  SNDFILE* CreateSoundFile() override;
  void UpdatePlatform() override;
  // Deletes any object that has a virtual destructor.
  template <typename T>
  void DeleteObject(T* object)
  {
    delete object;
  }

  SNDOPENAL* GetBackEnd() { return backEnd; }

private:
  SNDOPENAL* backEnd = nullptr; // null with sound switched off
};

#endif
