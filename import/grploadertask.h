#ifndef MOPRA_IMPORT_GRPLOADERTASK_H
#define MOPRA_IMPORT_GRPLOADERTASK_H

#include <cstdint>

#include "foundation/grpobserver.h"
#include "foundation/grpstring.h"
#include "foundation/grpsubject.h"
#include "foundation/kmap.h"
#include "import/grpimporter.h"

class GRPFILE3D;
class GRPLOADER;
class GRPOBJECT;
class KMUTEX;

const int GRPLOADERTASK_SUBJECT_TYPE = 34;

// One model file to load into an object, with its share of the loader's
// progress. It reports failure (12), progress (17) and completion (20) to
// its observers, and passes on what its reader reports.
//
// A task loads through a GRPFILE3D front end of its own that lives only
// while Load runs; a task without a file name completes with an empty
// object. A failed load leaves the task without target; the object is
// deleted only when this load made it (one set by the caller stays the
// caller's).
class GRPLOADERTASK : public GRPSUBJECT, public GRPOBSERVER
{
public:
  GRPLOADERTASK();
  ~GRPLOADERTASK() override;

  // A further file with its weight; 0.
  virtual int32_t AddFile(const char16_t* name, uint32_t weight);
  // Loads on the calling thread; the result is the event sent and the target.
  virtual void Load();
  virtual void AddProgress(float value);
  virtual void UpdatePercent();
  virtual void SetDone(float value) { done = value; }
  // Takes the text over.
  virtual void SetFileName(GRPSTRING* value);
  virtual const char16_t* GetFileName();
  virtual void SetTotal(float value) { total = value; }
  virtual float GetTotal() { return total; }
  virtual float GetDone() { return done; }
  virtual void SetPercent(float value) { percent = value; }
  virtual float GetPercent() { return percent; }
  virtual void Cancel() { cancelled = true; }
  virtual bool IsCancelled() { return cancelled; }
  virtual void Report(int32_t level, const char16_t* text);

  using GRPSUBJECT::Notify;
  // Passes every event on with the sender it came with; true.
  bool Notify(int event, GRPSUBJECT* subject) override;

  void SetTarget(GRPOBJECT* value) { target = value; }
  GRPOBJECT* GetTarget() const { return target; }
  void SetLoader(GRPLOADER* value) { loader = value; }
  GRPLOADER* GetLoader() const { return loader; }
  GRPSTRING* GetTaskName() { return &taskName; }
  KMUTEX* GetLock() const { return lock; }
  void SetLock(KMUTEX* value) { lock = value; }
  bool IsLoaded() const { return loaded; }
  void SetLoaded(bool value) { loaded = value; }
  KMAP<GRPSTRING*, uint32_t>* GetExtraFiles() { return &extraFiles; }
  int32_t GetLoadFlags() const { return loadFlags; }
  int32_t GetOptions() const { return options; }

  GRPFILE3D* GetFrontEnd() const { return frontEnd; }

private:
  void DeleteFrontEnd();

  GRPOBJECT* target = nullptr;
  GRPFILE3D* frontEnd = nullptr;
  GRPLOADER* loader = nullptr;
  GRPSTRING* fileName = nullptr;
  KMAP<GRPSTRING*, uint32_t> extraFiles;
  // The front end's own default: a task loads every kind of content.
  int32_t loadFlags = GRPIMPORTER_DEFAULT_LOADFLAGS;
  int32_t options = 1;
  float completed = 0.0f;
  bool cancelled = false;
  float total = 1.0f;
  float done = 0.0f;
  float percent = 0.0f;
  GRPSTRING taskName;
  KMUTEX* lock = nullptr;
  bool loaded = false;
};

#endif
