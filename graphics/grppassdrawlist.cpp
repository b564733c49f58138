#include "graphics/grppassdrawlist.h"

#include <algorithm> // min, max
#include <new>       // placement new

#include "foundation/kprefetch.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpshaderprogram.h"

std::atomic<uint64_t> GRPPASSDRAWLIST::changes{1};

GRPPASSDRAWLIST::KEY GRPPASSDRAWLIST::KeyOf(GRPDRAWABLE* item)
{
  GRPSHADERPROGRAM* program = item->GetProgram();
  return KEY{item->GetPriority(), program ? (int64_t)program->GetIndex() : NONE};
}

// Reads what the drawable is to the comparator's element rules, and marks
// what it read so that a change of it is reported.
void GRPPASSDRAWLIST::Read(NODE* node)
{
  node->kind = OTHER;
  node->uploaded = false;
  GRPELEMENT* element = node->element;
  GRPMESH* mesh = element ? element->GetMesh() : nullptr;
  if (mesh != node->mesh)
  {
    Unchain(node);
    Chain(node, mesh);
  }
  if (!element)
    return;
  element->MarkDrawSorted();
  node->uploaded = element->IsUploaded();
  node->buffer = node->uploaded ? element->GetMesh()->GetVertexBuffer() : 0;
  GRPNODE* owner = element->GetNode();
  node->kind = NODELESS;
  if (!owner)
    return;
  owner->MarkDrawSorted();
  GRPMATERIAL* material = owner->GetMaterial();
  node->kind = BARE;
  if (!material)
    return;
  material->MarkDrawSorted();
  node->kind = material->GetLayerTypes()->size ? LAYERED : PLAIN;
}

GRPPASSDRAWLIST::~GRPPASSDRAWLIST()
{
  Empty();
}

bool GRPPASSDRAWLIST::Add(GRPDRAWABLE* const& item)
{
  places.Prefetch(item);
  Settle();
  NODE* node = NewNode();
  node->item = item;
  node->element = dynamic_cast<GRPELEMENT*>(item);
  node->key = KeyOf(item);
  node->serial = ++adds;
  Read(node);
  NODE* before = nullptr;
  if (!FindPlace(node, before) || !Place(node, item, before))
  {
    Unchain(node);
    FreeNode(node, freeNodes);
    return false;
  }
  Label(node);
  try
  {
    Join(node);
    Enter(item, node);
  }
  catch (const std::bad_alloc&)
  {
    Withdraw(node);
    throw;
  }
  if (node->element)
    ChainToElement(node);
  return true;
}

// Takes back the node of an add refused its memory: out of the list at
// once, out of the sets (which it may have half joined) by the refill
// before the next add.
void GRPPASSDRAWLIST::Withdraw(NODE* node)
{
  Unchain(node);
  Unlink(node);
  FreeNode(node, freeNodes);
  refill = true;
}

// A stale place is taken afresh.
void GRPPASSDRAWLIST::Enter(GRPDRAWABLE* item, NODE* node)
{
  const bool element = node->element != nullptr;
  std::pair<PLACES*, bool> made = places.Emplace(item, PLACES{node, 0, element});
  PLACES* place = made.first;
  if (!made.second && IsStale(*place, item))
    *place = PLACES{node, 0, element};
  if (!element && place->count++ == 0)
    place->node = node;
}

//---------------------------------------------------------------- nodes

GRPPASSDRAWLIST::NODE* GRPPASSDRAWLIST::NewNode()
{
  NODE* node = freeNodes;
  if (node)
  {
    freeNodes = (NODE*)node->next;
    *node = NODE();
  }
  else
  {
    if (fresh == freshEnd)
      TakeBlock();
    node = new (fresh++) NODE();
  }
  node->list = this;
  return node;
}

