#ifndef MOPRA_ENTITY_MOPRAMODEL_H
#define MOPRA_ENTITY_MOPRAMODEL_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "entity/moprafbxskin.h" // POSEENTRY
#include "foundation/kancestry.h"
#include "foundation/kfbxnotapplied.h"
#include "foundation/kfbxpivots.h"
#include "foundation/kfbxrotationorder.h"
#include "foundation/kpairset.h"

namespace MOPRA
{
class ENTITY;
class NODE;
class OBJECT;
class SKIN;

namespace FBX
{
class BLOCK;
class CURVE;
struct CAMERA;
class GEOMETRY;
struct LIGHT;
class MATERIALS;
struct CLUSTER;
struct CURVENODE;
struct LAYER;
struct NODERECORD;
struct SKIN;
} // namespace FBX
namespace ANIMATION
{
class CLIP;
} // namespace ANIMATION

// The model registry (loaded objects by model name, for the whole
// process) and the FBX text reader, one instance per file read.
class MODEL
{
public:
  //--- registry
  // Reads "resources/graphics/<name>" by its extension (".fbx" or
  // ".mopra", any case) and caches the object under the name. Memory
  // refused in a load of these (std::bad_alloc) gives null and one line,
  // the cache as it was.
  static OBJECT* LoadModel(const std::string& name, int32_t animationId);
  // The same for a wide name, taken as UTF-8.
  static OBJECT* LoadModel(const wchar_t* name, int32_t animationId);
  // Reads one FBX text file into a new object; starts its animation 0.
  static OBJECT* CreateFromFBX(const std::string& path, int32_t animationId, int32_t readMode);
  // Reads "resources/graphics/<name>" into the object (mode 2: its
  // animation only, under the id; -1 is one past the set's largest id).
  // The object, or null when the file cannot be read. Starts nothing.
  static OBJECT* LoadFBX(OBJECT* target, const std::string& name, int32_t readMode, int32_t animationId);
  // LoadFBX for names ending in ".fbx" (any case); else null.
  static OBJECT* LoadFile(OBJECT* target, const std::string& name, int32_t animationId, int32_t readMode);
  // A ".mopra" JSON description at the path: an FBX model or a built-in
  // shape with its animations and settings. Null, with one log line, when
  // it names no model or a file or animation it names cannot be read.
  static OBJECT* LoadDescription(const std::string& path);
  // A new clone of the cached model (loaded now when absent), or null.
  static OBJECT* Instantiate(const std::string& name);
  static OBJECT* InstantiateAt(const std::string& name, float x, float y, float z);
  // A clone of the model's first part, or null.
  static ENTITY* InstantiateEntity(const std::string& name);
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
  // text, or a document without objects or connections. Refused memory
  // (std::bad_alloc) passes through; an object made here goes first.
  OBJECT* ParseDocument(std::string_view text, const char* source);
  void SetReadMode(int32_t mode) { readMode = mode; }
  void SetFileName(const std::string& name) { fileName = name; }
  void SetResult(OBJECT* object) { result = object; }
  void CreateRootNode(int32_t animation);
  float GetUnitScaleFactor() const { return unitScaleFactor; }
  // Whether a float holds every number of the property line of the object
  // (values 4 on); else one line says it is left out.
  bool Holds(FBX::BLOCK* object, FBX::BLOCK* property);
  // Whether a float holds every value of the array of the object, as
  // written and as read; else one line says it is left out.
  bool HoldsArray(FBX::BLOCK* object, FBX::BLOCK* array, const std::vector<double>& values);

private:
  static std::map<std::string, OBJECT*> cache;

  // The work's object. Memory refused in it runs undo, then ends the load
  // at the outermost of this thread's loads: null and one line from source
  // naming the file.
  template <class WORK, class UNDO>
  static OBJECT* Refusable(const char* source, const std::string& name, WORK work, UNDO undo);
  // An object this reader made, out of the registry and deleted.
  static void Discard(OBJECT* object);
  // LoadDescription's work: the object, once made, is in made (for the
  // undo when memory is refused).
  static OBJECT* Describe(const std::string& path, OBJECT*& made);
  // The registries' sizes when a load began.
  struct REGISTERED
  {
    REGISTERED();
    uint32_t entities;
    uint32_t nodes;
  };
  // Discards the object of a load refused its memory, and the parts and
  // nodes registered since the load began.
  static void DiscardSince(OBJECT*& object, const REGISTERED& registered);

