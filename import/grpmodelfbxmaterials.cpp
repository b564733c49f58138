// Materials, textures and the pictures of videos of the FBX model reader.
// All three are shared by name through the material library.
#include <memory>
#include <new> // std::bad_alloc
#include <string>

#include "foundation/klogsink.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grptexture.h"
#include "images/grpimage.h"
#include "images/grpimagelimits.h"
#include "images/grpimagemanager.h"
#include "import/fbxfields.h"
#include "import/grpmodelfbx.h"
#include "platform/grpfactory.h"
#include "platform/grpfile.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"

using FBXFIELDS::Text;

namespace
{
// Makes materials, textures and pictures from FBX nodes and attaches them as the file's
// connections demand. LinkOtherObjects and LinkOtherProperty take a pair of ids, fetch the objects
// through GetMaterial, GetTexture and GetVideoImage, and pass links of other kinds on to the
// deformer and animation code. Those three getters search the material library before making
// anything and hold its lock throughout; GetCubeTexture and GetEmbeddedImage rely on that lock
// being held by their callers. Refused memory is noted in lacking, while a picture that cannot be
// found or decoded is only logged.
GRPCOLOR ColorOf(const FBXNODE* property)
{
  float v[3];
  GRPMODELFBX::LastThree(property, v);
  return GRPCOLOR(v[0], v[1], v[2], 1.0f);
}

// The file-name part of a path written with '/' or '\'.
GRPSTRING FileNameOf(std::string_view path)
{
  GRPSTRING text = Text(path);
  // Leaves one kind of separator: "C:\maps\wood.png" becomes "C:/maps/wood.png" and yields
  // "wood.png". Textures and pictures are shared under this short name, so files of the same name
  // in different folders count as one.
  text.ReplaceCharacter(u'\\', u'/');
  return PATHMANAGER::GetFileName(text.Get());
}

// One material property: a colour (last three values) or a number (value 4).
struct MATERIALPROPERTY
{
  const char* name;
  // Exactly one of the two setters is set in each row. ReadMaterialProperty tests color and
  // otherwise calls number unchecked, so a row with neither would call through null.
  void (GRPMATERIALATTRIBUTES::*color)(const GRPCOLOR&);
  void (GRPMATERIALATTRIBUTES::*number)(float);
};

// Names are compared whole and with case. Where two names share a setter, such as "Ambient" and
// "AmbientColor", the property that comes later in the file decides.
const MATERIALPROPERTY MATERIALPROPERTIES[] = {
    {"EmissiveFactor", nullptr, &GRPMATERIALATTRIBUTES::SetEmissiveFactor},
    {"AmbientColor", &GRPMATERIALATTRIBUTES::SetAmbientColor, nullptr},
    {"Ambient", &GRPMATERIALATTRIBUTES::SetAmbientColor, nullptr},
    {"DiffuseColor", &GRPMATERIALATTRIBUTES::SetDiffuseColor, nullptr},
    {"Diffuse", &GRPMATERIALATTRIBUTES::SetDiffuseColor, nullptr},
    {"Bumpfactor", nullptr, &GRPMATERIALATTRIBUTES::SetBumpFactor},
    {"TransparentColor", &GRPMATERIALATTRIBUTES::SetTransparentColor, nullptr},
    {"SpecularColor", &GRPMATERIALATTRIBUTES::SetSpecularColor, nullptr},
    {"SpecularFactor", nullptr, &GRPMATERIALATTRIBUTES::SetSpecularFactor},
    {"ShininessExponent", nullptr, &GRPMATERIALATTRIBUTES::SetShininessExponent},
    {"Emissive", &GRPMATERIALATTRIBUTES::SetEmissiveColor, nullptr},
    {"Shininess", nullptr, &GRPMATERIALATTRIBUTES::SetShininess},
    {"Opacity", nullptr, &GRPMATERIALATTRIBUTES::SetOpacity},
    {"Reflectivity", nullptr, &GRPMATERIALATTRIBUTES::SetReflectivity},
};

void ReadMaterialProperty(GRPMATERIAL* material, const FBXNODE* property)
{
  std::string_view name = property->GetValue(0);
  // The shading model is text, so it cannot go through the table of colour and number setters.
  if (name == "ShadingModel")
    return material->SetShadingModel(Text(property->GetValue(4)).Get());
  GRPMATERIALATTRIBUTES* attributes = material->GetAttributes();
  for (const MATERIALPROPERTY& entry : MATERIALPROPERTIES)
    if (name == entry.name)
    {
      if (entry.color)
        (attributes->*entry.color)(ColorOf(property));
      else
        (attributes->*entry.number)((float)GRPMODELFBX::PropertyNumber(property, 4));
      // Names missing from the table fall out of the loop and are ignored.
      return;
    }
}

// Material layer of a texture, by the property name of its link.
const struct
{
  const char* name;
  // Several names may lead to the same layer: three of them give layer 0.
  int32_t layer;
} TEXTURELAYERS[] = {
    {"DiffuseColor", 0},      {"3dsMax|main|base_color_map", 0}, {"3dsMax|Parameters|base_color_map", 0},
    {"SpecularFactor", 1},    {"NormalMap", 2},                  {"TransparentColor", 4},
    {"Bump", 5},              {"ReflectionColor", 6},            {"EmissiveColor", 10},
};

// Whether the file is there, so that a missing picture logs one line. A
// file object refused is refused memory, not a missing file: the load
// fails (std::bad_alloc).
bool IsFile(const GRPSTRING& path)
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  std::unique_ptr<GRPFILE> file(factory ? factory->CreateFile() : nullptr);
  if (factory && !file)
    throw std::bad_alloc();
  // Without a factory there is no file object and the answer is false; an empty path is also taken
  // as absent.
  return file && path.GetSize() && file->Exists(path.Get());
}

