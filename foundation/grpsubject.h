#ifndef MOPRA_FOUNDATION_GRPSUBJECT_H
#define MOPRA_FOUNDATION_GRPSUBJECT_H

#include <memory> // unique_ptr
#include <mutex>

#include "foundation/grpnamed.h"
#include "foundation/kprefetch.h"
#include "foundation/kslotindex.h"
#include "foundation/kvector.h"

class GRPOBSERVER;

// Sent to every observer when a subject is going away.
const int GRPSUBJECT_EVENT_DELETED = 2;

// Observable object: notifies its observers in registration order with an
// integer event code, stopping at the first observer that refuses.
//
// The subject type lives in a field of its own, set by the concrete class's
// constructor (SetSubjectType), so that an observer asking for it during the
// destructor's event 2 gets the right answer from a half-destroyed object.
class GRPSUBJECT : public virtual GRPNAMED
{
public:
  GRPSUBJECT() { observers.BorrowUnfilled(firstObservers, FIRST_OBSERVERS); }
  GRPSUBJECT(const GRPSUBJECT&) = delete;
  GRPSUBJECT& operator=(const GRPSUBJECT&) = delete;
  virtual ~GRPSUBJECT();

  virtual bool NotifyObservers(int event, GRPSUBJECT* sender);
  virtual bool Notify(int event);
  virtual int GetSubjectType() const { return subjectType; }

  // Lists the observer. Refused memory (std::bad_alloc, which passes
  // through) leaves the list and its index as they were. The room a
  // notification needs is made here: notifying and going away ask for none.
  bool AddObserver(GRPOBSERVER* observer);
  // The observer's last entry gone, it forgets this subject as well.
  bool RemoveObserver(GRPOBSERVER* observer);
  // True while the observer is listed.
  bool Lists(GRPOBSERVER* observer) const;
  // The list as it stands; the caller may change it (the index, if any, is
  // made again from it at the next change).
  KVECTOR<GRPOBSERVER*>* GetObservers();
  // Asks ahead for the lines an add or a broadcast reads: the list, the
  // first observers and the guard, from the list's line to the guard's.
  void PrefetchObservers() const
  {
    KPREFETCH::Line(&observers);
    KPREFETCH::Line(&guard);
  }
  // Asks ahead for the lines of the index a removal of the observer reads
  // (none for a short list or a guarded one).
  void PrefetchEntry(GRPOBSERVER* observer) const
  {
    if (index && !guard)
      index->Prefetch(observer);
  }
  // Drops the list without calling the observers; each forgets this subject.
  bool DeleteAllObservers();
  // For a subject that notifies on one thread while observers come and go
  // on another: from now on the list is read and changed under a lock of
  // its own, never held while an observer is called (an observer removed
  // meanwhile may still hear an event whose broadcast had begun).
  void GuardObservers();

protected:
  void SetSubjectType(int value) { subjectType = value; }
  // Unsubscribes every listed observer (each leaves this subject both ways).
  void DetachAll();

  KVECTOR<GRPOBSERVER*> observers;
  int32_t counter = 0;

private:
  // An observer that has just left this subject on its side drops its
  // entry here without being told to forget this subject again.
  friend class GRPOBSERVER;
  bool DropObserver(GRPOBSERVER* observer, bool tell);

  // Most subjects have a few observers (an element in a scene: its object,
  // the scene and the pass): they are listed here, next to the list, which
  // takes an array of its own only for more.
  static const uint32_t FIRST_OBSERVERS = 3;
  int32_t subjectType = 0;
  GRPOBSERVER* firstObservers[FIRST_OBSERVERS];
  std::unique_ptr<std::mutex> guard;
  // A subject with many observers keeps an index of its list (made when
  // the list reaches INDEXED entries); an observer removed leaves its slot
  // struck, closed up when the list is handed out or half struck.
  static const uint32_t INDEXED = 64;
  std::unique_ptr<KSLOTINDEX<GRPOBSERVER*>> index;
  // How many of the first observers look a subject going away up ahead.
  static const uint32_t EXPECTING = 8;
  // Counts the closings up, so that a walk along the list knows to restart.
  uint32_t closings = 0;
  // A broadcast works on a copy of the list: up to FEW observers on the
  // stack, more in the room kept here (grown with the list when an
  // observer is added).
  static const uint32_t FEW = 8;
  class SNAPSHOT;
  std::unique_ptr<GRPOBSERVER*[]> copyRoom;
  uint32_t copyRoomSize = 0;
  void KeepCopyRoom(uint32_t count);
  // With no room for a copy: the list as it stands, each observer once
  // unless the list moves other than by the one called leaving it.
  bool BroadcastInPlace(int event, GRPSUBJECT* sender);
  // Calls every observer, re-reading the vector at each step so that an
  // observer that removes itself neither skips nor repeats another.
  bool Broadcast(int event, GRPSUBJECT* sender);
  // The list's lock when the subject is guarded, else nothing held.
  std::unique_lock<std::mutex> HoldList() const;
  // Makes the index when the list is long enough and has none valid; with
  // memory refused the list goes on without one.
  void IndexObservers();
  // Closes the struck slots up; with memory refused for the new index, the
  // list goes on without one.
  void CloseUp();
  void CloseUpAll();
  // The observer's first entry struck through the index; false, the index
  // gone, when it cannot note the strike.
  bool StrikeIndexed(uint32_t slot);
  // The first slot at or after from that is neither struck nor empty,
  // the empty ones before it struck; the list's size when there is none.
  uint32_t NextListed(uint32_t from);
};

#endif
