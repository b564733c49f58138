// Models, limbs, cameras, lights and global settings of the FBX model
// reader.
#include <cmath>
#include <memory>

#include "foundation/kfbxinherit.h"
#include "foundation/klogsink.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpskinlimb.h"
#include "graphics/grpcamera.h"
#include "graphics/grplight.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "import/fbxfields.h"
#include "import/fbxrotationactive.h"
#include "import/grpmodelfbx.h"

namespace
{
// Turns the model, camera, light and global-settings records of a parsed FBX document into nodes
// and settings of the target object. GetModel is the way in for nodes: it asks FindModel first,
// makes a node when there is none, and fills the new one through LinkModelProperties. ReadCamera
// and ReadLight then add attribute values to a camera or light they are given. All the property
// reading goes through ForEachProperty, which hands each line to a callback by name. The global
// settings have to be read before the lights, because a light's multiplier takes the target's unit
// factor.
GRPCOLOR ColorOf(const float (&v)[3])
{
  return GRPCOLOR(v[0], v[1], v[2], 1.0f);
}

// Zero, infinity and NaN become 1, so a missing or broken factor leaves sizes unchanged. Negative
// factors pass through.
float SaneFactor(double factor)
{
  return std::isfinite(factor) && factor != 0 ? (float)factor : 1.0f;
}

// The values 4, 5, 6 of a property line.
void ValuesFrom4(const FBXNODE* property, float (&out)[3])
{
  // Component k sits at value 4 + k, so x, y and z come from values 4, 5 and 6; value 0 is the
  // property's name.
  for (size_t k = 0; k < 3; k++)
    out[k] = (float)GRPMODELFBX::PropertyNumber(property, 4 + k);
}

// Every "P:" line of every "Properties70:" child of node, in order.
template <class READ> void ForEachProperty(GRPMODELFBX& reader, FBXNODE* node, READ read)
{
  // Parsing has to come before the walk over the children; a node that yields nothing has no
  // properties to report.
  if (!reader.ParseNode(node))
    return;
  for (FBXNODE* block : node->children)
  {
    if (block->name != "Properties70:")
      continue;
    // The block is parsed in its turn before its own children are walked.
    reader.ParseNode(block);
    for (FBXNODE* property : block->children)
      if (property->name == "P:" && reader.Holds(node, property))
        read(property->GetValue(0), property);
  }
}
} // namespace

// ---------------------------------------------------------------------------
// Models and limbs

GRPNODE* GRPMODELFBX::FindModel(FBXNODE* node, int32_t kind)
{
  // The lookup among held nodes runs once per id: its answer is kept in heldModels even when it is
  // null. On a null answer the node made under that id by an earlier GetModel call is returned, if
  // there is one. A held node thus takes precedence over a made one.
  if (!node)
    return nullptr;
  const int64_t id = GetId(node);
  GRPNODE* const* asked = heldModels.Find(id);
  GRPNODE* found = asked ? *asked : FindHeldModel(node, kind);
  if (!asked)
    heldModels.Insert(id, found);
  return found ? found : GetSceneNode(id);
}

// The match is by the object's name, not its id, and the kind decides which lookup is asked. Plain
// models and limbs share one.
GRPNODE* GRPMODELFBX::FindHeldModel(FBXNODE* node, int32_t kind)
{
  GRPSTRING name = FBXFIELDS::Text(node->GetValue(1));
  if (kind == FBX::CONNECTION_MODEL || kind == FBX::CONNECTION_LIMB)
    return held.Node(name.Get());
  if (kind == FBX::CONNECTION_CAMERAMODEL)
    return held.Camera(name.Get());
  if (kind == FBX::CONNECTION_LIGHTMODEL)
    return held.Light(name.Get());
  return nullptr;
}

bool GRPMODELFBX::IsModelKind(int32_t kind)
{
  return kind == FBX::CONNECTION_MODEL || kind == FBX::CONNECTION_LIMB || kind == FBX::CONNECTION_CAMERAMODEL ||
         kind == FBX::CONNECTION_LIGHTMODEL;
}

