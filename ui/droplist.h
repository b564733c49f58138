#ifndef MOPRA_UI_DROPLIST_H
#define MOPRA_UI_DROPLIST_H

#include <vector>

#include "ui/grpwidget.h"

// A drop-down list ("select"): its options sit in a drop box that opens on
// a press (holding the page's pointer capture) and closes on a choice or a
// press outside. A choice copies the option's text into the list and tells
// the pass's observers (event 62).
class DROPLIST : public GRPWIDGET
{
public:
  // One entry of the list ("option").
  class OPTION : public GRPWIDGET
  {
  public:
    using GRPWIDGET::Notify;
    bool Notify(int event, GRPSUBJECT* subject) override;
    int index = 0; // position in the drop box, from 1
    DROPLIST* list = nullptr;
  };

  void Clear() override;
  bool BuildControlPart() override;
  void SetText(const GRPSTRING& value) override {}
  void ApplyAttributes() override {}
  bool OnKey(int code) override { return true; }
  // Options go into the drop box, words onto the list, nothing else.
  void AddChild(GRPWIDGET* child, GRPWIDGET* after) override;
  using GRPWIDGET::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

  // An option of the text (and id) through the page's markup; both escaped.
  GRPWIDGET* AddOption(const GRPSTRING& optionText, const GRPSTRING& id);
  bool AddOptionWidget(GRPWIDGET* child);
  void Open();
  void Close();
  // The drop box's child at the index (from 0); nothing past the last.
  void SelectIndex(size_t index);
  void SelectOption(OPTION* option);

  bool IsOpen() const { return open; }
  GRPWIDGET* GetDropBox() const { return dropBox; }
  const std::vector<OPTION*>& GetSelected() const { return selected; }

private:
  bool open = false;
  GRPWIDGET* dropBox = nullptr;
  std::vector<OPTION*> selected;
};

#endif
