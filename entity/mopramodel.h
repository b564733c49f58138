#ifndef MOPRA_ENTITY_MOPRAMODEL_H
#define MOPRA_ENTITY_MOPRAMODEL_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace MOPRA
{
class ENTITY;
class OBJECT;

namespace FBX
{
class BLOCK;
class GEOMETRY;
class MATERIALS;
struct NODERECORD;
} // namespace FBX

// The model registry (loaded objects by model name, for the whole
// process) and the FBX text reader, one instance per file read.
class MODEL
{
public:
  //--- registry
  // Reads "resources/graphics/<name>" by its extension (".fbx" or
  // ".mopra", any case) and caches the object under the name.
  static OBJECT* LoadModel(const std::string& name, int32_t animationId);
  // Reads one FBX text file into a new object; starts its animation 0.
  static OBJECT* CreateFromFBX(const std::string& path, int32_t animationId, int32_t readMode);
  // Enters the object under the name, replacing an older entry; a null
  // object is not entered.
  static bool AddToCache(const std::string& name, OBJECT* object);
  // The cached object, or null; never inserts.
  static OBJECT* FindCached(const std::string& name);
  // Removes the entry without deleting its object.
  static bool RemoveFromCache(const std::string& name);
  // Deletes every cached object and empties the cache.
  static bool ClearCache();
  static size_t GetCacheSize() { return cache.size(); }

  //--- reader
  MODEL();
  MODEL(const MODEL&) = delete;
  MODEL& operator=(const MODEL&) = delete;
  virtual ~MODEL();

  // Reads an FBX text document into the result object (made when there is
  // none). Null, with one log line from `source`, for binary and FBX 6
  // text, or a document without objects or connections.
  OBJECT* ParseDocument(std::string_view text, const char* source);
  void SetReadMode(int32_t mode) { readMode = mode; }
  void SetFileName(const std::string& name) { fileName = name; }
  void SetResult(OBJECT* object) { result = object; }
  void CreateRootNode(int32_t animation);
  float GetUnitScaleFactor() const { return unitScaleFactor; }

private:
  static std::map<std::string, OBJECT*> cache;

  // Document sections (found by name) and dispatch.
  bool ReadGlobalSettings(FBX::BLOCK* document);
  bool IndexObjects(FBX::BLOCK* document);
  bool ReadConnections(FBX::BLOCK* document);
  void ConnectObjects(int64_t childId, int32_t childKind, int64_t parentId, int32_t parentKind);
  void ConnectProperty(int64_t childId, int32_t childKind, int64_t parentId, int32_t parentKind,
                       const std::string& property);
  int32_t KindOf(int64_t id);
  FBX::BLOCK* BlockOf(int64_t id);

  // Records, made on first request.
  FBX::NODERECORD* GetNodeRecord(FBX::BLOCK* block);
  FBX::GEOMETRY* GetGeometry(FBX::BLOCK* block);
  void ReadLayerElement(int32_t kind, FBX::BLOCK* block, FBX::GEOMETRY* geometry);

  // Connection handlers.
  bool ConnectModelToModel(FBX::BLOCK* child, FBX::BLOCK* parent);
  bool ConnectLimbNodeToModel(FBX::BLOCK* child, FBX::BLOCK* parent);
  bool ConnectGeometryToModel(FBX::BLOCK* geometry, FBX::BLOCK* model);

  // Build steps.
  bool Build();
  void BuildNodes();
  void LinkNodes();
  void BuildParts();
  void ChooseProgram(ENTITY* part);
  void FreeRecords();

  float unitScaleFactor = 0;
  int32_t readMode = 0;
  int32_t animationId = -1;
  std::string fileName;
  OBJECT* result = nullptr;
  std::unique_ptr<FBX::BLOCK> root;
  std::map<int64_t, FBX::BLOCK*> blocks;
  std::map<int64_t, int32_t> kinds;
  std::map<int64_t, std::unique_ptr<FBX::NODERECORD>> nodeRecords;
  std::map<int64_t, FBX::NODERECORD*> bones;
  std::map<int64_t, std::unique_ptr<FBX::GEOMETRY>> geometries;
  // Geometry -> model showing it, in the order the geometries were made.
  std::vector<std::pair<FBX::GEOMETRY*, FBX::NODERECORD*>> partMap;
  // Videos, textures and materials (moprafbxmaterials).
  std::unique_ptr<FBX::MATERIALS> materialRecords;
};
} // namespace MOPRA

#endif
