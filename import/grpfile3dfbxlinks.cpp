// The linking pass of the FBX text reader and the readers of what it joins.
// Sections: deformers and bind poses; animation objects; links between
// objects; links to properties; animation links and registration.

#include <memory>
#include <unordered_set>
#include <vector>

#include "foundation/kfbxtime.h"
#include "foundation/kfbxkeyvalues.h"
#include "foundation/kfbxnumbers.h"
#include "foundation/klogsink.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationnode.h"
#include "geometry/grpanimationstack.h"
#include "geometry/grpanimationtakes.h"
#include "geometry/grpanimationtangents.h"
#include "geometry/grpdeformer.h"
#include "geometry/grpskincluster.h"
#include "geometry/grpskinlimb.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grptexture.h"
#include "import/fbxaim.h"
#include "import/fbxchannels.h"
#include "import/fbxfields.h"
#include "import/fbxtakerange.h"
#include "import/grpfile3dfbx.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

using namespace FBXFIELDS;

namespace
{
const char* const SOURCE = "GRPFILE3DFBX::Load";

// A missing id gives null and, unlike the map's own brackets, adds no empty entry to the table.
// The link methods rely on this, since a link may name an id no object was made for.
template <class T> T* Find(const std::map<uint64_t, T*>& table, uint64_t id)
{
  auto found = table.find(id);
  return found == table.end() ? nullptr : found->second;
}

// Code 0 is kept for "no match", so a table whose real values begin at 0 stores each one raised by
// one.
struct NAMECODE
{
  const char* name;
  int32_t code;
};

// Linear search, first match wins. "SpecularFactor" gives 2, which LinkTexture lowers to layer 1;
// an unlisted name gives 0 and so layer -1, which is refused there.
int32_t CodeOf(const FBXTEXT& name, const NAMECODE* table, size_t count)
{
  for (size_t k = 0; k < count; k++)
    if (name == table[k].name)
      return table[k].code;
  return 0;
}

// Material layers a texture fills, by the property name of its link.
const NAMECODE TEXTURELAYERS[] = {
    {"DiffuseColor", 0 + 1}, {"TransparentColor", 4 + 1}, {"SpecularFactor", 1 + 1},  {"Bump", 2 + 1},
    {"NormalMap", 2 + 1},    {"EmissiveColor", 10 + 1},   {"ReflectionColor", 6 + 1},
};

// Takes the row count from the array's type, so a row added to a table needs no second change.
template <size_t N> int32_t CodeOf(const FBXTEXT& name, const NAMECODE (&table)[N])
{
  return CodeOf(name, table, N);
}

// The id is parsed as signed and then reinterpreted: "-1" becomes 18446744073709551615, one
// distinct id. Text without a number becomes 0, the id of the file's root.
uint64_t ToId(const FBXTEXT& text)
{
  return (uint64_t)GRPFILE3DFBX::ParseInteger(Narrow(text));
}

// The kinds that can stand in the node tree, as child or as parent. Attributes, geometries and
// clusters are not among them, so a link to one of those does not count as a parent line.
bool IsModelKind(int32_t kind)
{
  return kind == FBXKIND_NULL || kind == FBXKIND_MESHMODEL || kind == FBXKIND_CAMERAMODEL ||
         kind == FBXKIND_LIGHTMODEL || kind == FBXKIND_ROOT || kind == FBXKIND_BONE;
}

} // namespace

// ---------------------------------------------------------------------------
// Deformers and bind poses

void GRPFILE3DFBX::ReadDeformer(FBXNode* deformer, uint64_t id)
{
  // The second text of the block's line selects the reader and the third names the object. A class
  // other than these four makes no object, so its id gets no kind here and links from it are
  // passed over.
  const FBXTEXT& kind = deformer->data->text2;
  const FBXTEXT& name = deformer->data->text3;
  if (kind == "Cluster")
    return ReadCluster(deformer, id);
  if (kind == "Skin")
  {
    Make(skins, id, name, FBXKIND_SKIN);
    // FindChild also tests the node it starts from, so a hit equal to that node means no such
    // child. The same test follows the other FindChild calls of these readers.
    FBXNode* type = FindChild("SkinningType", deformer);
    if (type && type != deformer)
      notApplied.NoteSkinningType(Narrow(type->data->value));
    FBXNode* blend = FindChild("BlendWeights", deformer);
    if (blend && blend != deformer)
      notApplied.NoteBlendWeights();
  }
  else if (kind == "BlendShape")
    Make(deformers, id, name, FBXKIND_BLENDSHAPE);
  else if (kind == "BlendShapeChannel")
  {
    GRPSUBDEFORMER* channel = Make(channels, id, name, FBXKIND_CHANNEL);
    FBXNode* deform = FindChild("DeformPercent", deformer);
    // The channel is null when its id was already taken; the first channel then keeps its own
    // weight.
    if (channel && deform && deform != deformer && Holds(deformer, deform, 1))
      channel->SetWeight((float)ParseNumber(Narrow(deform->data->value)));
    FBXNode* full = FindChild("FullWeights", deformer);
    // Only the address of the array is kept. The tree must stay alive, and this array unreleased,
    // until LinkObject has handed the channel its shapes.
    if (channel && full && full != deformer && HoldsArray(deformer, full))
      fullWeights[id] = &full->data->Numbers();
  }
}

