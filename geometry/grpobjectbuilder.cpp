#include "geometry/grpobjectbuilder.h"

#include <new> // std::nothrow

#include "geometry/grpfontmanager.h"
#include "graphics/grpelement.h"
#include "graphics/grpobjectlibrary.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

namespace
{
GRPOBJECTBUILDER* instance = nullptr;
} // namespace

GRPOBJECTBUILDER* GRPOBJECTBUILDER::GetInstance()
{
  if (!instance)
    instance = new (std::nothrow) GRPOBJECTBUILDER();
  return instance;
}

void GRPOBJECTBUILDER::DelInstance()
{
  delete instance;
  instance = nullptr;
}

GRPOBJECTBUILDER::GRPOBJECTBUILDER()
{
  mutex = MOPRA::FACTORY::GetInstance()->CreateMutex();
  fontManager = new (std::nothrow) GRPFONTMANAGER();
}

GRPOBJECTBUILDER::~GRPOBJECTBUILDER()
{
  delete fontManager;
  fontManager = nullptr;
  elements.DeleteContents();
  // The library caches the builder's meshes (the unit cube).
  GRPOBJECTLIBRARY::DelInstance();
  delete mutex;
  mutex = nullptr;
}

void GRPOBJECTBUILDER::Init()
{
  delete mutex;
  mutex = MOPRA::FACTORY::GetInstance()->CreateMutex();
  if (!fontManager)
    fontManager = new (std::nothrow) GRPFONTMANAGER();
}

GRPFONTMANAGER* GRPOBJECTBUILDER::GetFontManagerCreate()
{
  if (!fontManager)
    fontManager = new (std::nothrow) GRPFONTMANAGER();
  return fontManager;
}

GRPELEMENT* GRPOBJECTBUILDER::CreatePlane(int32_t type, bool backSide)
{
  return GRPELEMENT::CreatePlane(type, backSide);
}
