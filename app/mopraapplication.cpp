/*
 * Gives a run the engine's defaults and holds its single application object. The base class calls
 * the overrides: InitDefaults before the settings file is read, OnWindowCreated after the renderer
 * is made, OnStart when the first real frame step begins, IsRunning to learn whether to go on.
 * Release takes two steps: OnEnd frees the GL objects while the context lives, and DelInstance
 * later deletes the application and the engine's registries.
 */
#include "app/mopraapplication.h"

#include <cstdarg>

#include "entity/mopracamera.h"
#include "entity/moprascreensize.h"
#include "entity/mopraanimation.h"
#include "entity/mopraentity.h"
#include "entity/moprahdrfix.h"
#include "entity/mopralight.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopraparticle.h"
#include "entity/mopratexturecache.h"
#include "entity/mopraunitshapes.h"
#include "foundation/grpcolor.h"
#include "graphics/mopraprogramlibrary.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "graphics/grpscreen.h"
#include "images/mopraimagecache.h"
#include "platform/grpsettings.h"
#include "platform/inpbutton.h"
#include "platform/inpdevice.h"
#include "platform/os/osprocess.h"

namespace MOPRA
{
GRPAPPLICATION* APPLICATION::instance = nullptr;

APPLICATION::APPLICATION()
{
  flags = GRPAPPLICATION_FLAG_SETTINGS | GRPAPPLICATION_FLAG_SCREEN | GRPAPPLICATION_FLAG_INPUT;
}

GRPAPPLICATION* APPLICATION::GetInstance()
{
  if (!instance)
    instance = CreateApplication();
  return instance;
}

void APPLICATION::DelInstance()
{
  delete instance;
  instance = nullptr;
  MESH::DeleteAll();
  IMAGECACHE::DelInstance();
  PROGRAMLIBRARY::DeleteAll();
  OBJECT::DeleteAll();
  MODEL::ClearCache();
  ENTITY::DeleteAll();
  PARTICLE::DeleteAll();
  NODE::DeleteAll();
  ANIMATION::DeleteAll();
  TEXTURECACHE::GetInstance();
  TEXTURECACHE::DelInstance();
}

bool APPLICATION::OnWindowCreated()
{
  if (screen)
  {
    WINDOWWIDTH = screen->GetWidth();
    WINDOWHEIGHT = screen->GetHeight();
  }
  return GRPAPPLICATION::OnWindowCreated();
}

bool APPLICATION::InitDefaults()
{
  SetVersion(1, 0, 0);
  title = u"Mopra Engine";
  // These values replace the constructor's 960 by 540. Init copies the record right after this
  // hook, so they are also what the window falls back to.
  GRPSETTINGS& record = GRPSETTINGS::Get();
  record.positionX = 0;
  record.positionY = 0;
  record.resolutionX = 640;
  record.resolutionY = 480;
  record.windowed = true;
  // With a name set, a file that cannot be loaded makes Init fail.
  settingsFileName = u"mopra.ini";
  return true;
}

bool APPLICATION::OnStart()
{
  if (mainScene && mainScene->GetRenderer())
    mainScene->GetRenderer()->SetClearColor(GRPCOLOR(0.2f, 0.2f, 0.2f, 1.0f));
  return GRPAPPLICATION::OnStart();
}

bool APPLICATION::OnEnd()
{
  // The GL context still exists here; DelInstance runs after it is gone and
  // then frees memory only.
  CAMERA::ReleaseGLObjects();
  LIGHT::ReleaseGLObjects();
  MESH::ReleaseAllGLObjects();
  PROGRAMLIBRARY::ReleaseGLObjects();
  HDRFIX::ForgetToneMapping();
  ReleaseUnitShapes();
  ENTITY::ReleaseProgramGLObjects();
  return true;
}

bool APPLICATION::IsRunning()
{
  // Escape never ends a run under a debugger.
  if (OSPROCESS::IsDebuggerAttached())
    return true;
  // The keyboard may be null, as InitInput succeeds without one. While running, Update polls the
  // input before Frame asks here, so the state is the current one.
  if (keyboard && keyboard->GetButton(INPBUTTON::ESCAPE)->GetState() == INPBUTTON_STATE_PRESSED)
    return false;
  return true;
}

bool APPLICATION::OnEvent(int event, GRPSUBJECT* subject)
{
  if (event == 31)
    return OnLoaderFinished();
  return true;
}

bool APPLICATION::Message(int unused, const char16_t* format, ...)
{
  GRPSTRING scratch;
  va_list args;
  va_start(args, format);
  scratch.FormatV(format, args);
  va_end(args);
  return false;
}

GRPSTRING APPLICATION::GetBuildDate()
{
  // Both texts come from the compile of the base class's source file, not of this one.
  GRPSTRING text(GetBuildDateText());
  text.Add(u" ");
  text.Add(GRPSTRING(GetBuildTimeText()).Get());
  return text;
}

bool APPLICATION::GetVersionText(GRPSTRING& text)
{
  // The engine's name is fixed here, whatever the title; the trailing space separates the version
  // from the date.
  text.Format(u"Mopra Engine %d.%d.%d ", versionMajor, versionMinor, versionRevision);
  text.Add(GetBuildDate().Get());
  return true;
}

void APPLICATION::GetRequiredGLVersion(int* major, int* minor)
{
  *major = 2;
  *minor = 0;
}
} // namespace MOPRA