// Gathers the index and weight pairs and the two matrices of one cluster. Its skin and its bone
// are joined later, by LinkObject, LinkModel and LinkBone.
void GRPFILE3DFBX::ReadCluster(FBXNode* node, uint64_t id)
{
  GRPSKIN::CLUSTER* cluster = Make(clusters, id, node->data->text3, FBXKIND_CLUSTER);
  if (!cluster)
    return;
  FBXNode* indexes = FindChild("Indexes", node);
  FBXNode* weights = FindChild("Weights", node);
  const std::vector<int64_t>* indices = indexes && indexes != node ? &indexes->data->Integers() : nullptr;
  // Weights or a matrix no float holds are as if not written.
  const std::vector<double>* values =
      weights && weights != node && HoldsArray(node, weights) ? &weights->data->Numbers() : nullptr;
  // Index and weight stay pairs: a zero weight drops its index too, and an
  // index without a weight is dropped.
  for (size_t k = 0; indices && values && k < indices->size() && k < values->size(); k++)
  {
    // Rounded to float before the test against zero, so a weight too small for a float, such as
    // 1e-60, becomes 0 and is dropped together with its index.
    double weight = (double)(float)(*values)[k];
    int64_t index = (*indices)[k];
    // The range test makes the cast below exact: -1 or 4294967296 would otherwise turn into the
    // number of another vertex.
    if (weight != 0.0 && index >= 0 && index <= (int64_t)UINT32_MAX)
      cluster->GetWeights()->Add((uint32_t)index, weight);
  }
  FBXNode* transform = FindChild("Transform", node);
  if (transform && transform != node && HoldsArray(node, transform))
    *cluster->GetTransformMatrix() = GetMatrix(transform);
  FBXNode* link = FindChild("TransformLink", node);
  if (link && link != node && HoldsArray(node, link))
    *cluster->GetTransformLinkMatrix() = GetMatrix(link);
}

// Makes one bind pose entry for each "PoseNode" block, up to the count the pose states. The models
// must have been read before, because an entry looks its node up at once.
void GRPFILE3DFBX::ReadPose(FBXNode* pose)
{
  if (pose->children.empty())
    return;
  FBXNode* count = FindChild("NbPoseNodes", pose);
  // A missing count reads as 0, and then no entry is made.
  uint64_t rounds = count && count != pose ? (uint64_t)ParseInteger(Narrow(count->data->value)) : 0;
  // Never more rounds than the pose has "PoseNode" blocks.
  uint64_t blocks = 0;
  for (FBXNode* child : pose->children)
    if (child->data->key == "PoseNode")
      blocks++;
  // A count of 2 over three blocks reads the first two; 9 over three reads three. A negative count
  // has become a huge unsigned number and is cut to the number of blocks here as well.
  if (rounds > blocks)
    rounds = blocks;
  for (FBXNode* child : pose->children)
  {
    if (!rounds)
      break;
    if (!(child->data->key == "PoseNode"))
      continue;
    rounds--;
    std::unique_ptr<GRPSKIN::POSE::NODE> entry(new GRPSKIN::POSE::NODE());
    FBXNode* node = FindChild("Node", child);
    uint64_t id = node && node != child ? ToId(node->data->value) : 0;
    // Bones are looked up before the other nodes and the mesh nodes. Lights and cameras are not
    // searched here, so a pose of one gets no node at this point.
    GRPNODE* bound = Find(bones, id);
    if (!bound)
      bound = Find(otherNodes, id);
    if (!bound)
      bound = Find(meshNodes, id);
    if (bound)
      entry->SetNode(bound);
    // The file's id is kept even when no node was found, so the entry can still be told by it.
    entry->SetKey((int64_t)id);
    // A matrix no float holds leaves the entry's identity.
    FBXNode* matrix = FindChild("Matrix", child);
    if (matrix == child)
      matrix = nullptr;
    if (matrix && !HoldsArray(pose, matrix))
      entry->GetMatrix()->SetIdentity();
    else
      *entry->GetMatrix() = GetMatrix(matrix);
    // The list takes the pointer before the unique_ptr lets go of it. If growing the list throws,
    // the entry is still freed.
    bindPoses.emplace_back(id, entry.get());
    entry.release();
  }
}

// ---------------------------------------------------------------------------
// Animation objects

void GRPFILE3DFBX::ReadStack(FBXNode* node, uint64_t id)
{
  // The stack gets the name of the load, not the one written in its own block.
  GRPANIMATION::STACK* stack = Make(stacks, id, stackName, FBXKIND_STACK);
  if (!stack)
    return;
  // The stacks table is sorted by id, so the file's order is kept apart; RegisterStack chooses by
  // position in it. A repeated id returned above and is not listed twice.
  stackOrder.push_back(id);
  stack->SetStart(0);
  stack->SetStop(0);
  FBXNode* start = FindProperty(node, "LocalStart");
  FBXNode* stop = FindProperty(node, "LocalStop");
  // Both times are tested before either is used. One bad time leaves the whole range at 0 to 0,
  // not half a range, and only the first bad one is logged.
  if (!IsWholeTime(node, start) || !IsWholeTime(node, stop))
    return;
  if (start)
  {
    int64_t ticks = ParseInteger(Narrow(start->data->value));
    stack->SetStart(ticks);
    stack->SetLocalStart(ticks);
  }
  if (stop)
  {
    int64_t ticks = ParseInteger(Narrow(stop->data->value));
    stack->SetLocalStop(ticks);
    stack->SetStop(ticks);
  }
}

bool GRPFILE3DFBX::IsWholeTime(FBXNode* stack, FBXNode* property)
{
  // A missing property passes, and the caller then tests for null itself. The check is needed
  // because ParseInteger stops at the first character that does not fit: "1.5e9" would be taken as
  // 1.
  if (!property || KFBXNUMBERS::IsWhole(Narrow(property->data->value)))
    return true;
  KLOGSINK::Log(SOURCE, 3, "%s",
                FBXTAKERANGE::LeftOut(stackName.ConvertToStdString(), Narrow(stack->data->text3),
                                      Narrow(property->data->key))
                    .c_str());
  return false;
}

