/*
 * Answers questions about object links by binary search over pairs sorted by source. Take must
 * have filled and sorted byFrom before FirstTo or NoteElement can find a link, and HasOtherElement
 * knows only the destinations NoteElement has recorded.
 */
#include "import/fbxgeometrymodels.h"

#include <algorithm> // stable_sort, lower_bound

namespace
{
bool FromBefore(const std::pair<uint64_t, uint64_t>& a, const std::pair<uint64_t, uint64_t>& b)
{
  return a.first < b.first;
}
} // namespace

void FBXGEOMETRYMODELS::SortLinks()
{
  // FirstTo relies on the sort being stable: links (5, 9) and then (5, 2) must keep their order
  // for it to answer 9.
  std::stable_sort(byFrom.begin(), byFrom.end(), FromBefore);
}

void FBXGEOMETRYMODELS::Clear()
{
  byFrom = std::vector<std::pair<uint64_t, uint64_t>>();
  holders = std::unordered_map<uint64_t, HOLDERS>();
  taken = false;
}

bool FBXGEOMETRYMODELS::FirstTo(uint64_t from, uint64_t& to) const
{
  auto found = std::lower_bound(byFrom.begin(), byFrom.end(), std::make_pair(from, (uint64_t)0), FromBefore);
  if (found == byFrom.end() || found->first != from)
    return false;
  to = found->second;
  return true;
}

void FBXGEOMETRYMODELS::NoteElement(uint64_t from)
{
  auto link = std::lower_bound(byFrom.begin(), byFrom.end(), std::make_pair(from, (uint64_t)0), FromBefore);
  for (; link != byFrom.end() && link->first == from; ++link)
  {
    // An entry already there is left as it is, so first stays the earliest object noted, and
    // noting that same object again does not set another.
    auto entry = holders.emplace(link->second, HOLDERS{from, false});
    if (!entry.second && entry.first->second.first != from)
      entry.first->second.another = true;
  }
}

bool FBXGEOMETRYMODELS::HasOtherElement(uint64_t to, uint64_t from) const
{
  auto entry = holders.find(to);
  return entry != holders.end() && (entry->second.first != from || entry->second.another);
}