// A node that is found is returned as it is, with no properties read into it again. Null comes
// back for a null record, a kind that is not a model, or a node the target could not create.
GRPNODE* GRPMODELFBX::GetModel(FBXNODE* node, int32_t kind)
{
  if (!node || !IsModelKind(kind))
    return nullptr;
  if (GRPNODE* found = FindModel(node, kind))
    return found;
  GRPSTRING name = FBXFIELDS::Text(node->GetValue(1));
  int64_t id = GetId(node);
  GRPNODE* made = nullptr;
  switch (kind)
  {
  case FBX::CONNECTION_MODEL: made = target->CreateNode(); break;
  case FBX::CONNECTION_CAMERAMODEL: made = target->CreateCamera(); break;
  case FBX::CONNECTION_LIGHTMODEL: made = target->CreateLight(); break;
  // Just limbs reach this branch, since IsModelKind has turned away every kind but the four
  // models.
  default:
  {
    // The target's from the moment it is listed.
    std::unique_ptr<GRPSKIN::LIMB> limb(new GRPSKIN::LIMB());
    // The unique_ptr keeps the limb until AddNode has returned, so an exception there still frees
    // it; after that it is released and limbs keeps a plain pointer.
    target->AddNode(limb.get());
    made = limb.get();
    limbs[id] = limb.release();
  }
  }
  if (!made)
    return nullptr;
  made->SetTransformMode(GRPNODE_TRANSFORMMODE_FBX);
  made->SetID(id);
  made->SetName(name);
  // Properties are read once, when the node is made. Listing it in sceneNodes afterwards is what
  // lets the next call for this id find it.
  LinkModelProperties(made, node);
  *sceneNodes.Emplace(id, made).first = made;
  return made;
}

