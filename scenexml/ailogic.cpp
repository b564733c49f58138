#include "scenexml/ailogic.h"

namespace AI
{
LOGIC::LOGIC()
{
  SetSubjectType(LOGIC_SUBJECT_TYPE);
}

LOGIC::~LOGIC()
{
  for (uint32_t i = 0; i < subjects.size; i++)
    if (subjects.data[i])
      subjects.data[i]->RemoveObserver(this);
  ClearSubjects();
}

bool LOGIC::Notify(int event, GRPSUBJECT* subject)
{
  return NotifyObservers(event, subject);
}

bool LOGIC::Update(INPDEVICE* device)
{
  return false;
}

bool LOGIC::ChangeState(uint32_t id)
{
  return false;
}

uint32_t LOGIC::GetState()
{
  return 0;
}

bool LOGIC::SetState(STATE* state)
{
  return false;
}

bool LOGIC::SetStateById(uint32_t id)
{
  return false;
}

int LOGIC::GetPendingState()
{
  return 0;
}

void LOGIC::PushState(STATE* state)
{
}

void LOGIC::PushState(uint32_t id)
{
}
} // namespace AI
