#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "foundation/kreaderlimits.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationevent.h"
#include "geometry/grpanimationstack.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "import/grpfile3d.h"
#include "import/grploader.h"
#include "import/grpmodel.h"
#include "platform/grpsettings.h"
#include "scenexml/aianimation.h"
#include "scenexml/aiinterpolator.h"
#include "scenexml/aicontroller.h"
#include "scenexml/ailogic.h"
#include "scenexml/aioverlay.h"
#include "scenexml/aistate.h"
#include "scenexml/aitrack.h"
#include "scenexml/grpmodelxml.h"
#include "tests/scenexml/scenefolder.h"
#include "tests/support/logcapture.h"

namespace
{
// The model front end with the scene reader registered while it lives.
struct MODELFRONT
{
  MODELFRONT() { GRPMODELXML::Register(); }
  ~MODELFRONT() { GRPMODEL::RegisterReader("xml", nullptr); }
  GRPOBJECT* Load(const char* file) { return front.Load(GRPSTRING(file).Get(), 0); }
  GRPMODELXML* Reader() { return dynamic_cast<GRPMODELXML*>(front.GetReader()); }
  GRPMODEL front;
};

AI::CONTROLLER* FirstController(GRPOBJECT* object)
{
  AI::LOGIC* logic = dynamic_cast<AI::LOGIC*>(object->GetLogic());
  return logic && logic->GetControllers()->size ? logic->GetControllers()->data[0] : nullptr;
}

// File front end readers the tests register for "fbx" (a layer that records
// the scene reader's progress) and "xml" (a description read as a layer by
// the model reader, to nest descriptions).
GRPMODEL* running = nullptr;
std::vector<float> seen;
class PROGRESSLAYER : public GRPFILE3D
{
public:
  GRPOBJECT* Load(const char16_t*) override
  {
    seen.push_back(running->GetReader()->GetProgress());
    NotifyObservers(GRPSUBJECT_EVENT_LOADPROGRESS, this);
    return target;
  }
};
class NESTEDLAYER : public GRPFILE3D
{
public:
  GRPOBJECT* Load(const char16_t* file) override
  {
    GRPMODELXML inner;
    inner.SetObject(target);
    return inner.Load(file, -1);
  }
};
// The senders of the progress events a subject relays.
class PROGRESSLOG : public GRPOBSERVER
{
public:
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    if (event == GRPSUBJECT_EVENT_LOADPROGRESS)
      senders.push_back(subject);
    return true;
  }
  std::vector<GRPSUBJECT*> senders;
};

// A logic that says when it goes.
class MARKEDLOGIC : public AI::LOGIC
{
public:
  explicit MARKEDLOGIC(bool& gone) : gone(gone) {}
  ~MARKEDLOGIC() override { gone = true; }
  bool& gone;
};

GRPFILE3D* MakeProgressLayer()
{
  return new PROGRESSLAYER();
}
GRPFILE3D* MakeNestedLayer()
{
  return new NESTEDLAYER();
}

// Two OBJ layers over stacks the object already has (OBJ has no animation),
// with milestones, behaviour and scene properties.
const char* const BUILT = R"(<scene>
 <config><light name="key" multiplier="2" constantattenuattion="0.5"/><scale x="2" z="3"/></config>
 <definitions><d name="walk" value="5"/><d name="run" value="7"/><d name="idle" value="1"/><d name="ghost" value="9"/></definitions>
 <layers order="REVERSED">
  <layer file="a.obj" id="walk" status="true" speed="2" loop="repeat" trim_start="3" flags="Geometry Materials"/>
  <layer file="b.obj" id="run" trim_end="10"/>
 </layers>
 <states default="idle">
  <state id="idle"><track><a id="walk" accept="always"/><a id="ghost"/><a id="undefined"/></track></state>
 </states>
 <milestones><m id="walk"><e name="run" active="true" start="2" end="4" passes="1" type="notify"/></m></milestones>
 <overlays><o id="run" status="stopped"/><o id="run" start="-5" end="1000" status="playing"/><o id="ghost"/><o id="walk"/></overlays>
 <elements><element name="Box" priority="4" material="red"/><element name="Nowhere" priority="1"/></elements>
 <gui>
  <scores><score id="points"><text name="Box"/><text name="Nowhere"/></score></scores>
  <progressives><progress id="bar"><layer id="walk"/><type id="absolute"/><limit maximun="10"/></progress>
   <progress id="none"><layer id="ghost"/></progress></progressives>
 </gui>
 <materials><material name="sky"><slot id="environment">
  <face id="front" file="f.png"/><face id="back" file="b.png"/><face id="left" file="l.png"/>
  <face id="right" file="r.png"/><face id="top" file="t.png"/><face id="bottom" file="d.png"/></slot></material></materials>
