// Descriptions that fail in either reader through their fonts, and in the
// file front end's reader through its own steps: null, one line naming the
// file and the reason, and the caller's object alive.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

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
  const int BOTH = 2;
  struct ROW
  {
    int model; // through GRPMODEL (true), GRPFILE3D (false) or each (BOTH)
    const char* name;
    std::string text; // "-" writes no file (the data folder's description of that name is used)
    bool loads;
    const char* source; // "" with a message: the loading reader's "::Load"
    const char* message;
    std::vector<std::string> more = {}; // further lines of that source
    int lines = -1;                      // lines of the scene readers when it loads (-1 not counted)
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
    // Blanks or line breaks before the first element.
    {BOTH, "l-utf16-no-mark-blank-first", "-", false, "",
     "\"l-utf16-no-mark-blank-first.xml\": UTF-16 text: a description is read as bytes (save it as UTF-8)"},
    {BOTH, "utf16blanks", Utf16("\r\n \t<scene/>", true, false), false, "",
     "\"utf16blanks.xml\": UTF-16 text: a description is read as bytes (save it as UTF-8)"},
    // A chain of descriptions longer than the limit, and two naming each
    // other: one line, from the load past the limit (the model reader's
    // layers are the file front end's descriptions).
    {BOTH, "c1", "-", false, "GRPFILE3DXML::Load", "\"c9.xml\": descriptions nested deeper than 8"},
    {BOTH, "n-cycA", "-", false, "GRPFILE3DXML::Load",
     "\"n-cycA.xml\": descriptions nested deeper than 8 (a layer naming its own description?)"},
    {BOTH, "d1", "<scene><layers><layer file=\"d2.xml\" id=\"x\"/></layers><states/></scene>", false,
     "GRPFILE3DXML::Load", "\"d3.xml\": descriptions nested deeper than 8 (a layer naming its own description?)"},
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
    // An element that is not a section; repeated state and overlay ids.
    {BOTH, "l-misspelt-sections", "-", true, "", "\"l-misspelt-sections.xml\": \"state\" is not a section: not read",
     {"\"l-misspelt-sections.xml\": \"overlay\" is not a section: not read"}, 2},
    {BOTH, "misspelt", "<scene>\n <Layers/><!-- notes --><layer file=\"a.obj\" id=\"x\"/>text<states/><Layers/></scene>",
     true, "", "\"misspelt.xml\": \"Layers\" is not a section: not read",
     {"\"misspelt.xml\": \"layer\" is not a section: not read"}, 2},
    {BOTH, "l-repeated-ids", "-", true, "", "\"l-repeated-ids.xml\": state \"sA\" is given again: left out",
     {"\"l-repeated-ids.xml\": overlay \"k7\" is given again: its settings replace the first's, its requirements "
      "and attachments are added",
      // No layer: nothing has a stack.
      "\"l-repeated-ids.xml\": state \"sA\": animation \"k5\" has no stack",
      "\"l-repeated-ids.xml\": overlay \"k7\" has no stack"}, 4},
    {BOTH, "sameids", "<scene><definitions><d name=\"sA\" value=\"1\"/><d name=\"sB\" value=\"1\"/><d name=\"k7\""
     " value=\"7\"/><d name=\"seven\" value=\"7\"/></definitions><states default=\"sA\"><state id=\"sA\"/><state "
     "id=\"sB\"/></states><overlays><o id=\"k7\"/><o id=\"seven\"/></overlays></scene>", true, "",
     "\"sameids.xml\": state \"sB\" has the id of state \"sA\": left out",
     {"\"sameids.xml\": overlay \"seven\" has the id of overlay \"k7\": its settings replace the first's, its "
      "requirements and attachments are added", "\"sameids.xml\": overlay \"k7\" has no stack"}, 3},
    // Numbers the readers change, beyond their limits or not finite: one
    // line each, naming the attribute and what is used instead.
    {BOTH, "trims", "<scene><definitions><d name='a' value='5'/></definitions><layers><layer file='a.obj' id='a' "
     "status='true' speed='nan' trim_start='99999999999' trim_end='-99999999999'/></layers></scene>", true, "",
     "\"trims.xml\": layer \"speed\" is \"nan\": 0 is used instead",
     {"\"trims.xml\": layer \"trim_start\" is \"99999999999\": 10000000 is used instead",
      "\"trims.xml\": layer \"trim_end\" is \"-99999999999\": -10000000 is used instead"}, 3},
    {BOTH, "numbers", "<scene><config><scale x='1e9' y='inf' z='2'/></config><passes><pass name='main' type='main' "
     "priority='99999999999'><set id='1' value='-4e10.5'/></pass></passes></scene>", true, "",
     "\"numbers.xml\": scale \"x\" is \"1e9\": 10000000 is used instead",
     {"\"numbers.xml\": scale \"y\" is \"inf\": 0 is used instead",
      "\"numbers.xml\": pass \"priority\" is \"99999999999\": 2147483647 is used instead",
      "\"numbers.xml\": set \"value\" is \"-4e10.5\": -10000000 is used instead"}, 4},
    // Rows that load: the gui section is not read; a pass type nobody made.
    {false, "gui", "<s><gui><scores><score id='p'><text name='a'/><text name='b'/></score></scores></gui></s>", true,
     "", ""},
    {false, "passes", "<s><passes><p name='x' type='loader'/><p name='main' type='main'/></passes></s>", true, "",
     ""},
  };
  GRPMODELXML::Register();
  GRPFILE3DXML::Register();
  for (const ROW& row : rows)
    for (bool model : {true, false})
    {
      if (row.model != BOTH && (row.model != 0) != model)
        continue;
      SCOPED_TRACE(std::string(row.name) + (model ? " GRPMODELXML" : " GRPFILE3DXML"));
      SCENEFOLDER folder;
      folder.CopyFixtures();
      // A chain naming back into itself.
      folder.Write("d2.xml", "<scene><layers><layer file=\"d3.xml\" id=\"x\"/></layers></scene>");
      folder.Write("d3.xml", "<scene><layers><layer file=\"d2.xml\" id=\"x\"/></layers><states/></scene>");
      const std::string file = row.name + std::string(".xml");
      if (row.text != "-")
        folder.Write(file, row.text);
      LOGCAPTURE log;
      GRPOBJECT object;
      GRPOBJECT* kept = nullptr;
      GRPOBJECT* result = LoadThrough(model, object, file, &kept);
      EXPECT_EQ(result != nullptr, row.loads);
      EXPECT_EQ(kept, &object);
      std::string source = *row.source ? row.source : (model ? "GRPMODELXML::Load" : "GRPFILE3DXML::Load");
      EXPECT_TRUE(!*row.message || log.Has(row.message, source)) << row.message;
      for (const std::string& more : row.more)
        EXPECT_TRUE(log.Has(more, source)) << more;
      // One line of the scene readers says why a description does not load
      // (the front end and the parser may add their own).
      int lines = 0;
      for (const LOGCAPTURE::LINE& line : log.GetLines())
        lines += line.source.rfind("GRPMODELXML::", 0) == 0 || line.source.rfind("GRPFILE3DXML::", 0) == 0;
      EXPECT_TRUE(row.loads || lines == 1) << lines << " lines";
      EXPECT_TRUE(!row.loads || row.lines < 0 || lines == row.lines) << lines << " lines";
      EXPECT_EQ(object.GetPasses()->size, 0u);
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

// A wide description: its names come in two blocks, the second far larger
// than the first and naming one of its names again, and as many overlays
// name them, one twice. Each overlay takes the id of its name (the first
// block's for the name given twice), in document order; the overlay given
// again is said once, as it is read, before the lines of the build.
TEST(GrpFile3dXml, WideOverlaysTakeTheIdsOfTheirNames)
{
  const int wide = 3000;
  std::string text = "<scene><definitions><d name=\"shared\" value=\"7\"/></definitions><strings><definitions>";
  for (int i = 0; i < wide; i++)
    text += "<d name=\"n" + std::to_string(i) + "\" value=\"" + std::to_string(100 + i) + "\"/>";
  text += "<d name=\"shared\" value=\"9\"/></definitions></strings><overlays>";
  for (int i = 0; i < wide; i++)
    text += "<o id=\"n" + std::to_string(i) + "\"/>" + (i == wide / 2 ? "<o id=\"shared\"/><o id=\"n5\"/>" : "");
  text += "</overlays></scene>";
  GRPFILE3DXML::Register();
  SCENEFOLDER folder;
  folder.Write("wide.xml", text);
  LOGCAPTURE log;
  GRPOBJECT object;
  ASSERT_EQ(LoadThrough(false, object, "wide.xml"), &object);
  AI::LOGIC* logic = dynamic_cast<AI::LOGIC*>(object.GetLogic());
  ASSERT_NE(logic, nullptr);
  ASSERT_EQ(logic->GetControllers()->size, 1u);
  KMAP<uint32_t, AI::OVERLAY*>* overlays = logic->GetControllers()->data[0]->GetOverlays();
  ASSERT_EQ(overlays->GetSize(), (uint32_t)wide + 1);
  for (uint32_t i = 0; i <= (uint32_t)wide; i++)
  {
    const uint32_t half = wide / 2;
    const uint32_t key = i <= half ? 100 + i : i == half + 1 ? 7 : 100 + i - 1;
    ASSERT_EQ(overlays->keys.data[i], key) << i;
    ASSERT_EQ(overlays->values.data[i]->GetStackKey(), key) << i;
  }
  std::vector<std::string> lines;
  for (const LOGCAPTURE::LINE& line : log.GetLines())
    if (line.source == "GRPFILE3DXML::Load")
      lines.push_back(line.message);
  ASSERT_EQ(lines.size(), (size_t)wide + 2);
  EXPECT_EQ(lines[0], "\"wide.xml\": overlay \"n5\" is given again: its settings replace the first's, its "
                      "requirements and attachments are added");
  EXPECT_EQ(lines[1], "\"wide.xml\": overlay \"n0\" has no stack");
  EXPECT_EQ(lines[wide / 2 + 2], "\"wide.xml\": overlay \"shared\" has no stack");
  EXPECT_EQ(lines.back(), "\"wide.xml\": overlay \"n" + std::to_string(wide - 1) + "\" has no stack");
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
    // Further overlays held, (id, status); and those that only the file
    // front end's reader makes (ids naming no stack).
    std::vector<std::pair<uint32_t, int>> more = {};
    std::vector<std::pair<uint32_t, int>> fileOnly = {};
    const char* animation = ""; // the current state's current animation ("" not checked)
    int entries = -1;           // times the current state was entered after the load (-1 not checked)
    int lines = -1;             // lines of the scene readers (-1 not counted)
    std::vector<uint32_t> playing = {}; // stacks started and running after the steps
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
      // Descriptions of the data folder ("-"). A track moves on to an
      // animation without stack and holds there: the state is not left.
      {"g2-ghost-after-an-animation", "-", {5, 7, 9}, 0, 16, 1, 1, 0, -1,
       "\"g2-ghost-after-an-animation.xml\": state \"sA\": animation \"ghost\" has no stack", {}, {}, "ghost", 0, 1},
      {"ghost-between", "<scene><definitions><d name=\"sA\" value=\"1\"/><d name=\"k5\" value=\"5\"/><d name=\"k7\""
       " value=\"7\"/><d name=\"ghost\" value=\"11\"/></definitions><states default=\"sA\"><state id=\"sA\"><track>"
       "<a id=\"k5\" loops=\"2\"/><a id=\"ghost\" loops=\"1\"/><a id=\"k7\" loops=\"1\"/></track></state></states>"
       "</scene>", {5, 7}, 0, 20, 1, 1, 0, -1, "\"ghost-between.xml\": state \"sA\": animation \"ghost\" has no stack",
       {}, {}, "ghost", 0, 1},
      // An overlay without stack is named once, however many name it; the
      // model front end's reader makes none for it, the other one that
      // every overlay step passes over.
      {"g3-ghost-overlay", "-", {5, 7, 9}, 0, 8, 1, 1, 7, 7, "\"g3-ghost-overlay.xml\": overlay \"ghost\" has no stack",
       {{9, 7}}, {{11, 2}}, "k5", -1, 1},
      {"g4-ghost-sub-animation", "-", {5, 7, 9}, 0, 2, 1, 1, 0, -1,
       "\"g4-ghost-sub-animation.xml\": state \"sA\": animation \"k5\": sub-animation \"ghost\" has no stack", {}, {},
       "k5", -1, 1},
      {"ghosts-elsewhere", "<scene><definitions><d name=\"sA\" value=\"1\"/><d name=\"k5\" value=\"5\"/>"
       "<d name=\"k7\" value=\"7\"/><d name=\"g1\" value=\"11\"/><d name=\"g2\" value=\"12\"/></definitions>"
       "<states default=\"sA\"><state id=\"sA\"><track><a id=\"k5\"/></track><track><a id=\"k7\"><sub id=\"k5\"/>"
       "<sub id=\"g2\"/></a></track></state></states><overlays><o id=\"g1\"/><o id=\"k7\" status=\"stopped\"/>"
       "</overlays></scene>", {5, 7}, 0, 2, 1, 1, 7, 3, "\"ghosts-elsewhere.xml\": overlay \"g1\" has no stack",
       {}, {{11, 0}}, "k5", -1, 2},
      // A sub-animation plays alongside its parent without stack whether
      // the parent is the first of a state entered or comes later in the
      // track (the first takes end at 1 s, then 2 s).
      {"h-ghost-with-sub-entered", "-", {5, 7, 9}, 2, 6, 2, 2, 0, -1,
       "\"h-ghost-with-sub-entered.xml\": state \"sB\": animation \"ghost\" has no stack", {}, {}, "ghost", -1, 1,
       {7}},
      {"h-ghost-with-sub-second", "-", {5, 7, 9}, 0, 8, 1, 1, 0, -1,
       "\"h-ghost-with-sub-second.xml\": state \"sA\": animation \"ghost\" has no stack", {}, {}, "ghost", -1, 1,
       {7}},
      {"ghost-with-sub-third", "<scene><definitions><d name=\"sA\" value=\"1\"/><d name=\"k5\" value=\"5\"/>"
       "<d name=\"k7\" value=\"7\"/><d name=\"k9\" value=\"9\"/><d name=\"ghost\" value=\"11\"/></definitions>"
       "<states default=\"sA\"><state id=\"sA\"><track><a id=\"k5\" loops=\"1\"/><a id=\"k9\" loops=\"1\"/>"
       "<a id=\"ghost\"><sub id=\"k7\"/></a></track></state></states></scene>", {5, 7, 9}, 0, 13, 1, 1, 0, -1,
       "\"ghost-with-sub-third.xml\": state \"sA\": animation \"ghost\" has no stack", {}, {}, "ghost", -1, 1, {7}},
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
      folder.CopyFixtures();
      if (std::string(text) != "-")
        folder.Write(file, text);
      CLOCKEDOBJECT rig(row.stacks);
      LOGCAPTURE log;
      ASSERT_EQ(LoadThrough(model, rig.object, file), &rig.object);
      AI::LOGIC* logic = dynamic_cast<AI::LOGIC*>(rig.object.GetLogic());
      ASSERT_NE(logic, nullptr);
      ASSERT_EQ(logic->GetControllers()->size, 1u);
      AI::CONTROLLER* controller = logic->GetControllers()->data[0];
      EVENTLOG events;
      events.Subscribe(logic);
      for (int i = 0; i < row.steps; i++)
      {
        rig.Step(0.25);
        if (i == 0 && row.pushed)
          logic->PushState(row.pushed);
      }
      EXPECT_EQ(controller->GetCurrentStateId(), row.state);
      EXPECT_EQ(controller->GetStates()->GetSize(), row.states);
      std::vector<std::pair<uint32_t, int>> held = row.more;
      if (row.status >= 0)
        held.insert(held.begin(), {row.overlay, row.status});
      if (!model)
        held.insert(held.end(), row.fileOnly.begin(), row.fileOnly.end());
      EXPECT_EQ(controller->GetOverlays()->GetSize(), held.size());
      for (const auto& expected : held)
      {
        AI::OVERLAY* overlay = controller->GetOverlays()->Get(expected.first, nullptr);
        ASSERT_NE(overlay, nullptr) << expected.first;
        EXPECT_EQ(overlay->GetStatus(), expected.second) << expected.first;
      }
      EXPECT_TRUE(!*row.line || log.Has(row.line)) << row.line;
      AI::STATE* state = controller->GetCurrentState();
      if (*row.animation)
      {
        ASSERT_NE(state, nullptr);
        ASSERT_NE(state->GetCurrentAnimation(), nullptr);
        EXPECT_EQ(*state->GetCurrentAnimation()->GetName(), GRPSTRING(row.animation));
      }
      if (row.entries >= 0)
      {
        int entered = 0;
        for (int event : events.From(state))
          entered += event == 10;
        EXPECT_EQ(entered, row.entries);
      }
      int lines = 0;
      for (const LOGCAPTURE::LINE& line : log.GetLines())
        lines += line.source.rfind("GRPMODELXML::", 0) == 0 || line.source.rfind("GRPFILE3DXML::", 0) == 0;
      EXPECT_TRUE(row.lines < 0 || lines == row.lines) << lines << " lines";
      for (uint32_t key : row.playing)
      {
        GRPANIMATION::STACK* stack = rig.control->GetStack(key);
        ASSERT_NE(stack, nullptr) << key;
        EXPECT_TRUE(stack->IsActive() && !stack->IsFinished() && stack->GetElapsed() > 0) << key;
      }
      events.Unsubscribe(logic);
    }
  }
  GRPMODEL::RegisterReader("xml", nullptr);
  GRPFILE3D::RegisterReader("xml", nullptr);
}
