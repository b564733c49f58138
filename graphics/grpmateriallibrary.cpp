/*
 * Keeps materials, textures and images in lists behind one shared instance, and makes, finds and
 * deletes them there. Creation builds an object, names it, then lists it and files it in a name
 * index; look-ups by name go through that index, while images are found by scanning their list.
 * Refused memory travels as std::bad_alloc through the listing helpers, which undo their own step
 * before passing it on, and many of the public methods turn it into null or false. Public methods
 * call one another while holding the library's lock, so that lock has to let the same thread in
 * again.
 */
#include "graphics/grpmateriallibrary.h"

#include <memory>
#include <new> // std::nothrow, std::bad_alloc

#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "graphics/grpmaterial.h"
#include "graphics/grptexture.h"
#include "graphics/mopraspritesheet.h"
#include "images/grpimage.h"
#include "images/grpimagemanager.h"
#include "platform/kmutexlock.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"

namespace
{
GRPMATERIALLIBRARY* instance = nullptr;
// Guards the instance pointer alone, not the library behind it. It is a plain std::mutex, so the
// constructor, which runs under it, must not reach GetInstance or Existing.
std::mutex instanceLock;

// Placeholder for a texture file that cannot be read.
const int PLACEHOLDER_SIZE = 32;
const int PLACEHOLDER_BITS = 32;
} // namespace


//----------------------------------------------------------------- instance

GRPMATERIALLIBRARY* GRPMATERIALLIBRARY::GetInstance()
{
  std::lock_guard<std::mutex> hold(instanceLock);
  if (!instance)
    instance = new GRPMATERIALLIBRARY();
  return instance;
}

void GRPMATERIALLIBRARY::DelInstance()
{
  // Deleted outside the instance lock: the library's own lock is taken
  // after the instance lock nowhere (a reader holding the library's lock
  // may ask for the instance).
  GRPMATERIALLIBRARY* going = nullptr;
  {
    std::lock_guard<std::mutex> hold(instanceLock);
    going = instance;
    // Cleared before the delete, so a rename reported while the objects go finds no library in
    // Refile; a GetInstance call from here on makes a fresh one.
    instance = nullptr;
  }
  delete going;
}

GRPMATERIALLIBRARY* GRPMATERIALLIBRARY::Existing()
{
  std::lock_guard<std::mutex> hold(instanceLock);
  return instance;
}

GRPMATERIALLIBRARY::GRPMATERIALLIBRARY()
{
  // Made last: a member refused its memory (std::bad_alloc) leaves no lock;
  // a library without its lock is refused too.
  lock = MOPRA::FACTORY::GetInstance()->CreateMutex();
  if (!lock)
    throw std::bad_alloc();
}

GRPMATERIALLIBRARY::~GRPMATERIALLIBRARY()
{
  // The lists are emptied first because DeleteEverything still takes the lock that is deleted
  // next.
  DeleteEverything();
  delete lock;
}

bool GRPMATERIALLIBRARY::SetPath(const char16_t* folder)
{
  KMUTEXLOCK hold(lock);
  path.Set(folder ? folder : u"");
  return true;
}

//----------------------------------------------------------------- lists

template <typename T>
bool GRPMATERIALLIBRARY::Register(GRPMATERIALLIBRARYLIST<T>& list, T* object, GRPSTRING* name)
{
  return object && list.names.AddWith(name, list.objects, object);
}

template <typename T>
bool GRPMATERIALLIBRARY::List(GRPMATERIALLIBRARYLIST<T>& list, GRPNAMEINDEX<T>& index, T* object)
{
  // The object must not be null: its name is read here before Register can test it.
  if (!Register(list, object, object->GetName()))
    return false;
  try
  {
    index.Add(object, *object->GetName());
  }
  catch (const std::bad_alloc&)
  {
    Unlist(list);
    throw;
  }
  return true;
}

template <typename T>
void GRPMATERIALLIBRARY::Unlist(GRPMATERIALLIBRARYLIST<T>& list)
{
  // Correct only straight after the object was appended: it drops whichever entry is last, and an
  // empty list would make size - 1 wrap around. The lock held by the callers keeps other threads
  // from appending in between.
  list.objects.DeleteIndex(list.objects.size - 1);
  list.names.DeleteIndex(list.names.size - 1);
}

