// MOPRA::MODEL, ".mopra" model descriptions: a model or shape with its
// animations, programs and per-part, per-node and root settings.
#include <stdexcept>

#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationplayer.h"
#include "entity/mopraanimationset.h"
#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopratexturecache.h"
#include "foundation/kjsonnode.h"
#include "foundation/klogsink.h"
#include "graphics/mopraprogramlibrary.h"

namespace MOPRA
{
namespace
{
const char* const SOURCE = "MOPRA::MODEL::LoadDescription";

// Why a description gives no object; empty when the reader that failed
// has written its line already.
struct REFUSAL
{
  std::string reason;
};

// The member, or null; never inserts.
const KJSONNODE* Member(const KJSONNODE& node, const char* key)
{
  auto found = node.children.find(key);
  return found == node.children.end() ? nullptr : &found->second;
}

// Present: the value text is not empty, "no" or "false".
const KJSONNODE* Present(const KJSONNODE& node, const char* key)
{
  const KJSONNODE* member = Member(node, key);
  return member && member->GetBoolean() ? member : nullptr;
}

// Present with a non-empty text ("false" included).
const KJSONNODE* Given(const KJSONNODE& node, const char* key)
{
  // Used where "no" or "false" is an answer in itself: "loop": false must reach SetLoop, while
  // Present would treat it as absent.
  const KJSONNODE* member = Member(node, key);
  return member && !member->GetValue().empty() ? member : nullptr;
}

std::string Text(const KJSONNODE& node, const char* key)
{
  const KJSONNODE* member = Member(node, key);
  return member ? member->GetValue() : std::string();
}

// Items 0, 1 and 2 as floats; a text that does not convert refuses the
// description, naming the key.
void ReadVector(const KJSONNODE& node, const char* key, float out[3])
{
  for (size_t i = 0; i < 3; i++)
  {
    // A short list is refused by the same path as a bad number: [1, 2] gives an empty text for
    // item 2, std::stof throws on it, and the message names item 2. Items past the third are
    // ignored.
    std::string text = i < node.items.size() ? node.items[i].GetValue() : std::string();
    try
    {
      // std::stof stops at the first character that cannot belong to a number, so "1.5x" reads as
      // 1.5. A text with no number and a number too large for a float both throw types derived
      // from std::exception.
      out[i] = std::stof(text);
    }
    catch (const std::exception&)
    {
      throw REFUSAL{std::string("\"") + key + "\" item " + std::to_string(i) + " is not a number: \"" + text + "\""};
    }
  }
}

// Builds an object with one part on its own node under the object's root. A shape name outside the
// four is not refused: the part is still added, only without a mesh.
OBJECT* MakeShape(const std::string& shape)
{
  MESH* mesh = shape == "box"        ? MESH::CreateBox(false)
               : shape == "cylinder" ? MESH::CreateCylinder(64, 64, 0.0f)
               : shape == "plane"    ? MESH::GetUnitPlane()
               : shape == "sphere"   ? MESH::GetSphere(64, 64, 1.0f)
                                     : nullptr;
  ENTITY* part = ENTITY::Create();
  if (mesh)
    part->SetMesh(mesh);
  NODE* node = NODE::Create();
  part->SetNode(node);
  OBJECT* object = OBJECT::Create();
  object->AddEntity(part);
  node->SetParent(object->GetRootNode());
  return object;
}

// When both keys are present "model" wins and "mesh" is not looked at. Failure leaves by throwing
// REFUSAL, so Configure can use the object without a null test.
OBJECT* MakeObject(const KJSONNODE& root)
{
  if (const KJSONNODE* model = Present(root, "model"))
  {
    OBJECT* object = MODEL::CreateFromFBX(TEXTURECACHE::GetGraphicsRoot() + model->GetValue(), 0, 3);
    if (!object)
      throw REFUSAL{};
    // A model file need not bring animations, so the set and clip 0 may both be null; the naming
    // is then skipped and the object still returned.
    ANIMATION::SET* set = object->GetPlayer()->GetAnimations();
    if (ANIMATION::CLIP* clip = set ? set->GetAnimation(0) : nullptr)
      clip->SetSecondName(model->GetValue());
    return object;
  }
  if (const KJSONNODE* mesh = Present(root, "mesh"))
    return MakeShape(mesh->GetValue());
  throw REFUSAL{"neither \"model\" nor \"mesh\""};
}

// A material file name or a material description, for every part; each
// part's node loses its rotation and scale.
void ApplyMaterial(const KJSONNODE& material, OBJECT* object)
{
  // Children tell the two forms apart: a value with members is a written-out material and its text
  // goes to ParseMaterial, a plain value is a file name.
  TEXTURECACHE* cache = TEXTURECACHE::GetInstance();
  MATERIAL* made = material.children.empty() ? cache->LoadMaterialFile(material.GetValue())
                                             : cache->ParseMaterial(material.GetValue());
  if (!made)
    return;
  KVECTOR<ENTITY*>* parts = object->GetParts();
  for (uint32_t i = 0; i < parts->GetSize(); i++)
  {
    ENTITY* part = parts->Get(i);
    if (!part)
      continue;
    part->SetMaterial(made);
    if (NODE* node = part->GetNode())
    {
      // Configure runs this before ApplyNodes and ApplyTransform, so a scale or rotation the
      // description gives for these nodes is set after the reset and stays. Moving the material
      // step later would wipe it out.
      node->SetScale(1.0f);
      node->SetRotation(0, 0, 0);
    }
  }
}

// The object form with "vertex" loads a program under "name" from its vertex and fragment entries;
// without "vertex", or as a plain text, the name is only looked up. A null program leaves the
// object's own in place.
void ApplyShader(const KJSONNODE& shader, OBJECT* object)
{
  PROGRAM* program = nullptr;
  if (!shader.children.empty())
  {
    std::string vertex = Text(shader, "vertex");
    program = vertex.empty() ? PROGRAMLIBRARY::GetProgram(Text(shader, "name"))
                             : PROGRAMLIBRARY::LoadProgram(Text(shader, "name"), vertex, Text(shader, "fragment"));
  }
  else
    program = PROGRAMLIBRARY::GetProgram(shader.GetValue());
  if (program)
    object->SetProgram(program);
}

// Loads each entry's file into the object that already exists, under the entry's id, then sets up
// the clip found there. The first refusal ends the reading with earlier entries already loaded;
// Describe then discards the object.
void ReadAnimations(const KJSONNODE& animations, OBJECT* object)
{
  ANIMATION::PLAYER* player = object->GetPlayer();
  for (size_t i = 0; i < animations.items.size(); i++)
  {
    const KJSONNODE& entry = animations.items[i];
    const KJSONNODE* idNode = Member(entry, "id");
    int32_t id = idNode ? idNode->GetInt() : 0;
    // The first entry decides what plays: ids 5 and 7 in that order start animation 5. With an
    // empty list the start id is left alone, and the Play call below uses the one the player has.
    if (i == 0)
      player->SetStartID(id);
    std::string file = Text(entry, "file");
    if (file.empty())
      throw REFUSAL{"\"animations\" entry " + std::to_string(i + 1) + " has no \"file\""};
    if (!MODEL::LoadFBX(object, file, 2, id))
      throw REFUSAL{};
    ANIMATION::SET* set = player->GetAnimations();
    ANIMATION::CLIP* clip = set ? set->GetAnimation(id) : nullptr;
    if (!clip)
      throw REFUSAL{"\"" + file + "\" brings no animation " + std::to_string(id)};
    clip->SetFirstName(file);
    if (const KJSONNODE* speed = Given(entry, "speed"))
      clip->SetSpeed(speed->GetFloat());
    if (const KJSONNODE* loop = Given(entry, "loop"))
      clip->SetLoop(loop->GetBoolean());
  }
  player->Play(player->GetStartID());
}

// Unknown part names and entries without "visibility" are passed over in silence, unlike a bad
// entry in "animations", which refuses the whole description.
void ApplyEntities(const KJSONNODE& entities, OBJECT* object)
{
  for (const KJSONNODE& entry : entities.items)
  {
    ENTITY* part = object->FindEntity(Text(entry, "name"));
    const KJSONNODE* visibility = Given(entry, "visibility");
    if (part && visibility)
      part->SetVisible(visibility->GetBoolean());
  }
}

// "scale" as three items or one number.
void ApplyScale(const KJSONNODE& scale, NODE* node)
{
  float v[3];
  if (scale.items.empty())
    node->SetScale(scale.GetFloat());
  else
    ReadVector(scale, "scale", v), node->SetScaleXYZ(v[0], v[1], v[2]);
}

void ApplyNodes(const KJSONNODE& nodes, OBJECT* object)
{
  for (const KJSONNODE& entry : nodes.items)
  {
    NODE* node = object->FindNode(Text(entry, "name"));
    if (!node)
      continue;
    // ReadVector fills all three values before the setter after the comma runs. If it throws, the
    // setter is skipped and the REFUSAL goes up to Describe.
    float v[3];
    if (const KJSONNODE* position = Present(entry, "position"))
      ReadVector(*position, "position", v), node->SetPosition(v[0], v[1], v[2]);
    if (const KJSONNODE* rotation = Present(entry, "rotation"))
      ReadVector(*rotation, "rotation", v), node->SetRotation(v[0], v[1], v[2]);
    if (const KJSONNODE* scale = Present(entry, "scale"))
      ApplyScale(*scale, node);
  }
}

void ApplyTransform(const KJSONNODE& transform, OBJECT* object)
{
  NODE* root = object->GetRootNode();
  float v[3];
  if (const KJSONNODE* translation = Present(transform, "translation"))
    ReadVector(*translation, "translation", v), root->SetPosition(v[0], v[1], v[2]);
  if (const KJSONNODE* rotation = Present(transform, "rotation"))
    ReadVector(*rotation, "rotation", v), root->SetRotation(v[0], v[1], v[2]);
  if (const KJSONNODE* uv = Given(transform, "uv"))
  {
    // The two tests are separate so that "-xy" passes both and flips coordinate 0 and then 1; "-x"
    // passes only the first and "-y" only the second. Other texts flip nothing.
    const std::string& flip = uv->GetValue();
    KVECTOR<ENTITY*>* parts = object->GetParts();
    for (uint32_t i = 0; i < parts->GetSize(); i++)
    {
      MESH* mesh = parts->Get(i) ? parts->Get(i)->GetMesh() : nullptr;
      if (!mesh)
        continue;
      if (flip == "-x" || flip == "-xy")
        mesh->FlipTextureCoordinate(0);
      if (flip == "-y" || flip == "-xy")
        mesh->FlipTextureCoordinate(1);
    }
  }
  if (const KJSONNODE* scale = Present(transform, "scale"))
    ApplyScale(*scale, root);
}

// Steps after the object is made, in the description's order of keys.
void Configure(const KJSONNODE& root, OBJECT* object)
{
  if (const KJSONNODE* name = Present(root, "name"))
    object->SetName(name->GetValue());
  if (const KJSONNODE* material = Present(root, "material"))
    ApplyMaterial(*material, object);
  if (const KJSONNODE* shader = Present(root, "shader"))
    ApplyShader(*shader, object);
  if (const KJSONNODE* animations = Present(root, "animations"))
    ReadAnimations(*animations, object);
  if (const KJSONNODE* entities = Present(root, "entities"))
    ApplyEntities(*entities, object);
  if (const KJSONNODE* nodes = Present(root, "node"))
    ApplyNodes(*nodes, object);
  // One factor multiplies the six box values in place, so 0.5 halves each of them.
  if (const KJSONNODE* hitbox = Present(root, "hitbox"))
    for (int i = 0; i < 6; i++)
      object->GetHitBox()[i] *= hitbox->GetFloat();
  if (const KJSONNODE* transform = Present(root, "transform"))
    ApplyTransform(*transform, object);
}
} // namespace

// Reads the file, parses it, makes the object and configures it; returns null on failure. The
// object also goes out through the reference, which is set as soon as the object is made, so the
// catch block can reach it when Configure throws.
OBJECT* MODEL::Describe(const std::string& path, OBJECT*& object)
{
  FILETEXT text;
  if (!ReadFileText(path, text, SOURCE))
    return nullptr;
  // The JSON reader takes an empty text for no text and says nothing.
  if (text.size == 0)
  {
    KLOGSINK::Log(SOURCE, 4, "\"%s\": is empty", path.c_str());
    return nullptr;
  }
  KJSONNODE root = KJSONNODE::Parse(std::string(text.View()));
  // The JSON reader has written why it found no object.
  if (root.GetValue().empty() || root.key != "root")
    return nullptr;
  // Must be taken before MakeObject creates anything: it is the mark handed to DiscardSince when a
  // refused description is undone.
  const REGISTERED registered;
  try
  {
    object = MakeObject(root);
    Configure(root, object);
  }
  catch (const REFUSAL& refusal)
  {
    if (!refusal.reason.empty())
      KLOGSINK::Log(SOURCE, 4, "\"%s\": %s", path.c_str(), refusal.reason.c_str());
    DiscardSince(object, registered);
    return nullptr;
  }
  return object;
}
} // namespace MOPRA
