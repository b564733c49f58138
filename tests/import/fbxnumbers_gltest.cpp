// Numbers no float holds outside animation keys (NaN, inf, 1.#INF, -1.#IND,
// 1e+300, 3.5e+38) in each kind of number of a file: a curve node's
// default, a model's translation, rotation and scaling, a camera's field of
// view, a light's intensity, a vertex, a normal, a texture point, a user
// value, a material's colour and numbers, a skin weight, a cluster's and a
// bind pose's matrices, a blend-shape channel's percent and full weights and
// a shape's vertex. Loaded by both classic readers and played in a scene's
// drawn frames: the number is left out with one line naming the object and
// property (the property keeps its default, the array is as if not written,
// the geometry or layer goes), and no matrix, projection, light, colour,
// weight, bone or vertex is other than finite.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpskin.h"
#include "geometry/grpskincluster.h"
#include "geometry/grpskinpose.h"
#include "geometry/grpsubdeformer.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobject.h"
#include "graphics/grpscene.h"
#include "graphics/grpvertex.h"
#include "platform/mopratimer.h"
#include "tests/import/fbxclassicload.h"
#include "tests/import/importfolder.h"
#include "tests/import/importscene.h"
#include "tests/support/fbxcurverule.h"
#include "tests/support/fbxnumberkinds.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"

using FBXCURVERULE::Replaced;
using FBXNUMBERKINDS::KIND;
using FBXNUMBERKINDS::KINDS;
using FBXNUMBERKINDS::SPELLINGS;

