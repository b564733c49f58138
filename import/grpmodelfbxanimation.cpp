// Animation of the FBX model reader: one stack per load under the reader's
// stack number, one layer shared by every "AnimationLayer:" of the file,
// curve nodes and their curves, with their connections. A layer, curve
// node or curve that no owner took is deleted when the load ends.
#include <memory>
#include <vector>

#include "foundation/kfbxkeyvalues.h"
#include "foundation/kfbxnumbers.h"
#include "foundation/kfbxtime.h"
#include "foundation/klogsink.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationlayerblend.h"
#include "geometry/grpanimationnode.h"
#include "geometry/grpanimationstack.h"
#include "geometry/grpanimationtangents.h"
#include "geometry/grpanimationtakes.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "import/fbxchannels.h"
#include "import/fbxfields.h"
#include "import/fbxtakerange.h"
#include "import/grpmodelfbx.h"

using FBXFIELDS::Text;

namespace
{
// The "Properties70:" block of an object, or null.
FBXNODE* PropertiesOf(GRPMODELFBX& reader, FBXNODE* node)
{
  return reader.FindChild(node, "Properties70:");
}

// The prefix of a curve node's name before its property.
const size_t CURVENODEPREFIX = 15; // "AnimCurveNode::"
} // namespace

int32_t GRPMODELFBX::GetPropertyChannel(std::string_view name)
{
  return FBXCHANNELS::PropertyType(Text(name));
}

int32_t GRPMODELFBX::GetComponent(std::string_view name)
{
  return FBXCHANNELS::Component(Text(name));
}

// Null both when the reader has no target and when the target's control is missing or of another
// type. GetStack, GetLayer and LayerCurveNode treat the two cases alike.
GRPANIMATION::CONTROL* GRPMODELFBX::GetControl() const
{
  return target ? dynamic_cast<GRPANIMATION::CONTROL*>(target->GetAnimationControl()) : nullptr;
}

// Looks up or makes the stack of this load. The search goes by stackNumber and not by the node's
// id, so once a stack is there, later nodes neither add one nor change its range. With a null node
// the method only looks up.
GRPANIMATION::STACK* GRPMODELFBX::GetStack(FBXNODE* node)
{
  GRPANIMATION::CONTROL* control = GetControl();
  if (!control)
  {
    // The object was made without its player (memory refused).
    if (node)
      lacking.Note("the animation player");
    return nullptr;
  }
  if (GRPANIMATION::STACK* known = control->GetStack((uint32_t)stackNumber))
    return known;
  if (!node)
    return nullptr;
  std::unique_ptr<GRPANIMATION::STACK> stack(new GRPANIMATION::STACK());
  stack->SetName(filePath);
  stack->SetKey((uint32_t)stackNumber);
  // Both ranges start at zero, so a time that is absent or refused below leaves a defined value.
  stack->SetLocalStart(0);
  stack->SetStart(0);
  stack->SetLocalStop(0);
  stack->SetStop(0);
  const FBXNODE* start = nullptr;
  const FBXNODE* stop = nullptr;
  if (FBXNODE* block = PropertiesOf(*this, node))
    for (FBXNODE* property : ParseNode(block)->children)
    {
      // A property holds its name as value 0 and its content as value 4. If a name is repeated,
      // the last one counts.
      if (property->GetValue(0) == "LocalStop")
        stop = property;
      else if (property->GetValue(0) == "LocalStart")
        start = property;
    }
  // The two times are taken together or not at all: when LocalStart is refused, a good LocalStop
  // is dropped too and both ends stay 0. The && stops at the first refusal, so at most one message
  // is logged for a stack.
  if (IsWholeTime(node, start) && IsWholeTime(node, stop))
  {
    if (stop)
    {
      stack->SetLocalStop(ToId(stop->GetValue(4)));
      stack->SetStop(ToId(stop->GetValue(4)));
    }
    if (start)
    {
      stack->SetLocalStart(ToId(start->GetValue(4)));
      stack->SetStart(ToId(start->GetValue(4)));
    }
  }
  // The stack is released only after AddStack has returned, so an exception before that still
  // frees it.
  control->AddStack(stack.get(), (uint32_t)stackNumber);
  return stack.release();
}