// Blocks double with the nodes made, so that few are ever taken.
void GRPPASSDRAWLIST::TakeBlock()
{
  uint32_t size = std::max<uint32_t>(64, nodesMade);
  blocks.reserve(blocks.size() + 1);
  NODE* block = static_cast<NODE*>(KLARGEBLOCKS::Take(size * sizeof(NODE)));
  blocks.push_back(BLOCK{block, size});
  fresh = block;
  freshEnd = block + size;
  nodesMade += size;
}

void GRPPASSDRAWLIST::FreeBlocks()
{
  for (BLOCK& block : blocks)
  {
    uint32_t made = &block == &blocks.back() ? (uint32_t)(fresh - block.nodes) : block.size;
    for (uint32_t i = 0; i < made; i++)
      block.nodes[i].~NODE();
    KLARGEBLOCKS::Give(block.nodes, block.size * sizeof(NODE));
  }
  blocks.clear();
  fresh = freshEnd = nullptr;
}

void GRPPASSDRAWLIST::FreeNode(NODE* node, NODE*& chain)
{
  node->used = false;
  node->item = nullptr;
  node->element = nullptr;
  node->previous = nullptr;
  node->next = chain;
  chain = node;
}

// A node just unlinked waits in its class's sets until the next add.
void GRPPASSDRAWLIST::Depart(NODE* node)
{
  std::map<KEY, CLASS>::iterator at = classes.find(node->key);
  if (at == classes.end())
  {
    FreeNode(node, freeNodes);
    return;
  }
  CLASS& of = at->second;
  if (!of.gone)
    of.lastGone = node;
  FreeNode(node, of.gone);
  of.goneCount++;
  departed++;
}

// The class's removed nodes, out of its sets now, are free.
void GRPPASSDRAWLIST::FreeGone(CLASS& of)
{
  if (!of.gone)
    return;
  of.lastGone->next = freeNodes;
  freeNodes = of.gone;
  of.gone = of.lastGone = nullptr;
  of.goneCount = 0;
}

//---------------------------------------------------------------- mesh chains

namespace
{
// An entry's two chains, each by its pair of links.
template <GRPDRAWENTRY* GRPDRAWENTRY::*PREVIOUS, GRPDRAWENTRY* GRPDRAWENTRY::*NEXT>
struct CHAIN
{
  // The newest entry leads its chain.
  static void Lead(GRPDRAWENTRY** head, GRPDRAWENTRY* entry)
  {
    entry->*PREVIOUS = nullptr;
    entry->*NEXT = *head;
    if (*head)
      (*head)->*PREVIOUS = entry;
    *head = entry;
  }

  static void Leave(GRPDRAWENTRY** head, GRPDRAWENTRY* entry)
  {
    GRPDRAWENTRY* previous = entry->*PREVIOUS;
    GRPDRAWENTRY* next = entry->*NEXT;
    if (previous)
      previous->*NEXT = next;
    else
      *head = next;
    if (next)
      next->*PREVIOUS = previous;
    entry->*PREVIOUS = entry->*NEXT = nullptr;
  }
};
typedef CHAIN<&GRPDRAWENTRY::previousOfMesh, &GRPDRAWENTRY::nextOfMesh> MESHCHAIN;
typedef CHAIN<&GRPDRAWENTRY::previousOfElement, &GRPDRAWENTRY::nextOfElement> ELEMENTCHAIN;
} // namespace

void GRPPASSDRAWLIST::Chain(NODE* node, GRPMESH* mesh)
{
  node->mesh = mesh;
  if (mesh)
    MESHCHAIN::Lead(mesh->GetDrawEntries(), node);
}

void GRPPASSDRAWLIST::Unchain(NODE* node)
{
  if (!node->mesh)
    return;
  MESHCHAIN::Leave(node->mesh->GetDrawEntries(), node);
  node->mesh = nullptr;
}

void GRPPASSDRAWLIST::ChainToElement(NODE* node)
{
  ELEMENTCHAIN::Lead(node->element->GetDrawEntries(), node);
}

void GRPPASSDRAWLIST::UnchainFromElement(NODE* node)
{
  if (node->element)
    ELEMENTCHAIN::Leave(node->element->GetDrawEntries(), node);
}

