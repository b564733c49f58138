// The behaviour sections: states, overlays, gui and commands.
#include <new> // std::bad_alloc

#include "foundation/kvar.h"
#include "foundation/knomemory.h"
#include "scenexml/aianimation.h"
#include "scenexml/aicommand.h"
#include "scenexml/aicontroller.h"
#include "scenexml/aistate.h"
#include "scenexml/aitrack.h"
#include "scenexml/xmlscene.h"

namespace
{
// Matched as whole words by Keyword. ReadTrack falls back to ACCEPT_NEVER, so a misspelt "accept"
// reads the same as "never".
const XMLSCENE::KEYWORD ACCEPTS[] = {{u"always", AI::ACCEPT_ALWAYS},
                                     {u"finished", AI::ACCEPT_FINISHED},
                                     {u"never", AI::ACCEPT_NEVER}};
// Tested in this order; the first found wins.
const XMLSCENE::KEYWORD ACTIONS[] = {{u"pause", AI::ACTION_PAUSE},
                                     {u"forward", AI::ACTION_FORWARD},
                                     {u"rewind", AI::ACTION_REWIND},
                                     {u"notify", AI::ACTION_NOTIFY}};
// Shared by an overlay's own "status" and by the status of each attachment. The value 5 is left
// out on purpose of this table's words: "release" is known only to OVERLAYCHANGES, so as a status
// here it is an unknown word and becomes 7.
const XMLSCENE::KEYWORD STATUSES[] = {{u"started", 1}, {u"playing", 2}, {u"stopped", 3},
                                      {u"finished", 4}, {u"paused", 6}, {u"inactive", 7}};
const XMLSCENE::KEYWORD COMMANDTYPES[] = {{u"changestate", AI::COMMAND_CHANGESTATE},
                                          {u"changeoverlay", AI::COMMAND_CHANGEOVERLAY},
                                          {u"alterproperty", AI::COMMAND_ALTERPROPERTY},
                                          {u"pushstate", AI::COMMAND_PUSHSTATE}};
// "release" last, so the other reader's form can leave it out.
const XMLSCENE::KEYWORD OVERLAYCHANGES[] = {{u"started", 1}, {u"playing", 2},  {u"stopped", 3},
                                            {u"finished", 4}, {u"inactive", 7}, {u"release", 5}};
// "range" is 6, the bits of "max" (2) and "min" (4) together, just as "both" in MODES is 1 and 2
// together. Changing one number means changing its combination too.
const XMLSCENE::KEYWORD LIMITS[] = {{u"range", 6}, {u"max", 2}, {u"min", 4}};
const XMLSCENE::KEYWORD MODES[] = {{u"incremental", 1}, {u"decremental", 2}, {u"both", 3}};
const XMLSCENE::KEYWORD FACTORS[] = {{u"exponential", 2}, {u"linear", 1}};
const XMLSCENE::KEYWORD COUNTERTYPES[] = {{u"absolute", 1}, {u"relative", 2}, {u"limit", 3}};

// Takes the row count from the array's type, so a table can gain rows without a second number to
// update. It accepts real arrays only; a table passed on as a pointer needs its count beside it.
template <size_t N>
constexpr size_t Count(const XMLSCENE::KEYWORD (&)[N])
{
  return N;
}

// Every element below start named name, depth first in document order.
void Descendants(XML::ELEMENT* start, const char16_t* name, std::vector<XML::ELEMENT*>& found)
{
  // The start element itself is not tested. The search goes on below a match, so nested elements
  // of the same name are found too, and found is appended to, not cleared, which lets ReadState
  // collect two names in one list.
  for (XML::ELEMENT* child : XMLSCENE::Children(start))
  {
    if (XMLSCENE::IsNamed(child, name))
      found.push_back(child);
    Descendants(child, name, found);
  }
}

// The start of the line for a record whose id an earlier one has:
// 'state "sA" is given again' or 'state "sB" has the id of state "sA"'.
GRPSTRING Repeated(const char16_t* kind, const GRPSTRING& name, const GRPSTRING& first)
{
  GRPSTRING line(kind);
  line << " \"" << name << "\"";
  if (name == first)
    return line << " is given again";
  return line << " has the id of " << kind << " \"" << first << "\"";
}

// An exact keyword of an attribute that is present; otherwise the value kept.
int32_t KeepOrKeyword(XML::ELEMENT* item, const char16_t* name, const XMLSCENE::KEYWORD* table, size_t count,
                      int32_t kept)
{
  // A missing attribute and an unknown word both leave the kept value, so a typing error here
  // never resets a record's field.
  return XMLSCENE::Has(item, name) ? XMLSCENE::Keyword(XMLSCENE::Text(item, name), table, count, kept) : kept;
}
// A counter's "limit" and "mode" children: a present element sets every
// number it holds, to 0 when absent.
template <typename RECORD>
void ReadLimit(XMLSCENE& scene, XML::ELEMENT* child, RECORD& record)
{
  // The type keeps its old value when absent, but the three numbers do not. The attribute names
  // are looked up exactly as spelled here; a description that spells them otherwise gets 0 for
  // them.
  record.limitType = KeepOrKeyword(child, u"type", LIMITS, Count(LIMITS), record.limitType);
  record.maximum = scene.Int(child, u"maximun");
  record.minimum = scene.Int(child, u"minimun");
  record.current = scene.Int(child, u"current");
}

template <typename RECORD>
void ReadMode(XMLSCENE& scene, XML::ELEMENT* child, RECORD& record)
{
  // For example, a score starts with speed 1.0 and modeType 0; a "mode" child with only type
  // "both" leaves it with modeType 3, factor 0 and speed 0.
  record.modeType = KeepOrKeyword(child, u"type", MODES, Count(MODES), record.modeType);
  record.factor = KeepOrKeyword(child, u"factor", FACTORS, Count(FACTORS), record.factor);
  record.speed = scene.Float(child, u"speed");
}
} // namespace

