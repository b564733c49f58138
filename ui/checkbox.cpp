/*
 * No text is stored: setting it picks the checked or normal state, and reading it derives the
 * word.
 */
#include "ui/checkbox.h"

void CHECKBOX::SetText(const GRPSTRING& value)
{
  SetState(value == u"true" || value == u"1" ? GRPWIDGET_STATE_CHECKED : GRPWIDGET_STATE_NORMAL);
}

GRPSTRING* CHECKBOX::GetText()
{
  shown.Set(state == GRPWIDGET_STATE_CHECKED ? u"true" : u"false");
  return &shown;
}

void CHECKBOX::Clear()
{
  SetState(GRPWIDGET_STATE_NORMAL);
}
