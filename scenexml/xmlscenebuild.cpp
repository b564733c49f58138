// The build steps of the scene content and behaviour: materials, layers,
// scale and lights, stack activity, overlays, start-up, counters, elements.
#include <algorithm> // std::min, std::max, std::find
#include <new>       // std::bad_alloc
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/klogsink.h"
#include "foundation/kreaderlimits.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationevent.h"
#include "geometry/grpanimationstack.h"
#include "geometry/grptextelement.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grplistnames.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpshaderlibrary.h"
#include "import/grpfile3d.h"
#include "platform/moprafactory.h"
#include "platform/sndfactory.h"
#include "scenexml/aianimation.h"
#include "scenexml/aicontroller.h"
#include "scenexml/aiinterpolator.h"
#include "scenexml/ailogic.h"
#include "scenexml/aioverlay.h"
#include "scenexml/aiscore.h"
#include "scenexml/aistate.h"
#include "scenexml/aitimer.h"
#include "scenexml/aitrack.h"
#include "scenexml/xmlscene.h"

namespace
{
// Descriptions being loaded on this thread, one inside another's layers,
// and their files as given (the caller's texts, outliving the loads) up to
// one past the limit.
thread_local int nesting = 0;
// A description one past the limit still gets a slot, because Reloads() compares its name with the
// enclosing ones when the refusal is worded.
thread_local const char16_t* nestedFiles[KREADERLIMITS::SCENE_XML_MAX_NESTING + 1];
// The nesting limit stopped a description and said so: the enclosing
// loads' own layer lines would only repeat it.
thread_local bool limitTold = false;
// Targets whose logic a load on this thread gave them and builds on.
thread_local std::vector<const GRPOBJECT*> building;

// The text part of a text element (null for another element).
GRPTEXTCONTAINER* AsText(GRPELEMENT* element)
{
  // The dynamic cast does the type test; the static cast then moves to the container part and
  // leaves a null pointer null.
  return static_cast<GRPTEXTCONTAINER*>(dynamic_cast<GRPTEXTELEMENT*>(element));
}
} // namespace

// Counts one more level for as long as the object lives. Levels beyond the array are counted but
// not stored, so the depth stays right while the write stays in bounds.
XMLSCENE::NESTING::NESTING(const char16_t* file)
{
  // Before the increment, nesting is this level's own index: the outermost load writes slot 0. A
  // null file becomes an empty text because Reloads() builds a string view from the pointer.
  if (nesting <= KREADERLIMITS::SCENE_XML_MAX_NESTING)
    nestedFiles[nesting] = file ? file : u"";
  nesting++;
}

XMLSCENE::NESTING::~NESTING()
{
  // The outermost load resets the flag as it ends. If it stayed set, LoadLayer would keep silent
  // about unrelated layer failures in later loads on this thread.
  if (--nesting == 0)
    limitTold = false;
}

int XMLSCENE::NESTING::Depth()
{
  return nesting;
}

// A depth equal to the limit is still accepted; the next one is refused. Asking has a side effect:
// a refusal sets limitTold, which silences the layer lines of the enclosing loads while the
// failure travels outwards.
bool XMLSCENE::NESTING::TooDeep()
{
  if (nesting <= KREADERLIMITS::SCENE_XML_MAX_NESTING)
    return false;
  limitTold = true;
  return true;
}

bool XMLSCENE::NESTING::Reloads()
{
  // Index of the innermost stored name. With a limit of N and a depth of N + 1 this is N, the last
  // slot; the clamp keeps a greater depth inside the array. At depth 0 it is -1 and the loop does
  // not run.
  int last = std::min(nesting, KREADERLIMITS::SCENE_XML_MAX_NESTING + 1) - 1;
  // The names are compared unit for unit, so two spellings of one path do not match.
  for (int i = 0; i < last; i++)
    if (std::u16string_view(nestedFiles[i]) == nestedFiles[last])
      return true;
  return false;
}

