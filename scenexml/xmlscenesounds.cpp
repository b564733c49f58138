// The "audio" section and its build: samples in the sound registry, sounds
// on animation events, music.
#include "scenexml/xmlscene.h"

#include <algorithm> // std::min

#include "foundation/grpsubject.h"
#include "foundation/klogsink.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationstack.h"
#include "import/grpimporter.h"
#include "import/grploader.h"
#include "platform/grpsettings.h"
#include "platform/moprafactory.h"
#include "platform/sndfactory.h"
#include "platform/sndregistry.h"
#include "scenexml/sndanimationlistener.h"

namespace
{
// These numbers go to the listener as its action. ReadSound passes the row count as a literal 3,
// so a new row needs that number raised too.
const XMLSCENE::KEYWORD SOUNDTYPES[] = {{u"play", 1}, {u"stop", 3}, {u"playlist", 8}};
// A sample reference defined as -1.
const uint32_t DROPPED_SAMPLE = 0xFFFFFFFFu;
// Must equal the "playlist" row above; MakeListener and AttachSounds branch on it.
const int32_t PLAYLIST = 8;

// Stands in an empty text for a null buffer. The pointer belongs to the string passed in and is
// good only while that string lives.
const char16_t* Units(const GRPSTRING& text)
{
  return text.Get() ? text.Get() : u"";
}

// A frame text: its value, relative when it holds "+" or "-".
float Frame(XMLSCENE& scene, XML::ELEMENT* item, const char16_t* name, bool& relative)
{
  // The sign is looked for in the raw text, because the parsed number cannot tell "+5" from "5".
  // So "+5" and "-5" are relative, and a negative frame can never be absolute.
  GRPSTRING text = XMLSCENE::Text(item, name);
  relative = text.FindCharacter(u'+') >= 0 || text.FindCharacter(u'-') >= 0;
  return scene.Float(item, name, 1.0f);
}

// A relative frame counts from the stack's start (above 0) or its stop, in
// frames like the trim range.
float Placed(float frame, bool relative, GRPANIMATION::STACK& stack)
{
  if (!relative)
    return frame;
  // With a stack running from frame 10 to frame 100, "+5" gives 15 and "-5" gives 95. A relative
  // zero is not above 0, so "+0" lands on the stop as well.
  int64_t base = frame > 0.0f ? stack.GetStart() : stack.GetStop();
  return frame + (float)stack.TicksToFrames(base);
}

SNDFACTORY* SoundManager()
{
  return MOPRA::FACTORY::GetInstance()->GetSoundFactory();
}
} // namespace

//---------------------------------------------------------------- reading

XMLSCENE::MEDIA* XMLSCENE::FindMedia(uint32_t id) const
{
  // The list holds owning pointers, so a sample returned here stays valid when more samples are
  // added.
  for (const std::unique_ptr<MEDIA>& sample : media)
    if (sample->id == id)
      return sample.get();
  return nullptr;
}

void XMLSCENE::ReadMedia(XML::ELEMENT* block)
{
  for (XML::ELEMENT* list : Children(block, u"playlist"))
  {
    // The playlist name is what MakeListener matches samples by, so a list without the attribute
    // is passed over with all its samples.
    if (!Has(list, u"name"))
      continue;
    for (XML::ELEMENT* item : Children(list, u"sample"))
    {
      uint32_t id = Ref(item, u"id");
      // A sample id defined twice keeps the first sample.
      if (FindMedia(id))
        continue;
      std::unique_ptr<MEDIA> sample(new MEDIA());
      sample->name = Text(item, u"id");
      sample->id = id;
      sample->file = Text(item, u"file");
      sample->volume = Percent(item, u"volume", 1.0f);
      sample->playlist = Text(list, u"name");
      media.push_back(std::move(sample));
    }
  }
}

// An entry either refers to a sample, whose file it copies, or only has a name and a default
// number. The second kind has no file, and StartMusic passes over entries without one.
void XMLSCENE::ReadMusic(XML::ELEMENT* item)
{
  std::unique_ptr<MUSIC> entry(new MUSIC());
  MEDIA* sample = nullptr;
  if (Has(item, u"sample"))
  {
    entry->name = Text(item, u"sample");
    entry->id = Ref(item, u"sample");
    // Returning before the push drops the whole entry; the unique_ptr frees it.
    if (entry->id == DROPPED_SAMPLE)
      return;
    // An id that matches no sample read so far still yields an entry, only without a file.
    sample = FindMedia(entry->id);
    if (sample)
      entry->file = sample->file;
  }
  else
  {
    entry->musicName = Text(item, u"name");
    entry->id = (uint32_t)Int(item, u"default");
  }
  // The sample's volume is only the fallback here: a sample at 0.5 gives 0.5 unless the music item
  // states its own volume, which then replaces it. Sounds differ, as MakeListener multiplies the
  // two.
  entry->volume = Percent(item, u"volume", sample ? sample->volume : 1.0f);
  entry->loop = Bool(item, u"loop");
  entry->status = Bool(item, u"status");
  music.push_back(std::move(entry));
}

