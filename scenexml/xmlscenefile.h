#ifndef MOPRA_SCENEXML_XMLSCENEFILE_H
#define MOPRA_SCENEXML_XMLSCENEFILE_H

#include <memory>
#include <new>

#include "foundation/grpstring.h"
#include "graphics/grpobject.h"
#include "import/grpimporter.h"
#include "scenexml/xmlscene.h"

namespace AI
{
class LOGIC;
}

// What both scene description readers do around the sections: the load path
// they share (read and parse the file, read its sections, build) and its
// steps (read the file, report a failure, give the target a fresh logic).
class XMLSCENEFILE
{
public:
  // The file of the "graphics" folder, one unit per byte (a UTF-8
  // byte-order mark skipped, a 0 byte ends the text); false with one line
  // from source when it cannot be read, is empty or too large.
  static bool ReadText(const char* source, const char16_t* file, GRPSTRING& text);
  // One line from source naming the file and the reason.
  static void Fail(const char* source, const char16_t* file, const char* reason);
  // A new logic holding one controller that knows the target (the target
  // gets it when its sections have been read).
  static AI::LOGIC* StartLogic(GRPOBJECT* target);
  // The reader's load into its target: the file read and parsed, its
  // sections read into the scene, then build(); the target when build()
  // succeeds, else null. A file that cannot be read or parsed, or a failed
  // section, gives null and one line from source. The scene is cleared
  // after the build (and when the file or a section cannot be read).
  // The scene's notes are written after a build that succeeds, one line
  // each (a failed load has its one line). Memory refused anywhere in the
  // load (std::bad_alloc) ends it at the outermost description: null and
  // one line naming that description; what was built goes with the scene
  // (and with the target when the load made it).
  template <class BUILD>
  static GRPOBJECT* LoadInto(const char* source, const char16_t* file, GRPIMPORTER& reader, XMLSCENE& scene,
                             BUILD build)
  {
    XMLSCENE::NESTING level(file);
    if (XMLSCENE::NESTING::Depth() > 1)
      return LoadLevel(source, file, reader, scene, build);
    try
    {
      return LoadLevel(source, file, reader, scene, build);
    }
    catch (const std::bad_alloc&)
    {
      scene.Clear();
      Fail(source, file, "no memory to load the description");
      return nullptr;
    }
  }
  // LoadInto's steps at one level of nesting.
  template <class BUILD>
  static GRPOBJECT* LoadLevel(const char* source, const char16_t* file, GRPIMPORTER& reader, XMLSCENE& scene,
                              BUILD build)
  {
    if (RefuseTooDeep(source, file))
      return nullptr;
    if (!ReadScene(source, file, reader, scene))
      return nullptr;
    // A description loaded as one of its layers finds the logic it builds on.
    XMLSCENE::BUILDING building(scene.GetController() ? reader.GetObject() : nullptr);
    GRPOBJECT* result = build() ? reader.GetObject() : nullptr;
    if (result)
      WriteNotes(source, file, scene);
    scene.Clear();
    return result;
  }
  // The steps of LoadInto before the build; false after its line. A target
  // that an enclosing load builds keeps its logic: the behaviour this
  // description gives is left out with a note, and the scene has no
  // controller.
  static bool ReadScene(const char* source, const char16_t* file, GRPIMPORTER& reader, XMLSCENE& scene);
  static void WriteNotes(const char* source, const char16_t* file, const XMLSCENE& scene);
  // Past the nesting limit: true after one line from source naming the file
  // (and guessing at a layer naming its own description when one does).
  static bool RefuseTooDeep(const char* source, const char16_t* file);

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

private:
  // The scene read states, commands, overlays or counters.
  static bool HasBehaviour(XMLSCENE& scene);
};

#endif
