/*
 * Keeps meshes and element templates in pairs of parallel lists, names beside values, so that the
 * index of a name also picks its value. Look-ups go through the names from the start and compare
 * whole texts, and a null name matches nothing. The first GetInstance makes the one library; after
 * DelInstance the next call makes a new, empty one, so pointers to the old one must not be kept.
 */
#include "graphics/grpobjectlibrary.h"

#include <memory> // unique_ptr

#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobjectlibraryitem.h"

namespace
{
GRPOBJECTLIBRARY* instance = nullptr;

// Appends name and value as a pair: when the value cannot be appended the
// name is taken out again, so the lists stay parallel.
template <typename T>
bool AppendPair(KVECTOR<GRPSTRING*>& names, KVECTOR<T*>& values, const char16_t* name, T* value)
{
  // Room for the value first: a refused request (std::bad_alloc) leaves
  // both lists as they were.
  std::unique_ptr<GRPSTRING> copy(new GRPSTRING(name));
  values.Reserve(values.size + 1);
  names.Add(copy.get());
  // Given up only once Add has returned: until then copy still deletes the name if Add throws.
  copy.release();
  values.Add(value);
  return true;
}
} // namespace

GRPOBJECTLIBRARY* GRPOBJECTLIBRARY::GetInstance()
{
  if (!instance)
    instance = new GRPOBJECTLIBRARY();
  return instance;
}

void GRPOBJECTLIBRARY::DelInstance()
{
  delete instance;
  instance = nullptr;
}

GRPOBJECTLIBRARY::GRPOBJECTLIBRARY()
{
  SetSubjectType(GRPOBJECTLIBRARY_SUBJECT_TYPE);
}

GRPOBJECTLIBRARY::~GRPOBJECTLIBRARY()
{
  // Sent before the lists are emptied. The loader's owner deletes the loader on this event, so
  // below its pointer is only cleared.
  Notify(GRPSUBJECT_EVENT_DELETED);
  meshNames.DeleteContents();
  meshes.DeleteContents();
  itemNames.DeleteContents();
  items.DeleteContents();
  loader = nullptr;
  objectNames.DeleteContents();
}

int GRPOBJECTLIBRARY::FindName(const KVECTOR<GRPSTRING*>& names, const char16_t* name)
{
  if (!name)
    return -1;
  GRPSTRING wanted(name);
  for (uint32_t i = 0; i < names.size; i++)
    if (names.data[i] && *names.data[i] == wanted)
      return (int)i;
  return -1;
}

bool GRPOBJECTLIBRARY::AddMesh(const char16_t* name, GRPMESH* mesh)
{
  int at = FindName(meshNames, name);
  if (at >= 0)
  {
    meshes.data[at] = mesh;
    return true;
  }
  return name ? AppendPair(meshNames, meshes, name, mesh) : false;
}

GRPMESH* GRPOBJECTLIBRARY::GetMesh(const char16_t* name)
{
  int at = FindName(meshNames, name);
  return at >= 0 && (uint32_t)at < meshes.size ? meshes.data[at] : nullptr;
}

int GRPOBJECTLIBRARY::GetMeshIndex(const char16_t* name)
{
  return FindName(meshNames, name);
}

bool GRPOBJECTLIBRARY::AddItem(const char16_t* name, GRPELEMENT* element)
{
  if (!name || !element)
    return false;
  // A name already in use is not replaced as in AddMesh: a second pair goes to the end, and
  // GetItem keeps finding the first.
  GRPOBJECTLIBRARYITEM* item = new GRPOBJECTLIBRARYITEM(name, element);
  if (!AppendPair(itemNames, items, name, item))
    delete item;
  return true;
}

GRPOBJECTLIBRARYITEM* GRPOBJECTLIBRARY::GetItem(const char16_t* name)
{
  int at = FindName(itemNames, name);
  return at >= 0 && (uint32_t)at < items.size ? items.data[at] : nullptr;
}

GRPELEMENT* GRPOBJECTLIBRARY::CreateElement(const char16_t* name)
{
  GRPOBJECTLIBRARYITEM* item = GetItem(name);
  return item ? item->CreateElement() : nullptr;
}
