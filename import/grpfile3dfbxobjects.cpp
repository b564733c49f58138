// The objects pass of the FBX text reader: one engine object per child of
// "Objects". Sections: dispatch; models and node attributes; materials and
// textures; geometry and morph shapes.
#include <cmath>
#include <memory>
#include <new> // std::bad_alloc

#include "foundation/kfbxinherit.h"
#include "foundation/kfbxnumbers.h"
#include "foundation/kfbxtypes.h"
#include "foundation/klogsink.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpdeformer.h"
#include "geometry/grpskincluster.h"
#include "geometry/grpskinlimb.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpface.h"
#include "graphics/grpgl.h"
#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpmeshrecords.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grptexture.h"
#include "import/fbxfields.h"
#include "import/fbxrotationactive.h"
#include "import/grpfile3dfbx.h"
#include "platform/grpfactory.h"
#include "platform/grpfile.h"
#include "platform/moprafactory.h"

using namespace FBXFIELDS;

namespace
{
GRPCOLOR Color(const float (&v)[3])
{
  return GRPCOLOR(v[0], v[1], v[2], 1.0f);
}
} // namespace

// ---------------------------------------------------------------------------
// Dispatch

void GRPFILE3DFBX::ReadObjects()
{
  ReadGlobalSettings();
  phase = 2;
  if (objects->children.empty())
    return;
  // The pass gives 50 progress units to all children together: 200 children move the bar 0.25
  // each. The empty check above must stay ahead of this line, since it keeps the divisor from
  // being zero.
  progressStep = 50.0f / (float)objects->children.size();
  for (size_t k = 0; k < objects->children.size(); k++)
  {
    StepProgress();
    // objectIds runs parallel to the children, so both are read at the same k. A child without a
    // whole id is logged and passed over, but k still advances and the later children keep their
    // own ids.
    if (HasWholeId(objects->children[k]))
      ReadObject(objects->children[k], objectIds[k]);
    else
      KLOGSINK::Log("GRPFILE3DFBX::Load", 3, "%s",
                    KFBXNUMBERS::IdLeftOut(stackName.ConvertToStdString(), Narrow(objects->children[k]->data->text3))
                        .c_str());
  }
  // Runs once the loop is through, when every child has had its turn, so it does not depend on the
  // order of the objects in the file.
  ReadShapeWeightNodes();
}

// Picks the reader by the block's key, and for models and geometry also by text2. The kind set for
// an id decides how later lookups such as NodeOf treat it, so geometries, shapes and textures get
// theirs only when their reader returns true. A key that matches nothing leaves the id without a
// kind.
void GRPFILE3DFBX::ReadObject(FBXNode* object, uint64_t id)
{
  FBXData* data = object->data;
  const FBXTEXT& key = data->key;
  const FBXTEXT& kind = data->text2;
  if (key == "Model")
  {
    static const struct
    {
      const char* name;
      int32_t kind;
    } models[] = {{"Mesh", FBXKIND_MESHMODEL}, {"Camera", FBXKIND_CAMERAMODEL}, {"Light", FBXKIND_LIGHTMODEL},
                  {"LimbNode", FBXKIND_BONE},  {"Root", FBXKIND_ROOT},          {"Null", FBXKIND_NULL}};
    for (const auto& model : models)
      if (kind == model.name)
        return ReadModel(object, id, model.kind);
    // Any other model (LodGroup, Limb, ...) is a node like a Null: it
    // carries its children.
    return ReadModel(object, id, FBXKIND_NULL);
  }
  // With Geometry() false the block falls through to the tests below, matches none of them and
  // gets no kind.
  if (key == "Geometry" && Geometry())
  {
    if (kind == "Mesh" && ReadGeometry(object, id))
      SetKind(id, FBXKIND_GEOMETRY);
    else if (kind == "Shape" && ReadShape(object, id))
      SetKind(id, FBXKIND_SHAPE);
    else if (kind == "NurbsSurface")
      Skip("geometry", data->text3.String(), "NURBS surfaces are not read");
    return;
  }
  if (key == "Material")
    return ReadMaterial(object, id);
  if (key == "Texture")
  {
    if (ReadTexture(object, id))
      SetKind(id, FBXKIND_TEXTURE);
    return;
  }
  if (key == "Video")
    return SetKind(id, FBXKIND_VIDEO);
  if (key == "NodeAttribute")
    return ReadNodeAttribute(id, object);
  if (key == "Deformer")
    return ReadDeformer(object, id);
  if (key == "Pose")
  {
    SetKind(id, FBXKIND_POSE);
    return ReadPose(object);
  }
  if (key == "AnimationStack")
    return ReadStack(object, id);
  if (key == "AnimationLayer")
    return ReadAnimationLayer(object, id);
  if (key == "AnimationCurveNode")
    return ReadCurveNode(object, id);
  if (key == "AnimationCurve")
    return ReadCurve(object, id);
}

// ---------------------------------------------------------------------------
// Models and node attributes

void GRPFILE3DFBX::Hold(GRPNODE* node)
{
  // Null is ignored, and a node already in listedNodes is not given to the target a second time.
  if (node && !listedNodes.Has(node))
    target->AddNode(node);
}

// The kind chooses which map to search, so SetKind must have run for the id first; ReadModel does
// that before it calls ReadModelProperties. Each map is asked with count before it is indexed,
// because operator[] on an unknown id would insert a null entry that later counts as present.
GRPNODE* GRPFILE3DFBX::NodeOf(uint64_t id)
{
  switch (GetKind(id))
  {
  case FBXKIND_MESHMODEL:
    return meshNodes.count(id) ? meshNodes[id] : nullptr;
  case FBXKIND_NULL:
  case FBXKIND_ROOT:
    return otherNodes.count(id) ? otherNodes[id] : nullptr;
  case FBXKIND_CAMERAMODEL:
    return modelCameras.count(id) ? modelCameras[id] : nullptr;
  case FBXKIND_LIGHTMODEL:
    return modelLights.count(id) ? modelLights[id] : nullptr;
  case FBXKIND_BONE:
    return bones.count(id) ? bones[id] : nullptr;
  default:
    return nullptr;
  }
}

