// Scene assembly of the FBX model reader: object kinds, the index of
// "Objects", the two passes over "Connections", finishing and release.
#include <cmath>
#include <map>
#include <memory>

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationstack.h"
#include "geometry/grpdeformer.h"
#include "geometry/grpshape.h"
#include "geometry/grpskinlimb.h"
#include "geometry/grpspline.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "foundation/kfbxnumbers.h"
#include "foundation/klogsink.h"
#include "foundation/kprefetch.h"
#include "import/fbxaim.h"
#include "import/fbxtakerange.h"
#include "import/grpmodelfbx.h"

namespace
{
// Assembles the target object from the parsed records of an FBX document. Build sets the order:
// settings, index of objects, choice of take, connections, poses, then Finish. GetObjectKind sorts
// each record by the KINDS table, and the link methods branch on the kinds of both ends of a
// connection. Nodes are made while links are followed, but LinkGeometry just pairs a geometry with
// an element in two parallel lists; Finish builds the meshes from these and sets up skins, blend
// shapes and animation once all links are known.
struct KINDNAME
{
  const char* name;
  const char* type; // null: any class
  int32_t kind;
};

// The first matching row wins, so the typed "Model:" rows must stay above the one with a null
// type. A "Model:" of type "LodGroup" falls through to that row and becomes a plain model, while a
// "Geometry:" of an unlisted type matches nothing.
const KINDNAME KINDS[] = {
    {"AnimationCurve:", nullptr, FBX::CONNECTION_CURVE},
    {"AnimationCurveNode:", nullptr, FBX::CONNECTION_CURVENODE},
    {"Model:", "Null", FBX::CONNECTION_MODEL},
    {"Model:", "Mesh", FBX::CONNECTION_MODEL},
    {"Model:", "Line", FBX::CONNECTION_MODEL},
    {"Model:", "Camera", FBX::CONNECTION_CAMERAMODEL},
    {"Model:", "Light", FBX::CONNECTION_LIGHTMODEL},
    {"Model:", "LimbNode", FBX::CONNECTION_LIMB},
    // Any other model (LodGroup, Limb, Root, ...) is a node like a Null: it
    // carries its children.
    {"Model:", nullptr, FBX::CONNECTION_MODEL},
    {"Material:", nullptr, FBX::CONNECTION_MATERIAL},
    {"Texture:", nullptr, FBX::CONNECTION_TEXTURE},
    {"Video:", nullptr, FBX::CONNECTION_VIDEO},
    {"Geometry:", "Mesh", FBX::CONNECTION_GEOMETRY},
    {"Geometry:", "Shape", FBX::CONNECTION_SHAPE},
    {"Geometry:", "Line", FBX::CONNECTION_LINE},
    {"NodeAttribute:", "Null", FBX::CONNECTION_NULLATTRIBUTE},
    {"NodeAttribute:", "Limb", FBX::CONNECTION_LIMBATTRIBUTE},
    {"NodeAttribute:", "LimbNode", FBX::CONNECTION_LIMBNODEATTRIBUTE},
    {"NodeAttribute:", "Camera", FBX::CONNECTION_CAMERAATTRIBUTE},
    {"NodeAttribute:", "Light", FBX::CONNECTION_LIGHTATTRIBUTE},
    {"Deformer:", "BlendShape", FBX::CONNECTION_BLENDSHAPE},
    {"Deformer:", "BlendShapeChannel", FBX::CONNECTION_CHANNEL},
    {"Deformer:", "Skin", FBX::CONNECTION_SKIN},
    {"Deformer:", "Cluster", FBX::CONNECTION_CLUSTER},
    {"AnimationLayer:", nullptr, FBX::CONNECTION_LAYER},
    {"AnimationStack:", nullptr, FBX::CONNECTION_STACK},
    {"Pose:", nullptr, FBX::CONNECTION_POSE},
    {"CollectionExclusive:", nullptr, FBX::CONNECTION_COLLECTION},
};

// A factor of 0 or not finite counts as 1.
float SaneFactor(float factor)
{
  // The results are used as divisors, so a 0 let through would send points and the root scale to
  // infinity.
  return std::isfinite(factor) && factor != 0 ? factor : 1.0f;
}
} // namespace