namespace
{
// The property a curve node's name gives after "AnimCurveNode::".
GRPSTRING CurveNodeProperty(const FBXNode* node)
{
  // 15 is the length of "AnimCurveNode::". The prefix itself is not compared, and a name of 15
  // characters or fewer gives an empty property.
  const FBXTEXT& name = node->data->text3;
  return GRPSTRING(name.GetSize() > 15 ? name.Get() + 15 : u"");
}
} // namespace

void GRPFILE3DFBX::ReadCurveNode(FBXNode* node, uint64_t id)
{
  // A type of 0 means the name alone does not tell what the node keys.
  int32_t type = FBXCHANNELS::CurveNodeType(CurveNodeProperty(node));
  if (!type)
  {
    // Perhaps the weight of a geometry's "Shape:" block: seen once every
    // geometry is read.
    untypedCurveNodes.emplace_back(node, id);
    return;
  }
  MakeCurveNode(node, id, type);
}

// Must run after the geometries and before the links. A node whose name is no shape's is dropped
// here without an object, so links from its id find no kind and do nothing.
void GRPFILE3DFBX::ReadShapeWeightNodes()
{
  for (auto& [node, id] : untypedCurveNodes)
  {
    if (IsShapeName(CurveNodeProperty(node)))
      MakeCurveNode(node, id, FBXCHANNELS::PropertyType(GRPSTRING("DeformPercent")));
  }
  untypedCurveNodes.clear();
}

// Makes the node and its default values. The type given here is provisional: LinkCurveNode
// replaces it when the node's link names a known property.
void GRPFILE3DFBX::MakeCurveNode(FBXNode* node, uint64_t id, int32_t type)
{
  const FBXTEXT& name = node->data->text3;
  GRPANIMATION::NODE* made = Make(curveNodes, id, name, FBXKIND_CURVENODE);
  if (!made)
    return;
  names[id] = name;
  made->SetPropertyType(type);
  FBXNode* first = node->children.empty() ? nullptr : node->children[0];
  // The properties are expected in the first child. The key need only contain "Properties", so a
  // version number after the word does not matter.
  if (!first || first->data->key.Find("Properties") < 0)
    return;
  // Each component's default: its value where it has no curve.
  for (FBXNode* value : first->children)
    if (int32_t component = CurveComponent(value->data->key); component && Holds(node, value, 1))
      made->GetDefaultValues()->Add((uint32_t)component, (float)ParseNumber(Narrow(value->data->value)));
}

// Reads the layer's name and blend settings. Its range and stack are set when it is linked, and
// its weight curve, if any, is noted by LinkCurveNode.
void GRPFILE3DFBX::ReadAnimationLayer(FBXNode* node, uint64_t id)
{
  GRPANIMATION::LAYER* layer = Make(layers, id, node->data->text3, FBXKIND_LAYER);
  FBXNode* first = node->children.empty() ? nullptr : node->children[0];
  if (!layer || !first || first->data->key.Find("Properties") < 0)
    return;
  // Properties are offered to the blend one by one under their key. One that does not fit a float
  // is left out alone and the others are still read.
  for (FBXNode* value : first->children)
    if (Holds(node, value, 1))
      layer->GetBlend()->Read(Narrow(value->data->key), ParseNumber(Narrow(value->data->value)));
}

// Runs before the curve is made, so a refused curve gets neither object nor kind and its links are
// passed over. Missing arrays pass.
bool GRPFILE3DFBX::HoldsKeys(FBXNode* node, uint64_t id)
{
  auto found = [this, node](const char* key) {
    FBXNode* child = FindChild(key, node);
    return child != node ? child : nullptr;
  };
  FBXNode* values = found("KeyValueFloat");
  FBXNode* times = found("KeyTime");
  FBXNode* flags = found("KeyAttrFlags");
  FBXNode* counts = found("KeyAttrRefCount");
  const std::string file = stackName.ConvertToStdString(), name = node->data->text3.ConvertToStdString();
  std::string line;
  // The tests form one chain, so a curve with several faults gets a single line: key values first,
  // then times, then flags and counts.
  if (values && !KFBXNUMBERS::AreHeld(values->data->Numbers().data(), values->data->Numbers().size()))
    line = KFBXKEYVALUES::LeftOut(file, name, (long long)id);
  else if (times && !times->data->AreWhole())
    line = KFBXKEYVALUES::TimeLeftOut(file, name, (long long)id);
  else if ((flags && !flags->data->AreWhole()) || (counts && !counts->data->AreWhole()))
    line = KFBXKEYVALUES::AttributeLeftOut(file, name, (long long)id);
  if (!line.empty())
    KLOGSINK::Log(SOURCE, 3, "%s", line.c_str());
  return line.empty();
}