// Marks the target as being built until the scope ends. The same object may be on the list more
// than once when loads nest.
XMLSCENE::BUILDING::BUILDING(const GRPOBJECT* built) : target(built)
{
  if (target)
    building.push_back(target);
}

XMLSCENE::BUILDING::~BUILDING()
{
  // Same test as in the constructor, so that pushes and pops balance. Popping the back removes the
  // right entry because these objects are scoped and end in reverse order.
  if (target)
    building.pop_back();
}

// Asked by a load that finds its target already being built further out; it must then not replace
// that target's logic. Null is not held.
bool XMLSCENE::BUILDING::Holds(const GRPOBJECT* target)
{
  return target && std::find(building.begin(), building.end(), target) != building.end();
}

// Null without a target, and also when the target's animation control is of another class; callers
// have to test it.
GRPANIMATION::CONTROL* XMLSCENE::GetControl() const
{
  return target ? dynamic_cast<GRPANIMATION::CONTROL*>(target->GetAnimationControl()) : nullptr;
}

// The key is looked up in the stack list first, so the control is asked for a stack by a key it
// lists. Null means that the id has no stack, which the build steps use to skip or report a
// record.
GRPANIMATION::STACK* XMLSCENE::GetStack(uint32_t key) const
{
  GRPANIMATION::CONTROL* control = GetControl();
  return control && control->GetStacks()->Find(key) >= 0 ? control->GetStack(key) : nullptr;
}

//---------------------------------------------------------------- materials

bool XMLSCENE::BuildMaterials()
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  for (const auto& record : materials)
  {
    // The result may be null: the textures are then still loaded, so a failing one still ends the
    // step, but they are attached to nothing.
    GRPMATERIAL* material = library->CreateMaterial(record->name.Get());
    for (const auto& slot : record->slots)
    {
      // Six faces make a cube map, which this step passes over.
      if (slot->faces.size() == 6 || slot->faces.empty())
        continue;
      // A slot with any other number of faces uses the first one as its single texture and ignores
      // the rest.
      const GRPSTRING& file = slot->faces.front().second;
      GRPTEXTURE* texture = library->LoadTexture(file.Get(), file.Get());
      if (!texture)
      {
        // The fault text is what the failure line reports. Materials already created by earlier
        // records are not undone here.
        fault = "a material texture cannot be made";
        return false;
      }
      if (material)
        material->AddLayer((unsigned)slot->type, texture);
    }
    record->used = true;
  }
  return true;
}

//---------------------------------------------------------------- layers

bool XMLSCENE::LoadLayer(GRPFILE3D& front, uint32_t index)
{
  LAYER* layer = layers[index].second.get();
  // Flags and animation id have to be on the importer before Load, which is given nothing but the
  // file name.
  front.SetLoadFlags(layer->loadFlags);
  front.SetAnimationId((int32_t)layer->id);
  GRPOBJECT* loaded = front.Load(layer->file.Get());
  if (!loaded)
  {
    // A chain stopped by the nesting limit is said once, by its last load.
    if (!limitTold)
      KLOGSINK::Log(layerSource, 4, "%sError loading layer[%d]: %ls", form.layerErrorDash ? " -- " : "    ",
                    (int)index, layer->file.Get());
    return false;
  }
  // The object that was loaded becomes the scene's target, so the later build steps work on it. A
  // failed load leaves the previous target in place.
  target = loaded;
  layer->used = true;
  return true;
}

void XMLSCENE::ConfigureStacks(bool activity)
{
  // Empty layer entries and ids without a stack in the control are passed over, so this has an
  // effect once the stacks exist.
  for (const auto& entry : layers)
    if (LAYER* layer = entry.second.get())
      if (GRPANIMATION::STACK* stack = GetStack(entry.first))
        ConfigureStack(*layer, *stack, activity);
}

