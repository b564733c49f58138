// Objects, links, deformers, bind poses and animation of the FBX text
// reader, over small files written here.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <string>
#include <vector>

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationnode.h"
#include "geometry/grpanimationstack.h"
#include "geometry/grpdeformer.h"
#include "geometry/grpskin.h"
#include "geometry/grpskincluster.h"
#include "geometry/grpskinlimb.h"
#include "geometry/grpskinpose.h"
#include "geometry/grpsubdeformer.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grptexture.h"
#include "images/grpimagestb.h"
#include "import/grpfile3d.h"
#include "import/grpfile3dfbx.h"
#include "import/grploader.h"
#include "tests/import/fbxscenetext.h"
#include "tests/import/importfolder.h"
#include "tests/support/logcapture.h"

namespace
{
// Loads one text with chosen flags and animation id, and owns the object. Deleting the object and
// then the material library in the destructor keeps one load's materials from being found by name
// in the next.
struct LOADED
{
  GRPFILE3DFBX reader;
  GRPOBJECT* object = new GRPOBJECT();
  GRPOBJECT* result = nullptr;

  explicit LOADED(const std::string& text, int32_t flags = GRPIMPORTER_DEFAULT_LOADFLAGS, int32_t animation = 0)
  {
    // The object, flags and animation id are set first because LoadText does the whole load in one
    // call. The folder in the file name matters too: log lines show the full name, while an
    // animation stack is named after the last part.
    reader.SetObject(object);
    reader.SetLoadFlags(flags);
    reader.SetAnimationId(animation);
    result = reader.LoadText(text, u"folder/scene.fbx");
  }
  ~LOADED()
  {
    delete object;
    GRPMATERIALLIBRARY::DelInstance();
  }
  // Null when the object has no control or one of another class.
  GRPANIMATION::CONTROL* Control() { return dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl()); }
};

} // namespace

TEST(GRPFILE3DFBXSCENE, EveryObjectGetsItsKind)
{
  // The ids are chosen to equal the kind number each object should get, so the loop below can
  // compare an id with its kind directly. Ids 6 and 12 are left out of the file on purpose.
  std::string objects =
      Object("Model", 2, "Model::N", "Null") + Object("Model", 3, "Model::M", "Mesh") +
      Object("Model", 4, "Model::C", "Camera") + Object("Model", 5, "Model::L", "Light") +
      Object("NodeAttribute", 7, "NodeAttribute::", "Light", P("LightType", "enum", "0")) +
      Object("NodeAttribute", 8, "NodeAttribute::", "Camera") +
      Object("NodeAttribute", 9, "NodeAttribute::", "LimbNode", "", "\t\tTypeFlags: \"Skeleton\"\n") +
      Object("NodeAttribute", 10, "Null", "Null") + Triangle(11) + Object("Material", 13, "Material::K", "") +
      Object("AnimationLayer", 14, "AnimLayer::A", "") + Object("AnimationStack", 15, "AnimStack::A", "") +
      Object("AnimationCurveNode", 16, "AnimCurveNode::T", "") + Object("AnimationCurve", 17, "AnimCurve::", "") +
      Object("Video", 18, "Video::V", "Clip") + Object("Deformer", 19, "Deformer::B", "BlendShape") +
      Object("Deformer", 20, "Deformer::S", "Skin") + Object("Deformer", 21, "SubDeformer::C", "BlendShapeChannel") +
      Object("Deformer", 22, "SubDeformer::K", "Cluster") +
      Object("Geometry", 23, "Geometry::S", "Shape", "", Array("Indexes", "0") + Array("Vertices", "0,0,1")) +
      Object("Model", 24, "Model::B", "LimbNode") + Object("Pose", 25, "Pose::P", "BindPose") +
      Object("Model", 26, "Model::R", "Root") + Object("Model", 27, "Model::O", "Other") +
      Object("Deformer", 28, "Deformer::O", "Other") + Object("Surprise", 29, "S::S", "");
  LOADED loaded(File(objects, OO(3, 0)), GRPIMPORTER_DEFAULT_LOADFLAGS | 2);
  ASSERT_EQ(loaded.result, loaded.object);
  for (uint64_t id = 2; id <= 29; id++)
  {
    // A model of another type is a node like a Null (2).
    int32_t expected = id == 27 ? 2 : id == 6 || id == 12 || id >= 27 ? 0 : (int32_t)id;
    // Id 27, a model of type "Other", is tested first in the expression because the later id >= 27
    // would turn it into 0. Ids 6 and 12 are not in the file, and 28 and 29 are a deformer type
    // and an object class that the reader does not know, so all four give 0.
    EXPECT_EQ(loaded.reader.GetKind(id), expected) << "id " << id;
  }
}