void GRPPASSDRAWLIST::ElementGone(GRPDRAWENTRY*& entries)
{
  while (entries)
  {
    NODE* node = static_cast<NODE*>(entries);
    UnchainFromElement(node);
    node->element = nullptr;
  }
}

void GRPPASSDRAWLIST::PrefetchEntry(GRPELEMENT* element)
{
  // The fields a removal reads span two lines.
  if (const NODE* node = static_cast<const NODE*>(*element->GetDrawEntries()))
    KPREFETCH::Range(node, (size_t)((const char*)(&node->element + 1) - (const char*)node));
}

void GRPPASSDRAWLIST::MeshChanged(GRPDRAWENTRY* entries)
{
  for (GRPDRAWENTRY* entry = entries; entry; entry = entry->nextOfMesh)
    entry->list->MarkStale(static_cast<NODE*>(entry));
}

void GRPPASSDRAWLIST::ElementChanged(GRPDRAWENTRY* entries)
{
  try
  {
    for (GRPDRAWENTRY* entry = entries; entry; entry = entry->nextOfElement)
      entry->list->MarkStale(static_cast<NODE*>(entry));
  }
  catch (const std::bad_alloc&)
  {
    StateChanged();
  }
}

void GRPPASSDRAWLIST::MeshGone(GRPDRAWENTRY*& entries)
{
  // The elements are given other meshes next, which they report.
  while (entries)
    Unchain(static_cast<NODE*>(entries));
}

void GRPPASSDRAWLIST::MarkStale(NODE* node)
{
  if (node->staleAt != NOWHERE)
    return;
  node->staleAt = (uint32_t)stale.size();
  stale.push_back(node);
}

// Brings the sets up to date before a place is looked for: removed nodes
// leave them and changed drawables are read again. Refilling visits every
// listed node once, worth it when an eighth as many went.
void GRPPASSDRAWLIST::Settle()
{
  if (stalePlaces > count + 64)
    ForgetStalePlaces();
  const bool reread = kindsRead != changes.load(std::memory_order_relaxed);
  if (reread || refill || (departed && (uint64_t)departed * 8 >= count))
  {
    Refill(reread);
    return;
  }
  // Sets left half changed by refused memory are refilled next time.
  try
  {
    if (departed)
      LeaveEach();
    if (!stale.empty())
      ReadStale();
  }
  catch (const std::bad_alloc&)
  {
    refill = true;
    throw;
  }
}

// Empties every class's sets and fills them again from the list in its
// order, reading each node again when reread or when its mesh changed.
void GRPPASSDRAWLIST::Refill(bool reread)
{
  if (reread)
    kindsRead = changes.load(std::memory_order_relaxed);
  for (std::pair<const KEY, CLASS>& entry : classes)
  {
    FreeGone(entry.second);
    ClearSets(entry.second);
  }
  departed = 0;
  for (KLISTDATA<GRPDRAWABLE*>* n = first; n; n = n->next)
  {
    NODE* node = (NODE*)n;
    if (reread || node->staleAt != NOWHERE)
    {
      node->staleAt = NOWHERE;
      Read(node);
    }
    Join(node);
  }
  stale.clear();
  for (std::map<KEY, CLASS>::iterator at = classes.begin(); at != classes.end();)
    at = at->second.all.Empty() ? classes.erase(at) : std::next(at);
  refill = false;
}

// Each removed node leaves its class's sets; a class removed whole goes.
void GRPPASSDRAWLIST::LeaveEach()
{
  for (std::map<KEY, CLASS>::iterator at = classes.begin(); at != classes.end();)
  {
    CLASS& of = at->second;
    const bool whole = of.goneCount == of.all.Size();
    if (!whole)
      for (NODE* node = of.gone; node; node = (NODE*)node->next)
      {
        of.all.Erase(node, ALL);
        Unsort(of, node);
      }
    FreeGone(of);
    at = whole ? classes.erase(at) : std::next(at);
  }
  departed = 0;
}