void XMLSCENE::ConfigureStack(LAYER& layer, GRPANIMATION::STACK& stack, bool activity)
{
  stack.SetSpeed((float)layer.speed);
  stack.SetLoopMode(layer.loopMode);
  // Without activity, the stack's active flag and state stay as they are; speed, loop mode, range
  // and events are set in both cases.
  if (activity)
  {
    stack.SetActive(layer.status);
    stack.SetState(3);
  }
  // The present range is read before it is changed, since it supplies the end that a one-sided
  // trim does not give.
  int64_t first = stack.TicksToFrames(stack.GetStart());
  int64_t last = stack.TicksToFrames(stack.GetStop());
  // 1 trims the start, 2 the end, 3 both. For a stack of frames 0 to 100 with trimStart 10 and
  // trimEnd 50, the results are 10 to 100, 0 to 50 and 10 to 50. Other values keep the range.
  switch (layer.trimFlags)
  {
  case 1:
    stack.SetFrameRange(layer.trimStart, last);
    break;
  case 2:
    stack.SetFrameRange(first, layer.trimEnd);
    break;
  case 3:
    stack.SetFrameRange(layer.trimStart, layer.trimEnd);
    break;
  default:
    break;
  }
  for (const auto& milestone : layer.milestones)
  {
    GRPANIMATION::EVENT* event = new GRPANIMATION::EVENT();
    event->SetID((int64_t)milestone->id);
    event->SetName(milestone->name);
    event->SetType(milestone->type);
    event->SetEnabled(milestone->active);
    event->SetHitCount(milestone->passes);
    event->SetStartFrame(milestone->start);
    event->SetEndFrame(milestone->end);
    event->SetParameter(0.0f);
    milestone->used = true;
    // An event that the stack does not take still belongs to this code and is deleted. The
    // milestone counts as used in either case.
    if (!stack.AddEvent(event))
      delete event;
  }
}

void XMLSCENE::ApplyOrder()
{
  GRPANIMATION::CONTROL* control = GetControl();
  if (!control)
    return;
  // All options are walked, so the last "order" with a known value wins; an unknown value changes
  // nothing.
  for (const auto& option : layerOptions)
  {
    if (option.first != u"order")
      continue;
    const GRPSTRING& value = option.second;
    if (value == u"NORMAL" || value == u"DIRECT")
      control->SetPlayOrder(false);
    else if (value == u"REVERSED" || value == u"REVERSE")
      control->SetPlayOrder(true);
  }
}

//---------------------------------------------------------------- scale, lights, activity

void XMLSCENE::ApplyScale()
{
  if (target && target->GetRootNode())
    target->GetRootNode()->SetScale(scale[0], scale[1], scale[2]);
}

void XMLSCENE::ApplyLights()
{
  if (!target)
    return;
  // The newest light of a name, without a walk per record.
  GRPLISTNAMES<GRPLIGHT> named(target->GetLights(), GRPLISTNAMES<GRPLIGHT>::OwnName);
  for (const auto& record : lights)
  {
    // The object's lights are searched under a prefixed name: a record named "Key" looks for
    // "Model::Key".
    GRPSTRING name(u"Model::");
    name.Add(record->name);
    GRPLIGHT* light = named.Find(name.Get());
    if (!light)
      continue;
    // The multiplier scales the light's own value, while the attenuations below are added to
    // theirs: 1.5 with a record of 2 becomes 3, but a constant of 1 with a record of 0.5 becomes
    // 1.5. The changes accumulate, so two records of one name both count, and running this step
    // twice would apply them twice.
    if (record->given & LIGHT_MULTIPLIER)
      light->SetMultiplier(light->GetMultiplier() * record->multiplier);
    if (record->given & LIGHT_CONSTANT)
      light->SetConstantAttenuation(light->GetConstantAttenuation() + record->constant);
    if (record->given & LIGHT_LINEAR)
      light->SetLinearAttenuation(light->GetLinearAttenuation() + record->linear);
    if (record->given & LIGHT_QUADRATIC)
      light->SetQuadraticAttenuation(light->GetQuadraticAttenuation() + record->quadratic);
    if (record->given & LIGHT_CUBIC)
      light->SetCubicAttenuation(light->GetCubicAttenuation() + record->cubic);
    record->used = true;
  }
}

