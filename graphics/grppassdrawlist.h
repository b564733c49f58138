#ifndef MOPRA_GRAPHICS_GRPPASSDRAWLIST_H
#define MOPRA_GRAPHICS_GRPPASSDRAWLIST_H

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/kflatmap.h"
#include "foundation/klargeblocks.h"
#include "foundation/kolist.h"
#include "graphics/grpdrawentry.h"
#include "graphics/grpelement.h"

// A pass's draw list: the ordered list of GRPELEMENT::COMPARATOR, with the
// place of a new drawable found without walking the whole list.
//
// The comparator orders by priority first, so the list is always in
// priority order and the walk of the ordered add passes every drawable of a
// lower priority and stops at the first of a higher one. Inside its own
// priority it stops at the first drawable it goes before. The listed
// drawables of one priority are kept in classes of one program (or none),
// each a set ordered as the list (nodes carry labels that grow along the
// list; when two neighbours leave no room, only the crowded stretch around
// them is labelled again); the place of a new drawable is the earliest of
// what each class answers:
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
// elements, nodes, materials and meshes report such changes. A mesh reaches
// the entries of the elements drawn with it (GRPDRAWENTRY), each read again
// and moved among its class's sets before the list's next add; the others
// (StateChanged) have the list read every kind again before its next add.
//
// Each listed drawable keeps the key it was placed with: a drawable whose
// program or priority changes tells its passes (event 9), which take it out
// and add it again.
//
// The sets are heaps in arrays (a node knows its slot in each), the nodes
// come from blocks of the list's own, and the indexes are flat tables: an
// add asks the allocator for nothing most of the time, and the list goes
// in a few frees. A removed drawable leaves the list at once and its
// class's sets before the next add: one by one when few went, by refilling
// the sets from the list when many did, not at all when its class went
// whole.
class GRPPASSDRAWLIST : public KOLIST<GRPDRAWABLE*, GRPELEMENT::COMPARATOR>
{
public:
  GRPPASSDRAWLIST() = default;
  ~GRPPASSDRAWLIST() override;

  bool Add(GRPDRAWABLE* const& item) override;
  bool Remove(GRPDRAWABLE* const& item) override;
  bool DeleteAll() override;
  bool Contains(GRPDRAWABLE* const& item) const override;

  // Remove for an element, whose entries are found from it without a
  // look-up; the first in list order goes.
  bool RemoveElement(GRPELEMENT* element);
  // Asks ahead for the lines of the element's first entry (of any list)
  // that a removal reads.
  static void PrefetchEntry(GRPELEMENT* element);
  // An element goes: its entries that some list still holds leave its
  // chain, and read it no more.
  static void ElementGone(GRPDRAWENTRY*& entries);

  // An element's node, a node's material or whether a material has layers
  // changed, for one that a draw list has sorted by.
  static void StateChanged() { changes.fetch_add(1, std::memory_order_relaxed); }
  // A mesh's buffers changed: each entry of the chain is read again.
  static void MeshChanged(GRPDRAWENTRY* entries);
  // A listed element's node or mesh changed: each of its entries is read
  // again (every kind when there is no room to note them).
  static void ElementChanged(GRPDRAWENTRY* entries);
  // A mesh goes: its chain is undone, each entry read again.
  static void MeshGone(GRPDRAWENTRY*& entries);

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
  // The sets a node can be in, each with its slot there: its class's, its
  // class's linked ones uploaded, the linked ones either not uploaded (the
  // class's loose sets) or of its buffer (its group's), and its group's.
  enum ROLE
  {
    ALL,
    LINKED,
    BYUPLOAD = LINKED + LINKCOUNT,
    GROUPALL = BYUPLOAD + LINKCOUNT,
    ROLES
  };
  static constexpr uint32_t NOWHERE = UINT32_MAX;

  // What a removal reads (the links, the mesh chain, the stale slot and
  // the key) comes first, on the fewest lines.
  struct NODE : public KLISTDATA<GRPDRAWABLE*>, public GRPDRAWENTRY
  {
    uint32_t staleAt = NOWHERE; // in the stale nodes, when a change is to be read
    uint32_t serial = 0;        // the list's add count when it was added
    KEY key;
    GRPELEMENT* element = nullptr; // the item, when it is an element
    KIND kind = OTHER;
    bool uploaded = false;
    bool front = false;  // added at the front, before another
    uint32_t buffer = 0; // the vertex buffer, when uploaded
    uint64_t label = 0;  // grows along the list
    uint32_t at[ROLES];  // the slot in each set
  };

  // A set of nodes whose first in list order is asked for: a min-heap of
  // labels. Relabelling keeps the order, so the heap stays one. One node
  // is kept without an array.
  class HEAP
  {
  public:
    HEAP() = default;
    HEAP(const HEAP&) = delete;
    HEAP& operator=(const HEAP&) = delete;
    HEAP(HEAP&& other) noexcept;
    ~HEAP() { Release(); }
    NODE* Top() const { return size ? Items()[0] : nullptr; }
    bool Empty() const { return size == 0; }
    uint32_t Size() const { return size; }
    void Push(NODE* node, int role);
    void Erase(NODE* node, int role);
    void Clear() { size = 0; }

