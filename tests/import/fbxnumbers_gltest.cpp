// Numbers no float holds outside animation keys (NaN, inf, 1.#INF, -1.#IND,
// 1e+300, 3.5e+38) in each kind of number of a file: a curve node's
// default, a model's translation, rotation and scaling, a camera's field of
// view, a light's intensity, a vertex, a normal and a texture point. Loaded
// by both classic readers and played in a scene's drawn frames: the number
// is left out with one line naming the object and property (the property
// keeps its default, the geometry or layer goes), and no matrix,
// projection, light or vertex is other than finite.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/grpanimationcontrol.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobject.h"
#include "graphics/grpscene.h"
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

// Whether every matrix, projection, light and vertex of the object is finite.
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
    GRPMESH* mesh = object->GetElements()->data[i]->GetMesh();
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

// The text loaded by the reader into a scene, its take started and played
// over two drawn frames half a second apart.
struct PLAYED
{
  PLAYED(GLTESTWINDOW* window, const char* reader, const std::string& text) : view(window, 0.0f, 0.0f, 50.0f)
  {
    object = view.ready ? LoadClassicNew(reader, text, u"numbers.fbx") : nullptr;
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
    int32_t vertices = 0;
    {
      PLAYED plain(window, reader, Replaced(Replaced(text, "P: \"FieldOfView\", \"FieldOfView\", \"\", \"A\",40\n", ""),
                                            "P: \"Intensity\", \"Number\", \"\", \"A\",100\n", ""));
      ASSERT_NE(plain.object, nullptr) << reader;
      fieldOfView = plain.object->GetCameras()->data[0]->GetFieldOfView();
      intensity = plain.object->GetLights()->data[0]->GetIntensity();
      vertices = VerticesDrawn(plain.object);
      ASSERT_GT(vertices, 0) << reader;
    }
    for (const KIND& kind : KINDS)
      for (const char* spelling : SPELLINGS)
      {
        const std::string what = std::string(reader) + " " + kind.what + " " + spelling;
        const std::string written = std::string(kind.before) + kind.written + kind.after;
        ASSERT_NE(text.find(written), std::string::npos) << what;
        LOGCAPTURE log;
        PLAYED played(window, reader, Replaced(text, written, kind.before + std::string(spelling) + kind.after));
        ASSERT_NE(played.object, nullptr) << what;
        EXPECT_EQ(log.GetLines().size(), 1u) << what;
        const std::string line = std::string("\"numbers.fbx\": \"") + kind.object +
                                 "\" has a number no float holds in \"" + kind.property + "\": it is left out";
        EXPECT_TRUE(log.Has(line)) << what;
        ExpectAllFinite(played.object, what);
        GRPOBJECT* object = played.object;
        GRPNODE* n = object->GetNode(u"Model::N");
        GRPNODE* m = object->GetNode(u"Model::M");
        ASSERT_TRUE(n && m) << what;
        const std::string name = kind.what;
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
        else if (name == "vertex")
        {
          EXPECT_EQ(VerticesDrawn(object), 0) << what;
        }
        else
        {
          EXPECT_EQ(VerticesDrawn(object), vertices) << what;
        }
      }
  }
}