// ---------------------------------------------------------------------------
// Build and kinds

GRPOBJECT* GRPMODELFBX::Build()
{
  // Comes first because lights, lines and the root scale all use the unit factor it sets.
  ReadGlobalSettings();
  // The connections name objects by id alone, so the index has to stand before they are read.
  IndexObjects();
  ChooseTake();
  Progress(20.0f);
  ReadConnections();
  Progress(80.0f);
  // Poses in file order.
  if (FBXNODE* section = GetSection("Objects:"))
    for (FBXNODE* child : section->children)
      if (GetObjectKind(child) == FBX::CONNECTION_POSE)
        ReadPose(child);
  // Has to wait for all the links: it walks the geometry and element lists they filled.
  Finish();
  JoinLayerNodes();
  return target;
}

int32_t GRPMODELFBX::GetObjectKind(FBXNODE* node)
{
  if (!node)
    return FBX::CONNECTION_NONE;
  // A negative kind means not asked yet; otherwise the stored answer saves the search through the
  // table.
  if (node->kind >= 0)
    return node->kind;
  // Stored before the search, so that an object no row matches still ends with a definite kind.
  node->kind = FBX::CONNECTION_NONE;
  std::string_view type = node->GetValue(2);
  for (const KINDNAME& entry : KINDS)
    if (node->name == entry.name && (!entry.type || type == entry.type))
    {
      node->kind = entry.kind;
      break;
    }
  return node->kind;
}

void GRPMODELFBX::IndexObjects()
{
  FBXNODE* section = ParseNode(GetSection("Objects:"));
  if (!section)
    return;
  objects.Reserve(section->children.size() + 1);
  for (FBXNODE* child : section->children)
  {
    // Tested on the text, before GetId turns it into a number. An object left out is logged and
    // the others are still indexed.
    if (KFBXNUMBERS::IsBadId(child->GetValue(0)))
    {
      KLOGSINK::Log("GRPMODELFBX::Load", 3, "%s",
                    KFBXNUMBERS::IdLeftOut(filePath.ConvertToStdString(), child->GetValue(1)).c_str());
      continue;
    }
    int64_t id = GetId(child);
    const int32_t kind = GetObjectKind(child);
    // Stacks are noted before the test for id 0, so a stack with that id is still recorded
    // although it is not indexed.
    if (kind == FBX::CONNECTION_STACK)
      stackObjects.emplace_back(id, child->GetValue(1));
    // Id 0 is the target's root.
    if (id == 0)
      continue;
    // When an id is repeated, the assignment below replaces the earlier entry: the last object of
    // that id is the one the links reach.
    if (kind == FBX::CONNECTION_LAYER)
      layerObjects.Emplace(id, true);
    *objects.Emplace(id, INDEXED{child, kind}).first = INDEXED{child, kind};
  }
}

// ---------------------------------------------------------------------------
// Connections

bool GRPMODELFBX::ReadConnections()
{
  ancestry.Begin();
  FBXNODE* section = ParseNode(GetSection("Connections:"));
  if (!section)
    return true;
  // The result is kept so that the ancestry is cleared after a cancelled run as well as a full
  // one. It can't be cleared sooner, because HangModelsWithoutParent still asks it about loops.
  const bool linked = LinkSection(section);
  ancestry.Clear();
  return linked;
}