template <typename T>
T* GRPMATERIALLIBRARY::Adopt(GRPMATERIALLIBRARYLIST<T>& list, GRPNAMEINDEX<T>& index, std::unique_ptr<T> object)
{
  if (!List(list, index, object.get()))
    return nullptr;
  // Given up only once the list holds it; on false or an exception the unique_ptr deletes the
  // object.
  return object.release();
}

template <typename T>
T* GRPMATERIALLIBRARY::Find(GRPMATERIALLIBRARYLIST<T>& list, const char16_t* name)
{
  if (!name)
    return nullptr;
  for (uint32_t i = 0; i < list.objects.size; i++)
    if (list.names.data[i] && *list.names.data[i] == name)
      return list.objects.data[i];
  return nullptr;
}

template <typename T, class ACCEPT>
T* GRPMATERIALLIBRARY::Find(GRPNAMEINDEX<T>& index, const char16_t* name, ACCEPT accept)
{
  // Names follow their objects' renames (Renamed); one whose units were
  // written directly is passed over and filed again under its name now.
  std::vector<T*> stale;
  T* found = index.Find(name, [name, &accept, &stale](T* object) {
    if (*object->GetName() == name)
      return accept(object);
    stale.push_back(object);
    return false;
  });
  // Done after the walk, since moving entries inside the callback would change the index while
  // index.Find is going through it.
  for (T* object : stale)
    index.Rename(object, *object->GetName());
  return found;
}

template <typename T>
T* GRPMATERIALLIBRARY::Find(GRPNAMEINDEX<T>& index, const char16_t* name)
{
  return Find(index, name, [](T*) { return true; });
}

template <typename T>
bool GRPMATERIALLIBRARY::Remove(GRPMATERIALLIBRARYLIST<T>& list, GRPNAMEINDEX<T>& index, T* object)
{
  int at = object && index.Lists(object) ? list.objects.Find(object) : -1;
  if (at < 0)
    return false;
  list.objects.DeleteIndex((uint32_t)at);
  list.names.DeleteIndex((uint32_t)at);
  index.Remove(object);
  return true;
}

template <typename T>
void GRPMATERIALLIBRARY::DeleteList(GRPMATERIALLIBRARYLIST<T>& list)
{
  // A pointer listed twice is deleted once.
  list.objects.DeleteContents();
  // The names lay inside the objects just deleted, so the pointers are dropped without being
  // followed.
  list.names.size = 0;
}

bool GRPMATERIALLIBRARY::AddMaterial(GRPMATERIAL* material)
{
  KMUTEXLOCK hold(lock);
  return material && KNOMEMORY::Run([&] { return List(materials, materialIndex, material); }, [] { return false; });
}

bool GRPMATERIALLIBRARY::AddMaterial(GRPMATERIAL* material, const char16_t* file)
{
  KMUTEXLOCK hold(lock);
  if (!material)
    return false;
  return KNOMEMORY::Run([&] {
    // Copied before anything is listed, so refused memory here leaves nothing to undo.
    std::u16string from(file ? file : u"");
    if (!List(materials, materialIndex, material))
      return false;
    try
    {
      NoteFile(material, from);
    }
    catch (const std::bad_alloc&)
    {
      Unlist(materials);
      materialIndex.Remove(material);
      throw;
    }
    return true;
  }, [] { return false; });
}

void GRPMATERIALLIBRARY::NoteFile(GRPMATERIAL* material, const std::u16string& file)
{
  auto noted = materialFiles.emplace(material, file);
  try
  {
    fileCounts[file]++;
  }
  catch (const std::bad_alloc&)
  {
    // Erased by iterator, so that only this record goes and earlier files noted for the same
    // material stay.
    materialFiles.erase(noted);
    throw;
  }
}

void GRPMATERIALLIBRARY::ForgetFile(GRPMATERIAL* material)
{
  auto range = materialFiles.equal_range(material);
  for (auto at = range.first; at != range.second; ++at)
  {
    auto count = fileCounts.find(at->second);
    // A count is erased at zero because HasMaterialsFrom asks only whether the key exists. With
    // two materials from one file, the first removal leaves 1 and the file still counts; the
    // second erases it.
    if (--count->second == 0)
      fileCounts.erase(count);
  }
  materialFiles.erase(range.first, range.second);
}

