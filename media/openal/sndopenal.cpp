#include "media/openal/sndopenal.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h> // ALC_SOFT_loopback, ALC_CONNECTED

#include "foundation/klogsink.h"
#include "graphics/grpprofiler.h"
#include "media/openal/sndopenalelement.h"
#include "media/openal/sndopenalsource.h"
#include "media/openal/sndopenalstreamelement.h"
#include "media/sndfile.h"
#include "media/sndwindowsfactory.h"
#include "media/sndstreaminstance.h"
#include "platform/kmutex.h"
#include "platform/kmutexlock.h"
#include "platform/ksystem.h"
#include "platform/kthread.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "platform/sndinstance.h"

namespace
{
struct ALCERROR
{
  int value;
  int code;
  const char16_t* name;
};

// Device-open errors and the codes the manager keeps for them.
const ALCERROR ALC_ERRORS[] = {
  {ALC_NO_ERROR, 0, u"AL_NO_ERROR"},
  {ALC_INVALID_DEVICE, 1, u"ALC_INVALID_DEVICE"},
  {ALC_INVALID_CONTEXT, 2, u"ALC_INVALID_CONTEXT"},
  {ALC_INVALID_ENUM, 3, u"ALC_INVALID_ENUM"},
  {ALC_INVALID_VALUE, 4, u"ALC_INVALID_VALUE"},
  {ALC_OUT_OF_MEMORY, 5, u"ALC_OUT_OF_MEMORY"},
};

// The statistics line shows the live voices.
void PublishVoiceCount()
{
  GRPPROFILER::liveSoundSources = SNDSOURCE::GetLiveCount();
}
} // namespace

int32_t SNDOPENAL::loopbackRate = 0;

SNDOPENAL::SNDOPENAL(SNDWINDOWSFACTORY* owner) : owner(owner)
{
  mutex = MOPRA::FACTORY::GetInstance()->CreateMutex();
}

SNDOPENAL::~SNDOPENAL()
{
  StopAll();
  stopping = true;
  // The stream thread ends before anything it reads goes.
  if (streamThread)
    streamThread->Wait(0);
  delete streamThread;
  StopAll();
  // Streams unqueue their buffers from their voices, so they go before the
  // voices; the voices go before the loaded elements, whose buffers cannot
  // be deleted while a source holds them.
  streams.DeleteContents();
  for (uint32_t i = 0; i < voices.size; i++)
    delete voices[i]; // with its play handle
  voices.size = 0;
  PublishVoiceCount();
  loaded.DeleteContents();
  forgotten.DeleteContents();
  if (context)
  {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
  }
  if (device)
    alcCloseDevice(device);
  delete mutex;
}

void SNDOPENAL::LogOpenFailure()
{
  // No context exists yet, so the error is the device's (alcGetError of none).
  ALCenum error = alcGetError(nullptr);
  const char16_t* name = u"UNKNOWN";
  for (const ALCERROR& known : ALC_ERRORS)
  {
    if (known.value == error)
    {
      name = known.name;
      errorCode = known.code;
    }
  }
  KLOGSINK::Log("SNDOPENAL::Init", 4, "%d Unable to Initialize sound : %ls", errorCode, name);
}

bool SNDOPENAL::Init()
{
  if (loopbackRate > 0)
  {
    if (!OpenLoopback())
      return false;
  }
  else
  {
    device = alcOpenDevice(nullptr);
    if (!device)
    {
      LogOpenFailure();
      return false;
    }
    context = alcCreateContext(device, nullptr);
  }
  if (!context || !alcMakeContextCurrent(context))
    return false;
  alGetError();
  if (!BuildPool())
    return false;
  masterVolume = 1.0f;
  return true;
}

bool SNDOPENAL::OpenLoopback()
{
  auto open = (LPALCLOOPBACKOPENDEVICESOFT)alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT");
  device = open ? open(nullptr) : nullptr;
  if (!device)
  {
    LogOpenFailure();
    return false;
  }
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                               ALC_FREQUENCY, loopbackRate, 0};
  context = alcCreateContext(device, attributes);
  loopback = true;
  return true;
}

bool SNDOPENAL::RenderLoopback(int16_t* samples, int32_t frames)
{
  if (!loopback || !context || frames < 0)
    return false;
  static auto render = (LPALCRENDERSAMPLESSOFT)alcGetProcAddress(nullptr, "alcRenderSamplesSOFT");
  if (!render)
    return false;
  render(device, samples, frames);
  return true;
}