bool GRPMODELFBX::LinkSection(FBXNODE* section)
{
  // Object to object first, then object to property, each in file order.
  // A cancelled load links no further; what is linked is finished.
  // The models a parent line names, in a flat table (no block of its own
  // per model, between the nodes the links make).
  KFLATMAP<int64_t, bool> parented;
  // The ids are converted once and serve both passes; entry k belongs to child k of the section.
  const std::vector<LINKIDS> ids = ReadLinkIds(section);
  // The letter is the second one of the connection type: "OO" is taken in the first pass, "OP" in
  // the second.
  for (char pass : {'O', 'P'})
    for (size_t k = 0; k < ids.size(); k++)
    {
      if (IsCancelled())
        return false;
      if (k + LINKS_AHEAD < ids.size())
        PrefetchLink(ids[k + LINKS_AHEAD]);
      // Lines that ReadLinkIds skipped keep a default entry and match neither pass.
      if (ids[k].pass != pass)
        continue;
      FBXNODE* line = section->children[k];
      int64_t child = ids[k].child;
      int64_t parent = ids[k].parent;
      int32_t childKind = GetKind(child);
      int32_t parentKind = GetKind(parent);
      if (pass == 'O')
      {
        // A parent line: to the root (a model here too) or another model.
        if (IsModelKind(parentKind))
          parented.Emplace(child, true);
        LinkObjects(child, childKind, parent, parentKind);
      }
      else if (childKind && parentKind)
        LinkProperty(child, childKind, parent, parentKind, line->GetValue(3));
    }
  // Runs after both passes, since a parent line may stand anywhere in the section.
  HangModelsWithoutParent(parented);
  return true;
}

std::vector<GRPMODELFBX::LINKIDS> GRPMODELFBX::ReadLinkIds(FBXNODE* section)
{
  // One entry for every line, used or not, so that indexes here and in the section's children
  // agree.
  std::vector<LINKIDS> ids(section->children.size());
  size_t leftOut = 0;
  size_t toNoObject = 0;
  for (size_t k = 0; k < ids.size(); k++)
  {
    FBXNODE* line = section->children[k];
    std::string_view type = line->GetValue(0);
    // The length test guards the read of type[1] below.
    if (line->name != "C:" || type.size() < 2)
      continue;
    if (!KFBXNUMBERS::IsWhole(line->GetValue(1)) || !KFBXNUMBERS::IsWhole(line->GetValue(2)))
      leftOut++;
    else
    {
      ids[k] = LINKIDS{ToId(line->GetValue(1)), ToId(line->GetValue(2)), type[1]};
      // Adds at most 1 per line, even when both ends are undeclared. The entry stays in the list,
      // so the line is counted but not removed.
      toNoObject += !Declares(ids[k].child) || !Declares(ids[k].parent);
    }
  }
  if (leftOut)
    KLOGSINK::Log("GRPMODELFBX::Load", 3, "%s", KFBXNUMBERS::LinksLeftOut(filePath.ConvertToStdString(), leftOut).c_str());
  if (toNoObject)
    KLOGSINK::Log("GRPMODELFBX::Load", 3, "%s",
                  KFBXNUMBERS::LinksToNoObject(filePath.ConvertToStdString(), toNoObject).c_str());
  return ids;
}

void GRPMODELFBX::PrefetchLink(const LINKIDS& link) const
{
  for (int64_t id : {link.child, link.parent})
  {
    // These tables are looked up again when the link is made. Asking for their memory early
    // changes speed, not results.
    objects.Prefetch(id);
    heldModels.Prefetch(id);
    sceneNodes.Prefetch(id);
  }
}

void GRPMODELFBX::HangModelsWithoutParent(const KFLATMAP<int64_t, bool>& parented)
{
  FBXNODE* section = GetSection("Objects:");
  if (!section)
    return;
  // Converted up front so that the loop below can prefetch by id for objects it has not reached
  // yet.
  std::vector<int64_t> ids(section->children.size());
  for (size_t k = 0; k < ids.size(); k++)
    ids[k] = GetId(section->children[k]);
  for (size_t k = 0; k < ids.size(); k++)
  {
    if (k + LINKS_AHEAD < ids.size())
    {
      objects.Prefetch(ids[k + LINKS_AHEAD]);
      sceneNodes.Prefetch(ids[k + LINKS_AHEAD]);
      parented.Prefetch(ids[k + LINKS_AHEAD]);
    }
    FBXNODE* object = section->children[k];
    int64_t id = ids[k];
    int32_t kind = GetKind(id);
    // Id 0 is the root; a repeated id counts once, as indexed.
    if (!id || !IsModelKind(kind) || GetObjectNode(id) != object)
      continue;
    // So does a model whose parent lines were all refused as loops.
    GRPNODE* node = GetSceneNode(id);
    // Example: A is linked under B, then B under A. The second link is refused as a loop, so B has
    // a parent line but no parent, and is hung on the root here. A model with a parent line that
    // is unattached for another reason is left alone.
    if (!parented.Find(id) || (node && !node->GetAttachedTo() && ancestry.Looped(node)))
      LinkObjects(id, kind, 0, FBX::CONNECTION_MODEL);
  }
}