// Copies file, playlist and volume out of the sample now, so the sample must have been read
// already. A "media" block that comes after the "sounds" block is found too late for this.
void XMLSCENE::ReadSound(XML::ELEMENT* item, uint32_t layerId, const GRPSTRING& groupId)
{
  std::unique_ptr<SOUND> sound(new SOUND());
  if (Has(item, u"sample"))
  {
    sound->name = Text(item, u"sample");
    sound->sampleId = Ref(item, u"sample");
    if (sound->sampleId == DROPPED_SAMPLE)
      return;
    if (MEDIA* sample = FindMedia(sound->sampleId))
    {
      sound->file = sample->file;
      sound->playlist = sample->playlist;
      sound->sampleVolume = sample->volume;
    }
  }
  else
  {
    // Without a sample the name serves as the playlist name too, and "default" gives the sample id
    // that MakeListener sets as the current one.
    sound->name = Text(item, u"name");
    sound->playlist = sound->name;
    sound->sampleId = (uint32_t)Int(item, u"default");
  }
  sound->action = Keyword(Text(item, u"type"), SOUNDTYPES, 3, 1);
  sound->layerId = layerId;
  sound->groupId = groupId;
  sound->frame = Frame(*this, item, u"frame", sound->frameRelative);
  sound->end = Frame(*this, item, u"end", sound->endRelative);
  sound->volume = Percent(item, u"volume", 1.0f);
  sound->loop = Bool(item, u"loop");
  sound->passes = Int(item, u"passes");
  sound->remote = Bool(item, u"isremote");
  sound->local = Bool(item, u"islocal", true);
  sounds.push_back(std::move(sound));
}

void XMLSCENE::ReadSounds(XML::ELEMENT* block)
{
  if (Has(block, u"mastervolume") && masterVolume)
    *masterVolume = Percent(block, u"mastervolume", 1.0f);
  // A group without "id" takes the one before it; the first such group 0.
  uint32_t layerId = 0;
  GRPSTRING groupId;
  for (XML::ELEMENT* group : Children(block, nullptr))
  {
    if (Has(group, u"id"))
    {
      layerId = Ref(group, u"id");
      groupId = Text(group, u"id");
    }
    for (XML::ELEMENT* item : Children(group, u"sound"))
      ReadSound(item, layerId, groupId);
  }
}

// Blocks are handled in document order, and music and sounds look up samples while they are read.
// Only a failing definitions block ends the section with false.
bool XMLSCENE::ReadAudio(XML::ELEMENT* section)
{
  for (XML::ELEMENT* block : Children(section, nullptr))
  {
    if (IsNamed(block, u"definitions") && !ReadDefinitions(block))
    {
      fault = "a definitions block of the audio section failed";
      return false;
    }
    if (IsNamed(block, u"media"))
      ReadMedia(block);
    else if (IsNamed(block, u"musics"))
      for (XML::ELEMENT* item : Children(block, u"music"))
        ReadMusic(item);
    else if (IsNamed(block, u"sounds"))
      ReadSounds(block);
  }
  // Done after the loop, so that a "mastervolume" from any sounds block has been taken in by then.
  if (form.factoryVolume && masterVolume)
    if (SNDFACTORY* manager = SoundManager())
      manager->SetVolume(*masterVolume);
  return true;
}

//---------------------------------------------------------------- build

void XMLSCENE::RegisterSamples()
{
  SNDREGISTRY* registry = SNDREGISTRY::GetInstance();
  KVECTOR<float>* progress = reader->GetLayerProgress();
  for (const std::unique_ptr<MEDIA>& sample : media)
  {
    // The second argument depends on the form: the sample's own name with mediaProgress, its
    // playlist otherwise.
    registry->Add(sample->file, form.mediaProgress ? sample->name : sample->playlist);
    sample->used = true;
    if (form.mediaProgress)
    {
      // Each sample takes one layer slot. With the current layer at 2 and one slot present, two
      // zeros are added, slot 2 becomes 100 and the current layer moves on to 3. The test for a
      // negative index must come before the cast, which would turn -1 into a huge count.
      int32_t at = reader->GetCurrentLayer();
      while (at >= 0 && progress->size <= (uint32_t)at)
        progress->Add(0.0f);
      if (at >= 0)
        progress->data[at] = 100.0f;
      reader->SetCurrentLayer(at + 1);
    }
    else
      soundPercent += 100.0f / (float)media.size();
    // Sent after the numbers have changed, so observers that read them see this sample included.
    reader->GRPSUBJECT::Notify(GRPSUBJECT_EVENT_LOADPROGRESS);
  }
}

