/*
 * Checks the loader and its tasks from queueing files to handing over loaded objects. Names become
 * tasks, a task's Load fills its target or leaves it null, and the result travels as an event from
 * the task through the loader to the loader's observers, with the task still as sender. Progress
 * is summed over the tasks. The tests delete the loaded targets themselves, and the library and
 * the reader table are shared by the process, so tests that change them restore them.
 */
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpobjectlibrary.h"
#include "import/grploader.h"
#include "import/grpfile3d.h"
#include "import/grpfile3dfbx.h"
#include "import/grploadertask.h"
#include "tests/import/importfolder.h"
#include "tests/import/objgenerator.h"

namespace
{
class LISTENER : public GRPOBSERVER
{
public:
  // Filled in step with senders: the same index in both describes one notification.
  std::vector<int> events;
  std::vector<GRPSUBJECT*> senders;
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    events.push_back(event);
    senders.push_back(subject);
    return true;
  }
};

// A subject of another type than a task.
class OTHER : public GRPSUBJECT
{
public:
  OTHER() { SetSubjectType(99); }
};
} // namespace

TEST(GrpLoader, ProgressOverTheTasks)
{
  GRPLOADER loader;
  // With no tasks the total is zero, and the percentage must still come out as 0.
  loader.UpdateProgress();
  EXPECT_FLOAT_EQ(loader.GetPercent(), 0.0f);

  GRPLOADERTASK* a = loader.CreateTask(u"a.fbx");
  GRPLOADERTASK* b = loader.CreateTask(u"b.fbx");
  // One unit done of a total of 1 + 3 gives 1 / 4 = 25 %. Task a has reached its total and so
  // counts as loaded, while b has done 0 of 3.
  a->SetDone(1.0f);
  b->SetTotal(3.0f);
  loader.AddTask(a);
  loader.AddTask(b);
  EXPECT_FLOAT_EQ(loader.GetTotal(), 4.0f);
  EXPECT_FLOAT_EQ(loader.GetPercent(), 25.0f);
  EXPECT_TRUE(a->IsLoaded());
  EXPECT_FALSE(b->IsLoaded());
  EXPECT_EQ(a->GetLoader(), &loader);
}

TEST(GrpLoader, LoadEventsReachTheLoadersObservers)
{
  GRPLOADER loader;
  LISTENER listener;
  listener.Subscribe(&loader);

  GRPLOADERTASK* empty = loader.CreateTask(u"");
  // A null name is no failure: Load reports success and supplies an object without elements, which
  // the test has to delete.
  empty->SetFileName(nullptr);
  loader.AddTask(empty);
  empty->Load();
  EXPECT_TRUE(empty->IsLoaded());
  ASSERT_NE(empty->GetTarget(), nullptr);
  EXPECT_EQ(empty->GetTarget()->GetElements()->size, 0u);
  delete empty->GetTarget();

  GRPLOADERTASK* model = loader.CreateTask(u"model.fbx");
  loader.AddTask(model);
  model->Load();
  EXPECT_FALSE(model->IsLoaded());
  EXPECT_EQ(model->GetTarget(), nullptr);

  OTHER other;
  loader.Notify(GRPSUBJECT_EVENT_LOADPROGRESS, &other); // not from a task: dropped
  EXPECT_EQ(listener.events, (std::vector<int>{GRPSUBJECT_EVENT_LOADED, GRPSUBJECT_EVENT_LOADFAILED}));
  // The listener subscribed to the loader only, yet the sender is the task: the loader passes the
  // event on without putting itself in its place.
  EXPECT_EQ(listener.senders[1], static_cast<GRPSUBJECT*>(model));
  // The listener is declared after the loader and so destroyed before it; the loader must not keep
  // a pointer to it.
  listener.Unsubscribe(&loader);
}

TEST(GrpLoader, PendingNamesBecomePreparedTasks)
{
  GRPLOADER loader;
  // The list takes over the allocated strings; CreateTasks empties it and keeps the order of the
  // names.
  loader.GetPendingFiles()->Add(new GRPSTRING(u"one.obj"));
  loader.GetPendingFiles()->Add(new GRPSTRING(u"two.obj"));
  loader.CreateTasks();
  ASSERT_EQ(loader.GetTasks()->size, 2u);
  EXPECT_EQ(loader.GetPendingFiles()->size, 0u);
  EXPECT_TRUE(GRPSTRING(loader.GetTasks()->data[1]->GetFileName()) == u"two.obj");
  EXPECT_NE(loader.GetTasks()->data[0]->GetLock(), nullptr);
  loader.CancelAll();
  EXPECT_TRUE(loader.IsCancelled());
  EXPECT_TRUE(loader.GetTasks()->data[1]->IsCancelled());
}

TEST(GrpLoaderTask, PercentWithAnExtraFile)
{
  GRPLOADERTASK task;
  task.AddFile(u"extra.png", 1);
  // The extra file makes two in all: (0.5 + 0) / 2 x 100 = 25.
  task.SetDone(0.5f);
  task.UpdatePercent();
  // (done + completed) / (files + 1) x 100 with nothing completed yet.
  EXPECT_FLOAT_EQ(task.GetPercent(), 25.0f);
}