bool GRPMATERIALLIBRARY::AddTexture(GRPTEXTURE* texture)
{
  KMUTEXLOCK hold(lock);
  return texture && KNOMEMORY::Run([&] { return List(textures, textureIndex, texture); }, [] { return false; });
}

bool GRPMATERIALLIBRARY::AddImage(GRPIMAGE* image)
{
  KMUTEXLOCK hold(lock);
  return image && Register(images, image, &image->GetName());
}

bool GRPMATERIALLIBRARY::RemoveMaterial(const char16_t* name)
{
  KMUTEXLOCK hold(lock);
  return RemoveMaterial(Find(materialIndex, name));
}

bool GRPMATERIALLIBRARY::RemoveMaterial(GRPMATERIAL* material)
{
  KMUTEXLOCK hold(lock);
  if (!Remove(materials, materialIndex, material))
    return false;
  ForgetFile(material);
  return true;
}

bool GRPMATERIALLIBRARY::RemoveTexture(GRPTEXTURE* texture)
{
  KMUTEXLOCK hold(lock);
  bool removed = false;
  // The same texture can be listed more than once, so this repeats until Remove finds no entry.
  // The caller may delete the texture next, and an entry left behind would point at freed memory.
  while (Remove(textures, textureIndex, texture))
    removed = true;
  return removed;
}

void GRPMATERIALLIBRARY::DeleteAll()
{
  DeleteEverything();
}

void GRPMATERIALLIBRARY::DeleteEverything()
{
  GRPMATERIALLIBRARYLIST<GRPTEXTURE> goingTextures;
  GRPMATERIALLIBRARYLIST<GRPMATERIAL> goingMaterials;
  GRPMATERIALLIBRARYLIST<GRPIMAGE> goingImages;
  {
    KMUTEXLOCK hold(lock);
    // Swapping moves the contents out without touching an object, so other threads see an empty
    // library at once while the deleting follows outside the lock. The indexes and file records
    // are cleared in the same hold, or look-ups would return pointers about to be deleted.
    goingTextures.objects.Swap(textures.objects);
    goingTextures.names.Swap(textures.names);
    goingMaterials.objects.Swap(materials.objects);
    goingMaterials.names.Swap(materials.names);
    goingImages.objects.Swap(images.objects);
    goingImages.names.Swap(images.names);
    materialIndex.Clear();
    textureIndex.Clear();
    materialFiles.clear();
    fileCounts.clear();
  }
  // The sheets draw with the library's pictures and materials.
  MOPRA::SPRITE::SHEET::DeleteRegistered();
  DeleteList(goingTextures);
  DeleteList(goingMaterials);
  DeleteList(goingImages);
}

//----------------------------------------------------------------- lookup

GRPMATERIAL* GRPMATERIALLIBRARY::FindMaterial(const char16_t* name)
{
  KMUTEXLOCK hold(lock);
  return Find(materialIndex, name);
}

GRPMATERIAL* GRPMATERIALLIBRARY::FindMaterial(const char16_t* name, const char16_t* file)
{
  KMUTEXLOCK hold(lock);
  if (!name || !file)
    return nullptr;
  const std::u16string from(file);
  return Find(materialIndex, name, [this, &from](GRPMATERIAL* material) {
    auto range = materialFiles.equal_range(material);
    for (auto at = range.first; at != range.second; ++at)
      if (at->second == from)
        return true;
    return false;
  });
}

GRPMATERIAL* GRPMATERIALLIBRARY::FindMaterial(const char16_t* name, const FILEPLACES& files)
{
  KMUTEXLOCK hold(lock);
  GRPMATERIAL* first = nullptr;
  GRPMATERIAL* best = nullptr;
  uint32_t bestPlace = UINT32_MAX;
  // Every material of the name, earliest first: the earliest of the lowest
  // place is kept.
  Find(materialIndex, name, [&](GRPMATERIAL* material) {
    first = first ? first : material;
    auto range = materialFiles.equal_range(material);
    for (auto at = range.first; at != range.second; ++at)
    {
      auto place = files.find(at->second);
      // Strictly lower, so the earliest entry wins a tie. With places a = 2 and b = 0, and
      // materials M1 from a, M2 and M3 from b, best goes to M1, then to M2, and M3 does not
      // replace it.
      if (place != files.end() && place->second < bestPlace)
      {
        bestPlace = place->second;
        best = material;
      }
    }
    // Refusing every candidate makes the look-up visit all objects of the name; the result is
    // gathered in first and best.
    return false;
  });
  return best ? best : first;
}