TEST(GRPFILE3DFBXSCENE, ModelPropertiesAndWorldMatrices)
{
  // T x Rpre x R x Rpost^-1 x S of an active rotation, whatever the
  // exporter.
  std::string model =
      Object("Model", 10, "Model::A", "Null",
             P("Lcl Translation", "Lcl Translation", "1,2,3") + P("Lcl Rotation", "Lcl Rotation", "10,20,30") +
                 P("Lcl Scaling", "Lcl Scaling", "2,1,0.5") + P("RotationActive", "bool", "1") +
                 P("PreRotation", "Vector3D", "-90,0,0") + P("PostRotation", "Vector3D", "0,45,15") +
                 P("GeometricTranslation", "Vector3D", "0,0,4") +
                 P("GeometricScaling", "Vector3D", "3,3,3") + P("Visibility", "Visibility", "0.25") +
                 P("UserValue", "Number", "2.5,0") + P("UserMask", "KString", "\"m\"") +
                 P("align", "KString", "\"center,x\""));
  // The child has just a translation, so its world matrix shows whether the parent's whole
  // transform, with its rotation and uneven scale, is passed on.
  std::string child = Object("Model", 11, "Model::B", "Null", P("Lcl Translation", "Lcl Translation", "0,5,0"));
  // The three exporters expect the same mode and matrices; a reader that treated one of them in
  // its own way would fail on that row.
  struct CASE
  {
    const char* exporter;
    int32_t mode;
    bool prePost;
  } cases[] = {{"3ds Max", GRPNODE_TRANSFORMMODE_FBX, true},
               {"Maya", GRPNODE_TRANSFORMMODE_FBX, true},
               {"Blender", GRPNODE_TRANSFORMMODE_FBX, true}};
  for (const CASE& c : cases)
  {
    LOADED loaded(File(model + child, OO(10, 0) + OO(11, 10), c.exporter));
    ASSERT_EQ(loaded.result, loaded.object);
    GRPNODE* a = loaded.object->GetNode(u"Model::A");
    GRPNODE* b = loaded.object->GetNode(u"Model::B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetTransformMode(), c.mode);
    EXPECT_EQ(a->GetID(), 10);
    // Local matrices are rebuilt from the root down. After that, asking the child alone for its
    // world matrix must bring in its parent's transform as well.
    for (GRPNODE* node : {loaded.object->GetRootNode(), a, b})
      node->Update();
    b->UpdateWorldMatrix();
    glm::mat4 r = Euler(glm::vec3(10, 20, 30));
    if (c.prePost)
      r = Euler(glm::vec3(-90, 0, 0)) * r * glm::transpose(Euler(glm::vec3(0, 45, 15)));
    glm::mat4 local =
        glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)) * r * glm::scale(glm::mat4(1.0f), glm::vec3(2, 1, 0.5f));
    glm::mat4 childLocal = glm::translate(glm::mat4(1.0f), glm::vec3(0, 5, 0));
    // The parent's geometric translation and scaling are not part of the expected matrix: they
    // stay with the parent's own geometry and do not reach its children.
    ExpectMatrix(*b->GetWorldMatrix(), local * childLocal, std::string(c.exporter) + " world");
    if (c.prePost)
      ExpectMatrix(*a->GetGeometricMatrix(),
                   glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 4)) * glm::scale(glm::mat4(1.0f), glm::vec3(3)),
                   "geometric");
    EXPECT_EQ(a->GetVisibility(), 1.0); // 0.25 is above 0: shown
    // The value in the file is "2.5,0"; the part before the comma is used, both as the number and
    // as the stored text below.
    EXPECT_DOUBLE_EQ(a->GetUserValue(), 2.5);
    GRPUSERDATACONTAINER* data = a->GetUserData();
    ASSERT_NE(data->Get(u"UserValue"), nullptr);
    EXPECT_TRUE(*data->Get(u"UserValue") == "2.5");
    // The property is written "align" in the file but is looked up as "Align", and its text
    // "center,x" is cut at the comma.
    ASSERT_NE(data->Get(u"Align"), nullptr);
    EXPECT_TRUE(*data->Get(u"Align") == "center");
  }
}

TEST(GRPFILE3DFBXSCENE, CamerasAndLightsTakeTheirAttributes)
{
  // Each light or camera model is separate from the attribute that holds its settings, and the two
  // are joined by the links. Model 6 is a camera without an attribute, used to show that the
  // default camera is picked by name.
  std::string objects = Object("Model", 1, "Model::Lamp", "Light") + Object("Model", 2, "Model::Sun", "Light") +
                        Object("Model", 3, "Model::Eye", "Camera") + Object("Model", 4, "Model::Spot", "Light") +
                        Object("Model", 5, "Model::Aim", "Null") + Object("Model", 6, "Model::Other", "Camera") +
                        Object("NodeAttribute", 11, "NodeAttribute::", "Light",
                               P("Color", "Color", "1,0.5,0") + P("LightType", "enum", "0") +
                                   P("3dsMax|ParamBlock_0|Multiplier", "Float", "2") + P("DecayType", "enum", "2")) +
                        Object("NodeAttribute", 12, "NodeAttribute::", "Light",
                               P("LightType", "enum", "1") + P("Intensity", "Number", "50") +
                                   P("3dsMax|ParamBlock_0|Target Distance", "Float", "40")) +
                        Object("NodeAttribute", 13, "NodeAttribute::", "Camera",
                               P("LookAt", "Vector", "0,0,-7") + P("FieldOfView", "FieldOfView", "33")) +
                        Object("NodeAttribute", 14, "NodeAttribute::", "Light", P("LightType", "enum", "0"));
  std::string links = OO(1, 0) + OO(2, 0) + OO(3, 0) + OO(4, 0) + OO(5, 0) + OO(6, 0) + OO(11, 1) + OO(12, 2) +
                      OO(13, 3) + OO(14, 4) + OP(5, 4, "LookAtProperty");
  // UpAxis 2 makes z the up axis, which decides where the sun's up node goes. DefaultCamera gives
  // "Other" without the "Model::" prefix that the model's own name has.
  std::string settings = "GlobalSettings:  {\n\tProperties70:  {\n" + P("UpAxis", "int", "2") +
                         P("UpAxisSign", "int", "1") + P("FrontAxis", "int", "1") + P("FrontAxisSign", "int", "1") +
                         P("CoordAxis", "int", "0") + P("CoordAxisSign", "int", "1") +
                         P("UnitScaleFactor", "double", "1") + P("DefaultCamera", "KString", "Other") + "\t}\n}\n";
  LOADED loaded(File(objects, links, "3ds Max", settings));
  ASSERT_EQ(loaded.result, loaded.object);
  EXPECT_TRUE(loaded.reader.GetDefaultCamera() == "Other");
  GRPLIGHT* lamp = loaded.object->GetLight(u"Model::Lamp");
  GRPLIGHT* sun = loaded.object->GetLight(u"Model::Sun");
  GRPLIGHT* spot = loaded.object->GetLight(u"Model::Spot");
  GRPCAMERA* eye = loaded.object->GetCamera(u"Model::Eye");
  ASSERT_TRUE(lamp && sun && spot && eye);
  EXPECT_EQ(lamp->GetDiffuseColor().GetGreen(), 0.5f);
  // The lamp's attribute states no intensity, so 100 is the value it ends up with; the sun states
  // 50 and keeps it.
  EXPECT_EQ(lamp->GetIntensity(), 100.0f);
  // The multiplier comes from a 3ds Max property of the same attribute and is kept apart from the
  // intensity.
  EXPECT_EQ(lamp->GetMultiplier(), 2.0f);
  // The file's decay type 2 is not stored as it is but arrives as 8.
  EXPECT_EQ(lamp->GetDecayType(), 8);
  EXPECT_FLOAT_EQ(lamp->GetLinearAttenuation(), 0.3f);
  // A directional light: up node at the up axis, target 40 ahead; both
  // follow the light.
  EXPECT_EQ(sun->GetType(), 1);
  EXPECT_EQ(sun->GetIntensity(), 50.0f);
  ASSERT_TRUE(sun->GetUpNode() && sun->GetTarget());
  // One unit along z, because axes are counted from 0 and the settings name axis 2.
  EXPECT_EQ(sun->GetUpNode()->GetPosition()->z, 1.0f);
  EXPECT_EQ(sun->GetTarget()->GetPosition()->z, -40.0f);
  // Being attached, the target moves and turns along with the light, so its position is relative
  // to the light.
  EXPECT_EQ(sun->GetTarget()->GetAttachedTo(), sun);
  // A null model linked as "LookAtProperty": the light aims at it as a spot.
  EXPECT_EQ(spot->GetType(), 2);
  EXPECT_EQ(spot->GetTarget(), loaded.object->GetNode(u"Model::Aim"));
  EXPECT_EQ(eye->GetLookAt()->z, -7.0f);
  EXPECT_EQ(eye->GetFieldOfView(), 33.0f);
  // Model::Other is chosen by the DefaultCamera setting although Model::Eye comes first in the
  // file.
  EXPECT_EQ(loaded.object->GetCurrentCamera(), loaded.object->GetCamera(u"Model::Other"));
}