// A missing property passes, because the zero set by GetStack then stands. Only a time that is
// written but not a whole number is refused, with a log line naming the file, the stack and the
// property.
bool GRPMODELFBX::IsWholeTime(const FBXNODE* stack, const FBXNODE* property)
{
  if (!property || KFBXNUMBERS::IsWhole(property->GetValue(4)))
    return true;
  KLOGSINK::Log("GRPMODELFBX::Load", 3, "%s",
                FBXTAKERANGE::LeftOut(filePath.ConvertToStdString(), stack->GetValue(1), property->GetValue(0))
                    .c_str());
  return false;
}

// Gives null until GetStack has put this load's stack into the control. A layer the stack already
// lists comes first; otherwise the shared one is made on first use. It is not added to the stack
// here: JoinLayer does that.
GRPANIMATION::LAYER* GRPMODELFBX::GetLayer(FBXNODE* node)
{
  GRPANIMATION::CONTROL* control = GetControl();
  GRPANIMATION::STACK* stack = control ? control->GetStack((uint32_t)stackNumber) : nullptr;
  if (!stack)
    return nullptr;
  if (stack->GetLayers()->size)
    return stack->GetLayers()->data[0];
  // Every "AnimationLayer:" of the file shares one layer.
  if (!layer)
  {
    layer = new GRPANIMATION::LAYER();
    layer->SetName(filePath);
    // Only the node that causes the creation gives its id. With layers 10 and 11 asked for in that
    // order, both calls return one layer with id 10.
    if (node)
      layer->SetID(GetId(node));
  }
  return layer;
}

// Searches the nodes made in this load, then those the current layer already lists, and makes a
// new one only if both fail. A node found in the layer is not entered in curveNodes, so
// ReleaseAnimation does not look at it.
GRPANIMATION::NODE* GRPMODELFBX::GetCurveNode(FBXNODE* node)
{
  if (!node)
    return nullptr;
  int64_t id = GetId(node);
  auto known = curveNodes.find(id);
  if (known != curveNodes.end())
    return known->second;
  if (GRPANIMATION::NODE* listed = LayerCurveNode(id))
    return listed;
  GRPANIMATION::NODE* made = nullptr;
  {
    std::unique_ptr<GRPANIMATION::NODE> held(new GRPANIMATION::NODE());
    // The map slot is made while the unique_ptr still owns the node: if the insertion throws, the
    // node is freed and the map holds no pointer to it.
    GRPANIMATION::NODE*& slot = curveNodes[id];
    made = slot = held.release();
  }
  std::string_view name = node->GetValue(1);
  made->SetName(Text(name));
  made->SetID(id);
  // "AnimCurveNode::T" has 16 characters, so cutting 15 leaves "T". A name of 15 characters or
  // fewer gives an empty type; the length test also keeps substr from throwing on a shorter name.
  made->SetPropertyType(
      FBXCHANNELS::CurveNodeType(Text(name.size() > CURVENODEPREFIX ? name.substr(CURVENODEPREFIX) : "")));
  if (FBXNODE* block = PropertiesOf(*this, node))
    for (FBXNODE* property : ParseNode(block)->children)
      if (Holds(node, property))
        made->GetDefaultValues()->Add((uint32_t)GetComponent(property->GetValue(0)),
                                    (float)PropertyNumber(property, 4));
  return made;
}

