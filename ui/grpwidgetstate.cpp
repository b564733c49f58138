// GRPWIDGET, interaction: its state, the pointer and keys, visibility and
// the commands it runs.
#include "ui/grpwidget.h"

#include <algorithm> // min
#include <cmath>     // trunc
#include <string>

#include "graphics/grpnode.h"
#include "platform/inpcursor.h"
#include "platform/inpdevice.h"
#include "ui/grpwidgetcommands.h"
#include "ui/grpwidgetpage.h"

//----------------------------------------------------------------------------
// State
//----------------------------------------------------------------------------
bool GRPWIDGET::SetState(int value)
{
  // Asking for the current state succeeds without running the hook, so no observer hears of it
  // twice.
  if (value == state)
    return true;
  if (!HasStateRule(value))
    return false;
  // The hook runs while state still holds the old value, which is how it can tell that NORMAL is
  // leaving CHECKED. It has no veto: the state is set even when it returned early.
  StateHook(value);
  SetStateSilently(value);
  return true;
}

bool GRPWIDGET::SetStateSilently(int value)
{
  if (value != state && !HasStateRule(value))
    return false;
  ForceState(value);
  return true;
}

void GRPWIDGET::ForceState(int value)
{
  // Another state can bring other style rules into force and with them another size, so the parent
  // lays out again as well.
  if (parent)
    parent->dirty |= GRPWIDGET_DIRTY_LAYOUT;
  dirty |= GRPWIDGET_DIRTY_STYLES;
  state = value;
}

// Side effects of entering a state. ACTIVE, HOLD and CHECKED break out of the switch and go on to
// run the widget's commands; the other cases return before that.
void GRPWIDGET::StateHook(int value)
{
  switch (value)
  {
  case GRPWIDGET_STATE_NORMAL:
    if (state == GRPWIDGET_STATE_CHECKED)
      NotifyObservers(45, this);
    return;
  case GRPWIDGET_STATE_HOVER: NotifyObservers(38, this); return;
  case GRPWIDGET_STATE_ACTIVE:
    if (!IsVisible() || !IsEnabled())
      return;
    break;
  case GRPWIDGET_STATE_HOLD: break;
  case GRPWIDGET_STATE_FOCUS:
    if (page)
      page->SetFocused(this);
    return;
  case GRPWIDGET_STATE_CHECKED:
    if (!IsEnabled())
      return;
    // Checking one member of a named group sends the others to NORMAL, and one that was checked
    // reports 45 as it leaves. A member without a rule for NORMAL keeps its state.
    if (!groupName.IsEmpty() && page)
    {
      auto group = page->GetNameGroups()->find(groupName.ConvertToStdString());
      if (group != page->GetNameGroups()->end())
        for (GRPWIDGET* member : group->second)
          if (member != this)
            member->SetState(GRPWIDGET_STATE_NORMAL);
    }
    // Set ahead of SetStateSilently, so that the observers and commands below already see the
    // widget as checked.
    state = GRPWIDGET_STATE_CHECKED;
    NotifyObservers(44, this);
    break;
  default: return;
  }
  if (HasCommands())
    RunCommands();
}

void GRPWIDGET::ApplyPointerState(int value, float x, float y)
{
  // Value 0 is applied to the whole tree wherever the pointer is; other values need the point
  // inside the widget. Children are visited even when their parent was not hit.
  if (value == 0 || IsInside(x, y))
    SetState(value);
  for (size_t i = 0; i < children.size(); i++)
    children[i]->ApplyPointerState(value, x, y);
}

// True tells only that the point lies past the widget's origin on both axes; width and height are
// tested by IsInside.
bool GRPWIDGET::ToLocal(float x, float y, float& localX, float& localY)
{
  GRPVECTOR at = node ? node->GetWorldPosition() : GRPVECTOR();
  localX = x - at.x;
  localY = y - at.y;
  return localX > 0 && localY > 0;
}

void GRPWIDGET::BeginDrag()
{
  dragMode = 2;
  GetPosition(dragStartPosition);
  dragStartOffset = GRPVECTOR();
  if (node && page)
  {
    GRPVECTOR at = node->GetWorldPosition();
    // The pointer's y is turned over before the comparison: a pointer y of 300 is set against the
    // node's y as 700.
    dragStartOffset = GRPVECTOR(at.x - page->GetPointerX(), at.y - (1000 - page->GetPointerY()), 0);
  }
}

