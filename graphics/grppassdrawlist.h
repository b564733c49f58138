#ifndef MOPRA_GRAPHICS_GRPPASSDRAWLIST_H
#define MOPRA_GRAPHICS_GRPPASSDRAWLIST_H

#include <atomic>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "foundation/kolist.h"
#include "graphics/grpelement.h"

// A pass's draw list: the ordered list of GRPELEMENT::COMPARATOR, with the
// place of a new drawable found without walking the whole list.
//
// The comparator settles most pairs by priority and program index alone.
// While every listed drawable has a program, the list is sorted by that key
// (priority, program index), and the walk of the ordered add would pass
// every drawable of a lower key and stop at the first of a higher one. So
// the list is kept as runs of one key, found by a map.
//
// Inside the run of its own key, a new element that is not uploaded is
// placed by what the listed ones are to it: not an element, an element
// without node, without material, with a material without layers, with
// layers. Each run links its drawables without material, and those without
// layers, in list order; the first of the right one is where the walk stops.
// What a listed element is can change behind the list's back (a node given
// another material, a material its first layer), so elements, nodes and
// materials a list has sorted by report such changes (StateChanged), and
// the list reads every kind again before its next add. Uploaded elements,
// whose order also depends on their buffers, are compared one by one in
// their run. A drawable without program makes the list fall back to the
// plain walk until the list is sorted again.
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
  bool Contains(GRPDRAWABLE* const& item) const override;

  // An element's node, a node's material or whether a material has layers
  // changed, for one that a draw list has sorted by.
  static void StateChanged() { changes.fetch_add(1, std::memory_order_relaxed); }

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

  // What a listed drawable is to a new element of its key.
  enum KIND : uint8_t
  {
    OTHER,   // not an element
    NODELESS,
    BARE,    // no material
    PLAIN,   // a material without layers
    LAYERED,
  };
  // The links kept through each run: BARE drawables, and BARE or PLAIN ones.
  enum LINKS
  {
    UNMATERIALED,
    UNLAYERED,
    LINKCOUNT
  };

  struct NODE : public KLISTDATA<GRPDRAWABLE*>
  {
    KEY key;
    KIND kind = OTHER;
    NODE* nextOf[LINKCOUNT] = {};
    NODE* previousOf[LINKCOUNT] = {};
  };
  // Consecutive nodes of one key, and the first and last of each link.
  struct RUN
  {
    NODE* first;
    NODE* last;
    NODE* firstOf[LINKCOUNT];
    NODE* lastOf[LINKCOUNT];
  };
  // Where a drawable is listed: its node while it is listed once.
  struct PLACES
  {
    NODE* node;
    uint32_t count;
  };

  static std::atomic<uint64_t> changes;

  std::map<KEY, RUN> runs;
  std::unordered_map<GRPDRAWABLE*, PLACES> places;
  uint32_t unprogrammed = 0; // listed nodes without program
  bool indexed = true;       // runs describe the list, which is sorted
  uint64_t kindsRead = 0;    // changes when the kinds were last read

  static KEY KeyOf(GRPDRAWABLE* item);
  static KIND KindOf(GRPDRAWABLE* item);
  static bool IsLinked(KIND kind, int links) { return kind == BARE || (kind == PLAIN && links == UNLAYERED); }
  bool IsIndexed();
  void ReadKinds();
  bool AddByWalk(GRPDRAWABLE* item, NODE* node);
  bool AddByRuns(GRPDRAWABLE* item, NODE* node);
  bool FindInRun(GRPDRAWABLE* item, KIND kind, RUN& run, KLISTDATA<GRPDRAWABLE*>*& before);
  bool Place(NODE* node, GRPDRAWABLE* item, KLISTDATA<GRPDRAWABLE*>* before);
  void JoinLinks(RUN& run, NODE* node);
  void LeaveLinks(RUN& run, NODE* node);
  NODE* TakePlace(GRPDRAWABLE* item);
  void Forget(NODE* node);
};

#endif
