#include "import/fbxheld.h"

#include <algorithm> // std::min

#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"

namespace
{
// The last of the first count entries named so (all lists only grow during a
// load; the bound is checked all the same).
template <typename T>
T* LastNamed(const KVECTOR<T*>* list, uint32_t count, const char16_t* name)
{
  if (!name)
    return nullptr;
  GRPSTRING wanted(name);
  for (uint32_t n = std::min(count, list->size); n-- > 0;)
  {
    T* item = list->data[n];
    if (item && *item->GetName() == wanted)
      return item;
  }
  return nullptr;
}
} // namespace

void FBXHELD::Take(GRPOBJECT* object)
{
  target = object;
  nodes = object ? object->GetNodes()->size : 0;
  cameras = object ? object->GetCameras()->size : 0;
  lights = object ? object->GetLights()->size : 0;
  elements = object ? object->GetElements()->size : 0;
}

GRPNODE* FBXHELD::Node(const char16_t* name) const
{
  return target ? LastNamed(target->GetNodes(), nodes, name) : nullptr;
}

GRPCAMERA* FBXHELD::Camera(const char16_t* name) const
{
  return target ? LastNamed(target->GetCameras(), cameras, name) : nullptr;
}

GRPLIGHT* FBXHELD::Light(const char16_t* name) const
{
  return target ? LastNamed(target->GetLights(), lights, name) : nullptr;
}

GRPELEMENT* FBXHELD::Element(const char16_t* name) const
{
  if (!target || !name)
    return nullptr;
  GRPSTRING wanted(name);
  KVECTOR<GRPELEMENT*>* list = target->GetElements();
  for (uint32_t n = 0; n < std::min(elements, list->size); n++)
    if (list->data[n] && *list->data[n]->GetName() == wanted)
      return list->data[n];
  return nullptr;
}

bool FBXHELD::HasElementOnNode(const GRPSTRING& name) const
{
  if (!target)
    return false;
  KVECTOR<GRPELEMENT*>* list = target->GetElements();
  for (uint32_t n = 0; n < std::min(elements, list->size); n++)
  {
    GRPNODE* node = list->data[n] ? list->data[n]->GetNode() : nullptr;
    if (node && *node->GetName() == name)
      return true;
  }
  return false;
}
