#ifndef MOPRA_FUZZ_FUZZFBXREADER_H
#define MOPRA_FUZZ_FUZZFBXREADER_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "geometry/grpanimationcontrol.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "graphics/windows/grpwindowsfactory.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

// Objects get an animation control, so that stacks are registered too. The
// kept graphics factory is made here, before the first input: made during
// it, it would count as a leak and libFuzzer would run that input twice.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  MOPRA::FACTORY::SetGraphicsMaker(GRPWINDOWSFACTORY::Make);
  GRPFACTORY::SetAnimationMaker(GRPANIMATION::CONTROL::Make);
  MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  return 0;
}

// Runs one FBX reader (any class with SetObject and LoadText) over the bytes
// with a target object of its own, freed afterwards.
template <class READER>
int FuzzFbxReader(const uint8_t* data, size_t size)
{
  GRPOBJECT* object = new GRPOBJECT();
  {
    READER reader;
    reader.SetObject(object);
    reader.LoadText(std::string_view((const char*)data, size), u"fuzz.fbx");
  }
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
  return 0;
}

#endif
