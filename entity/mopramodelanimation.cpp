// MOPRA::MODEL, skins and animation: records, connections and build steps.
#include <algorithm>
#include <memory> // unique_ptr
#include <type_traits>

#include "entity/mopraanimation.h"
#include "entity/mopraanimationchannel.h"
#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationplayer.h"
#include "entity/mopraanimationset.h"
#include "entity/moprafbxblock.h"
#include "entity/moprafbxcluster.h"
#include "entity/moprafbxcurve.h"
#include "entity/moprafbxcurvenode.h"
#include "entity/moprafbxgeometry.h"
#include "entity/moprafbxlayer.h"
#include "entity/moprafbxnoderecord.h"
#include "entity/moprafbxrecordmap.h"
#include "entity/moprafbxskin.h"
#include "entity/mopramodel.h"
#include "entity/mopraobject.h"
#include "entity/mopraskin.h"
#include "foundation/kfbxkeyvalues.h"
#include "foundation/kfbxnumbers.h"
#include "foundation/kfbxtime.h"
#include "foundation/klogsink.h"
#include "geometry/grpanimationtakes.h"

namespace MOPRA
{
namespace
{
// A curve's "Type" and "Repetition" before or after its keys.
void ReadExtrapolation(FBX::BLOCK* block, GRPANIMATION::EXTRAPOLATION* out)
{
  // Children are parsed before the lookups, as everywhere in these readers; a line that is absent
  // leaves what the caller's extrapolation already holds.
  block->ParseChildren();
  if (FBX::BLOCK* type = block->FindChild("Type:"))
    out->SetTypeText(type->GetValue(0));
  if (FBX::BLOCK* count = block->FindChild("Repetition:"))
    out->SetRepetitions(FBX::BLOCK::ParseInt64(count->GetValue(0)));
}

// The array is read as 64-bit integers first. Key times are returned as they are, while cluster
// indexes, flags and reference counts are converted one by one to the narrower type.
template <typename T>
std::vector<T> ReadArrayOf(FBX::BLOCK* child)
{
  std::vector<int64_t> read = child->ReadInt64s();
  if constexpr (std::is_same_v<T, int64_t>)
    return read;
  else
    return std::vector<T>(read.begin(), read.end());
}

// A channel on a property no earlier layer drives keeps the property's own
// values (its node record's) where it has no default and no curve; a later
// layer's blends with them.
void GiveRests(ANIMATION::CLIP* clip, const std::map<int64_t, std::unique_ptr<FBX::NODERECORD>>& records)
{
  std::map<std::string, const FBX::NODERECORD*> named;
  // emplace keeps the first record of a name, and the records are ordered by id, so of two models
  // with the same name the one with the smaller id supplies the rest values.
  for (const auto& entry : records)
    named.emplace(entry.second->name, entry.second.get());
  KVECTOR<ANIMATION::CHANNEL*>* channels = clip->GetChannels();
  for (uint32_t i = 0; i < channels->size; i++)
  {
    ANIMATION::CHANNEL* channel = channels->data[i];
    // The end iterator stands for both reasons to skip: a channel with another below it, and a
    // target name that no node record has.
    auto found = !channel->GetBelow() ? named.find(channel->GetTargetName()) : named.end();
    if (found == named.end())
      continue;
    const int32_t type = channel->GetType();
    // A channel of another type gets null here and keeps its rest unchanged.
    const float* own = type == ANIMATION::CHANNEL::TRANSLATION ? found->second->translation
                       : type == ANIMATION::CHANNEL::ROTATION  ? found->second->rotation
                       : type == ANIMATION::CHANNEL::SCALE     ? found->second->scaling
                                                               : nullptr;
    if (own)
      channel->SetRest(own[0], own[1], own[2]);
  }
}
} // namespace

//--- records

void MODEL::ReadMatrix(FBX::BLOCK* object, FBX::BLOCK* child, double* out)
{
  std::vector<double> values = child->ReadDoubles();
  // HoldsArray is asked before the length, so an array that is too short still gets its log line
  // when it contains a number no float holds.
  if (HoldsArray(object, child, values) && values.size() >= 16)
    std::copy(values.begin(), values.begin() + 16, out);
}

// Returns one record per block id. Because a known skin returns early, its skinning type and blend
// weights are noted once, however many links name it.
FBX::SKIN* MODEL::GetSkin(FBX::BLOCK* block)
{
  if (FBX::SKIN* found = FBX::FindRecord(skins, block->GetId()))
    return found;
  auto made = std::make_unique<FBX::SKIN>();
  FBX::SKIN* skin = made.get();
  skin->name = block->GetValue(1);
  // The map takes ownership; the raw pointer taken before the move stays valid because the record
  // itself does not move.
  skins[block->GetId()] = std::move(made);
  block->ParseChildren();
  if (FBX::BLOCK* type = block->FindChild("SkinningType:"))
    notApplied.NoteSkinningType(type->GetValue(0));
  if (block->FindChild("BlendWeights:"))
    notApplied.NoteBlendWeights();
  ReadBindPose(skin);
  return skin;
}

void MODEL::ReadBindPose(FBX::SKIN* skin)
{
  // Every skin gets the same first pose: read (and its faults told) once.
  if (!firstPoseRead)
    ReadFirstPose();
  // Set even when the document has no pose, so the search is not repeated for the next skin.
  firstPoseRead = true;
  // Each skin holds its own copy, and BuildSkin points into that copy while it matches poses to
  // bones.
  skin->bindPose = firstPose;
}

void MODEL::ReadFirstPose()
{
  // The poses are ordered by id, so the first one is the pose with the smallest id, not
  // necessarily the one written first in the file.
  for (auto& entry : poses)
  {
    FBX::BLOCK* pose = entry.second;
    pose->ParseChildren();
    for (auto& node : pose->GetChildren())
    {
      if (node->GetKeyword() != "PoseNode:")
        continue;
      node->ParseChildren();
      const auto& children = node->GetChildren();
      int64_t id = 0;
      // The id is taken from the first child only, matched by the start of its keyword; otherwise
      // the entry is filed under id 0.
      if (children.size() > 0 && children[0]->GetKeyword().compare(0, 4, "Node") == 0)
        id = FBX::BLOCK::ParseInt64(children[0]->GetValue(0));
      FBX::SKIN::POSEENTRY poseEntry;
      poseEntry.nodeId = id;
      // The index is the number of entries already stored: 0 for the first node, 1 for the second.
      poseEntry.poseIndex = (int32_t)firstPose.size();
      if (children.size() > 1 && children[1]->GetKeyword().compare(0, 6, "Matrix") == 0)
      {
        // Starts as the identity because ReadMatrix leaves its output alone when the array is
        // short or refused.
        double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        ReadMatrix(pose, children[1].get(), matrix);
        poseEntry.matrix.Set(matrix);
      }
      // A later PoseNode with the same id replaces the earlier entry.
      firstPose[id] = poseEntry;
    }
    return; // only the first Pose
  }
}

FBX::CLUSTER* MODEL::GetCluster(FBX::BLOCK* block)
{
  if (FBX::CLUSTER* found = FBX::FindRecord(clusters, block->GetId()))
    return found;
  // Counted before MakeRecord enters the new record, so the first cluster is number 0. BuildSkin
  // orders the bones by this number, which makes the order of first requests the order of the
  // bones.
  int32_t number = (int32_t)clusters.size();
  FBX::CLUSTER* cluster = FBX::MakeRecord(clusters, block);
  cluster->number = number;
  for (auto& child : block->GetChildren())
  {
    const std::string& key = child->GetKeyword();
    if (key == "Indexes:")
      cluster->indexes = ReadArrayOf<int32_t>(child.get());
    else if (key == "Weights:")
    {
      // Weights no float holds are as if not written.
      cluster->weights = child->ReadDoubles();
      // With the weights emptied, the shorter length in BuildSkin is 0: the cluster still gives a
      // bone but no influences.
      if (!HoldsArray(block, child.get(), cluster->weights))
        cluster->weights.clear();
    }
    else if (key == "Transform:")
      ReadMatrix(block, child.get(), cluster->transform);
    else if (key == "TransformLink:")
      ReadMatrix(block, child.get(), cluster->linkTransform);
  }
  return cluster;
}

FBX::CURVE* MODEL::GetCurve(FBX::BLOCK* block)
{
  if (FBX::CURVE* found = FBX::FindRecord(curves, block->GetId()))
    return found;
  auto made = std::make_unique<FBX::CURVE>();
  FBX::CURVE* curve = made.get();
  curve->id = block->GetId();
  curve->fileVersion = fileVersion;
  curves[block->GetId()] = std::move(made);
  block->ParseChildren();
  // Both start true, so a curve lacking one of these arrays is not left out for that reason.
  bool timesWhole = true, attributesWhole = true;
  for (auto& child : block->GetChildren())
  {
    const std::string& key = child->GetKeyword();
    if (key == "KeyTime:")
    {
      // Tested on the text itself, since after conversion to integers a fraction could no longer
      // be seen.
      timesWhole = KFBXNUMBERS::AreWhole(child->GetBody());
      curve->times = ReadArrayOf<int64_t>(child.get());
      // The times are brought to one tick length here, so the header's time definition must have
      // been read before the first curve is requested.
      for (int64_t& time : curve->times)
        time = KFBXTIME::Standard(time, timeDefinition);
    }
    else if (key == "KeyValueFloat:")
    {
      curve->values = child->ReadDoubles();
      curve->leftOut = !KFBXNUMBERS::ArrayHolds(child->GetBody(), curve->values.data(), curve->values.size());
    }
    else if (key == "KeyAttrFlags:")
    {
      // Combined with the earlier result because flags and reference counts share this variable; a
      // good array must not hide a bad one read before it.
      attributesWhole = attributesWhole && KFBXNUMBERS::AreWhole(child->GetBody());
      curve->attributeFlags = ReadArrayOf<int32_t>(child.get());
    }
    else if (key == "KeyAttrDataFloat:")
      curve->attributeData = child->ReadDoubles();
    else if (key == "KeyAttrRefCount:")
    {
      attributesWhole = attributesWhole && KFBXNUMBERS::AreWhole(child->GetBody());
      curve->referenceCounts = ReadArrayOf<int32_t>(child.get());
    }
    else if (key == "Pre-Extrapolation:" || key == "PreExtrapolation:")
      ReadExtrapolation(child.get(), &curve->preExtrapolation);
    else if (key == "Post-Extrapolation:" || key == "PostExtrapolation:")
      ReadExtrapolation(child.get(), &curve->postExtrapolation);
  }
  // One line per curve at most: unholdable values are told first, then times, then attributes.
  if (curve->leftOut)
    KLOGSINK::Log("MOPRA::MODEL::GetCurve", 3, "%s",
                  KFBXKEYVALUES::LeftOut(fileName, block->GetValue(1), curve->id).c_str());
  else if (!timesWhole)
    KLOGSINK::Log("MOPRA::MODEL::GetCurve", 3, "%s",
                  KFBXKEYVALUES::TimeLeftOut(fileName, block->GetValue(1), curve->id).c_str());
  else if (!attributesWhole)
    KLOGSINK::Log("MOPRA::MODEL::GetCurve", 3, "%s",
                  KFBXKEYVALUES::AttributeLeftOut(fileName, block->GetValue(1), curve->id).c_str());
  // Merged only after the log lines, which need the causes apart. ConnectCurveToCurveNode then
  // tests this single flag.
  curve->leftOut = curve->leftOut || !timesWhole || !attributesWhole;
  // The record holds all the block gave.
  block->ReleaseChildren();
  return curve;
}

FBX::CURVENODE* MODEL::GetCurveNode(FBX::BLOCK* block)
{
  if (FBX::CURVENODE* found = FBX::FindRecord(curveNodes, block->GetId()))
    return found;
  FBX::CURVENODE* node = FBX::MakeRecord(curveNodes, block);
  if (block->GetChildren().empty())
    return node;
  // The first child is taken as the property list whatever its keyword.
  FBX::BLOCK* properties = block->GetChildren()[0].get();
  properties->ParseChildren();
  for (auto& property : properties->GetChildren())
  {
    // A refused property is skipped before the lookup below, so it leaves no entry in the
    // defaults, not even a zero.
    if (!Holds(block, property.get()))
      continue;
    // A new name starts at 0, and a value is stored only while the entry is 0. Written twice as 0
    // and 5 it becomes 5; as 5 and 7 it stays 5.
    double& value = node->defaults[property->GetValue(0)];
    if (value == 0)
      value = (double)(float)property->GetNumber(0);
  }
  properties->ReleaseChildren();
  return node;
}

//--- connection handlers

bool MODEL::ConnectSkinToGeometry(FBX::BLOCK* skin, FBX::BLOCK* geometry)
{
  if (geometry->GetKind() != 11)
    return false;
  // A geometry has one skin: a later link replaces the earlier one.
  GetGeometry(geometry)->skin = GetSkin(skin);
  return true;
}

bool MODEL::ConnectClusterToSkin(FBX::BLOCK* cluster, FBX::BLOCK* skin)
{
  if (skin->GetKind() != 24)
    return false;
  FBX::SKIN* record = GetSkin(skin);
  FBX::CLUSTER* clusterRecord = GetCluster(cluster);
  // Add tells whether the pair is new. A link repeated in the file would otherwise list the
  // cluster twice, and BuildSkin would add its weights twice.
  if (skinClusters.Add(record, clusterRecord))
    record->clusters.push_back(clusterRecord);
  return true;
}

bool MODEL::ConnectModelToCluster(FBX::BLOCK* model, FBX::BLOCK* cluster)
{
  // Bone and cluster are tied by name, not by id. Requesting the node record also ensures that
  // BuildNodes makes a node for the bone.
  GetCluster(cluster)->boneName = GetNodeRecord(model)->name;
  return true;
}

bool MODEL::ConnectLimbNodeToSkin(FBX::BLOCK* limbNode, FBX::BLOCK* skin)
{
  // Nothing is linked here; both calls only make sure the records exist, so the limb node gets its
  // node even when no cluster uses it.
  GetSkin(skin);
  GetNodeRecord(limbNode);
  return true;
}

bool MODEL::ConnectCurveToCurveNode(FBX::BLOCK* curve, FBX::BLOCK* curveNode, const std::string& key)
{
  if (curveNode->GetKind() != 16)
    return false;
  FBX::CURVE* read = GetCurve(curve);
  // A curve left out never enters the curve node, so the key is as if no curve had been linked. A
  // second usable curve for the same key replaces the first.
  if (!read->leftOut)
    GetCurveNode(curveNode)->curves[key] = read;
  return true;
}

bool MODEL::ConnectCurveNodeToModel(FBX::BLOCK* curveNode, FBX::BLOCK* model, const std::string& property)
{
  // Keyed by property, so linking the same property again replaces the model name stored before.
  GetCurveNode(curveNode)->bindings[property] = model->GetValue(1);
  return true;
}

bool MODEL::ConnectCurveNodeToLayer(FBX::BLOCK* curveNode, FBX::BLOCK* layer)
{
  if (layer->GetKind() != 14)
    return false;
  GetLayer(layer)->curveNodes.push_back(GetCurveNode(curveNode));
  return true;
}

//--- build steps

SKIN* MODEL::BuildSkin(FBX::GEOMETRY* geometry, const std::string& partName, const GRPMATRIX& geometric)
{
  // The geometry must have a skin record; BuildParts checks this before calling.
  FBX::SKIN* record = geometry->skin;
  record->partName = partName;
  // Bind-pose entries by the name of their node.
  std::map<std::string, const FBX::SKIN::POSEENTRY*> posed;
  // Pose entries whose id has no node record are passed over.
  for (auto& entry : record->bindPose)
    if (FBX::NODERECORD* node = FBX::FindRecord(nodeRecords, entry.first))
      posed.insert({node->name, &entry.second});
  // Bones by cluster number: the first cluster bound to each node. The
  // cluster's Transform and TransformLink are all a bone needs; a node the
  // pose lacks takes its TransformLink as bind matrix.
  std::map<int32_t, SKIN::BONE> kept;
  std::map<std::string, int32_t> bound; // node name -> cluster number
  for (FBX::CLUSTER* cluster : record->clusters)
  {
    // A cluster without a linked model has no name and gives no bone. If two clusters name "Arm",
    // the first in the list makes the bone, and the weights of both go to it in the last loop.
    if (cluster->boneName.empty() || !bound.insert({cluster->boneName, cluster->number}).second)
      continue;
    SKIN::BONE bone;
    bone.name = cluster->boneName;
    bone.linkTransform.Set(cluster->linkTransform);
    auto pose = posed.find(cluster->boneName);
    bone.poseIndex = pose != posed.end() ? pose->second->poseIndex : -1;
    bone.bindMatrix = pose != posed.end() ? pose->second->matrix : bone.linkTransform;
    // The geometric transform moves the control points before the bone.
    GRPMATRIX transform;
    transform.Set(cluster->transform);
    bone.transform = transform * geometric;
    // The map sorts by cluster number: clusters linked as 4, 1, 2 give the bones at places 1, 2
    // and 0.
    kept.insert({cluster->number, bone});
  }
  std::unique_ptr<SKIN> skin(new SKIN());
  skin->SetName(partName);
  std::map<std::string, int32_t> places; // bone name -> place
  for (auto& entry : kept)
  {
    if (!skin->AddBone(entry.second))
    {
      KLOGSINK::Log("MOPRA::MODEL::BuildParts", 3, "\"%s\": skin \"%s\" keeps %d of %zu bones", fileName.c_str(),
                    partName.c_str(), SKIN::MAX_BONES, kept.size());
      // The remaining bones get no place, so their clusters are skipped when influences are added.
      break;
    }
    places[entry.second.name] = (int32_t)skin->GetBones().size() - 1;
  }
  // Influences in cluster-list order, each naming its bone's place.
  geometry->influences.clear();
  // BuildParts comes here once for each model showing the geometry, so influences left from an
  // earlier call would be counted again if the list were not emptied first.
  for (FBX::CLUSTER* cluster : record->clusters)
  {
    auto place = places.find(cluster->boneName);
    if (place == places.end())
      continue;
    // Unpaired entries are ignored: 5 indexes with 3 weights give 3 influences.
    size_t count = std::min(cluster->indexes.size(), cluster->weights.size());
    for (size_t k = 0; k < count; k++)
      geometry->AddInfluence(cluster->indexes[k], place->second, cluster->weights[k]);
  }
  // The caller owns the skin from here; until now it would have been deleted if an allocation had
  // thrown.
  return skin.release();
}

void MODEL::BuildAnimations()
{
  ANIMATION::PLAYER* player = result->GetPlayer();
  if (!player->GetAnimations())
  {
    // Sets are registered by file name, so a player without animations takes the set already
    // registered for this name, if there is one.
    ANIMATION::SET* set = ANIMATION::GetSet(fileName);
    if (!set)
    {
      // Refused its name or entry (std::bad_alloc), the set goes.
      std::unique_ptr<ANIMATION::SET> made(new ANIMATION::SET());
      made->SetName(fileName);
      ANIMATION::RegisterSet(made.get());
      set = made.release();
    }
    player->SetAnimations(set);
  }
  ANIMATION::SET* set = player->GetAnimations();
  // Only the layers of the take shown, when the file has takes, in the
  // take's order: one animation, each layer after the first blending with
  // those before (null: a layer without curve nodes).
  const int64_t take = ShownTake();
  std::vector<FBX::LAYER*> shown;
  // A layer of the take that has no record is kept as null, so it still holds its position in the
  // list.
  for (int64_t id : layerOrder)
    if (take && layerStacks[id] == take)
      shown.push_back(layers.count(id) ? layers[id].get() : nullptr);
  // Without a take every layer record is used, in order of id.
  for (auto& entry : layers)
    if (!take)
      shown.push_back(entry.second.get());
  if (std::any_of(shown.begin(), shown.end(), [](FBX::LAYER* layer) { return layer != nullptr; }))
  {
    // The clip goes when memory is refused before the set holds it.
    std::unique_ptr<ANIMATION::CLIP> clip(new ANIMATION::CLIP());
    // The position counts null layers too: with a null first and a layer second, the second goes
    // through AddToAnimation and blends, instead of starting the clip.
    for (size_t i = 0; i < shown.size(); i++)
      if (shown[i] && i == 0)
        shown[i]->BuildAnimation(clip.get());
      else if (shown[i])
        shown[i]->AddToAnimation(clip.get());
    // Has to follow all the layers, since only then is it known which channels have another below
    // them.
    GiveRests(clip.get(), nodeRecords);
    WidenToTake(clip.get(), take);
    clip->SetID(animationId);
    set->AddAnimation(clip.get());
    clip.release();
  }
  // Done even when no clip was added, because the set may hold clips from before. In mode 3 the
  // nodes have been built by this point.
  set->Bind(result);
  size_t automatic = 0;
  // Sums over all curves read, including those of layers that are not shown.
  for (auto& entry : curves)
    automatic += entry.second->automaticInstead;
  if (automatic)
    KLOGSINK::Log("MOPRA::MODEL::BuildAnimations", 3,
                  "\"%s\": %zu cubic segments of a tangent mode not evaluated (TCB, or none) take automatic tangents",
                  fileName.c_str(), automatic);
}

int64_t MODEL::ShownTake()
{
  std::vector<std::string_view> names;
  // A stack without a block adds an empty name instead of being skipped, since the index Choose
  // returns is used directly on stackOrder.
  for (int64_t id : stackOrder)
    names.push_back(BlockOf(id) ? std::string_view(BlockOf(id)->GetValue(1)) : std::string_view());
  return stackOrder.empty() ? 0 : stackOrder[GRPANIMATION::TAKES::Choose(names, currentTake)];
}
} // namespace MOPRA
