#ifndef MOPRA_IMPORT_GRPFILE3DFBX_H
#define MOPRA_IMPORT_GRPFILE3DFBX_H

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/grpcolor.h"
#include "foundation/grpmatrix.h"
#include "geometry/grpskin.h"
#include "geometry/grpskinpose.h"
#include "geometry/grpsubdeformer.h"
#include "import/fbxdata.h"
#include "import/fbxtext.h"
#include "import/fbxfields.h"
#include "import/fbxhanded.h"
#include "import/fbxancestry.h"
#include "import/fbxchannelnames.h"
#include "import/fbxgeometrymodels.h"
#include "import/fbxheld.h"
#include "import/fbxlisted.h"
#include "import/fbxlacking.h"
#include "foundation/kfbxnotapplied.h"
#include "foundation/kfbxpivots.h"
#include "foundation/kfbxrotationorder.h"
#include "import/fbxnode.h"
#include "import/grpfile3d.h"
#include "import/grploadundo.h"

class GRPCAMERA;
class GRPDEFORMER;
class GRPELEMENT;
class GRPFILE3DTEXT;
class GRPLIGHT;
class GRPMATERIAL;
class GRPNODE;
class GRPTEXTURE;
class KTEXTCURSOR;
namespace GRPANIMATION
{
class CURVE;
class EXTRAPOLATION;
class LAYER;
class NODE;
class STACK;
} // namespace GRPANIMATION

// Kind codes of the file's objects, by which the links join them.
enum FBXKIND : int32_t
{
  FBXKIND_NONE = 0,
  FBXKIND_NULL = 2,
  FBXKIND_MESHMODEL = 3,
  FBXKIND_CAMERAMODEL = 4,
  FBXKIND_LIGHTMODEL = 5,
  FBXKIND_LIGHTATTRIBUTE = 7,
  FBXKIND_CAMERAATTRIBUTE = 8,
  FBXKIND_SKELETON = 9,
  FBXKIND_NULLATTRIBUTE = 10,
  FBXKIND_GEOMETRY = 11,
  FBXKIND_TEXTURE = 12,
  FBXKIND_MATERIAL = 13,
  FBXKIND_LAYER = 14,
  FBXKIND_STACK = 15,
  FBXKIND_CURVENODE = 16,
  FBXKIND_CURVE = 17,
  FBXKIND_VIDEO = 18,
  FBXKIND_BLENDSHAPE = 19,
  FBXKIND_SKIN = 20,
  FBXKIND_CHANNEL = 21,
  FBXKIND_CLUSTER = 22,
  FBXKIND_SHAPE = 23,
  FBXKIND_BONE = 24,
  FBXKIND_POSE = 25,
  FBXKIND_ROOT = 26,
};

// Reader of FBX 7 text files: the file becomes a tree of FBXNodes; the
// objects pass makes one engine object per object of "Objects" (nodes,
// cameras, lights, bones, elements of triangles, morph shapes, materials,
// textures, deformers, bind poses, animation), and the linking pass joins
// them along the "C:" links.
//
// The target is never deleted: a file it cannot use gives null, one log
// line and an untouched target. Once the file is a scene (header, links,
// objects), an object or link that cannot be used is skipped with one log
// line and the load goes on. What this load made and the target does not
// hold is deleted when the load ends; memory refused (a null or a thrown
// std::bad_alloc) fails the load with one line. Nesting, array sizes and
// the rounds of a bind pose are bounded; paths are under the "graphics"
// folder.
class GRPFILE3DFBX : public GRPFILE3D
{
public:
  GRPFILE3DFBX();
  ~GRPFILE3DFBX() override;

  // Registers this reader for "fbx" with the file front end.
  static void Register();
  static GRPFILE3D* Make();

  GRPOBJECT* Load(const char16_t* file) override;
  // The same over bytes already in memory; path names them in the log and
  // gives the animation stack its name.
  GRPOBJECT* LoadText(std::string_view bytes, const char16_t* path);
  void Clear() override;

  // Number grammar: blanks, sign, digits, '.', digits, exponent (clamped
  // to 308). Stops at the first other character; 0 when nothing fits.
  static double ParseNumber(std::string_view text);
  // An optional '-' and digits; 0 when nothing fits.
  static int64_t ParseInteger(std::string_view text);