// Binds the id to an engine object and then has its properties read. Cameras, lights and plain
// nodes are first looked up by name in held; one found there is only entered under the id, and the
// method returns before ReadModelProperties, so its transform and name stay as they were. Bones
// are made new without such a lookup.
void GRPFILE3DFBX::ReadModel(FBXNode* model, uint64_t id, int32_t kind)
{
  SetKind(id, kind);
  const FBXTEXT& name = model->data->text3;
  if (kind == FBXKIND_CAMERAMODEL || kind == FBXKIND_LIGHTMODEL)
  {
    bool camera = kind == FBXKIND_CAMERAMODEL;
    // An id given twice keeps its first object.
    if (camera ? modelCameras.count(id) : modelLights.count(id))
      return;
    // Both lookups share one GRPCAMERA pointer. The cast back to GRPLIGHT further down holds
    // because that branch is reached only with a pointer that came from held.Light.
    GRPCAMERA* known = camera ? held.Camera(name.Get()) : held.Light(name.Get());
    if (known)
    {
      if (camera)
        modelCameras.emplace(id, known);
      else
        modelLights.emplace(id, static_cast<GRPLIGHT*>(known));
      return;
    }
    if (camera)
    {
      std::unique_ptr<GRPCAMERA> made(new GRPCAMERA());
      made->SetUpVector(upVector[0], upVector[1], upVector[2]);
      List(modelCameras, id, std::move(made));
    }
    else
      List(modelLights, id, std::unique_ptr<GRPLIGHT>(new GRPLIGHT()));
  }
  else if (kind == FBXKIND_BONE)
  {
    // The target owns the bone once it holds it.
    std::unique_ptr<GRPSKIN::LIMB> bone(new GRPSKIN::LIMB());
    // Hold comes before release: if adding the bone throws, the unique_ptr still frees it.
    Hold(bone.get());
    bones.emplace(id, bone.release());
  }
  else
  {
    // Mesh models and the remaining kinds go to separate maps, matching the cases in NodeOf. A
    // root is entered twice, in otherNodes so that NodeOf finds it and in rootNodes as well.
    GRPNODE* node = held.Node(name.Get());
    bool known = node != nullptr;
    if (!node)
      node = target->CreateNode();
    (kind == FBXKIND_MESHMODEL ? meshNodes : otherNodes).emplace(id, node);
    if (kind == FBXKIND_ROOT)
      rootNodes.emplace(id, node);
    if (known)
      return;
  }
  ReadModelProperties(id, model);
}

// Brings the node to a known start (name, identity matrix, no rotation) and then applies whichever
// properties the block has. Returns false, with nothing changed, when NodeOf has no node for the
// id.
bool GRPFILE3DFBX::ReadModelProperties(uint64_t id, FBXNode* model)
{
  GRPNODE* node = NodeOf(id);
  if (!node)
    return false;
  node->SetName(model->data->text3.String());
  node->GetLocalMatrix()->SetIdentity();
  node->SetRotation(0, 0, 0);
  model->searchPosition = 0;
  // Files of every application place their models by translation, pre-,
  // local and post-rotation and scale.
  node->SetTransformMode(GRPNODE_TRANSFORMMODE_FBX);
  // Each row ties a property name to the setter for its value and to the setter for its flag. The
  // flag is raised only when the property is there, which keeps a missing value apart from one
  // given as zero.
  static const struct
  {
    const char* name;
    void (GRPNODE::*set)(float, float, float);
    void (GRPNODE::*mark)(bool);
  } geometric[] = {
      {"GeometricTranslation", &GRPNODE::SetGeometricTranslation, &GRPNODE::SetHasGeometricTranslation},
      {"GeometricRotation", &GRPNODE::SetGeometricRotation, &GRPNODE::SetHasGeometricRotation},
      {"GeometricScaling", &GRPNODE::SetGeometricScaling, &GRPNODE::SetHasGeometricScaling},
      {"PreRotation", &GRPNODE::SetPreRotation, &GRPNODE::SetHasPreRotation},
      {"PostRotation", &GRPNODE::SetPostRotation, &GRPNODE::SetHasPostRotation},
  };
  float v[3];
  for (const auto& entry : geometric)
    if (GetVector(model, entry.name, v))
    {
      (node->*entry.set)(v[0], v[1], v[2]);
      (node->*entry.mark)(true);
    }
  if (GetVector(model, "Lcl Translation", v))
    node->SetPosition(v[0], v[1], v[2]);
  if (GetVector(model, "Lcl Rotation", v))
    node->SetRotation(v[0], v[1], v[2]);
  if (GetVector(model, "Lcl Scaling", v))
    node->SetScale(v[0], v[1], v[2]);
  double number = 1.0;
  // A model without the property inherits as the FBX default, RrSs.
  node->SetInheritType(KFBXINHERIT::RRSS);
  // The number is compared as a double with the three known modes before the cast, so the cast is
  // exact. A value such as 1.5 or 7 matches none of them and the default set above stays.
  if (GetNumber(model, "InheritType", number) &&
      (number == KFBXINHERIT::RRSS || number == KFBXINHERIT::RSRS || number == KFBXINHERIT::RRS))
    node->SetInheritType((uint32_t)number);
  if (GetNumber(model, "RotationOrder", number))
    node->SetRotationOrder(rotationOrders.Read(number));
  // Active needs the property to be present and not zero. RotationSpaceForLimitOnly then cancels
  // it: with both at 1 Apply receives false, with only RotationActive at 1 it receives true.
  const bool active = GetNumber(model, "RotationActive", number) && number != 0.0;
  FBXROTATIONACTIVE::Apply(node, active && !(GetNumber(model, "RotationSpaceForLimitOnly", number) && number != 0.0));
  // A model without the property is visible; a present value is judged by IsShown.
  node->SetVisible(!GetNumber(model, "Visibility", number) || IsShown(number));
  // A missing property means the node inherits visibility. When it is present only exactly 1 does,
  // so 0 and 2 both switch it off.
  node->SetInheritsVisibility(!GetNumber(model, "Visibility Inheritance", number) || number == 1.0);
  ReadUserData(node, model);
  // Pivots are not set on the node here. Their names and values are passed to pivots, without the
  // model's id.
  for (const char* pivot : KFBXPIVOTS::NAMES)
    if (GetVector(model, pivot, v))
      pivots.Note(pivot, v);
  node->SetID((int64_t)id);
  // Comes after the geometric setters above, so that it works from this model's values rather than
  // earlier ones.
  node->UpdateGeometricTransform();
  return true;
}