// Each node whose mesh changed leaves the sets of what it was and joins
// those of what it is; the list's order is not touched.
void GRPPASSDRAWLIST::ReadStale()
{
  for (NODE* node : stale)
  {
    node->staleAt = NOWHERE;
    CLASS& of = classes.find(node->key)->second;
    Unsort(of, node);
    Read(node);
    Sort(of, node);
  }
  stale.clear();
}

// Where the walk of the ordered add would stop: the earliest drawable of
// the new one's priority it goes before, else the first of a higher
// priority, else the end (null). False when the comparator refuses it.
bool GRPPASSDRAWLIST::FindPlace(NODE* node, NODE*& before)
{
  before = nullptr;
  const int32_t priority = node->key.priority;
  std::map<KEY, CLASS>::iterator at = classes.lower_bound(KEY{priority, NONE});
  for (; at != classes.end() && at->first.priority == priority; ++at)
  {
    NODE* found = nullptr;
    if (!FindInClass(node, at->first, at->second, found))
      return false;
    before = Earlier(before, found);
  }
  if (before)
    return true;
  // The first of the next priority, whatever its program.
  for (std::map<KEY, CLASS>::iterator next = at; next != classes.end() && next->first.priority == at->first.priority;
       ++next)
    before = Earlier(before, next->second.all.Top());
  return true;
}

// The first drawable of the class the new one goes before, or null.
bool GRPPASSDRAWLIST::FindInClass(NODE* node, const KEY& key, CLASS& of, NODE*& found)
{
  found = nullptr;
  if (node->key.program != NONE && key.program != NONE && key.program != node->key.program)
  {
    if (key.program > node->key.program)
      found = of.all.Top();
    return true;
  }
  // Not an element: before anything.
  if (node->kind == OTHER)
  {
    found = of.all.Top();
    return true;
  }
  if (!node->uploaded)
  {
    // Only an element with a node goes before another: one with layers
    // before the first without, one with a material before the first
    // without. Everything else compares -1.
    int links = node->kind == LAYERED ? UNLAYERED : node->kind == PLAIN ? UNMATERIALED : -1;
    if (links >= 0)
      found = Earlier(of.loose[links].Top(), of.uploadedLinked[links].Top());
    return true;
  }
  // Uploaded: before the first uploaded one of a lower buffer, or, as the
  // rules say, before one not uploaded or of the same buffer.
  found = FirstBelow(of, node->buffer);
  int links = node->kind == LAYERED ? UNLAYERED : node->kind == PLAIN ? UNMATERIALED : -1;
  if (links < 0)
    return true;
  found = Earlier(found, of.loose[links].Top());
  if (const uint32_t* same = of.uploads.Find(node->buffer))
    found = Earlier(found, of.groups[*same].linked[links].Top());
  return true;
}

// Links the node before the given one, or appends it as KLIST::Add does
// (which refuses a repeat when the list takes no duplicates).
bool GRPPASSDRAWLIST::Place(NODE* node, GRPDRAWABLE* item, KLISTDATA<GRPDRAWABLE*>* before)
{
  if (before)
  {
    InsertBefore(before, node, item);
    return true;
  }
  if (!duplicates && Contains(item))
    return false;
  Append(node, item);
  return true;
}

// Labels lie in [1, LIMIT); an appended node steps STEP past the last. A
// node added in a run of adds at one place takes a SKEW-th of the room
// there, at most CLOSE, next to the node the run follows, so that a long
// run fills the room slowly; a run is adds at the front, or adds beside a
// node added among the last RECENT.
namespace
{
const uint64_t LIMIT = uint64_t(1) << 63;
const uint64_t STEP = uint64_t(1) << 40;
const uint64_t SKEW = 16;
const uint64_t CLOSE = uint64_t(1) << 20;
const uint32_t RECENT = 64;
} // namespace

