// Descriptions that fail in either reader through their fonts, and in the
// file front end's reader through its own steps: null, one line naming the
// file and the reason, and the caller's object alive.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationstack.h"
#include "graphics/grpelement.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "import/grpfile3d.h"
#include "import/grpmodel.h"
#include "scenexml/aicontroller.h"
#include "scenexml/ailogic.h"
#include "scenexml/aioverlay.h"
#include "scenexml/grpfile3dxml.h"
#include "scenexml/grpmodelxml.h"
#include "tests/scenexml/behaviourrig.h"
#include "tests/scenexml/scenefolder.h"
#include "tests/support/logcapture.h"

namespace
{
// Loads file into object through the model front end (model) or the file
// front end; kept: the front end's object after the load.
GRPOBJECT* LoadThrough(bool model, GRPOBJECT& object, const std::string& file, GRPOBJECT** kept = nullptr)
{
  GRPSTRING path(file.c_str());
  GRPOBJECT* result = nullptr;
  if (model)
  {
    GRPMODEL front;
    front.SetObject(&object);
    result = front.Load(path.Get(), -1);
    if (kept)
      *kept = front.GetObject();
  }
  else
  {
    GRPFILE3D front;
    front.SetObject(&object);
    result = front.Load(path.Get());
    if (kept)
      *kept = front.GetObject();
  }
  return result;
}

// Text as UTF-16 (little-endian unless big), after a byte-order mark when bom.
std::string Utf16(const std::string& text, bool big, bool bom)
{
  std::string bytes = bom ? (big ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (char c : text)
    bytes += big ? std::string(1, '\0') + c : std::string(1, c) + '\0';
  return bytes;
}
} // namespace

TEST(GrpFile3dXml, MalformedDescriptionsFailWithOneLine)
{
  struct ROW
  {
    bool model; // through GRPMODEL, else GRPFILE3D
    const char* name;
    std::string text; // "-" writes no file
    bool loads;
    const char* source;
    const char* message;
  } const rows[] = {
    {true, "nofile", "<s><config><font name='f'/></config></s>", false, "GRPMODELXML::Load",
     "\"nofile.xml\": a font without name or file"},
    {false, "noname", "<s><config><font file='arial.ttf'/></config></s>", false, "GRPFILE3DXML::Load",
     "\"noname.xml\": a font without name or file"},
    {true, "nofont", "<s><config><font name='f' file='none.ttf'/></config></s>", false, "GRPMODELXML::Load",
     "\"nofont.xml\": a font that does not load"},
    {false, "missing", "-", false, "GRPFILE3DXML::Load", "\"missing.xml\": cannot be opened"},
    {false, "empty", "", false, "GRPFILE3DXML::Load", "\"empty.xml\": empty"},
    {false, "unclosed", "<scene><texts>", false, "GRPFILE3DXML::Load", "\"unclosed.xml\": not well-formed XML"},
    {false, "nolayer", "<s><layers><layer file='a.obj' id='a'/><layer file='none.obj' id='b'/></layers></s>",
     false, "GRPFILE3DXML::LoadLayers", "    Error loading layer[1]: none.obj"},
    // A description naming itself stops at the nesting limit, said once
    // (the model reader's layer is the file front end's description).
    {false, "self", "<s><layers><layer file='self.xml' id='a'/></layers></s>", false, "GRPFILE3DXML::Load",
     "\"self.xml\": descriptions nested deeper than 8 (a layer naming its own description?)"},
    {true, "selfmodel", "<scene><layers><layer file=\"selfmodel.xml\" id=\"a\"/></layers></scene>", false,
     "GRPFILE3DXML::Load", "\"selfmodel.xml\": descriptions nested deeper than 8 (a layer naming its own description?)"},
    // Saved as UTF-16, with or without a byte-order mark.
    {true, "utf16", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><scene/>", false, true), false,
     "GRPMODELXML::Load", "\"utf16.xml\": UTF-16 text: a description is read as bytes (save it as UTF-8)"},
    {false, "utf16be", Utf16("<scene><layers/></scene>", true, false), false, "GRPFILE3DXML::Load",
     "\"utf16be.xml\": UTF-16 text: a description is read as bytes (save it as UTF-8)"},
    // Descriptions that load with one line naming the record.
    {true, "undefined", "<scene><states default=\"a\"><state id=\"a\"/><state id=\"b\"/><state id=\"c\"/></states>"
     "</scene>", true, "GRPMODELXML::Load",
     "\"undefined.xml\": state \"b\" is not defined, so its id is 0, which state \"a\" has: left out"},
    {false, "nodefault", "<scene><definitions><d name=\"idle\" value=\"1\"/><d name=\"run\" value=\"7\"/>"
     "</definitions><states default=\"run\"><state id=\"idle\"/></states></scene>", true, "GRPFILE3DXML::Load",
     "\"nodefault.xml\": the default state \"run\" is none of the states"},
    {true, "nodefaultmodel", "<scene><definitions><d name=\"idle\" value=\"1\"/></definitions>"
     "<states><state id=\"idle\"/></states></scene>", true, "GRPMODELXML::Load",
     "\"nodefaultmodel.xml\": the states name no default state"},
    {true, "twolayers", "<scene><layers><layer file=\"a.obj\" id=\"x\"/></layers><layers><layer file=\"b.obj\""
     " id=\"y\"/></layers></scene>", true, "GRPMODELXML::Load",
     "\"twolayers.xml\": a second \"layers\" section is not read"},
    {false, "twostates", "<scene><states/><head/><states><state id=\"x\"/></states></scene>", true,
     "GRPFILE3DXML::Load", "\"twostates.xml\": a second \"states\" section is not read"},
    // Rows that load: the gui section is not read; a pass type nobody made.
    {false, "gui", "<s><gui><scores><score id='p'><text name='a'/><text name='b'/></score></scores></gui></s>", true,
     "", ""},
    {false, "passes", "<s><passes><p name='x' type='loader'/><p name='main' type='main'/></passes></s>", true, "",
     ""},
  };
  GRPMODELXML::Register();
  GRPFILE3DXML::Register();
  for (const ROW& row : rows)
  {
    SCENEFOLDER folder;
    const std::string file = row.name + std::string(".xml");
    if (row.text != "-")
      folder.Write(file, row.text);
    LOGCAPTURE log;
    GRPOBJECT object;
    GRPOBJECT* kept = nullptr;
    GRPOBJECT* result = LoadThrough(row.model, object, file, &kept);
    EXPECT_EQ(result != nullptr, row.loads) << row.name;
    EXPECT_EQ(kept, &object) << row.name;
    EXPECT_TRUE(!*row.message || log.Has(row.message, row.source)) << row.name;
    // One line of the scene readers says why a description does not load
    // (the front end and the parser may add their own).
    size_t lines = 0;
    for (const LOGCAPTURE::LINE& line : log.GetLines())
      lines += line.source.rfind("GRPMODELXML::", 0) == 0 || line.source.rfind("GRPFILE3DXML::", 0) == 0;
    EXPECT_TRUE(row.loads || lines == 1) << row.name << ": " << lines << " lines";
    EXPECT_EQ(object.GetPasses()->size, 0u) << row.name;
  }
  GRPMODEL::RegisterReader("xml", nullptr);
  GRPFILE3D::RegisterReader("xml", nullptr);
}

// An element record with priority and visibility: the file front end's
// reader applies both, the model front end's only the priority.
TEST(GrpFile3dXml, ADescriptionAbove4GiBIsOverTheLimit)
{
  GRPFILE3DXML::Register();
  SCENEFOLDER folder;
  const std::string text = "<s></s>";
  folder.Write("sparse.xml", text);
  std::filesystem::resize_file(folder.GetResources() / "graphics" / "sparse.xml", (4ull << 30) + text.size());
  LOGCAPTURE log;
  GRPOBJECT object;
  GRPFILE3D front;
  front.SetObject(&object);
  EXPECT_EQ(front.Load(u"sparse.xml"), nullptr);
  EXPECT_TRUE(log.Has("\"sparse.xml\": larger than the limit", "GRPFILE3DXML::Load"));
}

TEST(GrpFile3dXml, PriorityAndVisibilityStayApart)
{
  GRPMODELXML::Register();
  GRPFILE3DXML::Register();
  for (bool model : {true, false})
  {
    SCENEFOLDER folder;
    folder.Write("pair.xml", "<s><elements><element name=\"Box\" priority=\"5\" visibility=\"false\"/></elements></s>");
    GRPOBJECT object;
    GRPELEMENT* box = object.CreateElement();
    box->GetNode()->SetName(u"Box");
    GRPOBJECT* result = nullptr;
    if (model)
    {
      GRPMODEL front;
      front.SetObject(&object);
      result = front.Load(u"pair.xml", -1);
    }
    else
    {
      GRPFILE3D front;
      front.SetObject(&object);
      result = front.Load(u"pair.xml");
    }
    ASSERT_EQ(result, &object) << model;
    EXPECT_EQ(box->GetPriority(), 5) << model;
    EXPECT_FLOAT_EQ(box->GetVisibility(), model ? 1.0f : 0.0f) << model;
  }
  GRPMODEL::RegisterReader("xml", nullptr);
  GRPFILE3D::RegisterReader("xml", nullptr);
}

namespace
{
// An object whose animation control runs on a clock the test moves, with
// takes of one second (one playing layer, played once) under keys.
struct CLOCKEDOBJECT
{
  explicit CLOCKEDOBJECT(const std::vector<uint32_t>& keys)
  {
    control = new GRPANIMATION::CONTROL();
    clock = new HANDTIMER();
    control->SetTimer(clock);
    object.SetAnimationControl(control);
    for (uint32_t key : keys)
    {
      GRPANIMATION::STACK* stack = new GRPANIMATION::STACK();
      GRPANIMATION::LAYER* layer = new GRPANIMATION::LAYER();
      stack->AddLayer(layer);
      stack->SetLocalStop(GRPANIMATION::TICKS_PER_SECOND);
      stack->SetLoopMode(GRPANIMATION::LOOP_ONCE);
      layer->Play();
      control->AddStack(stack, key);
    }
  }
  // One frame: the clock moves, the stacks advance, the logic steps.
  void Step(double seconds)
  {
    clock->now += (uint64_t)(seconds * 1e6);
    control->Update();
    if (AI::LOGIC* logic = dynamic_cast<AI::LOGIC*>(object.GetLogic()))
      logic->Update(nullptr);
  }

