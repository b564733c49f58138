#include "foundation/grpsubject.h"

#include <algorithm> // copy
#include <memory>    // unique_ptr

#include "foundation/grpobserver.h"
#include "foundation/knomemory.h"

GRPSUBJECT::~GRPSUBJECT()
{
  if (Broadcast(GRPSUBJECT_EVENT_DELETED, this))
    DetachAll();
  DeleteAllObservers();
}

void GRPSUBJECT::GuardObservers()
{
  if (!guard)
    guard.reset(new std::mutex());
}

std::unique_lock<std::mutex> GRPSUBJECT::HoldList() const
{
  return guard ? std::unique_lock<std::mutex>(*guard) : std::unique_lock<std::mutex>();
}

KVECTOR<GRPOBSERVER*>* GRPSUBJECT::GetObservers()
{
  std::unique_lock<std::mutex> hold = HoldList();
  if (index)
  {
    CloseUp();
    index.reset();
  }
  return &observers;
}

bool GRPSUBJECT::Lists(GRPOBSERVER* observer) const
{
  std::unique_lock<std::mutex> hold = HoldList();
  return (index ? index->Find(observers, observer) : observers.Find(observer)) >= 0;
}

void GRPSUBJECT::IndexObservers()
{
  if (index || observers.size < INDEXED)
    return;
  // Made aside: refused memory leaves no index half built, and the list is
  // searched until one is made.
  KNOMEMORY::Run([this] {
    std::unique_ptr<KSLOTINDEX<GRPOBSERVER*>> made(new KSLOTINDEX<GRPOBSERVER*>());
    made->Build(observers);
    index = std::move(made);
    return true;
  }, [] { return false; });
}

void GRPSUBJECT::CloseUp()
{
  if (!index->Strikes())
    return;
  CloseUpAll();
}

void GRPSUBJECT::CloseUpAll()
{
  closings++;
  KNOMEMORY::Run([this] { index->CloseUp(observers); return true; }, [this] {
    index.reset();
    return false;
  });
}

bool GRPSUBJECT::StrikeIndexed(uint32_t slot)
{
  if (KNOMEMORY::Run([&] { index->Strike(observers, slot); return true; }, [] { return false; }))
    return true;
  index.reset();
  return false;
}

void GRPSUBJECT::KeepCopyRoom(uint32_t count)
{
  if (count <= FEW || copyRoomSize >= count)
    return;
  const uint32_t size = std::max(count, 2 * copyRoomSize);
  copyRoom.reset(new GRPOBSERVER*[size]);
  copyRoomSize = size;
}

bool GRPSUBJECT::AddObserver(GRPOBSERVER* observer)
{
  std::unique_lock<std::mutex> hold = HoldList();
  KeepCopyRoom(observers.size + 1);
  IndexObservers();
  if (index)
  {
    index->Put(observers, index->FreeSlot(observers), observer);
    return true;
  }
  for (uint32_t i = 0; i < observers.size; i++)
  {
    if (!observers.data[i])
    {
      observers.data[i] = observer;
      return true;
    }
  }
  return observers.Add(observer);
}

bool GRPSUBJECT::RemoveObserver(GRPOBSERVER* observer)
{
  return DropObserver(observer, true);
}

bool GRPSUBJECT::DropObserver(GRPOBSERVER* observer, bool tell)
{
  bool forget = false;
  {
    std::unique_lock<std::mutex> hold = HoldList();
    IndexObservers();
    // Taking an entry out asks for no memory: an index that cannot note
    // it goes, and the list is changed without it.
    const int slot = index ? index->Find(observers, observer) : 0;
    if (slot < 0)
      return true;
    if (index && StrikeIndexed((uint32_t)slot))
    {
      index->TrimStruck(observers);
      if (2 * index->Strikes() > observers.size)
        CloseUp();
    }
    else if (!observers.Delete(observer))
      return true;
    counter--;
    forget = tell && observer && (index ? index->Find(observers, observer) : observers.Find(observer)) < 0;
  }
  // No longer listed here: the observer forgets this subject too, so that
  // neither keeps a pointer the other may outlive.
  if (forget)
    observer->Forget(this);
  return true;
}

