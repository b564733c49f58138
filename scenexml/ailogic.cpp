/*
 * Steps a list of controllers and lets key presses run their commands. Update steps the
 * controllers first and reads the device afterwards, so a command runs after this call's step, not
 * before it. The state calls go to the controller at index 0 alone; the others are reached through
 * Update, the button commands and the lookup by name. Notifications that come in are passed on
 * with their subject unchanged.
 */
#include "scenexml/ailogic.h"

#include "platform/inpdevice.h"
#include "scenexml/aicommand.h"
#include "scenexml/aicontroller.h"
#include "scenexml/aistate.h"
#include "scenexml/aiunsubscribe.h"

namespace AI
{
namespace
{
const int BUTTON_PRESSED = 2;
}

LOGIC::LOGIC()
{
  SetSubjectType(LOGIC_SUBJECT_TYPE);
}

LOGIC::~LOGIC()
{
  // Leave the subjects first: the controllers among them are deleted on the next line.
  UnsubscribeAll(this);
  controllers.DeleteContents();
}

bool LOGIC::Notify(int event, GRPSUBJECT* subject)
{
  return NotifyObservers(event, subject);
}

bool LOGIC::Update(INPDEVICE* device)
{
  for (uint32_t i = 0; i < controllers.size; i++)
    if (controllers.data[i])
      controllers.data[i]->Update();
  if (device)
    RunPressedCommands(device);
  return false;
}

void LOGIC::RunPressedCommands(INPDEVICE* device)
{
  for (uint32_t i = 0; i < controllers.size; i++)
  {
    CONTROLLER* controller = controllers.data[i];
    if (!controller)
      continue;
    KVECTOR<COMMAND*>* commands = &controller->GetCommands()->values;
    for (uint32_t j = 0; j < commands->size; j++)
    {
      COMMAND* command = commands->data[j];
      // Compared with exactly one state, so other button states run nothing.
      if (command && device->GetButtonState((INPBUTTON::ID)command->key) == BUTTON_PRESSED)
        controller->ExecuteCommandByKey(command->key);
    }
  }
}

void LOGIC::AddController(CONTROLLER* controller)
{
  if (!controller)
    return;
  // Listed last: refused memory (std::bad_alloc) leaves it the caller's.
  if (!controller->Lists(this))
    SubscribeOrThrow(controller);
  controllers.Add(controller);
}

CONTROLLER* LOGIC::GetController(const char16_t* name)
{
  // The first match wins when names repeat; a null name finds nothing.
  for (uint32_t i = 0; i < controllers.size; i++)
    if (controllers.data[i] && name && controllers.data[i]->GetName()->Compare(name) == 0)
      return controllers.data[i];
  return nullptr;
}

bool LOGIC::ChangeState(uint32_t id)
{
  return First() ? First()->ChangeState(id) : false;
}

uint32_t LOGIC::GetState()
{
  return First() ? First()->GetCurrentStateId() : 0;
}

bool LOGIC::SetState(STATE* state)
{
  return First() ? First()->SetState(state) : false;
}

bool LOGIC::SetStateById(uint32_t id)
{
  return First() ? First()->SetStateById(id) : false;
}

int LOGIC::GetPendingState()
{
  return First() ? First()->GetPendingState() : 0;
}

void LOGIC::PushState(STATE* state)
{
  // Only the id is handed on, and a null state pushes nothing.
  if (First() && state)
    First()->PushState(state->GetId());
}

void LOGIC::PushState(uint32_t id)
{
  if (First())
    First()->PushState(id);
}
} // namespace AI