  GRPOBJECT object;
  GRPANIMATION::CONTROL* control;
  HANDTIMER* clock; // owned by the control
};
} // namespace

// Behaviour of descriptions loaded through either reader into an object
// with one-second takes, the logic stepped every 0.25 s: descriptions whose
// layer is a description keep their own state and overlay (one logic, the
// inner description's behaviour left out with a line), a state queued
// behind an animation accepting "finished" follows when it ends, and a
// state playing an animation without stack holds while an overlay plays
// out.
TEST(GrpFile3dXml, BehaviourThroughEitherReader)
{
  const char* inner = "<scene/>";
  const char* innerStates = "<scene><definitions><d name=\"run\" value=\"3\"/></definitions><states default=\"run\">"
                            "<state id=\"run\"/></states><overlays><o id=\"run\" status=\"playing\"/></overlays></scene>";
  struct ROW
  {
    const char* name;
    const char* text;
    std::vector<uint32_t> stacks;
    uint32_t pushed;  // pushed after the first step (0: none)
    int steps;        // of 0.25 s
    uint32_t state;   // current after them
    size_t states;    // the controller's
    uint32_t overlay; // an overlay the controller holds
    int status;       // its status then
    const char* line; // a line of the load ("" none)
  } const rows[] = {
      {"f0-nested", "<scene><layers><layer file=\"f0-inner.xml\" id=\"x\"/></layers><overlays><o id=\"x\"/></overlays>"
       "</scene>", {0}, 0, 0, 0, 0, 0, 0, ""},
      {"f0-nested-states", "<scene><definitions><d name=\"two\" value=\"2\"/></definitions><layers><layer "
       "file=\"f0-inner.xml\" id=\"two\"/></layers><states default=\"two\"><state id=\"two\"/></states></scene>",
       {2}, 0, 0, 2, 1, 0, -1, ""},
      // The layer's own states, default and overlay are left out.
      {"nested-behaviour", "<scene><definitions><d name=\"idle\" value=\"1\"/></definitions><layers><layer "
       "file=\"inner-states.xml\" id=\"idle\"/></layers><states default=\"idle\"><state id=\"idle\"/></states>"
       "<overlays><o id=\"idle\" status=\"stopped\"/></overlays></scene>", {1, 3}, 0, 2, 1, 1, 1, 3,
       "\"inner-states.xml\": its behaviour is left out: it is a layer of another description"},
      {"f2-accept-finished", "<scene><definitions><d name=\"idle\" value=\"1\"/><d name=\"jump\" value=\"2\"/>"
       "<d name=\"walk\" value=\"5\"/><d name=\"run\" value=\"7\"/></definitions><states default=\"idle\">"
       "<state id=\"idle\"><track><a id=\"walk\" loops=\"1\" accept=\"finished\"/></track><transitions>"
       "<transition id=\"jump\"/></transitions></state><state id=\"jump\"><track><a id=\"run\" loops=\"1\""
       " accept=\"always\"/></track><transitions><transition id=\"idle\"/></transitions></state></states></scene>",
       {5, 7}, 2, 6, 2, 2, 0, -1, ""},
      // Not before its animation ends.
      {"f2-early", nullptr, {5, 7}, 2, 3, 1, 2, 0, -1, ""},
      {"f8-ghost-animation", "<scene><definitions><d name=\"idle\" value=\"1\"/><d name=\"ghost\" value=\"9\"/>"
       "<d name=\"ov\" value=\"7\"/></definitions><states default=\"idle\"><state id=\"idle\"><track><a id=\"ghost\""
       " accept=\"always\"/></track></state></states><overlays><o id=\"ov\" status=\"playing\"/></overlays></scene>",
       {7}, 0, 6, 1, 1, 7, 7, "\"f8-ghost-animation.xml\": state \"idle\": animation \"ghost\" has no stack"},
  };
  GRPMODELXML::Register();
  GRPFILE3DXML::Register();
  const char* text = nullptr;
  for (const ROW& row : rows)
  {
    text = row.text ? row.text : text;
    for (bool model : {true, false})
    {
      SCOPED_TRACE(std::string(row.name) + (model ? " GRPMODELXML" : " GRPFILE3DXML"));
      SCENEFOLDER folder;
      folder.Write("f0-inner.xml", inner);
      folder.Write("inner-states.xml", innerStates);
      const std::string file = std::string(row.text ? row.name : "f2-accept-finished") + ".xml";
      folder.Write(file, text);
      CLOCKEDOBJECT rig(row.stacks);
      LOGCAPTURE log;
      ASSERT_EQ(LoadThrough(model, rig.object, file), &rig.object);
      AI::LOGIC* logic = dynamic_cast<AI::LOGIC*>(rig.object.GetLogic());
      ASSERT_NE(logic, nullptr);
      ASSERT_EQ(logic->GetControllers()->size, 1u);
      AI::CONTROLLER* controller = logic->GetControllers()->data[0];
      for (int i = 0; i < row.steps; i++)
      {
        rig.Step(0.25);
        if (i == 0 && row.pushed)
          logic->PushState(row.pushed);
      }
      EXPECT_EQ(controller->GetCurrentStateId(), row.state);
      EXPECT_EQ(controller->GetStates()->GetSize(), row.states);
      if (row.status >= 0)
      {
        ASSERT_EQ(controller->GetOverlays()->GetSize(), 1u);
        AI::OVERLAY* overlay = controller->GetOverlays()->Get(row.overlay, nullptr);
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->GetStatus(), row.status);
      }
      else
        EXPECT_EQ(controller->GetOverlays()->GetSize(), 0u);
      EXPECT_TRUE(!*row.line || log.Has(row.line)) << row.line;
    }
  }
  GRPMODEL::RegisterReader("xml", nullptr);
  GRPFILE3D::RegisterReader("xml", nullptr);
}