//---------------------------------------------------------------- states

void XMLSCENE::ReadStates(XML::ELEMENT* section)
{
  // SetController must have been called before this section is read; without a controller the
  // whole section is skipped, without a note.
  if (!controller)
    return;
  // With no attributes at all, the controller keeps its default state and verbosity. With any
  // attribute both are set, so a section that gives only "verbose" also sets the default state to
  // 0, the result of Ref for an absent attribute.
  if (section->GetNumberOfAttributes() > 0)
  {
    controller->SetDefaultState(Ref(section, u"default"));
    controller->SetVerbose(Bool(section, u"verbose"));
  }
  for (XML::ELEMENT* item : Children(section))
    if (Has(item, u"id"))
      ReadState(item);
  // Without a default state the controller never has one.
  if (controller->FindState(controller->GetDefaultStateId()))
    return;
  // This runs after the states are read, because the default may name any of them. A default that
  // was given but not found gets one note, states without a default get another, and an empty
  // section without a default gets none.
  if (Has(section, u"default"))
    Note(GRPSTRING(u"the default state \"") << Text(section, u"default") << "\" is none of the states");
  else if (controller->GetStates()->GetSize())
    Note(GRPSTRING(u"the states name no default state"));
}

void XMLSCENE::ReadState(XML::ELEMENT* item)
{
  GRPSTRING name = Text(item, u"id");
  // An undefined name looks up as 0, so all undefined states compete for that one id. If "sA" and
  // "sB" are both undefined, "sA" is kept under id 0 and "sB" is left out with a note that names
  // "sA".
  uint32_t id = Lookup(name);
  auto held = stateIds.find(id);
  if (!Defines(name))
  {
    GRPSTRING note(u"state \"");
    note << name << "\" is not defined, so its id is 0";
    if (held != stateIds.end())
      note << ", which state \"" << *held->second->GetName() << "\" has: left out";
    Note(note);
  }
  else if (held != stateIds.end())
    Note(Repeated(u"state", name, *held->second->GetName()) << ": left out");
  // The first state of an id wins.
  if (held != stateIds.end())
    return;
  std::unique_ptr<AI::STATE> state(new AI::STATE(id));
  state->SetName(name);
  std::vector<XML::ELEMENT*> tracks;
  // Both element names make tracks. Those called "animations" are all added before those called
  // "track", whatever their order in the document.
  Descendants(item, u"animations", tracks);
  Descendants(item, u"track", tracks);
  for (XML::ELEMENT* track : tracks)
    ReadTrack(state.get(), track);
  std::vector<XML::ELEMENT*> transitions;
  Descendants(item, u"transitions", transitions);
  // Only the first "transitions" element in document order counts; later ones are ignored.
  if (!transitions.empty())
    ReadTransitions(state.get(), transitions.front());
  // Refused, the load fails as a whole.
  if (!controller->AddState(id, state.get()))
    throw std::bad_alloc();
  // The controller owns the state from here on. stateIds keeps a plain pointer, used to detect
  // later repeats and to name the first holder of the id.
  stateIds.emplace(id, state.release());
}