// Copies a few custom properties into the node's user data as text. Each one is optional, and a
// missing one adds no entry.
void GRPFILE3DFBX::ReadUserData(GRPNODE* node, FBXNode* model)
{
  FBXNode* user = FindProperty(model, "UserValue");
  if (user && Holds(model, user, 1))
  {
    const FBXTEXT& value = user->data->value;
    std::string text = Narrow(value);
    // A value whose type is not a number type is stored whole as text, and the numeric user value
    // is set to 0.
    if (!KFBXTYPES::IsNumberType(Narrow(user->data->text1)))
    {
      node->GetUserData()->Add(u"UserValue", value.Get());
      node->SetUserValue(0.0);
    }
    else
    {
      size_t comma = text.find(',');
      // For number types the stored text is the part before the first comma: "12,abc" stores "12",
      // and the whole text goes to ParseNumber. Without a comma the stored text is empty and the
      // numeric value is not touched.
      node->GetUserData()->Add(u"UserValue", comma == std::string::npos ? u"" : Text(text.substr(0, comma)).Get());
      if (comma != std::string::npos)
        node->SetUserValue(ParseNumber(text));
    }
  }
  if (FBXNode* mask = FindProperty(model, "UserMask"))
    node->GetUserData()->Add(u"UserMask", mask->data->value.Get());
  // The property is accepted in two spellings, the capitalised one first. Either way it is stored
  // under "Font".
  FBXNode* font = FindProperty(model, "Font");
  if (!font)
    font = FindProperty(model, "font");
  if (font)
    node->GetUserData()->Add(u"Font", font->data->value.Get());
  if (FBXNode* align = FindProperty(model, "align"))
  {
    std::string text = Narrow(align->data->value);
    // With no comma, find returns npos and substr keeps the whole text. "left,3" is stored as
    // "left".
    node->GetUserData()->Add(u"Align", Text(text.substr(0, text.find(','))).Get());
  }
}

// Sorts the attribute into camera, light or skeleton. Cameras and lights are only recorded here;
// their engine objects are made later, on request, by AttributeCamera and AttributeLight. A
// skeleton gets its limb at once.
void GRPFILE3DFBX::ReadNodeAttribute(uint64_t id, FBXNode* node)
{
  GRPSTRING kind = node->data->text2.String();
  FBXNode* flags = FindChild("TypeFlags", node);
  // A FindChild result equal to the block that was searched counts as not found, just like null.
  // The same double test follows the other FindChild calls, and dropping half of it would have the
  // parent read as its own child.
  if (flags && flags != node)
  {
    std::vector<std::string_view> fields;
    std::string text = Narrow(flags->data->value);
    fields = Split(text);
    // The first field of TypeFlags replaces the kind taken from text2 whenever that child is
    // there.
    kind = Text(Field(fields, 0));
  }
  if (kind == "Camera")
    return ReadCameraAttribute(id, node);
  if (kind == "Light")
    return ReadLightAttribute(id, node);
  if (kind == "Skeleton")
  {
    node->searchPosition = 0;
    std::unique_ptr<GRPSKIN::LIMB> bone(new GRPSKIN::LIMB());
    double size = 0;
    if (GetNumber(node, "Size", size))
      bone->SetSize((float)size);
    List(attributeBones, id, std::move(bone));
    return SetKind(id, FBXKIND_SKELETON);
  }
  if (node->data->text3 == "Null")
    SetKind(id, FBXKIND_NULLATTRIBUTE);
}

// Only notes what the block says, one presence flag beside each value, so that AttributeCamera can
// tell a missing property from one that is zero and leave the camera's own default alone.
void GRPFILE3DFBX::ReadCameraAttribute(uint64_t id, FBXNode* node)
{
  node->searchPosition = 0;
  // An id given twice keeps its first attribute.
  auto made = cameraReads.emplace(id, CAMERAREAD());
  if (!made.second)
    return;
  SetKind(id, FBXKIND_CAMERAATTRIBUTE);
  CAMERAREAD& read = made.first->second;
  read.position = GetVector(node, "Position", read.positionAt);
  read.aspectWidth = GetNumber(node, "AspectWidth", read.aspectWidthIs);
  read.aspectHeight = GetNumber(node, "AspectHeight", read.aspectHeightIs);
  read.fieldOfView = GetNumber(node, "FieldOfView", read.fieldOfViewIs);
  // LookAt is asked for only when InterestPosition is missing, because the second call is skipped
  // once the first succeeds. Both fill the same target.
  read.target = GetVector(node, "InterestPosition", read.targetAt) || GetVector(node, "LookAt", read.targetAt);
  read.focalLength = GetNumber(node, "FocalLength", read.focalLengthIs);
  read.up = GetVector(node, "Up", read.upTo);
}

// Builds a new camera from the recorded values on every call, and the caller owns it. The record
// itself is not changed, so one attribute can serve several callers. Returns null when no camera
// attribute was read for the id.
std::unique_ptr<GRPCAMERA> GRPFILE3DFBX::AttributeCamera(uint64_t id) const
{
  auto found = cameraReads.find(id);
  if (found == cameraReads.end())
    return nullptr;
  const CAMERAREAD& read = found->second;
  std::unique_ptr<GRPCAMERA> camera(new GRPCAMERA());
  camera->SetName(GRPSTRING(u"Camera Attribute"));
  camera->SetID((int64_t)id);
  const float* v = read.positionAt;
  if (read.position)
  {
    camera->SetAttributePosition(v[0], v[1], v[2]);
    camera->SetPosition(v[0], v[1], v[2]);
  }
  if (read.aspectWidth)
    camera->SetAspectWidth((float)read.aspectWidthIs);
  if (read.aspectHeight)
    camera->SetAspectHeight((float)read.aspectHeightIs);
  if (read.fieldOfView)
    camera->SetFieldOfView((float)read.fieldOfViewIs);
  if (read.target)
  {
    camera->SetTargetPosition(read.targetAt[0], read.targetAt[1], read.targetAt[2]);
    camera->SetTargetMode(0);
  }
  if (read.focalLength)
    camera->SetFocalLength((float)read.focalLengthIs, true);
  if (read.up)
    camera->SetUpVectorFrom(GRPVECTOR(read.upTo[0], read.upTo[1], read.upTo[2]));
  return camera;
}