void GRPMODELFBX::LinkModelProperties(GRPNODE* node, FBXNODE* model)
{
  typedef void (GRPNODE::*SETTER)(float, float, float);
  typedef void (GRPNODE::*MARK)(bool);
  // Each row pairs a setter with the flag that says the value was present. Both pivots and the
  // rotation offset share one flag, while the scaling offset has its own.
  static const struct
  {
    const char* name;
    SETTER set;
    MARK mark;
  } marked[] = {
      {"GeometricTranslation", &GRPNODE::SetGeometricTranslation, &GRPNODE::SetHasGeometricTranslation},
      {"GeometricRotation", &GRPNODE::SetGeometricRotation, &GRPNODE::SetHasGeometricRotation},
      {"GeometricScaling", &GRPNODE::SetGeometricScaling, &GRPNODE::SetHasGeometricScaling},
      {"PreRotation", &GRPNODE::SetPreRotation, &GRPNODE::SetHasPreRotation},
      {"PostRotation", &GRPNODE::SetPostRotation, &GRPNODE::SetHasPostRotation},
      {"ScalingOffset", &GRPNODE::SetScalingOffset, &GRPNODE::SetHasScalingOffset},
      {"RotationOffset", &GRPNODE::SetRotationOffset, &GRPNODE::SetHasPivots},
      {"RotationPivot", &GRPNODE::SetRotationPivot, &GRPNODE::SetHasPivots},
      {"ScalingPivot", &GRPNODE::SetScalingPivot, &GRPNODE::SetHasPivots},
  };
  // These have no presence flag, and their numbers are counted from value 4 instead of being taken
  // through LastThree.
  static const struct
  {
    const char* name;
    SETTER set;
  } local[] = {{"Lcl Translation", &GRPNODE::SetPosition},
               {"Lcl Rotation", &GRPNODE::SetRotation},
               {"Lcl Scaling", &GRPNODE::SetScale}};
  bool user = false, fontBefore = false;
  // A "Font" written before the "UserValue" of its block.
  GRPSTRING font;
  // Both flags are gathered during the walk and judged after it, because the file may write them
  // in either order.
  bool rotationActive = false, limitOnly = false;
  // A model without the property inherits as the FBX default, RrSs.
  node->SetInheritType(KFBXINHERIT::RRSS);
  ForEachProperty(*this, model, [&](std::string_view name, FBXNODE* property) {
    float v[3];
    for (const auto& entry : marked)
      if (name == entry.name)
      {
        LastThree(property, v);
        (node->*entry.set)(v[0], v[1], v[2]);
        (node->*entry.mark)(true);
        // This leaves the callback for one property; the walk goes on with the next.
        return;
      }
    for (const auto& entry : local)
      if (name == entry.name)
      {
        ValuesFrom4(property, v);
        (node->*entry.set)(v[0], v[1], v[2]);
        return;
      }
    GRPSTRING value = FBXFIELDS::Text(property->GetValue(4));
    if (name == "InheritType")
    {
      double type = PropertyNumber(property, 4);
      // The comparison is made on the double, before the cast, so a NaN, a fraction or an unknown
      // number leaves the inherit type as it was.
      if (type == KFBXINHERIT::RRSS || type == KFBXINHERIT::RSRS || type == KFBXINHERIT::RRS)
        node->SetInheritType((uint32_t)type);
    }
    else if (name == "RotationOrder")
      node->SetRotationOrder(rotationOrders.Read(PropertyNumber(property, 4)));
    else if (name == "RotationActive")
      rotationActive = PropertyNumber(property, 4) != 0.0;
    else if (name == "RotationSpaceForLimitOnly")
      limitOnly = PropertyNumber(property, 4) != 0.0;
    else if (name == "Visibility")
      node->SetVisible(FBXFIELDS::IsShown(PropertyNumber(property, 4)));
    else if (name == "UserValue")
    {
      // The local flag opens the user properties further down for this model, while userValues
      // tells Finish that text elements are wanted.
      node->GetUserData()->Add(u"UserValue", value.Get());
      user = userValues = true;
    }
    else if (!user && name == "Font")
    {
      font = value;
      fontBefore = true;
    }
    else if (user && (name == "UserMask" || name == "Font"))
      node->GetUserData()->Add(FBXFIELDS::Text(name).Get(), value.Get());
    else if (user && name == "align")
      node->GetUserData()->Add(u"Align", value.Get());
    else if (user && name == "color")
    {
      ValuesFrom4(property, v);
      node->GetAttributes()->SetDiffuseColor(ColorOf(v));
    }
  });
  // With "Font" first and "UserValue" second, the font waits here until the model is known to have
  // user data; without a "UserValue" it is dropped.
  if (user && fontBefore)
    node->GetUserData()->Add(u"Font", font.Get());
  // An active rotation that is meant for limits alone counts as inactive: 1 and 1 pass false, 1
  // and 0 pass true.
  FBXROTATIONACTIVE::Apply(node, rotationActive && !limitOnly);
}

// ---------------------------------------------------------------------------
// Cameras and lights

namespace
{
// Filed on the first call: each camera or light is filled once.
bool WasFilled(KFLATMAP<const GRPNODE*, bool>& filled, const GRPNODE* node)
{
  // Emplace tests and marks in one step: the first call inserts the node and returns false, later
  // ones find it and return true.
  return !filled.Emplace(node, true).second;
}
} // namespace

GRPCAMERA* GRPMODELFBX::ReadCamera(FBXNODE* attribute, GRPCAMERA* camera)
{
  // The null tests stand before WasFilled so that a null is never filed as filled. A second
  // attribute linked to the same camera changes nothing.
  if (!camera || !attribute || WasFilled(filled, camera))
    return camera;
  ForEachProperty(*this, attribute, [camera](std::string_view name, FBXNODE* property) {
    float v[3];
    LastThree(property, v);
    float value = (float)PropertyNumber(property, 4);
    if (name == "Position")
      camera->SetPosition(v[0], v[1], v[2]);
    else if (name == "UpVector")
      camera->SetUpVector(v[0], v[1], v[2]);
    else if (name == "InterestPosition")
      camera->SetTargetPosition(v[0], v[1], v[2]);
    else if (name == "FieldOfView")
      camera->SetFieldOfView(value);
    else if (name == "FocalLength")
      camera->SetFocalLength(value, true);
    else if (name == "NearPlane")
      camera->SetNearPlane(value);
    else if (name == "FarPlane")
      camera->SetFarPlane(value);
  });
  return camera;
}