  // The document tree of the last load (valid until the next one).
  FBXNode* GetRoot() { return root; }
  // Depth-first search from start resuming after its last hit.
  FBXNode* FindNode(std::string_view key, FBXNode* start);
  // The same over start and its direct children only.
  FBXNode* FindChild(std::string_view key, FBXNode* start);
  // The first sixteen numbers of the node's array in file order; a shorter
  // array leaves the matrix identity (one log line).
  GRPMATRIX GetMatrix(FBXNode* node);
  // Whether a float holds the first count values of the property of the
  // block; else one line says it is left out.
  bool Holds(FBXNode* block, FBXNode* property, size_t count);
  // Whether a float holds every value of the array of the block; else one
  // line says it is left out.
  bool HoldsArray(FBXNode* block, FBXNode* array);
  // Whether the object's id is written as a whole number a 64-bit integer
  // holds (or is a name, as FBX 6 writes there); an object with any other
  // is left out.
  static bool HasWholeId(FBXNode* object);
  // Whether an object of the file has the id (0, the root, always).
  bool Declares(uint64_t id) const;
  // holds; else one line says the property of the block is left out.
  bool LeftOutUnless(bool holds, FBXNode* block, const FBXTEXT& key);
  // 1 "Maya", 2 "3ds Max", else 0.
  int32_t GetExporter() const { return exporter; }
  // Kind code of a file id after the last load (0 when it has none).
  int32_t GetKind(uint64_t id) const;
  // Phase of the load: 0 reading, 1 parsing, 2 objects, 3 links.
  int32_t GetPhase() const { return phase; }
  uint64_t GetTimeMode() const { return timeMode; }
  uint64_t GetTimeProtocol() const { return timeProtocol; }
  double GetCustomFrameRate() const { return customFrameRate; }
  // The take the file names as current ("Takes" > "Current:"), UTF-8.
  const std::string& GetCurrentTake() const { return currentTake; }
  const GRPSTRING& GetDefaultCamera() const { return defaultCamera; }

private:
  struct LINK
  {
    uint64_t from;
    uint64_t to;
    FBXTEXT property;
  };
  template <class T> using TABLE = std::map<uint64_t, T*>;

  // Load and tree (grpfile3dfbx.cpp)
  FBXNode* Search(std::string_view key, FBXNode* start, bool deep);
  GRPOBJECT* Read(GRPFILE3DTEXT& text, const char16_t* path);
  // A load a throwing request was refused in: what it made and the target
  // does not hold goes; one line, null.
  GRPOBJECT* Unread(const char16_t* file);
  // The load's result; a failed one's additions to the target and the
  // library taken back.
  GRPOBJECT* Settle(GRPOBJECT* result);
  void Reset();
  FBXNode* NewNode();
  // Fills node with the lines of its block; false when the nesting is too
  // deep or the text ends inside a block (the file is then refused).
  bool ParseBlock(GRPFILE3DTEXT& text, FBXNode* node, int depth);
  // False: the text ended inside a block at that depth; the outermost one
  // is named in cutInside.
  bool Cut(int depth, const FBXTEXT& key);
  // The array's values; false when the text ends before its closing brace.
  bool ParseArray(GRPFILE3DTEXT& text, FBXData* data, KTEXTCURSOR count);
  // Past the block's closing brace (false when the text ends first); a
  // "Current:" line directly inside it is kept when current is given (the
  // "Takes" block).
  static bool SkipBlock(GRPFILE3DTEXT& text, std::string* current = nullptr);
  bool IsSkipped(const FBXTEXT& key) const;
  void SkipMaterial(FBXData* data);
  // Why the tree is no scene, or null.
  const char* CheckScene();
  void ReadConnections();
  void ReadGlobalSettings();
  void StepProgress();
  void FinishObject();
  void GiveBindPoses();
  void ChooseCamera();
  // Deletes what this load made that the target does not hold.
  void ReleaseUnheld();
  void ReleaseAnimation();
  // True when a stack of this load lists p among its layers, or a layer
  // among its nodes or curves.
  bool OwnedByAnimation(void* p) const;
  FBXNode* FindProperty(FBXNode* block, std::string_view name);
  bool GetVector(FBXNode* block, std::string_view name, float (&out)[3]);
  bool GetNumber(FBXNode* block, std::string_view name, double& out);
  // A whole-number setting of one of the values the format knows.
  bool GetWhole(FBXNode* block, std::string_view name, FBXFIELDS::RANGE range, int64_t& out);
  void SetKind(uint64_t id, int32_t kind) { kinds[id] = kind; }
  // A new object named and numbered for the id, in its table with its kind;
  // null when the id has one already.
  template <class T> T* Make(TABLE<T>& table, uint64_t id, const GRPSTRING& name, int32_t kind)
  {
    // Held here until the table lists it (memory refused included).
    std::unique_ptr<T> made(new T());
    made->SetName(name);
    made->SetID((int64_t)id);
    T* listed = List(table, id, std::move(made));
    if (listed)
      SetKind(id, kind);
    return listed;
  }
  template <class T> T* Make(TABLE<T>& table, uint64_t id, const FBXTEXT& name, int32_t kind)
  {
    return Make(table, id, name.String(), kind);
  }
  // The table takes the object for the id; null (the object deleted) when
  // the id has one already.
  template <class T> static T* List(TABLE<T>& table, uint64_t id, std::unique_ptr<T> made)
  {
    if (!table.emplace(id, made.get()).second)
      return nullptr;
    return made.release();
  }
  // The id's name by the names table, or empty.
  GRPSTRING NameOf(uint64_t id) const;
  bool Geometry() const { return (loadFlags & (1 | 2)) != 0; }
  void Skip(const char* what, const GRPSTRING& name, const char* reason);