bool GRPMODELFBX::LinkObjects(int64_t child, int32_t childKind, int64_t parent, int32_t parentKind)
{
  FBXNODE* childNode = GetObjectNode(child);
  FBXNODE* parentNode = GetObjectNode(parent);
  switch (childKind)
  {
  // GetModel makes either end the first time a link names it, so a parent need not have been
  // linked before its children. A model below something that is not a model goes on to
  // LinkOtherObjects.
  case FBX::CONNECTION_MODEL:
  case FBX::CONNECTION_CAMERAMODEL:
  case FBX::CONNECTION_LIGHTMODEL:
  case FBX::CONNECTION_LIMB:
  {
    // Any model hangs under any model: lamps and cameras ride on cameras
    // and lights too.
    if (!IsModelKind(parentKind))
      return LinkOtherObjects(child, childKind, parent, parentKind);
    // A node never becomes its own ancestor.
    ancestry.Link(GetModel(childNode, childKind), GetModel(parentNode, parentKind));
    return true;
  }
  case FBX::CONNECTION_LIGHTATTRIBUTE:
    // If the node found is not a light, the cast gives null and ReadLight returns without reading.
    // The camera case below works the same way.
    if (parentKind == FBX::CONNECTION_LIGHTMODEL)
      ReadLight(childNode, dynamic_cast<GRPLIGHT*>(GetModel(parentNode, parentKind)));
    return true;
  case FBX::CONNECTION_CAMERAATTRIBUTE:
    if (parentKind == FBX::CONNECTION_CAMERAMODEL)
      ReadCamera(childNode, dynamic_cast<GRPCAMERA*>(GetModel(parentNode, parentKind)));
    return true;
  case FBX::CONNECTION_GEOMETRY:
    if (parentKind == FBX::CONNECTION_MODEL)
      LinkGeometry(child, parent);
    else
      LinkOtherObjects(child, childKind, parent, parentKind);
    return true;
  case FBX::CONNECTION_LINE:
    if (parentKind == FBX::CONNECTION_MODEL)
      LinkLine(child, parent);
    return true;
  // Nothing is built for these kinds, so the link ends here and counts as handled.
  case FBX::CONNECTION_NONE:
  case FBX::CONNECTION_NULLATTRIBUTE:
  case FBX::CONNECTION_LIMBATTRIBUTE:
  case FBX::CONNECTION_LIMBNODEATTRIBUTE:
    return true;
  default:
    return LinkOtherObjects(child, childKind, parent, parentKind);
  }
}

bool GRPMODELFBX::LinkProperty(int64_t child, int32_t childKind, int64_t parent, int32_t parentKind,
                               std::string_view property)
{
  // The roles are the reverse of a parent link: the parent is the camera or light that aims, the
  // child is the model it looks at. Other pairs of kinds go to LinkOtherProperty.
  if (!IsModelKind(childKind) ||
      (parentKind != FBX::CONNECTION_CAMERAMODEL && parentKind != FBX::CONNECTION_LIGHTMODEL))
    return LinkOtherProperty(child, childKind, parent, parentKind, property);
  // Any model can be the aim; the property names the role.
  if (property == FBXAIM::PROPERTY)
    FBXAIM::Aim(GetModel(GetObjectNode(parent), parentKind), GetModel(GetObjectNode(child), childKind));
  // A property other than the aim between such a pair is accepted without effect.
  return true;
}

