// The pre/post rotations, pivots and geometric transform of a model loaded
// by the classic readers, changed after the scene's first frame: copied
// from a node that has them, reset by a copy from one that has none, or set
// anew. After the next frames the node stands exactly where the same model
// written with those values from the start stands.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpscene.h"
#include "tests/import/fbxclassicload.h"
#include "tests/import/fbxscenetext.h"
#include "tests/import/importscene.h"
#include "tests/support/gltestwindow.h"

namespace
{
const std::string PLAIN = P("Lcl Translation", "Lcl Translation", "4,0,0");
const std::string PARTS =
    P("Lcl Translation", "Lcl Translation", "1,2,3") + P("Lcl Rotation", "Lcl Rotation", "10,20,30") +
    P("Lcl Scaling", "Lcl Scaling", "2,1,0.5") + P("RotationActive", "bool", "1") +
    P("PreRotation", "Vector3D", "-90,0,0") + P("PostRotation", "Vector3D", "0,45,15") +
    P("GeometricTranslation", "Vector3D", "0,0,4") + P("RotationPivot", "Vector3D", "1,2,0") +
    P("ScalingPivot", "Vector3D", "0,1,1") + P("RotationOffset", "Vector3D", "0.5,0,0");
const std::string CHANGED = P("Lcl Translation", "Lcl Translation", "1,2,3") +
                            P("Lcl Rotation", "Lcl Rotation", "10,20,30") + P("RotationActive", "bool", "1") +
                            P("PreRotation", "Vector3D", "0,30,0") + P("RotationPivot", "Vector3D", "2,0,0");

// Models A and B under the root.
std::string TwoModels(const std::string& a, const std::string& b)
{
  return File(Object("Model", 10, "Model::A", "Null", a) + Object("Model", 11, "Model::B", "Null", b),
              OO(10, 0) + OO(11, 0));
}

struct CASE
{
  const char* what;
  std::string before;
  // Applied to A after the first frame; pivots when the reader reads them.
  std::function<void(GRPNODE* a, GRPNODE* b, bool pivots)> change;
  std::string expected;
};

void SetChanged(GRPNODE* a, bool pivots)
{
  a->SetPreRotation(0.0f, 30.0f, 0.0f);
  a->SetHasPreRotation(true);
  if (pivots)
  {
    a->SetRotationPivot(2.0f, 0.0f, 0.0f);
    a->SetHasPivots(true);
  }
  a->UpdateGeometricTransform();
  // The rotation marked, so that the pre-rotation takes part.
  a->SetRotation(a->GetRotation()->x, a->GetRotation()->y, a->GetRotation()->z);
}

void MarkedAfterACopy(GRPNODE* a, GRPNODE* b, bool pivots)
{
  a->CopyFrom(b);
  a->SetHasPreRotation(true);
  a->SetHasPivots(pivots);
  a->UpdateGeometricTransform();
  a->SetRotation(a->GetRotation()->x, a->GetRotation()->y, a->GetRotation()->z);
}

std::vector<CASE> Cases()
{
  return {
      {"copied from a node with parts", TwoModels(PLAIN, PARTS), [](GRPNODE* a, GRPNODE* b, bool) { a->CopyFrom(b); },
       TwoModels(PARTS, PARTS)},
      {"reset by a copy from a node without parts", TwoModels(PARTS, PLAIN),
       [](GRPNODE* a, GRPNODE* b, bool) { a->CopyFrom(b); }, TwoModels(PLAIN, PLAIN)},
      // The parts the copy left at their defaults take part as such.
      {"reset, then its parts marked", TwoModels(PARTS, PLAIN), MarkedAfterACopy,
       TwoModels(PLAIN + P("RotationActive", "bool", "1") + P("PreRotation", "Vector3D", "0,0,0") +
                     P("RotationPivot", "Vector3D", "0,0,0"),
                 PLAIN)},
      {"parts changed", TwoModels(PARTS, PLAIN), [](GRPNODE* a, GRPNODE*, bool pivots) { SetChanged(a, pivots); },
       TwoModels(CHANGED + P("Lcl Scaling", "Lcl Scaling", "2,1,0.5") + P("PostRotation", "Vector3D", "0,45,15") +
                     P("GeometricTranslation", "Vector3D", "0,0,4") + P("ScalingPivot", "Vector3D", "0,1,1") +
                     P("RotationOffset", "Vector3D", "0.5,0,0"),
                 PLAIN)},
      {"parts set on a node that had none",
       TwoModels(P("Lcl Translation", "Lcl Translation", "1,2,3") + P("Lcl Rotation", "Lcl Rotation", "10,20,30") +
                     P("RotationActive", "bool", "1"),
                 PLAIN),
       [](GRPNODE* a, GRPNODE*, bool pivots) { SetChanged(a, pivots); }, TwoModels(CHANGED, PLAIN)},
  };
}

struct PLACED
{
  GRPMATRIX world;
  bool geometricInUse = false;
  GRPMATRIX geometric;
};

// Model A after three frames of the scene, the change (if any) made after
// the first.
PLACED Place(GLTESTWINDOW* window, const char* reader, const std::string& text,
             const std::function<void(GRPNODE*, GRPNODE*, bool)>& change, const std::string& what)
{
  PLACED placed;
  IMPORTSCENE view(window, 0.0f, 0.0f, 50.0f);
  EXPECT_TRUE(view.ready) << what;
  if (!view.ready)
    return placed;
  auto* object = new GRPOBJECT();
  GRPOBJECT* loaded = LoadClassic(reader, text, u"parts.fbx", object);
  GRPMATERIALLIBRARY::DelInstance();
  if (loaded != object)
  {
    ADD_FAILURE() << what << " not loaded";
    delete object;
    return placed;
  }
  view.scene->AddObject(object);
  GRPNODE* a = object->GetNode(u"Model::A");
  GRPNODE* b = object->GetNode(u"Model::B");
  if (!a || !b)
  {
    ADD_FAILURE() << what << " lacks a model";
    return placed;
  }
  for (int frame = 1; frame <= 3; frame++)
  {
    view.Draw();
    if (frame == 1 && change)
      change(a, b, std::string(reader) == "GRPMODELFBX");
  }
  placed.world = *a->GetWorldMatrix();
  placed.geometricInUse = a->IsGeometricInUse();
  placed.geometric = *a->GetGeometricMatrix();
  return placed;
}
} // namespace

class FbxTransformParts : public GLTEST
{
};

TEST_F(FbxTransformParts, ChangedAfterTheFirstFramePlacedAsWrittenFromTheStart)
{
  for (const CASE& c : Cases())
    for (const char* reader : {"GRPMODELFBX", "GRPFILE3DFBX"})
    {
      const std::string what = std::string(reader) + " " + c.what;
      const PLACED changed = Place(window, reader, c.before, c.change, what);
      const PLACED written = Place(window, reader, c.expected, nullptr, what + " (written)");
      for (int i = 0; i < 16; i++)
        EXPECT_EQ(changed.world.m[i], written.world.m[i]) << what << " world element " << i;
      ASSERT_EQ(changed.geometricInUse, written.geometricInUse) << what;
      if (written.geometricInUse)
      {
        for (int i = 0; i < 16; i++)
          EXPECT_EQ(changed.geometric.m[i], written.geometric.m[i]) << what << " geometric element " << i;
      }
    }
}
