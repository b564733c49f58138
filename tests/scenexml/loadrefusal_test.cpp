// Memory that runs out in scene description loads: every request of a load
// (operator new in both forms) refused in turn, through both readers. The
// load throws nothing and leaks nothing (LeakSanitizer at exit); it ends
// whole, or whole short of one part with one line naming it, or null with
// one line (the lines of enclosing layers and of the model front end aside).
#include <algorithm> // equal
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobject.h"
#include "graphics/grppass.h"
#include "import/grpfile3d.h"
#include "import/grpmodel.h"
#include "scenexml/aicontroller.h"
#include "scenexml/ailogic.h"
#include "scenexml/grpfile3dxml.h"
#include "scenexml/grpmodelxml.h"
#include "tests/scenexml/scenefolder.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusal.h"

namespace
{
// A description with a nested description and an OBJ layer.
const char* const NESTED =
    "<scene><definitions><d name=\"sA\" value=\"1\"/><d name=\"k5\" value=\"5\"/></definitions>"
    "<layers><layer file=\"inner.xml\" id=\"k5\"/><layer file=\"a.obj\" id=\"7\"/></layers>"
    "<states default=\"sA\"><state id=\"sA\"><track><a id=\"k5\"/></track></state></states>"
    "<overlays><o id=\"k5\" status=\"playing\"/></overlays></scene>";
const char* const INNER = "<scene><layers><layer file=\"b.obj\" id=\"3\"/></layers>"
                          "<overlays><o id=\"3\"/></overlays></scene>";
// A description with every section.
const char* const SECTIONS = R"(<scene>
 <head><title>Demo</title><author>me</author></head>
 <config><light name="key" multiplier="2" constantattenuattion="0.5"/><scale x="2" z="3"/></config>
 <definitions><d name="walk" value="5"/><d name="run" value="7"/><d name="idle" value="1"/><d name="jump" value="2"/>
  <d name="space" value="32"/></definitions>
 <strings default="en"><language name="en"><string id="hello" value="hi"/></language></strings>
 <layers order="REVERSED"><layer file="a.obj" id="walk" status="true" speed="2" loop="pingpong" trim_start="3"/>
  <layer file="b.obj" id="run"/></layers>
 <states default="idle"><state id="idle"><track name="deep"><a id="walk" loops="2" milestone="1" accept="finished">
  <sub id="run"/></a></track><transitions><transition id="jump"/></transitions></state><state id="jump"/></states>
 <milestones><m id="walk"><e name="run" active="true" start="2" end="4" passes="1" type="notify"/></m></milestones>
 <overlays><o id="walk" loops="2" start="1" end="20" status="playing"><attach id="run" status="paused"/></o>
  <o id="run"/></overlays>
 <elements><element name="Box" priority="4" material="red"/></elements>
 <texts><text name="Box" font="arial" value="hello"/></texts>
 <gui><scores><score id="points" variable="walk"><text name="Box"/></score></scores>
  <progressives><progress id="bar"><layer id="walk"/><type id="relative"/></progress></progressives>
  <timers><timer id="clock"><type id="relative" value="30"/></timer></timers></gui>
 <commands><command id="space" type="pushstate" command="jump"/>
  <command id="walk" type="alterproperty"><p name="run" value="int:5"/></command></commands>
 <materials><material name="sky"><slot id="environment"><face id="front" file="f.png"/><face id="back" file="b.png"/>
  <face id="left" file="l.png"/><face id="right" file="r.png"/><face id="top" file="t.png"/>
  <face id="bottom" file="d.png"/></slot></material></materials>
 <schemes/>
 <passes><p name="first" type="blending" priority="5"/><p name="second" type="stencil"/></passes>
</scene>)";
// A small one: states behind each other, overlays and a pass.
const char* const SMALL =
    "<scene><definitions><d name=\"idle\" value=\"1\"/><d name=\"jump\" value=\"2\"/><d name=\"walk\" value=\"5\"/>"
    "</definitions><layers><layer file=\"a.obj\" id=\"walk\"/></layers><states default=\"idle\"><state id=\"idle\">"
    "<track><a id=\"walk\" loops=\"1\" accept=\"finished\"/></track><transitions><transition id=\"jump\"/>"
    "</transitions></state><state id=\"jump\"/></states><overlays><o id=\"walk\" status=\"stopped\"/></overlays>"
    "<passes><p name=\"only\" type=\"depth\"/></passes></scene>";