void XMLSCENE::ApplyStackActivity()
{
  // Sets the initial activity along with the current one; ConfigureStack sets the current one
  // alone, and that only on request.
  for (const auto& entry : layers)
    if (LAYER* layer = entry.second.get())
      if (GRPANIMATION::STACK* stack = GetStack(entry.first))
      {
        stack->SetActive(layer->status);
        stack->SetInitialActive(layer->status);
      }
}

//---------------------------------------------------------------- overlays

void XMLSCENE::BuildOverlays(bool anyId)
{
  // With anyId, overlays are also made for ids without a stack, and no frame range is set. Without
  // it, such records are noted and skipped, and the others get a range clipped to their stack.
  if (!controller)
    return;
  // The overlays the controller holds by id (the first of an id, as its map finds).
  std::unordered_map<uint32_t, AI::OVERLAY*> holding;
  KMAP<uint32_t, AI::OVERLAY*>* known = controller->GetOverlays();
  MakeRoom(holding, known->keys.size + overlays.size());
  // The loop is bounded by both arrays of the map. emplace keeps the entry already there, which is
  // what makes the first of a repeated id win.
  for (uint32_t i = 0; i < known->keys.size && i < known->values.size; i++)
    holding.emplace(known->keys.data[i], known->values.data[i]);
  // Remembers the ids already reported, so that several records of one id without a stack give one
  // note.
  std::unordered_set<uint32_t> stackless;
  MakeRoom(stackless, overlays.size());
  for (const auto& record : overlays)
  {
    GRPANIMATION::STACK* stack = GetStack(record->id);
    if (!stack && stackless.insert(record->id).second)
      Note(GRPSTRING(u"overlay \"") << record->name << "\" has no stack");
    if (!stack && !anyId)
      continue;
    // A record whose id is already held updates that overlay in place: name, status and loops are
    // overwritten, while required ids and attachments are added to those it has.
    auto found = holding.find(record->id);
    AI::OVERLAY* held = found == holding.end() ? nullptr : found->second;
    // A new overlay is held here until the controller lists it.
    std::unique_ptr<AI::OVERLAY> made(held ? nullptr : new AI::OVERLAY());
    AI::OVERLAY* overlay = held ? held : made.get();
    overlay->SetStackKey(record->id);
    overlay->SetStatus(record->status);
    overlay->SetInitialStatus(record->status);
    overlay->SetName(record->name);
    overlay->loops = record->loops;
    if (stack && !anyId)
    {
      // The record's frames within the stack's range (0 keeps its end).
      int64_t start = record->start ? record->start : stack->GetStart();
      int64_t end = record->end ? record->end : stack->GetStop();
      // For a stack from 0 to 100, a record of 20 to 0 becomes 20 to 100, and one of 0 to 150
      // becomes 0 to 100.
      start = std::max(start, stack->GetStart());
      end = std::min(end, stack->GetStop());
      // The overlay's fields are int; clamping first keeps a 64-bit position from changing its
      // value in the cast.
      overlay->start = (int)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, start));
      overlay->end = (int)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, end));
    }
    for (uint32_t id : record->requires)
      overlay->GetRequires()->Add(id);
    // The two attachment lists run in parallel, so the reading must keep them equally long.
    for (size_t i = 0; i < record->attachIds.size(); i++)
      overlay->GetAttachments()->Add(record->attachIds[i], record->attachStatuses[i]);
    if (held)
    {
      record->used = true;
      continue;
    }
    // Refused, the load fails as a whole.
    if (!controller->AddOverlay(record->id, overlay))
      throw std::bad_alloc();
    // Ownership is given up before the map insertion below: if that ran out of memory, the overlay
    // would otherwise be deleted while the controller still lists it.
    made.release();
    record->used = true;
    // Lets a later record of the same id find this overlay instead of adding a second one.
    holding.emplace(record->id, overlay);
  }
}