void GRPFILE3DFBX::ReadLightAttribute(uint64_t id, FBXNode* node)
{
  node->searchPosition = 0;
  // An id given twice keeps its first attribute.
  auto made = lightReads.emplace(id, LIGHTREAD());
  if (!made.second)
    return;
  SetKind(id, FBXKIND_LIGHTATTRIBUTE);
  LIGHTREAD& read = made.first->second;
  FBXNode* properties = FindChild("Properties70", node);
  // Without a property block the record stays at its defaults with properties false. The id still
  // has its kind and record, so AttributeLight makes a light for it and ApplyLightRead leaves that
  // light as constructed.
  if (!properties || properties == node)
    return;
  read.properties = true;
  float v[3];
  if ((read.colored = GetVector(node, "Color", v)))
    read.color = Color(v);
  int64_t decay = 0;
  // Zero stays 0, and the other values become single bits: 1 gives 4, 2 gives 8, 3 gives 16. The
  // zero case is split off because it would shift by -1.
  if ((read.decayed = GetWhole(node, "DecayType", DECAY_TYPE, decay)))
    read.decay = decay ? 4 << (decay - 1) : 0;
  double number = 0;
  double multiplier = 1.0;
  // The 3ds Max multiplier is looked up only when Intensity is missing; otherwise the multiplier
  // stays 1, so the two never both come from the file.
  if (GetNumber(node, "Intensity", number))
    read.intensity = (float)number;
  else
    GetNumber(node, "3dsMax|ParamBlock_0|Multiplier", multiplier);
  read.multiplier = (float)multiplier;
  // A factor of 0 or not finite counts as 1.
  float unit = std::isfinite(unitScaleFactor) && unitScaleFactor != 0 ? unitScaleFactor : 1.0f;
  float original =
      std::isfinite(originalUnitScaleFactor) && originalUnitScaleFactor != 0 ? originalUnitScaleFactor : 1.0f;
  // An original factor of 10 with a current factor of 4 gives 2.5. With a current factor of 0 the
  // divisor is 1 and the result is 10, so this never divides by zero.
  read.unitScale = original / unit;
  ReadLightType(read, node);
}

// Records the type and whatever that type needs. Type 1 gets an up node and an aim node, type 2
// its two angles and an up node; the other accepted types need nothing more. The nodes are created
// in the target now, while reading, and stay unattached until ApplyLightRead ties them to the
// light.
void GRPFILE3DFBX::ReadLightType(LIGHTREAD& read, FBXNode* node)
{
  int64_t type = 0;
  // Types past the three known ones (or no number at all) are left out.
  if (!(read.typed = GetWhole(node, "LightType", LIGHT_TYPE, type)))
    return;
  read.type = (int32_t)type;
  if (type == 1)
  {
    // Makes the unit vector of the up axis: upAxis 1 gives (0, 1, 0).
    for (int k = 0; k < 3; k++)
      read.up[k] = upAxis == k ? 1.0f : 0.0f;
    read.upNode = target->CreateNode();
    read.upNode->SetPosition(read.up[0], read.up[1], read.up[2]);
    read.aim = target->CreateNode();
    double distance = 100.0;
    GetNumber(node, "3dsMax|ParamBlock_0|Target Distance", distance);
    // The aim node lies on the negative z axis. With no target distance in the file it is at (0,
    // 0, -100).
    read.aim->SetPosition(0, 0, (float)-distance);
  }
  else if (type == 2)
  {
    double number = 0;
    if ((read.inner = GetNumber(node, "InnerAngle", number)))
      read.innerAngle = (float)number;
    if ((read.outer = GetNumber(node, "OuterAngle", number)))
      read.outerAngle = (float)number;
    read.upNode = target->CreateNode();
    read.upNode->SetPosition(0, 1, 0);
  }
}

// Makes the light on the first request and returns the listed one on later requests. The result
// can be null: for an id that is no light attribute, after a failed Make, or once
// LinkedLightAttribute has deleted the light. Callers must be ready for that.
GRPLIGHT* GRPFILE3DFBX::AttributeLight(uint64_t id)
{
  auto read = lightReads.find(id);
  if (read == lightReads.end() || read->second.made)
  {
    auto listed = attributeLights.find(id);
    return listed == attributeLights.end() ? nullptr : listed->second;
  }
  // One pass over objectLinks counts the outgoing links of all the light records together, and the
  // flag keeps it from being repeated. A light attribute read after that pass would keep a count
  // of 0, so the first request must come after the objects are read.
  if (!lightLinksCounted)
  {
    for (const LINK& link : objectLinks)
    {
      auto linked = lightReads.find(link.from);
      if (linked != lightReads.end())
        linked->second.links++;
    }
    lightLinksCounted = true;
  }
  // Set before Make, so a light that could not be made is not tried again; later calls go straight
  // to the list.
  read->second.made = true;
  GRPLIGHT* light = Make(attributeLights, id, GRPSTRING(u"Light Attribute"), FBXKIND_LIGHTATTRIBUTE);
  if (light)
    ApplyLightRead(light, read->second);
  return light;
}

// Copies the record onto a fresh light. Values the file did not give are skipped by their flags,
// while intensity, multiplier and unit scale are set whenever there was a property block.
void GRPFILE3DFBX::ApplyLightRead(GRPLIGHT* light, const LIGHTREAD& read)
{
  if (!read.properties)
    return;
  if (read.colored)
    light->SetDiffuseColor(read.color);
  if (read.decayed)
    light->SetDecayType(read.decay);
  // Must follow SetDecayType, since the decay type is read back from the light here. Exporter 2
  // chooses the attenuation by it, exporter 1 sets zeros, and any other value leaves the light's
  // own attenuation.
  if (exporter == 2)
  {
    if (light->GetDecayType())
      light->SetAttenuation(1.0f, 0.3f, 0.1f, 0.1f);
    else
      light->SetAttenuation(0, 0, 0, 0);
  }
  else if (exporter == 1)
    light->SetAttenuation(0, 0, 0, 0);
  light->SetIntensity(read.intensity);
  light->SetMultiplier(read.multiplier);
  light->SetUnitScaleFactor(read.unitScale);
  if (!read.typed)
    return;
  light->SetType(read.type);
  if (read.type == 1)
  {
    // The nodes exist whenever the type is 1 or 2, because ReadLightType created them along with
    // the type. Attaching them also matters to LinkedLightAttribute, which keeps a light that
    // still has one of them attached.
    read.upNode->AttachTo(light);
    light->SetUpNode(read.upNode);
    light->SetUpVector(read.up[0], read.up[1], read.up[2]);
    read.aim->AttachTo(light);
    light->SetTarget(read.aim);
  }
  else if (read.type == 2)
  {
    if (read.inner)
      light->SetInnerAngle(read.innerAngle);
    if (read.outer)
      light->SetOuterAngle(read.outerAngle);
    read.upNode->AttachTo(light);
    light->SetUpNode(read.upNode);
  }
}