void GRPFILE3DFBX::ReadCurve(FBXNode* node, uint64_t id)
{
  if (!HoldsKeys(node, id))
    return;
  GRPANIMATION::CURVE* curve = Make(curves, id, node->data->text3, FBXKIND_CURVE);
  if (!curve)
    return;
  // The lambdas below return references, so the empty arrays for a missing child must outlive the
  // call; a temporary would leave a dangling reference.
  static const std::vector<int64_t> noIntegers;
  static const std::vector<double> noNumbers;
  auto integers = [this, node](const char* key) -> const std::vector<int64_t>&
  {
    FBXNode* found = FindChild(key, node);
    return found && found != node ? found->data->Integers() : noIntegers;
  };
  auto numbers = [this, node](const char* key) -> const std::vector<double>&
  {
    FBXNode* found = FindChild(key, node);
    return found && found != node ? found->data->Numbers() : noNumbers;
  };
  // This refers to an array inside the tree, which the loop at the end of the method releases.
  // Nothing may read it after that.
  const std::vector<double>& values = numbers("KeyValueFloat");
  const int64_t definition = timeDefinition;
  // Key times are converted from the header's time definition as they are copied, so the curve
  // itself need not know which definition the file used.
  curve->keyTimes.AppendAll(integers("KeyTime"), [definition](int64_t t) { return KFBXTIME::Standard(t, definition); });
  curve->keyValues.AppendAll(values, [](double v) { return v; });
  curve->keyAttributeFlags.AppendAll(integers("KeyAttrFlags"), [](int64_t f) { return (int32_t)f; });
  const int64_t version = fileVersion;
  // How a tangent value is read depends on the file version, so the header must have been read
  // before any curve.
  curve->keyAttributeData.AppendAll(numbers("KeyAttrDataFloat"), [version](double written)
                                    { return GRPANIMATION::TANGENTS::DataValue(written, version); });
  curve->keyAttributeReferenceCounts.AppendAll(integers("KeyAttrRefCount"), [](int64_t c) { return (int32_t)c; });
  ReadExtrapolation(node, "Pre-Extrapolation", &curve->preExtrapolation);
  ReadExtrapolation(node, "Post-Extrapolation", &curve->postExtrapolation);
  // The curve holds the keys now.
  for (FBXNode* child : node->children)
    child->data->ReleaseArrays();
}

// Whatever the file does not write stays as the curve set it up: without the block neither setting
// is touched, and with it each one is changed only if present.
void GRPFILE3DFBX::ReadExtrapolation(FBXNode* node, const char* key, GRPANIMATION::EXTRAPOLATION* out)
{
  FBXNode* block = FindChild(key, node);
  if (!block || block == node)
  {
    // Also written without the hyphen.
    std::string joined(key);
    // "Pre-Extrapolation" becomes "PreExtrapolation". The key passed in must contain a hyphen,
    // because erase throws when find has found none.
    joined.erase(joined.find('-'), 1);
    block = FindChild(joined, node);
  }
  if (!block || block == node)
    return;
  FBXNode* type = FindChild("Type", block);
  if (type && type != block)
    out->SetTypeText(Narrow(type->data->value));
  FBXNode* count = FindChild("Repetition", block);
  if (count && count != block)
    out->SetRepetitions(ParseInteger(Narrow(count->data->value)));
}

// ---------------------------------------------------------------------------
// Links between objects

void GRPFILE3DFBX::Parent(GRPNODE* child, GRPNODE* parent)
{
  // A link that would make a node its own ancestor is skipped, and said
  // when the load ends.
  ancestry.Link(child, parent);
}

// Looks among mesh nodes, other nodes and bones. A light or camera model is not searched for, so
// its id leads at most to a node of the same name held before the load.
GRPNODE* GRPFILE3DFBX::ModelNode(uint64_t id)
{
  GRPNODE* node = Find(meshNodes, id);
  if (!node)
    node = Find(otherNodes, id);
  if (!node)
    node = Find(bones, id);
  auto name = objectNames.find(id);
  return node || name == objectNames.end() ? node : held.Node(name->second.Get());
}

bool GRPFILE3DFBX::ModelHasElement(uint64_t model, uint64_t geometry) const
{
  return geometryModels.HasOtherElement(model, geometry);
}

// Joins in file order. The models without a parent come last, since only then are all parent lines
// known, and the ancestry is cleared after them because they still ask it about loops.
void GRPFILE3DFBX::LinkObjects()
{
  ancestry.Begin();
  for (const LINK& link : objectLinks)
  {
    StepProgress();
    LinkObject(link);
  }
  HangModelsWithoutParent();
  ancestry.Clear();
}

void GRPFILE3DFBX::HangModelsWithoutParent()
{
  // A parent line links a model to the root (0) or to another model; a
  // model without one, or whose parent lines were all refused as loops, is
  // linked to the root, in file order.
  std::unordered_set<uint64_t> parented;
  // A link to a cluster or to an id without a kind is no parent line. A bone joined only to its
  // clusters is therefore still hung under the root.
  for (const LINK& link : objectLinks)
    if (!link.to || IsModelKind(GetKind(link.to)))
      parented.insert(link.from);
  for (uint64_t id : objectIds)
  {
    if (!id || !IsModelKind(GetKind(id)))
      continue;
    GRPNODE* node = NodeOf(id);
    // Such a model has a parent line, so the set alone would pass it over; it is recognised by
    // having no parent although one was tried.
    const bool looped = node && !node->GetAttachedTo() && ancestry.Looped(node);
    // The insert succeeds only for a model without a parent line, and it records the id too, so an
    // id listed twice in the file is linked once.
    if (parented.insert(id).second || looped)
      LinkObject(LINK{id, 0, FBXTEXT()});
  }
}

