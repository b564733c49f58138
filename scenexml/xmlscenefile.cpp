/*
 * Carries out the load path shared by the scene description readers, up to the point where the
 * build starts. A file is read as raw bytes into a string, parsed, and its sections are copied
 * into the scene while a new logic and controller wait beside the target. The target receives that
 * logic once the sections have been read, so a failure before then leaves its old logic untouched.
 * When an enclosing load is already building the same target, the new logic is dropped instead.
 * Each failing step of the load writes its own log line.
 */
#include "scenexml/xmlscenefile.h"

#include <memory>
#include <string>

#include "foundation/klogsink.h"
#include "foundation/kreaderlimits.h"
#include "foundation/rapidxml.h"
#include "graphics/grpobject.h"
#include "platform/grpfile.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "scenexml/aicontroller.h"
#include "scenexml/ailogic.h"

namespace
{
// A byte-order mark, or blanks and line breaks up to a '<', in 16-bit units
// of either byte order.
bool IsUtf16(const uint8_t* bytes, uint32_t count)
{
  if (count >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
    return true;
  // low is the place of the text byte in a unit: 0 for little-endian, 1 for big-endian. The bytes
  // 3C 00 match in the first round and 00 3C in the second, while the UTF-8 text "<?" fails both
  // because neither byte is 0.
  for (uint32_t low = 0; low < 2; low++)
    for (uint32_t i = 0; i + 1 < count; i += 2)
    {
      uint8_t unit = bytes[i + low];
      if (bytes[i + 1 - low] != 0 || !(unit == '<' || unit == ' ' || unit == '\t' || unit == '\r' || unit == '\n'))
        break;
      if (unit == '<')
        return true;
    }
  return false;
}
} // namespace

void XMLSCENEFILE::Fail(const char* source, const char16_t* file, const char* reason)
{
  KLOGSINK::Log(source, 4, "\"%ls\": %s", file ? file : u"", reason ? reason : "failed");
}

bool XMLSCENEFILE::ReadText(const char* source, const char16_t* file, GRPSTRING& text)
{
  GRPSTRING full(PATHMANAGER::GetInstance()->GetPath(u"graphics"));
  full.Add(file ? file : u"");
  std::unique_ptr<GRPFILE> handle(MOPRA::FACTORY::GetInstance()->CreateFile());
  if (!handle || handle->Open(full.Get(), GRPFILE::MODE_READ) != 0)
  {
    Fail(source, file, "cannot be opened");
    return false;
  }
  uint32_t size = handle->QuerySize();
  if (size > KREADERLIMITS::SCENE_XML_MAX_FILE_BYTES)
  {
    Fail(source, file, "larger than the limit");
    return false;
  }
  // A size of 0 skips the read and ends as "empty" below, like a read that returns nothing.
  uint32_t count = size ? handle->ReadAll() : 0;
  const uint8_t* bytes = handle->GetBuffer();
  if (!count || !bytes)
  {
    Fail(source, file, "empty");
    return false;
  }
  // Read as bytes, UTF-16 would end at its first 0 byte.
  if (IsUtf16(bytes, count))
  {
    Fail(source, file, "UTF-16 text: a description is read as bytes (save it as UTF-8)");
    return false;
  }
  // A UTF-8 byte-order mark is not text.
  uint32_t first = (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ? 3 : 0;
  std::u16string units;
  // The reservation covers the longest case; a 0 byte can end the text earlier.
  units.reserve(count - first);
  for (uint32_t i = first; i < count && bytes[i]; i++)
    units.push_back((char16_t)bytes[i]);
  text.Set(units);
  return true;
}

AI::LOGIC* XMLSCENEFILE::StartLogic(GRPOBJECT* target)
{
  std::unique_ptr<AI::LOGIC> logic(new AI::LOGIC());
  std::unique_ptr<AI::CONTROLLER> controller(new AI::CONTROLLER());
  controller->SetObject(target);
  // The controller is released after the logic has listed it. If adding throws, both smart
  // pointers still own their objects and free them.
  logic->AddController(controller.get());
  controller.release();
  return logic.release();
}

bool XMLSCENEFILE::ReadScene(const char* source, const char16_t* file, GRPIMPORTER& reader, XMLSCENE& scene)
{
  GRPOBJECT* target = reader.GetObject();
  scene.SetTarget(target);
  GRPSTRING text;
  if (!ReadText(source, file, text))
  {
    scene.Clear();
    return false;
  }
  reader.SetPath(file);
  // The sections are copied into the scene: the document ends here.
  RAPIDXML document;
  XML::ELEMENT* top = document.Parse(text.Get());
  if (!top)
  {
    Fail(source, file, document.WasRefused() ? "no memory for the document" : "not well-formed XML");
    return false;
  }
  // The target keeps its logic until the sections have been read.
  std::unique_ptr<AI::LOGIC> logic(StartLogic(target));
  // The one controller that StartLogic added. The scene merely borrows it; the logic here owns it
  // until it moves to the target.
  scene.SetController(logic->GetControllers()->data[0]);
  // A failed section leaves the target to whoever holds it.
  if (!scene.ReadSections(top))
  {
    Fail(source, file, scene.GetFault());
    // The logic, and the controller with it, is destroyed on return, so the scene must not keep
    // the pointer.
    scene.SetController(nullptr);
    scene.Clear();
    return false;
  }
  if (XMLSCENE::BUILDING::Holds(target))
  {
    // Must come before the controller is taken from the scene, since HasBehaviour dereferences it.
    if (HasBehaviour(scene))
      scene.Note(GRPSTRING(u"its behaviour is left out: it is a layer of another description"));
    // LoadLevel sees the null controller and does not mark the target as built a second time.
    scene.SetController(nullptr);
    return true;
  }
  target->SetLogic(logic.release());
  return true;
}

bool XMLSCENEFILE::HasBehaviour(XMLSCENE& scene)
{
  AI::CONTROLLER* controller = scene.GetController();
  return controller->GetStates()->GetSize() || controller->GetCommands()->GetSize() || !scene.overlays.empty() ||
         !scene.scores.empty() || !scene.progressives.empty() || !scene.timers.empty();
}

bool XMLSCENEFILE::RefuseTooDeep(const char* source, const char16_t* file)
{
  if (!XMLSCENE::NESTING::TooDeep())
    return false;
  std::string reason = "descriptions nested deeper than " + std::to_string(KREADERLIMITS::SCENE_XML_MAX_NESTING);
  if (XMLSCENE::NESTING::Reloads())
    reason += " (a layer naming its own description?)";
  Fail(source, file, reason.c_str());
  return true;
}

void XMLSCENEFILE::WriteNotes(const char* source, const char16_t* file, const XMLSCENE& scene)
{
  for (const GRPSTRING& note : scene.GetNotes())
    KLOGSINK::Log(source, 3, "\"%ls\": %ls", file ? file : u"", note.Get());
}