// Call it once for each link of the attribute that has been dealt with. It counts the links down
// and deletes the light after the last one, unless the light is still in use.
void GRPFILE3DFBX::LinkedLightAttribute(uint64_t id)
{
  auto read = lightReads.find(id);
  // The tests run left to right and the decrement comes last. With two links the first call leaves
  // 1 and returns, the second reaches 0 and goes on. Testing links for zero beforehand keeps a
  // surplus call from taking the counter below zero.
  if (read == lightReads.end() || !read->second.made || !read->second.links || --read->second.links)
    return;
  auto listed = attributeLights.find(id);
  GRPLIGHT* light = listed == attributeLights.end() ? nullptr : listed->second;
  if (!light)
    return;
  // An up or target node that is still attached to this light would be left pointing at a deleted
  // parent, so the light then stays alive.
  for (GRPNODE* node : {light->GetUpNode(), light->GetTarget()})
    if (node && node->GetAttachedTo() == light)
      return;
  // The entry is set to null rather than left alone, because the record stays marked as made and
  // AttributeLight answers later requests from this list.
  listed->second = nullptr;
  delete light;
}

// ---------------------------------------------------------------------------
// Materials and textures

void GRPFILE3DFBX::ReadMaterial(FBXNode* block, uint64_t id)
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  const FBXTEXT& name = block->data->text3;
  GRPMATERIAL* material = library->FindMaterial(name.Get());
  if (material)
  {
    // Known by name: the library's material, its properties not read again.
    materials[id] = material;
    return SetKind(id, FBXKIND_MATERIAL);
  }
  // Held here until the library lists it (memory refused included).
  std::unique_ptr<GRPMATERIAL> made(new GRPMATERIAL());
  made->SetName(name.String());
  bool listed = false;
  try
  {
    // The library gets the bare pointer while the unique_ptr still owns the material. Ownership is
    // given up only after the call reports success, or in the handler below when the library
    // already lists it; otherwise the material would be freed twice or lost.
    listed = library->AddMaterial(made.get());
  }
  catch (const std::bad_alloc&)
  {
    // Refused once the library listed it: the library's.
    if (library->GetMaterials()->objects.Find(made.get()) >= 0)
      made.release();
    throw;
  }
  // Refused memory fails the load whole, as everything it could not make.
  if (!listed)
    return lacking.Note("the material \"" + name.ConvertToStdString() + "\"");
  material = made.release();
  // Only a material made by this load is noted here. One found by name has returned further up and
  // never reaches undo.
  undo.Made(material);
  materials[id] = material;
  SetKind(id, FBXKIND_MATERIAL);
  if (FBXNode* shading = FindProperty(block, "ShadingModel"))
    material->SetShadingModel(Unquoted(shading->data->value.Get()).Get());
  GRPMATERIALATTRIBUTES* attributes = material->GetAttributes();
  float v[3];
  if (GetVector(block, "AmbientColor", v))
    attributes->SetAmbientColor(Color(v));
  if (GetVector(block, "DiffuseColor", v))
    attributes->SetDiffuseColor(Color(v));
  if (GetVector(block, "EmissiveColor", v))
    attributes->SetEmissiveColor(Color(v));
  if (GetVector(block, "SpecularColor", v))
    attributes->SetSpecularColor(Color(v));
  double number = 0;
  if (GetNumber(block, "SpecularFactor", number))
    attributes->SetSpecularFactor((float)number);
  if (GetNumber(block, "ShininessExponent", number))
    attributes->SetShininess((float)number);
  // Writes the same attribute as EmissiveColor above. When a block has both, this later one wins.
  if (GetVector(block, "Emissive", v))
    attributes->SetEmissiveColor(Color(v));
  if (GetNumber(block, "Opacity", number))
    attributes->SetOpacity((float)number);
  if (GetNumber(block, "BumpFactor", number))
    attributes->SetBumpFactor((float)number);
  // Unlike the other factors, this one is set even when the property is missing, to 1.
  attributes->SetDiffuseFactor(GetNumber(block, "DiffuseFactor", number) ? (float)number : 1.0f);
  attributes->SetChanged();
  attributes->Update();
}

namespace
{
// The text with '\' as '/'.
GRPSTRING Slashed(const GRPSTRING& text)
{
  std::u16string result(text.Get() ? text.Get() : u"");
  for (char16_t& c : result)
    if (c == u'\\')
      c = u'/';
  return GRPSTRING(result.c_str());
}

// The text after the last '/' (all of it when there is none).
GRPSTRING BaseName(const GRPSTRING& text)
{
  // Only '/' separates here, so callers pass text that has been through Slashed: "a\b.png" becomes
  // "a/b.png" and then "b.png". Text ending in '/' gives an empty name, and null counts as empty.
  const char16_t* base = text.Get() ? text.Get() : u"";
  for (const char16_t* c = base; *c; c++)
    if (*c == u'/')
      base = c + 1;
  return GRPSTRING(base);
}

// A file object refused is refused memory, not a missing file: the load
// fails (std::bad_alloc).
bool FileExists(const GRPSTRING& path)
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  std::unique_ptr<GRPFILE> file(factory ? factory->CreateFile() : nullptr);
  if (factory && !file)
    throw std::bad_alloc();
  // An empty path, or no graphics factory at all, answers false without asking the file object.
  return file && path.GetSize() && file->Exists(path.Get());
}
} // namespace

// Takes the texture from layer 0 of the library material with this name. When there is no such
// material or layer the id is not entered, and both texture readers tell success from failure by
// looking for that entry.
void GRPFILE3DFBX::HoldTexture(uint64_t id, const GRPSTRING& name)
{
  GRPMATERIAL* material = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(name.Get());
  GRPTEXTURE* texture = material ? material->GetLayer(0) : nullptr;
  if (texture)
    textures[id] = texture;
  // The record of the bound texture belongs to the drawing thread.
  if (GRPGL::IsContextThreadNow())
    GRPMATERIAL::SetCurrentBinding(nullptr);
}

bool GRPFILE3DFBX::ReadTexture(FBXNode* texture, uint64_t id)
{
  FBXNode* file = FindChild("FileName", texture);
  if (!file || file == texture)
    return false;
  GRPSTRING value = Slashed(Unquoted(file->data->value.Get()));
  GRPSTRING base = BaseName(value);
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  GRPSTRING folder = Slashed(*library->GetPath());
  // An empty file name means the texture may be a cube map, whose six files are in 3ds Max
  // properties instead.
  if (!value.GetSize())
    return ReadCubeTexture(texture, id, folder);
  GRPSTRING inFolder(folder);
  inFolder.Add(base);
  // Looks in the library's folder, then at the path as the file gives it, then at the bare file
  // name. This only decides whether the file is there; the material itself is created and found by
  // its base name.
  if (!FileExists(inFolder) && !FileExists(value) && !FileExists(base))
  {
    Skip("texture", value, "the file is in none of the three places");
    return false;
  }
  // The library fails a file that is there only for want of memory.
  if (!library->FindMaterial(base.Get()) && !library->CreateMaterialFromFile(base.Get(), base.Get()))
  {
    lacking.Note("the texture \"" + value.ConvertToStdString() + "\"");
    return false;
  }
  HoldTexture(id, base);
  return textures.count(id) != 0;
}