bool GRPMATERIALLIBRARY::HasMaterialsFrom(const char16_t* file)
{
  KMUTEXLOCK hold(lock);
  return file && fileCounts.count(file) != 0;
}

GRPTEXTURE* GRPMATERIALLIBRARY::FindTexture(const char16_t* name)
{
  KMUTEXLOCK hold(lock);
  return Find(textureIndex, name);
}

GRPIMAGE* GRPMATERIALLIBRARY::FindImage(const char16_t* name)
{
  KMUTEXLOCK hold(lock);
  return Find(images, name);
}

GRPTEXTURE* GRPMATERIALLIBRARY::FindTextureBySecondText(const char16_t* text)
{
  KMUTEXLOCK hold(lock);
  if (!text)
    return nullptr;
  for (uint32_t i = 0; i < textures.objects.size; i++)
    if (*textures.objects.data[i]->GetSecondText() == text)
      return textures.objects.data[i];
  return nullptr;
}

template <typename T>
void GRPMATERIALLIBRARY::Refile(T* object, GRPNAMEINDEX<T> GRPMATERIALLIBRARY::*index)
{
  // Existing lets go of the instance lock before the library's own is taken, so this method does
  // not hold the two together. Using it in place of GetInstance keeps a rename from making a
  // library.
  GRPMATERIALLIBRARY* library = Existing();
  if (!library)
    return;
  KMUTEXLOCK hold(library->lock);
  try
  {
    (library->*index).Rename(object, *object->GetName());
  }
  catch (const std::bad_alloc&)
  {
    // Left under its old name: the next look-up that meets it files it.
  }
}

void GRPMATERIALLIBRARY::Renamed(GRPMATERIAL* material)
{
  Refile(material, &GRPMATERIALLIBRARY::materialIndex);
}

void GRPMATERIALLIBRARY::Renamed(GRPTEXTURE* texture)
{
  Refile(texture, &GRPMATERIALLIBRARY::textureIndex);
}

GRPMATERIAL* GRPMATERIALLIBRARY::SelectMaterial(const char16_t* name)
{
  KMUTEXLOCK hold(lock);
  GRPMATERIAL* material = Find(materialIndex, name);
  if (material)
    material->Select();
  return material;
}

//----------------------------------------------------------------- creation

GRPMATERIAL* GRPMATERIALLIBRARY::NewMaterial(const char16_t* name, GRPTEXTURE* layer0)
{
  // Held here until the library lists it.
  std::unique_ptr<GRPMATERIAL> material(new (std::nothrow) GRPMATERIAL());
  if (!material)
    return nullptr;
  // Named before it is listed, because the index files it under the name it has at that moment.
  // The callers hold the lock; this method takes none itself.
  material->SetName(name ? name : u"");
  if (layer0)
    material->AddTexture(layer0);
  return Adopt(materials, materialIndex, std::move(material));
}

GRPMATERIAL* GRPMATERIALLIBRARY::CreateMaterial(const char16_t* name)
{
  KMUTEXLOCK hold(lock);
  return NewMaterial(name, nullptr);
}

GRPTEXTURE* GRPMATERIALLIBRARY::CreateTexture(const char16_t* name)
{
  KMUTEXLOCK hold(lock);
  std::unique_ptr<GRPTEXTURE> texture(new (std::nothrow) GRPTEXTURE());
  if (!texture)
    return nullptr;
  texture->SetName(name ? name : u"");
  // The name doubles as the file name, so LoadMaterial called with this text as its file finds the
  // texture and loads nothing.
  texture->SetFileName(name ? name : u"");
  return Adopt(textures, textureIndex, std::move(texture));
}