// Finds a node of the stack's current layer by id through an index that grows with the layer's
// list, so the whole list is not searched for each curve node. This relies on the list growing at
// its end between calls, as only its size is compared.
GRPANIMATION::NODE* GRPMODELFBX::LayerCurveNode(int64_t id)
{
  GRPANIMATION::CONTROL* control = GetControl();
  GRPANIMATION::STACK* stack = control ? control->GetStack((uint32_t)stackNumber) : nullptr;
  GRPANIMATION::LAYER* current = stack ? stack->GetCurrentLayer() : nullptr;
  if (!current)
    return nullptr;
  const KVECTOR<GRPANIMATION::NODE*>* nodes = current->GetNodes();
  // Another layer, or a list that shrank, is filed anew.
  if (current != filedLayer || nodes->size < filedLayerNodes)
  {
    layerNodeIds.Clear();
    filedLayer = current;
    filedLayerNodes = 0;
  }
  // With 5 entries filed and 7 in the list, only entries 5 and 6 are visited. A null entry is
  // counted but not filed.
  for (; filedLayerNodes < nodes->size; filedLayerNodes++)
    if (GRPANIMATION::NODE* listed = nodes->data[filedLayerNodes])
      layerNodeIds.Emplace(listed->GetID(), listed);
  GRPANIMATION::NODE** found = layerNodeIds.Find(id);
  return found ? *found : nullptr;
}

// The caller owns the curve returned. Null means there was no node, or that one of its arrays was
// refused; what had been read by then is freed with the unique_ptr.
GRPANIMATION::CURVE* GRPMODELFBX::ReadCurve(FBXNODE* node)
{
  if (!node)
    return nullptr;
  const int64_t version = FileVersion(), definition = TimeDefinition();
  std::unique_ptr<GRPANIMATION::CURVE> curve(new GRPANIMATION::CURVE());
  curve->SetName(Text(node->GetValue(1)));
  curve->SetID(GetId(node));
  for (FBXNODE* child : ParseNode(node)->children)
  {
    // Children without array elements are passed over here; the extrapolation blocks get their own
    // loop below.
    int64_t count = GetArrayCount(child);
    if (count <= 0)
      continue;
    // Key times and attributes are whole numbers a 64-bit integer holds.
    const bool attribute = child->name == "KeyAttrFlags:" || child->name == "KeyAttrRefCount:";
    if ((attribute || child->name == "KeyTime:") &&
        !KFBXNUMBERS::AreWhole(std::string_view(child->body, (size_t)child->bodyLength)))
    {
      const std::string file = filePath.ConvertToStdString();
      KLOGSINK::Log("GRPMODELFBX::ReadCurve", 3, "%s",
                    (attribute ? KFBXKEYVALUES::AttributeLeftOut(file, node->GetValue(1), GetId(node))
                               : KFBXKEYVALUES::TimeLeftOut(file, node->GetValue(1), GetId(node)))
                        .c_str());
      return nullptr;
    }
    if (child->name == "KeyTime:")
      curve->keyTimes.AppendAll(ReadInt64Array(child),
                                [definition](int64_t t) { return KFBXTIME::Standard(t, definition); });
    else if (child->name == "KeyValueFloat:")
    {
      // The values are appended before they are checked. That does no harm, since a refusal drops
      // the whole curve and not just this array.
      const std::vector<double> values = ReadDoubleArray(child);
      curve->keyValues.AppendAll(values, [](double v) { return v; });
      if (!IsHeldArray(child, values))
      {
        KLOGSINK::Log("GRPMODELFBX::ReadCurve", 3, "%s",
                      KFBXKEYVALUES::LeftOut(filePath.ConvertToStdString(), node->GetValue(1), GetId(node)).c_str());
        return nullptr;
      }
    }
    else if (child->name == "KeyAttrFlags:")
      curve->keyAttributeFlags.AppendAll(ReadUInt64Array(child), [](uint64_t f) { return (int32_t)f; });
    else if (child->name == "KeyAttrDataFloat:")
      for (double written : ReadDoubleArray(child))
        curve->keyAttributeData.Add(GRPANIMATION::TANGENTS::DataValue(written, version));
    else if (child->name == "KeyAttrRefCount:")
      for (int32_t references : ReadIntArray(child))
        curve->keyAttributeReferenceCounts.Add(references);
  }
  // The loop above has already parsed the node, so its children are walked directly. Both
  // spellings, with and without the hyphen, are accepted.
  for (FBXNODE* child : node->children)
    if (child->name == "Pre-Extrapolation:" || child->name == "PreExtrapolation:")
      ReadExtrapolation(child, &curve->preExtrapolation);
    else if (child->name == "Post-Extrapolation:" || child->name == "PostExtrapolation:")
      ReadExtrapolation(child, &curve->postExtrapolation);
  return curve.release();
}