// Gives a node just linked a label between its neighbours' labels, or
// spreads the labels of the crowded stretch around it when there is no room.
void GRPPASSDRAWLIST::Label(NODE* node)
{
  NODE* previous = (NODE*)node->previous;
  NODE* next = (NODE*)node->next;
  node->front = !previous && next;
  uint64_t low = previous ? previous->label : 0;
  uint64_t high = next ? next->label : LIMIT;
  uint64_t room = high - low;
  if (room < 2)
  {
    Relabel(node);
    return;
  }
  uint64_t step = room / 2;
  if (!next)
    step = std::min(step, STEP);
  else if (NODE* followed = Followed(previous, next))
  {
    step = std::max<uint64_t>(1, std::min(room / SKEW, CLOSE));
    if (followed == next)
    {
      node->label = high - step;
      return;
    }
  }
  node->label = low + step;
}

// The neighbour a run of adds between the two follows, or null.
GRPPASSDRAWLIST::NODE* GRPPASSDRAWLIST::Followed(NODE* previous, NODE* next) const
{
  if (!previous)
    return next->front && next->next && ((NODE*)next->next)->front ? next : nullptr;
  NODE* newer = (int32_t)(previous->serial - next->serial) > 0 ? previous : next;
  return adds - newer->serial <= RECENT ? newer : nullptr;
}

// The smallest aligned range of labels around the node's predecessor whose
// nodes are few enough for its size (at most size / 1.5^bits of them, so
// that larger ranges are left sparser) is spread evenly, the node among
// them; the order of every set is kept. Each add then relabels a stretch
// of logarithmic length on average, however the adds crowd one place.
void GRPPASSDRAWLIST::Relabel(NODE* node)
{
  const uint64_t anchor = node->previous ? ((NODE*)node->previous)->label : 0;
  NODE* left = node;
  NODE* right = node;
  uint64_t count = 1;
  uint64_t low = 0, size = LIMIT;
  double crowding = 1.0;
  for (int bits = 1; bits <= 63; bits++)
  {
    size = uint64_t(1) << bits;
    low = anchor & ~(size - 1);
    const uint64_t high = low + (size - 1);
    while (left->previous && ((NODE*)left->previous)->label >= low)
    {
      left = (NODE*)left->previous;
      count++;
    }
    while (right->next && ((NODE*)right->next)->label <= high)
    {
      right = (NODE*)right->next;
      count++;
    }
    crowding *= 1.5;
    if ((double)count * crowding <= (double)size)
      break;
  }
  // Past the top range every node is in the stretch: spread over it all.
  const uint64_t spacing = size / (count + 1);
  uint64_t label = low;
  for (KLISTDATA<GRPDRAWABLE*>* n = left;; n = n->next)
  {
    ((NODE*)n)->label = label += spacing;
    if (n == right)
      break;
  }
}

void GRPPASSDRAWLIST::Join(NODE* node)
{
  CLASS& of = classes[node->key];
  of.all.Push(node, ALL);
  Sort(of, node);
}

// The group of the buffer, made (or an emptied one taken) when missing.
GRPPASSDRAWLIST::GROUP* GRPPASSDRAWLIST::GroupOf(CLASS& of, uint32_t buffer)
{
  if (const uint32_t* known = of.uploads.Find(buffer))
    return &of.groups[*known];
  uint32_t made;
  if (!of.spareGroups.empty())
  {
    made = of.spareGroups.back();
    of.spareGroups.pop_back();
  }
  else
  {
    made = (uint32_t)of.groups.size();
    of.groups.emplace_back();
  }
  of.uploads.Insert(buffer, made);
  return &of.groups[made];
}

// Calls op(set, role) for each set of linked ones the node belongs in: the
// class's uploaded ones and its group's, or the class's loose ones.
template <class OP>
void GRPPASSDRAWLIST::EachLinkedSet(CLASS& of, GROUP* group, NODE* node, OP op)
{
  for (int links = 0; links < LINKCOUNT; links++)
  {
    if (!IsLinked(node->kind, links))
      continue;
    if (group)
    {
      op(of.uploadedLinked[links], LINKED + links);
      op(group->linked[links], BYUPLOAD + links);
    }
    else
      op(of.loose[links], BYUPLOAD + links);
  }
}

