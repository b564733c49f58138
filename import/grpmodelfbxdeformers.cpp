// Skins, clusters, blend-shape channels and bind poses of the FBX model
// reader, with their connections. Each object joins one owner at most;
// what no owner took is deleted when the load ends.
#include <algorithm>
#include <memory>

#include "geometry/grpdeformer.h"
#include "geometry/grpskincluster.h"
#include "geometry/grpskinlimb.h"
#include "geometry/grpskinpose.h"
#include "graphics/grpelement.h"
#include "graphics/grpobject.h"
#include "import/fbxfields.h"
#include "import/fbxfreed.h"
#include "import/grpmodelfbx.h"

using FBXFIELDS::Text;

namespace
{
template <class T> T* Find(const std::unordered_map<int64_t, T*>& map, int64_t id)
{
  auto found = map.find(id);
  return found == map.end() ? nullptr : found->second;
}

// A new object named after the node's second value with its id, registered.
template <class T> T* MakeNamed(std::unordered_map<int64_t, T*>& map, int64_t id, const FBXNODE* node)
{
  std::unique_ptr<T> made(new T());
  made->SetName(Text(node->GetValue(1)));
  made->SetID(id);
  T*& slot = map[id];
  slot = made.release();
  return slot;
}
} // namespace

GRPSKIN* GRPMODELFBX::GetSkin(FBXNODE* node)
{
  if (!node)
    return nullptr;
  if (GRPSKIN* known = Find(skins, GetId(node)))
    return known;
  if (FBXNODE* type = FindChild(node, "SkinningType:"))
    notApplied.NoteSkinningType(type->GetValue(0));
  if (FindChild(node, "BlendWeights:"))
    notApplied.NoteBlendWeights();
  return MakeNamed(skins, GetId(node), node);
}

GRPSUBDEFORMER* GRPMODELFBX::GetChannel(FBXNODE* node)
{
  if (!node)
    return nullptr;
  if (GRPSUBDEFORMER* known = Find(channels, GetId(node)))
    return known;
  GRPSUBDEFORMER* channel = MakeNamed(channels, GetId(node), node);
  // The weight it has when nothing animates it (0 to 100): the property,
  // else the plain line.
  // A number no float holds is as if not written.
  FBXNODE* property = FindProperty(FindChild(node, "Properties70:"), "DeformPercent");
  FBXNODE* line = FindChild(node, "DeformPercent:");
  if (property && Holds(node, property))
    channel->SetWeight((float)PropertyNumber(property, 4));
  else if (line && HoldsValue(node, line))
    channel->SetWeight((float)PropertyNumber(line, 0));
  return channel;
}

GRPSKIN::CLUSTER* GRPMODELFBX::GetCluster(FBXNODE* node)
{
  if (!node)
    return nullptr;
  if (GRPSKIN::CLUSTER* known = Find(clusters, GetId(node)))
    return known;
  GRPSKIN::CLUSTER* cluster = MakeNamed(clusters, GetId(node), node);
  std::vector<int32_t> indexes;
  std::vector<double> weights;
  for (FBXNODE* child : ParseNode(node)->children)
  {
    if (child->name == "Indexes:")
      indexes = ReadIntArray(child);
    else if (child->name == "Weights:")
    {
      // Weights no float holds are as if not written.
      weights = ReadDoubleArray(child);
      if (!HoldsArray(node, child, weights))
        weights.clear();
    }
    else if (child->name == "Transform:")
      ReadMatrix(node, child, *cluster->GetTransformMatrix());
    else if (child->name == "TransformLink:" && ReadMatrix(node, child, *cluster->GetTransformLinkMatrix()))
      cluster->GetTransformLinkMatrix()->Inverse();
  }
  // Index and weight stay pairs: a zero weight drops its index too, and an
  // index without a weight (or a negative one) is dropped.
  KMAP<uint32_t, double>* map = cluster->GetWeights();
  size_t count = std::min(indexes.size(), weights.size());
  map->keys.Resize((uint32_t)count);
  map->values.Resize((uint32_t)count);
  for (size_t k = 0; k < count; k++)
    if (weights[k] != 0.0 && indexes[k] >= 0)
      map->Add((uint32_t)indexes[k], weights[k]);
  return cluster;
}

