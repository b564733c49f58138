#ifndef MOPRA_ENTITY_MOPRAFBXRECORDMAP_H
#define MOPRA_ENTITY_MOPRAFBXRECORDMAP_H

#include <cstdint>
#include <map>
#include <memory>

#include "entity/moprafbxblock.h"

namespace MOPRA
{
namespace FBX
{
// A made record of the map, or null.
template <typename RECORD>
RECORD* FindRecord(std::map<int64_t, std::unique_ptr<RECORD>>& records, int64_t id)
{
  auto found = records.find(id);
  return found == records.end() ? nullptr : found->second.get();
}

// A new record entered under the block's id, named by value 1; the
// block's children parsed.
template <typename RECORD>
RECORD* MakeRecord(std::map<int64_t, std::unique_ptr<RECORD>>& records, BLOCK* block)
{
  auto made = std::make_unique<RECORD>();
  RECORD* record = made.get();
  record->id = block->GetId();
  record->name = block->GetValue(1);
  records[block->GetId()] = std::move(made);
  block->ParseChildren();
  return record;
}
} // namespace FBX
} // namespace MOPRA

#endif