  // Objects pass (grpfile3dfbxobjects.cpp)
  void ReadObjects();
  void ReadObject(FBXNode* object, uint64_t id);
  void ReadModel(FBXNode* model, uint64_t id, int32_t kind);
  bool ReadModelProperties(uint64_t id, FBXNode* model);
  void ReadUserData(GRPNODE* node, FBXNode* model);
  void ReadNodeAttribute(uint64_t id, FBXNode* node);
  // A camera attribute's settings as read, in the order a camera takes
  // them: each of its links gives the model's camera one made from them, so
  // that no camera stands for the attribute while the file is read.
  struct CAMERAREAD
  {
    // Which settings the block gave.
    bool position = false, aspectWidth = false, aspectHeight = false, fieldOfView = false, target = false,
         focalLength = false, up = false;
    float positionAt[3] = {0, 0, 0}, targetAt[3] = {0, 0, 0}, upTo[3] = {0, 0, 0};
    double aspectWidthIs = 0, aspectHeightIs = 0, fieldOfViewIs = 0, focalLengthIs = 0;
  };
  void ReadCameraAttribute(uint64_t id, FBXNode* node);
  // The attribute's camera, made from what was read; null for an id read
  // as none.
  std::unique_ptr<GRPCAMERA> AttributeCamera(uint64_t id) const;
  // A light attribute's settings as read, in the order a light takes them;
  // its up and aim nodes are made when it is read (the target lists them in
  // the file's order), its light at its first link.
  struct LIGHTREAD
  {
    // Which settings the block gave.
    bool properties = false, colored = false, decayed = false, typed = false, inner = false, outer = false;
    GRPCOLOR color;
    int32_t decay = 0, type = 0;
    float intensity = 100.0f, multiplier = 1.0f, unitScale = 1.0f;
    float up[3] = {0, 0, 0};
    float innerAngle = 0, outerAngle = 0;
    GRPNODE* upNode = nullptr;
    GRPNODE* aim = nullptr;
    // The links still to come; the light once made.
    uint32_t links = 0;
    bool made = false;
  };
  void ReadLightAttribute(uint64_t id, FBXNode* node);
  void ReadLightType(LIGHTREAD& read, FBXNode* properties);
  // The attribute's light, made from what was read at its first link.
  GRPLIGHT* AttributeLight(uint64_t id);
  void ApplyLightRead(GRPLIGHT* light, const LIGHTREAD& read);
  // After one of the attribute's links: its light goes after the last,
  // when nothing hangs on it.
  void LinkedLightAttribute(uint64_t id);
  void ReadMaterial(FBXNode* material, uint64_t id);
  bool ReadTexture(FBXNode* texture, uint64_t id);
  bool ReadCubeTexture(FBXNode* texture, uint64_t id, const GRPSTRING& folder);
  void HoldTexture(uint64_t id, const GRPSTRING& name);
  bool ReadGeometry(FBXNode* geometry, uint64_t id);
  bool ReadShape(FBXNode* geometry, uint64_t id);
  // A shape's offsets from its block's "Indexes" and "Vertices" (and
  // "Normals"), or null with a line.
  std::unique_ptr<GRPSUBDEFORMER::SHAPE> ReadOffsets(FBXNode* block, const GRPSTRING& name);
  // FBX 7.1 "Shape:" blocks inside the geometry: a channel each, on a
  // deformer the element gets.
  void ReadGeometryShapes(FBXNode* geometry, uint64_t id, GRPELEMENT* element);
  GRPNODE* NodeOf(uint64_t id);