TEST(GRPFILE3DFBXSCENE, ALightAttributeOfTwoModelsGivesBothItsSettings)
{
  // The attribute comes first: its up node is listed where the file has it,
  // and hangs on a light that takes it.
  std::string objects = Object("NodeAttribute", 11, "NodeAttribute::", "Light",
                               P("LightType", "enum", "2") + P("InnerAngle", "Number", "10") +
                                   P("OuterAngle", "Number", "30") + P("Intensity", "Number", "40")) +
                        Object("Model", 1, "Model::A", "Light") + Object("Model", 2, "Model::B", "Light");
  // Attribute 11 is linked to both lights, so its settings have to be copied to each and not moved
  // to the last one.
  LOADED loaded(File(objects, OO(1, 0) + OO(2, 0) + OO(11, 1) + OO(11, 2), "3ds Max"));
  ASSERT_EQ(loaded.result, loaded.object);
  GRPLIGHT* a = loaded.object->GetLight(u"Model::A");
  GRPLIGHT* b = loaded.object->GetLight(u"Model::B");
  ASSERT_TRUE(a && b);
  for (GRPLIGHT* light : {a, b})
  {
    EXPECT_EQ(light->GetType(), 2);
    EXPECT_EQ(light->GetIntensity(), 40.0f);
    // The cone reaches the programs through the packed light data.
    light->PackLightData();
    EXPECT_EQ(light->GetInnerAngle(), 10.0f);
    EXPECT_EQ(light->GetOuterAngle(), 30.0f);
    EXPECT_EQ(light->GetLightDataMatrix()->m[8], 10.0f);
    EXPECT_EQ(light->GetLightDataMatrix()->m[9], 30.0f);
  }
  ASSERT_NE(a->GetUpNode(), nullptr);
  // One attribute makes one up node. Both lights point to it, but a node hangs under a single
  // parent, so it is attached to just one of them and either is accepted.
  EXPECT_EQ(b->GetUpNode(), a->GetUpNode());
  GRPNODE* holder = a->GetUpNode()->GetAttachedTo();
  EXPECT_TRUE(holder == a || holder == b);
  // Index 1 puts the up node ahead of both lights, since its attribute comes before the two models
  // in the file.
  EXPECT_EQ(loaded.object->GetNodes()->Find(a->GetUpNode()), 1);
}

TEST(GRPFILE3DFBXSCENE, ALightTypeOutsideTheKnownOnesIsLeftOut)
{
  // Run under UBSan: a negative or huge type once became an unsigned value.
  for (const char* type : {"-2", "3", "1e30", "4294967297"})
  {
    // 4294967297 is 2^32 + 1, so cutting it down to 32 bits would give 1, a valid type; the range
    // has to be checked before the value is narrowed. 3 is one past the highest type that these
    // tests accept, and 1e30 fits in no integer type.
    std::string objects = Object("Model", 1, "Model::Lamp", "Light") +
                          Object("NodeAttribute", 11, "NodeAttribute::", "Light", P("LightType", "enum", type));
    LOADED loaded(File(objects, OO(1, 0) + OO(11, 1), "3ds Max"));
    ASSERT_EQ(loaded.result, loaded.object) << type;
    GRPLIGHT* lamp = loaded.object->GetLight(u"Model::Lamp");
    ASSERT_NE(lamp, nullptr) << type;
    // Compared with a newly made light, so the test holds whatever the default type is.
    EXPECT_EQ(lamp->GetType(), GRPLIGHT().GetType()) << type;
    // A refused type must also leave no up node behind.
    EXPECT_EQ(lamp->GetUpNode(), nullptr) << type;
  }
}

TEST(GRPFILE3DFBXSCENE, MaterialsAndTextures)
{
  IMPORTFOLDER folder;
  // The library's folder is the place where the texture is found, so it has to be set before the
  // load.
  GRPMATERIALLIBRARY::GetInstance()->SetPath(GRPSTRING(folder.GetGraphics().c_str()).Get());
  uint8_t pixels[4 * 4 * 3] = {};
  // The picture must exist on disk, because a texture whose file is not found is skipped.
  ASSERT_TRUE(GRPIMAGESTB::WritePNGFile((folder.GetGraphics() + "wood.png").c_str(), 4, 4, 3, pixels));
  std::string material = Object("Material", 20, "Material::Wood", "",
                                P("DiffuseColor", "Color", "0.5,0.25,1") + P("SpecularFactor", "Number", "0.75") +
                                    P("ShininessExponent", "Number", "12") + P("Opacity", "Number", "0.5"));
  // The C++ escapes leave doubled backslashes in the file text, so the reader has to get the bare
  // name wood.png out of a Windows path on any platform.
  std::string texture =
      Object("Texture", 30, "Texture::Wood", "", "", "\t\tFileName: \"C:\\\\textures\\\\wood.png\"\n");
  // A texture whose picture cannot be found: it must be dropped with a log line, while the
  // material it is linked to stays.
  std::string missing = Object("Texture", 31, "Texture::Gone", "", "", "\t\tFileName: \"/nowhere/gone.png\"\n");
  std::string model = Object("Model", 10, "Model::Box", "Mesh");
  {
    LOGCAPTURE log;
    // Declared inside its own block so that it is destroyed at the end of it, which deletes the
    // library and with it Material::Wood. The next load then starts without a material of that
    // name, and the library needs its folder set again.
    LOADED loaded(File(material + texture + missing + model + Triangle(40),
                       OO(10, 0) + OO(40, 10) + OO(20, 10) + OP(30, 20, "DiffuseColor") + OP(31, 20, "Bump")));
    ASSERT_EQ(loaded.result, loaded.object);
    GRPNODE* box = loaded.object->GetNode(u"Model::Box");
    ASSERT_TRUE(box && box->GetMaterial());
    GRPMATERIAL* wood = box->GetMaterial();
    EXPECT_EQ(wood->GetAttributes()->GetDiffuseColor()->GetBlue(), 1.0f);
    EXPECT_EQ(wood->GetAttributes()->GetOpacity(), 0.5f);
    // "C:\textures\wood.png" is found as wood.png in the library's folder.
    GRPTEXTURE* layer = wood->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(loaded.reader.GetKind(30), FBXKIND_TEXTURE);
    // A skipped texture counts as no object at all, so its link to the material has nothing to
    // join.
    EXPECT_EQ(loaded.reader.GetKind(31), 0);
    EXPECT_TRUE(log.Has("texture \"/nowhere/gone.png\" skipped: the file is in "
                        "none of the three places",
                        "GRPFILE3DFBX::Load"));
  }
  // With materials left out, a material known by name still links; a link
  // to a material the file has but the load leaves out says nothing.
  GRPMATERIALLIBRARY::GetInstance()->SetPath(GRPSTRING(folder.GetGraphics().c_str()).Get());
  LOGCAPTURE quiet;
  // Clearing flag 4 leaves materials out. No material of this name is in the library now, so
  // object 20 gets no kind.
  LOADED again(File(material + model + Triangle(40), OO(10, 0) + OO(40, 10) + OO(20, 10)),
               GRPIMPORTER_DEFAULT_LOADFLAGS & ~4);
  EXPECT_EQ(again.reader.GetKind(20), 0);
  EXPECT_TRUE(quiet.GetLines().empty());
  // Puts a material of the file's name into the library by hand, so that the next load can find it
  // without reading it.
  GRPMATERIAL* known = GRPMATERIALLIBRARY::GetInstance()->CreateMaterial(u"Material::Wood");
  ASSERT_NE(known, nullptr);
  LOADED third(File(material + model + Triangle(40), OO(10, 0) + OO(40, 10) + OO(20, 10)),
               GRPIMPORTER_DEFAULT_LOADFLAGS & ~4);
  // The flag is still cleared, but the library now knows the name: object 20 counts as a material
  // and its link to the box works.
  EXPECT_EQ(third.reader.GetKind(20), FBXKIND_MATERIAL);
  // The very same material, not a copy. The comparison has to come before third is destroyed, as
  // that deletes the library.
  EXPECT_EQ(third.object->GetNode(u"Model::Box")->GetMaterial(), known);
}

