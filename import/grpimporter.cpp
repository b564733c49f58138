#include "import/grpimporter.h"

#include <memory>
#include <new> // std::nothrow, std::bad_alloc

#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "graphics/grpobject.h"
#include "platform/kmutex.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"
#include "platform/mopratimer.h"
#include "platform/pathmanager.h"

GRPIMPORTER::GRPIMPORTER()
{
  SetSubjectType(GRPSUBJECT_TYPE_FILE3D);
  // The timer goes again when the lock cannot be made (std::bad_alloc).
  std::unique_ptr<MOPRA::TIMER> timer(MOPRA::FACTORY::GetInstance()->CreateTimer());
  readerLock = MOPRA::FACTORY::GetInstance()->CreateMutex();
  loadTimer = timer.release();
}

GRPIMPORTER::~GRPIMPORTER()
{
  delete loadTimer;
  loadTimer = nullptr;
  if (reader)
  {
    // The observers hear of the reader's end once, through this front end.
    reader->ClearSubjects();
    reader->NotifyObservers(GRPSUBJECT_EVENT_DELETED, reader);
    reader->DeleteAllObservers();
    delete reader;
    reader = nullptr;
  }
  delete readerLock;
}

void GRPIMPORTER::DeleteReader()
{
  if (!reader)
    return;
  KMUTEXLOCK hold(readerLock);
  GRPIMPORTER* old = reader;
  reader = nullptr;
  delete old; // its end (event 2) reaches our observers through Notify
}

void GRPIMPORTER::CancelRunningReader()
{
  KMUTEXLOCK hold(readerLock);
  cancelReaders = true;
  if (reader)
    reader->SetCancel(true);
}

bool GRPIMPORTER::Notify(int event, GRPSUBJECT* subject)
{
  if (event == GRPSUBJECT_EVENT_DELETED)
    ClearSubjects();
  NotifyObservers(event, subject);
  return true;
}

float GRPIMPORTER::GetProgress()
{
  float sum = progressBase;
  if (layerProgress.size == 0)
    return sum;
  for (uint32_t i = 0; i < layerProgress.size; i++)
    sum += layerProgress.data ? layerProgress.data[i] : 0.0f;
  return sum / (float)layerProgress.size;
}

GRPOBJECT* GRPIMPORTER::Dispatch(const char16_t* file)
{
  // Front end loads nest: the outermost one of this thread says so once.
  return KNOMEMORY::Outermost<GRPIMPORTER>([&] { return DispatchToReader(file); }, [&]() -> GRPOBJECT* {
    KLOGSINK::Log("GRPIMPORTER::Dispatch", 4, "\"%ls\": no memory to load it", path.Get() ? path.Get() : u"");
    return nullptr;
  });
}

GRPOBJECT* GRPIMPORTER::DispatchToReader(const char16_t* file)
{
  madeTarget = false;
  SetPath(file);
  DeleteReader();
  // Only a file name with a dot has an extension.
  GRPSTRING name = PATHMANAGER::GetFileName(path.Get());
  GRPSTRING extension;
  if (name.FindCharacter(u'.') >= 0)
    extension = PATHMANAGER::GetExtension(path.Get());
  extension.ToLowerCase();
  GRPIMPORTER* made = MakeReader(extension);
  if (!made)
    return nullptr;
  {
    KMUTEXLOCK hold(readerLock);
    reader = made;
    if (cancelReaders)
      reader->SetCancel(true);
  }
  if (!target)
  {
    target = new (std::nothrow) GRPOBJECT();
    if (!target)
    {
      ReportNoMemory("the object");
      DeleteReader();
      return nullptr;
    }
    madeTarget = true;
  }
  // Into the slot the last reader left (all are empty once a reader ends),
  // so that the list stays as short as the readers alive; linked both ways
  // or not at all.
  if (!SubscribeInFreeSlot(reader))
  {
    ReportNoMemory("the reader's link");
    if (madeTarget)
      DeleteTarget();
    madeTarget = false;
    DeleteReader();
    return nullptr;
  }
  reader->SetPath(path.Get());
  reader->SetSourcePath(path.Get());
  reader->SetObject(target);
  reader->SetParam(parameter);
  reader->SetLoadFlags(loadFlags);
  reader->SetOptions(options);
  reader->SetAnimationId(animationId);
  return RunReader(reader, path.Get());
}

void GRPIMPORTER::DeleteTarget()
{
  if (reader)
    reader->SetObject(nullptr);
  delete target;
  target = nullptr;
}

void GRPIMPORTER::ReportMissing(const char* readerName)
{
  KLOGSINK::Log("GRPIMPORTER::MakeReader", 4, "No reader %s in this program", readerName);
}

void GRPIMPORTER::ReportNoMemory(const char* what)
{
  KLOGSINK::Log("GRPIMPORTER::Dispatch", 4, "No memory for %s", what);
}