// States of two tracks with sub-animations, overlays attached to each
// other, and sounds on an animation's frames.
const char* const STATED =
    "<scene><definitions><d name=\"idle\" value=\"1\"/><d name=\"run\" value=\"2\"/><d name=\"walk\" value=\"5\"/>"
    "<d name=\"turn\" value=\"6\"/></definitions><layers><layer file=\"a.obj\" id=\"walk\"/>"
    "<layer file=\"b.obj\" id=\"turn\"/></layers><states default=\"idle\"><state id=\"idle\"><track><a id=\"walk\">"
    "<sub id=\"turn\"/></a></track><track><a id=\"turn\" loops=\"2\"/></track><transitions>"
    "<transition id=\"run\"/></transitions></state><state id=\"run\"><track><a id=\"turn\"/></track></state>"
    "</states><overlays><o id=\"walk\" status=\"playing\"><attach id=\"turn\" status=\"paused\"/></o>"
    "<o id=\"turn\"/></overlays><audio><media><playlist name=\"effects\"><sample id=\"beep\" file=\"beep.wav\"/>"
    "</playlist></media><sounds><group id=\"walk\"><sound sample=\"beep\" frame=\"1\"/>"
    "<sound sample=\"beep\" frame=\"2\"/></group></sounds></audio></scene>";
// Descriptions three deep: the outer one holds the middle one, which holds
// the inner one and an OBJ layer.
const char* const DEEP = "<scene><definitions><d name=\"m\" value=\"4\"/></definitions><layers>"
                         "<layer file=\"middle.xml\" id=\"m\"/><layer file=\"b.obj\" id=\"9\"/></layers>"
                         "<overlays><o id=\"m\"/></overlays></scene>";
const char* const MIDDLE = "<scene><layers><layer file=\"inner.xml\" id=\"2\"/><layer file=\"a.obj\" id=\"8\"/>"
                           "</layers><states default=\"2\"><state id=\"2\"><track><a id=\"8\"/></track></state>"
                           "</states></scene>";
// Texts on elements, a score counting into one, and passes.
const char* const TEXTED =
    "<scene><definitions><d name=\"walk\" value=\"5\"/></definitions><layers><layer file=\"a.obj\" id=\"walk\"/>"
    "</layers><texts><text name=\"Box\" font=\"arial\" value=\"hello\"/><text name=\"Plane\" font=\"arial\""
    " value=\"world\"/></texts><gui><scores><score id=\"points\" variable=\"walk\"><text name=\"Box\"/></score>"
    "</scores></gui><passes><p name=\"first\" type=\"blending\" priority=\"5\"/><p name=\"second\" type=\"stencil\"/>"
    "<p name=\"third\" type=\"depth\"/></passes></scene>";

// What a user sees of a load: its parts, counted.
std::vector<size_t> Parts(GRPOBJECT* object)
{
  if (!object)
    return {};
  std::vector<size_t> parts = {object->GetNodes()->size, object->GetElements()->size,
                               object->GetTextElements()->size, object->GetLights()->size,
                               object->GetPasses()->size};
  AI::LOGIC* logic = dynamic_cast<AI::LOGIC*>(object->GetLogic());
  AI::CONTROLLER* controller = logic && logic->GetControllers()->size ? logic->GetControllers()->data[0] : nullptr;
  if (controller)
  {
    parts.push_back(controller->GetStates()->GetSize());
    parts.push_back(controller->GetOverlays()->GetSize());
    parts.push_back(controller->GetCommands()->GetSize());
  }
  return parts;
}

// Lines of a load but the trail an enclosing load leaves after a failed
// layer and the model front end's echo of a failure.
std::vector<std::string> Lines(const LOGCAPTURE& log)
{
  std::vector<std::string> out;
  for (const LOGCAPTURE::LINE& line : log.GetLines())
    if (line.source != "GRPMODEL::Load" && line.message.find("Error loading layer") == std::string::npos)
      out.push_back(line.source + ": " + line.message);
  return out;
}

