// The "passes" and "schemes" sections and their build: render passes of
// the pass manager added to the object, numbered program/material schemes.
#include "scenexml/xmlscene.h"

#include <memory>
#include <string>

#include "graphics/grpelement.h"
#include "graphics/grpobject.h"
#include "graphics/grppass.h"
#include "graphics/grppassmanager.h"

namespace
{
// Clear mask keywords: the GL buffer bits.
const XMLSCENE::KEYWORD CLEARFLAGS[] = {{u"depth", 0x100}, {u"stencil", 0x400}, {u"color", 0x4000}};

// Gives the pass setters a valid empty text where the string has no buffer.
const char16_t* Units(const GRPSTRING& text)
{
  return text.Get() ? text.Get() : u"";
}

// The description's texts hold one byte per unit.
std::string Narrow(const GRPSTRING& text)
{
  // Keeps the low byte of each unit, which undoes the widening done when the file was read: the
  // units C3 A9 become the same two bytes again, so UTF-8 names come through whole.
  std::string bytes;
  for (uint32_t i = 0; i < text.GetSize(); i++)
    bytes += (char)(uint8_t)text.Get()[i];
  return bytes;
}

// Linear search, run once per element by AddAllBut, which suits short lists.
bool InList(const std::vector<GRPSTRING>& names, const GRPSTRING& name)
{
  for (const GRPSTRING& listed : names)
    if (listed == name)
      return true;
  return false;
}

// Every element of the object named so (insertion order) joins the pass.
void AddNamed(GRPOBJECT* target, GRPPASS* pass, const GRPSTRING& name)
{
  // A name that no element has adds nothing and is not reported.
  KVECTOR<GRPELEMENT*>* elements = target->GetElements();
  for (uint32_t i = 0; i < elements->size; i++)
    if (elements->data[i] && *elements->data[i]->GetName() == name)
      pass->Add(elements->data[i]);
}

// Every element named by none of the rejects joins the pass.
void AddAllBut(GRPOBJECT* target, GRPPASS* pass, const std::vector<GRPSTRING>& rejects)
{
  KVECTOR<GRPELEMENT*>* elements = target->GetElements();
  for (uint32_t i = 0; i < elements->size; i++)
    if (elements->data[i] && !InList(rejects, *elements->data[i]->GetName()))
      pass->Add(elements->data[i]);
}
} // namespace

//---------------------------------------------------------------- reading

void XMLSCENE::ReadPassPart(PASS& pass, XML::ELEMENT* part)
{
  if (IsNamed(part, u"camera"))
    pass.camera = Text(part, u"name");
  else if (IsNamed(part, u"clear"))
    pass.clearMask = KeywordFlags(Text(part, u"flags"), CLEARFLAGS, 3, 0, 1);
  else if (IsNamed(part, u"clone"))
  {
    pass.clone = Bool(part, u"value");
    // Names are appended, so a second "clone" part adds to the lists of the first, while its value
    // replaces the earlier one.
    for (XML::ELEMENT* entry : Children(part, u"accept"))
      pass.accept.push_back(Text(entry, u"name"));
    for (XML::ELEMENT* entry : Children(part, u"reject"))
      pass.reject.push_back(Text(entry, u"name"));
  }
  else if (IsNamed(part, u"rect"))
  {
    // Zeroing the four edges first makes an edge that is not given count as 0. A rect with just
    // right 1 and top 1 becomes left 0, bottom 0, right 1, top 1.
    pass.left = pass.bottom = pass.right = pass.top = 0.0f;
    for (XML::ELEMENT* edge : Children(part, nullptr))
    {
      float* field = IsNamed(edge, u"top")      ? &pass.top
                     : IsNamed(edge, u"bottom") ? &pass.bottom
                     : IsNamed(edge, u"left")   ? &pass.left
                     : IsNamed(edge, u"right")  ? &pass.right
                                                : nullptr;
      if (field)
        *field = Float(edge, u"value");
    }
  }
  else if (IsNamed(part, u"material"))
    pass.material = Text(part, u"name");
  else if (IsNamed(part, u"viewport"))
    pass.viewport = Text(part, u"name");
  else if (IsNamed(part, u"light"))
    pass.light = Text(part, u"name");
  else if (IsNamed(part, u"set"))
  {
    // Read at the build; a number changed there is said here, once.
    UInt(part, u"id");
    // A point in the text makes the value a float, so "5" is an integer and "5.0" is not.
    // ApplyPassSettings repeats this test on the stored text, and the two must stay alike.
    if (Text(part, u"value").FindCharacter(u'.') >= 0)
      Double(part, u"value");
    else
      UInt(part, u"value");
    pass.parameters.emplace_back(Text(part, u"id"), Text(part, u"value"));
  }
}

