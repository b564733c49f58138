#ifndef MOPRA_IMPORT_GRPMODELFBX_H
#define MOPRA_IMPORT_GRPMODELFBX_H

#include <cstdint>
#include <memory> // unique_ptr
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/grpcolor.h"
#include "foundation/grpmatrix.h"
#include "foundation/grpstring.h"
#include "foundation/kfbxnotapplied.h"
#include "foundation/kfbxrotationorder.h"
#include "foundation/kflatmap.h"
#include "geometry/grpanimationlayerblend.h"
#include "geometry/grpskin.h"
#include "geometry/grpskinpose.h"
#include "geometry/grpsubdeformer.h"
#include "import/fbxancestry.h"
#include "import/fbxhanded.h"
#include "import/fbxheld.h"
#include "import/fbxlacking.h"
#include "import/fbxlist.h"
#include "import/grpfile3dtext.h"
#include "import/grploadundo.h"
#include "import/grpmodel.h"

class GRPCAMERA;
class GRPDEFORMER;
class GRPELEMENT;
class GRPIMAGE;
class GRPLIGHT;
class GRPMATERIAL;
class GRPMESH;
class GRPNODE;
class GRPSHAPE;
class GRPTEXTURE;
class GRPANIMATABLE;
namespace GRPANIMATION
{
class CONTROL;
class CURVE;
class EXTRAPOLATION;
class LAYER;
class NODE;
class STACK;
} // namespace GRPANIMATION

// Kinds of the objects of an FBX 7 text file, by which the connections join
// them.
namespace FBX
{
enum CONNECTION : int32_t
{
  CONNECTION_NONE = 0,
  CONNECTION_MODEL = 1,
  CONNECTION_CAMERAMODEL = 4,
  CONNECTION_LIGHTMODEL = 5,
  CONNECTION_LIGHTATTRIBUTE = 7,
  CONNECTION_CAMERAATTRIBUTE = 8,
  CONNECTION_LIMBATTRIBUTE = 9,
  CONNECTION_NULLATTRIBUTE = 10,
  CONNECTION_GEOMETRY = 11,
  CONNECTION_TEXTURE = 12,
  CONNECTION_MATERIAL = 13,
  CONNECTION_LAYER = 14,
  CONNECTION_STACK = 15,
  CONNECTION_CURVENODE = 16,
  CONNECTION_CURVE = 17,
  CONNECTION_VIDEO = 18,
  CONNECTION_BLENDSHAPE = 19,
  CONNECTION_SKIN = 20,
  CONNECTION_CHANNEL = 21,
  CONNECTION_CLUSTER = 22,
  CONNECTION_SHAPE = 23,
  CONNECTION_LIMB = 25,
  CONNECTION_LIMBNODEATTRIBUTE = 26,
  CONNECTION_POSE = 27,
  CONNECTION_COLLECTION = 30,
  CONNECTION_LINE = 31,
};
} // namespace FBX

// One node of the file's text: a section, an object, a property line or an
// array. Its body stays unparsed text until a reader asks for its children.
// The reader cuts nodes, their values and their children into its tree's
// arena: they last until the reader lets go of the load, and are never
// freed one by one.
class FBXNODE
{
public:
  FBXNODE() = default;
  FBXNODE(const FBXNODE&) = delete;
  FBXNODE& operator=(const FBXNODE&) = delete;

  // The value at index, or empty.
  std::string_view GetValue(size_t index) const { return index < values.size() ? values[index] : std::string_view(); }
  const FBXLIST<std::string_view>& GetValues() const { return values; }
  // The child at index, or null.
  FBXNODE* GetChild(size_t index) const { return index < children.size() ? children[index] : nullptr; }

  // First character of the brace body (null without one) and its length;
  // the body ends before its closing brace.
  const char* body = nullptr;
  int32_t bodyLength = 0;
  // The key with its colon ("Model:", "P:", "Vertices:").
  std::string_view name;
  // The values after the key, quotes removed; views into the file's text.
  FBXLIST<std::string_view> values;
  // Filled when the body is parsed.
  FBXLIST<FBXNODE*> children;
  bool parsed = false;
  int32_t reserved = 0;
  // Object kind, worked out on first use (-1 until then).
  int32_t kind = -1;
};