// A material with a diffuse and a normal-map texture, its file loaded four
// times through the front end onto fresh objects, the material library kept
// between the loads (as a game keeps it): each load shows the first load's
// material with its two layers.
TEST(GRPFILE3DFBXSCENE, LoadedAgainTheMaterialKeepsItsLayers)
{
  IMPORTFOLDER folder;
  uint8_t pixels[2 * 2 * 3] = {};
  // Both pictures are written first, since a texture without its file would be skipped and the
  // material would have fewer than two layers.
  for (const char* name : {"red.png", "blue.png"})
    ASSERT_TRUE(GRPIMAGESTB::WritePNGFile((folder.GetGraphics() + name).c_str(), 2, 2, 3, pixels));
  std::string objects = Object("Material", 20, "Material::TwoLayers", "", P("DiffuseColor", "Color", "1,1,1")) +
                        Object("Texture", 30, "Texture::Diffuse", "", "", "\t\tFileName: \"red.png\"\n") +
                        Object("Texture", 31, "Texture::Normal", "", "", "\t\tFileName: \"blue.png\"\n") +
                        Object("Model", 10, "Model::Box", "Mesh") + Triangle(40);
  // The scene is written to the folder because the front end loads by file name, where the other
  // tests hand over text.
  folder.Write("two-layers.fbx", File(objects, OO(10, 0) + OO(40, 10) + OO(20, 10) + OP(30, 20, "DiffuseColor") +
                                                   OP(31, 20, "NormalMap")));
  GRPFILE3D::RegisterReader("fbx", GRPFILE3DFBX::Make);
  GRPMATERIALLIBRARY::GetInstance()->SetPath(GRPSTRING(folder.GetGraphics().c_str()).Get());
  for (int load = 1; load <= 4; load++)
  {
    SCOPED_TRACE("load " + std::to_string(load));
    // Both the front end and the object are new each time, so the material library is the one
    // thing carried over from load to load.
    GRPFILE3D front;
    GRPOBJECT* object = front.Load(u"two-layers.fbx");
    ASSERT_NE(object, nullptr);
    GRPNODE* box = object->GetNode(u"Model::Box");
    GRPMATERIAL* material = box ? box->GetMaterial() : nullptr;
    ASSERT_NE(material, nullptr);
    EXPECT_TRUE(*material->GetName() == "Material::TwoLayers");
    // Adding the textures again on each load would give 4 layers on the second and 8 on the
    // fourth; clearing them without reading them again would give 0.
    ASSERT_EQ(material->GetLayerTextures()->size, 2u);
    // The layers keep the order of the links: diffuse is type 0 and the normal map type 2.
    EXPECT_EQ(material->GetLayerTypes()->data[0], 0u);
    EXPECT_EQ(material->GetLayerTypes()->data[1], 2u);
    // Deletes the object but leaves the library in place, which is what the next round depends on.
    delete object;
  }
  GRPFILE3D::RegisterReader("fbx", nullptr);
}

namespace
{
// An identity matrix with a translation of 4, 5, 6 in elements 12 to 14. The three values differ
// so that a transposed or shifted read is noticed.
const char* const MATRIX = "1,0,0,0,0,1,0,0,0,0,1,0,4,5,6,1";
} // namespace