// Collects up to six face files and has the library build one cube material from them. It takes
// the name of the first face found, and without a usable name the method returns false.
bool GRPFILE3DFBX::ReadCubeTexture(FBXNode* texture, uint64_t id, const GRPSTRING& folder)
{
  // 3ds Max cube faces, in the order the library takes them.
  static const int order[6] = {2, 3, 1, 0, 5, 4};
  std::string files[6];
  GRPSTRING name;
  bool any = false;
  for (int k = 0; k < 6; k++)
  {
    char key[64];
    // The order table turns the library's position into the file's numbering: position 0 asks for
    // bitmapName[2], position 5 for bitmapName[4].
    snprintf(key, sizeof key, "3dsMax|parameters|bitmapName|bitmapName[%d]", order[k]);
    FBXNode* face = FindProperty(texture, key);
    if (!face)
      continue;
    GRPSTRING value = Slashed(Unquoted(face->data->value.Get()));
    GRPSTRING path(folder);
    path.Add(u"/");
    path.Add(BaseName(value));
    files[k] = Narrow(path);
    if (!any)
      name = BaseName(value);
    any = true;
  }
  if (!any || !name.GetSize())
    return false;
  // The pointers borrow from files, which must stay unchanged until the library call is done. A
  // missing face is passed as an empty string, not as null.
  const char* list[6];
  for (int k = 0; k < 6; k++)
    list[k] = files[k].c_str();
  if (!GRPMATERIALLIBRARY::GetInstance()->CreateCubeMaterial(list, name.Get()))
  {
    Skip("cube texture", name, "the library could not load it");
    return false;
  }
  HoldTexture(id, name);
  return textures.count(id) != 0;
}

// ---------------------------------------------------------------------------
// Geometry and morph shapes

namespace
{
// One layer element of a geometry ("LayerElementNormal", "LayerElementUV"):
// where its values sit and how a corner finds its entry.
struct FBXLAYER
{
  // Both pointers borrow from the parsed nodes and own nothing. A null values pointer means the
  // geometry lacks this layer, and Get must not be called then; a null index means entries are
  // used directly.
  const std::vector<double>* values = nullptr;
  const std::vector<int64_t>* index = nullptr;
  bool byVertex = false;
  bool byPolygon = false;
  bool allSame = false;
  int stride = 3;

  // The corner's values, or false when the file names no entry for it.
  bool Get(size_t corner, int64_t vertex, size_t triangle, float* out) const
  {
    // The mapping picks the entry. For the second corner of triangle 2, allSame gives 0, byVertex
    // that corner's vertex, byPolygon 2, and the default 7, which is 2 * 3 + 1.
    int64_t entry = allSame ? 0 : byVertex ? vertex : byPolygon ? (int64_t)triangle : (int64_t)corner;
    if (index)
    {
      if (entry < 0 || (size_t)entry >= index->size())
        return false;
      entry = (*index)[(size_t)entry];
    }
    // Twelve values at stride 3 hold entries 0 to 3, so entry 4 is refused. A trailing incomplete
    // entry is cut off by the division.
    if (entry < 0 || (size_t)entry >= values->size() / (size_t)stride)
      return false;
    for (int k = 0; k < stride; k++)
      out[k] = (float)(*values)[(size_t)entry * (size_t)stride + (size_t)k];
    return true;
  }
};

// Finds the layer's arrays inside its element, or directly under the geometry when the element
// lacks them. A layer that is missing or fails HoldsArray comes back with values null, which
// ReadGeometry takes as absent.
FBXLAYER ReadLayer(GRPFILE3DFBX& reader, FBXNode* geometry, std::string_view block, std::string_view values,
                   std::string_view index, int stride)
{
  FBXLAYER layer;
  FBXNode* element = reader.FindChild(block, geometry);
  if (!element || element == geometry)
    return layer;
  FBXNode* data = reader.FindChild(values, element);
  if (!data || data == element)
    data = reader.FindChild(values, geometry);
  if (!data || data == element || data == geometry || !reader.HoldsArray(geometry, data))
    return layer;
  FBXNode* mapping = reader.FindChild("MappingInformationType", element);
  FBXNode* reference = reader.FindChild("ReferenceInformationType", element);
  GRPSTRING map = mapping && mapping != element ? Unquoted(mapping->data->value.Get()) : GRPSTRING("ByPolygonVertex");
  GRPSTRING ref = reference && reference != element ? Unquoted(reference->data->value.Get()) : GRPSTRING("Direct");
  layer.values = &data->data->Numbers();
  layer.stride = stride;
  layer.byVertex = map == "ByVertice" || map == "ByVertex" || map == "ByControlPoint";
  layer.byPolygon = map == "ByPolygon";
  layer.allSame = map == "AllSame";
  if (ref == "IndexToDirect" || ref == "Index")
  {
    FBXNode* indices = reader.FindChild(index, element);
    if (!indices || indices == element)
      indices = reader.FindChild(index, geometry);
    // Without its index array no corner has an entry.
    static const std::vector<int64_t> none;
    // The empty array is static because the layer keeps its address after this function returns.
    // With it every Get fails, so the triangles are dropped instead of being given values picked
    // directly.
    layer.index = indices && indices != element && indices != geometry ? &indices->data->Integers() : &none;
  }
  return layer;
}

// Cross product of the two edges leaving the first corner, scaled to length 1. The corners
// (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and swapping two corners flips the sign.
GRPVECTOR FaceNormal(const float (&position)[3][3])
{
  float e1[3], e2[3];
  for (int c = 0; c < 3; c++)
  {
    e1[c] = position[1][c] - position[0][c];
    e2[c] = position[2][c] - position[0][c];
  }
  GRPVECTOR n(e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]);
  float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // A triangle without area has length 0 and returns the zero vector, since dividing would give
  // values that are not numbers.
  return length > 0 ? GRPVECTOR(n.x / length, n.y / length, n.z / length) : n;
}
} // namespace