void GRPWIDGET::DragMove()
{
  if (node && page)
  {
    node->SetPosition(page->GetPointerX(), page->GetPointerY(), 0);
    node->Update();
  }
}

void GRPWIDGET::Scroll(float dy)
{
  // The offset is 0 at the start of the content and negative further on: from -10 a dy of 25 gives
  // min(0, 15) = 0.
  scroll.y = std::min(0.0f, scroll.y + dy);
  Invalidate();
}

// Tries drag, activate, check and focus in this order. SetState refuses a state that has no style
// rule, so the widget's rules choose the reaction, and the first state accepted ends the press.
bool GRPWIDGET::OnPress()
{
  if (!IsEnabled())
    return false;
  if (SetState(GRPWIDGET_STATE_DRAG))
  {
    BeginDrag();
    return true;
  }
  if (SetState(GRPWIDGET_STATE_ACTIVE))
  {
    OnActivate();
    NotifyObservers(GRPWIDGET_EVENT_CLICK, this);
    return true;
  }
  if (SetState(GRPWIDGET_STATE_CHECKED))
    return true;
  if (!HasStateRule(GRPWIDGET_STATE_FOCUS) || !page)
    return false;
  // Focused widgets give up the focus before this one takes it. ForceState skips the hook, so no
  // observers are told and no commands run.
  KVECTOR<GRPWIDGET*>* list = page->GetWidgets();
  for (uint32_t i = 0; i < list->size; i++)
  {
    GRPWIDGET* other = list->data[i];
    if (other->state == GRPWIDGET_STATE_FOCUS && other->HasStateRule(GRPWIDGET_STATE_NORMAL))
      other->ForceState(GRPWIDGET_STATE_NORMAL);
  }
  SetState(GRPWIDGET_STATE_FOCUS);
  page->SetFocused(this);
  return true;
}

bool GRPWIDGET::Notify(int event, GRPSUBJECT* subject)
{
  if (event == 51)
    NotifyObservers(43, this);
  else if (event == 52)
    NotifyObservers(42, this);
  // A held button over a scrolling box moves its content with the pointer.
  INPDEVICE* device = event == 57 ? dynamic_cast<INPDEVICE*>(subject) : nullptr;
  if (device && device->GetCursor(0) && GetStyleValue(GRPWIDGETSTYLE_OVERFLOW) == 1)
    Scroll(std::trunc(device->GetCursor(0)->motion.y));
  // The same event means different things in different states. True is returned only for a press
  // (53) that OnPress took or a hold (56) that was accepted.
  switch (state)
  {
  case GRPWIDGET_STATE_NORMAL:
  case GRPWIDGET_STATE_HOVER:
    if (event == 50 || event == 52)
      SetState(GRPWIDGET_STATE_HOVER);
    else if (event == 51)
      SetState(GRPWIDGET_STATE_NORMAL);
    else if (event == 53)
      return OnPress();
    else if (event == 56 && SetState(GRPWIDGET_STATE_HOLD))
    {
      NotifyObservers(39, this);
      return true;
    }
    return false;
  case GRPWIDGET_STATE_ACTIVE:
    if (event == 51 || event == 55)
      SetState(GRPWIDGET_STATE_NORMAL);
    else if (event == 56 && SetState(GRPWIDGET_STATE_HOLD))
    {
      NotifyObservers(39, this);
      return true;
    }
    return false;
  case GRPWIDGET_STATE_CHECKED:
    // A press unchecks a widget only outside a group; inside one, checking another member does it.
    if (event == 53 && groupName.IsEmpty())
      SetState(GRPWIDGET_STATE_NORMAL);
    return false;
  case GRPWIDGET_STATE_HOLD:
    if (event == 53)
      SetState(GRPWIDGET_STATE_NORMAL);
    return false;
  case GRPWIDGET_STATE_DRAG:
    if (event == 50 || event == 57)
      DragMove();
    return false;
  default: return false;
  }
}

bool GRPWIDGET::SendKey(int code)
{
  // The key goes to the page's focused widget, which need not be the one this was called on.
  GRPWIDGET* focused = page ? page->GetFocused() : nullptr;
  if (!focused || !focused->IsEnabled())
    return false;
  return focused->OnKey(code);
}

