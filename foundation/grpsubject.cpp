#include "foundation/grpsubject.h"

#include <algorithm> // copy
#include <memory>    // unique_ptr

#include "foundation/grpobserver.h"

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
  // Made aside: refused memory leaves no index half built.
  std::unique_ptr<KSLOTINDEX<GRPOBSERVER*>> made(new KSLOTINDEX<GRPOBSERVER*>());
  made->Build(observers);
  index = std::move(made);
}

void GRPSUBJECT::CloseUp()
{
  if (!index->Strikes())
    return;
  index->CloseUp(observers);
  closings++;
}

bool GRPSUBJECT::AddObserver(GRPOBSERVER* observer)
{
  std::unique_lock<std::mutex> hold = HoldList();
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
    if (index)
    {
      int slot = index->Find(observers, observer);
      if (slot < 0)
        return true;
      index->Strike(observers, (uint32_t)slot);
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

bool GRPSUBJECT::Broadcast(int event, GRPSUBJECT* sender)
{
  // Works on the observers registered at the start: one added meanwhile is
  // not called, one removed meanwhile is not called any more, and the others
  // are called once each whatever moves in the vector.
  // Few observers are copied on the stack.
  std::unique_lock<std::mutex> hold = HoldList();
  const uint32_t count = observers.size;
  GRPOBSERVER* few[8];
  std::unique_ptr<GRPOBSERVER*[]> many;
  GRPOBSERVER** snapshot = few;
  if (count > 8)
  {
    many.reset(new GRPOBSERVER*[count]);
    snapshot = many.get();
  }
  std::copy(observers.data, observers.data + count, snapshot);
  if (hold.owns_lock())
    hold.unlock();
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
    index->Strike(observers, from);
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
        if (at == observers.size)
        {
          index->CloseUp(observers);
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
