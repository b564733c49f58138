#include "import/grploadertask.h"

#include "graphics/grpobject.h"
#include "import/grploader.h"
#include "platform/kmutex.h"
#include "platform/mopralog.h"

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
  uint32_t n = extraFiles.GetSize();
  if (n >= 1)
    percent = (done + completed) / (float)(n + 1);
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
  bool made = false;
  if (!target)
  {
    target = new GRPOBJECT();
    made = true;
  }
  completed = 0.0f;
  if (fileName && !fileName->IsEmpty())
  {
    // No model reader is registered yet: the file cannot be read.
    MOPRA::LOG::GetInstance()->Log("GRPLOADERTASK::Load", 4, "no reader for \"%ls\"", fileName->Get());
    if (made)
      delete target;
    target = nullptr;
    GRPSUBJECT::Notify(GRPSUBJECT_EVENT_LOADFAILED);
    return;
  }
  GRPSUBJECT::Notify(GRPSUBJECT_EVENT_LOADED);
  loaded = true;
}