bool SNDOPENAL::BuildPool()
{
  while (voices.size < (uint32_t)MAX_VOICES)
  {
    SNDOPENALSOURCE* voice = new SNDOPENALSOURCE(this);
    if (!voice->IsValid())
    {
      delete voice;
      break;
    }
    voices.Add(voice);
  }
  poolSize = (int32_t)voices.size;
  PublishVoiceCount();
  return true;
}

SNDFILE* SNDOPENAL::OpenSoundFile(const char16_t* name, bool stream)
{
  const char16_t* folder = PATHMANAGER::GetInstance()->GetPath(u"sounds");
  GRPSTRING path(folder ? folder : u"");
  path.Add(name);
  SNDFILE* file = owner ? owner->CreateSoundFile() : nullptr;
  if (!file || !file->Load(path, name, stream))
  {
    delete file;
    return nullptr;
  }
  return file;
}

SNDELEMENT* SNDOPENAL::LoadSound(const char16_t* name, bool stream)
{
  if (!name || !context)
    return nullptr;
  if (stream)
    return LoadStream(name);
  if (SNDELEMENT* found = FindSound(name, false))
    return found;
  // Decoded outside the lock, so that Update on another thread does not
  // wait for the file.
  SNDFILE* file = OpenSoundFile(name, false);
  if (!file)
    return nullptr;
  SNDOPENALELEMENT* element = new SNDOPENALELEMENT();
  element->SetFile(file);
  element->SetDuration(file->GetDuration());
  if (file->GetChannels() != 0)
    element->SetSamples(file->GetTotalSamples() / file->GetChannels());
  KMUTEXLOCK lock(mutex);
  // Another thread may have loaded the same name meanwhile.
  if (SNDELEMENT* found = FindSound(name, false))
  {
    delete element;
    return found;
  }
  loaded.Add(element);
  return element;
}

SNDELEMENT* SNDOPENAL::LoadSound(const GRPSTRING& name, bool stream)
{
  return LoadSound(name.Get() ? name.Get() : u"", stream);
}

SNDELEMENT* SNDOPENAL::LoadStream(const char16_t* name)
{
  if (SNDELEMENT* found = FindStream(name))
    return found;
  SNDFILE* file = OpenSoundFile(name, true);
  if (!file)
    return nullptr;
  SNDOPENALSTREAMELEMENT* element = new SNDOPENALSTREAMELEMENT();
  element->SetFile(file);
  AddStream(element);
  return element;
}

SNDELEMENT* SNDOPENAL::CreateStreamElement()
{
  SNDOPENALSTREAMELEMENT* element = new SNDOPENALSTREAMELEMENT();
  AddStream(element);
  return element;
}

void SNDOPENAL::AddStream(SNDOPENALSTREAMELEMENT* element)
{
  KMUTEXLOCK lock(mutex);
  streams.Add(element);
}

SNDELEMENT* SNDOPENAL::FindStream(const char16_t* name)
{
  KMUTEXLOCK lock(mutex);
  for (uint32_t i = 0; i < streams.size; i++)
    if (*streams[i]->GetName() == name)
      return streams[i];
  return nullptr;
}

SNDELEMENT* SNDOPENAL::FindSound(const char16_t* name, bool stream)
{
  KMUTEXLOCK lock(mutex);
  if (!name)
    return nullptr;
  if (stream)
    return FindStream(name);
  for (uint32_t i = 0; i < loaded.size; i++)
    if (*loaded[i]->GetName() == name)
      return loaded[i];
  return nullptr;
}

SNDELEMENT* SNDOPENAL::FindSound(const GRPSTRING& name, bool stream)
{
  return FindSound(name.Get() ? name.Get() : u"", stream);
}

bool SNDOPENAL::DeleteSound(SNDELEMENT* element)
{
  KMUTEXLOCK lock(mutex);
  StopSound(element);
  pending.Add(element);
  return true;
}

SNDOPENALSOURCE* SNDOPENAL::FindFreeVoice()
{
  for (int32_t i = 0; i < poolSize; i++)
    if (voices[i]->IsStopped() && !voices[i]->GetElement())
      return voices[i];
  return nullptr;
}

