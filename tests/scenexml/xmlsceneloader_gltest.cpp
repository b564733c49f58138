// A scene description with sounds loaded by the loader pass's worker while
// the main thread draws and runs the sound manager's frame step.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "geometry/grpobjectbuilder.h"
#include "graphics/grpgl.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "import/grploaderpass.h"
#include "import/grpmodel.h"
#include "platform/sndregistry.h"
#include "scenexml/grpmodelxml.h"
#include "tests/import/loaderpassevents.h"
#include "tests/media/wavemix.h"
#include "tests/scenexml/scenefiles.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/testrenderer.h"

using namespace WAVEMIX;

namespace
{
// Checks that a load running beside live rendering and sound stays off GL and still delivers
// everything. The fixture writes the tones and the description into the resources, registers the
// XML reader and notes the count of off-thread GL calls. The test hands the file to a loader pass
// in the scene, pumps frames until the worker is done, then checks geometry, sample group and
// music. Teardown compares the GL count with the noted one.
const char* const DESCRIPTION = R"(<scene>
 <definitions><d name="one" value="1"/><d name="two" value="2"/><d name="a" value="11"/><d name="b" value="12"/>
  <d name="c" value="13"/></definitions>
 <layers><layer file="red.obj" id="one"/><layer file="blue.obj" id="two"/></layers>
 <audio>
  <media><playlist name="effects"><sample id="a" file="a.wav"/><sample id="b" file="b.wav"/>
   <sample id="c" file="c.wav"/></playlist></media>
  <musics><music sample="c" status="true" loop="true"/></musics>
 </audio>
</scene>)";
} // namespace

class SceneXmlLoader : public GLTEST, public MIXER
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    Start();
    ASSERT_TRUE(manager->IsActive());
    SCENEFILES::Prepare(resources);
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
      SCENEFILES::Tone(resources, name, 440, 0.5);
    SCENEFILES::Description(resources, "scene.xml", DESCRIPTION);
    GRPMODELXML::Register();
    GRPGL::SetThreadCheck(true);
    // The check at teardown is against this starting value, so calls counted earlier do not
    // matter.
    offThreadBefore = GRPGL::GetOffThreadCalls();
    renderer = TESTRENDERER::Create(window, scene);
    ASSERT_NE(renderer, nullptr);
  }
  void TearDown() override
  {
    delete renderer;
    EXPECT_EQ(GRPGL::GetOffThreadCalls(), offThreadBefore); // the worker made no GL call
    GRPGL::SetThreadCheck(false);
    GRPMODEL::RegisterReader("xml", nullptr);
    SNDREGISTRY::DelInstance();
    GRPMATERIALLIBRARY::DelInstance();
    GRPOBJECTBUILDER::DelInstance();
  }

  GRPRENDERER* renderer = nullptr;
  GRPSCENE* scene = nullptr;
  uint32_t offThreadBefore = 0;
};

TEST_F(SceneXmlLoader, TheWorkerLoadsSoundsWhileTheMainThreadDrawsAndUpdates)
{
  const char16_t* files[] = {u"scene.xml"};
  // The names come as a begin and end pointer, so files + 1 makes a range of one file.
  GRPLOADERPASS* pass = new GRPLOADERPASS(u"missing.png", files, files + 1);
  PASSEVENTS ends;
  pass->AddObserver(&ends);
  scene->AddPass(pass);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int frames = 0;
  // At least two frames run even if the worker finishes at once; after 30 seconds the loop gives
  // up, and the assertion below fails instead of the test hanging.
  while ((!pass->IsWorkerDone() || frames < 2) && std::chrono::steady_clock::now() < until)
  {
    renderer->Clear();
    renderer->Render();
    manager->Update();
    frames++;
  }
  ASSERT_TRUE(pass->IsWorkerDone());
  EXPECT_EQ(ends.events, std::vector<int>{GRPLOADERPASS_EVENT_FINISHED});
  GRPOBJECT* object = pass->GetModel()->GetObject();
  ASSERT_NE(object, nullptr);
  EXPECT_GE(scene->GetObjects()->Find(object), 0);
  EXPECT_EQ(object->GetElements()->size, 2u);
  KVECTOR<SNDELEMENT*>* effects = SNDREGISTRY::GetInstance()->GetGroup(u"effects");
  ASSERT_NE(effects, nullptr);
  EXPECT_EQ(effects->size, 3u);
  // Because the music loops, this holds however many frames the load took.
  EXPECT_TRUE(manager->IsAnyPlaying()); // the looping music the worker started
  // The observer is a local of this test while the pass stays in the scene, so it is detached
  // before it goes out of scope.
  pass->RemoveObserver(&ends);
}