// Matched with case: "parameters" is lower-case here, unlike the "Parameters" in TEXTURELAYERS.
const char* const CUBEMARK = "3dsMax|parameters|bitmapName";
} // namespace

int32_t GRPMODELFBX::GetTextureLayer(std::string_view property)
{
  for (const auto& entry : TEXTURELAYERS)
    if (property == entry.name)
      return entry.layer;
  // Tells LinkOtherProperty to drop the link before any texture is made for it.
  return -1;
}

GRPMATERIAL* GRPMODELFBX::GetMaterial(FBXNODE* node)
{
  if (!node)
    return nullptr;
  GRPSTRING name = Text(node->GetValue(1));
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  // Held across the search and the making: the main thread may look too.
  KMUTEXLOCK hold(library->GetLock());
  // A material already in the library is returned as it stands; nothing from this node is applied
  // to it.
  if (GRPMATERIAL* known = library->FindMaterial(name.Get()))
    return known;
  GRPMATERIAL* material = library->CreateMaterial(name.Get());
  if (!material)
  {
    lacking.Note("the material \"" + name.ConvertToStdString() + "\"");
    return nullptr;
  }
  // Recorded before the properties are read, so the material is already on the list if reading
  // them throws. LinkOtherProperty later asks the same list whether it may add layers.
  undo.Made(material);
  material->SetID(GetId(node));
  animatables[GetId(node)] = material;
  // Fills the node's children, so it must come before the loop over them.
  ParseNode(node);
  for (FBXNODE* child : node->children)
  {
    if (child->name == "ShadingModel:")
      material->SetShadingModel(Text(child->GetValue(0)).Get());
    else if (child->name == "Properties70:")
      for (FBXNODE* property : ParseNode(child)->children)
        if (property->name == "P:" && Holds(node, property))
          ReadMaterialProperty(material, property);
  }
  return material;
}

GRPTEXTURE* GRPMODELFBX::GetTexture(FBXNODE* node)
{
  if (!node)
    return nullptr;
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  KMUTEXLOCK hold(library->GetLock());
  // The children are taken in file order and the first one that settles the texture ends the
  // search: a cube texture's property block or a non-empty relative file name.
  for (FBXNODE* child : ParseNode(node)->children)
  {
    if (child->name == "Properties70:")
    {
      if (GRPTEXTURE* cube = GetCubeTexture(node, child))
        return cube;
      // An ordinary property block does not decide anything; the file name may still follow.
      continue;
    }
    if (child->name != "RelativeFilename:" || child->GetValue(0).empty())
      continue;
    // A plain texture is named after its picture file, whereas a cube texture takes the name of
    // its node.
    GRPSTRING file = FileNameOf(child->GetValue(0));
    GRPTEXTURE* texture = library->FindTexture(file.Get());
    if (!texture)
      texture = library->CreateTexture(file.Get());
    // Entered for a texture found in the library too, so this file's id leads to the shared
    // object.
    if (texture)
      animatables[GetId(node)] = texture;
    else
      lacking.Note("the texture \"" + file.ConvertToStdString() + "\"");
    return texture;
  }
  return nullptr;
}