// One array of a mesh geometry.
struct FBXELEMENTLAYER
{
  enum KIND : int32_t
  {
    VERTICES = 0,
    POLYGONVERTEXINDEX = 1,
    NORMALS = 3,
    UV = 7,
    SHAPE = 15,
  };
  enum MAPPING : int32_t
  {
    MAPPING_NONE = 0,
    MAPPING_BYPOLYGONVERTEX = 2,
    MAPPING_BYVERTICE = 4,
    MAPPING_ALLSAME = 6,
    MAPPING_BYPOLYGON = 8,
  };
  enum REFERENCE : int32_t
  {
    REFERENCE_DIRECT = 0,
    REFERENCE_SHAPE = 1,
    REFERENCE_INDEXTODIRECT = 2,
  };

  int32_t kind = VERTICES;
  // The values (doubles; kind 1 keeps its integers in indexes).
  std::vector<double> data;
  std::vector<int32_t> indexes;
  // In the file's text, which outlives the load's layers.
  std::string_view name;
  int32_t mapping = MAPPING_NONE;
  int32_t reference = REFERENCE_DIRECT;
  // Kind 15: the channel's shape these offsets are (compared, never read).
  const GRPSUBDEFORMER::SHAPE* shape = nullptr;
};

// One corner of the triangle list: its polygon-vertex entry, control point
// and polygon.
struct FBXCORNER
{
  int32_t polygonVertex;
  int32_t point;
  int32_t polygon;
};

// One mesh geometry of the file: its arrays, and the mesh built from them
// once every connection is made. Made in the reader's node arena with its
// layers, and destroyed with them before the arena goes.
struct FBXGEOMETRY
{
  FBXGEOMETRY() = default;
  FBXGEOMETRY(const FBXGEOMETRY&) = delete;
  FBXGEOMETRY& operator=(const FBXGEOMETRY&) = delete;
  ~FBXGEOMETRY();

  // The first layer of the kind, or null.
  FBXELEMENTLAYER* Find(int32_t kind) const;
  // Destroys the layers once the mesh is built from them.
  void DropLayers();

  GRPCOLOR color;
  std::vector<FBXELEMENTLAYER*> layers; // destroyed with the geometry
  // Owned by the first element that draws it once built.
  GRPMESH* mesh = nullptr;
  GRPSKIN* skin = nullptr;
  // The blend shape on the geometry, until an element takes it.
  GRPDEFORMER* morph = nullptr;
  int32_t reserved = 0;
};

// Reader of FBX 7 text files for the model front end ("fbx").
//
// The text is cut lazily into FBXNODEs: the top level at once, a body only
// when a reader needs its children. The objects of "Objects" are indexed
// by id and kind; the "Connections" are walked twice (object to object,
// then object to property) and each connection builds and links the
// objects it names. Then the meshes are built, skins, morphs, poses and
// animation finished, and the working data released.
//
// Ownership: the target is never deleted. A file that is no FBX 7 text
// scene (binary, FBX 6, no "Objects") gives null before the target is
// touched; one log line says why. Every scan and array read stays inside
// its body.
class GRPMODELFBX : public GRPMODEL
{
public:
  GRPMODELFBX();
  ~GRPMODELFBX() override;

  // Registers this reader for "fbx" with the model front end.
  static void Register();
  static GRPMODEL* Make();

  // The file under the "graphics" folder (its folders dropped).
  GRPOBJECT* Load(const char16_t* file, int32_t stack) override;
  // The same over bytes already in memory; path names the stack and the log.
  GRPOBJECT* LoadText(std::string_view bytes, const char16_t* path, int32_t stack = -1);

  //--- node tree
  // Cuts one level of nodes out of [begin, end) after parent's children
  // (the nodes in the tree's arena).
  FBXNODE* ParseBody(const char* begin, const char* end, FBXNODE* parent);
  // Parses the node's body once; later calls change nothing.
  FBXNODE* ParseNode(FBXNODE* node);
  // The room an array node's values take: its count ("*24" gives 24) when
  // positive, capped by the body's length; the body's room for any other
  // count; 0 for a node that is no array.
  static int64_t GetArrayCount(const FBXNODE* node);
  // Every number of the node's body ("a: 1,2,3"), whatever its count says;
  // integers as indices (KFBXNUMBERS::Index).
  static std::vector<double> ReadDoubleArray(const FBXNODE* node);
  static std::vector<int32_t> ReadIntArray(const FBXNODE* node);
  static std::vector<int64_t> ReadInt64Array(const FBXNODE* node);
  static std::vector<uint64_t> ReadUInt64Array(const FBXNODE* node);
  // One number at text; end gets the first character after it.
  static double ParseNumber(const char* text, const char* limit, const char** end);
  // The section of that name among the top level ("Objects:"), or null.
  FBXNODE* GetSection(std::string_view name) const;
  FBXNODE* GetRoot() const { return root; }

