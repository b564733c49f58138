#include "import/fbxchannelnames.h"

#include "foundation/grpstring.h"
#include "geometry/grpdeformer.h"
#include "geometry/grpsubdeformer.h"

namespace
{
std::u16string Key(const GRPSTRING& name)
{
  return name.GetSize() ? std::u16string(name.Get(), name.GetSize()) : std::u16string();
}
} // namespace

GRPSUBDEFORMER* FBXCHANNELNAMES::Find(GRPDEFORMER* deformer, GRPSUBDEFORMER* channel)
{
  if (!deformer || !channel)
    return nullptr;
  const KVECTOR<GRPSUBDEFORMER*>& list = deformer->GetSubDeformers()->values;
  NAMES& names = deformers[deformer];
  // A list that shrank is taken in again from its start.
  if (names.taken > list.size)
    names = NAMES();
  for (; names.taken < list.size; names.taken++)
    if (list.data[names.taken])
      names.places[Key(*list.data[names.taken]->GetName())].push_back(names.taken);
  auto found = names.places.find(Key(*channel->GetName()));
  if (found == names.places.end())
    return nullptr;
  // A place whose channel changed since it was taken in is passed over.
  for (uint32_t place : found->second)
  {
    GRPSUBDEFORMER* present = list.data[place];
    if (present && present != channel && *present->GetName() == *channel->GetName())
      return present;
  }
  return nullptr;
}