// Puts a member of the class into the sets its kind and buffer call for.
void GRPPASSDRAWLIST::Sort(CLASS& of, NODE* node)
{
  GROUP* group = nullptr;
  if (node->uploaded)
  {
    group = GroupOf(of, node->buffer);
    group->all.Push(node, GROUPALL);
  }
  EachLinkedSet(of, group, node, [node](HEAP& set, int role) { set.Push(node, role); });
  if (group)
    Update(of, node->buffer);
}

// Takes a member of the class out of the sets Sort put it in (by what it
// was when read).
void GRPPASSDRAWLIST::Unsort(CLASS& of, NODE* node)
{
  const uint32_t* index = node->uploaded ? of.uploads.Find(node->buffer) : nullptr;
  GROUP* group = index ? &of.groups[*index] : nullptr;
  EachLinkedSet(of, group, node, [node](HEAP& set, int role) { set.Erase(node, role); });
  if (!group)
    return;
  group->all.Erase(node, GROUPALL);
  if (group->all.Empty())
  {
    of.spareGroups.push_back(*index);
    of.uploads.Erase(node->buffer);
  }
  Update(of, node->buffer);
}

// Empties every set of the class.
void GRPPASSDRAWLIST::ClearSets(CLASS& of)
{
  of.all.Clear();
  for (int links = 0; links < LINKCOUNT; links++)
  {
    of.uploadedLinked[links].Clear();
    of.loose[links].Clear();
  }
  of.uploads.Clear();
  of.groups.clear();
  of.spareGroups.clear();
  of.tree.clear();
}

// Makes the tree cover the buffer, refilled from the groups.
void GRPPASSDRAWLIST::Grow(CLASS& of, uint32_t buffer)
{
  size_t leaves = of.tree.size() / 2;
  if (leaves && buffer >= of.base && buffer - of.base < leaves)
    return;
  uint64_t low = leaves ? std::min(of.base, buffer) : buffer;
  uint64_t high = leaves ? std::max<uint64_t>(of.base + leaves - 1, buffer) : buffer;
  for (leaves = 64; leaves <= high - low; leaves *= 2)
    ;
  // Room on both sides of the buffers seen.
  uint64_t spare = (leaves - (high - low + 1)) / 2;
  of.base = (uint32_t)(low - std::min(low, spare));
  if (of.base + (uint64_t)leaves - 1 > UINT32_MAX)
    of.base = (uint32_t)(UINT32_MAX - leaves + 1);
  of.tree.assign(leaves * 2, nullptr);
  of.uploads.ForAll([&of, leaves](uint32_t group, uint32_t index) {
    of.tree[leaves + group - of.base] = of.groups[index].all.Top();
  });
  for (size_t i = leaves - 1; i > 0; i--)
    of.tree[i] = Earlier(of.tree[2 * i], of.tree[2 * i + 1]);
}

// Sets the buffer's leaf from its group and the parents above it.
void GRPPASSDRAWLIST::Update(CLASS& of, uint32_t buffer)
{
  Grow(of, buffer);
  size_t at = of.tree.size() / 2 + (buffer - of.base);
  const uint32_t* group = of.uploads.Find(buffer);
  of.tree[at] = group ? of.groups[*group].all.Top() : nullptr;
  // Above a parent that keeps its node nothing changes.
  for (at /= 2; at > 0; at /= 2)
  {
    NODE* earlier = Earlier(of.tree[2 * at], of.tree[2 * at + 1]);
    if (earlier == of.tree[at])
      break;
    of.tree[at] = earlier;
  }
}