//---------------------------------------------------------------- start-up

void XMLSCENE::CheckAnimationStacks(bool clear)
{
  if (!controller)
    return;
  KMAP<uint32_t, AI::STATE*>* states = controller->GetStates();
  // With clear, an animation whose key finds no stack is also reset to NO_STACK; without it, the
  // walk only writes notes.
  for (uint32_t s = 0; s < states->values.size; s++)
  {
    AI::STATE* state = states->values.data[s];
    KVECTOR<AI::TRACK*>* tracks = state ? state->GetTracks() : nullptr;
    // A null state leaves tracks null, which ends this loop at once. Track and animation entries
    // are dereferenced untested and must not be null.
    for (uint32_t t = 0; tracks && t < tracks->size; t++)
    {
      KVECTOR<AI::ANIMATION*>* animations = tracks->data[t]->GetAnimations();
      for (uint32_t a = 0; a < animations->size; a++)
        CheckAnimationStack(GRPSTRING(u"state \"") << *state->GetName() << "\"", *animations->data[a], clear);
    }
  }
}

void XMLSCENE::CheckAnimationStack(const GRPSTRING& where, AI::ANIMATION& animation, bool clear)
{
  GRPSTRING named(where);
  named << ": animation \"" << *animation.GetName() << "\"";
  if (!GetStack(animation.GetStackKey()))
  {
    // The note is built on a copy, because the streaming operator appends to its left side and
    // named is used again for the sub-animations.
    Note(GRPSTRING(named) << " has no stack");
    if (clear)
      animation.SetStackKey(AI::NO_STACK);
  }
  // Sub-animations keep their keys.
  KVECTOR<AI::ANIMATION*>* subs = animation.GetSubAnimations();
  for (uint32_t i = 0; i < subs->size; i++)
  {
    AI::ANIMATION* sub = subs->data[i];
    // The map is searched by pointer, so a null entry does no harm here; it is tested before being
    // dereferenced below. A sub-animation with no recorded name is not reported.
    auto name = subNames.find(sub);
    if (sub && !GetStack(sub->GetStackKey()) && name != subNames.end())
      Note(GRPSTRING(named) << ": sub-animation \"" << name->second << "\" has no stack");
  }
}

void XMLSCENE::StartBehaviour()
{
  if (!controller || !target || !target->GetLogic())
    return;
  // The keys are checked before the reset and the event subscription, so both run with the missing
  // stacks already cleared.
  CheckAnimationStacks(true);
  controller->ResetState();
  controller->SubscribeAnimationEvents();
}

//---------------------------------------------------------------- counters