// Returns null when the block does not describe a cube texture, which lets GetTexture go on to the
// file name. The library's lock must already be held.
GRPTEXTURE* GRPMODELFBX::GetCubeTexture(FBXNODE* node, FBXNODE* block)
{
  bool cube = false;
  GRPSTRING faces[6];
  for (FBXNODE* property : ParseNode(block)->children)
  {
    std::string_view name = property->GetValue(0);
    if (name == CUBEMARK)
      cube = true;
    // The six faces follow the mark: "...bitmapName|bitmapName[k]".
    std::string_view prefix = "3dsMax|parameters|bitmapName|bitmapName[";
    // Accepts one character between the prefix and the closing bracket, hence the length of prefix
    // plus 2. Faces listed before the mark are passed over.
    if (!cube || name.size() != prefix.size() + 2 || name.substr(0, prefix.size()) != prefix || name.back() != ']')
      continue;
    // "bitmapName[4]" gives face 4. Other characters fall outside 0 to 5 and are ignored by the
    // test below.
    int face = name[prefix.size()] - '0';
    if (face >= 0 && face < 6)
      faces[face] = FileNameOf(property->GetValue(4));
  }
  if (!cube)
    return nullptr;
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  GRPSTRING name = Text(node->GetValue(1));
  // A cube texture of that name made by an earlier load is shared.
  GRPTEXTURE* texture = library->FindTexture(name.Get());
  if (!texture)
  {
    // The library receives the faces in the order 3, 2, 1, 0, 4, 5. The pointers borrow from
    // faces, which must outlive the call.
    const char16_t* files[6] = {faces[3].Get(), faces[2].Get(), faces[1].Get(),
                                faces[0].Get(), faces[4].Get(), faces[5].Get()};
    if (!library->CreateCubeTexture(files, name.Get()))
      return nullptr;
    // The creating call reports only success, so the new texture is fetched by its name.
    texture = library->FindTexture(name.Get());
  }
  if (texture)
    animatables[GetId(node)] = texture;
  return texture;
}

GRPIMAGE* GRPMODELFBX::GetVideoImage(FBXNODE* node)
{
  if (!node)
    return nullptr;
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  KMUTEXLOCK hold(library->GetLock());
  std::string_view file;
  GRPIMAGE* image = nullptr;
  bool content = false;
  const FBXLIST<FBXNODE*>& children = ParseNode(node)->children;
  // Stops at the first "Content:", whether or not it gives a picture. Only a "Filename:" placed
  // before it can name the embedded picture.
  for (size_t k = 0; k < children.size() && !image && !content; k++)
  {
    if (children[k]->name == "Filename:")
      file = children[k]->GetValue(0);
    else if (children[k]->name == "Content:")
    {
      content = true;
      image = GetEmbeddedImage(children, k, file);
    }
  }
  // When the content gave nothing, the library is asked for the path exactly as written; the bare
  // file name is tried next.
  if (!image && content)
    image = library->FindImage(Text(file).Get());
  if (image)
    return image;
  GRPSTRING name = FileNameOf(file);
  if ((image = library->FindImage(name.Get())))
    return image;
  const char16_t* folder = PATHMANAGER::GetInstance()->GetPath(u"graphics");
  GRPSTRING path(folder ? folder : u"");
  path.Add(name);
  // The tests run left to right, so an empty name never reaches the disk and the image manager is
  // asked only for a file that exists.
  image = name.GetSize() && IsFile(path) ? GRPIMAGEMANAGER::GetInstance()->CreateImage(path.Get()) : nullptr;
  if (!image)
  {
    KLOGSINK::Log("GRPMODELFBX::GetVideoImage", 3, "picture \"%ls\" neither embedded nor in the graphics folder",
                  name.Get());
    return nullptr;
  }
  // Named by file name before it joins the library, because that is the name later searches use.
  image->GetName().Set(name);
  library->AddImage(image);
  return image;
}

