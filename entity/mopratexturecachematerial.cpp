// The texture cache's materials: by name, from descriptions in code, JSON
// descriptions and layer files, picture folders and lists of names.
#include <algorithm> // std::sort
#include <cstring>   // strstr
#include <memory>

#include "entity/mopramaterial.h"
#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "foundation/kjsonfile.h"
#include "foundation/kjsonnode.h"
#include "foundation/klogsink.h"
#include "platform/moprafactory.h"

namespace MOPRA
{
namespace
{
struct KEYSLOT
{
  const char* key;
  int32_t slot;
};

// Keys of a JSON description.
const KEYSLOT DESCRIPTION_KEYS[] = {
  {"albedo", MATERIAL_SLOT_ALBEDO},     {"diffuse", MATERIAL_SLOT_ALBEDO},
  {"normal", MATERIAL_SLOT_NORMAL},     {"metallic", MATERIAL_SLOT_METALLIC},
  {"roughness", MATERIAL_SLOT_ROUGHNESS}, {"displacement", MATERIAL_SLOT_DISPLACEMENT},
  {"emissive", MATERIAL_SLOT_EMISSIVE}, {"opacity", MATERIAL_SLOT_OPACITY},
  {"ambientocclusion", MATERIAL_SLOT_AMBIENTOCCLUSION},
};

// Members of "layers" in a layer file, in the order they are applied.
const KEYSLOT LAYER_KEYS[] = {
  {"albedo", MATERIAL_SLOT_ALBEDO},       {"normal", MATERIAL_SLOT_NORMAL},
  {"metallic", MATERIAL_SLOT_METALLIC},   {"roughness", MATERIAL_SLOT_ROUGHNESS},
  {"ao", MATERIAL_SLOT_AMBIENTOCCLUSION}, {"displacement", MATERIAL_SLOT_DISPLACEMENT},
  {"emissive", MATERIAL_SLOT_EMISSIVE},
};

// Markers in the file names of a picture folder, in the order they are
// tested.
const KEYSLOT FOLDER_MARKERS[] = {
  {"_albedo.", MATERIAL_SLOT_ALBEDO},    {"_ao.", MATERIAL_SLOT_AMBIENTOCCLUSION},
  {"_height.", MATERIAL_SLOT_DISPLACEMENT}, {"_metallic.", MATERIAL_SLOT_METALLIC},
  {"_normal.", MATERIAL_SLOT_NORMAL},    {"_roughness.", MATERIAL_SLOT_ROUGHNESS},
};

// Fixed names of a folder without marked files, in the order they are
// applied.
const KEYSLOT FOLDER_NAMES[] = {
  {"/albedo.png", MATERIAL_SLOT_ALBEDO},       {"/normal.png", MATERIAL_SLOT_NORMAL},
  {"/metallic.png", MATERIAL_SLOT_METALLIC},   {"/roughness.png", MATERIAL_SLOT_ROUGHNESS},
  {"/ao.png", MATERIAL_SLOT_AMBIENTOCCLUSION}, {"/displacement.png", MATERIAL_SLOT_DISPLACEMENT},
  {"/emissive.png", MATERIAL_SLOT_EMISSIVE},
};

int32_t DescriptionSlot(const std::string& key)
{
  for (const KEYSLOT& entry : DESCRIPTION_KEYS)
    if (key == entry.key)
      return entry.slot;
  return -1;
}

// A child's value text; empty when there is no such child.
std::string MemberText(const KJSONNODE& node, const char* key)
{
  auto found = node.children.find(key);
  return found == node.children.end() ? std::string() : found->second.value;
}

// True when the first character after blanks (and a UTF-8 byte order mark)
// opens an object: pictures and other files are not parsed.
bool OpensObject(const char* text, size_t length)
{
  size_t at = 0;
  if (length >= 3 && (uint8_t)text[0] == 0xEF && (uint8_t)text[1] == 0xBB && (uint8_t)text[2] == 0xBF)
    at = 3;
  while (at < length && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
    at++;
  return at < length && text[at] == '{';
}

// The text parsed when it is a JSON object; false otherwise.
bool ParseObject(const std::string& text, KJSONNODE& root)
{
  if (!OpensObject(text.data(), text.size()))
    return false;
  root = KJSONNODE::Parse(text);
  return root.key == "root";
}

// True when the file exists and its first bytes open a JSON object.
bool HoldsObject(const std::string& path)
{
  std::unique_ptr<GRPFILE> file(FACTORY::GetInstance()->CreateFile());
  GRPSTRING wide;
  wide.ConvertFromUTF8(path);
  if (!file || !file->Exists(wide.Get()) || file->Open(path.c_str(), GRPFILE::MODE_READ) != 0)
    return false;
  char head[64];
  uint32_t got = file->Read(head, sizeof(head));
  file->Close();
  return OpensObject(head, got);
}

// The plain names of the files of a folder, sorted so that a later file
// replaces an earlier one the same way on every file system.
std::vector<std::string> ListFiles(const std::string& folder)
{
  std::vector<std::string> names;
  GRPFACTORY* factory = FACTORY::GetInstance()->GetGraphicsFactory();
  std::unique_ptr<GRPDIR> dir(factory ? factory->CreateDir() : nullptr);
  if (dir)
    dir->List(folder.c_str(), names, GRPDIR::LIST_FILES);
  std::sort(names.begin(), names.end());
  return names;
}
} // namespace

MATERIAL* TEXTURECACHE::GetMaterial(const std::string& name)
{
  if (MATERIAL* material = FindMaterial(name))
    return material;
  MATERIAL* material = new MATERIAL();
  material->name = name;
  materials[name] = material;
  return material;
}

MATERIAL* TEXTURECACHE::FindMaterial(const std::string& name)
{
  auto found = materials.find(name);
  return found == materials.end() ? nullptr : found->second;
}

MATERIAL* TEXTURECACHE::GetFileMaterial(const std::string& key)
{
  MATERIAL*& entry = fileMaterials[key];
  if (!entry)
  {
    // Refused the material, the empty entry stays and is skipped.
    entry = new MATERIAL();
    return entry;
  }
  entry->textures.clear();
  entry->shininess = MATERIAL::DEFAULT_SHININESS;
  return entry;
}

void TEXTURECACHE::AddMaterial(MATERIAL* material)
{
  if (!material)
    return;
  MATERIAL*& entry = materials[material->name];
  if (entry && entry != material)
    replacedMaterials.push_back(entry);
  entry = material;
}

MATERIAL* TEXTURECACHE::CreateMaterial(const MATERIAL::DESCRIPTION& description)
{
  MATERIAL* material = GetMaterial(description.name);
  material->name = description.name;
  for (const MATERIAL::DESCRIPTION::ENTRY& entry : description.entries)
    material->SetTexture(entry.slot, GetTexture(entry.texture));
  AddMaterial(material);
  return material;
}

MATERIAL* TEXTURECACHE::LoadMaterial(const std::string& name)
{
  // The file read is the one tested: graphics root + name.
  if (HoldsObject(graphicsRoot + name))
    if (MATERIAL* material = LoadMaterialFile(name))
      return material;
  MATERIAL* material = GetMaterial(name);
  material->AddTextureByName(name);
  return material;
}

MATERIAL* TEXTURECACHE::LoadMaterialFile(const std::string& name)
{
  std::string text = KJSONFILE(graphicsRoot + name).ReadFile();
  KJSONNODE root;
  if (!ParseObject(text, root))
  {
    KLOGSINK::Log("MOPRA::TEXTURECACHE::LoadMaterialFile", 4, "\"%s\": no JSON material description",
                  name.c_str());
    return nullptr;
  }
  return MaterialFromTree(root, text);
}

MATERIAL* TEXTURECACHE::ParseMaterial(const std::string& text)
{
  KJSONNODE root;
  if (!ParseObject(text, root))
  {
    KLOGSINK::Log("MOPRA::TEXTURECACHE::ParseMaterial", 4, "the text is no JSON object");
    return nullptr;
  }
  return MaterialFromTree(root, text);
}

MATERIAL* TEXTURECACHE::MaterialFromTree(const KJSONNODE& root, const std::string& text)
{
  std::string name = MemberText(root, "name");
  MATERIAL* material = GetMaterial(name.empty() ? text : name);
  // Keys in byte order: "diffuse" comes after "albedo" and replaces it.
  for (const auto& member : root)
  {
    int32_t slot = DescriptionSlot(member.first);
    // Objects and arrays name no texture.
    if (slot < 0 || !member.second.children.empty() || !member.second.items.empty())
      continue;
    material->SetTexture(slot, GetTexture(member.second.value));
  }
  return material;
}

MATERIAL* TEXTURECACHE::LoadMaterialLayers(const std::string& path)
{
  KJSONNODE root = KJSONFILE(path).Load();
  if (!root.GetBoolean())
    return nullptr;
  MATERIAL::DESCRIPTION description;
  description.name = MemberText(root, "name");
  auto layers = root.children.find("layers");
  for (const KEYSLOT& entry : LAYER_KEYS)
    description.entries.push_back(
        {entry.slot, layers == root.children.end() ? std::string() : MemberText(layers->second, entry.key)});
  return CreateMaterial(description);
}

MATERIAL* TEXTURECACHE::LoadMaterialFolder(const std::string& folder)
{
  std::map<int32_t, std::string> found;
  for (const std::string& file : ListFiles(graphicsRoot + folder))
    for (const KEYSLOT& marker : FOLDER_MARKERS)
      if (strstr(file.c_str(), marker.key))
        found[marker.slot] = file;
  if (!found.empty())
  {
    MATERIAL* material = GetMaterial(folder);
    for (const auto& entry : found)
      material->SetTextureByName(entry.first, folder + "/" + entry.second);
    return material;
  }
  MATERIAL::DESCRIPTION description;
  description.name = folder;
  for (const KEYSLOT& entry : FOLDER_NAMES)
    description.entries.push_back({entry.slot, folder + entry.key});
  return CreateMaterial(description);
}

MATERIAL* TEXTURECACHE::CreateMaterialFromNames(const std::string& name, const std::vector<std::string>& names)
{
  MATERIAL* material = GetMaterial(name);
  for (const std::string& textureName : names)
  {
    TEXTURE* texture = new TEXTURE();
    texture->LoadFromName(textureName, TEXTURE_KIND_2D);
    AddTexture(texture);
    material->AddTexture(texture);
  }
  return material;
}

MATERIAL* TEXTURECACHE::CreateCubeMaterial(const std::string& name, const std::vector<std::string>& files)
{
  MATERIAL* material = GetMaterial(name);
  TEXTURE* texture = new TEXTURE();
  texture->LoadFromFiles(files, TEXTURE_KIND_CUBEMAP);
  AddTexture(texture);
  material->AddTexture(texture);
  return material;
}
} // namespace MOPRA