  // A whole file's bytes, left uninitialised before the read (large
  // models are read once, not cleared first).
  struct FILETEXT
  {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    std::string_view View() const { return std::string_view(bytes.get(), size); }
  };
  // The whole file; false, with one log line from `source`, when it cannot
  // be read or is too large.
  static bool ReadFileText(const std::string& path, FILETEXT& out, const char* source);
  // Reads the FBX text at the path into the reader's result.
  OBJECT* ReadFBX(const std::string& path, const char* source);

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
  // The layer element block of the geometry's block into the geometry.
  void ReadLayerElement(int32_t kind, FBX::BLOCK* owner, FBX::BLOCK* block, FBX::GEOMETRY* geometry);
  FBX::CAMERA* GetCameraRecord(FBX::BLOCK* block);
  FBX::LIGHT* GetLightRecord(FBX::BLOCK* block);
  FBX::SKIN* GetSkin(FBX::BLOCK* block);
  void ReadBindPose(FBX::SKIN* skin);
  void ReadFirstPose();
  // The child's array of the object, 16 numbers or more, into the matrix;
  // shorter ones, and ones with a number no float holds (one line), leave
  // it.
  void ReadMatrix(FBX::BLOCK* object, FBX::BLOCK* child, double* out);
  FBX::CLUSTER* GetCluster(FBX::BLOCK* block);
  FBX::CURVE* GetCurve(FBX::BLOCK* block);
  FBX::CURVENODE* GetCurveNode(FBX::BLOCK* block);
  FBX::LAYER* GetLayer(FBX::BLOCK* block);

  // Connection handlers.
  bool ConnectModelToModel(FBX::BLOCK* child, FBX::BLOCK* parent);
  bool ConnectLimbNodeToModel(FBX::BLOCK* child, FBX::BLOCK* parent);
  bool ConnectGeometryToModel(FBX::BLOCK* geometry, FBX::BLOCK* model);
  bool ConnectCameraToModel(FBX::BLOCK* camera, FBX::BLOCK* model);
  bool ConnectLightToModel(FBX::BLOCK* light, FBX::BLOCK* model);
  bool ConnectSkinToGeometry(FBX::BLOCK* skin, FBX::BLOCK* geometry);
  bool ConnectClusterToSkin(FBX::BLOCK* cluster, FBX::BLOCK* skin);
  bool ConnectModelToCluster(FBX::BLOCK* model, FBX::BLOCK* cluster);
  bool ConnectLimbNodeToSkin(FBX::BLOCK* limbNode, FBX::BLOCK* skin);
  bool ConnectCurveToCurveNode(FBX::BLOCK* curve, FBX::BLOCK* curveNode, const std::string& key);
  bool ConnectCurveNodeToModel(FBX::BLOCK* curveNode, FBX::BLOCK* model, const std::string& property);
  bool ConnectCurveNodeToLayer(FBX::BLOCK* curveNode, FBX::BLOCK* layer);

  // Build steps.
  bool Build();
  void BuildNodes();
  // The node made or found for a record by BuildNodes; null for none.
  NODE* NodeOf(const FBX::NODERECORD* record) const;
  void LinkNodes();
  void BuildCameras();
  // Point lights on their models' nodes, coloured by the 3ds Max colour
  // times multiplier x unit scale factor x 25.
  void BuildLights();
  void BuildParts();
  // The part's skin from the geometry's skin record; fills the geometry's
  // bone influences with the bones' places in the skin. Null when no
  // bone is found.
  // The part's skin: a bone per cluster, its Transform after the mesh
  // node's geometric matrix.
  SKIN* BuildSkin(FBX::GEOMETRY* geometry, const std::string& partName, const GRPMATRIX& geometric);
  void BuildAnimations();
  // The id of the stack whose layers become animations (TAKES::Choose); 0
  // when the file has no stack.
  int64_t ShownTake();
  // A clip with a curve that goes on past its keys (other than holding
  // them) plays through the whole take as well.
  void WidenToTake(ANIMATION::CLIP* clip, int64_t take);
  void ChooseProgram(ENTITY* part);
  void FreeRecords();