  //--- scene assembly
  GRPOBJECT* Build();
  int32_t GetObjectKind(FBXNODE* node);
  bool LinkObjects(int64_t child, int32_t childKind, int64_t parent, int32_t parentKind);
  bool LinkProperty(int64_t child, int32_t childKind, int64_t parent, int32_t parentKind, std::string_view property);
  void Finish();
  void Release();

  //--- models, cameras, lights, settings
  // True for the kinds of "Model:" objects (nodes, cameras, lights, limbs).
  static bool IsModelKind(int32_t kind);
  GRPNODE* GetModel(FBXNODE* node, int32_t kind);
  // The node the model has already: one of that name the target held
  // before this load, or the one this load made; null when none.
  GRPNODE* FindModel(FBXNODE* node, int32_t kind);
  // The held one of the model's name and kind, or null.
  GRPNODE* FindHeldModel(FBXNODE* node, int32_t kind);
  GRPCAMERA* ReadCamera(FBXNODE* attribute, GRPCAMERA* camera);
  GRPLIGHT* ReadLight(FBXNODE* attribute, GRPLIGHT* light);
  bool ReadGlobalSettings();

  //--- geometry and meshes
  FBXGEOMETRY* GetGeometry(FBXNODE* node);
  GRPMESH* BuildMesh(FBXGEOMETRY* geometry);
  // The geometry's records into the mesh; a refused nothrow request is
  // noted as lacking and leaves the mesh short.
  void FillMesh(const FBXGEOMETRY* geometry, GRPMESH* mesh);
  // Copies a layer's values (n per entry) into floats first.. of the
  // corner's record, by its mapping and reference; an entry that names no
  // value is skipped.
  void CopyLayer(float* record, const FBXCORNER& corner, const FBXELEMENTLAYER* layer, int32_t n, int32_t first);
  // The corners of the fan-triangulated polygons; triangles naming a
  // missing control point are skipped.
  std::vector<FBXCORNER> Triangulate(const std::vector<int32_t>& polygons, size_t points);
  GRPSUBDEFORMER::SHAPE* ReadShape(FBXNODE* node, FBXGEOMETRY* geometry);
  GRPSHAPE* ReadLine(FBXNODE* node);

  //--- helpers the object readers share
  // The "P:" child of a "Properties70:" block (parsed) named name, or null.
  FBXNODE* FindProperty(FBXNODE* block, std::string_view name);
  // The node's child of that name (the node parsed first), or null.
  FBXNODE* FindChild(FBXNODE* node, std::string_view name);
  // A property's value at index as a number (0 when missing).
  static double PropertyNumber(const FBXNODE* property, size_t index);
  // The last three values of a property line.
  static void LastThree(const FBXNODE* property, float (&out)[3]);
  // Whether a float holds every number of the property line of the object
  // (values 4 on); else one line says it is left out.
  bool Holds(const FBXNODE* object, const FBXNODE* property);
  // The same for the first value of a plain line ("DeformPercent: 50").
  bool HoldsValue(const FBXNODE* object, const FBXNODE* line);
  // Whether the array's values, as written and as read, are numbers a
  // float holds.
  static bool IsHeldArray(const FBXNODE* array, const std::vector<double>& values);
  // IsHeldArray; else one line says the array of the object is left out.
  bool HoldsArray(const FBXNODE* object, const FBXNODE* array, const std::vector<double>& values);
  static int64_t ToId(std::string_view text);
  int64_t GetId(const FBXNODE* node) const { return ToId(node->GetValue(0)); }
  // Registered object and kind of an id (null / 0 when unknown).
  FBXNODE* GetObjectNode(int64_t id) const;
  int32_t GetKind(int64_t id) const;
  // Whether an object of the file has the id (0, the root, always).
  bool Declares(int64_t id) const { return !id || objects.Find(id); }
  // The scene node (also camera, light, limb) registered for an id.
  GRPNODE* GetSceneNode(int64_t id) const;
  int32_t GetStackNumber() const { return stackNumber; }
  const GRPSTRING& GetFilePath() const { return filePath; }
  // 16 numbers of a matrix body of the object into out; fewer make it
  // identity and add to the count of short matrices (one log line per
  // load). A number no float holds leaves out untouched, with its own line
  // (false).
  bool ReadMatrix(const FBXNODE* object, const FBXNODE* node, GRPMATRIX& out);