  // Links, deformers, poses and animation (grpfile3dfbxlinks.cpp)
  void ReadDeformer(FBXNode* deformer, uint64_t id);
  void ReadCluster(FBXNode* cluster, uint64_t id);
  void ReadPose(FBXNode* pose);
  void ReadStack(FBXNode* stack, uint64_t id);
  // Whether the take's time property, when there is one, is a whole number
  // a 64-bit integer holds; otherwise one line says the range is left out.
  bool IsWholeTime(FBXNode* stack, FBXNode* property);
  void ReadCurveNode(FBXNode* node, uint64_t id);
  void MakeCurveNode(FBXNode* node, uint64_t id, int32_t type);
  // After the objects: the curve nodes of no known property named after a
  // geometry's "Shape:" block key its weight.
  void ReadShapeWeightNodes();
  // Whether the curve's key values are numbers a float holds and its key
  // times and attributes whole numbers a 64-bit integer holds; otherwise
  // one line says the curve is left out.
  bool HoldsKeys(FBXNode* curve, uint64_t id);
  void ReadCurve(FBXNode* curve, uint64_t id);
  // An AnimationLayer and how it blends with the layers before it.
  void ReadAnimationLayer(FBXNode* layer, uint64_t id);
  // The curve's block named key (its "Type" and "Repetition"), written
  // with or without the hyphen.
  void ReadExtrapolation(FBXNode* curve, const char* key, GRPANIMATION::EXTRAPOLATION* out);
  void LinkObjects();
  // A model without a parent line hangs under the file's root.
  void HangModelsWithoutParent();
  void LinkObject(const LINK& link);
  void LinkModel(const LINK& link);
  void LinkGeometry(const LINK& link);
  void LinkBlendShape(const LINK& link);
  void LinkChannel(const LINK& link);
  void LinkBone(const LINK& link);
  void LinkAttribute(const LINK& link, int32_t kind);
  void LinkProperties();
  void LinkProperty(const LINK& link);
  void LinkTexture(const LINK& link);
  void LinkCurveNode(const LINK& link);
  void BindCurveNode(GRPANIMATION::NODE* node, const LINK& link);
  // A curve node on a geometry's property named after one of its "Shape:"
  // blocks keys that shape's weight; false for any other property.
  bool BindShapeWeight(GRPANIMATION::NODE* node, const LINK& link);
  // True for the name of a geometry's "Shape:" block.
  bool IsShapeName(const GRPSTRING& name) const;
  // The component a curve node's property keys ("d|X" ...; "d|" and a
  // shape's name its weight), 0 for none.
  int32_t CurveComponent(const FBXTEXT& property) const;
  void LinkCurve(const LINK& link);
  void RegisterStack();
  void Hold(GRPNODE* node);
  void Parent(GRPNODE* child, GRPNODE* parent);
  // The node a link's destination names: the node of that model made or
  // found by this load, else a node of its name the target held before it.
  GRPNODE* ModelNode(uint64_t id);
  // True when a geometry other than this one gave the model an element.
  bool ModelHasElement(uint64_t model, uint64_t geometry) const;

  FBXNode* root = nullptr;
  FBXNode* connections = nullptr;
  FBXNode* objects = nullptr;
  // The units of the parse tree's texts.
  std::unique_ptr<FBXUNITS> textUnits;
  // A node beside its line's data: a search reads both together.
  struct POOLED
  {
    POOLED() { node.data = &data; }
    POOLED(const POOLED&) = delete;
    POOLED& operator=(const POOLED&) = delete;
    FBXNode node;
    FBXData data;
  };
  std::deque<POOLED> nodePool;
  std::vector<GRPSTRING> skipList;
  bool tooDeep = false;
  // The block the text ends inside (a file cut short), or empty.
  GRPSTRING cutInside;
  int32_t phase = 0;
  int32_t exporter = 0;
  // The header's FBXVersion (7400 when not written).
  int64_t fileVersion = 7400;
  // The header's OtherFlags TCDefinition (1 when not written).
  int64_t timeDefinition = 1;
  float unitScaleFactor = 1.0f;
  float originalUnitScaleFactor = 1.0f;
  int32_t upAxis = 1;
  // The file's up vector (zero until the seven settings are read); new
  // cameras take it.
  float upVector[3] = {0, 0, 0};
  uint64_t timeMode = 0;
  uint64_t timeProtocol = 0;
  double customFrameRate = 0.0;
  std::string currentTake;
  GRPSTRING defaultCamera;
  GRPSTRING stackName;
  float progressStep = 0.0f;
  uint32_t shortMatrices = 0;

