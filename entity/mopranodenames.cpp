/*
 * Builds a hash index from node name to list position once, so that repeated lookups by name need
 * no walk.
 */
#include "entity/mopranodenames.h"

#include "entity/mopranode.h"

namespace MOPRA
{
NODENAMES::NODENAMES(const KVECTOR<NODE*>& list, uint32_t count) : nodes(list)
{
  const uint32_t n = count < list.size ? count : list.size;
  first.reserve(n);
  // emplace keeps an entry already there, so the first of two equal names wins.
  for (uint32_t i = 0; i < n; i++)
    if (list.data[i])
      first.emplace(list.data[i]->GetName(), (int32_t)i);
}

int32_t NODENAMES::IndexOf(const std::string& name) const
{
  auto found = first.find(name);
  return found == first.end() ? -1 : found->second;
}

NODE* NODENAMES::Find(const std::string& name) const
{
  const int32_t at = IndexOf(name);
  return at < 0 ? nullptr : nodes.data[at];
}
} // namespace MOPRA