  // ---- Materials, textures, videos, deformers, poses, animation ----
  // (grpmodelfbxmaterials.cpp, grpmodelfbxdeformers.cpp,
  // grpmodelfbxanimation.cpp)
  // The named material of the library, made and read on first use.
  GRPMATERIAL* GetMaterial(FBXNODE* node);
  // The library's texture of the picture's file name (made empty when
  // absent), or a 3ds Max cube texture; null when the object names neither.
  GRPTEXTURE* GetTexture(FBXNODE* node);
  // The embedded picture, or the library's or the "graphics" folder's one
  // of the file name; null (one log line) when none can be had.
  GRPIMAGE* GetVideoImage(FBXNODE* node);
  // Material layer of a texture linked with that property; -1: not added.
  static int32_t GetTextureLayer(std::string_view property);
  GRPSKIN* GetSkin(FBXNODE* node);
  GRPSKIN::CLUSTER* GetCluster(FBXNODE* node);
  GRPSUBDEFORMER* GetChannel(FBXNODE* node);
  // Registers the pose's entries by the id of their object.
  void ReadPose(FBXNODE* node);
  // The control's stack of the stack number, made on first use (null
  // without an animation control).
  GRPANIMATION::STACK* GetStack(FBXNODE* node);
  // Whether the take's time property, when there is one, is a whole number
  // a 64-bit integer holds; otherwise one line says the range is left out.
  bool IsWholeTime(const FBXNODE* stack, const FBXNODE* property);
  // The stack's first layer, or the one layer of this load; null without
  // the stack.
  GRPANIMATION::LAYER* GetLayer(FBXNODE* node);
  GRPANIMATION::NODE* GetCurveNode(FBXNODE* node);
  // The first curve node of the id in the stack's current layer, or null;
  // the layer's nodes are filed by id as its list grows.
  GRPANIMATION::NODE* LayerCurveNode(int64_t id);
  // A new curve with the node's key arrays.
  GRPANIMATION::CURVE* ReadCurve(FBXNODE* node);
  // The header's FBXVersion (7400 when not written).
  int64_t FileVersion();
  // The header's OtherFlags TCDefinition, 1 when not written.
  int64_t TimeDefinition();
  // A curve's "Type" and "Repetition" before or after its keys.
  void ReadExtrapolation(FBXNODE* node, GRPANIMATION::EXTRAPOLATION* out);
  static int32_t GetPropertyChannel(std::string_view name);
  static int32_t GetComponent(std::string_view name);
  // The connections of these kinds; false when the pair is not one of them.
  bool LinkOtherObjects(int64_t child, int32_t childKind, int64_t parent, int32_t parentKind);
  bool LinkOtherProperty(int64_t child, int32_t childKind, int64_t parent, int32_t parentKind,
                         std::string_view property);
  // Frees what those builders made that no owner took; runs before the
  // reader's own registry is emptied (it looks at elements and poses).
  void ReleaseOthers();

protected:
  // holds; else one line says the property of the object is left out.
  bool LeftOutUnless(bool holds, const FBXNODE* object, std::string_view property);
  GRPTEXTURE* GetCubeTexture(FBXNODE* node, FBXNODE* block);
  GRPIMAGE* GetEmbeddedImage(const FBXLIST<FBXNODE*>& children, size_t content, std::string_view file);
  bool LinkDeformer(int64_t child, int32_t childKind, int64_t parent, int32_t parentKind);
  void LinkBlendShape(int64_t id, FBXGEOMETRY* geometry);
  void LinkShape(int64_t shape, int64_t channel);
  // The channel's "FullWeights", read at its first linked shape.
  const std::vector<double>& FullWeights(FBXNODE* channelNode);
  // The channel of the geometry's FBX 7.1 "Shape:" block of that name, or null.
  GRPSUBDEFORMER* FindGeometryShape(FBXNODE* node, std::string_view name);
  // Each geometry's blend shape to the first element made for it.
  void GiveMorphs();
  // The "Shape:" blocks of a geometry as the channels of its blend shape.
  void ReadGeometryShapes(FBXNODE* node, FBXGEOMETRY* geometry);
  void ReleaseDeformers();
  GRPANIMATION::CONTROL* GetControl() const;
  bool LinkAnimation(int64_t child, int32_t childKind, int64_t parent, int32_t parentKind);
  // The layer of the load, joined to the stack (made if need be); null
  // when there is no stack.
  GRPANIMATION::LAYER* JoinLayer(int64_t layerId, int64_t stackId);
  // The take shown (TAKES::Choose over the stacks in file order) and the
  // stack of each layer, from the objects and connections.
  void ChooseTake();
  // Whether the layer belongs to the take shown.
  bool IsShown(int64_t layerId) const;
  // How the layer blends by its properties; one a float cannot hold is left
  // out with one line.
  GRPANIMATION::LAYERBLEND ReadLayerBlend(FBXNODE* layer);
  bool LinkAnimationProperty(int64_t child, int32_t childKind, int64_t parent, int32_t parentKind,
                             std::string_view property);
  // Each curve node of the load to its layer's weight and to the node it
  // blends over (may ask for memory: part of the load).
  void JoinLayerNodes();
  void ReleaseAnimation();