// The copy a broadcast works on. The room kept is taken for the
// broadcast and given back after it; a broadcast within a broadcast (the
// room taken) or of a list grown through GetObservers makes room of its
// own, and finds none when memory is refused.
class GRPSUBJECT::SNAPSHOT
{
public:
  SNAPSHOT(GRPSUBJECT& subject, uint32_t count) : subject(subject)
  {
    if (count <= FEW)
    {
      at = few;
      return;
    }
    if (subject.copyRoomSize >= count)
    {
      room = std::move(subject.copyRoom);
      size = subject.copyRoomSize;
      subject.copyRoomSize = 0;
    }
    else
    {
      room.reset(new (std::nothrow) GRPOBSERVER*[count]);
      size = room ? count : 0;
    }
    at = room.get();
  }
  ~SNAPSHOT()
  {
    if (!room)
      return;
    std::unique_lock<std::mutex> hold = subject.HoldList();
    if (size > subject.copyRoomSize)
    {
      subject.copyRoom = std::move(room);
      subject.copyRoomSize = size;
    }
  }
  SNAPSHOT(const SNAPSHOT&) = delete;
  SNAPSHOT& operator=(const SNAPSHOT&) = delete;
  GRPOBSERVER** At() const { return at; }

private:
  GRPSUBJECT& subject;
  GRPOBSERVER* few[FEW];
  std::unique_ptr<GRPOBSERVER*[]> room;
  uint32_t size = 0;
  GRPOBSERVER** at = nullptr;
};

bool GRPSUBJECT::Broadcast(int event, GRPSUBJECT* sender)
{
  // Works on the observers registered at the start: one added meanwhile is
  // not called, one removed meanwhile is not called any more, and the others
  // are called once each whatever moves in the vector.
  std::unique_lock<std::mutex> hold = HoldList();
  const uint32_t count = observers.size;
  SNAPSHOT copy(*this, count);
  GRPOBSERVER** snapshot = copy.At();
  if (snapshot)
    std::copy(observers.data, observers.data + count, snapshot);
  if (hold.owns_lock())
    hold.unlock();
  if (!snapshot)
    return BroadcastInPlace(event, sender);
  // The first observers' look-ups of a subject going away start now, to
  // arrive while the ones before hear it. Not for a guarded list: its
  // observers may be going on another thread.
  if (event == GRPSUBJECT_EVENT_DELETED && !guard)
    for (uint32_t i = 0; i < count && i < EXPECTING; i++)
      if (snapshot[i])
        snapshot[i]->ExpectGone(sender);
  for (uint32_t i = 0; i < count; i++)
  {
    GRPOBSERVER* observer = snapshot[i];
    if (!observer || !Lists(observer))
      continue;
    if (!observer->Notify(event, sender))
      return false;
  }
  return true;
}

bool GRPSUBJECT::BroadcastInPlace(int event, GRPSUBJECT* sender)
{
  for (uint32_t i = 0;;)
  {
    GRPOBSERVER* observer = nullptr;
    {
      std::unique_lock<std::mutex> hold = HoldList();
      if (i >= observers.size)
        return true;
      observer = observers.data[i];
    }
    if (observer && !observer->Notify(event, sender))
      return false;
    // One that left its slot had the later ones moved down into it.
    std::unique_lock<std::mutex> hold = HoldList();
    if (!observer || (i < observers.size && observers.data[i] == observer))
      i++;
  }
}

bool GRPSUBJECT::NotifyObservers(int event, GRPSUBJECT* sender)
{
  return Broadcast(event, sender);
}

bool GRPSUBJECT::Notify(int event)
{
  if (!Broadcast(event, this))
    return false;
  if (event == GRPSUBJECT_EVENT_DELETED)
    DetachAll();
  return true;
}

uint32_t GRPSUBJECT::NextListed(uint32_t from)
{
  for (; from < observers.size; from++)
  {
    if (index->IsStruck(from))
      continue;
    if (observers.data[from])
      return from;
    if (!StrikeIndexed(from))
      return observers.size;
  }
  return observers.size;
}

void GRPSUBJECT::DetachAll()
{
  // With an index the walk goes on from the last slot left, past the
  // struck ones, and restarts only when the list was closed up.
  uint32_t at = 0;
  uint32_t seen = closings;
  for (;;)
  {
    GRPOBSERVER* observer = nullptr;
    {
      std::unique_lock<std::mutex> hold = HoldList();
      IndexObservers();
      if (index)
      {
        if (seen != closings)
          at = 0;
        seen = closings;
        at = NextListed(at);
      }
      // The walk may have dropped an index that could not note a strike.
      if (index)
      {
        if (at == observers.size)
        {
          CloseUpAll();
          return;
        }
        observer = observers.data[at];
      }
      else
      {
        if (!observers.size)
          return;
        observer = observers.data[0];
        if (!observer)
          observers.DeleteIndex(0);
      }
    }
    // Unsubscribing takes the list's lock again.
    if (observer)
      observer->Unsubscribe(this);
  }
}

bool GRPSUBJECT::DeleteAllObservers()
{
  // Not called, but none keeps a pointer to this subject.
  std::unique_lock<std::mutex> hold = HoldList();
  for (uint32_t i = 0; i < observers.size; i++)
    if (observers.data[i])
      observers.data[i]->Forget(this);
  index.reset();
  observers.BorrowUnfilled(firstObservers, FIRST_OBSERVERS);
  return true;
}