</scene>)";
} // namespace

TEST(GrpModelXml, BuildsTheTargetFromTheDescription)
{
  SCENEFOLDER folder;
  folder.Write("built.xml", BUILT);
  GRPOBJECT* object = new GRPOBJECT();
  GRPANIMATION::STACK* walk = SCENEFOLDER::AddStack(object, 5);
  GRPANIMATION::STACK* run = SCENEFOLDER::AddStack(object, 7);
  GRPLIGHT* light = object->CreateLight();
  light->SetName(u"Model::key");
  light->SetMultiplier(1.5f);
  light->SetConstantAttenuation(1.0f);
  GRPELEMENT* box = object->CreateElement();
  box->GetNode()->SetName(u"Box");
  // The frames of the stacks' ranges before the build, which later moves them.
  int64_t walkStop = walk->FramesToTicks(walk->TicksToFrames(walk->GetStop()));
  int64_t walkTicks = walk->GetStop();
  MODELFRONT model;
  model.front.SetObject(object);
  ASSERT_EQ(model.Load("built.xml"), object);

  // Both layers' triangles arrived beside the element the object had.
  EXPECT_EQ(object->GetElements()->size, 3u);
  EXPECT_FLOAT_EQ(walk->GetSpeed(), 2.0f);
  EXPECT_EQ(walk->GetLoopMode(), 1);
  EXPECT_TRUE(walk->IsActive());
  EXPECT_EQ(walk->GetState(), 3);
  EXPECT_EQ(walk->GetLocalStart(), walk->FramesToTicks(3));
  EXPECT_EQ(walk->GetLocalStop(), walkStop);
  ASSERT_EQ(walk->GetEvents()->size, 1u);
  GRPANIMATION::EVENT* event = walk->GetEvents()->data[0];
  EXPECT_EQ(event->GetID(), 7);
  EXPECT_EQ(event->GetType(), 7);
  EXPECT_FALSE(event->IsDisabled());
  EXPECT_EQ(event->GetHitCount(), 1);
  EXPECT_FLOAT_EQ(event->GetEndFrame(), 4.0f);
  EXPECT_FALSE(run->IsActive());
  EXPECT_EQ(run->GetLocalStart(), 0);
  EXPECT_EQ(run->GetLocalStop(), run->FramesToTicks(10));

  EXPECT_FLOAT_EQ(light->GetMultiplier(), 3.0f);
  EXPECT_FLOAT_EQ(light->GetConstantAttenuation(), 1.5f);
  GRPVECTOR* scale = object->GetRootNode()->GetScale();
  EXPECT_FLOAT_EQ(scale->x, 2.0f);
  EXPECT_FLOAT_EQ(scale->y, 1.0f);
  EXPECT_FLOAT_EQ(scale->z, 3.0f);
  // Only the first property an element record gives.
  EXPECT_EQ(box->GetPriority(), 4);
  EXPECT_EQ(box->GetNode()->GetMaterial(), nullptr);

  AI::CONTROLLER* controller = FirstController(object);
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->GetCurrentStateId(), 1u);
  KVECTOR<AI::ANIMATION*>* animations = controller->FindState(1)->GetTracks()->data[0]->GetAnimations();
  EXPECT_EQ(animations->data[0]->GetStackKey(), 5u);
  EXPECT_EQ(animations->data[1]->GetStackKey(), AI::NO_STACK);
  EXPECT_EQ(animations->data[2]->GetStackKey(), AI::NO_STACK); // undefined: key 0, no stack
  // An overlay only for a stack, its frames clamped to the stack's range
  // (start and stop as the stack holds them); a second record of an id
  // configures the same overlay again.
  ASSERT_EQ(controller->GetOverlays()->GetSize(), 2u);
  AI::OVERLAY* whole = controller->GetOverlays()->Get(5);
  EXPECT_EQ(whole->start, 0);
  EXPECT_EQ(whole->end, (int)std::min<int64_t>(walkTicks, INT32_MAX));
  AI::OVERLAY* overlay = controller->GetOverlays()->Get(7);
  EXPECT_EQ(overlay->GetStatus(), 2);
  EXPECT_EQ(overlay->start, 0);
  EXPECT_EQ(overlay->end, 1000);
  EXPECT_EQ(model.Reader()->GetProgress(), 100.0f);
  // Counters: no score without both texts, a progress counter only for a stack.
  AI::LOGIC* logic = dynamic_cast<AI::LOGIC*>(object->GetLogic());
  ASSERT_EQ(logic->GetControllers()->size, 2u);
  AI::INTERPOLATOR* bar = dynamic_cast<AI::INTERPOLATOR*>(logic->GetControllers()->data[1]);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(*bar->GetName(), u"bar");
  EXPECT_EQ(bar->GetMode(), 1);
  EXPECT_FLOAT_EQ(bar->GetMaximum(), 10.0f);
  // A slot of six faces is passed over: the material has no texture layer.
  GRPMATERIAL* sky = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"sky");
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->GetLayerTextures()->size, 0u);
  delete object;
}

