#include "graphics/grppassdrawlist.h"

#include <algorithm> // min, max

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
  GRPELEMENT* element = dynamic_cast<GRPELEMENT*>(node->item);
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

bool GRPPASSDRAWLIST::Add(GRPDRAWABLE* const& item)
{
  if (kindsRead != changes.load(std::memory_order_relaxed))
    ReadKinds();
  NODE* node = new NODE();
  node->item = item;
  node->key = KeyOf(item);
  Read(node);
  NODE* before = nullptr;
  if (!FindPlace(item, node, before) || !Place(node, item, before))
  {
    delete node;
    return false;
  }
  Label(node);
  Join(node);
  PLACES& place = places[item];
  if (place.count++ == 0)
    place.node = node;
  return true;
}

// Where the walk of the ordered add would stop: the earliest drawable of
// the new one's priority it goes before, else the first of a higher
// priority, else the end (null). False when the comparator refuses it.
bool GRPPASSDRAWLIST::FindPlace(GRPDRAWABLE* item, NODE* node, NODE*& before)
{
  before = nullptr;
  const int32_t priority = node->key.priority;
  std::map<KEY, CLASS>::iterator at = classes.lower_bound(KEY{priority, NONE});
  for (; at != classes.end() && at->first.priority == priority; ++at)
  {
    NODE* found = nullptr;
    if (!FindInClass(item, node, at->first, at->second, found))
      return false;
    before = Earlier(before, found);
  }
  if (before)
    return true;
  // The first of the next priority, whatever its program.
  for (std::map<KEY, CLASS>::iterator next = at; next != classes.end() && next->first.priority == at->first.priority;
       ++next)
    before = Earlier(before, *next->second.all.begin());
  return true;
}