// The earliest uploaded member whose buffer is below the given one.
GRPPASSDRAWLIST::NODE* GRPPASSDRAWLIST::FirstBelow(CLASS& of, uint32_t buffer)
{
  size_t leaves = of.tree.size() / 2;
  size_t below = buffer <= of.base ? 0 : std::min<size_t>(buffer - of.base, leaves);
  NODE* found = nullptr;
  for (size_t low = leaves, high = leaves + below; low < high; low /= 2, high /= 2)
  {
    if (low & 1)
      found = Earlier(found, of.tree[low++]);
    if (high & 1)
      found = Earlier(found, of.tree[--high]);
  }
  return found;
}

// The item is not read: it may be gone.
bool GRPPASSDRAWLIST::Contains(GRPDRAWABLE* const& item) const
{
  return ListedPlace(item) != nullptr;
}

// The item's place unless there is none or it is stale.
const GRPPASSDRAWLIST::PLACES* GRPPASSDRAWLIST::ListedPlace(GRPDRAWABLE* item) const
{
  const PLACES* place = places.Find(item);
  return place && !IsStale(*place, item) ? place : nullptr;
}

// This list's entry of the element that comes first in the list, or null,
// and the one after it.
GRPPASSDRAWLIST::NODE* GRPPASSDRAWLIST::FirstEntry(GRPELEMENT* element, NODE*& second) const
{
  NODE* found = nullptr;
  second = nullptr;
  for (GRPDRAWENTRY* entry = *element->GetDrawEntries(); entry; entry = entry->nextOfElement)
  {
    if (entry->list != this)
      continue;
    NODE* node = static_cast<NODE*>(entry);
    if (!found || node->label < found->label)
    {
      second = Earlier(second, found);
      found = node;
    }
    else
      second = Earlier(second, node);
  }
  return found;
}

// The item is not read: it may be gone.
bool GRPPASSDRAWLIST::Remove(GRPDRAWABLE* const& item)
{
  PLACES* place = places.Find(item);
  if (!place || IsStale(*place, item))
    return false;
  if (!place->element)
  {
    RemoveNode(TakePlace(place, item));
    return true;
  }
  if (GRPELEMENT* element = place->node->element)
    return RemoveElement(element);
  return RemoveStray(place, item);
}

// The place is not looked up: it goes stale when the element's last entry
// here goes, or is moved on when its node goes and another stays.
bool GRPPASSDRAWLIST::RemoveElement(GRPELEMENT* element)
{
  NODE* second = nullptr;
  NODE* node = FirstEntry(element, second);
  if (!node)
    return false;
  if (!second)
    stalePlaces++;
  else if (PLACES* place = places.Find(node->item); place && place->node == node)
    place->node = second;
  RemoveNode(node);
  return true;
}

// An element that went while listed here (its chain undone) leaves its
// first entry by a walk; only a list left holding a dangling pointer gets
// here.
bool GRPPASSDRAWLIST::RemoveStray(PLACES* place, GRPDRAWABLE* item)
{
  NODE* found = nullptr;
  for (KLISTDATA<GRPDRAWABLE*>* n = first; n; n = n->next)
  {
    if (n->item != item)
      continue;
    if (found)
    {
      place->node = (NODE*)n;
      RemoveNode(found);
      return true;
    }
    found = (NODE*)n;
  }
  places.Erase(item);
  RemoveNode(found);
  return true;
}

// Clears out the stale places once they may outnumber the entries.
void GRPPASSDRAWLIST::ForgetStalePlaces()
{
  std::vector<GRPDRAWABLE*> stalePlaceKeys;
  places.ForAll([&stalePlaceKeys](GRPDRAWABLE* item, const PLACES& place) {
    if (IsStale(place, item))
      stalePlaceKeys.push_back(item);
  });
  for (GRPDRAWABLE* item : stalePlaceKeys)
    places.Erase(item);
  stalePlaces = 0;
}

void GRPPASSDRAWLIST::RemoveNode(NODE* node)
{
  if (node->staleAt != NOWHERE)
  {
    // The last stale node takes its slot.
    NODE* moved = stale.back();
    stale[node->staleAt] = moved;
    moved->staleAt = node->staleAt;
    stale.pop_back();
  }
  Unchain(node);
  UnchainFromElement(node);
  Unlink(node);
  Depart(node);
}