void XMLSCENE::ReadTrack(AI::STATE* state, XML::ELEMENT* track)
{
  // Each part is held here until its owner has listed it.
  std::unique_ptr<AI::TRACK> made(new AI::TRACK());
  // The pattern in this method is to add the raw pointer first and release afterwards: if adding
  // throws, the unique_ptr still frees the part, and once it is listed only the owner does.
  made->name = Text(track, u"name");
  state->AddTrack(made.get());
  made.release();
  for (XML::ELEMENT* item : Children(track))
  {
    if (!Has(item, u"id"))
      continue;
    std::unique_ptr<AI::ANIMATION> animation(
        new AI::ANIMATION(Ref(item, u"id"), Int(item, u"loops"), Int(item, u"milestone", -1)));
    animation->SetName(Text(item, u"id"));
    animation->accept = Keyword(Text(item, u"accept"), ACCEPTS, Count(ACCEPTS), AI::ACCEPT_NEVER);
    // Unlike "accept", this looks for a word inside the text, and the table's order decides, not
    // the text's. "notify rewind" gives ACTION_REWIND, because that row comes first; no known word
    // gives 0.
    animation->onStart = FirstKeywordFound(Text(item, u"onStart"), ACTIONS, Count(ACTIONS), 0);
    animation->onEnd = FirstKeywordFound(Text(item, u"onEnd"), ACTIONS, Count(ACTIONS), 0);
    for (XML::ELEMENT* child : Children(item))
      if (Has(child, u"id"))
      {
        // A sub-animation's repeat count comes from "passes" and defaults to 1, while its parent's
        // comes from "loops" and defaults to 0. Both use -1 when no milestone is given.
        std::unique_ptr<AI::ANIMATION> sub(
            new AI::ANIMATION(Ref(child, u"id"), Int(child, u"passes", 1), Int(child, u"milestone", -1)));
        animation->AddSubAnimation(sub.get());
        AI::ANIMATION* listed = sub.release();
        subNames[listed] = Text(child, u"id");
      }
    state->AddAnimation(animation.get());
    animation.release();
  }
}

void XMLSCENE::ReadTransitions(AI::STATE* state, XML::ELEMENT* item)
{
  for (XML::ELEMENT* entry : Children(item))
  {
    // Entries without an id are skipped, but an id that is not defined is still added, as 0.
    if (!Has(entry, u"id"))
      continue;
    if (IsNamed(entry, u"transition"))
      state->GetAccepted()->Add(Ref(entry, u"id"));
    else if (IsNamed(entry, u"reject"))
      state->GetRejected()->Add(Ref(entry, u"id"));
  }
}

//---------------------------------------------------------------- overlays

bool XMLSCENE::ReadOverlays(XML::ELEMENT* section)
{
  // The first function does the work and the second answers when memory runs out: it sets fault,
  // which ReadSections' caller can log, and makes the section fail.
  return KNOMEMORY::Run([&] {
    std::vector<XML::ELEMENT*> items = Children(section);
    MakeRoom(overlayIds, items.size());
    for (XML::ELEMENT* item : items)
      ReadOverlay(item);
    return true;
  }, [&] {
    fault = "out of memory in \"overlays\"";
    return false;
  });
}

void XMLSCENE::ReadOverlay(XML::ELEMENT* item)
{
  std::unique_ptr<OVERLAY> overlay(new OVERLAY());
  overlay->name = Text(item, u"id");
  overlay->id = Ref(item, u"id");
  // emplace keeps the first record of an id and reports the repeat. The stored pointer stays valid
  // when the unique_ptr moves into overlays below, since the record itself does not move. Unlike a
  // repeated state, a repeated overlay is still added to its table.
  auto first = overlayIds.emplace(overlay->id, overlay.get());
  if (!first.second)
    Note(Repeated(u"overlay", overlay->name, first.first->second->name)
         << ": its settings replace the first's, its requirements and attachments are added");
  overlay->loops = Int(item, u"loops");
  if (form.overlayFrames)
  {
    overlay->start = Int(item, u"start");
    overlay->end = Int(item, u"end");
  }
  // Three outcomes: no attribute gives 0, a known word its number ("paused" gives 6), and an
  // unknown word 7, the same as "inactive".
  overlay->status = Has(item, u"status") ? Keyword(Text(item, u"status"), STATUSES, Count(STATUSES), 7) : 0;
  for (XML::ELEMENT* child : Children(item))
  {
    if (!Has(child, u"id"))
      continue;
    if (IsNamed(child, u"requires"))
      overlay->requires.push_back(Ref(child, u"id"));
    else if (IsNamed(child, u"attach"))
    {
      // attachIds and attachStatuses are parallel lists: entry i of one belongs to entry i of the
      // other, so they must always grow together.
      overlay->attachIds.push_back(Ref(child, u"id"));
      overlay->attachStatuses.push_back((uint32_t)Keyword(Text(child, u"status"), STATUSES, Count(STATUSES), 7));
    }
  }
  overlays.push_back(std::move(overlay));
}