  // What the target held before this load.
  FBXHELD held;
  // Which nodes, lights and cameras the target lists.
  FBXLISTED<GRPNODE> listedNodes;
  FBXLISTED<GRPLIGHT> listedLights;
  FBXLISTED<GRPCAMERA> listedCameras;
  // The parent links made while linking.
  FBXANCESTRY ancestry{undo};
  // Pivots and offsets met, which are not applied.
  KFBXPIVOTS pivots;
  // The part a refused memory request left out: the load fails.
  FBXLACKING lacking;
  KFBXROTATIONORDER rotationOrders;
  // Skinning read and drawn linearly instead.
  KFBXNOTAPPLIED notApplied;

  // Identity tables, by file id.
  std::unordered_map<uint64_t, int32_t> kinds;
  // Names in the tree, or copied into its units for those the links gave.
  std::unordered_map<uint64_t, FBXTEXT> names;
  // The first object of each id's name (only looked up).
  std::unordered_map<uint64_t, FBXTEXT> objectNames;
  // The ids of the blocks the load flags leave out (the file has them).
  std::unordered_set<uint64_t> skippedIds;
  // The objects' ids in file order, read with the links.
  std::vector<uint64_t> objectIds;
  std::vector<LINK> objectLinks;
  std::vector<LINK> propertyLinks;
  std::map<uint64_t, uint64_t> attributeLinks;
  // The light attributes read, by file id; whether their links are counted.
  std::map<uint64_t, LIGHTREAD> lightReads;
  std::map<uint64_t, CAMERAREAD> cameraReads;
  bool lightLinksCounted = false;

  // Objects made by this load, by file id.
  TABLE<GRPELEMENT> elements;
  // The models of the geometries that gave those elements.
  FBXGEOMETRYMODELS geometryModels;
  TABLE<GRPNODE> meshNodes;
  TABLE<GRPNODE> otherNodes;
  TABLE<GRPNODE> rootNodes;
  TABLE<GRPCAMERA> modelCameras;
  TABLE<GRPLIGHT> modelLights;
  TABLE<GRPLIGHT> attributeLights;
  TABLE<GRPSKIN::LIMB> bones;
  TABLE<GRPSKIN::LIMB> attributeBones;
  TABLE<GRPMATERIAL> materials;
  // What this load added to the target and the library (the materials it
  // made get their layers; the library's others are as they were).
  GRPLOADUNDO undo;
  TABLE<GRPTEXTURE> textures;
  TABLE<GRPDEFORMER> deformers;
  // Deformers another took the place of: their channels may still be
  // linked, so they go when the load ends.
  std::vector<GRPDEFORMER*> replacedDeformers;
  TABLE<GRPSUBDEFORMER> channels;
  // The channels of each deformer by name.
  FBXCHANNELNAMES channelNames;
  TABLE<GRPSUBDEFORMER::SHAPE> shapes;
  // Each channel's "FullWeights" array in the tree, by its id.
  std::unordered_map<uint64_t, const std::vector<double>*> fullWeights;
  // The deformer of each geometry's "Shape:" blocks (its element owns it).
  TABLE<GRPDEFORMER> geometryShapes;
  std::vector<std::pair<FBXNode*, uint64_t>> untypedCurveNodes;
  TABLE<GRPSKIN> skins;
  TABLE<GRPSKIN::CLUSTER> clusters;
  // Bind-pose entries in file order, keyed by their node's id.
  std::vector<std::pair<uint64_t, GRPSKIN::POSE::NODE*>> bindPoses;
  TABLE<GRPANIMATION::STACK> stacks;
  std::vector<uint64_t> stackOrder;
  TABLE<GRPANIMATION::LAYER> layers;
  TABLE<GRPANIMATION::NODE> curveNodes;
  TABLE<GRPANIMATION::CURVE> curves;
  // The curve node keying each layer's weight.
  std::map<GRPANIMATION::LAYER*, GRPANIMATION::NODE*> layerWeights;
  // Deformers, channels, shapes and clusters an owner took over.
  FBXHANDED handed;
};

#endif