// The kind of the source chooses the join, and each case then checks the destination itself. A
// source without a kind ends in the default case and is ignored.
void GRPFILE3DFBX::LinkObject(const LINK& link)
{
  int32_t kind = GetKind(link.from);
  switch (kind)
  {
  case FBXKIND_NULL:
  case FBXKIND_MESHMODEL:
  case FBXKIND_CAMERAMODEL:
  case FBXKIND_LIGHTMODEL:
  case FBXKIND_ROOT:
    return LinkModel(link);
  case FBXKIND_LIGHTATTRIBUTE:
  case FBXKIND_CAMERAATTRIBUTE:
    return LinkAttribute(link, kind);
  case FBXKIND_GEOMETRY:
    return LinkGeometry(link);
  case FBXKIND_MATERIAL:
    if (GRPNODE* node = ModelNode(link.to))
      node->SetMaterial(materials[link.from]);
    return;
  case FBXKIND_LAYER:
    if (GRPANIMATION::STACK* stack = Find(stacks, link.to))
    {
      // A layer belongs to one stack.
      GRPANIMATION::LAYER* layer = Find(layers, link.from);
      // The first stack linked keeps the layer. Later links neither add it again nor change its
      // range.
      if (!layer || layer->GetStack())
        return;
      stack->AddLayer(layer);
      layer->SetStack(stack);
      layer->SetStop(stack->GetLocalStop());
      layer->SetStart(stack->GetLocalStart());
    }
    return;
  case FBXKIND_CURVENODE:
    if (GRPANIMATION::LAYER* layer = link.to ? Find(layers, link.to) : nullptr)
      if (GRPANIMATION::NODE* node = Find(curveNodes, link.from))
        if (!node->GetLayer())
          layer->AddNode(node);
    return;
  case FBXKIND_BLENDSHAPE:
    return LinkBlendShape(link);
  case FBXKIND_SKIN:
    if ((loadFlags & 256) && Find(elements, link.to))
    {
      GRPSKIN* skin = Find(skins, link.from);
      GRPELEMENT* element = elements[link.to];
      // The first skin stays on the element. The second callback looks in the element's deformer
      // list, which shows whether the skin was really taken.
      if (!element->GetSkin())
        handed.Hand(skin, [&] { element->SetSkin(skin); },
             [&] { return element->GetDeformers()->Find(skin) >= 0; });
    }
    return;
  case FBXKIND_CHANNEL:
    return LinkChannel(link);
  case FBXKIND_CLUSTER:
    if (GRPSKIN* skin = Find(skins, link.to))
    {
      GRPSKIN::CLUSTER* cluster = clusters[link.from];
      handed.Hand(cluster, [&] { skin->AddCluster(cluster); });
    }
    return;
  case FBXKIND_SHAPE:
    if (GRPSUBDEFORMER* channel = Find(channels, link.to))
    {
      // Whole at the channel's full weights in the order linked (100 where
      // the list stops).
      GRPSUBDEFORMER::SHAPE* shape = shapes[link.from];
      static const std::vector<double> none;
      // The list belongs to the channel's id, not to the shape. A channel that wrote none gets the
      // static empty list, so the reference stays valid.
      auto known = fullWeights.find(link.to);
      const std::vector<double>& full = known != fullWeights.end() ? *known->second : none;
      // A refused shape is deleted by the channel.
      handed.Hand(shape, [&] { channel->AddLinkedShape(shape, full); }, [] { return true; });
    }
    return;
  case FBXKIND_BONE:
    return LinkBone(link);
  default:
    return;
  }
}

// A link means one of three things here: a bone of a cluster, a child of another model, or a top
// node when the destination is 0. Lights and cameras also enter the target's lists here.
void GRPFILE3DFBX::LinkModel(const LINK& link)
{
  GRPNODE* node = Find(meshNodes, link.from);
  if (!node)
    node = Find(otherNodes, link.from);
  if (!node)
    if (GRPLIGHT* light = Find(modelLights, link.from))
    {
      // A light may have several links, for example to a cluster and to a parent; the test keeps
      // it from being listed twice. Cameras below are treated alike.
      if (!listedLights.Has(light))
        target->AddLight(light);
      node = light;
    }
  if (!node)
    if (GRPCAMERA* camera = Find(modelCameras, link.from))
    {
      if (!listedCameras.Has(camera))
        target->AddCamera(camera);
      node = camera;
    }
  if (!node)
    return;
  // A model linked to a cluster is its bone, whatever the model's class.
  if (link.to && GetKind(link.to) == FBXKIND_CLUSTER)
  {
    if (GRPSKIN::CLUSTER* cluster = Find(clusters, link.to))
      cluster->AddLimb(node);
    return;
  }
  if (link.to)
    return Parent(node, NodeOf(link.to));
  GRPNODE* top = target->GetRootNode();
  auto name = objectNames.find(link.from);
  GRPNODE* known = nullptr;
  // A model of the root kind is not matched by name, so it is placed under the top node as a new
  // one.
  if (name != objectNames.end() && GetKind(link.from) != FBXKIND_ROOT)
  {
    known = held.Node(name->second.Get());
    // A node this load put into the target's list is known too.
    if (!known && listedNodes.Has(node))
      known = node;
  }
  if (known)
  {
    // A node held before the load stands for the file's model of that name. It is hung under the
    // top node only when it has no parent; otherwise it stays where the target had it.
    if (!known->GetAttachedTo())
      Parent(known, top);
    return;
  }
  Parent(node, top);
  Hold(node);
}

// Copies an attribute's settings into the model's own light or camera. The link is remembered, so
// that curves on the attribute can later be bound to the model.
void GRPFILE3DFBX::LinkAttribute(const LINK& link, int32_t kind)
{
  if (kind == FBXKIND_LIGHTATTRIBUTE)
  {
    GRPLIGHT* light = Find(modelLights, link.to);
    // Fetched even when the destination is no light model, because LinkedLightAttribute below must
    // see each link to know which is the last.
    GRPLIGHT* attribute = AttributeLight(link.from);
    if (light && attribute && light->CopyFrom(attribute))
    {
      // The up and target nodes follow the model's light now.
      for (GRPNODE* node : {light->GetUpNode(), light->GetTarget()})
        if (node && node->GetAttachedTo() == attribute)
          node->AttachTo(light);
      // BindCurveNode follows this entry. If two models share the attribute, the later link
      // replaces the earlier one.
      attributeLinks[link.from] = link.to;
      names[link.from] = names[link.to] = textUnits->Text(*light->GetName());
    }
    return LinkedLightAttribute(link.from);
  }
  GRPCAMERA* camera = Find(modelCameras, link.to);
  // This camera lives only for this call; the model's camera takes a copy and the temporary is
  // freed on return.
  std::unique_ptr<GRPCAMERA> attribute = camera ? AttributeCamera(link.from) : nullptr;
  if (!camera || !attribute)
    return;
  // The attribute gives the lens; the model keeps its pre- and post-rotation.
  const bool pre = camera->HasPreRotation(), post = camera->HasPostRotation();
  // The copy may overwrite the two rotation flags, so they are saved above and put back below.
  camera->CopyFrom(attribute.get());
  camera->SetHasPreRotation(pre);
  camera->SetHasPostRotation(post);
  attributeLinks[link.from] = link.to;
}

