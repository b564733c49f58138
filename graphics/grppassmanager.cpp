/*
 * Turns a type name into a new render pass and keeps a locked list of the passes made. A name is
 * looked up in the built-in table first, then among the registered makers; a name reserved for a
 * subsystem fails while it has no maker, and other names give a plain pass. The new pass is listed
 * and watched before it gets its priority, and Notify takes it off the list when it is deleted.
 * The makers are static with a mutex of their own, so they can be registered before the manager
 * exists and outlive it.
 */
#include "graphics/grppassmanager.h"

#include <memory>
#include <mutex>
#include <new> // std::nothrow

#include "foundation/grpstring.h"
#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "graphics/grpbackgroundpass.h"
#include "graphics/grpblendingpass.h"
#include "graphics/grpdebuggerpass.h"
#include "graphics/grpdepthpass.h"
#include "graphics/grpenvironmentmappass.h"
#include "graphics/grphighdinamicrangepass.h"
#include "graphics/grpobserving.h"
#include "graphics/grpoverlaypass.h"
#include "graphics/grppass.h"
#include "graphics/grpreflectionpass.h"
#include "graphics/grprendertargetpass.h"
#include "graphics/grpshadowpass.h"
#include "graphics/grpshadowpointlightpass.h"
#include "graphics/grpskyboxpass.h"
#include "graphics/grpstencilpass.h"
#include "graphics/grpviewportpass.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"

namespace
{
GRPPASSMANAGER* instance = nullptr;
std::mutex makersLock;

// make gives null when the object's own memory is refused; a std::bad_alloc thrown inside a
// constructor passes through it. CreatePass ends both as null.
struct BUILTIN
{
  const char* type;
  GRPPASS* (*make)();
};

// The pass types of the graphics core, in the order they are looked up.
const BUILTIN builtins[] = {
  {"main", [] { return (GRPPASS*)new (std::nothrow) GRPPASS(u"main"); }},
  {"skybox", [] { return (GRPPASS*)new (std::nothrow) GRPSKYBOXPASS(); }},
  {"blending", [] { return (GRPPASS*)new (std::nothrow) GRPBLENDINGPASS(); }},
  {"background", [] { return (GRPPASS*)new (std::nothrow) GRPBACKGROUNDPASS(u"background"); }},
  {"reflection", [] { return (GRPPASS*)new (std::nothrow) GRPREFLECTIONPASS(); }},
  {"environment", [] { return (GRPPASS*)new (std::nothrow) GRPENVIRONMENTMAPPASS(); }},
  {"shadows", [] { return (GRPPASS*)new (std::nothrow) GRPSHADOWPASS(); }},
  {"pointshadows", [] { return (GRPPASS*)new (std::nothrow) GRPSHADOWPOINTLIGHTPASS(); }},
  {"stencil", [] { return (GRPPASS*)new (std::nothrow) GRPSTENCILPASS(); }},
  {"debug", [] { return (GRPPASS*)new (std::nothrow) GRPDEBUGGERPASS(); }},
  {"viewport", [] { return (GRPPASS*)new (std::nothrow) GRPVIEWPORTPASS(); }},
  {"overlay", [] { return (GRPPASS*)new (std::nothrow) GRPOVERLAYPASS(); }},
  {"depth", [] { return (GRPPASS*)new (std::nothrow) GRPDEPTHPASS(); }},
  {"offscreen", [] { return (GRPPASS*)new (std::nothrow) GRPRENDERTARGETPASS(); }},
  {"hdr", [] { return (GRPPASS*)new (std::nothrow) GRPHIGHDINAMICRANGEPASS(); }},
};

// The pass types that subsystems above the graphics core register.
const char* const registered[] = {"console", "widget", "video", "loader"};
} // namespace

GRPPASSMANAGER* GRPPASSMANAGER::GetInstance()
{
  if (!instance)
  {
    // Whole, its lock with it, or not at all: a later call tries again.
    GRPPASSMANAGER* made =
        KNOMEMORY::Run([] { return new (std::nothrow) GRPPASSMANAGER(); }, [] { return (GRPPASSMANAGER*)nullptr; });
    // The constructor can finish with a null lock, and the list must not be used without one, so
    // such a manager is dropped before it is published.
    if (made && !made->lock)
    {
      delete made;
      made = nullptr;
    }
    instance = made;
  }
  return instance;
}

void GRPPASSMANAGER::DelInstance()
{
  delete instance;
  instance = nullptr;
}

GRPPASSMANAGER::GRPPASSMANAGER()
{
  lock = MOPRA::FACTORY::GetInstance()->CreateMutex();
}

