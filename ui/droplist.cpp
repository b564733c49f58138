/*
 * Runs a list that shows one chosen option and keeps its options in a separate box, shown only
 * while the list is open. Options pass their event 53 to the list as event 62, and choosing by
 * index takes the same route, so both end in one handler that records the option, shows its text,
 * closes the box and tells the pass's observers. The box must be built before options can be
 * added.
 */
#include "ui/droplist.h"

#include <string>

#include "graphics/grpnode.h"
#include "ui/grpwidgetpagehtml.h"
#include "ui/grpwidgetpass.h"

namespace
{
// Compares only up to the shorter length, so "opt" and "options" both match, while an empty tag
// does not.
bool IsOption(GRPWIDGET* widget)
{
  std::u16string tag(widget->GetTag()->Get() ? widget->GetTag()->Get() : u"");
  return !tag.empty() && std::u16string(u"option").compare(0, std::min<size_t>(tag.size(), 6), tag, 0,
                                                          std::min<size_t>(tag.size(), 6)) == 0;
}
} // namespace

bool DROPLIST::OPTION::Notify(int event, GRPSUBJECT* subject)
{
  // An option's parent is the drop box, so the list is two levels up.
  GRPWIDGET* owner = parent ? parent->GetParent() : nullptr;
  if (event == 53 && owner)
  {
    owner->Notify(62, this);
    return true;
  }
  return GRPWIDGET::Notify(event, subject);
}

bool DROPLIST::BuildControlPart()
{
  // Built once: later restyles keep the drop box and its options.
  if (dropBox || !page)
    return true;
  GRPSTRING tag(u"dropbox");
  dropBox = page->CreateWidget(tag, GRPSTRING(), GRPSTRING(), tag,
                               "position:absolute;width:100%;top:25px;z-index:1", GRPSTRING());
  if (!dropBox)
    return true;
  dropBox->zIndex = 2;
  GRPWIDGET::AddChild(dropBox, nullptr);
  Close();
  dropBox->AddObserver(this);
  return true;
}

void DROPLIST::AddChild(GRPWIDGET* child, GRPWIDGET* after)
{
  if (!child)
    return;
  if (child == dropBox || *child->GetTag() == u"anonymous_text")
    GRPWIDGET::AddChild(child, after);
  else
    AddOptionWidget(child);
}

bool DROPLIST::AddOptionWidget(GRPWIDGET* child)
{
  if (*child->GetTag() == u"anonymous_text")
  {
    GRPWIDGET::AddChild(child, nullptr);
    return true;
  }
  if (!IsOption(child) || !dropBox)
    return true;
  dropBox->AddChild(child, nullptr);
  // An open list shows its options one under the other, each as wide as it.
  child->SetInlineStyle("display:block");
  OPTION* option = dynamic_cast<OPTION*>(child);
  if (!option)
    return true;
  option->list = this;
  // Counted after the insertion, so it starts at 1: the option with index 1 is the one
  // SelectIndex(0) picks.
  option->index = (int)dropBox->GetChildren()->size();
  if (option->index == 1)
  {
    // The first option becomes the initial choice without event 62, so observers hear nothing.
    GRPWIDGET::SetText(*option->GetText());
    selected.assign(1, option);
  }
  return true;
}

GRPWIDGET* DROPLIST::AddOption(const GRPSTRING& optionText, const GRPSTRING& id)
{
  if (!page)
    return nullptr;
  std::u16string markup = u"<option";
  // Escaping keeps quotes and angle brackets in the id or text from ending the attribute or
  // element early.
  if (!id.IsEmpty())
    markup += u" id=\"" + std::u16string(GRPWIDGETPAGEHTML::EscapeMarkup(id).Get()) + u"\"";
  markup += u">" + std::u16string(GRPWIDGETPAGEHTML::EscapeMarkup(optionText).Get()) + u"</option>";
  return page->InsertMarkup(GRPSTRING(markup.c_str()), this, nullptr);
}

void DROPLIST::Open()
{
  open = true;
  if (dropBox)
  {
    dropBox->SetShown(true);
    dropBox->zIndex = 2;
  }
  if (page)
    page->SetCaptured(this);
}

void DROPLIST::Close()
{
  open = false;
  if (dropBox)
    dropBox->SetShown(false);
  // Releases the capture only if this list holds it, so closing leaves another widget's capture
  // alone.
  if (page && page->GetCaptured() == this)
    page->SetCaptured(nullptr);
}

void DROPLIST::SelectIndex(size_t index)
{
  if (!dropBox || index >= dropBox->GetChildren()->size())
    return;
  Notify(62, (*dropBox->GetChildren())[index]);
}

void DROPLIST::SelectOption(OPTION* option)
{
  GRPWIDGET::SetText(*option->GetText());
  Close();
  if (page && page->GetPass())
    page->GetPass()->NotifyObservers(62, option);
}

void DROPLIST::Clear()
{
  selected.clear();
  text.Set(u"");
  displayText.Set(u"");
  // The text fields were written directly, so the rebuild and layout are requested here.
  dirty |= GRPWIDGET_DIRTY_BUILDTEXT | GRPWIDGET_DIRTY_LAYOUT;
  if (dropBox)
    dropBox->Clear();
}

bool DROPLIST::Notify(int event, GRPSUBJECT* subject)
{
  if (event == 53)
  {
    if (open)
      Close();
    else
      Open();
    return true;
  }
  // When the list is closed, event 41 falls through to the base class.
  if (event == 41 && open)
  {
    Close();
    return true;
  }
  if (event == 62)
  {
    OPTION* option = dynamic_cast<OPTION*>(subject);
    if (!option)
      return true;
    selected.assign(1, option);
    SelectOption(option);
    return true;
  }
  return GRPWIDGET::Notify(event, subject);
}