TEST(GRPFILE3DFBXSCENE, SkinsClustersAndBindPoses)
{
  // Zero weights drop their index; a short matrix stays identity; the
  // pose's "NbPoseNodes" of 4,000,000,000 reads its three blocks only.
  std::string pose = "\t\tNbPoseNodes: 4000000000\n";
  // The pose lists its nodes in the order 70, 71, 10, which is not the order of the models in the
  // file.
  for (uint64_t node : {70, 71, 10})
    pose += "\t\tPoseNode:  {\n\t\t\tNode: " + std::to_string(node) + "\n" + Array("Matrix", MATRIX) + "\t\t}\n";
  // The cluster pairs index with weight by position: 0 with 0.5, 1 with 0 and 2 with 0.25. Its
  // TransformLink holds four numbers in place of sixteen.
  std::string objects =
      Object("Model", 10, "Model::Body", "Mesh") + Triangle(40) + Object("Deformer", 50, "Deformer::Skin", "Skin") +
      Object("Deformer", 60, "SubDeformer::Hips", "Cluster", "",
             Array("Indexes", "0,1,2") + Array("Weights", "0.5,0,0.25") + Array("Transform", MATRIX) +
                 Array("TransformLink", "1,0,0,0")) +
      Object("Model", 70, "Model::Hips", "LimbNode", P("Lcl Translation", "Lcl Translation", "0,1,0")) +
      Object("Model", 71, "Model::Arm", "LimbNode") + Object("Pose", 80, "Pose::Bind", "BindPose", "", pose) +
      Object("NodeAttribute", 90, "NodeAttribute::", "LimbNode", P("Size", "double", "3"),
             "\t\tTypeFlags: \"Skeleton\"\n");
  // Bone 70 is linked to the cluster and also to the root, so it has to become the cluster's limb
  // without losing its place in the node tree. Pose 80 appears in no link.
  std::string links =
      OO(10, 0) + OO(40, 10) + OO(50, 40) + OO(60, 50) + OO(70, 60) + OO(70, 0) + OO(71, 70) + OP(90, 70, "Size");
  LOGCAPTURE log;
  LOADED loaded(File(objects, links));
  ASSERT_EQ(loaded.result, loaded.object);
  ASSERT_EQ(loaded.object->GetElements()->size, 1u);
  GRPSKIN* skin = dynamic_cast<GRPSKIN*>(loaded.object->GetElements()->data[0]->GetSkin());
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(skin->GetClusters()->size, 1u);
  GRPSKIN::CLUSTER* cluster = skin->GetClusters()->data[0];
  KMAP<uint32_t, double>* weights = cluster->GetWeights();
  // Of the three pairs, index 1 is gone because of its zero weight, so the second entry is index
  // 2.
  ASSERT_EQ(weights->keys.size, 2u);
  EXPECT_EQ(weights->keys.data[0], 0u);
  EXPECT_EQ(weights->values.data[0], 0.5);
  EXPECT_EQ(weights->keys.data[1], 2u);
  EXPECT_EQ(weights->values.data[1], 0.25);
  // Element 12 is the x translation of MATRIX, which shows that the numbers are stored in the
  // order of the file.
  EXPECT_EQ(cluster->GetTransformMatrix()->m[12], 4.0f);
  // Elements 0 and 12 would also fit the four numbers given, so the log line below is what shows
  // that the matrix was taken as too short.
  EXPECT_TRUE(cluster->GetTransformLinkMatrix()->m[0] == 1.0f && cluster->GetTransformLinkMatrix()->m[12] == 0.0f);
  // Short matrices are counted and reported in one line for the whole file, under its full name.
  EXPECT_TRUE(log.Has("\"folder/scene.fbx\": 1 matrices with fewer than 16 "
                      "numbers left identity",
                      "GRPFILE3DFBX::Load"));
  GRPNODE* hips = loaded.object->GetNode(u"Model::Hips");
  GRPNODE* arm = loaded.object->GetNode(u"Model::Arm");
  ASSERT_TRUE(hips && arm);
  ASSERT_EQ(cluster->GetLimbs()->size, 1u);
  EXPECT_EQ(cluster->GetLimbs()->data[0], hips);
  EXPECT_EQ(arm->GetAttachedTo(), hips);
  EXPECT_EQ(hips->GetAttachedTo(), loaded.object->GetRootNode());
  // The skeleton attribute gives the bone its size.
  EXPECT_EQ(static_cast<GRPSKIN::LIMB*>(hips)->GetSize(), 3.0f);
  // No link leads to the pose, yet the skin has it: it is joined through the nodes it lists and
  // not through Connections.
  ASSERT_NE(skin->GetPose(), nullptr);
  KVECTOR<GRPSKIN::POSE::NODE*>* entries = skin->GetPose()->GetNodes();
  ASSERT_EQ(entries->size, 3u);
  GRPNODE* expected[3] = {hips, arm, loaded.object->GetNode(u"Model::Body")};
  // The entries keep the order of the file. Element 13 is the y translation, 5, in all three.
  for (uint32_t k = 0; k < 3; k++)
  {
    EXPECT_EQ(entries->data[k]->GetNode(), expected[k]) << k;
    EXPECT_EQ(entries->data[k]->GetMatrix()->m[13], 5.0f) << k;
  }
  // Without skins (flag 256) the skin is not joined.
  LOADED plain(File(objects, links), GRPIMPORTER_DEFAULT_LOADFLAGS & ~256);
  ASSERT_EQ(plain.object->GetElements()->size, 1u);
  EXPECT_EQ(plain.object->GetElements()->data[0]->GetSkin(), nullptr);
}

TEST(GRPFILE3DFBXSCENE, BlendShapes)
{
  // Model::A's second geometry is not read (its element exists): its blend
  // shape takes the first element's deformer, deleted once although two
  // elements have deformers (ASan).
  std::string shape = Object("Geometry", 52, "Geometry::Smile", "Shape", "",
                             Array("Indexes", "1") + Array("Vertices", "0,0,1") + Array("Normals", "0,1,0"));
  std::string objects =
      Object("Model", 10, "Model::A", "Mesh") + Object("Model", 11, "Model::B", "Mesh") + Triangle(40) + Triangle(41) +
      Triangle(42) + Object("Deformer", 50, "Deformer::A", "BlendShape") +
      Object("Deformer", 55, "Deformer::Again", "BlendShape") + Object("Deformer", 56, "Deformer::B", "BlendShape") +
      Object("Deformer", 51, "SubDeformer::Smile", "BlendShapeChannel", "", "\t\tDeformPercent: 30\n") +
      Object("Deformer", 57, "SubDeformer::Wink", "BlendShapeChannel") + shape;
  // Geometries 40 and 41 both belong to Model::A. Channel 57 hangs on deformer 55, which hangs on
  // geometry 41, so it reaches the first element's deformer by way of the geometry that is not
  // read. Geometry 42 gives Model::B its own element and deformer.
  std::string links = OO(10, 0) + OO(11, 0) + OO(40, 10) + OO(41, 10) + OO(42, 11) + OO(50, 40) + OO(56, 42) +
                      OO(55, 41) + OO(51, 50) + OO(52, 51) + OO(57, 55);
  LOADED loaded(File(objects, links));
  ASSERT_EQ(loaded.result, loaded.object);
  ASSERT_EQ(loaded.object->GetElements()->size, 2u);
  auto* deformer = dynamic_cast<GRPDEFORMER*>(loaded.object->GetElementByName(u"Model::A", true)->GetMorphDeformer());
  ASSERT_NE(deformer, nullptr);
  // The deformer points back to the element that it changes.
  EXPECT_EQ(deformer->GetElement(), loaded.object->GetElementByName(u"Model::A", true));
  KMAP<uint64_t, GRPSUBDEFORMER*>* channels = deformer->GetSubDeformers();
  // "Smile" came through deformer 50 and "Wink" through 55, so two channels show that both ended
  // up on one deformer.
  ASSERT_EQ(channels->values.size, 2u);
  GRPSUBDEFORMER* smile = channels->values.data[0];
  // The percentage is kept as 30 and not turned into a fraction.
  EXPECT_EQ(smile->GetWeight(), 30.0f);
  ASSERT_NE(smile->GetShape(), nullptr);
  ASSERT_EQ(smile->GetShape()->indices.size, 1u);
  EXPECT_EQ(smile->GetShape()->indices.data[0], 1);
  EXPECT_EQ(smile->GetShape()->vertices.data[0]->GetZ(), 1.0f);
  EXPECT_TRUE(*channels->values.data[1]->GetName() == "SubDeformer::Wink");
}