void GRPMODELFBX::LinkGeometry(int64_t child, int64_t parent)
{
  GRPNODE* node = GetModel(GetObjectNode(parent), FBX::CONNECTION_MODEL);
  if (!node)
    return;
  // A model whose element the target held before this load, or that has one
  // from this load, gets no second one.
  if (held.HasElementOnNode(*node->GetName()) || elementNodes.Find(node))
    return;
  // One geometry may be linked to several models. Each gets its own element, while the geometry
  // appears in the list once for each of them.
  FBXGEOMETRY* geometry = GetGeometry(GetObjectNode(child));
  GRPELEMENT* element = geometry ? target->CreateElement() : nullptr;
  // Without a geometry there is nothing to report; with one, the failure to create its element is
  // noted under the node's name.
  if (!element)
  {
    if (geometry)
      lacking.Note("the element of \"" + node->GetName()->ConvertToStdString() + "\"");
    return;
  }
  element->SetName(*node->GetName());
  element->SetNode(node);
  element->SetColor(geometry->color);
  // Both lists grow together, because Finish takes the geometry and its element from the same
  // index.
  geometryList.push_back(geometry);
  elementList.push_back(element);
  elementNodes.Emplace(node, true);
}

void GRPMODELFBX::LinkLine(int64_t child, int64_t parent)
{
  GRPNODE* node = GetModel(GetObjectNode(parent), FBX::CONNECTION_MODEL);
  GRPSHAPE* shape = node ? ReadLine(GetObjectNode(child)) : nullptr;
  if (!shape)
    return;
  shape->GetName()->Set(*node->GetName());
  float unit = SaneFactor(target->GetUnitScaleFactor());
  const GRPVECTOR& scale = *node->GetScale();
  const GRPVECTOR& position = *node->GetPosition();
  // The model's scale and position are worked into the points themselves. With scale 2, position
  // 5.4 and unit 2.54, an x of 10 becomes (20 + 5.4) / 2.54 = 10. The node's values are ready
  // because GetModel reads its properties when it makes it.
  for (uint32_t s = 0; s < shape->size; s++)
    for (uint32_t p = 0; p < shape->data[s]->GetCount(); p++)
    {
      GRPPOINT* point = &shape->data[s]->Get(p)->point;
      point->x = (point->x * scale.x + position.x) / unit;
      point->y = (point->y * scale.y + position.y) / unit;
      point->z = (point->z * scale.z + position.z) / unit;
    }
  target->AddShape(shape);
}

// ---------------------------------------------------------------------------
// Finish

void GRPMODELFBX::PrefetchGeometries(size_t k) const
{
  // Each stage reads what the one before asked for: the geometry, its list
  // of layers, the layers, the first line of their arrays.
  const size_t n = geometryList.size();
  // Geometry 8 is asked for at k = 0, its layer list at k = 2, the layers at k = 4 and their
  // arrays at k = 6, ready for its turn at k = 8. Changing one distance alone would make a stage
  // read a pointer that has not arrived. The bounds tests skip the stages past the end of the
  // list.
  if (k + 8 < n)
  {
    KPREFETCH::Line(geometryList[k + 8]);
    KPREFETCH::Line(elementList[k + 8]);
  }
  if (k + 6 < n)
    KPREFETCH::Line(geometryList[k + 6]->layers.data());
  if (k + 4 < n)
    for (const FBXELEMENTLAYER* layer : geometryList[k + 4]->layers)
      KPREFETCH::Line(layer);
  if (k + 2 < n)
    for (const FBXELEMENTLAYER* layer : geometryList[k + 2]->layers)
    {
      KPREFETCH::Line(layer->data.data());
      KPREFETCH::Line(layer->indexes.data());
    }
}