TEST(GrpLoader, ANewLibraryHasANewLoader)
{
  GRPOBJECTLIBRARY* first = GRPOBJECTLIBRARY::GetInstance();
  GRPLOADER* loader = GRPLOADER::GetLibraryLoader();
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(first->GetLoader(), loader);
  EXPECT_EQ(GRPLOADER::GetLibraryLoader(), loader);
  loader->AddTask(loader->CreateTask(u"kept.fbx"));
  first->AddMesh(u"kept", new GRPMESH());
  // The loader goes with the library.
  GRPOBJECTLIBRARY::DelInstance();
  // From here on first and loader dangle. The new library has no loader until GetLibraryLoader is
  // called, so the null check has to come before that call.
  GRPOBJECTLIBRARY* second = GRPOBJECTLIBRARY::GetInstance();
  EXPECT_EQ(second->GetLoader(), nullptr);
  ASSERT_NE(GRPLOADER::GetLibraryLoader(), nullptr);
  EXPECT_EQ(second->GetMesh(u"kept"), nullptr);
  EXPECT_EQ(second->GetLoader()->GetTasks()->size, 0u);
  GRPOBJECTLIBRARY::DelInstance();
}

// A task loads through its own GRPFILE3D: 20 with the filled object, 12
// for a file that cannot be read; it loads with the front end's default
// flags.
TEST(GrpLoaderTask, LoadsAnObjFileThroughItsFrontEnd)
{
  IMPORTFOLDER folder;
  folder.Write("generated.obj", GenerateObj(2, 10, 12, 3));
  GRPLOADER loader;
  EVENTLOG listener;
  listener.Subscribe(&loader);
  struct CASE
  {
    const char16_t* file;
    int event;
  };
  // The second file is never written to the folder, which is what makes its load fail.
  const CASE cases[] = {{u"generated.obj", GRPSUBJECT_EVENT_LOADED}, {u"unreadable.obj", GRPSUBJECT_EVENT_LOADFAILED}};
  for (const CASE& c : cases)
  {
    GRPLOADERTASK* task = loader.CreateTask(c.file);
    loader.AddTask(task);
    EVENTLOG own;
    task->AddObserver(&own);
    task->Load();
    EXPECT_EQ(task->GetLoadFlags(), GRPIMPORTER_DEFAULT_LOADFLAGS);
    EXPECT_EQ(task->GetFrontEnd(), nullptr);
    // The result comes with the task as sender; the ends (2) of the reader
    // and of the front end are passed on too, after 20 and before 12.
    std::vector<int> expected = {c.event, GRPSUBJECT_EVENT_DELETED, GRPSUBJECT_EVENT_DELETED};
    // A failure comes last: {12, 2, 2} becomes {2, 2, 12}, so the task's own event is at index 2
    // instead of 0.
    if (c.event == GRPSUBJECT_EVENT_LOADFAILED)
      std::swap(expected[0], expected[2]);
    EXPECT_EQ(own.events, expected);
    int result = c.event == GRPSUBJECT_EVENT_LOADED ? 0 : 2;
    EXPECT_EQ(own.senders[result], static_cast<GRPSUBJECT*>(task));
    // This log runs on through both cases, so only its last entry belongs to the current one.
    EXPECT_EQ(listener.events.back(), c.event);
    if (c.event == GRPSUBJECT_EVENT_LOADED)
    {
      ASSERT_NE(task->GetTarget(), nullptr);
      EXPECT_EQ(task->GetTarget()->GetElements()->size, 2u);
      EXPECT_EQ(task->GetTarget()->GetElements()->data[1]->GetMesh()->GetFaces()->size, 12u);
      EXPECT_TRUE(task->IsLoaded());
      delete task->GetTarget();
      // The task would otherwise keep a pointer to the deleted object.
      task->SetTarget(nullptr);
    }
    else
    {
      EXPECT_EQ(task->GetTarget(), nullptr);
      EXPECT_FALSE(task->IsLoaded());
    }
    // The log lives for one pass of the loop, but the task stays with the loader.
    task->RemoveObserver(&own);
  }
  listener.Unsubscribe(&loader);
}

// An FBX file loaded by a task keeps its elements (the reader sees every kind
// of content).
TEST(GrpLoaderTask, LoadsAnFbxFileWithItsElements)
{
  IMPORTFOLDER folder;
  GRPFILE3D::RegisterReader("fbx", GRPFILE3DFBX::Make);
  GRPLOADER loader;
  GRPLOADERTASK* task = loader.CreateTask(u"triangle.fbx");
  loader.AddTask(task);
  task->Load();
  ASSERT_TRUE(task->IsLoaded());
  GRPOBJECT* object = task->GetTarget();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetElements()->size, 1u);
  GRPELEMENT* element = object->GetElements()->data[0];
  EXPECT_EQ(element->GetMesh()->GetFaces()->size, 1u);
  ASSERT_NE(element->GetNode(), nullptr);
  EXPECT_TRUE(*element->GetNode()->GetName() == "Model::Tri");
  delete object;
  task->SetTarget(nullptr);
  // The registration is not tied to the task or the loader and would carry over into later tests.
  GRPFILE3D::RegisterReader("fbx", nullptr);
}