void GRPFILE3DFBX::LinkGeometry(const LINK& link)
{
  GRPELEMENT* element = Find(elements, link.from);
  if (!element || !Geometry())
    return;
  GRPNODE* node = ModelNode(link.to);
  // Mark succeeds for the first link of an element, which then goes on its node directly. Each
  // further link comes through this branch.
  if (!handed.Mark(element))
  {
    // A geometry used by a second model: a new element borrows its mesh.
    GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
    GRPELEMENT* shared = factory ? factory->CreateElement() : nullptr;
    if (!shared)
    {
      // A refused element is noted as lacking, which fails the whole load, unlike a link that is
      // merely skipped.
      lacking.Note("an element sharing the mesh of \"" + element->GetName()->ConvertToStdString() + "\"");
      return;
    }
    shared->ShareMesh(element);
    shared->SetName(*element->GetName());
    element = shared;
    // On its node before the target lists it, which then makes it none.
    element->SetNode(node);
    target->AddElement(element);
  }
  if (!node)
    return Skip("geometry", NameOf(link.from), "its model is not a mesh model");
  element->SetNode(node);
}

void GRPFILE3DFBX::LinkBlendShape(const LINK& link)
{
  GRPDEFORMER* deformer = Find(deformers, link.from);
  if (!deformer)
    return;
  // Find sees a deformer under the destination id, so the link joins two blend shapes, and an
  // element is needed to carry one.
  if (Find(deformers, link.to))
    return Skip("blend shape", NameOf(link.from), "it is connected to another blend shape");
  if (GRPELEMENT* element = Find(elements, link.to))
  {
    // The deformer is told of its element only once the element's list shows it was taken, so a
    // refused one does not point to an element that lacks it.
    if (handed.Hand(deformer, [&] { element->SetMorphDeformer(deformer); },
             [&] { return element->GetDeformers()->Find(deformer) >= 0; }))
      deformer->SetElement(element);
    return;
  }
  if (!(loadFlags & 256))
    return;
  // The geometry was not read (its model's element existed): the deformer
  // of the first element that has one stands for this one.
  for (uint32_t k = 0; k < target->GetElements()->size; k++)
    if (auto* existing = dynamic_cast<GRPDEFORMER*>(target->GetElements()->data[k]->GetMorphDeformer()))
    {
      // The replaced deformer is set aside once here, unless an owner already has it; deleting it
      // now could break channel links still to come.
      if (existing != deformer && !handed.Has(deformer))
        replacedDeformers.push_back(deformer);
      // From here the id leads to the existing deformer, so a channel linked to this id later is
      // added there.
      deformers[link.from] = existing;
      // Marked as owned, because the target's element already holds it.
      handed.Mark(existing);
      return;
    }
}

void GRPFILE3DFBX::LinkChannel(const LINK& link)
{
  GRPSUBDEFORMER* channel = Find(channels, link.from);
  GRPDEFORMER* deformer = Find(deformers, link.to);
  if (!channel || !deformer)
    return;
  if (GRPSUBDEFORMER* present = channelNames.Find(deformer, channel))
  {
    // A channel of that name is there already: it takes this one's place.
    if (!handed.Has(channel))
      delete channel;
    // Repointing the id avoids a dangling entry after the delete. Shapes and curve nodes linked to
    // this channel later reach the one that stayed.
    channels[link.from] = present;
    return;
  }
  handed.Hand(channel, [&] { deformer->AddSubDeformer(channel); });
}

// The counterpart of LinkModel for bones, with the same three meanings of a link. Under the root,
// a bone is not compared with held nodes by name.
void GRPFILE3DFBX::LinkBone(const LINK& link)
{
  GRPSKIN::LIMB* bone = Find(bones, link.from);
  if (!bone)
    return;
  if (!link.to)
  {
    Parent(bone, target->GetRootNode());
    return Hold(bone);
  }
  const int32_t kind = GetKind(link.to);
  if (kind == FBXKIND_CLUSTER)
  {
    if (GRPSKIN::CLUSTER* cluster = Find(clusters, link.to))
      cluster->AddLimb(bone);
    return;
  }
  // A bone hangs under any model, as every other model does.
  if (IsModelKind(kind))
    Parent(bone, NodeOf(link.to));
}

// ---------------------------------------------------------------------------
// Links to properties

void GRPFILE3DFBX::LinkProperties()
{
  // Runs after the object links: curves on attributes need the entries LinkAttribute made, and
  // shapes and channels must be in their final places.
  for (const LINK& link : propertyLinks)
  {
    StepProgress();
    LinkProperty(link);
  }
}