bool SNDOPENAL::IsDeviceLost()
{
  if (lost || !device)
    return lost;
  // A device without the disconnect extension leaves the answer as it is.
  ALCint connected = ALC_TRUE;
  alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
  if (connected)
    return false;
  lost = true;
  KLOGSINK::Log("SNDOPENAL::Update", 4, "the sound device is lost: no sound plays from here on");
  // Every handle ends: a stream's is not started again.
  StopAll();
  return true;
}

SNDINSTANCE* SNDOPENAL::PlaySound(SNDELEMENT* element)
{
  KMUTEXLOCK lock(mutex);
  if (IsDeviceLost())
    return nullptr;
  if (SNDOPENALSTREAMELEMENT* stream = dynamic_cast<SNDOPENALSTREAMELEMENT*>(element))
    return PlayStream(stream);
  SNDOPENALELEMENT* sound = dynamic_cast<SNDOPENALELEMENT*>(element);
  if (!sound)
    return nullptr;
  SNDOPENALSOURCE* voice = FindFreeVoice();
  if (!voice)
    return nullptr;
  sound->SetSource(voice);
  voice->SetElement(sound);
  voice->SetVolume(sound->GetVolume());
  sound->PlayOnSource();
  voice->SetLoop(sound->IsLoop());
  voice->SetPitch(sound->GetPitch());
  SNDINSTANCE* instance = new SNDINSTANCE((SNDFACTORY*)owner, voice, sound);
  voice->SetInstance(instance);
  return instance;
}

SNDINSTANCE* SNDOPENAL::PlayStream(SNDOPENALSTREAMELEMENT* element)
{
  // A stream plays on one voice: one still bound (stopped in this frame, or
  // playing) is reclaimed first, and the stream starts again from the top.
  if (SNDOPENALSOURCE* bound = element->GetVoice())
    ReclaimStream(bound);
  SNDOPENALSOURCE* voice = FindFreeVoice();
  if (!voice)
    return nullptr;
  // Its queue starts empty, whatever the voice played last.
  voice->ClearQueue();
  element->SetVoice(voice);
  voice->SetElement(element);
  voice->SetVolume(element->GetVolume());
  // A stream loops by reading its file again: the voice plays its queue once.
  voice->SetLoop(false);
  voice->SetPitch(element->GetPitch());
  voice->SetStreamMark(true);
  SNDSTREAMINSTANCE* instance = new SNDSTREAMINSTANCE((SNDFACTORY*)owner, voice, element);
  voice->SetInstance(instance);
  return instance;
}

SNDOPENALSOURCE* SNDOPENAL::FindVoice(SNDELEMENT* element)
{
  if (SNDOPENALSTREAMELEMENT* stream = dynamic_cast<SNDOPENALSTREAMELEMENT*>(element))
    return stream->GetVoice();
  SNDOPENALELEMENT* sound = dynamic_cast<SNDOPENALELEMENT*>(element);
  return sound ? sound->FindSource() : nullptr;
}

void SNDOPENAL::StopSound(SNDELEMENT* element)
{
  KMUTEXLOCK lock(mutex);
  // A stopped voice loses its handle; the next Update reclaims it.
  SNDOPENALSOURCE* voice = FindVoice(element);
  if (!voice)
    return;
  voice->Stop();
  voice->SetInstance(nullptr);
}

SNDINSTANCE* SNDOPENAL::PauseSound(SNDELEMENT* element)
{
  KMUTEXLOCK lock(mutex);
  SNDOPENALSOURCE* voice = FindVoice(element);
  // A stream is paused while its play lasts, whether its voice sounds or
  // not: before its start and while its queue has run dry too.
  bool live = voice && (voice->IsStreamMark() ? voice->HasLiveInstance() : voice->IsPlaying());
  if (!live)
    return nullptr;
  voice->Pause();
  return voice->GetInstance();
}

bool SNDOPENAL::IsAnyPlaying()
{
  KMUTEXLOCK lock(mutex);
  for (int32_t i = 0; i < poolSize; i++)
  {
    SNDOPENALSOURCE* voice = voices[i];
    // A stream plays until its handle says it is over, through a queue
    // that ran dry and before its first start.
    if (voice->IsStreamMark() ? voice->HasLiveInstance() : voice->IsPlaying())
      return true;
  }
  return false;
}

void SNDOPENAL::StopAll()
{
  KMUTEXLOCK lock(mutex);
  for (int32_t i = 0; i < poolSize; i++)
    voices[i]->Stop();
}