void XMLSCENE::BuildCounters()
{
  // The counters join the logic of this load's controller.
  AI::LOGIC* logic = controller && target ? dynamic_cast<AI::LOGIC*>(target->GetLogic()) : nullptr;
  if (!logic)
    return;
  // The newest text element of a name, without a walk per record.
  GRPLISTNAMES<GRPELEMENT> texts(target->GetTextElements(), GRPOBJECT::ElementNodeName);
  for (const auto& record : scores)
  {
    // A score needs two text elements, the first name for the text and the second for the digits.
    // If either is not given or not found, no score is made.
    GRPELEMENT* text = record->texts.size() > 0 ? texts.Find(record->texts[0]) : nullptr;
    GRPELEMENT* digits = record->texts.size() > 1 ? texts.Find(record->texts[1]) : nullptr;
    if (!text || !digits)
      continue;
    AI::SCORE* score = new AI::SCORE();
    score->SetText(AsText(text));
    score->SetDigitsText(AsText(digits));
    // Limits and factor first: the start value is clamped by them.
    score->SetMinimum((float)record->minimum);
    score->SetMaximum((float)record->maximum);
    score->SetLimits(record->limitType);
    score->SetFactor((float)record->multiplier);
    score->SetTarget((float)record->current);
    score->SetValue((float)record->current);
    score->SetSpeed(record->speed);
    score->SetCurve(record->factor);
    score->SetName(record->name);
    score->SetDirection(record->modeType);
    score->SetObject(target);
    score->Display();
    logic->AddController(score);
  }
  for (const auto& record : progressives)
  {
    // A progressive follows the stack of its layer, so without that stack it is left out.
    if (!GetStack(record->layer))
      continue;
    AI::INTERPOLATOR* progress = new AI::INTERPOLATOR(record->type);
    progress->SetObject(target);
    progress->SetName(record->name);
    progress->SetStackKey((int)record->layer);
    progress->SetMaximum((float)record->maximum);
    progress->SetMinimum((float)record->minimum);
    progress->SetLimits(record->limitType);
    progress->SetValue((float)record->current);
    progress->SetSpeed(record->speed);
    progress->SetCurve(record->factor);
    progress->SetDirection(record->modeType);
    SNDFACTORY* sounds = MOPRA::FACTORY::GetInstance()->GetSoundFactory();
    // A missing sound factory means no sound, not a failed step.
    progress->SetSound(sounds ? sounds->FindSound(record->soundName.Get(), false) : nullptr);
    progress->SetVolume(record->volume);
    logic->AddController(progress);
  }
  for (const auto& record : timers)
  {
    // A timer without its text element is left out, without a note.
    GRPELEMENT* text = texts.Find(record->textBox);
    if (!text)
      continue;
    AI::TIMER* timer = new AI::TIMER();
    timer->SetMode(record->type);
    timer->SetName(record->name);
    timer->SetClockText(AsText(text));
    timer->Restart();
    timer->SetTarget((float)record->value);
    // A target past the counter's limits becomes the limit.
    if (timer->GetTarget() != (float)record->value)
      Note(GRPSTRING(u"timer \"") << record->name << "\": its \"value\" " << (int)record->value
                                   << " is beyond what a timer counts: " << (int)timer->GetTarget()
                                   << " is used instead");
    logic->AddController(timer);
  }
}

//---------------------------------------------------------------- elements

void XMLSCENE::ApplyElements(bool all)
{
  if (!target)
    return;
  // The newest element on a node of a name, without a walk per record.
  GRPLISTNAMES<GRPELEMENT> named(target->GetElements(), GRPOBJECT::ElementNodeName);
  for (const auto& record : elements)
  {
    GRPELEMENT* element = named.Find(record->name.Get());
    if (!element)
      continue;
    // Unless all is set, one property is applied per record, the first given in the order
    // priority, visibility, shader, material. A record with priority and shader then changes the
    // priority alone; with all set it changes both.
    if (record->mask & ELEMENT_PRIORITY)
    {
      element->SetPriority(record->priority);
      if (!all)
        continue;
    }
    if (record->mask & ELEMENT_VISIBILITY)
    {
      element->SetVisibility(record->visible ? 1.0f : 0.0f);
      if (!all)
        continue;
    }
    if (record->mask & ELEMENT_SHADER)
    {
      element->SetProgram(GRPSHADERLIBRARY::GetInstance()->FindProgram(record->shader.Get()));
      if (!all)
        continue;
    }
    // Found, not selected: selecting binds, and this may run off the main thread.
    if ((record->mask & ELEMENT_MATERIAL) && element->GetNode())
      element->GetNode()->SetMaterial(GRPMATERIALLIBRARY::GetInstance()->FindMaterial(record->material.Get()));
  }
}