// The first drawable of the class the new one goes before, or null.
bool GRPPASSDRAWLIST::FindInClass(GRPDRAWABLE* item, NODE* node, const KEY& key, CLASS& of, NODE*& found)
{
  found = nullptr;
  if (node->key.program != NONE && key.program != NONE && key.program != node->key.program)
  {
    if (key.program > node->key.program)
      found = *of.all.begin();
    return true;
  }
  // Not an element: before anything.
  if (node->kind == OTHER)
  {
    found = *of.all.begin();
    return true;
  }
  if (!node->uploaded)
  {
    // Only an element with a node goes before another: one with layers
    // before the first without, one with a material before the first
    // without. Everything else compares -1.
    int links = node->kind == LAYERED ? UNLAYERED : node->kind == PLAIN ? UNMATERIALED : -1;
    if (links >= 0 && !of.linked[links].empty())
      found = *of.linked[links].begin();
    return true;
  }
  // Uploaded: before the first uploaded one of a lower buffer, or, as the
  // rules say, before one not uploaded or of the same buffer.
  found = FirstBelow(of, node->buffer);
  int links = node->kind == LAYERED ? UNLAYERED : node->kind == PLAIN ? UNMATERIALED : -1;
  if (links < 0)
    return true;
  if (!of.loose[links].empty())
    found = Earlier(found, *of.loose[links].begin());
  std::map<uint32_t, GROUP>::iterator same = of.uploads.find(node->buffer);
  if (same != of.uploads.end() && !same->second.linked[links].empty())
    found = Earlier(found, *same->second.linked[links].begin());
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

// Gives a node just linked a label between its neighbours' labels, or
// spreads the labels of the whole list again when there is no room.
void GRPPASSDRAWLIST::Label(NODE* node)
{
  const uint64_t STEP = uint64_t(1) << 32;
  uint64_t low = node->previous ? ((NODE*)node->previous)->label : 0;
  uint64_t high = node->next ? ((NODE*)node->next)->label : UINT64_MAX;
  uint64_t room = high - low;
  if (room < 2)
  {
    Relabel();
    return;
  }
  uint64_t step = room / 2;
  if (!node->next && step > STEP)
    step = STEP;
  node->label = low + step;
}

// Labels spread evenly along the list; the order of every set is kept.
void GRPPASSDRAWLIST::Relabel()
{
  uint64_t spacing = UINT64_MAX / ((uint64_t)count + 2);
  uint64_t label = 0;
  for (KLISTDATA<GRPDRAWABLE*>* n = first; n; n = n->next)
    ((NODE*)n)->label = label += spacing;
}

void GRPPASSDRAWLIST::Join(NODE* node)
{
  CLASS& of = classes[node->key];
  of.all.insert(node);
  Sort(of, node);
}

// Puts a member of the class into the sets its kind and buffer call for.
void GRPPASSDRAWLIST::Sort(CLASS& of, NODE* node)
{
  GROUP* group = nullptr;
  if (node->uploaded)
  {
    group = &of.uploads[node->buffer];
    group->all.insert(node);
  }
  for (int links = 0; links < LINKCOUNT; links++)
    if (IsLinked(node->kind, links))
    {
      of.linked[links].insert(node);
      (group ? group->linked[links] : of.loose[links]).insert(node);
    }
  if (group)
    Update(of, node->buffer);
}

// Takes a node that is about to be unlinked out of its class.
void GRPPASSDRAWLIST::Leave(NODE* node)
{
  std::map<KEY, CLASS>::iterator at = classes.find(node->key);
  if (at == classes.end())
    return;
  CLASS& of = at->second;
  of.all.erase(node);
  for (int links = 0; links < LINKCOUNT; links++)
  {
    of.linked[links].erase(node);
    of.loose[links].erase(node);
  }
  std::map<uint32_t, GROUP>::iterator group = node->uploaded ? of.uploads.find(node->buffer) : of.uploads.end();
  if (group != of.uploads.end())
  {
    group->second.all.erase(node);
    for (int links = 0; links < LINKCOUNT; links++)
      group->second.linked[links].erase(node);
    if (group->second.all.empty())
      of.uploads.erase(group);
    Update(of, node->buffer);
  }
  if (of.all.empty())
    classes.erase(at);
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
  for (std::pair<const uint32_t, GROUP>& group : of.uploads)
    of.tree[leaves + group.first - of.base] = *group.second.all.begin();
  for (size_t i = leaves - 1; i > 0; i--)
    of.tree[i] = Earlier(of.tree[2 * i], of.tree[2 * i + 1]);
}

// Sets the buffer's leaf from its group and the parents above it.
void GRPPASSDRAWLIST::Update(CLASS& of, uint32_t buffer)
{
  Grow(of, buffer);
  size_t at = of.tree.size() / 2 + (buffer - of.base);
  std::map<uint32_t, GROUP>::iterator group = of.uploads.find(buffer);
  of.tree[at] = group == of.uploads.end() ? nullptr : *group->second.all.begin();
  for (at /= 2; at > 0; at /= 2)
    of.tree[at] = Earlier(of.tree[2 * at], of.tree[2 * at + 1]);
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

// Reads every listed drawable again and refills the classes' sets.
void GRPPASSDRAWLIST::ReadKinds()
{
  kindsRead = changes.load(std::memory_order_relaxed);
  for (std::pair<const KEY, CLASS>& entry : classes)
  {
    CLASS& of = entry.second;
    for (int links = 0; links < LINKCOUNT; links++)
    {
      of.linked[links].clear();
      of.loose[links].clear();
    }
    of.uploads.clear();
    of.tree.clear();
    for (NODE* n : of.all)
    {
      Read(n);
      Sort(of, n);
    }
  }
}

bool GRPPASSDRAWLIST::Contains(GRPDRAWABLE* const& item) const
{
  return places.count(item) != 0;
}

bool GRPPASSDRAWLIST::Remove(GRPDRAWABLE* const& item)
{
  NODE* node = TakePlace(item);
  if (!node)
    return false;
  Leave(node);
  Unlink(node);
  delete node;
  return true;
}

// The first node holding the item, which is about to be removed.
GRPPASSDRAWLIST::NODE* GRPPASSDRAWLIST::TakePlace(GRPDRAWABLE* item)
{
  std::unordered_map<GRPDRAWABLE*, PLACES>::iterator at = places.find(item);
  if (at == places.end())
    return nullptr;
  PLACES& place = at->second;
  KLISTDATA<GRPDRAWABLE*>* found = place.node;
  if (place.count > 1)
    for (found = first; found->item != item;)
      found = found->next;
  if (--place.count == 0)
    places.erase(at);
  else if (place.count == 1)
    // The one left comes after the first.
    for (KLISTDATA<GRPDRAWABLE*>* n = found->next; n; n = n->next)
      if (n->item == item)
      {
        place.node = (NODE*)n;
        break;
      }
  return (NODE*)found;
}

bool GRPPASSDRAWLIST::DeleteAll()
{
  classes.clear();
  places.clear();
  return KOLIST::DeleteAll();
}