TEST(GRPFILE3DFBXSCENE, BlendShapeChannelOfANameTakenOnItsDeformer)
{
  // Deformer A's second "Smile" (58) is not added: the first (51) takes its
  // place and its shape (59). Deformer B's "Smile" (60) is B's own.
  auto shape = [](int id, const char* point)
  {
    return Object("Geometry", id, "Geometry::S", "Shape", "",
                  Array("Indexes", point) + Array("Vertices", "0,0,1") + Array("Normals", "0,1,0"));
  };
  std::string objects =
      Object("Model", 10, "Model::A", "Mesh") + Object("Model", 11, "Model::B", "Mesh") + Triangle(40) + Triangle(42) +
      Object("Deformer", 50, "Deformer::A", "BlendShape") + Object("Deformer", 56, "Deformer::B", "BlendShape") +
      Object("Deformer", 51, "SubDeformer::Smile", "BlendShapeChannel", "", "\t\tDeformPercent: 30\n") +
      Object("Deformer", 57, "SubDeformer::Wink", "BlendShapeChannel") +
      Object("Deformer", 58, "SubDeformer::Smile", "BlendShapeChannel", "", "\t\tDeformPercent: 80\n") +
      Object("Deformer", 60, "SubDeformer::Smile", "BlendShapeChannel", "", "\t\tDeformPercent: 20\n") +
      shape(52, "1") + shape(59, "2") + shape(61, "0");
  // Channels 51, 57 and 58 go to deformer 50 and channel 60 to deformer 56. Shape 59 is linked to
  // the channel 58 that is not added, so it has to be passed on to 51.
  std::string links = OO(10, 0) + OO(11, 0) + OO(40, 10) + OO(42, 11) + OO(50, 40) + OO(56, 42) + OO(51, 50) +
                      OO(57, 50) + OO(58, 50) + OO(60, 56) + OO(52, 51) + OO(59, 58) + OO(61, 60);
  LOADED loaded(File(objects, links));
  ASSERT_EQ(loaded.result, loaded.object);
  struct CASE
  {
    const char16_t* element;
    std::vector<const char*> names;
    float weight;
    std::vector<int64_t> points;
  };
  // Model::A's "Smile" keeps the first channel's weight of 30, not 80, and holds point 1 from its
  // own shape and point 2 from the one it took over. Model::B's has weight 20 and point 0, so the
  // name is compared within one deformer and not over the whole file.
  const CASE cases[] = {
      {u"Model::A", {"SubDeformer::Smile", "SubDeformer::Wink"}, 30.0f, {1, 2}},
      {u"Model::B", {"SubDeformer::Smile"}, 20.0f, {0}},
  };
  for (const CASE& c : cases)
  {
    GRPELEMENT* element = loaded.object->GetElementByName(c.element, true);
    auto* deformer = element ? dynamic_cast<GRPDEFORMER*>(element->GetMorphDeformer()) : nullptr;
    ASSERT_NE(deformer, nullptr);
    // Channels are expected in the order in which they were added, so the first is "Smile" for
    // both elements.
    KVECTOR<GRPSUBDEFORMER*>& channels = deformer->GetSubDeformers()->values;
    ASSERT_EQ(channels.size, c.names.size());
    for (uint32_t k = 0; k < channels.size; k++)
      EXPECT_TRUE(*channels.data[k]->GetName() == c.names[k]) << k;
    GRPSUBDEFORMER* smile = channels.data[0];
    EXPECT_EQ(smile->GetWeight(), c.weight);
    ASSERT_EQ(smile->GetShapeCount(), c.points.size());
    for (uint32_t k = 0; k < smile->GetShapeCount(); k++)
      EXPECT_EQ(smile->GetShape(k)->indices.data[0], c.points[k]) << k;
  }
}