GRPIMAGE* GRPMODELFBX::GetEmbeddedImage(const FBXLIST<FBXNODE*>& children, size_t content, std::string_view file)
{
  // The first value of "Content:", then of every nameless continuation line.
  KVECTOR<GRPSTRING> chunks;
  // Runs to the end of the children, gathering the pieces of the picture in file order; named
  // children in between are passed over.
  for (size_t k = content; k < children.size(); k++)
    if ((k == content || children[k]->name.empty()) && !children[k]->GetValue(0).empty())
      chunks.Add(Text(children[k]->GetValue(0)));
  // An empty "Content:" is no error: the caller goes on to look for the picture by name.
  if (!chunks.size)
    return nullptr;
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  GRPSTRING name = FileNameOf(file);
  // The picture of an earlier load of the same name is not decoded again.
  if (name.GetSize())
    if (GRPIMAGE* known = library->FindImage(name.Get()))
      return known;
  std::unique_ptr<GRPIMAGE> image(new GRPIMAGE());
  image->GetName().Set(name);
  std::string failure;
  if (!image->DecodeBase64Lines(chunks, failure))
  {
    // Refused memory refuses the load, in the load's one line.
    if (failure == GRPIMAGELIMITS::NO_MEMORY)
    {
      lacking.Note("the embedded picture \"" + name.ConvertToStdString() + "\"");
      throw std::bad_alloc();
    }
    // Data that does not decode is logged but not fatal; GetVideoImage still tries the library and
    // the graphics folder.
    KLOGSINK::Log("GRPMODELFBX::GetVideoImage", 3, "embedded picture \"%ls\" cannot be decoded: %s", name.Get(),
                  failure.c_str());
    return nullptr;
  }
  library->AddImage(image.get());
  // Ownership is given up only after the library has the picture; until then a failed decode or a
  // throw frees it.
  return image.release();
}

// ---------------------------------------------------------------------------
// Connections of materials, textures, videos, deformers and animation

bool GRPMODELFBX::LinkOtherObjects(int64_t child, int32_t childKind, int64_t parent, int32_t parentKind)
{
  // A true result means the link's kind was dealt with here, even if nothing was attached, so no
  // other handler sees it.
  if (childKind == FBX::CONNECTION_MATERIAL)
  {
    // The first material of a model's node stays.
    GRPNODE* node = parentKind == FBX::CONNECTION_MODEL ? GetSceneNode(parent) : nullptr;
    // The material is fetched only if the node has none, so a surplus link does not create one. A
    // link by property behaves differently: it replaces the material.
    if (node && !node->GetMaterial())
      node->SetMaterial(GetMaterial(GetObjectNode(child)));
    return true;
  }
  if (childKind == FBX::CONNECTION_VIDEO)
  {
    // The texture takes the picture once; one that has pixels keeps them.
    GRPTEXTURE* texture = parentKind == FBX::CONNECTION_TEXTURE ? GetTexture(GetObjectNode(parent)) : nullptr;
    // Tested before the picture is fetched, which spares decoding one that would not be used.
    if (!texture || texture->GetFrameCount())
      return true;
    GRPIMAGE* image = GetVideoImage(GetObjectNode(child));
    // The picture is taken with the layer type the texture has at this moment. Only refused memory
    // is noted for the load; other failures pass without a note.
    if (image && !texture->CreateFromImage(image, texture->GetLayerType()) && texture->IsRefused())
      lacking.Note("the texture of picture \"" + image->GetName().ConvertToStdString() + "\"");
    return true;
  }
  return LinkDeformer(child, childKind, parent, parentKind) || LinkAnimation(child, childKind, parent, parentKind);
}

bool GRPMODELFBX::LinkOtherProperty(int64_t child, int32_t childKind, int64_t parent, int32_t parentKind,
                                    std::string_view property)
{
  if (childKind == FBX::CONNECTION_TEXTURE && parentKind == FBX::CONNECTION_MATERIAL)
  {
    int32_t layer = GetTextureLayer(property);
    // Each step depends on the one before: an unknown property makes neither texture nor material.
    // "NormalMap", for example, gives layer 2 and goes on.
    GRPTEXTURE* texture = layer >= 0 ? GetTexture(GetObjectNode(child)) : nullptr;
    GRPMATERIAL* material = texture ? GetMaterial(GetObjectNode(parent)) : nullptr;
    // Only materials made by this load get layers; one shared from the library keeps the layers it
    // has.
    if (material && undo.IsMade(material))
    {
      texture->SetLayerType((unsigned)layer);
      material->AddLayer((unsigned)layer, texture);
    }
    return true;
  }
  if (childKind == FBX::CONNECTION_MATERIAL && parentKind == FBX::CONNECTION_MODEL)
  {
    // Replaces a material the node already has, so the last such link wins. If the material cannot
    // be made, the node keeps its old one.
    if (GRPNODE* node = GetSceneNode(parent))
      if (GRPMATERIAL* material = GetMaterial(GetObjectNode(child)))
        node->SetMaterial(material);
    return true;
  }
  return LinkAnimationProperty(child, childKind, parent, parentKind, property);
}

void GRPMODELFBX::ReleaseOthers()
{
  ReleaseAnimation();
  ReleaseDeformers();
}