void GRPMODELFBX::ReadPose(FBXNODE* node)
{
  for (FBXNODE* child : ParseNode(node)->children)
  {
    if (child->name != "PoseNode:")
      continue;
    FBXNODE* posed = FindChild(child, "Node:");
    if (!posed)
      continue;
    int64_t id = ToId(posed->GetValue(0));
    std::unique_ptr<GRPSKIN::POSE::NODE> entry(new GRPSKIN::POSE::NODE());
    entry->SetKey(id);
    GRPNODE* bound = Find(limbs, id);
    entry->SetNode(bound ? bound : GetSceneNode(id));
    if (FBXNODE* matrix = FindChild(child, "Matrix:"))
      ReadMatrix(node, matrix, *entry->GetMatrix());
    // A later entry for the same object replaces the earlier one.
    GRPSKIN::POSE::NODE*& slot = poseNodes[id];
    delete slot;
    slot = entry.release();
  }
}

bool GRPMODELFBX::LinkDeformer(int64_t child, int32_t childKind, int64_t parent, int32_t parentKind)
{
  switch (childKind)
  {
  case FBX::CONNECTION_SKIN:
    if (parentKind == FBX::CONNECTION_GEOMETRY)
    {
      // A skin deforms one geometry.
      FBXGEOMETRY* geometry = GetGeometry(GetObjectNode(parent));
      GRPSKIN* skin = GetSkin(GetObjectNode(child));
      if (geometry && skin && !geometry->skin && handed.Mark(skin))
        geometry->skin = skin;
    }
    return true;
  case FBX::CONNECTION_CLUSTER:
    if (parentKind == FBX::CONNECTION_GEOMETRY)
      GetCluster(GetObjectNode(child));
    else if (parentKind == FBX::CONNECTION_SKIN)
    {
      GRPSKIN::CLUSTER* cluster = GetCluster(GetObjectNode(child));
      GRPSKIN* skin = GetSkin(GetObjectNode(parent));
      if (cluster && skin)
        handed.Hand(cluster, [&] { skin->AddCluster(cluster); });
    }
    return true;
  // The model a cluster links is its bone, whatever the model's class (a
  // LimbNode, a skeleton root, a Limb, a Null).
  case FBX::CONNECTION_MODEL:
  case FBX::CONNECTION_CAMERAMODEL:
  case FBX::CONNECTION_LIGHTMODEL:
  case FBX::CONNECTION_LIMB:
    if (parentKind != FBX::CONNECTION_CLUSTER)
      return false;
    if (GRPSKIN::CLUSTER* cluster = GetCluster(GetObjectNode(parent)))
      cluster->AddLimb(GetModel(GetObjectNode(child), childKind));
    return true;
  case FBX::CONNECTION_BLENDSHAPE:
    if (parentKind == FBX::CONNECTION_GEOMETRY)
      LinkBlendShape(child, GetGeometry(GetObjectNode(parent)));
    return true;
  case FBX::CONNECTION_CHANNEL:
    if (parentKind == FBX::CONNECTION_BLENDSHAPE)
    {
      GRPSUBDEFORMER* channel = GetChannel(GetObjectNode(child));
      GRPDEFORMER* deformer = Find(blendShapes, parent);
      if (channel && deformer && !channel->GetDeformer())
      {
        deformer->AddSubDeformer(channel);
        channel->SetDeformer(deformer);
      }
    }
    return true;
  case FBX::CONNECTION_SHAPE:
    if (parentKind == FBX::CONNECTION_CHANNEL)
      LinkShape(child, parent);
    return true;
  default:
    return false;
  }
}

void GRPMODELFBX::LinkBlendShape(int64_t id, FBXGEOMETRY* geometry)
{
  // The geometry keeps its first blend shape until the first element made
  // for it takes it (Finish), whatever the order of the lines.
  if (!geometry || geometry->morph || blendShapes.count(id))
    return;
  std::unique_ptr<GRPDEFORMER> deformer(new GRPDEFORMER());
  deformer->SetName(Text(GetObjectNode(id)->GetValue(1)));
  deformer->SetID(id);
  GRPDEFORMER*& slot = blendShapes[id];
  geometry->morph = slot = deformer.release();
  morphGeometries[geometry->morph] = geometry;
}

void GRPMODELFBX::LinkShape(int64_t shape, int64_t channelId)
{
  // The shape changes the geometry of the channel's deformer. A channel's
  // shapes are whole at its FullWeights in the order they are linked (100
  // where the list stops); the same shape linked again is left.
  FBXNODE* channelNode = GetObjectNode(channelId);
  GRPSUBDEFORMER* channel = GetChannel(channelNode);
  GRPDEFORMER* deformer = channel ? channel->GetDeformer() : nullptr;
  if (!deformer)
    return;
  if (linkedShapes.count({channel, shape}))
    return;
  auto geometry = morphGeometries.find(deformer);
  if (geometry == morphGeometries.end())
    return;
  const std::vector<double>& weights = FullWeights(channelNode);
  // The channel's once given (deleted if it cannot be listed).
  if (GRPSUBDEFORMER::SHAPE* read = ReadShape(GetObjectNode(shape), geometry->second))
  {
    const uint32_t before = channel->GetShapeCount();
    channel->AddLinkedShape(read, weights);
    if (channel->GetShapeCount() > before)
      linkedShapes.insert({channel, read->GetID()});
  }
}

