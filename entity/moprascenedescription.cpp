/*
 * Turns the JSON text of a scene into plain records, so that a bad description is refused before
 * any scene object is made from it. Read clears the record, parses the text, checks the list sizes
 * and then runs the four list readers in turn. Numbers go through ReadNumber, and the first one
 * out of bounds ends the whole read, its explanation travelling up through the shared member
 * reason. A failed read leaves the record empty, so a caller gets either the full description or
 * nothing.
 */
#include "entity/moprascenedescription.h"

#include <cmath> // std::isfinite, std::fabs

#include "foundation/kjsonnode.h"
#include "foundation/kreaderlimits.h"

namespace MOPRA
{
namespace
{
// The member of that key, or null; the tree is not changed.
const KJSONNODE* Member(const KJSONNODE& parent, const char* key)
{
  auto at = parent.children.find(key);
  return at == parent.children.end() ? nullptr : &at->second;
}

// A key whose value reads as false counts as absent, just like a missing one. After a true result
// Member cannot return null for that key, which is why callers dereference it unchecked.
bool Present(const KJSONNODE& parent, const char* key)
{
  const KJSONNODE* member = Member(parent, key);
  return member && member->GetBoolean();
}

const KJSONNODE EMPTY;

const KJSONNODE& Item(const KJSONNODE& node, size_t index)
{
  return index < node.items.size() ? node.items[index] : EMPTY;
}

// Type by name: "sun" and "directional" 0, "spot" 2, anything else point.
int32_t LightType(const std::string& text)
{
  if (text == "sun" || text == "directional")
    return 0;
  return text == "spot" ? 2 : 1;
}
} // namespace

bool SCENEDESCRIPTION::ReadNumber(const KJSONNODE& node, float& out)
{
  out = node.GetFloat();
  // The limit itself is accepted, with either sign; NaN and the infinities are refused.
  if (std::isfinite(out) && std::fabs(out) <= KREADERLIMITS::SCENE_MAX_NUMBER)
    return true;
  // Only the first 32 characters are quoted, which keeps a very long literal from swelling the
  // message.
  reason = "the number \"" + node.value.substr(0, 32) + "\" is out of bounds";
  out = 0.0f;
  return false;
}

// An absent key is a success: out is reset to zeros and not present, and the caller keeps its own
// defaults. Exactly three items are read when the key is there; further ones are ignored and
// missing ones come from EMPTY, so a two-number "cut" is accepted.
bool SCENEDESCRIPTION::ReadVector(const KJSONNODE& parent, const char* key, VECTOR& out)
{
  out = VECTOR();
  if (!Present(parent, key))
    return true;
  out.present = true;
  const KJSONNODE& node = *Member(parent, key);
  for (size_t i = 0; i < 3; i++)
    if (!ReadNumber(Item(node, i), out.v[i]))
      return false;
  return true;
}

SCENEDESCRIPTION::TEXT SCENEDESCRIPTION::ReadText(const KJSONNODE& parent, const char* key)
{
  TEXT out;
  out.present = Present(parent, key);
  if (out.present)
    out.text = Member(parent, key)->value;
  return out;
}

bool SCENEDESCRIPTION::ReadCameras(const KJSONNODE& root)
{
  // The flag is kept apart from the vector because a present key without items still matters:
  // LoadCameras then retires the old cameras although it has none to add.
  hasCameras = Present(root, "cameras");
  if (!hasCameras)
    return true;
  for (const KJSONNODE& item : Member(root, "cameras")->items)
  {
    CAMERA camera;
    // Looked up with Member rather than Present, so a name is kept even when its text would read
    // as false.
    if (const KJSONNODE* text = Member(item, "name"))
      camera.name = text->value;
    if (!ReadVector(item, "position", camera.position) || !ReadVector(item, "set", camera.angles))
      return false;
    cameras.push_back(camera);
  }
  return true;
}

bool SCENEDESCRIPTION::ReadEntities(const KJSONNODE& root)
{
  hasEntities = Present(root, "entities");
  if (!hasEntities)
    return true;
  for (const KJSONNODE& item : Member(root, "entities")->items)
  {
    ENTITY entity;
    entity.mesh = ReadText(item, "mesh");
    entity.model = ReadText(item, "model");
    entity.name = ReadText(item, "name");
    if (!ReadVector(item, "position", entity.position) || !ReadVector(item, "rotation", entity.rotation) ||
        !ReadVector(item, "scale", entity.scale))
      return false;
    entities.push_back(entity);
  }
  return true;
}

bool SCENEDESCRIPTION::ReadLights(const KJSONNODE& root)
{
  hasLights = Present(root, "lights");
  if (!hasLights)
    return true;
  for (const KJSONNODE& item : Member(root, "lights")->items)
  {
    LIGHT light;
    const KJSONNODE* type = Member(item, "type");
    // A light without a "type" goes through LightType's fallback and becomes a point light.
    light.type = LightType(type ? type->value : std::string());
    light.texture = ReadText(item, "texture");
    light.attach = ReadText(item, "attach");
    if (!ReadVector(item, "position", light.position) || !ReadVector(item, "direction", light.direction) ||
        !ReadVector(item, "cut", light.cut) || !ReadVector(item, "diffuse", light.diffuse))
      return false;
    if (Present(item, "attenuation"))
    {
      const KJSONNODE& node = *Member(item, "attenuation");
      // An array node carries the word "array" as its value. Other nodes are read as one number
      // into the first factor: 0.5 gives (0.5, 0, 0), with present set by hand below because
      // ReadVector was not involved.
      if (node.value == "array")
      {
        if (!ReadVector(item, "attenuation", light.attenuation))
          return false;
      }
      else if (!ReadNumber(node, light.attenuation.v[0]))
        return false;
      light.attenuation.present = true;
    }
    lights.push_back(light);
  }
  return true;
}

bool SCENEDESCRIPTION::ReadPostProcesses(const KJSONNODE& root)
{
  hasPostProcesses = Present(root, "postproduction");
  if (!hasPostProcesses)
    return true;
  for (const KJSONNODE& item : Member(root, "postproduction")->items)
  {
    POSTPROCESS post;
    if (const KJSONNODE* type = Member(item, "type"))
      post.type = type->value;
    // Without the key the field keeps 0, which LoadPostProcesses later replaces by its default.
    const KJSONNODE* gamma = Member(item, "gamma");
    const KJSONNODE* exposure = Member(item, "exposure");
    if ((gamma && !ReadNumber(*gamma, post.gamma)) || (exposure && !ReadNumber(*exposure, post.exposure)))
      return false;
    postProcesses.push_back(post);
  }
  return true;
}

bool SCENEDESCRIPTION::Read(const std::string& text, std::string& failure)
{
  *this = SCENEDESCRIPTION();
  KJSONNODE root = KJSONNODE::Parse(text);
  if (root.key != "root" || root.value.empty())
  {
    failure = "no JSON object";
    return false;
  }
  // Sizes are checked before any record is built, and a list of exactly the limit passes. Member
  // is used, so the limit also holds for a list that would not count as present.
  const char* const lists[3] = {"cameras", "entities", "lights"};
  for (const char* key : lists)
    if (const KJSONNODE* list = Member(root, key))
      if (list->items.size() > KREADERLIMITS::SCENE_MAX_ITEMS)
      {
        failure = std::string("more than ") + std::to_string(KREADERLIMITS::SCENE_MAX_ITEMS) + " \"" + key + "\"";
        return false;
      }
  if (const KJSONNODE* list = Member(root, "postproduction"))
    if (list->items.size() > KREADERLIMITS::SCENE_MAX_POSTPROCESSES)
    {
      failure = "more than " + std::to_string(KREADERLIMITS::SCENE_MAX_POSTPROCESSES) + " \"postproduction\"";
      return false;
    }
  environment = Present(root, "environment") ? ReadText(*Member(root, "environment"), "texture") : TEXT();
  // Presence follows the "environment" key itself and overrides what ReadText reported for the
  // texture inside it.
  environment.present = Present(root, "environment");
  if (!ReadCameras(root) || !ReadEntities(root) || !ReadLights(root) || !ReadPostProcesses(root))
  {
    // The reason has to be copied out first, since the reset on the next line clears it too.
    failure = reason;
    *this = SCENEDESCRIPTION();
    return false;
  }
  return true;
}
} // namespace MOPRA