GRPPASSMANAGER::~GRPPASSMANAGER()
{
  // Comes before the lock is deleted, since a notification from a watched pass would take that
  // lock.
  GRPOBSERVING::LeaveAll(this);
  delete lock;
}

std::map<std::string, GRPPASSMANAGER::MAKER>& GRPPASSMANAGER::Makers()
{
  // Made at the first call, so a maker registered during static initialisation finds the map ready
  // whatever the order of the source files.
  static std::map<std::string, MAKER> makers;
  return makers;
}

void GRPPASSMANAGER::RegisterType(const char* type, MAKER maker)
{
  if (!type)
    return;
  std::lock_guard<std::mutex> guard(makersLock);
  // A later maker replaces an earlier one of the same name. One registered under a built-in name
  // is not reached, because MakePass searches the built-in table first.
  if (maker)
    Makers()[type] = maker;
  else
    Makers().erase(type);
}

// Asked only after no maker was found, so a name in the table is refused just as long as its
// subsystem has none registered.
bool GRPPASSMANAGER::IsRegisteredElsewhere(const std::string& type)
{
  for (const char* name : registered)
    if (type == name)
      return true;
  return false;
}

GRPPASS* GRPPASSMANAGER::CreatePass(const char* type, int32_t priority)
{
  return KNOMEMORY::Logged([&] { return MakePass(type, priority); }, (GRPPASS*)nullptr,
                           "GRPPASSMANAGER::CreatePass", 4, "no memory for a pass of type \"%s\"",
                           type ? type : "");
}

GRPPASS* GRPPASSMANAGER::MakePass(const char* type, int32_t priority)
{
  std::string name = type ? type : "";
  GRPPASS* pass = nullptr;
  // Tells a built-in maker that gave null from a name not in the table. Without it, refused memory
  // for "skybox" would go on to the other makers and end as a plain pass.
  bool known = false;
  for (const BUILTIN& builtin : builtins)
  {
    if (name == builtin.type)
    {
      pass = builtin.make();
      known = true;
      break;
    }
  }
  if (!known)
  {
    MAKER maker = nullptr;
    {
      // Held for the lookup only. The maker runs after the release, so it may call RegisterType
      // itself without deadlocking on this non-recursive mutex.
      std::lock_guard<std::mutex> guard(makersLock);
      auto found = Makers().find(name);
      if (found != Makers().end())
        maker = found->second;
    }
    if (maker)
      pass = maker();
    else if (IsRegisteredElsewhere(name))
    {
      KLOGSINK::Log("GRPPASSMANAGER::CreatePass", 4, "Pass type \"%s\" is not available",
                    name.c_str());
      return nullptr;
    }
    else
      pass = new (std::nothrow) GRPPASS(u"pass");
  }
  // Listed and watched, or neither and the pass goes. Makers give null
  // only when memory is refused.
  if (!pass || !Remember(pass))
  {
    // Here the pass is null, for which delete does nothing, or unlisted, so that nobody else holds
    // it through the manager.
    delete pass;
    throw std::bad_alloc();
  }
  pass->SetPriority(priority);
  return pass;
}

bool GRPPASSMANAGER::Remember(GRPPASS* pass)
{
  KMUTEXLOCK guard(lock);
  return GRPOBSERVING::WatchListed(this, pass, [&] { return passPlaces.Append(passes, pass); });
}

GRPPASS* GRPPASSMANAGER::CreatePass(const char16_t* type, int32_t priority)
{
  GRPSTRING text(type ? type : u"");
  // The temporary string lives until the call returns, so the pointer stays valid throughout
  // CreatePass.
  return CreatePass(text.ConvertToStdString().c_str(), priority);
}

GRPPASS* GRPPASSMANAGER::FindPass(const char16_t* name)
{
  if (!name)
    return nullptr;
  KMUTEXLOCK guard(lock);
  for (uint32_t i = 0; i < passes.size; i++)
    if (passes.data[i] && *passes.data[i]->GetName() == name)
      return passes.data[i];
  return nullptr;
}

uint32_t GRPPASSMANAGER::GetCount()
{
  KMUTEXLOCK guard(lock);
  return passPlaces.Count(passes);
}

bool GRPPASSMANAGER::Notify(int event, GRPSUBJECT* subject)
{
  if (event != GRPSUBJECT_EVENT_DELETED || !subject)
    return true;
  KMUTEXLOCK guard(lock);
  // Without this, FindPass would read a name through the pointer of a deleted pass.
  passPlaces.Drop(passes, subject);
  return true;
}