  private:
    union
    {
      NODE* one = nullptr;
      NODE** many;
    };
    uint32_t size = 0;
    uint32_t capacity = 1;
    NODE* const* Items() const { return capacity > 1 ? many : &one; }
    NODE** Items() { return capacity > 1 ? many : &one; }
    void Set(uint32_t slot, NODE* node, int role);
    void Up(uint32_t slot, int role);
    void Down(uint32_t slot, int role);
    void Release();
  };
  struct GROUP
  {
    HEAP all;
    HEAP linked[LINKCOUNT];
  };
  // The listed drawables of one key, in list order: all, the linked ones
  // uploaded and not, the uploaded ones by buffer (groups, with
  // emptied ones kept for reuse), and a tree over buffers (leaf b: the first
  // uploaded with buffer b; each parent the earlier of its two) over the
  // range of buffers seen.
  struct CLASS
  {
    HEAP all;
    HEAP uploadedLinked[LINKCOUNT];
    HEAP loose[LINKCOUNT];
    KFLATMAP<uint32_t, uint32_t> uploads; // buffer -> group
    std::vector<GROUP, KLARGEALLOCATOR<GROUP>> groups;
    std::vector<uint32_t> spareGroups;
    std::vector<NODE*, KLARGEALLOCATOR<NODE*>> tree;
    uint32_t base = 0; // the buffer of the first leaf
    // Removed members still in the sets, chained by next.
    NODE* gone = nullptr;
    NODE* lastGone = nullptr;
    uint32_t goneCount = 0;
  };
  // Where a drawable is listed: its node while it is listed once. An
  // element's entries are chained from the element, which RemoveElement
  // follows without the look-up: the place of an element (marked) holds one
  // of its nodes, and is stale once that node holds something else. Stale
  // places are looked past and cleared out when they outnumber the entries.
  struct PLACES
  {
    NODE* node;
    uint32_t count; // not kept for an element
    bool element;
  };

  static std::atomic<uint64_t> changes;

  std::map<KEY, CLASS> classes;
  KFLATMAP<GRPDRAWABLE*, PLACES> places;
  uint64_t kindsRead = 0; // changes when the kinds were last read
  uint32_t departed = 0;  // removed nodes still in their classes' sets
  bool refill = false;    // the sets to be filled again from the list
  uint32_t stalePlaces = 0; // at most this many places are stale
  std::vector<NODE*> stale;
  // Nodes are taken from blocks of the list's (large ones kept for the
  // next list when this one goes); free ones chain by next. The newest
  // block's nodes are made one by one as they are first taken, so that a
  // node's lines are written when it is used, not also ahead.
  struct BLOCK
  {
    NODE* nodes;
    uint32_t size;
  };
  std::vector<BLOCK> blocks;
  NODE* freeNodes = nullptr;
  NODE* fresh = nullptr;    // the newest block's first node not yet made
  NODE* freshEnd = nullptr; // the end of the newest block
  uint32_t nodesMade = 0;
  uint32_t adds = 0;

  static KEY KeyOf(GRPDRAWABLE* item);
  static void Read(NODE* node);
  static void Chain(NODE* node, GRPMESH* mesh);
  static void Unchain(NODE* node);
  static void ChainToElement(NODE* node);
  static void UnchainFromElement(NODE* node);
  NODE* FirstEntry(GRPELEMENT* element, NODE*& second) const;
  void Enter(GRPDRAWABLE* item, NODE* node);
  const PLACES* ListedPlace(GRPDRAWABLE* item) const;
  // An element's place whose node holds something else now.
  static bool IsStale(const PLACES& place, GRPDRAWABLE* item) { return place.element && place.node->item != item; }
  bool RemoveStray(PLACES* place, GRPDRAWABLE* item);
  void ForgetStalePlaces();
  void RemoveNode(NODE* node);
  static bool IsLinked(KIND kind, int links) { return kind == BARE || (kind == PLAIN && links == UNLAYERED); }
  static NODE* Earlier(NODE* a, NODE* b) { return !a || (b && b->label < a->label) ? b : a; }
  NODE* NewNode();
  void TakeBlock();
  static void FreeNode(NODE* node, NODE*& chain);
  void FreeBlocks();
  void MarkStale(NODE* node);
  void ReadStale();
  void Settle();
  void Refill(bool reread);
  void LeaveEach();
  void Depart(NODE* node);
  void FreeGone(CLASS& of);
  bool FindPlace(NODE* node, NODE*& before);
  bool FindInClass(NODE* node, const KEY& key, CLASS& of, NODE*& found);
  bool Place(NODE* node, GRPDRAWABLE* item, KLISTDATA<GRPDRAWABLE*>* before);
  void Label(NODE* node);
  NODE* Followed(NODE* previous, NODE* next) const;
  void Relabel(NODE* node);
  void Join(NODE* node);
  void Withdraw(NODE* node);
  void Sort(CLASS& of, NODE* node);
  void Unsort(CLASS& of, NODE* node);
  template <class OP>
  static void EachLinkedSet(CLASS& of, GROUP* group, NODE* node, OP op);
  static GROUP* GroupOf(CLASS& of, uint32_t buffer);
  static void Grow(CLASS& of, uint32_t buffer);
  static void Update(CLASS& of, uint32_t buffer);
  static NODE* FirstBelow(CLASS& of, uint32_t buffer);
  static void ClearSets(CLASS& of);
  NODE* TakePlace(PLACES* place, GRPDRAWABLE* item);
  void Empty();
};

#endif