TEST(GRPFILE3DFBXSCENE, Animation)
{
  // Two keys share one set of attributes: there is one flag value and one group of four numbers,
  // and the reference count of 2 says how many keys they cover.
  std::string keys = Array("KeyTime", "0,46186158000") + Array("KeyValueFloat", "0,1") + Array("KeyAttrFlags", "264") +
                     Array("KeyAttrDataFloat", "0,0,953267991,0") + Array("KeyAttrRefCount", "2");
  // Besides one full chain from stack to curve, the file has things that must be left out: a
  // second stack with its own layer, curve node 9, which is linked to no property, and curve node
  // 13, which is bound to a video.
  std::string objects =
      Object("Model", 10, "Model::Mover", "Null") + Object("Video", 18, "Video::V", "Clip") +
      Object("AnimationStack", 1, "AnimStack::Take", "",
             P("LocalStart", "KTime", "0") + P("LocalStop", "KTime", "46186158000")) +
      Object("AnimationStack", 2, "AnimStack::Other", "", P("LocalStop", "KTime", "92372316000")) +
      Object("AnimationLayer", 3, "AnimLayer::Base", "") + Object("AnimationLayer", 4, "AnimLayer::Other", "") +
      Object("AnimationCurveNode", 5, "AnimCurveNode::T", "") +
      Object("AnimationCurveNode", 9, "AnimCurveNode::Foo", "") +
      Object("AnimationCurveNode", 13, "AnimCurveNode::Visibility", "", P("d|Visibility", "Number", "1")) +
      Object("AnimationCurve", 6, "AnimCurve::", "", "", keys) +
      Object("AnimationCurve", 7, "AnimCurve::", "", "", keys) +
      Object("AnimationCurve", 8, "AnimCurve::", "", "", keys) +
      Object("AnimationCurve", 12, "AnimCurve::", "", "", keys) +
      Object("AnimationCurve", 14, "AnimCurve::", "", "", keys) +
      Object("AnimationCurve", 15, "AnimCurve::", "", "", keys);
  // Curve node 13 is bound to a video, which cannot be animated: it leaves
  // its layer before it is deleted (ASan).
  std::string links = OO(10, 0) + OO(3, 1) + OO(4, 2) + OO(5, 3) + OO(13, 3) + OO(9, 3) + OP(5, 10, "Lcl Translation") +
                      OP(6, 5, "d|X") + OP(7, 5, "d|Y") + OP(8, 5, "d|Z") + OP(12, 9, "d|X") + OP(14, 5, "d|Q") +
                      OP(15, 13, "d|Visibility") + OP(13, 18, "Visibility");
  // The animation id 7 is the key under which the stack is stored and looked up below.
  LOADED loaded(File(objects, links), GRPIMPORTER_DEFAULT_LOADFLAGS, 7);
  ASSERT_EQ(loaded.result, loaded.object);
  GRPANIMATION::CONTROL* control = loaded.Control();
  ASSERT_NE(control, nullptr);
  // One stack is kept out of the two in the file, so the stop time below has to be that of "Take"
  // and not the doubled one of "Other".
  ASSERT_EQ(control->GetStacks()->values.size, 1u);
  GRPANIMATION::STACK* stack = control->GetStack(7);
  ASSERT_NE(stack, nullptr);
  // The stack takes the name of the file without its folder, not "AnimStack::Take".
  EXPECT_TRUE(*stack->GetName() == "scene.fbx");
  EXPECT_EQ(stack->GetLocalStop(), 46186158000LL);
  ASSERT_EQ(stack->GetLayers()->size, 1u);
  GRPANIMATION::LAYER* layer = stack->GetLayers()->data[0];
  // The layer in the file states no stop time of its own, yet it ends where its stack does.
  EXPECT_EQ(layer->GetStop(), 46186158000LL);
  // Curve nodes 5, 9 and 13 were all linked to this layer; 5 is the one left, because it alone
  // drives a property of a model.
  ASSERT_EQ(layer->GetNodes()->size, 1u);
  GRPANIMATION::NODE* node = layer->GetNodes()->data[0];
  EXPECT_EQ(node->GetPropertyType(), 1);
  EXPECT_EQ(node->GetTarget(), loaded.object->GetNode(u"Model::Mover"));
  EXPECT_TRUE(*node->GetTargetName() == "Model::Mover");
  KMAP<uint32_t, GRPANIMATION::CURVE*>* curves = node->GetCurves();
  ASSERT_EQ(curves->keys.size, 3u);
  // The curves for d|X, d|Y and d|Z are stored under the keys 2, 3 and 4. Curve 14, linked as
  // "d|Q", matches no channel and is not added.
  for (uint32_t k = 0; k < 3; k++)
    EXPECT_EQ(curves->keys.data[k], k + 2);
  GRPANIMATION::CURVE* x = curves->values.data[0];
  // A curve has no name in the file, so it gets the name of its curve node and of the channel it
  // drives.
  EXPECT_TRUE(*x->GetName() == "AnimCurveNode::T d|X");
  EXPECT_EQ(x->keyTimes.size, 2u);
  EXPECT_EQ(x->keyValues.data[1], 1.0);
  EXPECT_EQ(x->keyAttributeFlags.data[0], 264);
  // The file writes this float as an integer with the same bits, 953267991, so the reader has to
  // take over the bits; converting the value would give about 953 million.
  EXPECT_FLOAT_EQ(x->keyAttributeData.data[2], 0.0001f);
  EXPECT_EQ(x->keyAttributeReferenceCounts.data[0], 2);
  EXPECT_EQ(loaded.reader.GetKind(9), 0);
  // Without animation (flag 8) nothing of it is made.
  LOADED still(File(objects, links), GRPIMPORTER_DEFAULT_LOADFLAGS & ~8);
  ASSERT_EQ(still.result, still.object);
  // The object still has an animation control, but it is empty.
  EXPECT_EQ(still.Control()->GetStacks()->values.size, 0u);
  // Stack, layer, curve node and curve are each checked, so no stage of the chain is made without
  // the flag.
  for (uint64_t id : {1, 3, 5, 6})
    EXPECT_EQ(still.reader.GetKind(id), 0) << id;
}

namespace
{
// The progress base at every event 17.
class PROGRESS : public GRPOBSERVER
{
public:
  // The cast is valid because this observer is added to a reader and to nothing else. Returning
  // true for every event leaves the load running.
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    if (event == GRPSUBJECT_EVENT_LOADPROGRESS)
      steps.push_back(static_cast<GRPFILE3DFBX*>(subject)->GetProgressBase());
    return true;
  }
  std::vector<float> steps;
};
} // namespace

TEST(GRPFILE3DFBXSCENE, ProgressFromObjectsToLinks)
{
  // Four objects raise the progress by 12.5 each, four links by 12.5 more.
  std::string objects;
  std::string links;
  for (uint64_t id = 1; id <= 4; id++)
  {
    // The names have to differ, so that each object clearly makes a node of its own.
    objects += Object("Model", id, "Model::N" + std::to_string(id), "Null");
    links += OO(id, 0);
  }
  // Declared before the reader, so it is destroyed after it and the reader's observer stays valid
  // for as long as the reader exists.
  PROGRESS progress;
  GRPOBJECT object;
  GRPFILE3DFBX reader;
  reader.AddObserver(&progress);
  reader.SetObject(&object);
  ASSERT_EQ(reader.LoadText(File(objects, links), u"p.fbx"), &object);
  // Four objects at 12.5 each bring the progress from 0 to 50 and four links take it on to 100,
  // nine events with the one at the start. Multiples of 12.5 have exact float values, so the lists
  // can be compared for equality.
  std::vector<float> expected = {0, 12.5f, 25, 37.5f, 50, 62.5f, 75, 87.5f, 100};
  EXPECT_EQ(progress.steps, expected);
  EXPECT_EQ(reader.GetPhase(), 3);
}

