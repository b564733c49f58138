#ifndef MOPRA_UI_GRPWIDGETSTYLECLASS_H
#define MOPRA_UI_GRPWIDGETSTYLECLASS_H

#include <map>
#include <string>
#include <vector>

#include "foundation/grpcolor.h"
#include "graphics/grpanimatable.h"
#include "ui/grpwidgetstyle.h"

class GRPWIDGET;
class GRPWIDGETSELECTOR;

// One selector with its declarations: the values by property id (one each)
// and the selector parts in text order. Applying a class writes its values
// into a widget in ascending id.
class GRPWIDGETSTYLECLASS : public GRPANIMATABLE
{
public:
  GRPWIDGETSTYLECLASS() = default;
  ~GRPWIDGETSTYLECLASS() override;
  GRPWIDGETSTYLECLASS(const GRPWIDGETSTYLECLASS&) = delete;
  GRPWIDGETSTYLECLASS& operator=(const GRPWIDGETSTYLECLASS&) = delete;

  // Parts from the last to the first against the widget and one ancestor per
  // part; running out of ancestors matches.
  bool Matches(GRPWIDGET* widget) const;
  bool Apply(GRPWIDGET* widget);
  bool ApplyValue(GRPWIDGET* widget, int id, const GRPWIDGETSTYLE* value);
  // The channel is a property id the class declares; others are ignored.
  bool SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
                        double base) override;

  // Stores the value under its id, deleting one the id held.
  void SetValue(int id, GRPWIDGETSTYLE* value);
  const GRPWIDGETSTYLE* GetValue(int id) const;
  // Declarations without a value (a property taken out) are deleted.
  void DropEmptyValues();
  bool HasValue(int id) const { return values.count(id) != 0; }
  // True when a part requires exactly this state.
  bool HasStateRule(int state) const;
  void Clear();

  std::map<int, GRPWIDGETSTYLE*>* GetValues() { return &values; }
  std::vector<GRPWIDGETSELECTOR*>* GetParts() { return &parts; }
  bool IsChanged() const { return changed; }
  void SetChanged(bool value) { changed = value; }
  // A rule of the default HTML sheet, not of the page.
  bool IsDefault() const { return fromDefaultSheet; }
  void SetDefault(bool value) { fromDefaultSheet = value; }

private:
  std::map<int, GRPWIDGETSTYLE*> values;
  std::vector<GRPWIDGETSELECTOR*> parts;
  bool changed = false;
  bool fromDefaultSheet = false;
};

// Colours as CSS writes them: "#rrggbb", "#rgb", names, rgb(), rgba(); any
// other text gives opaque white.
GRPCOLOR ParseColor(const std::string& text);
bool StoreColor(GRPWIDGET* widget, int slot, const std::string& text);
// A Base64 picture as the widget's content picture (slot 2); true when a
// material was made.
bool LoadEmbeddedPicture(GRPWIDGET* widget, const std::string& text);

#endif