void XMLSCENE::ReadPasses(XML::ELEMENT* section)
{
  for (XML::ELEMENT* item : Children(section, nullptr))
  {
    // An entry without a name or a type is dropped without a note.
    if (!Has(item, u"name") || !Has(item, u"type"))
      continue;
    std::unique_ptr<PASS> pass(new PASS());
    pass->name = Text(item, u"name");
    pass->type = Text(item, u"type");
    pass->priority = Int(item, u"priority", 100);
    for (XML::ELEMENT* part : Children(item, nullptr))
      ReadPassPart(*pass, part);
    passes.push_back(std::move(pass));
  }
}

void XMLSCENE::ReadSchemes(XML::ELEMENT* section)
{
  for (XML::ELEMENT* item : Children(section, u"scheme"))
  {
    int32_t number = Int(item, u"id");
    // A later scheme of the same number replaces the earlier one.
    SCHEME& scheme = schemes[number];
    // The reference may be to a scheme read earlier, so its fields are all set again, and the
    // entries are cleared or the two schemes would mix.
    scheme.number = number;
    scheme.name = Text(item, u"name");
    scheme.entries.clear();
    // In this form the scheme keeps its number and name but has no entries.
    if (!form.schemeEntries)
      continue;
    for (XML::ELEMENT* entry : Children(item, nullptr))
      scheme.entries.push_back({Text(entry, u"name"), Text(entry, u"shader"), Text(entry, u"material")});
  }
}

//---------------------------------------------------------------- build

void XMLSCENE::ApplyPassSettings(const PASS& record, GRPPASS* pass, bool withLight)
{
  // Shared by newly made passes and the main pass. withLight is false for the main pass, which
  // keeps the light it has.
  pass->SetClearMask((uint32_t)record.clearMask);
  pass->SetCameraByName(Units(record.camera));
  if (withLight)
    pass->SetLightByName(Units(record.light));
  pass->SetViewportByName(Units(record.viewport));
  pass->SetMaterialName(Units(record.material));
  pass->SetRect(record.left, record.bottom, record.right, record.top);
  for (const auto& parameter : record.parameters)
  {
    // Key and value are stored as texts and converted here; the point in the value selects the
    // float or the integer setter.
    int32_t key = (int32_t)UIntOf(parameter.first);
    if (parameter.second.FindCharacter(u'.') >= 0)
      pass->SetFloatParameter(key, (float)DoubleOf(parameter.second));
    else
      pass->SetIntParameter(key, (int32_t)UIntOf(parameter.second));
  }
}

void XMLSCENE::BuildPass(PASS& record)
{
  GRPPASSMANAGER* manager = GRPPASSMANAGER::GetInstance(); // null when memory is refused
  // Held here until the target lists it (memory refused included).
  std::unique_ptr<GRPPASS> made(manager ? manager->CreatePass(Units(record.type), record.priority) : nullptr);
  // Without a manager, or when it makes no pass of this type, the record is left unused and the
  // load goes on.
  if (!made)
    return;
  GRPPASS* pass = made.get();
  record.used = true;
  pass->SetName(Units(record.name));
  ApplyPassSettings(record, pass, true);
  pass->SetShareMainDrawList(record.clone);
  // Accepted names are added one after another, so the elements follow the order of the list. A
  // reject list adds everything but its names, and with neither list no element is added here.
  for (const GRPSTRING& name : record.accept)
    AddNamed(target, pass, name);
  if (!record.reject.empty())
    AddAllBut(target, pass, record.reject);
  target->AddPass(pass);
  // Released after the target has listed the pass; an exception before this point still frees it.
  made.release();
  // The settings above passed on the camera and light names; here the target's own objects of
  // those names are set, if a name was given.
  if (!record.camera.IsEmpty())
    pass->SetCamera(target->GetCamera(Units(record.camera)));
  if (!record.light.IsEmpty())
    pass->SetLight(target->GetLight(Units(record.light)));
}

bool XMLSCENE::BuildPasses(GRPPASS* mainPass)
{
  // No target or a cancelled load counts as success with nothing built.
  if (!target || IsCancelled())
    return true;
  for (const std::unique_ptr<PASS>& record : passes)
  {
    // A record named "main" does not make a pass. It changes the existing main pass when the form
    // allows it and one was given, and is otherwise left unused.
    if (record->name != u"main")
      BuildPass(*record);
    else if (form.mainPass && mainPass)
    {
      record->used = true;
      // Not its name, type, priority, light, draw list or sharing.
      ApplyPassSettings(*record, mainPass, false);
    }
  }
  return true;
}

void XMLSCENE::ApplySchemes()
{
  if (!target)
    return;
  for (const auto& numbered : schemes)
  {
    // A scheme without entries is still added under its number. The cast makes a negative number
    // large: -1 becomes 4294967295.
    GRPOBJECT::SCHEME entries;
    for (const SCHEME::ENTRY& entry : numbered.second.entries)
      entries.Add({Narrow(entry.name), Narrow(entry.shader), Narrow(entry.material)});
    target->AddScheme((uint32_t)numbered.first, entries);
  }
}
