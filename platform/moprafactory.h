#ifndef MOPRA_PLATFORM_MOPRAFACTORY_H
#define MOPRA_PLATFORM_MOPRAFACTORY_H

#include "platform/grpdir.h"
#include "platform/grpfactory.h"
#include "platform/grpfile.h"
#include "platform/inpfactory.h"
#include "platform/kmutex.h"
#include "platform/ksystem.h"
#include "platform/kthread.h"
#include "platform/mopratimer.h"
#include "platform/sndfactory.h"
#include "platform/videofactory.h"

namespace MOPRA
{
// The one road from engine logic to the operating system. Makes files,
// folders, threads, mutexes and timers on request (owned by the caller) and
// keeps five services made on first use (owned by the factory).
class FACTORY
{
public:
  // Makers of the services that live above the platform: the graphics
  // library registers its back end, the sound subsystem its OpenAL manager,
  // the video subsystem its factory.
  typedef GRPFACTORY* (*GRAPHICSMAKER)();
  typedef SNDFACTORY* (*SOUNDMAKER)();
  typedef VIDEOFACTORY* (*VIDEOMAKER)();

  static FACTORY* GetInstance();
  static void DelInstance();
  static void SetGraphicsMaker(GRAPHICSMAKER maker);
  static void SetSoundMaker(SOUNDMAKER maker);
  static void SetVideoMaker(VIDEOMAKER maker);

  FACTORY() = default;
  // Deletes the sound manager, system, graphics, input and video factories.
  virtual ~FACTORY();
  FACTORY(const FACTORY&) = delete;
  FACTORY& operator=(const FACTORY&) = delete;

  // Each creator returns a new object owned by the caller, or null.
  virtual GRPFILE* CreateFile() = 0;
  virtual GRPDIR* CreateDir() = 0;
  // Not started.
  virtual KTHREAD* CreateThread(const char* name, KTHREAD::ROUTINE routine, void* argument) = 0;
  virtual KMUTEX* CreateMutex() = 0;
  // Already measuring.
  virtual TIMER* CreateTimer() = 0;
  virtual KSYSTEM* CreateSystem() = 0;
  // The registered back end, or a plain one that makes files and folders.
  virtual GRPFACTORY* CreateGraphicsFactory() = 0;
  // The OpenAL manager when the sound switch is on and one is registered,
  // otherwise the silent one.
  virtual SNDFACTORY* CreateSoundFactory() = 0;
  virtual INPFACTORY* CreateInputFactory() = 0;
  virtual VIDEOFACTORY* CreateVideoFactory() = 0;

  // The kept services, each made by its creator when missing (a null result
  // is tried again at the next call).
  KSYSTEM* GetSystem();
  GRPFACTORY* GetGraphicsFactory();
  SNDFACTORY* GetSoundFactory();
  INPFACTORY* GetInputFactory();
  VIDEOFACTORY* GetVideoFactory();
  // The sound manager's volume (0 to 1): given to it now when it is made,
  // else when it is made at its first use.
  void SetSoundVolume(float volume);

protected:
  static GRAPHICSMAKER graphicsMaker;
  static SOUNDMAKER soundMaker;
  static VIDEOMAKER videoMaker;

private:
  KSYSTEM* system = nullptr;
  GRPFACTORY* graphicsFactory = nullptr;
  SNDFACTORY* soundFactory = nullptr;
  INPFACTORY* inputFactory = nullptr;
  VIDEOFACTORY* videoFactory = nullptr;
  // Negative while none was set.
  float soundVolume = -1.0f;
};
} // namespace MOPRA

#endif
