#ifndef MOPRA_SCENEXML_XMLSCENEFILE_H
#define MOPRA_SCENEXML_XMLSCENEFILE_H

#include <memory>
#include <new>

#include "foundation/grpstring.h"
#include "graphics/grpobject.h"

namespace AI
{
class CONTROLLER;
}

// What both scene description readers do around the sections: read the
// file, report a failure, give the target a fresh behaviour logic.
class XMLSCENEFILE
{
public:
  // The file of the "graphics" folder, one unit per byte (a UTF-8
  // byte-order mark skipped, a 0 byte ends the text); false with one line
  // from source when it cannot be read, is empty or too large.
  static bool ReadText(const char* source, const char16_t* file, GRPSTRING& text);
  // One line from source naming the file and the reason.
  static void Fail(const char* source, const char16_t* file, const char* reason);
  // A new logic on the target (the old one deleted) holding one controller
  // that knows the target; that controller.
  static AI::CONTROLLER* StartLogic(GRPOBJECT* target);
  // loadInto() into the target; without one, into an object made here that
  // goes again when the load fails. What loadInto() returned.
  template <class LOADINTO>
  static GRPOBJECT* LoadOwned(GRPOBJECT*& target, LOADINTO loadInto)
  {
    std::unique_ptr<GRPOBJECT> made(target ? nullptr : new (std::nothrow) GRPOBJECT());
    if (made)
      target = made.get();
    if (!target)
      return nullptr;
    GRPOBJECT* result = loadInto();
    if (result)
      made.release();
    else if (made)
      target = nullptr;
    return result;
  }
};

#endif