struct LOADED
{
  std::vector<size_t> parts;
  bool loaded = false;
};

// A load through a front end that makes the object, its n-th request
// refused (n 0: none, the requests counted into asked); the object goes.
// With fresh, no material library is there before the load: the load's
// materials make it.
LOADED Load(bool model, const char16_t* file, uint64_t n, bool fresh, uint64_t* asked = nullptr)
{
  LOADED out;
  if (fresh)
    GRPMATERIALLIBRARY::DelInstance();
  GRPMODEL modelFront;
  GRPFILE3D fileFront;
  GRPOBJECT* object = nullptr;
  {
    REFUSAL refusal(n, REFUSAL::NEW);
    object = model ? modelFront.Load(file, -1) : fileFront.Load(file);
    if (asked)
      *asked = refusal.Asked();
  }
  out.loaded = object != nullptr;
  out.parts = Parts(object);
  if (object)
  {
    for (uint32_t i = 0; i < object->GetPasses()->size; i++)
      delete object->GetPasses()->data[i];
    object->GetPasses()->Resize(0);
  }
  delete object;
  return out;
}

// Each request of the loads of the descriptions refused in turn, through
// both readers.
void SweepDescriptions(std::initializer_list<const char16_t*> files, bool fresh = false)
{
  GRPMODELXML::Register();
  GRPFILE3DXML::Register();
  SCENEFOLDER folder;
  folder.Write("nested.xml", NESTED);
  folder.Write("inner.xml", INNER);
  folder.Write("sections.xml", SECTIONS);
  folder.Write("small.xml", SMALL);
  folder.Write("stated.xml", STATED);
  folder.Write("deep.xml", DEEP);
  folder.Write("middle.xml", MIDDLE);
  folder.Write("texted.xml", TEXTED);
  for (const char16_t* file : files)
    for (bool model : {true, false})
    {
      SCOPED_TRACE(GRPSTRING(file).ConvertToStdString() + (model ? " GRPMODELXML" : " GRPFILE3DXML"));
      LOADED whole;
      std::vector<std::string> wholeLines;
      {
        LOGCAPTURE log;
        whole = Load(model, file, 0, fresh);
        wholeLines = Lines(log);
      }
      ASSERT_TRUE(whole.loaded);
      uint64_t requests = 0;
      Load(model, file, 0, fresh, &requests);
      ASSERT_GT(requests, 50u);
      for (uint64_t n = 1; n <= requests; n++)
      {
        SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
        LOGCAPTURE log;
        LOADED loaded;
        bool thrown = false;
        try
        {
          loaded = Load(model, file, n, fresh);
        }
        catch (...)
        {
          thrown = true;
        }
        EXPECT_FALSE(thrown);
        std::vector<std::string> lines = Lines(log);
        if (loaded.loaded && loaded.parts == whole.parts && lines == wholeLines)
          continue;
        std::string said;
        for (const std::string& line : lines)
          said += line + "\n";
        // Whole short of a part with one line more than the whole load's,
        // or null with one line after the notes of the layers loaded.
        if (loaded.loaded)
          EXPECT_EQ(lines.size(), wholeLines.size() + 1) << said;
        else
          EXPECT_TRUE(!lines.empty() && lines.size() <= wholeLines.size() + 1 &&
                      std::equal(lines.begin(), lines.end() - 1, wholeLines.begin()))
            << said;
      }
    }
  GRPMODEL::RegisterReader("xml", nullptr);
  GRPFILE3D::RegisterReader("xml", nullptr);
}
} // namespace

TEST(LoadRefusal, EveryRequestOfThreeDescriptionsThroughBothReaders)
{
  SweepDescriptions({u"nested.xml", u"sections.xml", u"small.xml"});
}

// States, overlays and sounds; descriptions three deep; texts and passes.
TEST(LoadRefusal, EveryRequestOfThreeMoreDescriptionsThroughBothReaders)
{
  SweepDescriptions({u"stated.xml", u"deep.xml", u"texted.xml"});
}

// The description's materials make the material library: a refusal while
// it is made leaves no part of it.
TEST(LoadRefusal, EveryRequestOfADescriptionThatMakesTheMaterialLibrary)
{
  SweepDescriptions({u"sections.xml"}, true);
}
