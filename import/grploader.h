#ifndef MOPRA_IMPORT_GRPLOADER_H
#define MOPRA_IMPORT_GRPLOADER_H

#include <cstdint>

#include "foundation/grpobserver.h"
#include "foundation/grpstring.h"
#include "foundation/grpsubject.h"
#include "foundation/kvector.h"

class GRPLOADERTASK;

const int GRPLOADER_SUBJECT_TYPE = 35;
// Load events of the tasks, passed on by the loader.
const int GRPSUBJECT_EVENT_LOADFAILED = 12;
const int GRPSUBJECT_EVENT_LOADPROGRESS = 17;
const int GRPSUBJECT_EVENT_LOADED = 20;

// The batch loader: one load task per model file, the sums of the tasks'
// totals and done amounts, and the tasks' load events passed on to its own
// observers (the loading screen). The one loader of the process is made
// here and handed to the object library, and goes with the library.
class GRPLOADER : public GRPOBSERVER, public GRPSUBJECT
{
public:
  // The object library's loader, made on first use; null when it cannot be
  // made.
  static GRPLOADER* GetLibraryLoader();

  explicit GRPLOADER(int32_t options = 1);
  ~GRPLOADER() override;

  using GRPSUBJECT::Notify;
  // 12, 17 and 20 from a task: sums recomputed, then passed on.
  bool Notify(int event, GRPSUBJECT* subject) override;
  // A task for the path, observed by the loader; not put in the list. Null
  // when memory is refused.
  virtual GRPLOADERTASK* CreateTask(const char16_t* path);
  // The report hook tasks forward to; does nothing.
  virtual void Report(int32_t level, const char16_t* text) {}
  virtual void UpdateProgress();
  // Appends the task, becomes its owner, recomputes the sums; false, the
  // task still the caller's, when memory is refused.
  virtual bool AddTask(GRPLOADERTASK* task);
  virtual KVECTOR<GRPLOADERTASK*>* GetTasks() { return &tasks; }

  // Every pending name becomes a task (which takes the name over), then
  // every task is prepared. A name refused the memory for its task is
  // dropped with one line.
  void CreateTasks();
  // Gives the task its lock; false without one (memory refused).
  bool PrepareTask(GRPLOADERTASK* task);
  void CancelAll();
  // The pending names; a name added here belongs to the loader until a task
  // takes it.
  KVECTOR<GRPSTRING*>* GetPendingFiles() { return &pendingFiles; }

  bool IsCancelled() const { return cancelled; }
  float GetTotal() const { return total; }
  float GetDone() const { return done; }
  float GetPercent() const { return percent; }

private:
  bool cancelled = false;
  float total = 0.0f;
  float done = 0.0f;
  float percent = 0.0f;
  KVECTOR<GRPSTRING*> pendingFiles;
  KVECTOR<GRPLOADERTASK*> tasks;
};

#endif