void GRPMODELFBX::Finish()
{
  // Meshes: the first element of a geometry owns its mesh, the others
  // borrow it.
  for (size_t k = 0; k < geometryList.size(); k++)
  {
    PrefetchGeometries(k);
    FBXGEOMETRY* geometry = geometryList[k];
    GRPELEMENT* element = elementList[k];
    // A mesh already present means an earlier element built it. For a geometry on three models,
    // the first element owns the mesh and the other two borrow it, which is why the layers can be
    // dropped after one build.
    if (!geometry->mesh)
    {
      BuildMesh(geometry);
      // While they are at hand: nothing reads them after.
      geometry->DropLayers();
      element->SetMeshShared(false);
      element->SetMesh(geometry->mesh);
    }
    else
      element->SetMeshBorrowed(geometry->mesh);
    element->SetSkin(geometry->skin);
  }
  // Waits until here because the nodes' properties and parents are settled by now.
  for (uint32_t k = 0; k < target->GetNodes()->size; k++)
    target->GetNodes()->data[k]->UpdateGeometricTransform();
  for (uint32_t k = 0; k < target->GetCameras()->size; k++)
  {
    GRPCAMERA* camera = target->GetCameras()->data[k];
    camera->UpdateGeometricTransform();
    camera->UpdateView();
  }
  GiveMorphs();
  // Blend shapes that were given no element have nothing to act on and are passed over.
  for (auto& entry : blendShapes)
    if (entry.second->GetElement())
      entry.second->Setup();
  // The pose is made even if no entries follow, so every skin below gets a pose that is not null.
  // The unique_ptr frees it if listing it throws.
  GRPSKIN::POSE* pose = nullptr;
  {
    std::unique_ptr<GRPSKIN::POSE> made(new GRPSKIN::POSE());
    target->AddPose(made.get());
    pose = made.release();
  }
  // By id, so that every load gives the same order; each entry the pose's
  // once it lists it.
  std::map<int64_t, GRPSKIN::POSE::NODE*> ordered(poseNodes.begin(), poseNodes.end());
  // Walking the sorted copy allows entries to be erased from poseNodes on the way. Each is erased
  // right after the pose takes it, so what is left there is still the reader's own.
  for (auto& entry : ordered)
  {
    pose->AddNode(entry.second);
    poseNodes.erase(entry.first);
  }
  // The clusters' own matrices place the vertices: skins are set up with
  // or without a bind pose.
  for (uint32_t k = 0; k < target->GetElements()->size; k++)
    if (GRPSKIN* skin = dynamic_cast<GRPSKIN*>(target->GetElements()->data[k]->GetSkin()))
    {
      // The pose and the matrices are in place before SetupElement runs. Elements with no skin, or
      // with another type of skin, fail the cast and are skipped.
      skin->SetPose(pose);
      skin->AllocateMatrices();
      skin->SetupElement();
    }
  // Comes after meshes, blend shapes and skins, so that the program is selected for the element in
  // its finished state.
  for (uint32_t k = 0; k < target->GetElements()->size; k++)
  {
    GRPELEMENT* element = target->GetElements()->data[k];
    element->SetProgram(element->SelectProgram());
  }
  // Only the stack numbered stackNumber is prepared; without a control or that stack, the
  // animation steps are skipped.
  if (auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(target->GetAnimationControl()))
    if (GRPANIMATION::STACK* stack = control->GetStack((uint32_t)stackNumber))
    {
      for (uint32_t l = 0; l < stack->GetLayers()->size; l++)
      {
        GRPANIMATION::LAYER* layer = stack->GetLayers()->data[l];
        for (uint32_t c = 0; c < layer->GetCurves()->size; c++)
          layer->GetCurves()->data[c]->BuildSegments();
      }
      // Every curve of the stack has its segments before the range is spanned, and the frames are
      // updated after that.
      FBXTAKERANGE::SpanKeysWhenUntimed(stack);
      control->UpdateFrames();
      // Logged as one total for the stack, and not at all when it is 0.
      if (int32_t automatic = stack->GetAutomaticInstead())
        KLOGSINK::Log("GRPMODELFBX::Load", 3,
                      "\"%ls\": %d cubic segments of a tangent mode not evaluated (TCB, or none) take automatic tangents",
                      filePath.Get(), automatic);
    }
  // Set by LinkModelProperties as soon as one model has a "UserValue".
  if (userValues)
    target->CreateTextElements();
  // Scales the whole scene by the inverse of the unit factor: 2.54 gives about 0.394, and a factor
  // of 0 counts as 1.
  if (GRPNODE* top = target->GetRootNode())
    top->SetUniformScale(1.0f / SaneFactor(target->GetUnitScaleFactor()));
}
