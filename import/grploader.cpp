#include "import/grploader.h"

#include <new> // std::nothrow

#include "graphics/grpobjectlibrary.h"
#include "import/grploadertask.h"
#include "platform/moprafactory.h"

namespace
{
// Makes the library's loader and deletes it when the library goes (event 2).
class LIBRARYLOADER : public GRPOBSERVER
{
public:
  GRPLOADER* Get()
  {
    GRPOBJECTLIBRARY* library = GRPOBJECTLIBRARY::GetInstance();
    if (library->GetLoader())
      return library->GetLoader();
    made = new (std::nothrow) GRPLOADER(1);
    if (!made)
      return nullptr;
    library->SetLoader(made);
    SubscribeOrThrow(library);
    return made;
  }

  bool Notify(int event, GRPSUBJECT* subject) override
  {
    if (event != GRPSUBJECT_EVENT_DELETED || subject->GetSubjectType() != GRPOBJECTLIBRARY_SUBJECT_TYPE)
      return true;
    GRPOBJECTLIBRARY* library = static_cast<GRPOBJECTLIBRARY*>(subject);
    if (library->GetLoader() == made)
      library->SetLoader(nullptr);
    delete made;
    made = nullptr;
    return true;
  }

private:
  GRPLOADER* made = nullptr;
};

LIBRARYLOADER keeper;
} // namespace

GRPLOADER* GRPLOADER::GetLibraryLoader()
{
  return keeper.Get();
}

GRPLOADER::GRPLOADER(int32_t options)
{
  SetSubjectType(GRPLOADER_SUBJECT_TYPE);
  SetName(u"unnamed");
}

GRPLOADER::~GRPLOADER()
{
  // A task's destructor drops its observers without notice.
  for (uint32_t i = 0; i < subjects.size; i++)
    subjects.data[i] = nullptr;
  tasks.DeleteContents();
}

GRPLOADERTASK* GRPLOADER::CreateTask(const char16_t* path)
{
  GRPLOADERTASK* task = new GRPLOADERTASK();
  task->GetTaskName()->Set(path);
  task->AddObserver(this);
  task->SetFileName(new GRPSTRING(path));
  return task;
}

bool GRPLOADER::AddTask(GRPLOADERTASK* task)
{
  if (!task)
    return false;
  bool added = tasks.Add(task);
  task->SetLoader(this);
  UpdateProgress();
  return added;
}

void GRPLOADER::CreateTasks()
{
  // Each name passes to its task: the pending list lets go of it.
  KVECTOR<GRPSTRING*> names(pendingFiles);
  while (pendingFiles.size)
    pendingFiles.DeleteIndex(pendingFiles.size - 1);
  for (uint32_t i = 0; i < names.size; i++)
  {
    GRPSTRING* name = names.data[i];
    if (!name)
      continue;
    GRPLOADERTASK* task = CreateTask(name->Get());
    task->SetFileName(name);
    tasks.Add(task);
  }
  for (uint32_t i = 0; i < tasks.size; i++)
    PrepareTask(tasks.data[i]);
}

bool GRPLOADER::PrepareTask(GRPLOADERTASK* task)
{
  if (!task)
    return false;
  task->SetLoaded(false);
  if (!task->GetLock())
    task->SetLock(MOPRA::FACTORY::GetInstance()->CreateMutex());
  return task->GetLock() != nullptr;
}

void GRPLOADER::CancelAll()
{
  cancelled = true;
  for (uint32_t i = 0; i < tasks.size; i++)
    if (tasks.data[i])
      tasks.data[i]->Cancel();
}

void GRPLOADER::UpdateProgress()
{
  total = done = percent = 0.0f;
  for (uint32_t i = 0; i < tasks.size; i++)
  {
    GRPLOADERTASK* task = tasks.data[i];
    if (!task)
      continue;
    total += task->GetTotal();
    done += task->GetDone();
    if (task->GetDone() >= task->GetTotal())
      task->SetLoaded(true);
  }
  if (total != 0.0f)
    percent = done / total * 100.0f;
}

bool GRPLOADER::Notify(int event, GRPSUBJECT* subject)
{
  bool loadEvent = event == GRPSUBJECT_EVENT_LOADFAILED || event == GRPSUBJECT_EVENT_LOADPROGRESS ||
                   event == GRPSUBJECT_EVENT_LOADED;
  if (loadEvent && subject && subject->GetSubjectType() == GRPLOADERTASK_SUBJECT_TYPE)
  {
    UpdateProgress();
    NotifyObservers(event, subject);
  }
  return true;
}