TEST(GrpModelXml, HeadOnlyGivesOneControllerAndReloadReplacesTheLogic)
{
  SCENEFOLDER folder;
  folder.Write("head.xml", "<scene><head><title>x</title></head></scene>");
  MODELFRONT model;
  GRPOBJECT* object = model.Load("head.xml");
  ASSERT_NE(object, nullptr);
  ASSERT_NE(FirstController(object), nullptr);
  FirstController(object)->PushState(4);
  // The second load fills the same object with a new logic (the old one is
  // deleted: the sanitizers would see it leak).
  ASSERT_EQ(model.Load("head.xml"), object);
  AI::LOGIC* logic = dynamic_cast<AI::LOGIC*>(object->GetLogic());
  ASSERT_EQ(logic->GetControllers()->size, 1u);
  EXPECT_EQ(FirstController(object)->GetStates()->GetSize(), 0u);
  EXPECT_EQ(FirstController(object)->GetPendingStates()->size, 0u);
  delete object;
}

// Malformed descriptions: null, one line naming the file and the reason,
// and the caller's object alive and untouched by the reader. A description
// that cannot be read keeps the object's logic; one that was read replaces
// it, also when its build fails.
TEST(GrpModelXml, MalformedDescriptionsFailWithOneLine)
{
  std::string deep;
  for (int i = 0; i < 300; i++)
    deep += "<a>";
  struct ROW
  {
    const char* name;
    std::string text; // "-" writes no file
    bool loads;
    const char* source;
    const char* message;
    bool keepsLogic;
  } const rows[] = {
      {"missing", "-", false, "GRPMODELXML::Load", "\"missing.xml\": cannot be opened", true},
      {"empty", "", false, "GRPMODELXML::Load", "\"empty.xml\": empty", true},
      {"unclosed", "<scene><layers>", false, "GRPMODELXML::Load", "\"unclosed.xml\": not well-formed XML", true},
      {"entity", "<scene a='&#1x;'/>", false, "GRPMODELXML::Load", "\"entity.xml\": not well-formed XML", true},
      {"deep", deep, false, "GRPMODELXML::Load", "\"deep.xml\": not well-formed XML", true},
      {"nofile", "<s><layers><layer id='a'/></layers></s>", false, "GRPMODELXML::Load",
       "\"nofile.xml\": a layer without \"file\" or \"id\"", true},
      {"noid", "<s><layers><layer file='a.obj'/></layers></s>", false, "GRPMODELXML::Load",
       "\"noid.xml\": a layer without \"file\" or \"id\"", true},
      {"nolayer", "<s><layers><layer file='a.obj' id='a'/><layer file='none.obj' id='b'/></layers></s>", false,
       "GRPMODELXML::LoadLayers", " -- Error loading layer[1]: none.obj", false},
      // A missing picture makes the library's placeholder texture.
      {"texture", "<s><materials><material name='m'><slot file='none.png'/></material></materials></s>", true, "",
       "", false},
      {"unknown", "<s><other/><layers><layer file='a.obj' id='a' loop='x' flags='Nothing'/></layers>"
                  "<states default='nobody'><x id='y' accept='maybe'/></states></s>", true, "", "", false},
      {"missingparts",
       "<s><config><light name='none' multiplier='2'/></config><elements><element name='none' shader='x'/>"
       "</elements><overlays><o id='a'><attach id='b'/></o><o id='b'><attach id='a'/></o></overlays>"
       "<states><s id='q'><track><a id='a' milestone='5'/></track></s></states></s>",
       true, "", "", false},
      {"limit", "<s><gui><scores><score><text name='a'/><limit maximun='3'/></score></scores></gui></s>", true, "",
       "", false},
      {"longtext", "<s><texts><text name='n' value='" + std::string(10000, 'x') + "'/></texts></s>", true, "", "",
       false},
  };
  for (const ROW& row : rows)
  {
    SCENEFOLDER folder;
    std::string file = std::string(row.name) + ".xml";
    if (row.text != "-")
      folder.Write(file, row.text);
    GRPOBJECT* object = new GRPOBJECT();
    bool replaced = false;
    object->SetLogic(new MARKEDLOGIC(replaced));
    MODELFRONT model;
    model.front.SetObject(object);
    LOGCAPTURE log;
    GRPOBJECT* result = model.Load(file.c_str());
    EXPECT_EQ(result != nullptr, row.loads) << row.name;
    EXPECT_EQ(model.front.GetObject(), object) << row.name;
    EXPECT_EQ(replaced, !row.keepsLogic) << row.name;
    EXPECT_NE(object->GetLogic(), nullptr) << row.name;
    EXPECT_TRUE(row.loads || log.Has(row.message, row.source)) << row.name;
    delete object;
  }
}

