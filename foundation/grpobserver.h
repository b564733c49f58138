#ifndef MOPRA_FOUNDATION_GRPOBSERVER_H
#define MOPRA_FOUNDATION_GRPOBSERVER_H

#include <memory> // unique_ptr
#include <vector>

#include "foundation/kslotindex.h"
#include "foundation/kvector.h"

class GRPSUBJECT;

// Receiving side of the observer pattern. It remembers the subjects it
// subscribed to and leaves each of them when destroyed; a subject that goes
// first is forgotten (its entries nulled).
class GRPOBSERVER
{
public:
  GRPOBSERVER() = default;
  GRPOBSERVER(const GRPOBSERVER&) = delete;
  GRPOBSERVER& operator=(const GRPOBSERVER&) = delete;
  virtual ~GRPOBSERVER();

  // True accepts the event, false refuses it.
  virtual bool Notify(int event, GRPSUBJECT* subject) = 0;

  // Lists the subject here and this observer there; false, neither side
  // changed, when memory for either is refused.
  bool Subscribe(GRPSUBJECT* subject);
  // The same, into the first empty slot of the list (so that the list stays
  // as long as the subjects it holds); a long list is indexed first.
  bool SubscribeInFreeSlot(GRPSUBJECT* subject);
  // Subscribe for an owner whose work fails as a whole when memory is
  // refused: std::bad_alloc then, neither side changed.
  void SubscribeOrThrow(GRPSUBJECT* subject);
  // Undoes one subscription: one entry goes from each side.
  bool Unsubscribe(GRPSUBJECT* subject);
  // The same for the subject found in that slot of the list.
  bool UnsubscribeAt(uint32_t slot, GRPSUBJECT* subject);
  uint32_t ClearSubjects();
  // Empties the list, then has each subject drop this observer once per
  // entry; the subjects are not looked up in the list again.
  void LeaveEachSubject();
  KVECTOR<GRPSUBJECT*>* GetSubjects() { return &subjects; }

  // An observer of many subjects keeps an index of its list, so that
  // finding a subject or the first empty slot needs no scan. Its list is
  // then changed only through the operations here and GRPOBSERVING.
  void IndexSubjects();
  // Indexes the list once it is long (LONG_SUBJECTS entries) and not yet.
  void IndexSubjectsWhenLong()
  {
    if (subjects.size >= LONG_SUBJECTS && !index)
      IndexSubjects();
  }
  static const uint32_t LONG_SUBJECTS = 32;
  bool HasSubjectIndex() const { return index != nullptr; }
  // The subject's place in the list, or -1.
  int FindSubject(GRPSUBJECT* subject) const;
  // Asks ahead for the index's lines of the subject, then (once those are
  // in) for its entry in the list.
  void PrefetchSubject(GRPSUBJECT* subject) const;
  void PrefetchSubjectEntry(GRPSUBJECT* subject) const;
  // Told by a subject that is about to announce its end, maybe while
  // another thread changes this observer under its owner's lock: asks
  // ahead for the lines read then (by default the index's), from copies.
  virtual void ExpectGone(GRPSUBJECT* subject) const { subjectSpots.Prefetch((uint64_t)(uintptr_t)subject); }
  // The first empty slot of the list, or -1.
  int FindFreeSlot() const;
  // Puts the subject into that slot, or at the end for -1; the slot.
  // Refused memory (std::bad_alloc) leaves the list and its index as they
  // were.
  uint32_t PutSubject(int slot, GRPSUBJECT* subject);

  // For an indexed observer about to see most of its subjects go at once
  // (a scene deleting what it holds): the list is set aside as it stands
  // and the index starts empty, so that a subject dropping this observer
  // is only noted, with no look-up. Subscriptions made meanwhile are listed
  // as usual.
  void SetSubjectsAside();
  // Ends that: each entry set aside whose subject has not dropped this
  // observer since is left (the subject drops it once).
  void LeaveSubjectsSetAside();

protected:
  KVECTOR<GRPSUBJECT*> subjects;

private:
  // A subject that goes has its entries nulled without being called back.
  friend class GRPSUBJECT;
  void Forget(GRPSUBJECT* subject);

  struct INDEX
  {
    KSLOTINDEX<GRPSUBJECT*> slots;
    // The list set aside, and the subjects that dropped this observer
    // since; the entry of one found near the last found there is nulled
    // and its place kept (near). When each subject is listed once (single)
    // only those not found are noted as left.
    KVECTOR<GRPSUBJECT*> aside;
    std::vector<GRPSUBJECT*> left;
    uint32_t near = 0;
    bool asideOpen = false;
    bool single = false;
  };
  std::unique_ptr<INDEX> index;
  // Where the index's look-ups start, copied whenever its table may move.
  KFLATMAPSPOTS subjectSpots;
  void CopySpots();

  void Vacate(uint32_t slot);
  // Lists the subject in the slot (-1: at the end) and this observer
  // there; false, neither side changed, when memory is refused.
  bool SubscribeAt(int slot, GRPSUBJECT* subject);
  // Undoes the PutSubject into the slot just made, asking for no memory.
  void TakeBackSubject(uint32_t slot);
  // Nulls the subject's entry set aside when it is near the last one;
  // false when it was not found there.
  bool StrikeNear(GRPSUBJECT* subject);
  // Nulls every entry of the subject set aside.
  void StrikeEvery(GRPSUBJECT* subject);
  // LeaveSubjectsSetAside's two ways: sorted (std::bad_alloc before any
  // subject is left), or entry by entry with no memory.
  void LeaveSorted(const KVECTOR<GRPSUBJECT*>& aside, const std::vector<GRPSUBJECT*>& left);
  void LeaveInPlace(KVECTOR<GRPSUBJECT*>& aside, const std::vector<GRPSUBJECT*>& left);
  // Drops this observer from the subject up to entries times while it
  // lists this observer more often than this list lists it.
  void LeaveDownTo(GRPSUBJECT* subject, uint32_t entries);
};

#endif