//---------------------------------------------------------------- gui

void XMLSCENE::ReadGui(XML::ELEMENT* section)
{
  // Children are read in document order and Ref resolves names at once, so a "definitions" block
  // must stand before the counters that use its names; a name not yet defined gives 0.
  for (XML::ELEMENT* item : Children(section))
  {
    if (IsNamed(item, u"definitions"))
      ReadDefinitions(item);
    else if (IsNamed(item, u"scores"))
      for (XML::ELEMENT* entry : Children(item, u"score"))
        ReadScore(entry);
    else if (IsNamed(item, u"progressives"))
      for (XML::ELEMENT* entry : Children(item, u"progress"))
        ReadProgress(entry);
    else if (IsNamed(item, u"timers"))
      for (XML::ELEMENT* entry : Children(item, u"timer"))
        ReadTimer(entry);
  }
}

void XMLSCENE::ReadScore(XML::ELEMENT* item)
{
  std::unique_ptr<GUISCORE> score(new GUISCORE());
  score->name = Text(item, u"id");
  score->variable = Ref(item, u"variable");
  for (XML::ELEMENT* child : Children(item))
  {
    if (IsNamed(child, u"text"))
      score->texts.push_back(Text(child, u"name"));
    else if (IsNamed(child, u"limit"))
    {
      ReadLimit(*this, child, *score);
      // The multiplier belongs to the "limit" child: it stays 1 when there is no such child, but
      // becomes 0 when the child is there without the attribute.
      score->multiplier = Int(child, u"multiplier");
    }
    else if (IsNamed(child, u"mode"))
      ReadMode(*this, child, *score);
  }
  scores.push_back(std::move(score));
}

void XMLSCENE::ReadProgress(XML::ELEMENT* item)
{
  std::unique_ptr<GUIPROGRESSIVE> progress(new GUIPROGRESSIVE());
  progress->name = Text(item, u"id");
  progress->variable = Ref(item, u"variable");
  for (XML::ELEMENT* child : Children(item))
  {
    if (IsNamed(child, u"layer"))
      progress->layer = Ref(child, u"id");
    else if (IsNamed(child, u"type"))
      progress->type = KeepOrKeyword(child, u"id", COUNTERTYPES, Count(COUNTERTYPES), progress->type);
    else if (IsNamed(child, u"limit"))
      ReadLimit(*this, child, *progress);
    else if (IsNamed(child, u"sound"))
    {
      // A "sound" child without "volume" sets the volume to 0, replacing the record's initial 1.0.
      progress->soundName = Text(child, u"name");
      progress->volume = Float(child, u"volume");
    }
    else if (IsNamed(child, u"mode"))
      ReadMode(*this, child, *progress);
  }
  progressives.push_back(std::move(progress));
}

void XMLSCENE::ReadTimer(XML::ELEMENT* item)
{
  std::unique_ptr<GUITIMER> timer(new GUITIMER());
  timer->name = Text(item, u"id");
  // Kept as text, where scores and progressives resolve their variable to an id through Ref.
  timer->variable = Text(item, u"variable");
  for (XML::ELEMENT* child : Children(item))
  {
    if (IsNamed(child, u"textbox"))
      timer->textBox = Text(child, u"id");
    else if (IsNamed(child, u"type"))
    {
      // Anything but the exact word selects 1, for the type and the direction alike. Both stay 0
      // only when the timer has no "type" child.
      timer->type = Text(child, u"id") == u"relative" ? 2 : 1;
      timer->direction = Text(child, u"direction") == u"backwards" ? 2 : 1;
      timer->value = Int(child, u"value");
    }
  }
  timers.push_back(std::move(timer));
}

//---------------------------------------------------------------- commands