// A line that is missing leaves its part of the extrapolation as it was.
void GRPMODELFBX::ReadExtrapolation(FBXNODE* node, GRPANIMATION::EXTRAPOLATION* out)
{
  for (FBXNODE* child : ParseNode(node)->children)
    if (child->name == "Type:")
      out->SetTypeText(child->GetValue(0));
    else if (child->name == "Repetition:")
      out->SetRepetitions(ToId(child->GetValue(0)));
}

// Falls back to 7400 when the header or its version line is missing. ReadCurve passes the result
// on when it converts the key attribute data.
int64_t GRPMODELFBX::FileVersion()
{
  FBXNODE* header = GetSection("FBXHeaderExtension:");
  FBXNODE* version = header ? FindChild(header, "FBXVersion:") : nullptr;
  return version ? ToId(version->GetValue(0)) : 7400;
}

// Falls back to 1 if any of the three nested blocks is missing. ReadCurve converts each key time
// by this value.
int64_t GRPMODELFBX::TimeDefinition()
{
  FBXNODE* header = GetSection("FBXHeaderExtension:");
  FBXNODE* flags = header ? FindChild(header, "OtherFlags:") : nullptr;
  FBXNODE* definition = flags ? FindChild(flags, "TCDefinition:") : nullptr;
  return definition ? ToId(definition->GetValue(0)) : 1;
}

// Must run before the connections are linked: LinkAnimation reads shownTake, layerStacks,
// layerRanks and layerBlends, which are filled here.
void GRPMODELFBX::ChooseTake()
{
  std::vector<std::string_view> names;
  for (const auto& stack : stackObjects)
    names.push_back(stack.second);
  FBXNODE* current = GetSection("Takes:") ? FindChild(GetSection("Takes:"), "Current:") : nullptr;
  // The chosen index is a position in names, which was filled in the order of stackObjects, so it
  // leads back to the stack's id. Without stacks shownTake is 0.
  shownTake =
      names.empty() ? 0 : stackObjects[GRPANIMATION::TAKES::Choose(names, current ? current->GetValue(0) : "")].first;
  FBXNODE* section = layerObjects.Empty() ? nullptr : ParseNode(GetSection("Connections:"));
  if (!section)
    return;
  for (FBXNODE* line : section->children)
  {
    // The order of the tests below matters, because emplace records the layer as well as testing
    // it. It must come after the kind tests, and its result makes the first stack of a layer the
    // one that counts. Layers of other takes are recorded too, but get no rank or blend.
    int64_t child = ToId(line->GetValue(1)), parent = ToId(line->GetValue(2));
    // Only a layer's line: most lines are not asked for their kinds.
    if (line->name == "C:" && line->GetValue(0) == "OO" && layerObjects.Find(child) &&
        GetKind(child) == FBX::CONNECTION_LAYER && GetKind(parent) == FBX::CONNECTION_STACK &&
        layerStacks.emplace(child, parent).second && parent == shownTake)
    {
      // If layers 10 and 11 belong to the take shown and 12 to another, 10 gets rank 0, 11 gets
      // rank 1 and 12 gets none.
      layerRanks.emplace(child, (int32_t)layerRanks.size()); // the take's layers in order
      layerBlends.emplace(child, ReadLayerBlend(GetObjectNode(child)));
    }
  }
}

// Without a layer node or a property block the blend keeps its defaults; a number that Holds
// refuses is skipped.
GRPANIMATION::LAYERBLEND GRPMODELFBX::ReadLayerBlend(FBXNODE* layer)
{
  GRPANIMATION::LAYERBLEND blend;
  if (FBXNODE* block = layer ? PropertiesOf(*this, layer) : nullptr)
    for (FBXNODE* property : ParseNode(block)->children)
      if (Holds(layer, property))
        blend.Read(property->GetValue(0), PropertyNumber(property, 4));
  return blend;
}

// A layer for which ChooseTake found no stack counts as not shown.
bool GRPMODELFBX::IsShown(int64_t layerId) const
{
  auto found = layerStacks.find(layerId);
  return found != layerStacks.end() && found->second == shownTake;
}