namespace
{
// A clock moved by hand, in microseconds.
class HANDCLOCK : public MOPRA::TIMER
{
public:
  uint64_t GetTicks() override { return now; }
  uint64_t now = 1000;
};

bool Finite(const GRPMATRIX& m)
{
  for (float v : m.m)
    if (!std::isfinite(v))
      return false;
  return true;
}

bool Finite(const float* values, size_t count)
{
  for (size_t k = 0; k < count; k++)
    if (!std::isfinite(values[k]))
      return false;
  return true;
}


// The element's skin, or null.
GRPSKIN* SkinOf(GRPELEMENT* element)
{
  return dynamic_cast<GRPSKIN*>(element->GetSkin());
}

// Whether every weight, matrix and bone of the element's skin is finite.
void ExpectSkinFinite(GRPELEMENT* element, const std::string& what)
{
  GRPSKIN* skin = SkinOf(element);
  if (!skin)
    return;
  KVECTOR<GRPSKIN::CLUSTER*>* clusters = skin->GetClusters();
  for (uint32_t c = 0; c < clusters->size; c++)
  {
    GRPSKIN::CLUSTER* cluster = clusters->data[c];
    EXPECT_TRUE(Finite(*cluster->GetTransformMatrix()) && Finite(*cluster->GetTransformLinkMatrix())) << what;
    for (uint32_t k = 0; k < cluster->GetWeights()->values.size; k++)
      EXPECT_TRUE(std::isfinite(cluster->GetWeights()->values.data[k])) << what << " weight " << k;
  }
  const float* bones = skin->GetBoneMatrices();
  const float* poses = skin->GetPoseMatrices();
  EXPECT_TRUE(!bones || Finite(bones, (size_t)clusters->size * 16)) << what << " bones";
  EXPECT_TRUE(!poses || Finite(poses, (size_t)clusters->size * 16)) << what << " poses";
  for (uint32_t k = 0; skin->GetPose() && k < skin->GetPose()->GetNodes()->size; k++)
    EXPECT_TRUE(Finite(*skin->GetPose()->GetNodes()->data[k]->GetMatrix())) << what << " pose " << k;
}

// Whether every weight and offset of the element's blend shape is finite.
void ExpectMorphFinite(GRPELEMENT* element, const std::string& what)
{
  auto* morph = dynamic_cast<GRPDEFORMER*>(element->GetMorphDeformer());
  if (!morph)
    return;
  float weights[GRPDEFORMER_MAX_CHANNELS] = {};
  morph->GetWeights(weights);
  EXPECT_TRUE(Finite(weights, GRPDEFORMER_MAX_CHANNELS)) << what;
  KVECTOR<GRPSUBDEFORMER*>* channels = &morph->GetSubDeformers()->values;
  for (uint32_t c = 0; c < channels->size; c++)
  {
    GRPSUBDEFORMER* channel = channels->data[c];
    EXPECT_TRUE(std::isfinite(channel->GetWeight())) << what;
    float fractions[GRPDEFORMER_MAX_CHANNELS] = {};
    channel->GetShapeFractions(fractions, GRPDEFORMER_MAX_CHANNELS);
    EXPECT_TRUE(Finite(fractions, GRPDEFORMER_MAX_CHANNELS)) << what;
    for (uint32_t s = 0; s < channel->GetShapeCount(); s++)
      for (uint32_t v = 0; v < channel->GetShape(s)->vertices.size; v++)
        EXPECT_TRUE(Finite(channel->GetShape(s)->vertices.data[v]->data, 3)) << what << " shape vertex " << v;
  }
}

// Whether every matrix, projection, light, colour, skin, blend shape and
// vertex of the object is finite.
void ExpectAllFinite(GRPOBJECT* object, const std::string& what)
{
  for (uint32_t i = 0; i < object->GetNodes()->size; i++)
    EXPECT_TRUE(Finite(*object->GetNodes()->data[i]->GetWorldMatrix())) << what << " node " << i;
  for (uint32_t i = 0; i < object->GetCameras()->size; i++)
  {
    GRPCAMERA* camera = object->GetCameras()->data[i];
    EXPECT_TRUE(Finite(*camera->GetViewMatrix())) << what;
    EXPECT_TRUE(Finite(*camera->GetViewport()->GetProjectionMatrix())) << what;
    EXPECT_TRUE(std::isfinite(camera->GetFieldOfView())) << what;
  }
  for (uint32_t i = 0; i < object->GetLights()->size; i++)
  {
    GRPLIGHT* light = object->GetLights()->data[i];
    EXPECT_TRUE(std::isfinite(light->GetIntensity()) && std::isfinite(light->GetMultiplier())) << what;
    EXPECT_TRUE(Finite(*light->GetWorldMatrix())) << what;
  }
  for (uint32_t i = 0; i < object->GetElements()->size; i++)
  {
    GRPELEMENT* element = object->GetElements()->data[i];
    GRPMATERIALATTRIBUTES* attributes = element->GetNode()->GetAttributes();
    const GRPCOLOR& diffuse = *attributes->GetDiffuseColor();
    const GRPCOLOR& own = *element->GetColor();
    const float colour[8] = {diffuse.GetRed(), diffuse.GetGreen(), diffuse.GetBlue(), diffuse.GetAlpha(),
                             own.GetRed(),     own.GetGreen(),     own.GetBlue(),     own.GetAlpha()};
    EXPECT_TRUE(Finite(colour, 8) && std::isfinite(attributes->GetOpacity()) &&
                std::isfinite(attributes->GetShininess()))
        << what;
    ExpectSkinFinite(element, what);
    ExpectMorphFinite(element, what);
    GRPMESH* mesh = element->GetMesh();
    const float* data = mesh ? mesh->GetVertexData() : nullptr;
    for (int64_t k = 0; data && k < (int64_t)mesh->GetVertexCount() * GRPMESH_VERTEX_FLOATS; k++)
      if (!std::isfinite(data[k]))
      {
        ADD_FAILURE() << what << " element " << i << " vertex float " << k << " is " << data[k];
        break;
      }
  }
}

// The vertices of the drawn elements.
int32_t VerticesDrawn(GRPOBJECT* object)
{
  int32_t count = 0;
  for (uint32_t i = 0; i < object->GetElements()->size; i++)
    if (GRPMESH* mesh = object->GetElements()->data[i]->GetMesh())
      count += mesh->GetVertexCount();
  return count;
}

// The numbers read outside matrices and arrays: N's user value, the
// material's and own colour on M's element and the blend-shape channel's
// percent.
std::vector<float> ReadNumbers(GRPOBJECT* object)
{
  std::vector<float> numbers;
  GRPNODE* n = object->GetNode(u"Model::N");
  numbers.push_back(n ? (float)n->GetUserValue() : -1.0f);
  for (uint32_t i = 0; i < object->GetElements()->size; i++)
  {
    GRPELEMENT* element = object->GetElements()->data[i];
    GRPMATERIALATTRIBUTES* attributes = element->GetNode()->GetAttributes();
    const GRPCOLOR& diffuse = *attributes->GetDiffuseColor();
    const GRPCOLOR& own = *element->GetColor();
    numbers.insert(numbers.end(), {diffuse.GetRed(), diffuse.GetGreen(), diffuse.GetBlue(), diffuse.GetAlpha(),
                                   attributes->GetOpacity(), attributes->GetShininess(), own.GetRed(),
                                   own.GetGreen(), own.GetBlue(), own.GetAlpha()});
    if (auto* morph = dynamic_cast<GRPDEFORMER*>(element->GetMorphDeformer()))
      for (uint32_t c = 0; c < morph->GetSubDeformers()->values.size; c++)
        numbers.push_back(morph->GetSubDeformers()->values.data[c]->GetWeight());
  }
  return numbers;
}

// M's first cluster, or null.
GRPSKIN::CLUSTER* ClusterOf(GRPOBJECT* object)
{
  for (uint32_t i = 0; i < object->GetElements()->size; i++)
    if (GRPSKIN* skin = SkinOf(object->GetElements()->data[i]))
      return skin->GetClusters()->size ? skin->GetClusters()->data[0] : nullptr;
  return nullptr;
}

// The bind pose's entry of the bone B, or null.
GRPSKIN::POSE::NODE* PoseOfBone(GRPOBJECT* object)
{
  for (uint32_t i = 0; i < object->GetElements()->size; i++)
  {
    GRPSKIN* skin = SkinOf(object->GetElements()->data[i]);
    for (uint32_t k = 0; skin && skin->GetPose() && k < skin->GetPose()->GetNodes()->size; k++)
      if (skin->GetPose()->GetNodes()->data[k]->GetKey() == 1040)
        return skin->GetPose()->GetNodes()->data[k];
  }
  return nullptr;
}

// The cluster's Transform or TransformLink, or the bone's bind-pose
// matrix, by the kind's name.
std::vector<float> MatrixOf(GRPOBJECT* object, const std::string& name)
{
  GRPSKIN::CLUSTER* cluster = ClusterOf(object);
  GRPSKIN::POSE::NODE* pose = PoseOfBone(object);
  const GRPMATRIX* matrix = name == "cluster matrix"        ? (cluster ? cluster->GetTransformMatrix() : nullptr)
                            : name == "cluster link matrix" ? (cluster ? cluster->GetTransformLinkMatrix() : nullptr)
                                                            : (pose ? pose->GetMatrix() : nullptr);
  return matrix ? std::vector<float>(matrix->m, matrix->m + 16) : std::vector<float>();
}

std::string Joined(const std::vector<LOGCAPTURE::LINE>& lines)
{
  std::string text;
  for (const LOGCAPTURE::LINE& line : lines)
    text += line.message + "\n";
  return text;
}

// The text without the property line or plain line of the kind.
std::string WithoutLine(const std::string& text, const KIND& kind)
{
  const std::string written = std::string(kind.before) + kind.written + kind.after;
  return kind.before[0] == '"' ? Replaced(text, "P: " + written, "") : Replaced(text, written, "");
}

// The text loaded by the reader into a scene, its take started and played
// over two drawn frames half a second apart; the material library the
// nodes draw with let go after the scene.
struct PLAYED
{
  PLAYED(GLTESTWINDOW* window, const char* reader, const std::string& text) : view(window, 0.0f, 0.0f, 50.0f)
  {
    object = view.ready ? new GRPOBJECT() : nullptr;
    if (object && !LoadClassic(reader, text, u"numbers.fbx", object))
    {
      delete object;
      object = nullptr;
    }
    if (!object)
      return;
    view.scene->AddObject(object);
    auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl());
    auto* clock = new HANDCLOCK();
    if (control)
      control->SetTimer(clock);
    else
      delete clock;
    object->ResetAnimation();
    for (int frame = 0; frame < 2; frame++)
    {
      clock->now += control ? 500000 : 0;
      view.Draw();
    }
  }