bool GRPWIDGET::OnKey(int code)
{
  std::u16string value(text.Get() ? text.Get() : u"");
  // Code 8 takes the last character away, 13 is accepted without changing the text, and other
  // codes are appended, cut to 16 bits.
  if (code == 8)
  {
    if (!value.empty())
      value.pop_back();
  }
  else if (code == 13)
    return true;
  else
    value.push_back((char16_t)code);
  SetText(GRPSTRING(value.c_str()));
  return true;
}

bool GRPWIDGET::SetVisible(const GRPSTRING& widgetName, bool flag)
{
  GRPWIDGET* widget = page ? page->FindWidget(widgetName) : nullptr;
  if (widget)
    widget->SetShown(flag);
  // True even when the page has no widget of that name.
  return true;
}

void GRPWIDGET::SetShown(bool flag)
{
  if (flag)
  {
    if (state != GRPWIDGET_STATE_NORMAL && HasStateRule(GRPWIDGET_STATE_NORMAL))
    {
      // ForceState goes past the hook, so leaving CHECKED has to be reported here.
      if (state == GRPWIDGET_STATE_CHECKED)
        NotifyObservers(45, this);
      ForceState(GRPWIDGET_STATE_NORMAL);
    }
    if (node)
      node->SetVisible(true);
    visible = true;
    return;
  }
  if (state != GRPWIDGET_STATE_DISABLED && HasStateRule(GRPWIDGET_STATE_DISABLED))
    ForceState(GRPWIDGET_STATE_DISABLED);
  visible = false;
  if (node)
    node->SetVisible(false);
}

bool GRPWIDGET::SetEnabled(bool flag)
{
  int wanted = flag ? GRPWIDGET_STATE_NORMAL : GRPWIDGET_STATE_DISABLED;
  // The state follows only where a rule for it exists, but the flag below is set regardless;
  // IsEnabled reads both.
  if (state != wanted && HasStateRule(wanted))
    ForceState(wanted);
  enabled = flag;
  return flag;
}

bool GRPWIDGET::RunCommands()
{
  return GRPWIDGETCOMMANDS::RunList(this, commands);
}

bool GRPWIDGET::RunCommand(const std::string& command)
{
  return GRPWIDGETCOMMANDS::Run(this, command);
}

bool GRPWIDGET::PlaySound(const GRPSTRING& soundName)
{
  return GRPWIDGETCOMMANDS::PlaySound(this, soundName);
}

bool GRPWIDGET::Submit(const GRPSTRING& formName)
{
  return GRPWIDGETCOMMANDS::Submit(this, formName);
}

bool GRPWIDGET::ClearForm(const GRPSTRING& formName)
{
  return GRPWIDGETCOMMANDS::ClearForm(this, formName);
}

void GRPWIDGET::ApplyJSON(const std::string& json)
{
  GRPWIDGETCOMMANDS::ApplyJSON(this, json);
}

bool GRPWIDGET::IsVisible()
{
  if (node && !node->IsVisible())
    return false;
  // One hidden ancestor hides the whole subtree, while the children keep their own flags.
  for (GRPWIDGET* widget = this; widget; widget = widget->parent)
    if (!widget->visible)
      return false;
  return true;
}

bool GRPWIDGET::IsEnabled()
{
  if (state == GRPWIDGET_STATE_DISABLED)
    return false;
  for (GRPWIDGET* widget = this; widget; widget = widget->parent)
    if (!widget->enabled)
      return false;
  return true;
}

bool GRPWIDGET::IsShown()
{
  // Display code 5 is what the keywords "none" and "hidden" give.
  int display = (int)GetStyleValue(GRPWIDGETSTYLE_DISPLAY);
  return displayed && display != 1 && display != 5;
}

void GRPWIDGET::SetDisplayed(bool flag)
{
  if (flag == displayed)
    return;
  displayed = flag;
  dirty |= GRPWIDGET_DIRTY_LAYOUT;
  if (parent)
    parent->dirty |= GRPWIDGET_DIRTY_LAYOUT;
}

bool GRPWIDGET::IsInside(float x, float y)
{
  GRPVECTOR at = node ? node->GetWorldPosition() : GRPVECTOR();
  float dx = x - at.x;
  float dy = y - at.y;
  return dx > 0 && dx < GetDrawnWidth() && dy > 0 && dy < box.height;
}
