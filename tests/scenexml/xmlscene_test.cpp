/*
 * Checks how a scene description turns from XML text into records. One large description is parsed
 * and handed to ReadSections, which fills the scene's own tables (layers, elements, overlays,
 * counters, materials) and puts states and commands into the controller it was given beforehand.
 * The tests read both sides back and compare them with the text, so an edit of the description
 * shifts the expected numbers. A separate table feeds single words to the value conversions, and
 * the last test repeats the reading with several features of the reader switched off.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "foundation/rapidxml.h"
#include "graphics/grpobject.h"
#include "scenexml/aianimation.h"
#include "scenexml/aicommand.h"
#include "scenexml/aicontroller.h"
#include "scenexml/aistate.h"
#include "scenexml/aitrack.h"
#include "scenexml/xmlscene.h"

namespace
{
// Picks the conversion by a word so that one table can drive them all. The result is widened to
// double, which holds every 32-bit signed or unsigned value exactly. A word not tested for here,
// such as float, goes to DoubleOf.
double Form(const std::string& form, const char* text)
{
  GRPSTRING value(text);
  if (form == "bool")
    return XMLSCENE::BoolOf(value) ? 1 : 0;
  if (form == "int")
    return XMLSCENE::IntOf(value);
  if (form == "uint")
    return XMLSCENE::UIntOf(value);
  if (form == "percent")
    return XMLSCENE::PercentOf(value);
  return XMLSCENE::DoubleOf(value);
}

// A description that touches every field the section readers fill.
const char* const SECTIONS = R"(<scene>
 <head><title>Demo</title><author>me</author></head>
 <config>
  <light name="key" multiplier="2" constantattenuattion="0.5"/>
  <scale x="9"/><scale x="2" z="3"/>
 </config>
 <definitions>
  <d name="walk" value="5"/><d name="walk" value="6"/><d name="run" value="7"/>
  <d name="idle" value="1"/><d name="jump" value="2"/><d name="space" value="32"/>
 </definitions>
 <strings default="en">
  <language name="fr"><string id="hello" value="salut"/></language>
  <language name="en"><string id="hello" value="hi"/><string value="lost"/><string id="hello"/></language>
  <definitions><d name="late" value="44"/></definitions>
 </strings>
 <layers order="REVERSED">
  <layer file="a.obj" id="walk" status="true" speed="2" loop="pingpong" trim_start="3" flags="Geometry"/>
  <layer file="b.obj" id="3" status="yes" loop="bounce" flags="Lights All"/>
 </layers>
 <states default="idle" verbose="yes">
  <state id="idle">
   <group><track name="deep">
    <a id="walk" loops="2" milestone="1" accept="finished" onStart="rewind pause" onEnd="notify"><sub id="run"/><sub/></a>
    <a loops="3"/>
   </track></group>
   <animations name="first"><a id="run"/></animations>
   <transitions><transition id="jump"/><reject id="run"/><other id="walk"/><transition/></transitions>
  </state>
  <state id="idle"/>
  <state id="jump"/>
  <state/>
 </states>
 <milestones>
  <m id="walk"><e name="run" active="true" start="2" end="4" passes="1" type="notify"/><e type="Notify"/></m>
  <m id="jump"><e name="x"/></m>
 </milestones>
 <overlays>
  <o id="walk" loops="2" start="1" end="20" status="playing"><requires id="run"/><attach id="jump"/><attach id="run" status="paused"/><attach/></o>
  <o id="run" status="odd"/>
  <o id="jump"/>
 </overlays>
 <elements>
  <element name="Box" priority="4" visibility="0"/>
  <element name="Plane" shader="flat" material="red"/>
  <element priority="9"/>
 </elements>
 <gui>
  <scores><score id="points" variable="walk"><text name="t1"/><text name="t2"/><limit type="max" maximun="10"/><mode type="both" factor="odd"/></score></scores>
  <progressives><progress id="bar"><layer id="walk"/><type id="relative"/><sound name="tick"/></progress></progressives>
  <timers><timer id="clock" variable="x"><textbox id="t3"/><type id="relative" value="30"/></timer><timer id="other"><type id="Relative" direction="backwards"/></timer></timers>
 </gui>
 <commands>
  <layout><key name="enter" value="13"/></layout>
  <command id="space" type="pushstate" command="jump"/>
  <command id="enter" type="alterproperty"><p name="walk" value="int:5"/><p name="run" value="int"/><p name="jump" value="::float:1.5:"/><p name="idle" value="color:sky"/><p name="walk" value="odd:1"/></command>
  <command type="changeoverlay"><o name="walk" value="release"/><o name="run" value="9"/></command>
  <command type="bogus" command="jump"/>
 </commands>
 <materials>
  <material name="stone"><slot id="emisive" file="stone.png"/><slot id="environment">
   <face id="front" file="f.png"/><face id="back" file="b.png"/><face id="left" file="l.png"/>
   <face id="right" file="r.png"/><face id="top" file="t.png"/><face id="bottom" file="d.png"/></slot></material>
 </materials>
</scene>)";

// The scene read from SECTIONS into tables and a controller.
struct READSCENE
{
  READSCENE() : scene(nullptr, XMLSCENE::FORM(), "TEST")
  {
    controller.SetObject(&object);
    // Must come before ReadSections, because the states and commands of the description are stored
    // in the controller.
    scene.SetController(&controller);
    // The temporary GRPSTRING lives until the end of this statement, so its text stays valid
    // through both the parsing and the reading.
    ok = scene.ReadSections(document.Parse(GRPSTRING(SECTIONS).Get()));
  }
  // Members are destroyed from the bottom up: scene goes first, while the document, the controller
  // and the object still exist.
  GRPOBJECT object;
  AI::CONTROLLER controller;
  RAPIDXML document;
  XMLSCENE scene;
  // A constructor can't return the result, so it is kept here for the tests to assert before they
  // look at records.
  bool ok;
};
} // namespace

TEST(XmlScene, ValueFormsReadAsWritten)
{
  struct ROW
  {
    const char* form;
    const char* text;
    double expected;
  } const rows[] = {
      {"bool", "true", 1},      {"bool", "yes", 1},          {"bool", "si", 1},
      {"bool", "True", 0},      {"bool", "2", 1},            {"bool", "0", 0},
      {"bool", "", 0},          {"int", "12abc", 12},        {"int", " -7", -7},
      {"int", "x", 0},          {"int", "99999999999", 2147483647.0},
      {"int", "-99999999999", -2147483648.0},                 {"uint", "-1", 4294967295.0},
      {"uint", "42", 42},       {"uint", "99999999999", 4294967295.0},
      {"percent", "50%", 0.5},  {"percent", "5%0%", 0.5},    {"percent", "0.25", 0.25},
      {"float", "1e3", 1000},   {"float", "nan", 0},         {"float", "inf", 0},
      {"float", "1e30", 1e7},   {"float", "-2.5x", -2.5},
  };
  // Words are case-sensitive (true counts, True does not) and text after a number is ignored.
  // Integers stop at the limits of their type: 99999999999 gives 2147483647 as int and 4294967295
  // as uint. A percent sign may stand inside the number, so 5%0% reads like 50%, while 0.25
  // without a sign stays as it is. For floats, nan and inf become 0 and 1e30 is held at 1e7.
  for (const ROW& row : rows)
    EXPECT_NEAR(Form(row.form, row.text), row.expected, 1e-6) << row.form << " \"" << row.text << "\"";
}

TEST(XmlScene, ContentSectionsFillTheirRecords)
{
  READSCENE read;
  XMLSCENE& scene = read.scene;
  ASSERT_TRUE(read.ok);
  ASSERT_EQ(scene.head.size(), 2u);
  EXPECT_EQ(scene.head[0].first, u"title");
  EXPECT_EQ(scene.head[0].second, u"Demo");
  ASSERT_EQ(scene.lights.size(), 1u);
  // The given mask notes which attributes the light carried, so a value that was written can be
  // told from a default.
  EXPECT_EQ(scene.lights[0]->given, XMLSCENE::LIGHT_MULTIPLIER | XMLSCENE::LIGHT_CONSTANT);
  EXPECT_FLOAT_EQ(scene.lights[0]->constant, 0.5f);
  // A later scale replaces an earlier one, from (1, 1, 1).
  EXPECT_FLOAT_EQ(scene.scale[0], 2.0f);
  EXPECT_FLOAT_EQ(scene.scale[1], 1.0f);
  EXPECT_FLOAT_EQ(scene.scale[2], 3.0f);
  // The first definition wins; a number is a name like any other.
  EXPECT_EQ(scene.Lookup(u"walk"), 5u);
  // An unknown name looks up as 0. That is why the layer with id 3 ends up with id 0 below: 3 is
  // not among the definitions.
  EXPECT_EQ(scene.Lookup(u"3"), 0u);
  // Names also come from the key layout inside the commands (enter) and from definitions nested in
  // the strings (late).
  EXPECT_EQ(scene.Lookup(u"enter"), 13u);
  EXPECT_EQ(scene.Lookup(u"late"), 44u);
  // Only the default language; a string without id adds nothing.
  ASSERT_EQ(scene.languages.size(), 1u);
  // Both records have the id hello: repeats are kept at this stage, and a missing value reads as
  // empty text.
  ASSERT_EQ(scene.languages[0]->strings.size(), 2u);
  EXPECT_EQ(scene.languages[0]->strings[0].second, u"hi");
  EXPECT_TRUE(scene.languages[0]->strings[1].second.IsEmpty());

  // Two declared layers, and a third entry made by the milestone group for jump, which no layer
  // uses as its id.
  ASSERT_EQ(scene.layers.size(), 3u);
  XMLSCENE::LAYER* walk = scene.layers[0].second.get();
  EXPECT_EQ(walk->id, 5u);
  EXPECT_TRUE(walk->status);
  EXPECT_DOUBLE_EQ(walk->speed, 2.0);
  // The word pingpong gives 2; the other layer's bounce is not a known word and leaves 0.
  EXPECT_EQ(walk->loopMode, 2);
  EXPECT_EQ(walk->trimFlags, 1);
  EXPECT_EQ(walk->trimStart, 3);
  EXPECT_EQ(walk->loadFlags, 10);
  XMLSCENE::LAYER* other = scene.layers[1].second.get();
  EXPECT_EQ(other->id, 0u);
  EXPECT_FALSE(other->status); // only "true" activates
  EXPECT_EQ(other->loopMode, 0);
  // 1021 already contains the bits 8 and 64, so the whole is 1021. It lacks the bit 2 that
  // Geometry set for the first layer, where 10 is 8 + 2.
  EXPECT_EQ(other->loadFlags, 1021 | 8 | 64);
  // A milestone group of an undeclared layer leaves an empty entry.
  EXPECT_EQ(scene.layers[2].second, nullptr);
  ASSERT_EQ(walk->milestones.size(), 2u);
  XMLSCENE::MILESTONE* milestone = walk->milestones[0].get();
  EXPECT_EQ(milestone->id, 7u);
  EXPECT_TRUE(milestone->active);
  EXPECT_FLOAT_EQ(milestone->end, 4.0f);
  EXPECT_EQ(milestone->passes, 1);
  // The type word is case-sensitive: notify gives 7, while Notify on the next milestone gives 0.
  // That second milestone has no name but is kept.
  EXPECT_EQ(milestone->type, 7);
  EXPECT_EQ(walk->milestones[1]->type, 0);
  ASSERT_EQ(scene.layerOptions.size(), 1u);
  EXPECT_EQ(scene.layerOptions[0].second, u"REVERSED");

  ASSERT_EQ(scene.elements.size(), 3u);
  // Priority and visibility are kept apart.
  EXPECT_EQ(scene.elements[0]->mask, XMLSCENE::ELEMENT_PRIORITY | XMLSCENE::ELEMENT_VISIBILITY);
  EXPECT_EQ(scene.elements[0]->priority, 4);
  EXPECT_FALSE(scene.elements[0]->visible);
  EXPECT_EQ(scene.elements[1]->mask, XMLSCENE::ELEMENT_SHADER | XMLSCENE::ELEMENT_MATERIAL);
  // An element without a name still takes a record, but its priority of 9 leaves no bit in the
  // mask.
  EXPECT_EQ(scene.elements[2]->mask, 0);

  ASSERT_EQ(scene.materials.size(), 1u);
  ASSERT_EQ(scene.materials[0]->slots.size(), 2u);
  EXPECT_EQ(scene.materials[0]->slots[0]->type, 10);
  EXPECT_EQ(scene.materials[0]->slots[1]->type, 6);
  EXPECT_EQ(scene.materials[0]->slots[1]->faces.size(), 6u);

  // Records go with Clear, but for the layer options and counters.
  scene.Clear();
  EXPECT_TRUE(scene.layers.empty());
  // Clear empties the name table too, so walk falls back to 0. The pointers taken from the records
  // above must not be used from here on.
  EXPECT_EQ(scene.Lookup(u"walk"), 0u);
  EXPECT_EQ(scene.layerOptions.size(), 1u);
  EXPECT_EQ(scene.scores.size(), 1u);
}

TEST(XmlScene, BehaviourSectionsFillTheController)
{
  READSCENE read;
  ASSERT_TRUE(read.ok);
  AI::CONTROLLER& controller = read.controller;
  // State names go through the definitions as well: idle is 1 and jump is 2.
  EXPECT_EQ(controller.GetDefaultStateId(), 1u);
  EXPECT_TRUE(controller.IsVerbose());
  // The second "idle" is discarded; a state without id is skipped.
  ASSERT_EQ(controller.GetStates()->GetSize(), 2u);
  AI::STATE* idle = controller.FindState(1);
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(*idle->GetName(), u"idle");
  // "animations" first, then "track", however deep.
  ASSERT_EQ(idle->GetTracks()->size, 2u);
  EXPECT_EQ(idle->GetTracks()->data[0]->name, u"first");
  AI::TRACK* deep = idle->GetTracks()->data[1];
  EXPECT_EQ(deep->name, u"deep");
  // The second animation of the track has no id and is dropped, along with its loops of 3.
  ASSERT_EQ(deep->GetAnimations()->size, 1u);
  AI::ANIMATION* walk = deep->GetAnimations()->data[0];
  EXPECT_EQ(walk->GetStackKey(), 5u);
  EXPECT_EQ(walk->loops, 2);
  EXPECT_EQ(walk->milestone, 1);
  EXPECT_EQ(walk->accept, AI::ACCEPT_FINISHED);
  EXPECT_EQ(walk->onStart, AI::ACTION_PAUSE); // pause is tested before rewind
  EXPECT_EQ(walk->onEnd, AI::ACTION_NOTIFY);
  ASSERT_EQ(walk->GetSubAnimations()->size, 1u);
  AI::ANIMATION* sub = walk->GetSubAnimations()->data[0];
  EXPECT_EQ(sub->GetStackKey(), 7u);
  EXPECT_EQ(sub->loops, 1);
  // Defaults differ by level: a sub-animation without onStart rewinds, while the plain animation
  // of the first track has no start action.
  EXPECT_EQ(sub->onStart, AI::ACTION_REWIND);
  EXPECT_EQ(idle->GetTracks()->data[0]->GetAnimations()->data[0]->onStart, 0);
  EXPECT_TRUE(idle->Accepts(2));
  EXPECT_TRUE(idle->Rejects(7u));
  // Just jump counts: the transition without id and the unknown element name add nothing.
  EXPECT_EQ(idle->GetAccepted()->size, 1u);

  XMLSCENE& scene = read.scene;
  ASSERT_EQ(scene.overlays.size(), 3u);
  XMLSCENE::OVERLAY* overlay = scene.overlays[0].get();
  EXPECT_EQ(overlay->id, 5u);
  EXPECT_EQ(overlay->status, 2);
  EXPECT_EQ(overlay->start, 1);
  EXPECT_EQ(overlay->end, 20);
  EXPECT_EQ(overlay->requires, std::vector<uint32_t>({7}));
  // Ids and statuses are parallel lists. Jump gives no status and gets 7, run is paused and gets
  // 6, and the attach without id enters neither list.
  EXPECT_EQ(overlay->attachIds, std::vector<uint32_t>({2, 7}));
  EXPECT_EQ(overlay->attachStatuses, std::vector<uint32_t>({7, 6}));
  EXPECT_EQ(scene.overlays[1]->status, 7); // unknown word
  EXPECT_EQ(scene.overlays[2]->status, 0); // absent

  ASSERT_EQ(scene.scores.size(), 1u);
  XMLSCENE::GUISCORE* score = scene.scores[0].get();
  EXPECT_EQ(score->variable, 5u);
  EXPECT_EQ(score->texts.size(), 2u);
  EXPECT_EQ(score->limitType, 2);
  EXPECT_EQ(score->maximum, 10);
  EXPECT_EQ(score->multiplier, 0); // a present limit sets it
  EXPECT_EQ(score->modeType, 3);
  EXPECT_EQ(score->factor, 0); // an unknown word keeps the value
  EXPECT_FLOAT_EQ(score->speed, 0.0f);
  ASSERT_EQ(scene.progressives.size(), 1u);
  EXPECT_EQ(scene.progressives[0]->layer, 5u);
  EXPECT_EQ(scene.progressives[0]->type, 2);
  EXPECT_FLOAT_EQ(scene.progressives[0]->volume, 0.0f);
  ASSERT_EQ(scene.timers.size(), 2u);
  EXPECT_EQ(scene.timers[0]->type, 2);
  EXPECT_EQ(scene.timers[0]->value, 30);
  EXPECT_EQ(scene.timers[0]->textBox, u"t3");
  EXPECT_EQ(scene.timers[1]->type, 1);
  // The capital in Relative makes it an unknown word, so this timer has type 1 where the first has
  // 2; backwards is read as direction 2.
  EXPECT_EQ(scene.timers[1]->direction, 2);

  KMAP<uint32_t, AI::COMMAND*>* commands = controller.GetCommands();
  // The last two commands have no id, yet both stay in the map. The indices below follow the order
  // of the description.
  ASSERT_EQ(commands->GetSize(), 4u);
  AI::COMMAND* push = commands->values.data[0];
  EXPECT_EQ(push->key, 32u);
  EXPECT_EQ(push->name, u"space");
  EXPECT_EQ(push->type, AI::COMMAND_PUSHSTATE);
  EXPECT_EQ(push->target, 2u);
  AI::COMMAND* alter = commands->values.data[1];
  EXPECT_EQ(alter->key, 13u);
  // Five properties leave three values. The bare int has no value and the type odd is unknown, so
  // neither is stored and walk keeps its 5. Empty parts between colons are skipped, so
  // ::float:1.5: still gives 1.5.
  ASSERT_EQ(alter->values.GetSize(), 3u);
  EXPECT_EQ(alter->values.Get(5)->GetInt(), 5);
  EXPECT_FLOAT_EQ(alter->values.Get(2)->GetFloat(), 1.5f);
  EXPECT_EQ(alter->values.Get(1)->GetWideText(), u"sky");
  AI::COMMAND* change = commands->values.data[2];
  // The word release stands for status 5; anything else, like the 9 for run, is read as a number.
  EXPECT_EQ(change->overlayStatus.Get(5), 5u);
  EXPECT_EQ(change->overlayStatus.Get(7), 9u);
  // The unknown type bogus falls back to a state change, with jump (2) as its target.
  EXPECT_EQ(commands->values.data[3]->type, AI::COMMAND_CHANGESTATE);
  EXPECT_EQ(commands->values.data[3]->target, 2u);
}

TEST(XmlScene, OtherReadersFormSwitchesTheWords)
{
  XMLSCENE::FORM form;
  // These switches are on in the default form used by READSCENE, so the same description must now
  // give different records.
  form.gui = form.overlayFrames = form.releaseWord = form.commandNames = form.loopNone = false;
  GRPOBJECT object;
  AI::CONTROLLER controller;
  controller.SetObject(&object);
  XMLSCENE scene(nullptr, form, "TEST");
  scene.SetController(&controller);
  RAPIDXML document;
  ASSERT_TRUE(scene.ReadSections(document.Parse(GRPSTRING(SECTIONS).Get())));
  // With gui off the counters are not read, though the section is in the text and the reading
  // still succeeds.
  EXPECT_TRUE(scene.scores.empty());
  // The description says 1 and 20; without overlayFrames both stay 0.
  EXPECT_EQ(scene.overlays[0]->start, 0);
  EXPECT_EQ(scene.overlays[0]->end, 0);
  EXPECT_TRUE(controller.GetCommands()->values.data[0]->name.IsEmpty());
  // "release" is then no word: its uint value is 0.
  EXPECT_EQ(controller.GetCommands()->values.data[2]->overlayStatus.Get(5), 0u);
}