// Turns one geometry into an element with its own mesh. The name check comes first, then the
// triangles are gathered in blocks, and only after that are the element and mesh made, so a
// geometry that is refused early leaves nothing in the target. Only a true result makes ReadObject
// mark the id as geometry.
bool GRPFILE3DFBX::ReadGeometry(FBXNode* geometry, uint64_t id)
{
  // The element is named after the model that uses the geometry; a model
  // whose element the target held before this load, or that has one from
  // another geometry, is not read again.
  GRPSTRING name = geometry->data->key.String();
  bool given = false;
  // The links are taken over once, at the first geometry, and serve all the later ones.
  if (!geometryModels.IsTaken())
    geometryModels.Take(objectLinks);
  uint64_t to = 0;
  if (geometryModels.FirstTo(id, to))
  {
    auto model = objectNames.find(to);
    if (model != objectNames.end())
      name = model->second.String();
    given = ModelHasElement(to, id);
  }
  if (given || (name.GetSize() && held.Element(name.Get())))
    return false;
  FBXNode* vertices = FindChild("Vertices", geometry);
  if (!vertices || vertices == geometry)
  {
    Skip("geometry", geometry->data->text3.String(), "no \"Vertices\"");
    return false;
  }
  if (!HoldsArray(geometry, vertices))
    return false;
  FBXNode* polygons = FindChild("PolygonVertexIndex", geometry);
  const std::vector<double>& points = vertices->data->Numbers();
  static const std::vector<int64_t> noIndices;
  const std::vector<int64_t>& index = polygons && polygons != geometry ? polygons->data->Integers() : noIndices;
  FBXLAYER layers[4] = {ReadLayer(*this, geometry, "LayerElementNormal", "Normals", "NormalsIndex", 3),
                        ReadLayer(*this, geometry, "LayerElementUV", "UV", "UVIndex", 2),
                        ReadLayer(*this, geometry, "LayerElementBinormal", "Binormals", "BinormalsIndex", 3),
                        ReadLayer(*this, geometry, "LayerElementTangent", "Tangents", "TangentsIndex", 3)};
  size_t pointCount = points.size() / 3;
  // Faces and points in blocks the mesh takes over (three points per kind
  // the file has, normals and texture points always); the blocks keep the
  // faces in file order.
  GRPFACEBLOCKS blocks;
  int kinds = 3 + (layers[2].values ? 1 : 0) + (layers[3].values ? 1 : 0);
  // 36 indices are 12 triangles. With positions, normals, texture points and tangents, kinds is 4,
  // and the room needed is 12 * 3 * 4 = 144 points.
  blocks.Reserve(index.size() / 3, index.size() / 3 * 3 * (size_t)kinds);
  // Each face's records are written while it is at hand; without room for
  // them the mesh builds them from its faces.
  GRPMESHRECORDS records;
  bool writing = records.Reserve((int64_t)(index.size() / 3));
  size_t dropped = 0;
  const char* fault = nullptr;
  // triangle counts the file's polygons, dropped ones included, because layers mapped by polygon
  // look up their entry with it. Counting only the kept faces would shift every value after a
  // dropped one.
  for (size_t i = 0, triangle = 0; i < index.size(); triangle++)
  {
    // A triangle is two indices and a third written as -(index + 1).
    if (i + 2 >= index.size() || index[i] < 0 || index[i + 1] < 0 || index[i + 2] >= 0)
    {
      fault = "a polygon that is not a triangle";
      break;
    }
    // The indices 4, 7, -10 name the vertices 4, 7 and 9.
    int64_t v[3] = {index[i], index[i + 1], -index[i + 2] - 1};
    size_t corner = i;
    // Moves on before the checks below, so that dropping a triangle with continue cannot read the
    // same one again. The old position is kept in corner for the layer lookups.
    i += 3;
    // The values start at zero, which is what the texture points use when the file has no UV
    // layer.
    float position[3][3], values[4][3][3] = {};
    bool usable = true;
    // Stops at the first missing vertex or layer entry. One bad corner drops the whole triangle,
    // so the faces kept have real values in every layer the file has.
    for (int k = 0; k < 3 && usable; k++)
    {
      usable = v[k] >= 0 && (size_t)v[k] < pointCount;
      for (int c = 0; c < 3 && usable; c++)
        position[k][c] = (float)points[(size_t)v[k] * 3 + (size_t)c];
      for (int l = 0; l < 4 && usable; l++)
        if (layers[l].values)
          usable = layers[l].Get(corner + (size_t)k, v[k], triangle, values[l][k]);
    }
    if (!usable)
    {
      dropped++;
      continue;
    }
    // Serves as the face's own normal and also as the corner normal when the file has no normal
    // layer.
    GRPVECTOR n = FaceNormal(position);
    GRPPOINT* corners[3];
    for (int k = 0; k < 3; k++)
      corners[k] = blocks.NewPoint(position[k][0], position[k][1], position[k][2], (void*)(intptr_t)v[k]);
    GRPFACE* face = blocks.NewFace();
    if (!face)
    {
      fault = "no memory for its faces";
      break;
    }
    // The face only points at its corners and does not own them. The points live in blocks, which
    // is why the blocks have to be handed to the mesh that lists the faces.
    face->BorrowCorners(corners[0], corners[1], corners[2]);
    for (int k = 0; k < 3; k++)
    {
      const float* normal = layers[0].values ? values[0][k] : nullptr;
      face->SetCornerIndex(k, (int32_t)v[k]);
      face->BorrowPoint(GRPFACE_KIND_TEXCOORD, k, blocks.NewPoint(values[1][k][0], values[1][k][1], 0));
      face->BorrowPoint(GRPFACE_KIND_NORMAL, k,
                        normal ? blocks.NewPoint(normal[0], normal[1], normal[2]) : blocks.NewPoint(n.x, n.y, n.z));
      // Binormals and tangents only when the file has them (no zero points).
      if (layers[2].values)
        face->BorrowPoint(GRPFACE_KIND_BINORMAL, k, blocks.NewPoint(values[2][k][0], values[2][k][1], values[2][k][2]));
      if (layers[3].values)
        face->BorrowPoint(GRPFACE_KIND_TANGENT, k, blocks.NewPoint(values[3][k][0], values[3][k][1], values[3][k][2]));
    }
    face->SetNormal(n);
    if (writing)
      records.Write(face);
  }
  std::string text = Narrow(geometry->data->text3);
  // A fault gives up the whole geometry, whereas dropped triangles only thin it out and are logged
  // with their number.
  if (fault)
  {
    KLOGSINK::Log("GRPFILE3DFBX::Load", 3, "geometry \"%s\" skipped: %s", text.c_str(), fault);
    return false;
  }
  if (dropped)
    KLOGSINK::Log("GRPFILE3DFBX::Load", 3, "geometry \"%s\": %zu triangles naming missing entries dropped",
                  text.c_str(), dropped);
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  // Each held here until its owner takes it (memory refused included).
  std::unique_ptr<GRPELEMENT> made(factory ? factory->CreateElement() : nullptr);
  std::unique_ptr<GRPMESH> mesh(made ? factory->CreateMesh() : nullptr);
  if (!mesh)
  {
    lacking.Note("the element of geometry \"" + text + "\"");
    return false;
  }
  // The mesh owns the faces' blocks before it lists them.
  KVECTOR<GRPFACE*>* list = mesh->GetFaces();
  mesh->GetFaceBlocks()->Take(blocks);
  list->Resize(list->size + (uint32_t)mesh->GetFaceBlocks()->GetFaceCount());
  mesh->GetFaceBlocks()->AppendFaces(*list);
  mesh->SetName(geometry->data->text3.String());
  // The records written match the list when it held no other faces.
  if (!writing || list->size != (uint32_t)records.GetFaceCount() || !records.Give(*mesh))
  {
    // The slower way, taken when the records could not be used. A failure counts only if there are
    // faces, since an empty mesh has nothing to build; it is noted in lacking and the element is
    // still finished.
    if (!mesh->BuildVertexArrays() && list->size)
      lacking.Note("the records of geometry \"" + text + "\"");
  }
  made->SetMesh(mesh.release());
  made->SetMeshShared(false);
  made->SetName(name);
  float color[3];
  FBXNode* colour = FindChild("Color", geometry);
  if (colour && colour != geometry && Holds(geometry, colour, 3))
  {
    std::vector<std::string_view> fields;
    std::string value = Narrow(colour->data->value);
    fields = Split(value);
    for (size_t k = 0; k < 3; k++)
      color[k] = (float)ParseNumber(Field(fields, k));
    made->SetColor(Color(color));
  }
  // The element is released only after the target has accepted it, so an exception while adding
  // still frees it together with its mesh.
  target->AddElement(made.get());
  GRPELEMENT* element = made.release();
  elements[id] = element;
  geometryModels.NoteElement(id);
  ReadGeometryShapes(geometry, id, element);
  return true;
}

