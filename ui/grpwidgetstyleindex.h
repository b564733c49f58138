#ifndef MOPRA_UI_GRPWIDGETSTYLEINDEX_H
#define MOPRA_UI_GRPWIDGETSTYLEINDEX_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class GRPWIDGET;
class GRPWIDGETSTYLECLASS;
class GRPWIDGETSTYLELIST;

// A page's selector parts filed by kind and name beside its style lists, so
// that a widget's candidate classes are found from its tag, name and class
// tokens without walking every class. The lists stay the page's: the index
// files the classes added to them since it last looked, and starts again
// when a list it filed is gone or shorter.
class GRPWIDGETSTYLEINDEX
{
public:
  // The widget's candidates in the lists' order (list by list, each list's
  // classes in rule order, a class once per part that matches the widget
  // by name), as a walk of every list gives them.
  void Match(const std::vector<GRPWIDGETSTYLELIST*>& lists, GRPWIDGET* widget,
             std::vector<GRPWIDGETSTYLECLASS*>& candidates);
  // For lists about to be deleted.
  void Clear();

private:
  // Where a part stands: its list, its class's place there, its own place
  // in the class.
  struct PLACE
  {
    uint32_t list;
    uint32_t index;
    uint32_t part;
    GRPWIDGETSTYLECLASS* styleClass;
  };

  void Update(const std::vector<GRPWIDGETSTYLELIST*>& lists);
  void File(uint32_t list, uint32_t index, GRPWIDGETSTYLECLASS* styleClass);
  void Gather(int kind, const char16_t* name, std::vector<PLACE>& found) const;

  // Parts by their kind and name; "*" parts apart.
  std::unordered_map<std::u16string, std::vector<PLACE>> named;
  std::vector<PLACE> any;
  // The lists filed and how many of each one's classes.
  std::vector<GRPWIDGETSTYLELIST*> filedLists;
  std::vector<uint32_t> filedClasses;
};

#endif
