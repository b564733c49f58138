#ifndef MOPRA_GRAPHICS_GRPPASSDRAWLIST_H
#define MOPRA_GRAPHICS_GRPPASSDRAWLIST_H

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "foundation/kolist.h"
#include "graphics/grpelement.h"

// A pass's draw list: the ordered list of GRPELEMENT::COMPARATOR, with the
// place of a new drawable found without walking the whole list.
//
// The comparator orders by priority first, so the list is always in
// priority order and the walk of the ordered add passes every drawable of a
// lower priority and stops at the first of a higher one. Inside its own
// priority it stops at the first drawable it goes before. The listed
// drawables of one priority are kept in classes of one program (or none),
// each an ordered set in list order (nodes carry labels that grow along the
// list); the place of a new drawable is the earliest of what each class
// answers:
// - a class of another program, when both have one: its first drawable if
//   its program's index is higher, else nothing;
// - otherwise, what the element rules answer: a new drawable that is not an
//   element goes before the class's first; a new element that is not
//   uploaded goes before the first listed one that has a node and a
//   material to its lack of one (or no layers to its layers). Each class
//   keeps those in sets of their own. An uploaded element goes before the
//   first uploaded one of a lower buffer, or as the rules say before one
//   not uploaded or of its own buffer.
// What a listed element is can change behind the list's back (a node given
// another material, a material its first layer, a mesh its buffers), so
// elements, nodes, materials and meshes report such changes (StateChanged), and
// the list reads every kind again before its next add.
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
  };
  static constexpr int64_t NONE = INT64_MIN;

  // What a listed drawable is to a new element.
  enum KIND : uint8_t
  {
    OTHER,   // not an element
    NODELESS,
    BARE,    // no material
    PLAIN,   // a material without layers
    LAYERED,
  };
  // The sets kept in each class: BARE drawables, and BARE or PLAIN ones.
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
    bool uploaded = false;
    uint32_t buffer = 0; // the vertex buffer, when uploaded
    uint64_t label = 0;  // grows along the list
  };
  struct BYLABEL
  {
    bool operator()(const NODE* a, const NODE* b) const { return a->label < b->label; }
  };
  typedef std::set<NODE*, BYLABEL> ORDERED;
  struct GROUP
  {
    ORDERED all;
    ORDERED linked[LINKCOUNT];
  };
  // The listed drawables of one key, in list order: all, the linked ones,
  // the linked ones not uploaded, the uploaded ones by buffer, and a tree
  // over buffers (leaf b: the first uploaded with buffer b; each parent the
  // earlier of its two) over the range of buffers seen.
  struct CLASS
  {
    ORDERED all;
    ORDERED linked[LINKCOUNT];
    ORDERED loose[LINKCOUNT];
    std::map<uint32_t, GROUP> uploads;
    std::vector<NODE*> tree;
    uint32_t base = 0; // the buffer of the first leaf
  };
  // Where a drawable is listed: its node while it is listed once.
  struct PLACES
  {
    NODE* node;
    uint32_t count;
  };

  static std::atomic<uint64_t> changes;

  std::map<KEY, CLASS> classes;
  std::unordered_map<GRPDRAWABLE*, PLACES> places;
  uint64_t kindsRead = 0; // changes when the kinds were last read

  static KEY KeyOf(GRPDRAWABLE* item);
  static void Read(NODE* node);
  static bool IsLinked(KIND kind, int links) { return kind == BARE || (kind == PLAIN && links == UNLAYERED); }
  static NODE* Earlier(NODE* a, NODE* b) { return !a || (b && b->label < a->label) ? b : a; }
  void ReadKinds();
  bool FindPlace(GRPDRAWABLE* item, NODE* node, NODE*& before);
  bool FindInClass(GRPDRAWABLE* item, NODE* node, const KEY& key, CLASS& of, NODE*& found);
  bool Place(NODE* node, GRPDRAWABLE* item, KLISTDATA<GRPDRAWABLE*>* before);
  void Label(NODE* node);
  void Relabel();
  void Join(NODE* node);
  void Sort(CLASS& of, NODE* node);
  static void Grow(CLASS& of, uint32_t buffer);
  static void Update(CLASS& of, uint32_t buffer);
  static NODE* FirstBelow(CLASS& of, uint32_t buffer);
  void Leave(NODE* node);
  NODE* TakePlace(GRPDRAWABLE* item);
};

#endif