// Reads the shapes written inside the geometry block itself; separate Shape objects go through
// ReadShape. The deformer is made with the first shape that can be read, so a geometry without any
// gets none.
void GRPFILE3DFBX::ReadGeometryShapes(FBXNode* geometry, uint64_t id, GRPELEMENT* element)
{
  // Each at the weight of the geometry's property of its name.
  GRPDEFORMER* morph = nullptr;
  for (FBXNode* block : geometry->children)
  {
    if (!block->data || block->data->key != "Shape")
      continue;
    // At the channel limit the remaining shapes are left unread, and those already added stay.
    if (morph && morph->GetSubDeformers()->values.size >= GRPDEFORMER_MAX_CHANNELS)
      break;
    std::unique_ptr<GRPSUBDEFORMER::SHAPE> shape = ReadOffsets(block, block->data->value.String());
    if (!shape)
      continue;
    // Each held here until its owner takes it (memory refused included).
    if (!morph)
    {
      std::unique_ptr<GRPDEFORMER> made(new GRPDEFORMER());
      made->SetName(geometry->data->text3.String());
      made->SetElement(element);
      element->SetMorphDeformer(made.get());
      morph = made.release();
      geometryShapes[id] = morph;
    }
    std::unique_ptr<GRPSUBDEFORMER> channel(new GRPSUBDEFORMER());
    channel->SetName(block->data->value.String());
    // Numbers run from 1 in the order of adding, so this must be read before AddSubDeformer
    // enlarges the list. A shape that could not be read uses up no number.
    channel->SetID(morph->GetSubDeformers()->values.size + 1);
    channel->SetShape(shape.release()); // the channel's, refused or not
    FBXNode* weight = FindProperty(geometry, Narrow(block->data->value));
    if (weight && Holds(geometry, weight, 1))
      channel->SetWeight((float)ParseNumber(Narrow(weight->data->value)));
    morph->AddSubDeformer(channel.get());
    channel.release();
  }
}

bool GRPFILE3DFBX::ReadShape(FBXNode* geometry, uint64_t id)
{
  std::unique_ptr<GRPSUBDEFORMER::SHAPE> shape = ReadOffsets(geometry, geometry->data->text3.String());
  return shape && List(shapes, id, std::move(shape));
}

// Shared by the shapes inside a geometry and the standalone ones. Returns null when an array is
// missing or refused; otherwise the caller owns the shape.
std::unique_ptr<GRPSUBDEFORMER::SHAPE> GRPFILE3DFBX::ReadOffsets(FBXNode* block, const GRPSTRING& name)
{
  FBXNode* indexes = FindChild("Indexes", block);
  FBXNode* vertices = FindChild("Vertices", block);
  if (!indexes || indexes == block || !vertices || vertices == block)
  {
    Skip("shape", name, "no \"Indexes\" or no \"Vertices\"");
    return nullptr;
  }
  if (!HoldsArray(block, vertices))
    return nullptr;
  std::unique_ptr<GRPSUBDEFORMER::SHAPE> shape(new GRPSUBDEFORMER::SHAPE());
  const std::vector<int64_t>& indices = indexes->data->Integers();
  shape->indices.Resize((uint32_t)indices.size());
  for (int64_t index : indices)
    shape->indices.Add(index);
  // A shape that moves no points is still a valid shape, returned without vertices, and callers
  // must not take it for a failure.
  if (indices.empty())
    return shape;
  const std::vector<double>& points = vertices->data->Numbers();
  shape->vertices.Resize((uint32_t)(points.size() / 3));
  // Takes whole triples only: seven numbers give two vertices and the last number is ignored.
  for (size_t k = 0; k + 2 < points.size(); k += 3)
    shape->vertices.Add(new GRPVERTEX((float)points[k], (float)points[k + 1], (float)points[k + 2]));
  FBXNode* normals = FindChild("Normals", block);
  if (normals && normals != block && HoldsArray(block, normals))
  {
    const std::vector<double>& values = normals->data->Numbers();
    // Stops at the shorter of the two lists. With three vertices and six normal values, the third
    // vertex keeps the normal it was constructed with.
    for (uint32_t v = 0; v < shape->vertices.size && (size_t)v * 3 + 2 < values.size(); v++)
      for (int c = 0; c < 3; c++)
        shape->vertices.data[v]->data[GRPMESH_VERTEX_NORMAL + c] = (float)values[(size_t)v * 3 + (size_t)c];
  }
  return shape;
}