// Puts the shared layer into the stack on the first call. A layer that already has a stack is
// returned as it is, so further layers of the file and repeated lines do not list it again. The
// layer copies the stack's range when it joins, so that range must have been read by then.
GRPANIMATION::LAYER* GRPMODELFBX::JoinLayer(int64_t layerId, int64_t stackId)
{
  // The stack first: the layer is looked for in it.
  GRPANIMATION::STACK* stack = GetStack(GetObjectNode(stackId));
  GRPANIMATION::LAYER* found = GetLayer(GetObjectNode(layerId));
  if (stack && found && !found->GetStack())
  {
    found->SetStart(stack->GetLocalStart());
    found->SetStop(stack->GetLocalStop());
    stack->AddLayer(found);
  }
  return found;
}

// True means the pair of kinds belongs here, even if nothing was linked; false leaves the line to
// the caller.
bool GRPMODELFBX::LinkAnimation(int64_t child, int32_t childKind, int64_t parent, int32_t parentKind)
{
  // Only the take shown: the stack of another and its layers are not read.
  if ((childKind == FBX::CONNECTION_LAYER && parentKind == FBX::CONNECTION_STACK && parent != shownTake) ||
      (childKind == FBX::CONNECTION_CURVENODE && parentKind == FBX::CONNECTION_LAYER && !IsShown(parent)))
    return true;
  if (childKind == FBX::CONNECTION_LAYER && parentKind == FBX::CONNECTION_STACK)
  {
    JoinLayer(child, parent);
    return true;
  }
  if (childKind == FBX::CONNECTION_CURVENODE && parentKind == FBX::CONNECTION_LAYER)
  {
    // The layer joins its stack first, wherever its own line stands.
    GRPANIMATION::LAYER* found = JoinLayer(parent, shownTake);
    GRPANIMATION::NODE* node = GetCurveNode(GetObjectNode(child));
    // A curve node joins one layer only: a second line for it changes neither its layer nor its
    // blend.
    if (found && node && !node->GetLayer())
    {
      found->AddNode(node);
      node->SetLayer(found);
      // The file's layers share one: each node keeps how its own blends.
      auto rank = layerRanks.find(parent);
      auto blend = layerBlends.find(parent);
      node->SetLayerBlend(rank != layerRanks.end() ? rank->second : 0,
                          blend != layerBlends.end() ? blend->second : GRPANIMATION::LAYERBLEND());
      // The node itself only knows the shared layer, so the id of its layer in the file is kept
      // here for JoinLayerNodes to find the weight by.
      nodeLayers.emplace_back(node, parent);
    }
    return true;
  }
  return false;
}

