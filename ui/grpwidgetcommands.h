#ifndef MOPRA_UI_GRPWIDGETCOMMANDS_H
#define MOPRA_UI_GRPWIDGETCOMMANDS_H

#include <string>

#include "foundation/grpstring.h"

class GRPWIDGET;

// The command language of a widget's "action" attribute ("verb:argument"
// separated by ";") and the form operations the verbs reach.
class GRPWIDGETCOMMANDS
{
public:
  // Runs the commands in order; stops at the first that fails (false).
  static bool RunList(GRPWIDGET* widget, const std::string& list);
  // One command: close, open, play, key, submit, clear, show, hide; any
  // other verb does nothing and answers true.
  static bool Run(GRPWIDGET* widget, const std::string& command);
  // Loads and plays the sound; the pass hears event 47 in every case.
  static bool PlaySound(GRPWIDGET* widget, const GRPSTRING& name);
  // The form's inputs as a JSON object into the form's data; event 48.
  static bool Submit(GRPWIDGET* widget, const GRPSTRING& name);
  static bool ClearForm(GRPWIDGET* widget, const GRPSTRING& name);
  // Each member of the top object sets the text of the descendant of that name.
  static void ApplyJSON(GRPWIDGET* widget, const std::string& json);
  // The text as the contents of a JSON string (quotation marks, backslashes
  // and control characters escaped), UTF-8.
  static std::string EscapeJSON(const GRPSTRING& text);
  // The form's JSON text: one "name":"value" line per input, in tree order.
  static std::string FormJSON(GRPWIDGET* form);

private:
  // The named widget of the page, else the nearest enclosing form.
  static GRPWIDGET* FindTarget(GRPWIDGET* widget, const GRPSTRING& name);
};

#endif
