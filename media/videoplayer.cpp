/*
 * Plays one video at a time. Play replaces the decoder and builds a pass that shows it; Update
 * then steps the decoder until it no longer plays, deletes it and notifies the observers. The
 * paused state and the mode live in the player, so they carry over from one video to the next.
 */
#include "media/videoplayer.h"

#include "graphics/grppassmanager.h"
#include "graphics/grpshaderlibrary.h"
#include "media/grpvideopass.h"
#include "media/videocodec.h"
#include "media/videowindowsfactory.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"

namespace MOPRA
{
namespace VIDEO
{
PLAYER* PLAYER::instance = nullptr;

PLAYER* PLAYER::GetInstance()
{
  if (!instance)
    instance = new PLAYER();
  return instance;
}

void PLAYER::DelInstance()
{
  delete instance;
  instance = nullptr;
}

PLAYER::PLAYER()
{
  SetSubjectType(VIDEOPLAYER_SUBJECT_TYPE);
}

PLAYER::PLAYER(const char16_t* name) : PLAYER()
{
  FetchFactories();
  Play(name);
}

PLAYER::~PLAYER()
{
  DeleteDecoder();
  if (instance == this)
    instance = nullptr;
}

void PLAYER::FetchFactories()
{
  if (factoriesFetched)
    return;
  MOPRA::FACTORY* platform = MOPRA::FACTORY::GetInstance();
  // Null when the platform's video factory is of another type; Play then goes on without a
  // decoder.
  videoFactory = dynamic_cast<VIDEOWINDOWSFACTORY*>(platform->GetVideoFactory());
  soundFactory = platform->GetSoundFactory();
  factoriesFetched = true;
}

void PLAYER::DeleteDecoder()
{
  // The member is cleared first, so anything that asks for the codec during Stop or the deletion
  // gets null.
  VIDEOCODEC* ending = decoder;
  decoder = nullptr;
  if (!ending)
    return;
  ending->Stop();
  delete ending;
}

GRPVIDEOPASS* PLAYER::Play(const char16_t* name)
{
  FetchFactories();
  // Tested before the old decoder goes, so a refused name leaves the current video playing.
  if (!name || PATHMANAGER::GetExtension(name) != u"mp4")
    return nullptr;
  // The video playing so far lets go of its file, reader and packets.
  DeleteDecoder();
  decoder = videoFactory ? videoFactory->CreateCodec() : nullptr;
  const char16_t* folder = PATHMANAGER::GetInstance()->GetPath(u"video");
  GRPSTRING path(folder ? folder : u"");
  path.Add(name);
  if (decoder)
  {
    decoder->SetMode(mode);
    decoder->Open(path);
    decoder->Init();
    decoder->SetPaused(paused);
  }
  // Set even without a decoder: the next Update then finds nothing to play and sends the finished
  // event.
  playing = true;
  finished = false;
  return MakePass();
}

GRPVIDEOPASS* PLAYER::MakePass()
{
  GRPPASSMANAGER* manager = GRPPASSMANAGER::GetInstance(); // null when memory is refused
  GRPVIDEOPASS* pass = manager ? dynamic_cast<GRPVIDEOPASS*>(manager->CreatePass("video", 101)) : nullptr;
  if (!pass)
    return nullptr;
  pass->SetCodec(decoder);
  if (GRPMATERIAL* material = decoder ? decoder->CreateMaterial() : nullptr)
    pass->SetMaterial(material);
  if (GRPSHADERPROGRAM* program = GRPSHADERLIBRARY::GetProgram(u"Video"))
    pass->SetProgram(program);
  return pass;
}

void PLAYER::SetPaused(bool value)
{
  paused = value;
  if (decoder)
    decoder->SetPaused(value);
}

void PLAYER::Update()
{
  if (!playing || finished)
    return;
  if (decoder && decoder->IsPlaying())
  {
    // A pause skips only the decoding; the decoder's own per-frame step still runs.
    if (!paused)
      decoder->Decode();
    decoder->Update();
    return;
  }
  // The state is settled before the event goes out, so an observer may call Play from it without
  // having the new video's flags or decoder overwritten here.
  finished = true;
  playing = false;
  DeleteDecoder();
  Notify(VIDEOPLAYER_EVENT_FINISHED);
}

void PLAYER::Stop()
{
  finished = true;
  playing = false;
  DeleteDecoder();
}
} // namespace VIDEO
} // namespace MOPRA
