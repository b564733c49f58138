#ifndef MOPRA_UI_GRPWIDGETSTYLESHEET_H
#define MOPRA_UI_GRPWIDGETSTYLESHEET_H

#include <map>
#include <string>
#include <string_view>

#include "foundation/grpstring.h"
#include "ui/grpwidgetstyle.h"

class GRPWIDGETSTYLECLASS;
class GRPWIDGETSTYLELIST;

// The CSS dialect of the pages: the property table (names, ids, inherited
// flags, percent references) and the parser that turns CSS text into style
// classes. There is no specificity: classes apply in list and rule order,
// and each class in ascending property id.
class GRPWIDGETSTYLESHEET
{
public:
  // Throws std::bad_alloc, leaving nothing, when the table cannot be made.
  GRPWIDGETSTYLESHEET();
  // Also deletes the process-wide colour table; the next lookup makes it.
  virtual ~GRPWIDGETSTYLESHEET();
  GRPWIDGETSTYLESHEET(const GRPWIDGETSTYLESHEET&) = delete;
  GRPWIDGETSTYLESHEET& operator=(const GRPWIDGETSTYLESHEET&) = delete;

  // One class per selector of every rule, appended to the list. True, or
  // false when memory was refused for a rule or a declaration: it is left
  // out with one line naming it (a rule never loses one part of its
  // selector alone, which would make it match more than it says); a
  // refusal outside any rule leaves the rest of the sheet out, one line.
  bool ParseSheet(GRPWIDGETSTYLELIST* list, std::string_view text);
  GRPWIDGETSTYLECLASS* MakeClass(std::string_view selector, std::string_view declarations);
  bool ParseDeclarations(GRPWIDGETSTYLECLASS* styleClass, std::string_view text);
  // False when a rule or declaration of it was left out (ParseSheet).
  bool LoadDefaultSheet(GRPWIDGETSTYLELIST* list);

  const std::map<int, GRPWIDGETSTYLE*>& GetPropertyTable() const { return descriptors; }
  // The descriptor of a property id, or null.
  const GRPWIDGETSTYLE* GetDescriptor(int id) const;
  bool AddDescriptor(GRPWIDGETSTYLE* descriptor);
  // The id of a property name, 0 when the dialect lacks it.
  int GetPropertyId(std::string_view name) const;

  // The two texts of the default HTML sheet, in order.
  static const char* const DEFAULT_SHEET[2];

private:
  std::map<std::string, int, std::less<>> names;
  std::map<int, GRPWIDGETSTYLE*> descriptors;
  // Rules and declarations left out for want of memory, ever.
  uint32_t refusals = 0;

  void BuildTables();
  void DeleteDescriptors();
  // The rules of the text into the list; a refused throwing new out of it
  // is the rest of the sheet left out.
  void ParseRules(GRPWIDGETSTYLELIST* list, std::string_view text);
  // One declaration into the class; false when the nothrow new is refused.
  bool AddDeclaration(GRPWIDGETSTYLECLASS* styleClass, int id, std::string_view name, std::string_view value);
  // One line naming what memory was refused for; counted.
  void LeftOut(const char* what, std::string_view text);
};

// The length reader: a number with its unit (1 px, em x 16 or bare; 2 %;
// 3 vh; 4 vw). A text starting with a letter is a keyword: unit 5, false,
// value untouched.
bool ReadLength(const GRPSTRING& text, float& value, int& unit);
bool ReadLength(std::string_view text, float& value, int& unit);

#endif