  // Skins and clusters that joined an owner.
  FBXHANDED handed;
  // The layer of this load until its stack takes it.
  GRPANIMATION::LAYER* layer = nullptr;
  std::unordered_map<int64_t, GRPANIMATION::NODE*> curveNodes;
  // The current layer's nodes by id, the first of each, and how many of its
  // list are filed.
  GRPANIMATION::LAYER* filedLayer = nullptr;
  uint32_t filedLayerNodes = 0;
  KFLATMAP<int64_t, GRPANIMATION::NODE*> layerNodeIds;
  std::unordered_set<int64_t> readCurves;
  int64_t shownTake = 0;
  // The stacks (id, name) in file order and the layers' ids, as the objects
  // are indexed.
  std::vector<std::pair<int64_t, std::string_view>> stackObjects;
  KFLATMAP<int64_t, bool> layerObjects;
  std::unordered_map<int64_t, int64_t> layerStacks;
  // The shown take's layers by their place in it (0 the first), and how
  // each blends (read once: a number no float holds says so once).
  std::unordered_map<int64_t, int32_t> layerRanks;
  std::unordered_map<int64_t, GRPANIMATION::LAYERBLEND> layerBlends;
  // The file's layer of each curve node, and the curve node keying a
  // layer's weight, by the layer's id.
  std::vector<std::pair<GRPANIMATION::NODE*, int64_t>> nodeLayers;
  std::unordered_map<int64_t, GRPANIMATION::NODE*> layerWeights;

public:
  // ---- end ----

protected:
  GRPOBJECT* Read(std::string_view bytes, int32_t stack);
  // The node tree cut and the scene built into the target (made when none
  // was given); null for a text that is no FBX 7 scene.
  GRPOBJECT* Assemble(std::string_view bytes, int32_t stack);
  // A load that lacked memory: its one line; the target made for it goes.
  GRPOBJECT* Refused(bool ownTarget);
  // The lines of a whole load (what was read otherwise than written).
  void Report();
  // The node tree's arena, made on first use; a new node in it.
  KARENA& Tree();
  FBXNODE* NewNode();
  // A new layer of the geometry in the arena, listed in it at once.
  FBXELEMENTLAYER* NewLayer(FBXGEOMETRY* geometry);
  // Why the text is no FBX 7 scene, or empty.
  std::string Refusal();
  // The section the text ends inside, or null.
  const FBXNODE* CutSection() const;
  void PrepareTarget();
  // False when the load was cancelled between two connections.
  bool ReadConnections();
  // Hangs every model no parent line names (a link to the root or to
  // another model) under the file's root, in file order.
  void HangModelsWithoutParent(const KFLATMAP<int64_t, bool>& parented);
  // The connections' links, as ReadConnections.
  bool LinkSection(FBXNODE* section);
  // A connection line's ids and pass ('O' or 'P'; 0 for no link line).
  struct LINKIDS
  {
    int64_t child = 0;
    int64_t parent = 0;
    char pass = 0;
  };
  // The lines whose tables are asked for ahead of their turn.
  static const size_t LINKS_AHEAD = 8;
  std::vector<LINKIDS> ReadLinkIds(FBXNODE* section);
  void PrefetchLink(const LINKIDS& link) const;
  // Asks for what building the meshes of the geometries after k reads.
  void PrefetchGeometries(size_t k) const;
  void IndexObjects();
  void LinkModelProperties(GRPNODE* node, FBXNODE* block);
  void LinkGeometry(int64_t child, int64_t parent);
  void LinkLine(int64_t child, int64_t parent);
  // Sets the progress and tells the observers (event 17).
  void Progress(float percent);
  void AddShapeOffsets(float* points, size_t count, const FBXGEOMETRY* geometry);
  void AddInfluences(float* points, size_t count, const FBXGEOMETRY* geometry);