// The first node holding the item (not an element), which is about to be
// removed.
GRPPASSDRAWLIST::NODE* GRPPASSDRAWLIST::TakePlace(PLACES* place, GRPDRAWABLE* item)
{
  KLISTDATA<GRPDRAWABLE*>* found = place->node;
  if (place->count > 1)
    for (found = first; found->item != item;)
      found = found->next;
  if (--place->count == 0)
    places.Erase(item);
  else if (place->count == 1)
    // The one left comes after the first.
    for (KLISTDATA<GRPDRAWABLE*>* n = found->next; n; n = n->next)
      if (n->item == item)
      {
        place->node = (NODE*)n;
        break;
      }
  return (NODE*)found;
}

bool GRPPASSDRAWLIST::DeleteAll()
{
  Empty();
  return true;
}

// Every node leaves its mesh's and its element's chains; the nodes go with
// their blocks.
void GRPPASSDRAWLIST::Empty()
{
  for (KLISTDATA<GRPDRAWABLE*>* n = first; n; n = n->next)
  {
    Unchain((NODE*)n);
    UnchainFromElement((NODE*)n);
  }
  classes.clear();
  places.Clear();
  stalePlaces = 0;
  stale.clear();
  departed = 0;
  refill = false;
  FreeBlocks();
  freeNodes = nullptr;
  nodesMade = 0;
  first = last = nullptr;
  count = 0;
}

//---------------------------------------------------------------- heaps

GRPPASSDRAWLIST::HEAP::HEAP(HEAP&& other) noexcept : size(other.size), capacity(other.capacity)
{
  if (capacity > 1)
    many = other.many;
  else
    one = other.one;
  other.size = 0;
  other.capacity = 1;
}

void GRPPASSDRAWLIST::HEAP::Release()
{
  if (capacity > 1)
    delete[] many;
  capacity = 1;
  size = 0;
}

void GRPPASSDRAWLIST::HEAP::Set(uint32_t slot, NODE* node, int role)
{
  Items()[slot] = node;
  node->at[role] = slot;
}

// The list's last node has the highest label: it stays where it is put.
void GRPPASSDRAWLIST::HEAP::Push(NODE* node, int role)
{
  if (size == capacity)
  {
    uint32_t bigger = capacity * 2 < 8 ? 8 : capacity * 2;
    NODE** grown = new NODE*[bigger];
    for (uint32_t i = 0; i < size; i++)
      grown[i] = Items()[i];
    if (capacity > 1)
      delete[] many;
    many = grown;
    capacity = bigger;
  }
  Set(size, node, role);
  if (node->next)
    Up(size, role);
  size++;
}

void GRPPASSDRAWLIST::HEAP::Erase(NODE* node, int role)
{
  uint32_t slot = node->at[role];
  NODE* moved = Items()[--size];
  if (slot == size)
    return;
  Set(slot, moved, role);
  if (slot > 0 && moved->label < Items()[(slot - 1) / 2]->label)
    Up(slot, role);
  else
    Down(slot, role);
}

void GRPPASSDRAWLIST::HEAP::Up(uint32_t slot, int role)
{
  NODE* node = Items()[slot];
  while (slot > 0)
  {
    uint32_t parent = (slot - 1) / 2;
    NODE* above = Items()[parent];
    if (above->label <= node->label)
      break;
    Set(slot, above, role);
    slot = parent;
  }
  Set(slot, node, role);
}

void GRPPASSDRAWLIST::HEAP::Down(uint32_t slot, int role)
{
  NODE* node = Items()[slot];
  for (;;)
  {
    uint32_t child = 2 * slot + 1;
    if (child >= size)
      break;
    if (child + 1 < size && Items()[child + 1]->label < Items()[child]->label)
      child++;
    if (node->label <= Items()[child]->label)
      break;
    Set(slot, Items()[child], role);
    slot = child;
  }
  Set(slot, node, role);
}
