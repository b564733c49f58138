/*
 * Keeps style classes in the order they were added and deletes them with the list.
 */
#include "ui/grpwidgetstylelist.h"

#include "ui/grpwidgetstyleclass.h"

GRPWIDGETSTYLELIST::~GRPWIDGETSTYLELIST()
{
  for (uint32_t i = 0; i < classes.size; i++)
    delete classes.data[i];
}

GRPWIDGETSTYLECLASS* GRPWIDGETSTYLELIST::FindClass(const char16_t* name)
{
  for (uint32_t i = 0; i < classes.size; i++)
    if (*classes.data[i]->GetName() == name)
      return classes.data[i];
  return nullptr;
}

void GRPWIDGETSTYLELIST::TakeBackFrom(uint32_t count)
{
  while (classes.size > count)
  {
    GRPWIDGETSTYLECLASS* last = classes.data[classes.size - 1];
    // Taken out before it is deleted, so the list holds no dangling pointer.
    classes.DeleteIndex(classes.size - 1);
    delete last;
  }
}