const std::vector<double>& GRPMODELFBX::FullWeights(FBXNODE* channelNode)
{
  auto known = fullWeights.find(channelNode);
  if (known != fullWeights.end())
    return known->second;
  FBXNODE* full = FindChild(channelNode, "FullWeights:");
  std::vector<double> weights = ReadDoubleArray(full);
  if (full && !HoldsArray(channelNode, full, weights))
    weights.clear();
  return fullWeights.emplace(channelNode, std::move(weights)).first->second;
}

void GRPMODELFBX::ReadGeometryShapes(FBXNODE* node, FBXGEOMETRY* geometry)
{
  // FBX 7.1 writes a blend shape as "Shape:" blocks inside the geometry:
  // a channel each, at the weight of the geometry's property of its name.
  uint32_t count = 0;
  for (FBXNODE* shape : node->children)
  {
    if (shape->name != "Shape:" || count >= GRPDEFORMER_MAX_CHANNELS)
      continue;
    if (!geometry->morph)
    {
      std::unique_ptr<GRPDEFORMER> morph(new GRPDEFORMER());
      morph->SetName(Text(node->GetValue(1)));
      // Under the geometry's id negated: no object of the file has it.
      GRPDEFORMER*& slot = blendShapes[-GetId(node)];
      geometry->morph = slot = morph.release();
      morphGeometries[geometry->morph] = geometry;
    }
    std::unique_ptr<GRPSUBDEFORMER> channel(new GRPSUBDEFORMER());
    channel->SetName(Text(shape->GetValue(0)));
    channel->SetID(++count);
    channel->SetShape(ReadShape(shape, geometry));
    FBXNODE* weight = FindProperty(FindChild(node, "Properties70:"), shape->GetValue(0));
    if (weight && Holds(node, weight))
      channel->SetWeight((float)PropertyNumber(weight, 4));
    geometry->morph->AddSubDeformer(channel.get());
    channel.release();
  }
}

GRPSUBDEFORMER* GRPMODELFBX::FindGeometryShape(FBXNODE* node, std::string_view name)
{
  // Only the channels read from the geometry's own "Shape:" blocks.
  FBXGEOMETRY* geometry = GetGeometry(node);
  auto found = geometry ? blendShapes.find(-GetId(node)) : blendShapes.end();
  if (found == blendShapes.end() || found->second != geometry->morph)
    return nullptr;
  return geometry->morph->FindChannel(Text(name));
}

void GRPMODELFBX::GiveMorphs()
{
  for (size_t k = 0; k < geometryList.size(); k++)
  {
    GRPDEFORMER* morph = geometryList[k]->morph;
    if (morph && handed.Hand(morph, [&] { elementList[k]->SetMorphDeformer(morph); }))
      morph->SetElement(elementList[k]);
  }
}

void GRPMODELFBX::ReleaseDeformers()
{
  // The finishing pass hands every entry to the target's pose; what is
  // left had no load to finish.
  for (auto& entry : poseNodes)
    delete entry.second;
  poseNodes.clear();
  for (auto& entry : clusters)
    if (!handed.Has(entry.second))
      delete entry.second;
  clusters.clear();
  // A skin belongs to the element that draws it; a channel to its deformer.
  for (auto& entry : skins)
  {
    bool held = false;
    for (uint32_t k = 0; target && k < target->GetElements()->size && !held; k++)
      held = target->GetElements()->data[k]->GetSkin() == entry.second;
    if (!held)
      delete entry.second;
  }
  skins.clear();
  // A channel without blend shape, and a blend shape no element took with
  // its channels, are freed; no animation keeps what is freed.
  for (auto& entry : channels)
    if (!entry.second->GetDeformer())
    {
      FBXFREED::Forget(target, entry.second);
      delete entry.second;
    }
  channels.clear();
  for (auto& entry : blendShapes)
    if (!handed.Has(entry.second))
    {
      FBXFREED::ForgetChannels(target, entry.second);
      delete entry.second;
    }
  blendShapes.clear();
  morphGeometries.clear();
  handed.Clear();
}