void GRPFILE3DFBX::LinkProperty(const LINK& link)
{
  // A camera or light aims at a model of any kind.
  const int32_t to = GetKind(link.to);
  // A model linked to a camera or light ends here even when the property is not the aim; nothing
  // below handles a model as source.
  if (IsModelKind(GetKind(link.from)) && (to == FBXKIND_CAMERAMODEL || to == FBXKIND_LIGHTMODEL))
  {
    if (link.property == FBXAIM::PROPERTY)
      FBXAIM::Aim(NodeOf(link.to), NodeOf(link.from));
    return;
  }
  switch (GetKind(link.from))
  {
  case FBXKIND_SKELETON:
    // The size was read with the skeleton attribute; the bone that stands in the scene takes it
    // over here.
    if ((loadFlags & 256) && Find(bones, link.to) && Find(attributeBones, link.from))
      bones[link.to]->SetSize(attributeBones[link.from]->GetSize());
    return;
  case FBXKIND_TEXTURE:
    return LinkTexture(link);
  case FBXKIND_MATERIAL:
    if (GRPNODE* node = Find(otherNodes, link.to))
      node->SetMaterial(materials[link.from]);
    return;
  case FBXKIND_CURVENODE:
    return LinkCurveNode(link);
  case FBXKIND_CURVE:
    return LinkCurve(link);
  case FBXKIND_BLENDSHAPE:
    // Mark comes last in the test: it records ownership, and a deformer without an element to take
    // it must not be recorded. The channel case below follows the same rule.
    if ((loadFlags & 256) && Find(elements, link.to) && handed.Mark(deformers[link.from]))
      elements[link.to]->SetMorphDeformer(deformers[link.from]);
    return;
  case FBXKIND_CHANNEL:
    if ((loadFlags & 256) && Find(deformers, link.to) && handed.Mark(channels[link.from]))
      deformers[link.to]->AddSubDeformer(channels[link.from]);
    return;
  default:
    return;
  }
}

void GRPFILE3DFBX::LinkTexture(const LINK& link)
{
  GRPTEXTURE* texture = Find(textures, link.from);
  GRPMATERIAL* material = Find(materials, link.to);
  // Back from code to layer: "Bump" and "NormalMap" both carry 3 and fill layer 2, while an
  // unknown property gives -1.
  int32_t layer = CodeOf(link.property, TEXTURELAYERS) - 1;
  if (!texture || !material || layer < 0 || !undo.IsMade(material))
    return;
  texture->SetLayerType((unsigned)layer);
  material->AddLayer((unsigned)layer, texture);
}

// ---------------------------------------------------------------------------
// Animation links and registration

void GRPFILE3DFBX::LinkCurveNode(const LINK& link)
{
  GRPANIMATION::NODE* node = Find(curveNodes, link.from);
  if (!node)
    return;
  // The node that keys a layer's weight gets no target. It is kept by layer until RegisterStack
  // gives it to the nodes of that layer.
  if (GetKind(link.to) == FBXKIND_LAYER && link.property == "Weight")
  {
    if (GRPANIMATION::LAYER* layer = Find(layers, link.to))
      layerWeights[layer] = node;
    return;
  }
  node->SetTargetID((int64_t)link.to);
  if (BindShapeWeight(node, link))
    return;
  // A link without a property name keeps the type taken from the node's own name. An unknown
  // property leaves the node with its target id but no target.
  if (link.to && link.property.GetSize())
  {
    int32_t type = FBXCHANNELS::PropertyType(link.property.String());
    if (!type)
      return;
    node->SetPropertyType(type);
  }
  GRPSTRING name = NameOf(link.to);
  node->SetTargetName(name.Get());
  // Must stay the last step, since the node may be deleted in this call.
  BindCurveNode(node, link);
}

// Such a shape has no object id of its own, so the link goes to the geometry and the channel is
// found by the property's name.
bool GRPFILE3DFBX::BindShapeWeight(GRPANIMATION::NODE* node, const LINK& link)
{
  GRPDEFORMER* morph = Find(geometryShapes, link.to);
  GRPSUBDEFORMER* channel = morph ? morph->FindChannel(link.property.String()) : nullptr;
  if (!channel)
    return false;
  node->SetPropertyType(FBXCHANNELS::PropertyType(GRPSTRING("DeformPercent")));
  node->SetTargetName(channel->GetName()->Get());
  // With no load flag other than 8 set, the node keeps its type and target name but is bound to
  // nothing. BindCurveNode uses the same test.
  if ((loadFlags & ~8) != 0)
    node->SetTarget(channel);
  return true;
}

bool GRPFILE3DFBX::IsShapeName(const GRPSTRING& name) const
{
  for (auto& entry : geometryShapes)
    if (entry.second->FindChannel(name))
      return true;
  return false;
}

int32_t GRPFILE3DFBX::CurveComponent(const FBXTEXT& property) const
{
  if (int32_t component = FBXCHANNELS::Component(property.String()))
    return component;
  const char16_t* text = property.Get();
  // With a shape named "Smile", "d|Smile" is answered as "d|DeformPercent". The size is tested
  // first, so both characters exist and at least one follows them.
  const bool shape = property.GetSize() > 2 && text[0] == u'd' && text[1] == u'|' && IsShapeName(GRPSTRING(text + 2));
  return shape ? FBXCHANNELS::Component(GRPSTRING("d|DeformPercent")) : 0;
}