// Handles a curve joining a curve node and a curve node driving a property of an object. The
// result means the same as in LinkAnimation. The line that gives a curve node its layer has to be
// handled before the lines of its curves, or those curves are passed over.
bool GRPMODELFBX::LinkAnimationProperty(int64_t child, int32_t childKind, int64_t parent, int32_t parentKind,
                                        std::string_view property)
{
  if (childKind == FBX::CONNECTION_CURVE && parentKind == FBX::CONNECTION_CURVENODE)
  {
    // A curve joins one curve node, and only one that a layer owns (the
    // layer owns the curves).
    GRPANIMATION::NODE* node = GetCurveNode(GetObjectNode(parent));
    // The insertion comes last, so a curve passed over because its node has no layer yet is not
    // marked as read.
    if (!node || !node->GetLayer() || !readCurves.insert(child).second)
      return true;
    std::unique_ptr<GRPANIMATION::CURVE> curve(ReadCurve(GetObjectNode(child)));
    // The layer's once it lists the curve; the node then lists it too.
    node->GetLayer()->AddCurve(curve.get());
    node->AddCurve((uint32_t)GetComponent(property), curve.release());
    return true;
  }
  if (childKind != FBX::CONNECTION_CURVENODE)
    return false;
  // This may make a curve node that no layer ever takes; ReleaseAnimation then deletes it.
  GRPANIMATION::NODE* node = GetCurveNode(GetObjectNode(child));
  if (!node)
    return true;
  GRPANIMATABLE* driven = nullptr;
  GRPSTRING name;
  switch (parentKind)
  {
  case FBX::CONNECTION_MODEL:
  case FBX::CONNECTION_CAMERAMODEL:
  case FBX::CONNECTION_LIGHTMODEL:
  case FBX::CONNECTION_LIMB:
    if (GRPNODE* scene = FindModel(GetObjectNode(parent), parentKind))
    {
      driven = scene;
      name = *scene->GetName();
    }
    // The property named by the connection replaces the type taken from the curve node's name,
    // even if no model was found.
    node->SetPropertyType(GetPropertyChannel(property));
    break;
  // The type is not set from the connection here: the one GetCurveNode took from the name stays.
  case FBX::CONNECTION_MATERIAL:
    if (GRPMATERIAL* material = GetMaterial(GetObjectNode(parent)))
    {
      driven = material;
      name = *material->GetName();
    }
    break;
  case FBX::CONNECTION_CHANNEL:
    if (GRPSUBDEFORMER* channel = GetChannel(GetObjectNode(parent)))
    {
      driven = channel;
      name = *channel->GetName();
    }
    node->SetPropertyType(GetPropertyChannel(property));
    break;
  case FBX::CONNECTION_GEOMETRY:
    // FBX 7.1: the geometry's property of a "Shape:" block's name is that
    // shape's weight.
    if (GRPSUBDEFORMER* channel = FindGeometryShape(GetObjectNode(parent), property))
    {
      driven = channel;
      name = *channel->GetName();
      // The connection names the shape and not a channel type, so the type is given outright.
      node->SetPropertyType(GetPropertyChannel("DeformPercent"));
    }
    break;
  case FBX::CONNECTION_LAYER:
    // The node is only noted here and gets no target, since a later line may still add nodes to
    // that layer. If several nodes drive one weight, the last counts.
    if (property == "Weight")
      layerWeights[parent] = node;
    return true;
  default:
    return true;
  }
  if (!driven)
    return true;
  // Reached only with an object found, so id, name and pointer are set together. The pointer does
  // not own the object: ReleaseDeformers calls FBXFREED before it deletes a channel that may be a
  // target.
  node->SetTargetID(parent);
  node->SetTargetName(name.Get());
  node->SetTarget(driven);
  return true;
}

// Runs after all connections, because a layer's "Weight" line can stand after the lines of its
// nodes, and before ReleaseAnimation clears the lists it uses.
void GRPMODELFBX::JoinLayerNodes()
{
  for (const auto& [node, layerId] : nodeLayers)
  {
    auto weight = layerWeights.find(layerId);
    // A layer without an animated weight gives its nodes null.
    node->SetWeightNode(weight != layerWeights.end() ? weight->second : nullptr);
  }
  if (layer)
    GRPANIMATION::NODE::LinkLayers(layer->GetNodes()->data, layer->GetNodes()->size);
}

// Frees what found no owner and empties the tables, so that no id or pointer of this load is met
// by the next. The lists of plain pointers to curve nodes are cleared along with the nodes.
void GRPMODELFBX::ReleaseAnimation()
{
  nodeLayers.clear();
  layerWeights.clear();
  layerRanks.clear();
  layerBlends.clear();
  // A curve node with a layer belongs to that layer and must not be deleted here.
  for (auto& entry : curveNodes)
    if (!entry.second->GetLayer())
      delete entry.second;
  curveNodes.clear();
  layerNodeIds.Clear();
  // A later layer could be made at the same address; without this reset LayerCurveNode would take
  // it for one already filed.
  filedLayer = nullptr;
  filedLayerNodes = 0;
  readCurves.clear();
  layerStacks.clear();
  stackObjects.clear();
  layerObjects = KFLATMAP<int64_t, bool>();
  shownTake = 0;
  // Once in a stack, the layer is the stack's to free, and only the reader's pointer is dropped.
  if (layer && !layer->GetStack())
    delete layer;
  layer = nullptr;
}