  struct LIBRARY
  {
    ~LIBRARY() { GRPMATERIALLIBRARY::DelInstance(); }
  } library;
  IMPORTSCENE view;
  GRPOBJECT* object = nullptr;
};
} // namespace

class FbxNumbersDrawn : public GLTEST
{
};

TEST_F(FbxNumbersDrawn, NumbersNoFloatHoldsAreLeftOutWithOneLine)
{
  const std::string text = ImportFixture("fbx-numbers-every-kind.fbx");
  for (const char* reader : {"GRPMODELFBX", "GRPFILE3DFBX"})
  {
    // The camera and light as read without their property.
    float fieldOfView = 0, intensity = 0;
    int32_t vertices = 0, lightType = -1;
    {
      PLAYED plain(window, reader,
                   Replaced(Replaced(Replaced(text, "P: \"FieldOfView\", \"FieldOfView\", \"\", \"A\",40\n", ""),
                                     "P: \"Intensity\", \"Number\", \"\", \"A\",100\n", ""),
                            "P: \"LightType\", \"enum\", \"\", \"\",1\n", ""));
      ASSERT_NE(plain.object, nullptr) << reader;
      fieldOfView = plain.object->GetCameras()->data[0]->GetFieldOfView();
      intensity = plain.object->GetLights()->data[0]->GetIntensity();
      lightType = plain.object->GetLights()->data[0]->GetType();
      vertices = VerticesDrawn(plain.object);
      ASSERT_GT(vertices, 0) << reader;
    }
    for (const KIND& kind : KINDS)
      for (const char* spelling : SPELLINGS)
      {
        if (!FBXNUMBERKINDS::Reads(kind, reader))
          continue;
        const std::string what = std::string(reader) + " " + kind.what + " " + spelling;
        const std::string written = std::string(kind.before) + kind.written + kind.after;
        ASSERT_NE(text.find(written), std::string::npos) << what;
        const std::string name = kind.what;
        // What the reader makes of the file without the property or matrix.
        const bool property = name == "user value" || name == "diffuse colour" || name == "opacity" ||
                          name == "shininess" || name == "deform percent" ||
                              name == "geometry colour" || name == "geometry colour line";
        const bool matrix = name == "cluster matrix" || name == "cluster link matrix" || name == "pose matrix";
        std::vector<float> expected;
        if (property || matrix)
        {
          PLAYED without(window, reader,
                         property ? WithoutLine(text, kind)
                              : Replaced(text, std::string(kind.property) + ": *16", "Unread: *16"));
          ASSERT_NE(without.object, nullptr) << what;
          expected = property ? ReadNumbers(without.object) : MatrixOf(without.object, name);
        }
        LOGCAPTURE log;
        PLAYED played(window, reader, Replaced(text, written, kind.before + std::string(spelling) + kind.after));
        ASSERT_NE(played.object, nullptr) << what;
        EXPECT_EQ(log.GetLines().size(), 1u) << what << ": " << Joined(log.GetLines());
        const std::string line = std::string("\"numbers.fbx\": \"") + kind.object +
                                 "\" has a number no float holds in \"" + kind.property + "\": it is left out";
        EXPECT_TRUE(log.Has(line)) << what;
        ExpectAllFinite(played.object, what);
        GRPOBJECT* object = played.object;
        GRPNODE* n = object->GetNode(u"Model::N");
        GRPNODE* m = object->GetNode(u"Model::M");
        ASSERT_TRUE(n && m) << what;
        if (name == "default")
        {
          // N's own y where its curve node has none; x on its keys.
          EXPECT_NEAR(n->GetPosition()->y, 2.0f, 1e-5) << what;
          EXPECT_NEAR(n->GetPosition()->x, 3.0f, 1e-3) << what;
        }
        else if (name == "translation")
        {
          EXPECT_EQ(m->GetPosition()->z, 0.0f) << what;
        }
        else if (name == "rotation")
        {
          EXPECT_EQ(n->GetRotation()->x, 0.0f) << what;
        }
        else if (name == "scaling")
        {
          EXPECT_EQ(n->GetScale()->z, 1.0f) << what;
        }
        else if (name == "camera")
        {
          EXPECT_EQ(object->GetCameras()->data[0]->GetFieldOfView(), fieldOfView) << what;
        }
        else if (name == "light")
        {
          EXPECT_EQ(object->GetLights()->data[0]->GetIntensity(), intensity) << what;
        }
        else if (name == "light type")
        {
          EXPECT_EQ(object->GetLights()->data[0]->GetType(), lightType) << what;
        }
        else if (name == "vertex")
        {
          EXPECT_EQ(VerticesDrawn(object), 0) << what;
        }
        else
        {
          EXPECT_EQ(VerticesDrawn(object), vertices) << what;
        }
        if (property)
          EXPECT_EQ(ReadNumbers(object), expected) << what;
        else if (matrix)
          EXPECT_EQ(MatrixOf(object, name), expected) << what;
        else if (name == "unit scale")
          EXPECT_EQ(object->GetUnitScaleFactor(), 1.0f) << what;
        else if (name == "skin weight")
        {
          ASSERT_NE(ClusterOf(object), nullptr) << what;
          EXPECT_EQ(ClusterOf(object)->GetWeights()->values.size, 0u) << what;
        }
      }
  }
}
