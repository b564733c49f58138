/*
 * Runs one file load and relays its events to the task's observers. Load makes a reader for the
 * run and subscribes to it, and Notify sends on what the reader reports. Afterwards the target
 * holds the loaded object, or null after a failure.
 */
#include "import/grploadertask.h"

#include "graphics/grpobject.h"
#include "import/grpfile3d.h"
#include "import/grploader.h"
#include "platform/kmutex.h"

GRPLOADERTASK::GRPLOADERTASK()
{
  SetSubjectType(GRPLOADERTASK_SUBJECT_TYPE);
}

GRPLOADERTASK::~GRPLOADERTASK()
{
  for (uint32_t i = 0; i < extraFiles.keys.size; i++)
    delete extraFiles.keys.data[i];
  delete fileName;
  delete lock;
  if (frontEnd)
  {
    // Unsubscribed first, so this reader's end is not passed on, unlike in DeleteFrontEnd.
    Unsubscribe(frontEnd);
    delete frontEnd;
  }
  // The loader is not told (it owns the task and is deleting it).
  DeleteAllObservers();
}

int32_t GRPLOADERTASK::AddFile(const char16_t* name, uint32_t weight)
{
  GRPSTRING* copy = new GRPSTRING(name);
  if (!extraFiles.Add(copy, weight))
    delete copy;
  return 0;
}

void GRPLOADERTASK::SetFileName(GRPSTRING* value)
{
  if (value != fileName)
    delete fileName;
  fileName = value;
}

const char16_t* GRPLOADERTASK::GetFileName()
{
  return fileName ? fileName->Get() : nullptr;
}

void GRPLOADERTASK::AddProgress(float value)
{
  done += value;
  UpdatePercent();
  GRPSUBJECT::Notify(GRPSUBJECT_EVENT_LOADPROGRESS);
}

void GRPLOADERTASK::UpdatePercent()
{
  if (total != 0.0f)
    percent = done / total * 100.0f;
  // With further files total plays no part, as each file counts as 1: one extra file, done 0.5 and
  // completed 0 give 0.5 / 2 * 100 = 25.
  uint32_t n = extraFiles.GetSize();
  if (n >= 1)
    percent = (done + completed) / (float)(n + 1) * 100.0f;
}

void GRPLOADERTASK::Report(int32_t level, const char16_t* text)
{
  if (loader)
    loader->Report(level, text);
}

bool GRPLOADERTASK::Notify(int event, GRPSUBJECT* subject)
{
  NotifyObservers(event, subject);
  return true;
}

void GRPLOADERTASK::Load()
{
  GRPOBJECT* made = nullptr;
  if (!target)
    target = made = new GRPOBJECT();
  completed = 0.0f;
  delete frontEnd;
  frontEnd = new GRPFILE3D();
  frontEnd->SetObject(target);
  frontEnd->SetOptions(options);
  frontEnd->SetLoadFlags(loadFlags);
  if (fileName)
  {
    SubscribeOrThrow(frontEnd);
    // A copy, because SetFileName deletes the old text and an observer may call it during the
    // load.
    GRPSTRING file(*fileName);
    target = frontEnd->Load(file.Get());
    if (!target)
    {
      // An object set by the caller stays the caller's; one made here
      // would have no owner left.
      DeleteFrontEnd();
      delete made;
      GRPSUBJECT::Notify(GRPSUBJECT_EVENT_LOADFAILED);
      return;
    }
    completed += done;
  }
  GRPSUBJECT::Notify(GRPSUBJECT_EVENT_LOADED);
  DeleteFrontEnd();
  loaded = true;
}

void GRPLOADERTASK::DeleteFrontEnd()
{
  GRPFILE3D* old = frontEnd;
  // Cleared before the delete, whose event reaches the observers: GetFrontEnd then gives them
  // null, not a reader half gone.
  frontEnd = nullptr;
  delete old; // its end (event 2) is passed on
}