void GRPFILE3DFBX::BindCurveNode(GRPANIMATION::NODE* node, const LINK& link)
{
  bool bind = (loadFlags & ~8) != 0;
  int32_t kind = GetKind(link.to);
  GRPANIMATABLE* bound = nullptr;
  switch (kind)
  {
  case FBXKIND_NONE:
    return;
  case FBXKIND_MESHMODEL:
  case FBXKIND_NULL:
  case FBXKIND_ROOT:
  case FBXKIND_CAMERAMODEL:
  case FBXKIND_LIGHTMODEL:
  case FBXKIND_BONE:
    bound = NodeOf(link.to);
    break;
  case FBXKIND_MATERIAL:
    bound = Find(materials, link.to);
    break;
  case FBXKIND_CHANNEL:
    bound = Find(channels, link.to);
    break;
  case FBXKIND_LIGHTATTRIBUTE:
  case FBXKIND_CAMERAATTRIBUTE:
  {
    // An attribute is no object in the scene, so its curves go to the model that took its
    // settings. An attribute never joined to one leaves the node unbound.
    auto model = attributeLinks.find(link.to);
    if (model == attributeLinks.end())
      return;
    // Both branches must share one pointer type, so a light is held here as the camera type it
    // converts to.
    GRPCAMERA* merged =
        kind == FBXKIND_LIGHTATTRIBUTE ? Find(modelLights, model->second) : Find(modelCameras, model->second);
    if (!merged)
      return;
    if (kind == FBXKIND_LIGHTATTRIBUTE)
    {
      // For a light the stored target becomes the model itself, id and name, so the node no longer
      // refers to the attribute.
      node->SetTargetID((int64_t)model->second);
      node->SetTargetName(merged->GetName()->Get());
      names[link.to] = textUnits->Text(*merged->GetName());
    }
    bound = merged;
    break;
  }
  default:
  {
    // Without binding, the node stays in its table and layer although its target cannot be
    // animated.
    if (!bind)
      return;
    // Bound to a kind that cannot be animated: out of its layer first, so
    // that nothing keeps the deleted node.
    if (GRPANIMATION::LAYER* layer = node->GetLayer())
    {
      KVECTOR<GRPANIMATION::NODE*>* list = layer->GetNodes();
      // Walks from the end, so that removing an entry does not shift those still to be looked at.
      for (uint32_t k = list->size; k-- > 0;)
        if (list->data[k] == node)
          list->DeleteIndex(k);
    }
    curveNodes.erase(link.from);
    delete node;
    return;
  }
  }
  if (bind)
    node->SetTarget(bound);
}

void GRPFILE3DFBX::LinkCurve(const LINK& link)
{
  GRPANIMATION::CURVE* curve = Find(curves, link.from);
  if (!curve)
    return;
  GRPANIMATION::NODE* node = Find(curveNodes, link.to);
  int32_t component = CurveComponent(link.property);
  // The first node keeps the curve. This test also comes before the delete below, so a further
  // link cannot destroy a curve already in use.
  if (handed.Has(curve))
    return;
  if (node && component)
  {
    handed.Mark(curve);
    // A node named "T" and the property "d|X" give the curve the name "T d|X".
    GRPSTRING name(*node->GetName());
    name.Add(u" ");
    name.Add(link.property.Get());
    curve->SetName(name);
    node->AddCurve((uint32_t)component, curve);
    return;
  }
  // A curve of no known component, or of no curve node, is not kept.
  curves.erase(link.from);
  // The table entry is gone already, so no later link can find the deleted curve.
  delete curve;
  if (!node)
    curveNodes.erase(link.to);
}

// Hands one stack to the target's player and finishes its nodes. All links must be made by then,
// as it walks the stack's layers and their nodes.
void GRPFILE3DFBX::RegisterStack()
{
  auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(target->GetAnimationControl());
  if (!stackOrder.empty() && !control)
    lacking.Note("the animation player"); // the object was made without it
  if (stackOrder.empty() || !control)
    return;
  // The file's current take, else the first.
  std::vector<std::string> owned;
  // Adds one name for each stack, empty when none is known, so that a position in this list is
  // also a position in stackOrder.
  for (uint64_t id : stackOrder)
    owned.push_back(names.count(id) ? names[id].ConvertToStdString() : std::string());
  // The views point into the strings above, which must stay unchanged until the choice is made.
  std::vector<std::string_view> stackNames(owned.begin(), owned.end());
  GRPANIMATION::STACK* stack = stacks[stackOrder[GRPANIMATION::TAKES::Choose(stackNames, currentTake)]];
  // The stack joins the player before its targets are set again below, since that second call is
  // what registers them.
  control->AddStack(stack, (uint32_t)animationId);
  control->SetTimeMode((int32_t)timeMode);
  control->SetTimeProtocol((int32_t)timeProtocol);
  // A refused rate is reported only in time mode 14; in other modes it is passed over silently.
  if (!control->SetCustomFrameRate(customFrameRate) && timeMode == 14)
    KLOGSINK::Log(SOURCE, 3, "custom frame rate %g is not used: 30 frames per second", customFrameRate);
  // Targets bound before the stack had its control are registered now;
  // each layer's nodes blend with the layers' before them.
  std::vector<GRPANIMATION::NODE*> layered;
  for (uint32_t l = 0; l < stack->GetLayers()->size; l++)
  {
    GRPANIMATION::LAYER* layer = stack->GetLayers()->data[l];
    KVECTOR<GRPANIMATION::NODE*>* list = layer->GetNodes();
    for (uint32_t k = 0; k < list->size; k++)
    {
      if (list->data[k]->GetTarget())
        list->data[k]->SetTarget(list->data[k]->GetTarget());
      // The layer's position goes with its blend, so a node knows how many layers lie before its
      // own.
      list->data[k]->SetLayerBlend((int32_t)l, *layer->GetBlend());
      // A layer whose weight has no curve node gives its nodes null here.
      auto weight = layerWeights.find(layer);
      list->data[k]->SetWeightNode(weight != layerWeights.end() ? weight->second : nullptr);
      layered.push_back(list->data[k]);
    }
  }
  // The list runs layer by layer in the stack's order, so nodes of earlier layers stand first. It
  // is passed once, after the loop has given every node its blend and weight.
  GRPANIMATION::NODE::LinkLayers(layered.data(), (uint32_t)layered.size());
}