TEST(GRPFILE3DFBXSCENE, SharedNamesAndGeometries)
{
  // A second "Mesh" model of the same name and another id gets a node of its
  // own; a geometry used by two models gives the second a new element sharing
  // its mesh; user values by their type.
  std::string objects =
      Object("Model", 10, "Model::Twin", "Mesh", P("UserValue", "Number", "2.5") + P("Font", "KString", "\"Sans\"")) +
      Object("Model", 11, "Model::Twin", "Mesh", P("Lcl Translation", "Lcl Translation", "9,9,9")) +
      Object("Model", 12, "Model::Other", "Mesh", P("UserValue", "KString", "\"hello, world\"")) + Triangle(40);
  // Geometry 40 is linked to models 10 and 12, while model 11 gets none.
  LOADED loaded(File(objects, OO(10, 0) + OO(11, 0) + OO(12, 0) + OO(40, 10) + OO(40, 12)));
  ASSERT_EQ(loaded.result, loaded.object);
  // Collected by walking the node list, as a lookup by name gives one node of a name and could not
  // show both.
  std::vector<GRPNODE*> twins;
  for (uint32_t k = 0; k < loaded.object->GetNodes()->size; k++)
    if (*loaded.object->GetNodes()->data[k]->GetName() == "Model::Twin")
      twins.push_back(loaded.object->GetNodes()->data[k]);
  ASSERT_EQ(twins.size(), 2u);
  GRPNODE* twin = twins[0];
  GRPNODE* other = loaded.object->GetNode(u"Model::Other");
  ASSERT_NE(other, nullptr);
  // Still 0, so the second twin's translation of 9 did not end up in the first.
  EXPECT_EQ(twin->GetPosition()->x, 0.0f);
  EXPECT_EQ(twin->GetID(), 10);
  EXPECT_EQ(twins[1]->GetPosition()->x, 9.0f);
  EXPECT_EQ(twins[1]->GetID(), 11);
  EXPECT_EQ(twins[1]->GetAttachedTo(), loaded.object->GetRootNode());
  // The number here is "2.5" with nothing after it, and it is expected to leave an empty text and
  // 0; the value "2.5,0" in ModelPropertiesAndWorldMatrices gives 2.5.
  EXPECT_TRUE(*twin->GetUserData()->Get(u"UserValue") == "");
  EXPECT_DOUBLE_EQ(twin->GetUserValue(), 0.0);
  EXPECT_TRUE(*twin->GetUserData()->Get(u"Font") == "Sans");
  // A value of type KString keeps its comma, unlike the align property, which is cut there.
  EXPECT_TRUE(*other->GetUserData()->Get(u"UserValue") == "hello, world");
  KVECTOR<GRPELEMENT*>* elements = loaded.object->GetElements();
  ASSERT_EQ(elements->size, 2u);
  EXPECT_EQ(elements->data[0]->GetNode(), twin);
  EXPECT_EQ(elements->data[1]->GetNode(), other);
  // The mesh is the same object in both elements, so a change made through one is seen by the
  // other. The shared mark tells the second element that the mesh is not its own.
  EXPECT_EQ(elements->data[1]->GetMesh(), elements->data[0]->GetMesh());
  EXPECT_TRUE(elements->data[1]->IsMeshShared());
  // Sharing the geometry adds an element on its model's node and no node:
  // the same models with the geometry on one of them give as many nodes.
  LOADED single(File(objects, OO(10, 0) + OO(11, 0) + OO(12, 0) + OO(40, 10)));
  ASSERT_EQ(single.result, single.object);
  EXPECT_EQ(loaded.object->GetNodes()->size, single.object->GetNodes()->size);
}

TEST(GRPFILE3DFBXSCENE, OfHeldNodesOfOneNameTheLastIsTaken)
{
  // GRPOBJECT's own lookup by name gives the last node of a name: a model of
  // that name is that node, and its child hangs under it.
  std::string objects = Object("Model", 10, "Model::Box", "Null") + Object("Model", 11, "Model::Kid", "Null");
  GRPFILE3DFBX reader;
  GRPOBJECT object;
  // Two held nodes share the model's name and a third has another name, so "the last of the name"
  // is a different node from the last of the list.
  GRPNODE* held[3];
  const char16_t* names[3] = {u"Model::Box", u"Model::Box", u"Model::Other"};
  for (int k = 0; k < 3; k++)
  {
    held[k] = object.CreateNode();
    held[k]->SetName(names[k]);
  }
  reader.SetObject(&object);
  // The object is not empty when the load starts; the file is added to what it holds.
  ASSERT_EQ(reader.LoadText(File(objects, OO(10, 0) + OO(11, 10)), u"more.fbx"), &object);
  GRPNODE* kid = nullptr;
  uint32_t boxes = 0;
  for (uint32_t k = 0; k < object.GetNodes()->size; k++)
  {
    GRPNODE* node = object.GetNodes()->data[k];
    // Counts held and new nodes alike, so a third "Model::Box" made by the load would show here.
    boxes += *node->GetName() == "Model::Box";
    kid = *node->GetName() == "Model::Kid" ? node : kid;
  }
  EXPECT_EQ(boxes, 2u);
  ASSERT_NE(kid, nullptr);
  // held[1] is the second of the two boxes; held[0] would mean that the first match was taken.
  EXPECT_EQ(kid->GetAttachedTo(), held[1]);
  // LOADED is not used here, so the library is deleted by hand.
  GRPMATERIALLIBRARY::DelInstance();
}

TEST(GRPFILE3DFBXSCENE, NamesHeldBeforeTheLoadAreFound)
{
  // A node and an element the target held before the load are taken by the
  // models of their name (several files into one object); nothing is read
  // into them again.
  std::string objects = Object("Model", 10, "Model::Box", "Mesh", P("Lcl Translation", "Lcl Translation", "9,9,9")) +
                        Object("Model", 11, "Model::Box", "Mesh") + Triangle(40) + Triangle(41);
  GRPFILE3DFBX reader;
  GRPOBJECT object;
  GRPNODE* box = object.CreateNode();
  box->SetName(u"Model::Box");
  GRPELEMENT* element = object.CreateElement();
  element->SetName(u"Model::Box");
  // The held element is tied to the held node in the way a load would do it, so the models find a
  // finished pair.
  element->SetNode(box);
  reader.SetObject(&object);
  // Loading onto names that are already held is a success and not a refusal.
  ASSERT_EQ(reader.LoadText(File(objects, OO(10, 0) + OO(11, 0) + OO(40, 10) + OO(41, 11)), u"more.fbx"), &object);
  uint32_t boxes = 0;
  for (uint32_t k = 0; k < object.GetNodes()->size; k++)
    boxes += *object.GetNodes()->data[k]->GetName() == "Model::Box";
  EXPECT_EQ(boxes, 1u);
  // The file says 9,9,9, so 0 shows that the held node was taken without reading the model's
  // properties into it.
  EXPECT_EQ(box->GetPosition()->x, 0.0f);
  // Two geometries are linked to models of this name, yet no element is added beside the one held
  // before.
  ASSERT_EQ(object.GetElements()->size, 1u);
  EXPECT_EQ(object.GetElements()->data[0], element);
  GRPMATERIALLIBRARY::DelInstance();
}