GRPTEXTURE* GRPMATERIALLIBRARY::LoadTexture(const char16_t* name, const char16_t* file)
{
  KMUTEXLOCK hold(lock);
  try
  {
    // Only the opened path carries the library's folder; the texture keeps the bare file text.
    // With path data/ and file wall.png, data/wall.png is read but wall.png is stored, which is
    // what LoadMaterial compares. There is no check for an earlier texture, so a repeated call
    // makes another one.
    GRPSTRING full(path);
    full.Add(file ? file : u"");
    std::unique_ptr<GRPIMAGE> image(GRPIMAGEMANAGER::GetInstance()->CreateImage(full.Get()));
    if (!image)
    {
      image.reset(new (std::nothrow) GRPIMAGE());
      if (!image || !image->Create(PLACEHOLDER_SIZE, PLACEHOLDER_SIZE, PLACEHOLDER_BITS))
        return NoMemoryForTexture(file);
    }
    return TextureFromImage(image.get(), name, file);
  }
  catch (const std::bad_alloc&)
  {
    return NoMemoryForTexture(file);
  }
}

GRPTEXTURE* GRPMATERIALLIBRARY::NoMemoryForTexture(const char16_t* file)
{
  KLOGSINK::Log("GRPMATERIALLIBRARY::TextureFromImage", 4, "\"%ls\": no memory for the texture", file ? file : u"");
  return nullptr;
}

GRPTEXTURE* GRPMATERIALLIBRARY::TextureFromImage(GRPIMAGE* image, const char16_t* name, const char16_t* file)
{
  KMUTEXLOCK hold(lock);
  if (!image)
    return nullptr;
  try
  {
    std::unique_ptr<GRPTEXTURE> texture(new (std::nothrow) GRPTEXTURE());
    bool made = texture && (image->IsCubeMap() ? texture->CreateCubeFromImage(image, 0)
                                               : texture->CreateFromImage(image, 0));
    // A picture without pixels still gives its (frameless) texture; refused
    // memory gives none.
    if (!texture || (!made && texture->IsRefused()))
      return NoMemoryForTexture(file);
    texture->SetCube(image->IsCubeMap());
    texture->SetFormat(image->GetTextureValue());
    texture->SetName(name ? name : u"");
    texture->SetFileName(file ? file : u"");
    return Adopt(textures, textureIndex, std::move(texture));
  }
  catch (const std::bad_alloc&)
  {
    return NoMemoryForTexture(file);
  }
}

GRPMATERIAL* GRPMATERIALLIBRARY::CreateMaterialFromFile(const char16_t* file, const char16_t* name)
{
  KMUTEXLOCK hold(lock);
  // LoadTexture takes the name first and the file second, the reverse of this method's order.
  GRPTEXTURE* texture = LoadTexture(name, file);
  if (!texture)
    return nullptr;
  // The texture stays the library's when its material is refused.
  return KNOMEMORY::Logged([&] {
    std::unique_ptr<GRPMATERIAL> material(new GRPMATERIAL());
    material->SetName(name ? name : u"");
    material->AddLayer(0, texture);
    return Adopt(materials, materialIndex, std::move(material));
  }, static_cast<GRPMATERIAL*>(nullptr), "GRPMATERIALLIBRARY::CreateMaterialFromFile", 4,
     "\"%ls\": no memory for the material", file ? file : u"");
}

GRPMATERIAL* GRPMATERIALLIBRARY::CreateMaterialFromTexture(GRPTEXTURE* texture)
{
  KMUTEXLOCK hold(lock);
  if (!texture)
    return nullptr;
  // The library owns the texture from now on: listed with the material,
  // or deleted with one line when memory is refused (unless listed before).
  const bool held = textureIndex.Lists(texture);
  GRPMATERIAL* material = KNOMEMORY::Logged([&] { return MaterialOfTexture(texture, held); },
                                            static_cast<GRPMATERIAL*>(nullptr),
                                            "GRPMATERIALLIBRARY::CreateMaterialFromTexture", 4,
                                            "\"%ls\": no memory for the material of the texture",
                                            texture->GetName()->Get() ? texture->GetName()->Get() : u"");
  // On this path the caller's pointer is no longer valid once null comes back. A texture listed
  // earlier stays the library's.
  if (!material && !held)
    delete texture;
  return material;
}

