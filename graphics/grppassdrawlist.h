#ifndef MOPRA_GRAPHICS_GRPPASSDRAWLIST_H
#define MOPRA_GRAPHICS_GRPPASSDRAWLIST_H

#include <cstdint>
#include <map>

#include "foundation/kolist.h"
#include "graphics/grpelement.h"

// A pass's draw list: the ordered list of GRPELEMENT::COMPARATOR, with the
// place of a new drawable found without walking the whole list.
//
// The comparator settles most pairs by priority and program index alone.
// While every listed drawable has a program, the list is sorted by that key
// (priority, program index), and the walk of the ordered add would pass
// every drawable of a lower key and stop at the first of a higher one. So
// the list is kept as runs of one key, found by a map; only inside the run
// of the new drawable's own key is the comparator asked, drawable by
// drawable, and not even there when the new drawable's own state settles
// every such comparison (an element without upload and without material).
// A drawable without program makes the list fall back to the plain walk
// until the list is sorted again.
//
// Each listed drawable keeps the key it was placed with: a drawable whose
// program or priority changes tells its passes (event 9), which take it out
// and add it again.
class GRPPASSDRAWLIST : public KOLIST<GRPDRAWABLE*, GRPELEMENT::COMPARATOR>
{
public:
  GRPPASSDRAWLIST() = default;
  ~GRPPASSDRAWLIST() override = default;

  bool Add(GRPDRAWABLE* const& item) override;
  bool Remove(GRPDRAWABLE* const& item) override;
  bool DeleteAll() override;

private:
  struct KEY
  {
    int32_t priority;
    int64_t program; // the program's index, or NONE
    bool operator<(const KEY& other) const
    {
      return priority != other.priority ? priority < other.priority : program < other.program;
    }
    bool operator==(const KEY& other) const { return priority == other.priority && program == other.program; }
  };
  static constexpr int64_t NONE = INT64_MIN;

  struct NODE : public KLISTDATA<GRPDRAWABLE*>
  {
    KEY key;
  };
  // Consecutive nodes of one key.
  struct RUN
  {
    NODE* first;
    NODE* last;
  };

  std::map<KEY, RUN> runs;
  uint32_t unprogrammed = 0; // listed nodes without program
  bool indexed = true;       // runs describe the list, which is sorted

  static KEY KeyOf(GRPDRAWABLE* item);
  static bool SettlesAfterItsKey(GRPDRAWABLE* item);
  bool IsIndexed();
  bool AddByWalk(GRPDRAWABLE* item, NODE* node);
  bool AddByRuns(GRPDRAWABLE* item, NODE* node);
  bool Place(NODE* node, GRPDRAWABLE* item, KLISTDATA<GRPDRAWABLE*>* before);
  void Forget(NODE* node);
};

#endif
