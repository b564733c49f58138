/*
 * Keeps a list of load tasks, adds up their progress and passes their load events on to its own
 * observers. CreateTask makes a task the loader observes, AddTask takes it into the list, and
 * CreateTasks does the same for all pending names and then prepares every task. An event from a
 * task comes back through Notify, which renews the sums before the observers hear of it. One
 * keeper object ties the shared loader's life to that of the object library.
 */
#include "import/grploader.h"

#include <memory> // unique_ptr

#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "graphics/grpobjectlibrary.h"
#include "import/grploadertask.h"
#include "platform/moprafactory.h"

namespace
{
// Makes the library's loader and deletes it when the library goes (event 2).
class LIBRARYLOADER : public GRPOBSERVER
{
public:
  // Null when memory is refused, nothing made.
  GRPLOADER* Get()
  {
    return KNOMEMORY::Run([this] { return Make(); }, [] { return (GRPLOADER*)nullptr; });
  }

  GRPLOADER* Make()
  {
    GRPOBJECTLIBRARY* library = GRPOBJECTLIBRARY::GetInstance();
    if (library->GetLoader())
      return library->GetLoader();
    // Held here until the subscription stands: if that throws, the loader is deleted and the
    // library never sees it.
    std::unique_ptr<GRPLOADER> loader(new GRPLOADER(1));
    SubscribeOrThrow(library);
    made = loader.release();
    library->SetLoader(made);
    return made;
  }

  bool Notify(int event, GRPSUBJECT* subject) override
  {
    if (event != GRPSUBJECT_EVENT_DELETED || subject->GetSubjectType() != GRPOBJECTLIBRARY_SUBJECT_TYPE)
      return true;
    GRPOBJECTLIBRARY* library = static_cast<GRPOBJECTLIBRARY*>(subject);
    // Only the loader made here is taken out and deleted; one that was set on the library by other
    // means is left in place.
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
  // Deleted only after the slots above are emptied, so no slot is left pointing at a deleted task.
  tasks.DeleteContents();
}

GRPLOADERTASK* GRPLOADER::CreateTask(const char16_t* path)
{
  return KNOMEMORY::Run([&] {
    std::unique_ptr<GRPLOADERTASK> task(new GRPLOADERTASK());
    task->GetTaskName()->Set(path);
    task->SetFileName(new GRPSTRING(path));
    task->AddObserver(this);
    return task.release();
  }, [] { return (GRPLOADERTASK*)nullptr; });
}

bool GRPLOADER::AddTask(GRPLOADERTASK* task)
{
  if (!task || !KNOMEMORY::Run([&] { return tasks.Add(task); }, [] { return false; }))
    return false;
  // Set only once the list has the task, so a refused one goes back to the caller without this
  // loader in it.
  task->SetLoader(this);
  UpdateProgress();
  return true;
}

void GRPLOADER::CreateTasks()
{
  // Each name passes to its task: the pending list lets go of it.
  const uint32_t count = pendingFiles.size;
  for (uint32_t i = 0; i < count; i++)
  {
    GRPSTRING* name = pendingFiles.data[i];
    pendingFiles.data[i] = nullptr;
    if (!name)
      continue;
    GRPLOADERTASK* task = CreateTask(name->Get());
    // Replaces the copy CreateTask made with the pending string itself; from here on, deleting the
    // task deletes the name.
    if (task)
      task->SetFileName(name);
    if (!task || !KNOMEMORY::Run([&] { return tasks.Add(task); }, [] { return false; }))
    {
      // Logged before the deletes, since either branch frees the name.
      KLOGSINK::Log("GRPLOADER::CreateTasks", 4, "\"%ls\": no memory for its task; not loaded", name->Get());
      if (task)
        delete task;
      else
        delete name;
    }
  }
  pendingFiles.size = 0;
  // Runs over the whole list, so tasks that came in through AddTask get their lock and a cleared
  // loaded flag here too.
  for (uint32_t i = 0; i < tasks.size; i++)
    PrepareTask(tasks.data[i]);
}

bool GRPLOADER::PrepareTask(GRPLOADERTASK* task)
{
  if (!task)
    return false;
  task->SetLoaded(false);
  // A lock the task already has is kept, so preparing it twice does not swap the mutex.
  if (!task->GetLock())
    task->SetLock(KNOMEMORY::Run([] { return MOPRA::FACTORY::GetInstance()->CreateMutex(); },
                                 [] { return (KMUTEX*)nullptr; }));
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
  // Tasks at 50 of 100 and 50 of 300 give 100 of 400, so 25 percent. With a total of 0 the percent
  // stays 0 and nothing is divided.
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