  // The file and its bytes for the load; nodes point into them.
  GRPFILE3DTEXT file;
  std::string_view text;
  FBXNODE* root = nullptr;
  // The memory of the node tree (made on first use), and the values and
  // children of the node being cut.
  std::unique_ptr<KARENA> tree;
  std::vector<std::string_view> cutValues;
  std::vector<FBXNODE*> cutChildren;
  GRPSTRING filePath;
  int32_t stackNumber = 0;
  bool userValues = false;
  uint32_t shortMatrices = 0;
  uint32_t skippedEntries = 0;
  // The part a refused memory request left out: the load fails.
  FBXLACKING lacking;
  KFBXROTATIONORDER rotationOrders;
  // Skinning read and drawn linearly instead.
  KFBXNOTAPPLIED notApplied;

  // Registry of one load, by object id; an entry for each object and model
  // in flat tables (no block of its own per entry).
  struct INDEXED
  {
    FBXNODE* node;
    int32_t kind;
  };
  // Each object's node and kind in one entry: one look-up gives both.
  KFLATMAP<int64_t, INDEXED> objects;
  KFLATMAP<int64_t, GRPNODE*> sceneNodes;
  // The held node each model's name found (null for none), asked once.
  KFLATMAP<int64_t, GRPNODE*> heldModels;
  KFLATMAP<int64_t, FBXGEOMETRY*> geometries;
  std::unordered_map<int64_t, GRPDEFORMER*> blendShapes;
  // The geometry each blend shape deformer changes.
  std::unordered_map<const GRPDEFORMER*, FBXGEOMETRY*> morphGeometries;
  std::unordered_map<int64_t, GRPSUBDEFORMER*> channels;
  std::unordered_map<const FBXNODE*, std::vector<double>> fullWeights;
  // Each channel's linked shapes, by id.
  std::set<std::pair<const GRPSUBDEFORMER*, int64_t>> linkedShapes;
  std::unordered_map<int64_t, GRPSKIN::CLUSTER*> clusters;
  std::unordered_map<int64_t, GRPSKIN*> skins;
  std::unordered_map<int64_t, GRPSKIN::LIMB*> limbs;
  std::unordered_map<int64_t, GRPSKIN::POSE::NODE*> poseNodes;
  std::unordered_map<int64_t, GRPANIMATABLE*> animatables;
  // Cameras and lights filled from their attribute.
  KFLATMAP<const GRPNODE*, bool> filled;
  // Each mesh geometry beside the element made for it.
  std::vector<FBXGEOMETRY*> geometryList;
  std::vector<GRPELEMENT*> elementList;
  // The nodes of those elements.
  KFLATMAP<const GRPNODE*, bool> elementNodes;
  // The materials this load made; one of the library's from an earlier
  // load has its texture layers already.
  GRPLOADUNDO undo;
  // What the target held before this load.
  FBXHELD held;
  // The parent links made while reading the connections.
  FBXANCESTRY ancestry{undo};
};

#endif
