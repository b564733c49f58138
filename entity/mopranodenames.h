#ifndef MOPRA_ENTITY_MOPRANODENAMES_H
#define MOPRA_ENTITY_MOPRANODENAMES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/kvector.h"

namespace MOPRA
{
class NODE;

// The first node of each name in a node list, found without walking the
// list. Reads the nodes' names where they are: the nodes counted keep
// their names while it is used.
class NODENAMES
{
public:
  // Over the first count nodes of the list (null entries skipped).
  explicit NODENAMES(const KVECTOR<NODE*>& nodes, uint32_t count = UINT32_MAX);

  // The place of the first node named so, or -1.
  int32_t IndexOf(const std::string& name) const;
  // That node, or null.
  NODE* Find(const std::string& name) const;

private:
  const KVECTOR<NODE*>& nodes;
  std::unordered_map<std::string_view, int32_t> first;
};
} // namespace MOPRA

#endif
