/*
 * Holds the process's one platform factory and the services it keeps. GetInstance makes the
 * factory on demand; each service getter goes through Kept, which calls the matching virtual
 * creator while the field is null. The registered makers are static, so they outlast DelInstance
 * and serve a factory made later.
 */
#include "platform/moprafactory.h"

#include "foundation/kjsonfile.h"
#include "platform/os/osfile.h"
#include "platform/sndfactory.h"
#include "platform/windows/kwindowsfactory.h"

namespace MOPRA
{
namespace
{
FACTORY* instance = nullptr;

// JSON files are read as every other file from the program's start, before
// the factory is made and after it went: special files are refused at open
// instead of waited on.
bool ReadJsonFile(const std::string& path, size_t maxBytes, std::string& text, std::string& why)
{
  return OSFILE::ReadWhole(path.c_str(), maxBytes, text, why);
}
// The comma expression registers the reader during static initialisation and yields true; the
// variable exists only for that side effect.
[[maybe_unused]] const bool jsonReader = (KJSONFILE::SetReader(ReadJsonFile), true);

template <typename T>
void DeleteField(T*& field)
{
  delete field;
  field = nullptr;
}

template <typename T, typename MAKE>
T* Kept(T*& field, MAKE make)
{
  if (!field)
    field = make();
  return field;
}
} // namespace

FACTORY::GRAPHICSMAKER FACTORY::graphicsMaker = nullptr;
FACTORY::SOUNDMAKER FACTORY::soundMaker = nullptr;
FACTORY::VIDEOMAKER FACTORY::videoMaker = nullptr;

FACTORY* FACTORY::GetInstance()
{
  if (!instance)
    instance = new KWINDOWSFACTORY();
  return instance;
}

void FACTORY::DelInstance()
{
  // The pointer is cleared only after the delete, so a service that calls GetInstance while it is
  // destroyed gets this factory and does not start a second one.
  delete instance;
  instance = nullptr;
}

void FACTORY::SetGraphicsMaker(GRAPHICSMAKER maker)
{
  graphicsMaker = maker;
}

void FACTORY::SetSoundMaker(SOUNDMAKER maker)
{
  soundMaker = maker;
}

void FACTORY::SetVideoMaker(VIDEOMAKER maker)
{
  videoMaker = maker;
}

FACTORY::~FACTORY()
{
  // The derived part is already gone here, so a service's destructor must not ask for a service
  // whose field is null: its creator is pure virtual by now.
  DeleteField(soundFactory);
  DeleteField(system);
  DeleteField(graphicsFactory);
  DeleteField(inputFactory);
  DeleteField(videoFactory);
}

KSYSTEM* FACTORY::GetSystem()
{
  return Kept(system, [this] { return CreateSystem(); });
}

GRPFACTORY* FACTORY::GetGraphicsFactory()
{
  return Kept(graphicsFactory, [this] { return CreateGraphicsFactory(); });
}

SNDFACTORY* FACTORY::GetSoundFactory()
{
  return Kept(soundFactory, [this] {
    SNDFACTORY* made = CreateSoundFactory();
    // The initial -1 leaves a new manager at its own volume; 0 counts as a set value and is passed
    // on.
    if (made && soundVolume >= 0.0f)
      made->SetVolume(soundVolume);
    return made;
  });
}

void FACTORY::SetSoundVolume(float volume)
{
  soundVolume = volume;
  if (soundFactory)
    soundFactory->SetVolume(volume);
}

INPFACTORY* FACTORY::GetInputFactory()
{
  return Kept(inputFactory, [this] { return CreateInputFactory(); });
}

VIDEOFACTORY* FACTORY::GetVideoFactory()
{
  return Kept(videoFactory, [this] { return CreateVideoFactory(); });
}
} // namespace MOPRA