// The caller owns the listener returned: AttachSounds either deletes it or hands it to the stack.
SNDANIMATIONLISTENER* XMLSCENE::MakeListener(SOUND& sound, GRPANIMATION::STACK& stack)
{
  SNDANIMATIONLISTENER* listener = new SNDANIMATIONLISTENER();
  listener->SetName(sound.name);
  listener->SetSample(sound.file);
  listener->SetStartFrame(Placed(sound.frame, sound.frameRelative, stack));
  listener->SetEndFrame(Placed(sound.end, sound.endRelative, stack));
  listener->SetAction(sound.action);
  if (sound.action == PLAYLIST)
  {
    // A playlist sound covers several samples, so the volume product below leaves out the volume
    // of any single one.
    sound.sampleVolume = 1.0f;
    if (!sound.playlist.IsEmpty())
      for (const std::unique_ptr<MEDIA>& sample : media)
        if (sample->playlist == sound.playlist)
          listener->AddSample(sample->id, sample->file);
    // Takes a sample id, not a position in the list, and comes after the samples have been added.
    listener->SetCurrent((int)sound.sampleId);
  }
  float master = masterVolume ? *masterVolume : 1.0f;
  // The three factors multiply: a sound at 0.5, a master of 0.8 and a sample at 0.5 give 0.2.
  listener->SetVolume(sound.volume * master * sound.sampleVolume);
  listener->SetLoop(sound.loop);
  listener->SetHitCount(sound.passes);
  listener->SetLocal(sound.local);
  listener->SetRemote(sound.remote);
  listener->SetPlaylist(sound.playlist);
  listener->SetID(stack.GetKey());
  return listener;
}

void XMLSCENE::AttachSounds()
{
  GRPANIMATION::CONTROL* control = GetControl();
  for (const std::unique_ptr<SOUND>& sound : sounds)
  {
    // Marked before the tests below, so a sound that is skipped there counts as used too.
    sound->used = true;
    if (!control)
      return;
    GRPANIMATION::STACK* stack = GetStack(sound->layerId);
    // Sample id 0 means no sample, except for a playlist, where the id only names the current
    // entry.
    if (!stack || (sound->sampleId == 0 && sound->action != PLAYLIST))
      continue;
    SNDANIMATIONLISTENER* listener = MakeListener(*sound, *stack);
    if (sound->action != PLAYLIST)
    {
      // The samples filled the share already when there were any.
      soundPercent = std::min(100.0f, soundPercent + 100.0f / (float)sounds.size());
      // A sound that cannot be had is skipped; the others are attached.
      if (!listener->Resolve())
      {
        KLOGSINK::Log("XMLSCENE::AttachSounds", 4, "a sound whose sample \"%ls\" cannot be loaded is skipped",
                      sound->file.Get());
        // The stack has not received the listener yet, so it is still ours to delete.
        delete listener;
        continue;
      }
    }
    stack->AddEvent(listener);
  }
}

void XMLSCENE::StartMusic()
{
  SNDFACTORY* manager = SoundManager();
  for (const std::unique_ptr<MUSIC>& entry : music)
  {
    if (!manager || entry->file.IsEmpty())
      continue;
    // A file the manager already holds is reused; loading is tried only when the search finds
    // nothing.
    SNDELEMENT* element = manager->FindSound(Units(entry->file), false);
    if (!element)
      element = manager->LoadSound(Units(entry->file), false);
    if (!element)
      continue;
    entry->used = true;
    element->SetLoop(entry->loop);
    element->SetVolume(entry->volume);
    // Without status the music is loaded and set up but stays silent. Loop and volume are set
    // first, so they are in place when playing starts.
    if (entry->status)
      manager->PlaySound(element);
  }
}

void XMLSCENE::BuildSounds()
{
  // Set before the early return, so that disabled sound or a cancelled load leaves this share
  // complete.
  soundPercent = 100.0f;
  if (!GRPAPPLICATION_SOUNDENABLED || IsCancelled())
    return;
  // Nothing to load for sound: its share is done.
  soundPercent = media.empty() && sounds.empty() ? 100.0f : 0.0f;
  // Samples come first: AttachSounds adds to the percentage they reached and caps it at 100.
  RegisterSamples();
  AttachSounds();
  StartMusic();
}
