#ifndef MOPRA_GRAPHICS_GRPMATERIALLIBRARY_H
#define MOPRA_GRAPHICS_GRPMATERIALLIBRARY_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/kmutex.h"

#include "foundation/grpstring.h"
#include "foundation/kvector.h"
#include "graphics/grpnameindex.h"

class GRPIMAGE;
class GRPMATERIAL;
class GRPTEXTURE;

// Names and objects of one kind, kept in parallel: names[i] is the address
// of objects[i]'s own name, so renaming an object renames its entry.
template <typename T>
struct GRPMATERIALLIBRARYLIST
{
  KVECTOR<GRPSTRING*> names;
  KVECTOR<T*> objects;
};

// The process-wide registry and owner of the classic renderer's materials,
// textures and images, found by name (earliest entry first). Materials and
// textures are also filed by name beside their lists (GRPNAMEINDEX), which
// follows each change of their names (SetName, or in place through GetName:
// GRPNAMED tells Renamed); images are found by a scan.
//
// Ownership rule: every texture the library makes or is handed (AddTexture,
// LoadTexture, CreateTexture, CreateMaterialFromTexture, CreateCubeTexture,
// CreateCubeMaterial, CreateMaterialFromFile, LoadMaterial) is in its texture
// list and is deleted by the library, once, at DelInstance. Materials,
// render targets, cameras, lights and passes only borrow textures. A caller
// that wants an object gone earlier takes it out (RemoveMaterial,
// RemoveTexture) and deletes it itself.
//
// The loader thread and the main thread both reach the library: every
// operation holds the library's lock; callers that iterate the lists hold it
// too (GetLock).
class GRPMATERIALLIBRARY
{
public:
  static GRPMATERIALLIBRARY* GetInstance();
  static void DelInstance();

  GRPMATERIALLIBRARY(const GRPMATERIALLIBRARY&) = delete;
  GRPMATERIALLIBRARY& operator=(const GRPMATERIALLIBRARY&) = delete;
  virtual ~GRPMATERIALLIBRARY();

  bool SetPath(const char16_t* folder);
  GRPSTRING* GetPath() { return &path; }
  KMUTEX* GetLock() { return lock; }

  //--- registration
  // Lists the material and files it by name (and notes its file); false,
  // nothing done and the material still the caller's, when memory is
  // refused.
  bool AddMaterial(GRPMATERIAL* material);
  // Registers a material read from a file (an MTL library) and notes the
  // file: each file keeps its own material of a name.
  bool AddMaterial(GRPMATERIAL* material, const char16_t* file);
  bool AddTexture(GRPTEXTURE* texture);
  bool AddImage(GRPIMAGE* image);
  // Take an object out without deleting it; the caller owns it afterwards.
  bool RemoveMaterial(const char16_t* name);
  bool RemoveMaterial(GRPMATERIAL* material);
  bool RemoveTexture(GRPTEXTURE* texture);
  void DeleteAll();

  //--- lookup
  GRPMATERIAL* FindMaterial(const char16_t* name);
  // The first material of that name read from that file, or null.
  GRPMATERIAL* FindMaterial(const char16_t* name, const char16_t* file);
  // Files, each at its place in a reader's order.
  using FILEPLACES = std::unordered_map<std::u16string, uint32_t>;
  // The first material of that name read from the file of the lowest place
  // that gave one, else the first of that name, or null: one look-up.
  GRPMATERIAL* FindMaterial(const char16_t* name, const FILEPLACES& files);
  // True when a material read from that file is registered.
  bool HasMaterialsFrom(const char16_t* file);
  GRPTEXTURE* FindTexture(const char16_t* name);
  GRPIMAGE* FindImage(const char16_t* name);
  GRPTEXTURE* FindTextureBySecondText(const char16_t* text);
  // Selects (binds) the first material of that name.
  GRPMATERIAL* SelectMaterial(const char16_t* name);
  GRPMATERIALLIBRARYLIST<GRPMATERIAL>* GetMaterials() { return &materials; }
  GRPMATERIALLIBRARYLIST<GRPTEXTURE>* GetTextures() { return &textures; }
  GRPMATERIALLIBRARYLIST<GRPIMAGE>* GetImages() { return &images; }

  // Told by a material or texture whose name changed (SetName or in
  // place): a listed one is filed under its new name.
  static void Renamed(GRPMATERIAL* material);
  static void Renamed(GRPTEXTURE* texture);