void XMLSCENE::ReadCommands(XML::ELEMENT* section)
{
  if (!controller)
    return;
  for (XML::ELEMENT* item : Children(section))
  {
    if (IsNamed(item, u"layout"))
      ReadDefinitions(item);
    else if (IsNamed(item, u"command"))
      ReadCommand(item);
  }
}

void XMLSCENE::ReadCommand(XML::ELEMENT* item)
{
  std::unique_ptr<AI::COMMAND> command(new AI::COMMAND());
  command->key = Ref(item, u"id");
  if (form.commandNames)
    command->name = Text(item, u"id");
  // An unknown or missing type is taken as a state change, so the target is then read from the
  // "command" attribute.
  command->type = Keyword(Text(item, u"type"), COMMANDTYPES, Count(COMMANDTYPES), AI::COMMAND_CHANGESTATE);
  if (command->type == AI::COMMAND_CHANGESTATE || command->type == AI::COMMAND_PUSHSTATE)
    command->target = Ref(item, u"command");
  // Leaving out the last row hides "release" from forms without releaseWord, which is why that row
  // must stay last.
  size_t changes = form.releaseWord ? Count(OVERLAYCHANGES) : Count(OVERLAYCHANGES) - 1;
  for (XML::ELEMENT* child : Children(item))
  {
    if (command->type == AI::COMMAND_ALTERPROPERTY)
      ReadProperty(command.get(), child);
    else if (command->type == AI::COMMAND_CHANGEOVERLAY)
    {
      // No row holds -1, so after the cast 0xFFFFFFFF can only mean that no word matched, and the
      // text is then read as a number. "finished" and "4" both give status 4.
      uint32_t status = (uint32_t)Keyword(Text(child, u"value"), OVERLAYCHANGES, changes, -1);
      if (status == 0xFFFFFFFFu)
        status = UInt(child, u"value");
      command->overlayStatus.Add(Ref(child, u"name"), status);
    }
  }
  // If the table refuses the command, the unique_ptr frees it when the method ends.
  if (controller->GetCommands()->Add(command->key, command.get()))
    command.release();
}

void XMLSCENE::ReadProperty(AI::COMMAND* command, XML::ELEMENT* item)
{
  if (!Has(item, u"name") || !Has(item, u"value"))
    return;
  // "kind:value", both parts non-empty.
  std::vector<GRPSTRING> kept;
  {
    KVECTOR<GRPSTRING*> parts;
    // The parts go however the split ends (refused memory included).
    struct PARTS
    {
      // owned is declared after parts, so it is destroyed first and deletes the strings while the
      // vector still exists.
      KVECTOR<GRPSTRING*>& parts;
      ~PARTS() { parts.DeleteContents(); }
    } owned{parts};
    Text(item, u"value").Split(u':', parts);
    // Empty pieces are dropped before counting. "int:5" gives two and is read, "int:" gives one,
    // and "string:a:b" gives three; the last two are ignored, so a value cannot itself contain a
    // colon.
    for (uint32_t i = 0; i < parts.size; i++)
      if (parts.data[i] && !parts.data[i]->IsEmpty())
        kept.push_back(*parts.data[i]);
  }
  if (kept.size() != 2)
    return;
  const GRPSTRING& kind = kept[0];
  const GRPSTRING& text = kept[1];
  std::unique_ptr<KVAR> value(new KVAR());
  bool changed = false;
  if (kind == u"bool")
    value->Set((int32_t)(BoolOf(text) ? 1 : 0));
  else if (kind == u"int")
  {
    // The note quotes the whole attribute, kind included, next to the number really stored.
    value->Set(IntOf(text, &changed));
    if (changed)
      NoteChanged(item, u"value", Text(item, u"value"), value->GetInt());
  }
  else if (kind == u"float")
  {
    value->Set((float)DoubleOf(text, &changed));
    if (changed)
      NoteChanged(item, u"value", Text(item, u"value"), value->GetFloat());
  }
  else if (kind == u"string")
    value->Set(text);
  else if (kind == u"color")
  {
    // A defined colour gives its text; an undefined one the text itself.
    GRPSTRING colour(text);
    // Id 0 means the name is not defined, so it must never match a colour entry, even one stored
    // under 0. Among entries with the same id the first wins.
    uint32_t id = Lookup(text);
    for (const auto& entry : colours)
      if (id && entry.first == id)
      {
        colour = entry.second;
        break;
      }
    value->Set(colour);
  }
  else
    return;
  // Ownership passes to the command only when the value is accepted; a refused one is freed here.
  if (command->values.Add(Ref(item, u"name"), value.get()))
    value.release();
}
