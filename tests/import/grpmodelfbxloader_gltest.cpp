// The loader pass loading FBX files through the model reader on its worker.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "import/grploaderpass.h"
#include "import/grpmodel.h"
#include "import/grpmodelfbx.h"
#include "tests/import/importfolder.h"
#include "tests/import/loaderpassevents.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/testrenderer.h"
#include "tests/support/logcapture.h"

// Runs a GRPLOADERPASS over two FBX files on a real renderer, once with both readable and once
// with the second one broken. The fixture sets up the renderer, the FBX reader and the broken
// file. The test adds a pass to the scene, renders to start its worker, waits for the worker to
// end, and then checks the end event and the model's object. Nothing the worker writes is read
// before that wait is over.
class ModelFbxLoader : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    renderer = TESTRENDERER::Create(window, scene);
    ASSERT_NE(renderer, nullptr);
    GRPMODELFBX::Register();
    // The length 23 is given because the text holds zero bytes: 20 characters of signature and
    // spaces, then 0, 0x1a and 0. No content follows this header.
    folder.Write("broken.fbx", std::string("Kaydara FBX Binary  \0\x1a\0", 23));
  }
  void TearDown() override
  {
    // Readers are registered on GRPMODEL itself, so the entry would outlast the fixture if it were
    // not set to null here.
    GRPMODEL::RegisterReader("fbx", nullptr);
    delete renderer;
  }

  IMPORTFOLDER folder;
  GRPRENDERER* renderer = nullptr;
  GRPSCENE* scene = nullptr;
};

TEST_F(ModelFbxLoader, TwoFilesFillOneObjectOrAFailureAddsNothing)
{
  // The files come from the fixtures and tools/fbx/fbxclassic.py.
  struct CASE
  {
    std::vector<const char16_t*> files;
    int event;
    bool added;
  } cases[] = {
      {{u"triangle.fbx", u"skinned-classic.fbx"}, GRPLOADERPASS_EVENT_FINISHED, true},
      {{u"triangle.fbx", u"broken.fbx"}, GRPLOADERPASS_EVENT_FAILED, false},
  };
  for (const CASE& c : cases)
  {
    PASSEVENTS events;
    LOGCAPTURE log;
    auto* pass = new GRPLOADERPASS(u"missing.png", c.files.data(), c.files.data() + c.files.size());
    pass->AddObserver(&events);
    scene->AddPass(pass);
    renderer->Clear();
    renderer->Render(); // the first render starts the worker
    ASSERT_TRUE(WaitFor([&] { return pass->IsWorkerDone(); }));
    EXPECT_EQ(events.events, std::vector<int>{c.event});
    GRPOBJECT* object = pass->GetModel()->GetObject();
    if (c.added)
    {
      // Both files went into the one object.
      ASSERT_NE(object, nullptr);
      EXPECT_GE(scene->GetObjects()->Find(object), 0);
      EXPECT_NE(object->GetNode(u"Model::Tri"), nullptr);
      EXPECT_NE(object->GetElementByName(u"Model::Tri", true), nullptr);
      EXPECT_GE(object->GetElements()->size, 2u);
    }
    else
    {
      // The failed list frees what the first file filled (ASan, LeakSanitizer).
      EXPECT_EQ(object, nullptr);
      EXPECT_TRUE(log.Has("Loading Failed! broken.fbx", "GRPMODEL::Load"));
    }
    // The observer is a local of this loop turn, so the pass lets go of it before either is
    // destroyed.
    pass->RemoveObserver(&events);
    delete pass;
  }
  GRPMATERIALLIBRARY::DelInstance();
}