void SNDOPENAL::SetVolume(float volume)
{
  KMUTEXLOCK lock(mutex);
  for (int32_t i = 0; i < poolSize; i++)
    voices[i]->SetGain(volume);
  masterVolume = volume;
}

void SNDOPENAL::Reclaim(SNDOPENALSOURCE* voice)
{
  voice->SetLoop(false);
  voice->SetPitch(1.0f);
  // This voice leaves the element's list, not the element's latest one.
  if (SNDOPENALELEMENT* sound = dynamic_cast<SNDOPENALELEMENT*>(voice->GetElement()))
    sound->RemoveSource(voice);
  voice->SetInstance(nullptr);
  voice->SetElement(nullptr);
  voice->Stop();
  // A free voice keeps no buffer of its last sound: a stream may take it.
  voice->ClearQueue();
}

void SNDOPENAL::ReclaimStream(SNDOPENALSOURCE* voice)
{
  KMUTEXLOCK lock(mutex);
  SNDOPENALSTREAMELEMENT* stream = (SNDOPENALSTREAMELEMENT*)voice->GetElement();
  voice->SetLoop(false);
  stream->StreamStop();
  voice->SetPitch(1.0f);
  voice->SetStreamMark(false);
  voice->SetInstance(nullptr);
  voice->SetElement(nullptr);
  voice->Stop();
  stream->SetVoice(nullptr);
  // Nothing is queued: the next play takes the file's format as it is now.
  SNDFILE* file = stream->GetFile();
  if (file && file->Reopen())
    stream->SetFormat(file->GetChannels(), (uint32_t)file->GetRate());
}

void SNDOPENAL::DeletePending()
{
  for (uint32_t i = 0; i < pending.size; i++)
  {
    if (SNDOPENALSTREAMELEMENT* stream = dynamic_cast<SNDOPENALSTREAMELEMENT*>(pending[i]))
    {
      KMUTEXLOCK lock(mutex);
      if (streams.Delete(stream))
        delete stream;
      continue;
    }
    SNDOPENALELEMENT* sound = dynamic_cast<SNDOPENALELEMENT*>(pending[i]);
    // Other holders may still point to it: it lives on until the manager
    // goes, but is no longer found.
    if (sound && loaded.Delete(sound) && forgotten.Find(sound) < 0)
      forgotten.Add(sound);
  }
  pending.size = 0;
}

void SNDOPENAL::Update()
{
  KMUTEXLOCK lock(mutex);
  IsDeviceLost();
  for (int32_t i = poolSize - 1; i >= 0; i--)
  {
    SNDOPENALSOURCE* voice = voices[i];
    if (voice->IsStreamMark())
    {
      SNDINSTANCE* handle = voice->GetInstance();
      if (voice->GetElement() && (!handle || !handle->IsPlaying()))
        ReclaimStream(voice);
    }
    else if (voice->GetElement() && !voice->IsPlaying())
      Reclaim(voice);
  }
  DeletePending();
}

void SNDOPENAL::UpdateStreams()
{
  KMUTEXLOCK lock(mutex);
  uint32_t count = streams.size;
  for (uint32_t i = 0; i < count && i < streams.size; i++)
  {
    SNDOPENALSOURCE* voice = streams[i]->GetVoice();
    SNDSTREAMINSTANCE* handle = voice ? dynamic_cast<SNDSTREAMINSTANCE*>(voice->GetInstance()) : nullptr;
    if (handle && handle->IsPlaying())
      handle->Update();
  }
}

bool SNDOPENAL::StartStreamThread()
{
  if (streamThread)
    return false;
  MOPRA::FACTORY* platform = MOPRA::FACTORY::GetInstance();
  platform->GetSystem(); // made here, not on the thread
  streamThread = platform->CreateThread("soundstream", RunStreamLoop, this);
  return streamThread && streamThread->Start();
}

uint32_t SNDOPENAL::RunStreamLoop(void* manager)
{
  StreamLoop((SNDOPENAL*)manager);
  return 0;
}

void SNDOPENAL::StreamLoop(SNDOPENAL* manager)
{
  KSYSTEM* system = MOPRA::FACTORY::GetInstance()->GetSystem();
  while (!manager->stopping)
  {
    manager->UpdateStreams();
    if (system)
      system->Sleep(1);
  }
}