GRPLIGHT* GRPMODELFBX::ReadLight(FBXNODE* attribute, GRPLIGHT* light)
{
  if (!light || !attribute || WasFilled(filled, light))
    return light;
  // The decay type starts at 0, which is what a light without a "DecayType" line keeps.
  light->SetDecayType(0);
  float unit = SaneFactor(target->GetUnitScaleFactor());
  ForEachProperty(*this, attribute, [light, unit](std::string_view name, FBXNODE* property) {
    float value = (float)PropertyNumber(property, 4);
    int64_t decay = 0;
    // Decay 1 gives 4 and decay 2 gives 8. The test for a non-zero decay keeps the shift count
    // from becoming -1.
    if (name == "DecayType")
      light->SetDecayType(FBXFIELDS::ReadKnown(property->GetValue(4), FBXFIELDS::DECAY_TYPE, decay) && decay
                              ? 4 << (decay - 1)
                              : 0);
    else if (name == "Intensity")
    {
      // This branch and the 3ds Max multiplier both set intensity and multiplier, so the later
      // line in the file wins. With a unit of 2.54, a 3ds Max multiplier of 2 gives intensity 100
      // and multiplier 5.08.
      light->SetIntensity(value);
      light->SetMultiplier(unit);
    }
    else if (name == "3dsMax|ParamBlock_0|Multiplier")
    {
      light->SetIntensity(100.0f);
      light->SetMultiplier(unit * value);
    }
    else if (name == "3dsMax|ParamBlock_0|Color")
    {
      float v[3];
      LastThree(property, v);
      light->SetDiffuseColor(ColorOf(v));
    }
  });
  // Chosen after the walk, when the decay type is final wherever its line stood.
  if (light->GetDecayType())
    light->SetAttenuation(1.0f, 0.3f, 0.1f, 0.0f);
  else
    light->SetAttenuation(0, 0, 0, 0);
  return light;
}

// ---------------------------------------------------------------------------
// Global settings

bool GRPMODELFBX::ReadGlobalSettings()
{
  FBXNODE* settings = GetSection("GlobalSettings:");
  if (!settings)
    return false;
  GRPOBJECT* object = target;
  // The control may be null or of another type; the time settings are then skipped and the axes
  // and units are still read.
  auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(target->GetAnimationControl());
  double customRate = 0.0;
  ForEachProperty(*this, settings, [&](std::string_view name, FBXNODE* property) {
    double value = PropertyNumber(property, 4);
    // Whole-number settings of a value the format does not know are left out.
    int64_t whole = 0;
    // Writes the number into whole as it checks it, so a setter may use whole only behind a
    // successful call.
    auto known = [property, &whole](FBXFIELDS::RANGE range) {
      return FBXFIELDS::ReadKnown(property->GetValue(4), range, whole);
    };
    if (name == "UpAxis" && known(FBXFIELDS::UP_AXIS))
      object->SetUpAxis((int32_t)whole);
    else if (name == "OriginalUpAxis" && known(FBXFIELDS::ORIGINAL_UP_AXIS))
      object->SetOriginalUpAxis((int32_t)whole);
    else if (name == "UnitScaleFactor")
      object->SetUnitScaleFactor(SaneFactor(value));
    else if (name == "OriginalUnitScaleFactor")
      object->SetOriginalUnitScaleFactor(SaneFactor(value));
    else if (name == "TimeMode" && control && known(FBXFIELDS::TIME_MODE))
      control->SetTimeMode((int32_t)whole);
    else if (name == "TimeProtocol" && control && known(FBXFIELDS::TIME_PROTOCOL))
      control->SetTimeProtocol((int32_t)whole);
    else if (name == "CustomFrameRate")
      customRate = value;
  });
  // The rate is handed over after the walk, as 0 if no line gave one. A refused rate is logged
  // just when the time mode is 14, which also has to be known by then.
  if (control && !control->SetCustomFrameRate(customRate) && control->GetTimeMode() == 14)
    KLOGSINK::Log("GRPMODELFBX::Load", 3, "\"%ls\": custom frame rate %g is not used: 30 frames per second",
                  filePath.Get(), customRate);
  return true;
}
