#include "import/fbxheld.h"

#include <algorithm> // std::min
#include <functional> // std::hash
#include <string_view>

#include "foundation/kprefetch.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"

namespace
{
uint64_t Hash(const char16_t* units, size_t size)
{
  return std::hash<std::u16string_view>{}(std::u16string_view(units ? units : u"", units ? size : 0));
}

uint64_t Hash(const GRPSTRING& name)
{
  return Hash(name.Get(), name.GetSize());
}

// The last (or first) of the first count entries named so, along the list
// (all lists only grow during a load; the bound is checked all the same).
template <typename T>
T* Scan(const KVECTOR<T*>* list, uint32_t count, const char16_t* wanted, bool last)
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

// Files the item under its name's hash: one entry of each name, the later
// one taking it when last is set.
template <typename T>
void File(KFLATMAP<uint64_t, T*>& table, T* item, const GRPSTRING& name, bool last)
{
  const uint64_t key = Hash(name);
  bool filed = false;
  table.Each(key, [&](T*& entry) {
    if (!filed && *entry->GetName() == name)
    {
      filed = true;
      if (last)
        entry = item;
    }
  });
  if (!filed)
    table.Insert(key, item);
}

// While entry k is filed, the lines of the entries after it are asked for
// in stages: the entry, what of() gives (its name), the name's units.
template <typename E, typename OF>
void AskAhead(const KVECTOR<E*>* list, uint32_t held, uint32_t k, OF of)
{
  const uint32_t STEP = 8;
  if (k + 3 * STEP < held)
    KPREFETCH::Line(list->data[k + 3 * STEP]);
  if (k + 2 * STEP < held && list->data[k + 2 * STEP])
    if (auto* item = of(list->data[k + 2 * STEP]))
      KPREFETCH::Line(item->GetName());
  if (k + STEP < held && list->data[k + STEP])
    if (auto* item = of(list->data[k + STEP]))
      KPREFETCH::Line(item->GetName()->Get());
}

// Files what of() gives for each of the first held entries of the list,
// once: at the first question.
template <typename T, typename E, typename OF>
void FileOnce(KFLATMAP<uint64_t, T*>& table, bool& made, const KVECTOR<E*>* list, uint32_t held, bool last, OF of)
{
  if (made)
    return;
  table.Reserve(held);
  for (uint32_t k = 0; k < held; k++)
  {
    AskAhead(list, held, k, of);
    if (T* item = list->data[k] ? of(list->data[k]) : nullptr)
      File(table, item, *item->GetName(), last);
  }
  made = true;
}

// The entry filed under the name, or null; stale when one filed under its
// hash no longer has a name of that hash's.
template <typename T>
T* Filed(const KFLATMAP<uint64_t, T*>& table, const char16_t* name, bool& stale)
{
  T* found = nullptr;
  table.Each(Hash(name, std::char_traits<char16_t>::length(name)), [&](T* entry) {
    if (found)
      return;
    if (*entry->GetName() == name)
      found = entry;
    else
      stale = true;
  });
  return found;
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
  FileOnce(table.named, table.made, list, held, last, [](T* item) { return item; });
  bool stale = false;
  T* found = Filed(table.named, name, stale);
  // One renamed since it was filed may hide another of the name.
  return found || !stale ? found : Scan(list, held, name, last);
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
  FileOnce(elementNodeTable.named, elementNodeTable.made, list, std::min(elements, list->size), false,
           [](GRPELEMENT* element) { return element->GetNode(); });
  bool stale = false;
  return Filed(elementNodeTable.named, name.Get() ? name.Get() : u"", stale) != nullptr;
}