  //--- creation
  GRPMATERIAL* CreateMaterial(const char16_t* name);
  GRPTEXTURE* CreateTexture(const char16_t* name);
  // A missing or unreadable file gives a 32x32 magenta texture.
  GRPTEXTURE* LoadTexture(const char16_t* name, const char16_t* file);
  GRPTEXTURE* LoadTexture(const char16_t* file) { return LoadTexture(file, file); }
  // A texture made from the image (which the caller keeps), named and
  // registered; null without an image.
  GRPTEXTURE* TextureFromImage(GRPIMAGE* image, const char16_t* name, const char16_t* file);
  GRPMATERIAL* CreateMaterialFromFile(const char16_t* file, const char16_t* name);
  GRPMATERIAL* CreateMaterialFromTexture(GRPTEXTURE* texture);
  // 0 nothing made, 1 a texture was loaded, 2 everything was there already.
  int LoadMaterial(const char16_t* file, const char16_t* name = nullptr);
  GRPMATERIAL* CreateMaterialFromLayers(const char16_t* name, int count, const unsigned* layerTypes,
                                        const char16_t* const* files);
  bool CreateCubeTexture(const char16_t* const files[6], const char16_t* name);
  bool CreateCubeMaterial(const char* const files[6], const char16_t* name);

private:
  GRPMATERIALLIBRARY();

  template <typename T>
  static bool Register(GRPMATERIALLIBRARYLIST<T>& list, T* object, GRPSTRING* name);
  // Lists the object and files it by name: both or neither (refused
  // memory, std::bad_alloc, passes through).
  template <typename T>
  static bool List(GRPMATERIALLIBRARYLIST<T>& list, GRPNAMEINDEX<T>& index, T* object);
  // Takes the last listed object out of the list, asking for no memory.
  template <typename T>
  static void Unlist(GRPMATERIALLIBRARYLIST<T>& list);
  // Notes the file a material was read from: both records or neither.
  void NoteFile(GRPMATERIAL* material, const std::u16string& file);
  // Lists and files the object made for the library (deleted when it
  // cannot be listed); null then.
  template <typename T>
  static T* Adopt(GRPMATERIALLIBRARYLIST<T>& list, GRPNAMEINDEX<T>& index, std::unique_ptr<T> object);
  template <typename T>
  static T* Find(GRPMATERIALLIBRARYLIST<T>& list, const char16_t* name);
  // The earliest listed object of that name that accept(object) takes.
  template <typename T, class ACCEPT>
  static T* Find(GRPNAMEINDEX<T>& index, const char16_t* name, ACCEPT accept);
  template <typename T>
  static T* Find(GRPNAMEINDEX<T>& index, const char16_t* name);
  // The library when there is one; never makes it.
  static GRPMATERIALLIBRARY* Existing();
  // Files a renamed object under its new name when it is listed.
  template <typename T>
  static void Refile(T* object, GRPNAMEINDEX<T> GRPMATERIALLIBRARY::*index);
  template <typename T>
  static bool Remove(GRPMATERIALLIBRARYLIST<T>& list, GRPNAMEINDEX<T>& index, T* object);
  template <typename T>
  static void DeleteList(GRPMATERIALLIBRARYLIST<T>& list);
  // Every sheet, texture, material and image goes: taken out of the lists
  // under the lock, deleted after it (an end tells its users, who may take
  // their scene's lock, while a frame holding that lock asks the library).
  void DeleteEverything();
  // A new material of the texture, listed with the texture (unless held
  // already); std::bad_alloc with neither listed.
  GRPMATERIAL* MaterialOfTexture(GRPTEXTURE* texture, bool held);
  GRPMATERIAL* NewMaterial(const char16_t* name, GRPTEXTURE* layer0);
  void ForgetFile(GRPMATERIAL* material);
  // One line; null.
  static GRPTEXTURE* NoMemoryForTexture(const char16_t* file);

  KMUTEX* lock = nullptr;
  int32_t index = -1;
  GRPSTRING path;
  GRPMATERIALLIBRARYLIST<GRPMATERIAL> materials;
  GRPMATERIALLIBRARYLIST<GRPTEXTURE> textures;
  GRPMATERIALLIBRARYLIST<GRPIMAGE> images;
  GRPNAMEINDEX<GRPMATERIAL> materialIndex;
  GRPNAMEINDEX<GRPTEXTURE> textureIndex;
  // The files registered materials were read from, and how many materials
  // each gave.
  std::unordered_multimap<const GRPMATERIAL*, std::u16string> materialFiles;
  std::unordered_map<std::u16string, uint32_t> fileCounts;
};

#endif
