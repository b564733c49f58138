// MOPRA::MODEL, FBX text document: sections, records and connections.
#include <algorithm> // fill, min, max, sort, unique
#include <cstring>   // memcmp
#include <new>       // std::bad_alloc

#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationcurve.h"
#include "entity/moprafbxblock.h"
#include "entity/moprafbxcamera.h"
#include "entity/moprafbxcluster.h"
#include "entity/moprafbxcurve.h"
#include "entity/moprafbxcurvenode.h"
#include "entity/moprafbxgeometry.h"
#include "entity/moprafbxlight.h"
#include "entity/moprafbxmaterials.h"
#include "entity/moprafbxlayer.h"
#include "entity/moprafbxskin.h"
#include "entity/moprafbxnoderecord.h"
#include "entity/moprafbxrecordmap.h"
#include "entity/mopramodel.h"
#include "entity/mopraobject.h"
#include "foundation/kfbxinherit.h"
#include "foundation/kfbxnumbers.h"
#include "foundation/klogsink.h"

namespace MOPRA
{
namespace
{
// Camera and light models (4, 5) are nodes like the others: they hang
// under their parents, their curves play and they carry children.
bool IsModelKind(int32_t kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 10; }

// The models whose properties curves animate.
bool IsAnimatedKind(int32_t kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 25; }

// The first value of a top-level block's child, or "".
std::string HeaderValue(FBX::BLOCK* document, const char* section, const char* key)
{
  // Blocks are parsed one level at a time, so ParseChildren has to run on a block before FindChild
  // is asked for its children. A missing section, a missing key and an empty value all come back
  // as the same empty string.
  FBX::BLOCK* header = document->FindChild(section);
  if (!header)
    return std::string();
  header->ParseChildren();
  FBX::BLOCK* child = header->FindChild(key);
  return child ? child->GetValue(0) : std::string();
}

// The header's OtherFlags TCDefinition, 1 when not written.
int64_t TimeDefinition(FBX::BLOCK* document)
{
  FBX::BLOCK* header = document->FindChild("FBXHeaderExtension:");
  if (!header)
    return 1;
  header->ParseChildren();
  FBX::BLOCK* flags = header->FindChild("OtherFlags:");
  if (!flags)
    return 1;
  flags->ParseChildren();
  FBX::BLOCK* definition = flags->FindChild("TCDefinition:");
  return definition ? FBX::BLOCK::ParseInt64(definition->GetValue(0)) : 1;
}

bool IsBinary(std::string_view text)
{
  // sizeof counts the closing null, so the signature compared is 18 bytes long. The size test
  // comes first because memcmp would read past a shorter text.
  static const char binary[] = "Kaydara FBX Binary";
  return text.size() >= sizeof(binary) - 1 && memcmp(text.data(), binary, sizeof(binary) - 1) == 0;
}

// A keyword quoted, or "a block" for one that is no text.
std::string Named(const std::string& keyword)
{
  bool text = keyword.size() <= 64;
  for (char c : keyword)
    text = text && c >= ' ' && c <= '~';
  return text ? "\"" + keyword + "\"" : std::string("a block");
}

// Why the parsed text is not an FBX 7 text document, or null.
const char* RefusalOf(FBX::BLOCK* document)
{
  // Two signs mark an older file: a written version below 7000, so 6100 is refused and 7000
  // passes, or a "Properties60:" block in the global settings, which also catches a file that
  // writes no version.
  std::string version = HeaderValue(document, "FBXHeaderExtension:", "FBXVersion:");
  if (!version.empty() && FBX::BLOCK::ParseInt64(version) < 7000)
    return "FBX text before version 7000 is not read";
  FBX::BLOCK* settings = document->FindChild("GlobalSettings:");
  if (settings)
  {
    settings->ParseChildren();
    if (settings->FindChild("Properties60:"))
      return "FBX text before version 7000 is not read";
  }
  return nullptr;
}
// Calls f with every P line of every child whose keyword contains
// "Properties" whose numbers a float holds.
template <typename F> void ForEachProperty(MODEL* model, FBX::BLOCK* block, F f)
{
  block->ParseChildren();
  for (auto& child : block->GetChildren())
  {
    if (child->GetKeyword().find("Properties") == std::string::npos)
      continue;
    child->ParseChildren();
    for (auto& property : child->GetChildren())
      if (model->Holds(block, property.get()))
        f(property.get());
  }
}
} // namespace

MODEL::MODEL() : materialRecords(std::make_unique<FBX::MATERIALS>())
{
  // Material records run their property lines through the same check and the same warning as the
  // rest of the model. The callback keeps this, so it must not be called after the model is gone.
  materialRecords->SetHolds([this](FBX::BLOCK* object, FBX::BLOCK* property) { return Holds(object, property); });
}

MODEL::~MODEL() { FreeRecords(); }

void MODEL::CreateRootNode(int32_t animation)
{
  animationId = animation;
  if (root)
    return;
  root = std::make_unique<FBX::BLOCK>();
  root->SetLine("Model::RootNode", {"0", "Model::RootNode", "Null"});
  // Kind 1 passes IsModelKind, so a link whose parent is 0 is handled like a link to a model from
  // the file.
  objectsById[0] = OBJECTENTRY{root.get(), 1};
  // The record is built by hand since the root block has no properties to read. Models linked to
  // id 0, and with them their children, hang under its -90 turn.
  auto record = std::make_unique<FBX::NODERECORD>();
  record->name = "root";
  record->rotation[0] = -90;
  nodeRecords[0] = std::move(record);
}

// Turns the text into records, builds the object from them and lets the records go. Blocks come
// first, then objects by id, then the links that join them, then Build, each step relying on the
// one before. If result already holds an object, the file is loaded into that one instead of a new
// one.
OBJECT* MODEL::ParseDocument(std::string_view text, const char* source)
{
  if (!root)
    CreateRootNode(animationId);
  // This local owns the parsed blocks, while objectsById and poses keep bare pointers to them.
  // Those pointers are good only until this method returns, which is why FreeRecords is called
  // before the result goes out.
  FBX::BLOCK document;
  pivots = KFBXPIVOTS();
  rotationOrders = KFBXROTATIONORDER();
  notApplied = KFBXNOTAPPLIED();
  const char* refusal = "binary FBX is not read";
  // The binary refusal is the starting value, so a binary text is never handed to the block
  // parser. For other texts RefusalOf replaces it, and null means the document is accepted.
  if (!IsBinary(text))
  {
    document.ParseBlocks(text);
    refusal = RefusalOf(&document);
  }
  if (refusal)
  {
    KLOGSINK::Log(source, 4, "\"%s\": %s", fileName.c_str(), refusal);
    return nullptr;
  }
  // A block the text does not close: the file was cut short (a text
  // without either section is no model at all, as said below).
  bool sections = document.FindChild("Objects:") || document.FindChild("Connections:");
  if (sections && !document.GetUnclosed().empty())
  {
    KLOGSINK::Log(source, 4, "\"%s\": the file ends inside %s (cut short)", fileName.c_str(),
                  Named(document.GetUnclosed()).c_str());
    return nullptr;
  }
  ReadGlobalSettings(&document);
  std::string version = HeaderValue(&document, "FBXHeaderExtension:", "FBXVersion:");
  fileVersion = version.empty() ? 7400 : FBX::BLOCK::ParseInt64(version);
  timeDefinition = TimeDefinition(&document);
  currentTake = HeaderValue(&document, "Takes:", "Current:");
  if (!IndexObjects(&document) || !ReadConnections(&document))
  {
    KLOGSINK::Log(source, 4, "\"%s\": no \"Objects\" or \"Connections\" section", fileName.c_str());
    FreeRecords();
    return nullptr;
  }
  // Remembers whether the object is made here. Only then does it get the file name, and only then
  // does running out of memory discard it; an object that was there before is left alone.
  const bool made = !result;
  if (made)
    result = OBJECT::Create();
  try
  {
    if (made)
      result->SetName(fileName);
    Build();
  }
  catch (const std::bad_alloc&)
  {
    if (made)
      Discard(result);
    result = nullptr;
    throw;
  }
  pivots.Report(source, fileName.c_str());
  rotationOrders.Report(source, fileName.c_str());
  notApplied.Report(source, fileName.c_str());
  FreeRecords();
  return result;
}

//--- sections

bool MODEL::ReadGlobalSettings(FBX::BLOCK* document)
{
  // ParseDocument does not look at the result: without the section, the property or a number a
  // float holds, unitScaleFactor keeps the value it had.
  FBX::BLOCK* settings = document->FindChild("GlobalSettings:");
  if (!settings)
    return false;
  settings->ParseChildren();
  FBX::BLOCK* property = settings->FindProperty("UnitScaleFactor");
  if (property && Holds(settings, property))
    unitScaleFactor = (float)property->GetNumber(0);
  return true;
}

bool MODEL::IndexObjects(FBX::BLOCK* document)
{
  FBX::BLOCK* objects = document->FindChild("Objects:");
  if (!objects)
    return false;
  objects->ParseChildren();
  objectsById.reserve(objectsById.size() + objects->GetChildren().size());
  objectIds.reserve(objectIds.size() + objects->GetChildren().size());
  for (auto& child : objects->GetChildren())
  {
    if (KFBXNUMBERS::IsBadId(child->GetValue(0)))
    {
      KLOGSINK::Log("MOPRA::MODEL::ParseDocument", 3, "%s",
                    KFBXNUMBERS::IdLeftOut(fileName, child->GetValue(1)).c_str());
      continue;
    }
    int64_t id = FBX::BLOCK::ParseInt64(child->GetValue(0));
    // Id 0 is the scene root.
    if (id == 0)
      continue;
    // The record getters key their maps by the block's own id, so it has to be set before
    // ReadConnections asks for records.
    child->SetId(id);
    const int32_t kind = child->GetKind();
    // When an id is written twice the later block replaces the earlier one here, while objectIds
    // holds the id twice until ReadConnections sorts it and drops repeats.
    objectsById[id] = OBJECTENTRY{child.get(), kind};
    objectIds.push_back(id);
    // Keeps poses in step with objectsById: if id 7 is first a pose and then a model, the erase
    // takes the pose entry out again, so poses does not point to a block that has lost its id.
    if (child->GetKeyword().compare(0, 5, "Pose:") == 0)
      poses[id] = child.get();
    else
      poses.erase(id);
    if (kind == 15)
      stackOrder.push_back(id);
  }
  return true;
}

// Hands each link to ConnectObjects or ConnectProperty, then makes records for the models no link
// reached. It needs objectsById filled, because both ends of a link are looked up there.
bool MODEL::ReadConnections(FBX::BLOCK* document)
{
  FBX::BLOCK* connections = document->FindChild("Connections:");
  if (!connections)
    return false;
  connections->ParseChildren();
  // Object links first, then property links, each in file order.
  size_t leftOut = 0;
  size_t toNoObject = 0;
  // Id 0 is the scene root.
  auto declared = [this](int64_t id) { return !id || objectsById.count(id); };
  for (const char* type : {"OO", "OP"})
    for (auto& line : connections->GetChildren())
    {
      if (line->GetKeyword() != "C:" || line->GetValue(0) != type)
        continue;
      // An id that is no whole 64-bit number cannot be looked up. The line is counted, not logged,
      // so a file with many of them gives one warning; the type test above keeps a line from being
      // counted in both passes.
      if (!KFBXNUMBERS::IsWhole(line->GetValue(1)) || !KFBXNUMBERS::IsWhole(line->GetValue(2)))
      {
        leftOut++;
        continue;
      }
      int64_t child = FBX::BLOCK::ParseInt64(line->GetValue(1));
      int64_t parent = FBX::BLOCK::ParseInt64(line->GetValue(2));
      if (!declared(child) || !declared(parent))
        toNoObject++;
      if (type[1] == 'O')
        ConnectObjects(child, KindOf(child), parent, KindOf(parent));
      else
        ConnectProperty(child, KindOf(child), parent, KindOf(parent), line->GetValue(3));
    }
  if (leftOut)
    KLOGSINK::Log("MOPRA::MODEL::ParseDocument", 3, "%s", KFBXNUMBERS::LinksLeftOut(fileName, leftOut).c_str());
  if (toNoObject)
    KLOGSINK::Log("MOPRA::MODEL::ParseDocument", 3, "%s", KFBXNUMBERS::LinksToNoObject(fileName, toNoObject).c_str());
  // The lines are read: the build needs none of them.
  connections->ReleaseChildren();
  // A model no line names is a node too (under the file's root).
  if (readMode != 2)
  {
    // In the order of the ids, each id once.
    std::sort(objectIds.begin(), objectIds.end());
    objectIds.erase(std::unique(objectIds.begin(), objectIds.end()), objectIds.end());
    // GetNodeRecord returns the record a link has already made, so this adds only the models
    // without one.
    for (int64_t id : objectIds)
    {
      const OBJECTENTRY& entry = objectsById[id];
      if (IsModelKind(entry.kind) || entry.kind == 25)
        GetNodeRecord(entry.block);
    }
  }
  return true;
}

int32_t MODEL::KindOf(int64_t id)
{
  auto found = objectsById.find(id);
  return found == objectsById.end() ? 0 : found->second.kind;
}

FBX::BLOCK* MODEL::BlockOf(int64_t id)
{
  auto found = objectsById.find(id);
  return found == objectsById.end() ? nullptr : found->second.block;
}

// Picks the handler from the kinds at both ends; the first matching test wins, and a pair no test
// names is dropped without a word. Layer links are noted ahead of the mode test so that mode 2 has
// them too. emplace keeps a layer's first stack: a link to a second stack changes nothing and does
// not add the layer to layerOrder again.
void MODEL::ConnectObjects(int64_t childId, int32_t childKind, int64_t parentId, int32_t parentKind)
{
  // Layers go with their stacks' takes.
  if (childKind == 14 && parentKind == 15 && layerStacks.emplace(childId, parentId).second)
    layerOrder.push_back(childId);
  if (childKind == 0 || parentKind == 0 || (readMode == 2 && childKind != 16))
    return;
  FBX::BLOCK* child = BlockOf(childId);
  FBX::BLOCK* parent = BlockOf(parentId);
  if (!child || !parent)
    return;
  if (IsModelKind(childKind) && IsModelKind(parentKind))
    ConnectModelToModel(child, parent);
  else if (IsModelKind(childKind) && parentKind == 25)
    ConnectLimbNodeToModel(child, parent);
  else if ((IsModelKind(childKind) || childKind == 25) && parentKind == 29)
    ConnectModelToCluster(child, parent);
  else if (childKind == 8)
    ConnectCameraToModel(child, parent);
  else if (childKind == 7)
    ConnectLightToModel(child, parent);
  else if (childKind == 11)
    ConnectGeometryToModel(child, parent);
  else if (childKind == 13)
    materialRecords->ConnectMaterialToModel(child, parent);
  else if (childKind == 18)
    materialRecords->ConnectVideoToTexture(child, parent);
  else if (childKind == 16)
    ConnectCurveNodeToLayer(child, parent);
  else if (childKind == 24)
    ConnectSkinToGeometry(child, parent);
  // A bone hangs under a mesh, a bone or a Null (as rigs hang them).
  else if (childKind == 25 && (IsModelKind(parentKind) || parentKind == 25))
    ConnectLimbNodeToModel(child, parent);
  else if (childKind == 19 && parentKind == 11)
    notApplied.Note("blend shapes");
  else if (childKind == 25 && parentKind == 24)
    ConnectLimbNodeToSkin(child, parent);
  else if (childKind == 29)
    ConnectClusterToSkin(child, parent);
}

// The property name matters as much as the kinds: a curve node (16) on a layer (14) is taken only
// for "Weight", and a camera's target only for "LookAtProperty". aims has one entry for each
// camera, so a later target replaces an earlier one.
void MODEL::ConnectProperty(int64_t childId, int32_t childKind, int64_t parentId, int32_t parentKind,
                            const std::string& property)
{
  if (childKind == 0 || parentKind == 0)
    return;
  FBX::BLOCK* child = BlockOf(childId);
  FBX::BLOCK* parent = BlockOf(parentId);
  if (!child || !parent)
    return;
  if (childKind == 16 && IsAnimatedKind(parentKind))
    ConnectCurveNodeToModel(child, parent, property);
  else if (childKind == 16 && parentKind == 14 && property == "Weight")
    GetLayer(parent)->weight = GetCurveNode(child);
  else if (childKind == 17)
    ConnectCurveToCurveNode(child, parent, property);
  else if (childKind == 12 && parentKind == 13 && readMode != 2)
    materialRecords->ConnectTextureToMaterial(child, parent, property);
  // A camera aims at a model of any kind.
  else if (property == "LookAtProperty" && (IsModelKind(childKind) || childKind == 25) && parentKind == 4)
    aims[parentId] = childId;
}

//--- records

FBX::NODERECORD* MODEL::GetNodeRecord(FBX::BLOCK* block)
{
  // A model is asked for by each link that names it, so its record is built once and handed out
  // again. Other records keep bare pointers to it, which a second build would break by replacing
  // the map entry.
  auto found = nodeRecords.find(block->GetId());
  if (found != nodeRecords.end())
    return found->second.get();
  auto made = std::make_unique<FBX::NODERECORD>();
  FBX::NODERECORD* record = made.get();
  record->name = block->GetValue(1);
  record->id = block->GetId();
  record->kind = block->GetKind();
  nodeRecords[record->id] = std::move(made);
  block->ParseChildren();
  // The rotation space (order, pre- and post-rotation) counts only while
  // active and not kept for the limits alone.
  bool rotationActive = false, limitOnly = false;
  // Ties the names of the three-number properties to their places in the record, so one loop fills
  // all eight. Properties the file does not write keep the record's defaults.
  struct
  {
    const char* name;
    float* target;
  } table[] = {
    {"Lcl Translation", record->translation},        {"Lcl Rotation", record->rotation},
    {"Lcl Scaling", record->scaling},                 {"GeometricTranslation", record->geometricTranslation},
    {"GeometricRotation", record->geometricRotation}, {"GeometricScaling", record->geometricScaling},
    {"PreRotation", record->preRotation},             {"PostRotation", record->postRotation},
  };
  for (auto& child : block->GetChildren())
  {
    if (child->GetKeyword().find("Properties") == std::string::npos)
      continue;
    child->ParseChildren();
    for (auto& property : child->GetChildren())
    {
      if (!Holds(block, property.get()))
        continue;
      for (auto& row : table)
        if (property->GetValue(0) == row.name)
          for (int i = 0; i < 3; i++)
            row.target[i] = (float)property->GetNumber((size_t)i);
      if (property->GetValue(0) == "RotationOrder")
        record->rotationOrder = rotationOrders.Read(property->GetNumber(0));
      else if (property->GetValue(0) == "RotationActive")
        rotationActive = property->GetNumber(0) != 0;
      else if (property->GetValue(0) == "RotationSpaceForLimitOnly")
        limitOnly = property->GetNumber(0) != 0;
      else if (property->GetValue(0) == "InheritType")
      {
        // The value is compared as a double before the cast, so 1.5 or a huge number matches none
        // of the three known types and the default stays.
        double type = property->GetNumber(0);
        if (type == KFBXINHERIT::RRSS || type == KFBXINHERIT::RSRS || type == KFBXINHERIT::RRS)
          record->inheritType = (uint32_t)type;
      }
      if (KFBXPIVOTS::IsPivot(property->GetValue(0)))
      {
        float value[3];
        for (int i = 0; i < 3; i++)
          value[i] = (float)property->GetNumber((size_t)i);
        pivots.Note(property->GetValue(0), value);
      }
    }
    // Only the first block of properties counts; later ones are not read.
    break;
  }
  // An inactive rotation (the default) turns X, Y, Z without pre- or
  // post-rotation.
  if (!rotationActive || limitOnly)
  {
    // Done after the loop because the two flags may stand anywhere among the properties, even
    // after the values they switch off. With "RotationActive" missing, a PreRotation of 90, 0, 0
    // ends up as zeros.
    record->rotationOrder = KFBXROTATIONORDER::XYZ;
    std::fill(record->preRotation, record->preRotation + 3, 0.0f);
    std::fill(record->postRotation, record->postRotation + 3, 0.0f);
  }
  // The record holds all the build reads of the block.
  block->ReleaseChildren();
  return record;
}

// Gathers the arrays of one mesh, once for each id, so models that share the geometry get the same
// record. Each kind has one slot in layers: a later layer of that kind replaces an earlier one.
FBX::GEOMETRY* MODEL::GetGeometry(FBX::BLOCK* block)
{
  auto found = geometries.find(block->GetId());
  if (found != geometries.end())
    return found->second.get();
  auto made = std::make_unique<FBX::GEOMETRY>();
  FBX::GEOMETRY* geometry = made.get();
  // The file name and id together keep meshes of different files apart. The cast prints the id as
  // unsigned, so -1 becomes 18446744073709551615; code that looks a mesh up by this name has to do
  // the same.
  geometry->meshName = fileName + "::" + std::to_string((uint64_t)block->GetId());
  geometry->name = block->GetValue(1);
  geometries[block->GetId()] = std::move(made);
  block->ParseChildren();
  for (auto& child : block->GetChildren())
  {
    const std::string& key = child->GetKeyword();
    if (key == "Properties70:")
    {
      child->ParseChildren();
      for (auto& property : child->GetChildren())
        if (property->GetValue(0) == "Color" && Holds(block, property.get()))
        {
          for (int i = 0; i < 3; i++)
            geometry->colour[i] = (float)property->GetNumber((size_t)i);
          geometry->colour[3] = 1.0f;
          break;
        }
    }
    else if (key == "Vertices:" || key == "PolygonVertexIndex:")
    {
      // Arrays are read from the body; their "a:" line is never parsed.
      FBXELEMENTLAYER layer;
      layer.name = key.substr(0, key.size() - 1);
      if (key == "Vertices:")
        layer.kind = FBXELEMENTLAYER::VERTICES, layer.data = child->ReadDoubles();
      else
        layer.kind = FBXELEMENTLAYER::POLYGONVERTEXINDEX, layer.index = child->ReadIntegers();
      // A vertex array with a number no float holds is dropped as a whole, after HoldsArray has
      // logged it; the loop goes on with the other arrays.
      if (key == "Vertices:" && !HoldsArray(block, child.get(), layer.data))
        continue;
      if (!layer.data.empty() || !layer.index.empty())
        geometry->layers[layer.kind] = std::move(layer);
    }
    else if (key == "LayerElementUV:")
      ReadLayerElement(FBX::BLOCK::ParseInt64(child->GetValue(0)) == 0 ? FBXELEMENTLAYER::UV : FBXELEMENTLAYER::UV2,
                       block, child.get(), geometry);
    else if (key == "LayerElementNormal:")
      ReadLayerElement(FBXELEMENTLAYER::NORMALS, block, child.get(), geometry);
    else if (key == "LayerElementBinormal:")
      ReadLayerElement(FBXELEMENTLAYER::BINORMALS, block, child.get(), geometry);
    else if (key == "LayerElementTangent:")
      ReadLayerElement(FBXELEMENTLAYER::TANGENTS, block, child.get(), geometry);
    else if (key == "LayerElementMaterial:")
      ReadLayerElement(FBXELEMENTLAYER::MATERIALS, block, child.get(), geometry);
    else if (key == "LayerElementColor:")
      ReadLayerElement(FBXELEMENTLAYER::COLORS, block, child.get(), geometry);
    else if (key == "Shape:")
      notApplied.Note("blend shapes");
  }
  return geometry;
}

FBX::CAMERA* MODEL::GetCameraRecord(FBX::BLOCK* block)
{
  if (FBX::CAMERA* known = FBX::FindRecord(cameras, block->GetId()))
    return known;
  // The block's children are let go at the end, so the callback has to copy the values into the
  // record; property pointers must not be kept past ReleaseChildren.
  FBX::CAMERA* camera = FBX::MakeRecord(cameras, block);
  ForEachProperty(this, block, [camera](FBX::BLOCK* property) {
    const std::string& name = property->GetValue(0);
    float* target = name == "AspectWidth"    ? &camera->aspectWidth
                    : name == "AspectHeight" ? &camera->aspectHeight
                    : name == "FieldOfView"  ? &camera->fieldOfView
                                             : nullptr;
    if (target)
      *target = (float)property->GetNumber(0);
  });
  block->ReleaseChildren();
  return camera;
}

FBX::LIGHT* MODEL::GetLightRecord(FBX::BLOCK* block)
{
  if (FBX::LIGHT* known = FBX::FindRecord(lights, block->GetId()))
    return known;
  FBX::LIGHT* light = FBX::MakeRecord(lights, block);
  // Only two 3ds Max properties are used; a light without them keeps the record's defaults.
  ForEachProperty(this, block, [light](FBX::BLOCK* property) {
    const std::string& name = property->GetValue(0);
    if (name == "3dsMax|ParamBlock_0|Multiplier")
      light->multiplier = (float)property->GetNumber(0);
    else if (name == "3dsMax|ParamBlock_0|Color")
      for (size_t i = 0; i < 3; i++)
        light->color[i] = (float)property->GetNumber(i);
  });
  block->ReleaseChildren();
  return light;
}

// Reads one layer block: how its values map to the mesh, how they are referenced, and the arrays
// themselves. The layer is built aside and stored at the end, so a refused array leaves the
// geometry's slot as it was.
void MODEL::ReadLayerElement(int32_t kind, FBX::BLOCK* owner, FBX::BLOCK* block, FBX::GEOMETRY* geometry)
{
  // Gives each kind the keywords of its arrays. UV and UV2 share theirs, because the set number
  // stands on the layer block and GetGeometry has already chosen the kind from it: 0 is UV, other
  // numbers are UV2.
  static const struct
  {
    int32_t kind;
    const char* data;
    const char* index;
  } arrays[] = {
    {FBXELEMENTLAYER::NORMALS, "Normals:", "NormalsIndex:"},
    {FBXELEMENTLAYER::BINORMALS, "Binormals:", "BinormalsIndex:"},
    {FBXELEMENTLAYER::TANGENTS, "Tangents:", "TangentsIndex:"},
    {FBXELEMENTLAYER::UV, "UV:", "UVIndex:"},
    {FBXELEMENTLAYER::UV2, "UV:", "UVIndex:"},
    {FBXELEMENTLAYER::MATERIALS, "", "Materials:"},
    {FBXELEMENTLAYER::COLORS, "Colors:", "ColorIndex:"},
  };
  FBXELEMENTLAYER layer;
  layer.kind = kind;
  layer.name = block->GetKeyword();
  block->ParseChildren();
  for (auto& row : arrays)
  {
    if (row.kind != kind)
      continue;
    for (auto& child : block->GetChildren())
    {
      // The children may come in any order, since each is recognised by its keyword. The data
      // array is stored within its own test so that HoldsArray sees the values just read; if it
      // refuses them, the return drops the whole layer, mapping and index included.
      const std::string& key = child->GetKeyword();
      if (key == "MappingInformationType:")
        layer.mapping = FBXELEMENTLAYER::MappingFromName(child->GetValue(0));
      else if (key == "ReferenceInformationType:")
        layer.reference = FBXELEMENTLAYER::ReferenceFromName(child->GetValue(0));
      else if (key == row.data && !HoldsArray(owner, child.get(), layer.data = child->ReadDoubles()))
        return;
      else if (key == row.index)
        layer.index = child->ReadIntegers();
    }
  }
  geometry->layers[kind] = std::move(layer);
}

//--- connection handlers

bool MODEL::ConnectModelToModel(FBX::BLOCK* child, FBX::BLOCK* parent)
{
  // Both records are made before the link is tried, so a child whose link is refused still has a
  // node record, just not this parent.
  FBX::NODERECORD* childRecord = GetNodeRecord(child);
  FBX::NODERECORD* parentRecord = GetNodeRecord(parent);
  // A link that would make the child its own ancestor is skipped.
  if (!ancestry.Link(childRecord, parentRecord, [childRecord, parentRecord] {
        childRecord->SetParent(parentRecord);
        return true;
      }))
  {
    KLOGSINK::Log("MOPRA::MODEL::ConnectModelToModel", 3, "\"%s\": \"%s\" would be its own ancestor",
                  fileName.c_str(), childRecord->name.c_str());
    return false;
  }
  return true;
}

bool MODEL::ConnectLimbNodeToModel(FBX::BLOCK* child, FBX::BLOCK* parent)
{
  // A bone is entered only after its link was accepted. The entry is made whatever the child's
  // kind, so a plain model hung under a bone lands in bones too.
  if (!ConnectModelToModel(child, parent))
    return false;
  bones[child->GetId()] = GetNodeRecord(child);
  return true;
}

bool MODEL::ConnectGeometryToModel(FBX::BLOCK* geometry, FBX::BLOCK* model)
{
  if (!IsModelKind(model->GetKind()) && model->GetKind() != 25)
    return false;
  // A geometry on several models is a part of each (instances share
  // the mesh).
  FBX::GEOMETRY* record = GetGeometry(geometry);
  FBX::NODERECORD* modelRecord = GetNodeRecord(model);
  if (parts.Add(record, modelRecord))
    partMap.push_back({record, modelRecord});
  return true;
}

bool MODEL::ConnectCameraToModel(FBX::BLOCK* camera, FBX::BLOCK* model)
{
  // The record takes the name of the model it hangs on, not its own. If several models link the
  // same camera, the last one read stays.
  FBX::CAMERA* record = GetCameraRecord(camera);
  record->model = GetNodeRecord(model);
  record->name = record->model->name;
  return false;
}

bool MODEL::ConnectLightToModel(FBX::BLOCK* light, FBX::BLOCK* model)
{
  // Only a model carries a light.
  if (model->GetKeyword() != "Model:")
    return false;
  FBX::LIGHT* record = GetLightRecord(light);
  record->model = GetNodeRecord(model);
  record->name = record->model->name;
  return true;
}

// Drops what was read, not the object in result. Containers that point to records go before those
// that own them, such as partMap, bones and cameras before nodeRecords, and root goes last because
// objectsById points to its block. A new container has to fit into that order.
void MODEL::FreeRecords()
{
  materialRecords->Clear();
  partMap.clear();
  parts.Clear();
  layers.clear();
  stackOrder.clear();
  layerStacks.clear();
  aims.clear();
  layerOrder.clear();
  currentTake.clear();
  curveNodes.clear();
  curves.clear();
  skinClusters.Clear();
  clusters.clear();
  skins.clear();
  cameras.clear();
  lights.clear();
  bones.clear();
  geometries.clear();
  ancestry.Clear();
  nodeRecords.clear();
  recordNodes.clear();
  objectsById.clear();
  objectIds.clear();
  poses.clear();
  firstPose.clear();
  firstPoseRead = false;
  root.reset();
}
// Tells whether a float can hold the line's numbers, and writes the warning itself when not.
// Callers then just skip the line and the record keeps its default; asking twice about the same
// line would log it twice.
bool MODEL::Holds(FBX::BLOCK* object, FBX::BLOCK* property)
{
  if (KFBXNUMBERS::LineHolds(*property))
    return true;
  KLOGSINK::Log("MOPRA::MODEL::ParseDocument", 3, "%s",
                KFBXNUMBERS::LeftOut(fileName, KFBXNUMBERS::Named(object->GetValue(1), object->GetKeyword()), property->GetValue(0)).c_str());
  return false;
}

// Judges the array as a whole: values must be what was read from this same block, and a refusal
// makes the callers drop all of it, not single numbers.
bool MODEL::HoldsArray(FBX::BLOCK* object, FBX::BLOCK* array, const std::vector<double>& values)
{
  if (KFBXNUMBERS::ArrayHolds(array->GetBody(), values.data(), values.size()))
    return true;
  KLOGSINK::Log("MOPRA::MODEL::ParseDocument", 3, "%s",
                KFBXNUMBERS::LeftOut(fileName, KFBXNUMBERS::Named(object->GetValue(1), object->GetKeyword()), array->GetKeyword()).c_str());
  return false;
}

FBX::LAYER* MODEL::GetLayer(FBX::BLOCK* block)
{
  if (FBX::LAYER* found = FBX::FindRecord(layers, block->GetId()))
    return found;
  // The layer's properties go to blend by name, each with its first number. Later calls find this
  // record again, so the weight that ConnectProperty sets on it is kept.
  FBX::LAYER* layer = FBX::MakeRecord(layers, block);
  ForEachProperty(this, block, [layer](FBX::BLOCK* property) { layer->blend.Read(property->GetValue(0), property->GetNumber(0)); });
  return layer;
}

// Stretches the clip to the take's written range if one of its curves goes on beyond its keys;
// otherwise the clip's range is left as it is. The range only grows: keys from 100 to 200 with a
// take from 0 to 150 give 0 to 200.
void MODEL::WidenToTake(ANIMATION::CLIP* clip, int64_t take)
{
  FBX::BLOCK* stack = take ? BlockOf(take) : nullptr;
  bool extrapolates = false;
  for (uint32_t i = 0; i < clip->GetCurves()->size; i++)
    extrapolates = extrapolates || clip->GetCurves()->data[i]->Extrapolates();
  if (!stack || !extrapolates)
    return;
  int64_t start = clip->GetStart(), end = clip->GetEnd();
  // The range is changed as a whole or not at all. After one bad bound the remaining properties
  // are skipped and SetRange is not called, so a start already lowered has no effect.
  bool whole = true;
  ForEachProperty(this, stack, [&](FBX::BLOCK* property) {
    // A property line holds name, type, label and flags before its value, so the time is value 4.
    // It is read as a 64-bit integer because a double is exact for whole numbers only up to 2^53.
    const std::string& name = property->GetValue(0);
    if (!whole || (name != "LocalStart" && name != "LocalStop"))
      return;
    // A range no 64-bit integer holds is left out: the clip plays over its keys.
    if (!(whole = KFBXNUMBERS::IsWhole(property->GetValue(4))))
      KLOGSINK::Log("MOPRA::MODEL::ParseDocument", 3, "%s",
                    KFBXNUMBERS::RangeLeftOut(fileName, stack->GetValue(1), name).c_str());
    else if (name == "LocalStart")
      start = std::min(start, FBX::BLOCK::ParseInt64(property->GetValue(4)));
    else
      end = std::max(end, FBX::BLOCK::ParseInt64(property->GetValue(4)));
  });
  if (whole)
    clip->SetRange(start, end);
}
} // namespace MOPRA
