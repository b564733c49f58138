#include "import/fbxheld.h"

#include <algorithm> // std::min

#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"

namespace
{
std::u16string Key(const GRPSTRING& name)
{
  return name.Get() ? std::u16string(name.Get(), name.GetSize()) : std::u16string();
}

// The last (or first) of the first count entries named so, along the list
// (all lists only grow during a load; the bound is checked all the same).
template <typename T>
T* Scan(const KVECTOR<T*>* list, uint32_t count, const GRPSTRING& wanted, bool last)
{
  const uint32_t held = std::min(count, list->size);
  for (uint32_t k = 0; k < held; k++)
  {
    T* item = list->data[last ? held - 1 - k : k];
    if (item && *item->GetName() == wanted)
      return item;
  }
  return nullptr;
}
} // namespace

void FBXHELD::Take(GRPOBJECT* object)
{
  *this = FBXHELD();
  target = object;
  nodes = object ? object->GetNodes()->size : 0;
  cameras = object ? object->GetCameras()->size : 0;
  lights = object ? object->GetLights()->size : 0;
  elements = object ? object->GetElements()->size : 0;
}

template <typename T>
T* FBXHELD::Named(TABLE<T>& table, KVECTOR<T*>* list, uint32_t count, const char16_t* name, bool last)
{
  if (!name || !count)
    return nullptr;
  const uint32_t held = std::min(count, list->size);
  if (!table.made)
  {
    table.named.reserve(held);
    for (uint32_t k = 0; k < held; k++)
      if (T* item = list->data[k])
      {
        std::u16string key = Key(*item->GetName());
        if (last)
          table.named[key] = item;
        else
          table.named.emplace(std::move(key), item);
      }
    table.made = true;
  }
  GRPSTRING wanted(name);
  auto found = table.named.find(Key(wanted));
  if (found == table.named.end())
    return nullptr;
  if (*found->second->GetName() == wanted)
    return found->second;
  // Renamed since it was filed.
  return Scan(list, held, wanted, last);
}

GRPNODE* FBXHELD::Node(const char16_t* name) const
{
  return target ? Named(nodeTable, target->GetNodes(), nodes, name, true) : nullptr;
}

GRPCAMERA* FBXHELD::Camera(const char16_t* name) const
{
  return target ? Named(cameraTable, target->GetCameras(), cameras, name, true) : nullptr;
}

GRPLIGHT* FBXHELD::Light(const char16_t* name) const
{
  return target ? Named(lightTable, target->GetLights(), lights, name, true) : nullptr;
}

GRPELEMENT* FBXHELD::Element(const char16_t* name) const
{
  return target ? Named(elementTable, target->GetElements(), elements, name, false) : nullptr;
}

bool FBXHELD::HasElementOnNode(const GRPSTRING& name) const
{
  if (!target || !elements)
    return false;
  KVECTOR<GRPELEMENT*>* list = target->GetElements();
  const uint32_t held = std::min(elements, list->size);
  if (!elementNodesMade)
  {
    for (uint32_t k = 0; k < held; k++)
    {
      GRPNODE* node = list->data[k] ? list->data[k]->GetNode() : nullptr;
      if (node)
        elementNodes.insert(Key(*node->GetName()));
    }
    elementNodesMade = true;
  }
  return elementNodes.count(Key(name)) != 0;
}