  float unitScaleFactor = 0;
  // The header's FBXVersion (7400 when not written).
  int64_t fileVersion = 7400;
  // The header's OtherFlags TCDefinition (1 when not written): 0 counts
  // key times in ticks of another length.
  int64_t timeDefinition = 1;
  int32_t readMode = 0;
  int32_t animationId = -1;
  std::string fileName;
  OBJECT* result = nullptr;
  std::unique_ptr<FBX::BLOCK> root;
  // Each object's block and kind by id, looked up for every link (a later
  // object of an id replaces the earlier); the ids in file order; the
  // bind poses by id.
  struct OBJECTENTRY
  {
    FBX::BLOCK* block = nullptr;
    int32_t kind = 0;
  };
  std::unordered_map<int64_t, OBJECTENTRY> objectsById;
  std::vector<int64_t> objectIds;
  std::map<int64_t, FBX::BLOCK*> poses;
  // The first bind pose's entries, read once for every skin.
  std::map<int64_t, FBX::SKIN::POSEENTRY> firstPose;
  bool firstPoseRead = false;
  std::map<int64_t, std::unique_ptr<FBX::NODERECORD>> nodeRecords;
  // The trees of the records linked so far, which refuse a loop.
  KANCESTRY<FBX::NODERECORD, FBX::NODERECORD> ancestry;
  // Pivots and offsets met, which are not applied.
  KFBXPIVOTS pivots;
  KFBXROTATIONORDER rotationOrders;
  // Skinning drawn linearly instead, and blend shapes, which are not read.
  KFBXNOTAPPLIED notApplied;
  // Each record's node: a node of its name the object held before this
  // load, else one of its own.
  std::unordered_map<const FBX::NODERECORD*, NODE*> recordNodes;
  std::map<int64_t, FBX::NODERECORD*> bones;
  std::map<int64_t, std::unique_ptr<FBX::GEOMETRY>> geometries;
  std::map<int64_t, std::unique_ptr<FBX::CAMERA>> cameras;
  std::map<int64_t, std::unique_ptr<FBX::LIGHT>> lights;
  std::map<int64_t, std::unique_ptr<FBX::SKIN>> skins;
  std::map<int64_t, std::unique_ptr<FBX::CLUSTER>> clusters;
  // Each cluster linked to each skin, beside the skins' lists.
  KPAIRSET<FBX::SKIN, FBX::CLUSTER> skinClusters;
  std::map<int64_t, std::unique_ptr<FBX::CURVE>> curves;
  std::map<int64_t, std::unique_ptr<FBX::CURVENODE>> curveNodes;
  std::map<int64_t, std::unique_ptr<FBX::LAYER>> layers;
  // Takes: the stacks in file order, the stack of each layer linked to one,
  // and the take the file names as current.
  std::vector<int64_t> stackOrder;
  std::map<int64_t, int64_t> layerStacks;
  // Camera model id -> the id of the model it aims at ("LookAtProperty").
  std::map<int64_t, int64_t> aims;
  std::vector<int64_t> layerOrder; // layers in the order they join stacks
  std::string currentTake;
  // Geometry -> model showing it, in the order the geometries were made.
  std::vector<std::pair<FBX::GEOMETRY*, FBX::NODERECORD*>> partMap;
  // The pairs of partMap, to look a pair up.
  KPAIRSET<FBX::GEOMETRY, FBX::NODERECORD> parts;
  // Videos, textures and materials (moprafbxmaterials).
  std::unique_ptr<FBX::MATERIALS> materialRecords;
};
} // namespace MOPRA

#endif