GRPMATERIAL* GRPMATERIALLIBRARY::MaterialOfTexture(GRPTEXTURE* texture, bool held)
{
  // The material comes first, so a refusal while it is made or named leaves the texture unlisted.
  std::unique_ptr<GRPMATERIAL> material(new GRPMATERIAL());
  material->SetName(*texture->GetName());
  material->AddTexture(texture);
  if (!held && !List(textures, textureIndex, texture))
    return nullptr;
  try
  {
    return Adopt(materials, materialIndex, std::move(material));
  }
  catch (const std::bad_alloc&)
  {
    if (!held)
    {
      // The texture is still the last entry, since Adopt appends to the materials only, which is
      // what Unlist needs.
      Unlist(textures);
      textureIndex.Remove(texture);
    }
    throw;
  }
}

int GRPMATERIALLIBRARY::LoadMaterial(const char16_t* file, const char16_t* name)
{
  KMUTEXLOCK hold(lock);
  if (!file)
    return 0;
  const char16_t* materialName = name ? name : file;
  if (Find(materialIndex, materialName))
    return 2;
  for (uint32_t i = 0; i < textures.objects.size; i++)
  {
    // A new material over a texture already loaded also gives 2. After wall.png was loaded under
    // its own name (1), the same call gives 2 from the name look-up, and a call naming it brick
    // reaches this scan, shares the texture and gives 2 as well.
    if (*textures.objects.data[i]->GetFileName() == file)
    {
      NewMaterial(materialName, textures.objects.data[i]);
      return 2;
    }
  }
  GRPTEXTURE* texture = LoadTexture(materialName, file);
  if (!texture)
    return 0;
  NewMaterial(materialName, texture);
  return 1;
}

GRPMATERIAL* GRPMATERIALLIBRARY::CreateMaterialFromLayers(const char16_t* name, int count,
                                                          const unsigned* layerTypes,
                                                          const char16_t* const* files)
{
  KMUTEXLOCK hold(lock);
  if (GRPMATERIAL* existing = Find(materialIndex, name))
    return existing;
  GRPMATERIAL* material = new (std::nothrow) GRPMATERIAL();
  if (!material)
    return nullptr;
  material->SetName(name ? name : u"");
  for (int i = 0; i < count; i++)
  {
    const char16_t* file = files ? files[i] : nullptr;
    // Textures loaded here are named after their file, so this finds them again for a later layer
    // or material using the same file.
    GRPTEXTURE* texture = Find(textureIndex, file);
    if (!texture && file)
      texture = LoadTexture(file, file);
    if (!texture || !layerTypes)
    {
      // Only the material goes; textures loaded for earlier layers are already the library's and
      // stay listed.
      delete material;
      return nullptr;
    }
    material->SetLayer(layerTypes[i], texture);
  }
  AddMaterial(material);
  return material;
}

bool GRPMATERIALLIBRARY::CreateCubeTexture(const char16_t* const files[6], const char16_t* name)
{
  KMUTEXLOCK hold(lock);
  const char16_t* graphics = PATHMANAGER::GetInstance()->GetPath(u"graphics");
  GRPSTRING folder(graphics ? graphics : u"");
  GRPSTRING full[6];
  // Holds pointers into full, so those strings must stay alive and unchanged until
  // LoadCubeFromFiles returns.
  const char16_t* paths[6];
  for (int face = 0; face < 6; face++)
  {
    // The faces come from the graphics path, not from the folder given to SetPath.
    full[face].Set(folder);
    full[face].Add(files[face] ? files[face] : u"");
    paths[face] = full[face].Get();
  }
  GRPTEXTURE* texture = new (std::nothrow) GRPTEXTURE();
  if (!texture)
    return false;
  texture->LoadCubeFromFiles(paths);
  texture->SetName(name ? name : u"");
  if (!AddTexture(texture))
    delete texture;
  return true;
}

bool GRPMATERIALLIBRARY::CreateCubeMaterial(const char* const files[6], const char16_t* name)
{
  KMUTEXLOCK hold(lock);
  GRPTEXTURE* texture = new (std::nothrow) GRPTEXTURE();
  if (!texture)
    return false;
  texture->LoadCubeFromGraphicsFolder(files, 0);
  texture->SetName(name ? name : u"");
  // Listed before the material is made, so the library owns the texture by the time a material
  // borrows it. A refusal leaves it with this method, which deletes it.
  if (!AddTexture(texture))
  {
    delete texture;
    return false;
  }
  NewMaterial(name, texture);
  return true;
}