TEST(GrpModelXml, ProgressFollowsTheSoundSwitchAndTheLayers)
{
  SCENEFOLDER folder;
  folder.Write("audio.xml", "<s><audio/></s>");
  folder.Write("three.xml", "<s><layers><layer file='1.fbx' id='a'/><layer file='2.fbx' id='b'/>"
                            "<layer file='3.fbx' id='c'/></layers></s>");
  MODELFRONT model;
  ASSERT_NE(model.Load("audio.xml"), nullptr);
  EXPECT_FLOAT_EQ(model.Reader()->GetProgress(), 100.0f);
  // With sound on and nothing to load for sound, the sound share is done.
  GRPAPPLICATION_SOUNDENABLED = true;
  bool loaded = model.Load("audio.xml") != nullptr;
  float withSound = model.Reader()->GetProgress();
  GRPAPPLICATION_SOUNDENABLED = false;
  ASSERT_TRUE(loaded);
  EXPECT_FLOAT_EQ(withSound, 100.0f);

  GRPFILE3D::RegisterReader("fbx", MakeProgressLayer);
  running = &model.front;
  seen.clear();
  PROGRESSLOG log;
  log.Subscribe(&model.front);
  bool three = model.Load("three.xml") != nullptr;
  GRPFILE3D::RegisterReader("fbx", nullptr);
  ASSERT_TRUE(three);
  // The layers' progress reaches the front end's observers from the scene reader.
  EXPECT_EQ(log.senders, std::vector<GRPSUBJECT*>(3, model.front.GetReader()));
  log.Unsubscribe(&model.front);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[0], 100.0f / 3, 1e-3);
  EXPECT_NEAR(seen[1], 200.0f / 3, 1e-3);
  EXPECT_NEAR(seen[2], 100.0f, 1e-3);
  delete model.front.GetObject();
}

TEST(GrpModelXml, DescriptionsNamingThemselvesStopAtTheNestingLimit)
{
  SCENEFOLDER folder;
  folder.Write("self.xml", "<s><layers><layer file='self.xml' id='a'/></layers></s>");
  folder.Write("ping.xml", "<s><layers><layer file='pong.xml' id='a'/></layers></s>");
  folder.Write("pong.xml", "<s><layers><layer file='a.obj' id='a'/><layer file='ping.xml' id='b'/></layers></s>");
  GRPFILE3D::RegisterReader("xml", MakeNestedLayer);
  for (const char* file : {"self.xml", "ping.xml"})
  {
    GRPOBJECT* object = new GRPOBJECT();
    MODELFRONT model;
    model.front.SetObject(object);
    LOGCAPTURE log;
    EXPECT_EQ(model.Load(file), nullptr) << file;
    // The limit is said once, by the load past it; the enclosing ones say
    // nothing more.
    int lines = 0;
    for (const LOGCAPTURE::LINE& line : log.GetLines())
      lines += line.source.rfind("GRPMODELXML::", 0) == 0;
    EXPECT_EQ(lines, 1) << file;
    // One past the limit: the ninth load, self.xml or ping.xml.
    EXPECT_TRUE(log.Has("\"" + std::string(file) + "\": descriptions nested deeper than " +
                            std::to_string(KREADERLIMITS::SCENE_XML_MAX_NESTING) +
                            " (a layer naming its own description?)",
                        "GRPMODELXML::Load"))
        << file;
    delete object;
  }
  GRPFILE3D::RegisterReader("xml", nullptr);
}
