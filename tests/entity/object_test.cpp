/*
 * Checks objects built from parts and nodes: bounding boxes, segment, point and box queries,
 * lookup by name, the static registry, the shape factories and cloning. Cubes supplies the query
 * tests with an object whose parts are cubes from -1 to 1, and BOX writes box records by hand for
 * comparing oriented boxes. A test that moves the root calls Update before it asks again. TearDown
 * deletes what is still registered; objects outside the registry are deleted by the tests
 * themselves.
 */
#include <vector>

#include <gtest/gtest.h>

#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopraskin.h"
#include "foundation/grpmatrix.h"
#include "foundation/grpobserver.h"
#include "foundation/grpsubject.h"

namespace
{
// Box record -h..h on every axis around (cx, cy, cz).
struct BOX
{
  // Minimum and maximum for each axis in 0 to 5, full sizes in 6 to 8, centre in 9 to 11, half
  // sizes in 12 to 14. BOX(1, 5, 0, 0) gives 4 and 6 on x, size 2, centre 5 and half 1.
  float v[MOPRA::OBJECT::BOX_FLOATS];
  BOX(float h, float cx = 0, float cy = 0, float cz = 0) : BOX(h, h, h, cx, cy, cz) {}
  BOX(float hx, float hy, float hz, float cx, float cy, float cz)
  {
    const float half[3] = {hx, hy, hz};
    const float centre[3] = {cx, cy, cz};
    for (int a = 0; a < 3; a++)
    {
      v[2 * a] = centre[a] - half[a];
      v[2 * a + 1] = centre[a] + half[a];
      v[6 + a] = 2 * half[a];
      v[9 + a] = centre[a];
      v[12 + a] = half[a];
    }
  }
};

GRPMATRIX Placed(float x, float y, float z, float angleZ)
{
  GRPMATRIX t, r;
  t.BuildTranslationMatrix(x, y, z);
  r.BuildRotationMatrixZ(angleZ);
  // The turn is applied first, about the box's own origin, and the move after it; the other order
  // would swing the position round the z axis.
  return t * r;
}

class Objects : public ::testing::Test
{
protected:
  void TearDown() override
  {
    MOPRA::OBJECT::DeleteAll();
    MOPRA::ENTITY::DeleteAll();
    MOPRA::NODE::DeleteAll();
    MOPRA::MESH::DeleteAll();
  }

  // An object with one part per position, each the unit cube mesh.
  static MOPRA::OBJECT* Cubes(std::initializer_list<GRPVECTOR> positions)
  {
    MOPRA::OBJECT* object = MOPRA::OBJECT::Create();
    for (const GRPVECTOR& p : positions)
    {
      MOPRA::ENTITY* part = MOPRA::ENTITY::Create();
      part->SetMesh(MOPRA::MESH::CreateBox(false));
      // AddEntity returns the part and supplies a node under the root when the part has none, so
      // the position can be set in the same line.
      object->AddEntity(part)->GetNode()->SetPosition(p.x, p.y, p.z);
    }
    object->Update();
    // The box is worked out with the root at the origin. Tests move the root later without
    // repeating this, so the queries have to allow for the root's place themselves.
    object->UpdateBoundingBox();
    return object;
  }
};
} // namespace

TEST_F(Objects, BoundingBoxIsTheUnionOfThePartsShiftedByTheirNodes)
{
  MOPRA::OBJECT* object = Cubes({GRPVECTOR(0, 0, 0), GRPVECTOR(5, 5, 5)});
  const float* box = object->GetBoundingBox();
  // The cubes span -1 to 1 and 4 to 6, so the union runs from -1 to 6: size 7, centre 2.5, half
  // 3.5.
  for (int axis = 0; axis < 3; axis++)
  {
    EXPECT_FLOAT_EQ(box[2 * axis], -1.0f);
    EXPECT_FLOAT_EQ(box[2 * axis + 1], 6.0f);
    EXPECT_FLOAT_EQ(box[6 + axis], 7.0f);
    EXPECT_FLOAT_EQ(box[9 + axis], 2.5f) << "centre = (min + max) / 2";
    EXPECT_FLOAT_EQ(box[12 + axis], 3.5f);
  }
}

TEST_F(Objects, SegmentsAgainstTheBox)
{
  // A segment that lies on a face or meets just a corner counts as a hit, unlike a point on a face
  // in the next test. The line from (-5, -3) to (5, 7) is y = x + 2 and meets the corner (-1, 1);
  // half a unit higher it has y = 1.5 at x = -1 and misses.
  struct CASE
  {
    GRPVECTOR start, end, root;
    bool hit;
  } cases[] = {
    {{0, 5, 0}, {0, -5, 0}, {0, 0, 0}, true},
    {{2, 5, 0}, {2, -5, 0}, {0, 0, 0}, false},
    {{-5, 1, 0}, {5, 1, 0}, {0, 0, 0}, true},     // parallel, on the face
    {{-5, 1.01f, 0}, {5, 1.01f, 0}, {0, 0, 0}, false},
    {{0, 5, 0}, {0, 2, 0}, {0, 0, 0}, false},     // stops short
    {{0, 0.5f, 0}, {0, 0.2f, 0}, {0, 0, 0}, true}, // wholly inside
    {{2, 5, 0}, {2, -5, 0}, {2, 0, 0}, true},     // the root moved under it
    {{-5, -5, -5}, {5, 5, 5}, {0, 0, 0}, true},
    {{-5, -3, 0}, {5, 7, 0}, {0, 0, 0}, true},    // touches the corner
    {{-5, -2.5f, 0}, {5, 7.5f, 0}, {0, 0, 0}, false}, // passes it
  };
  for (const CASE& c : cases)
  {
    MOPRA::OBJECT* object = Cubes({GRPVECTOR(0, 0, 0)});
    object->GetRootNode()->SetPosition(c.root.x, c.root.y, c.root.z);
    object->Update();
    EXPECT_EQ(object->IntersectsSegment(c.start, c.end), c.hit)
      << c.start.ToString() << " -> " << c.end.ToString() << " root " << c.root.ToString();
  }
}

TEST_F(Objects, PointTestsAreStrict)
{
  MOPRA::OBJECT* object = Cubes({GRPVECTOR(0, 0, 0)});
  EXPECT_TRUE(object->ContainsPoint(GRPVECTOR(0.5f, 0.5f, 0.5f)));
  EXPECT_FALSE(object->ContainsPoint(GRPVECTOR(1, 0, 0)));
  EXPECT_FALSE(object->ContainsPoint(GRPVECTOR(0, 0, 1.5f)));
  object->GetRootNode()->SetPosition(10, 0, 0);
  object->Update();
  // 10.5 less the root's 10 is 0.5, inside the box; the old place is now outside.
  EXPECT_TRUE(object->ContainsPoint(GRPVECTOR(10.5f, 0, 0)));
  EXPECT_FALSE(object->ContainsPoint(GRPVECTOR(0, 0, 0)));
  // The hit box is -1..1 until a description sets it.
  EXPECT_TRUE(object->HitboxContainsPoint(GRPVECTOR(10.9f, 0.9f, -0.9f)));
  EXPECT_FALSE(object->HitboxContainsPoint(GRPVECTOR(11, 0, 0)));
}

TEST_F(Objects, OrientedBoxes)
{
  // Touching counts as a hit: two half sizes of 1 meet at distance 2. A cube turned by 45 degrees
  // reaches 1.414 along x, so 2.3 is within 1 + 1.414 and 2.5 is not. In the diagonal row the
  // boxes overlap on x and y; along their own turned axis the distance 3.11 exceeds 2.
  struct CASE
  {
    const char* what;
    BOX a;
    GRPMATRIX ma;
    BOX b;
    GRPMATRIX mb;
    bool hit;
  } cases[] = {
    {"same place", BOX(1), Placed(0, 0, 0, 0), BOX(1), Placed(0, 0, 0, 0), true},
    {"touching faces", BOX(1), Placed(0, 0, 0, 0), BOX(1), Placed(2, 0, 0, 0), true},
    {"apart on x", BOX(1), Placed(0, 0, 0, 0), BOX(1), Placed(2.01f, 0, 0, 0), false},
    {"apart on z, parallel", BOX(1), Placed(0, 0, 0, 0), BOX(1), Placed(0, 0, 3, 0), false},
    {"turned corner reaches", BOX(1), Placed(0, 0, 0, 0), BOX(1), Placed(2.3f, 0, 0, 45), true},
    {"turned corner short", BOX(1), Placed(0, 0, 0, 0), BOX(1), Placed(2.5f, 0, 0, 45), false},
    {"diagonal gap only on a turned axis", BOX(1), Placed(0, 0, 0, 45), BOX(1), Placed(2.2f, 2.2f, 0, 45), false},
    {"record centre counts", BOX(1, 5, 0, 0), Placed(0, 0, 0, 0), BOX(1), Placed(5, 0, 0, 0), true},
    {"thin slab", BOX(5, 0.01f, 5, 0, 0, 0), Placed(0, 0, 0, 0), BOX(1), Placed(0, 1.02f, 0, 0), false},
  };
  for (const CASE& c : cases)
  {
    EXPECT_EQ(MOPRA::OBJECT::IntersectsOrientedBoxes(c.a.v, c.ma, c.b.v, c.mb), c.hit) << c.what;
    // The answer must not depend on which box comes first, so the axes of both have to be tested.
    EXPECT_EQ(MOPRA::OBJECT::IntersectsOrientedBoxes(c.b.v, c.mb, c.a.v, c.ma), c.hit) << c.what << " (swapped)";
  }
  MOPRA::OBJECT* object = Cubes({GRPVECTOR(0, 0, 0)});
  // A hit is reported as 2 and a miss as 0, so a caller must not compare the result with 1 or
  // true.
  EXPECT_EQ(object->IntersectsBox(BOX(1).v, Placed(1.5f, 0, 0, 30)), 2);
  EXPECT_EQ(object->IntersectsBox(BOX(1).v, Placed(4, 0, 0, 30)), 0);
}

TEST_F(Objects, SearchesByName)
{
  MOPRA::OBJECT* object = MOPRA::OBJECT::Create();
  const char* names[] = {"Model::root", "Model::mixamorig:Hips", "Model::mixamorig:Spine"};
  for (const char* n : names)
  {
    MOPRA::NODE* node = MOPRA::NODE::Create();
    node->SetName(n);
    object->GetNodes()->Add(node);
  }
  EXPECT_EQ(object->FindNodeIndex("Model::mixamorig:Spine"), 2);
  // 0 also stands for a name that is not found and cannot be told from the first node; FindNode
  // returns null instead. The whole name has to match, "Model::" included.
  EXPECT_EQ(object->FindNodeIndex("mixamorig:Spine"), 0);
  EXPECT_EQ(object->FindNode("mixamorig:Spine"), nullptr);
  EXPECT_EQ(object->FindNode("Model::mixamorig:Hips"), object->GetNodes()->data[1]);
  MOPRA::ENTITY* part = object->AddEntity(MOPRA::ENTITY::Create());
  part->SetName("Body");
  EXPECT_EQ(object->FindEntity("Body"), part);
  EXPECT_EQ(object->FindEntity("body"), nullptr);
  EXPECT_EQ(part->GetNode()->GetParent(), object->GetRootNode());
}

TEST_F(Objects, RegistryKeepsOrderWhenOneLeaves)
{
  MOPRA::OBJECT* a = MOPRA::OBJECT::Create();
  MOPRA::OBJECT* b = MOPRA::OBJECT::Create();
  MOPRA::OBJECT* c = MOPRA::OBJECT::CreateCube(nullptr);
  EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), 3u);
  // Unregister takes the object out of the list without deleting it, and a second call for the
  // same object does nothing.
  MOPRA::OBJECT::Unregister(b);
  MOPRA::OBJECT::Unregister(b);
  EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), 2u);
  delete b;
  (void)a;
  (void)c;
}

namespace
{
// The objects heard going, in that order.
class GOINGS : public GRPOBSERVER
{
public:
  // Kept for comparing addresses; the subjects are gone by then and must not be read through these
  // pointers.
  std::vector<GRPSUBJECT*> gone;
  bool Notify(int event, GRPSUBJECT* subject) override
  {
    if (event == GRPSUBJECT_EVENT_DELETED)
      gone.push_back(subject);
    return true;
  }
};
} // namespace

TEST_F(Objects, RegistryEntriesLeaveOneByOneAndTheRestGoInOrder)
{
  // Forwards, backwards, every other one and a mixed pick. The first two leave nothing for
  // DeleteAll; the others leave three objects, which must go in the order they were created.
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {0, 2, 4}, {3, 1, 5}};
  for (const std::vector<int>& order : orders)
  {
    SCOPED_TRACE(::testing::PrintToString(order));
    GOINGS goings;
    std::vector<MOPRA::OBJECT*> objects;
    for (int i = 0; i < 6; i++)
    {
      objects.push_back(i % 2 ? MOPRA::OBJECT::CreateCube(nullptr) : MOPRA::OBJECT::Create());
      goings.Subscribe(objects.back()->GetSubject());
    }
    std::vector<bool> gone(objects.size(), false);
    for (size_t step = 0; step < order.size(); step++)
    {
      MOPRA::OBJECT::Unregister(objects[order[step]]);
      delete objects[order[step]];
      gone[order[step]] = true;
      EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), objects.size() - step - 1);
    }
    std::vector<GRPSUBJECT*> rest;
    for (size_t i = 0; i < objects.size(); i++)
      if (!gone[i])
        rest.push_back(objects[i]->GetSubject());
    // The deletions above were heard as well; dropping them leaves the record to DeleteAll alone.
    goings.gone.clear();
    MOPRA::OBJECT::DeleteAll();
    EXPECT_EQ(goings.gone, rest);
    EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), 0u);
  }
}

TEST_F(Objects, AnObjectRegisteredTwiceLeavesOneEntryAtATime)
{
  MOPRA::OBJECT* a = MOPRA::OBJECT::Create();
  MOPRA::OBJECT* b = MOPRA::OBJECT::Create();
  // Create has already registered a, so it is now listed twice. Each Unregister takes one entry,
  // and the third finds none and changes nothing.
  MOPRA::OBJECT::Register(a);
  EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), 3u);
  MOPRA::OBJECT::Unregister(a);
  EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), 2u);
  MOPRA::OBJECT::Unregister(a);
  EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), 1u);
  MOPRA::OBJECT::Unregister(a);
  EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), 1u);
  // Listed twice in the list given, deleted once; b stays registered.
  KVECTOR<MOPRA::OBJECT*> doomed;
  MOPRA::OBJECT::Register(a);
  MOPRA::OBJECT::Register(a);
  doomed.Add(a);
  doomed.Add(a);
  // DeleteEach must strip both registry entries of a, delete it once although the list names it
  // twice, and empty the list.
  MOPRA::OBJECT::DeleteEach(doomed);
  EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), 1u);
  EXPECT_EQ(doomed.size, 0u);
  (void)b;
}

TEST_F(Objects, ShapeFactories)
{
  // The rows are built from top to bottom before the loop starts, so "score" in style 0 has made
  // its mesh before style 7 asks for it. Only the cube is registered; cube and line have their
  // part under the root.
  struct CASE
  {
    MOPRA::OBJECT* object;
    const char* name;
    bool attached;
    bool registered;
  } cases[] = {
    {MOPRA::OBJECT::CreateCube(nullptr), "cube", true, true},
    {MOPRA::OBJECT::CreateSphere(8, 6, 1.0f, nullptr), "sphere", false, false},
    {MOPRA::OBJECT::CreateCylinder(8, 2, nullptr), "cylinder", false, false},
    {MOPRA::OBJECT::CreatePlane(2, 2, nullptr), "plane", false, false},
    {MOPRA::OBJECT::CreateScreenPlane(nullptr), "screenplane", false, false},
    {MOPRA::OBJECT::CreateLine(GRPVECTOR(1, 2, 3)), "line", true, false},
    {MOPRA::OBJECT::CreateBoundingBox(BOX(1).v), "boundingbox", false, false},
    {MOPRA::OBJECT::CreateText("score", 0), "text", false, false},
    {MOPRA::OBJECT::CreateTextFromChars("score", 7), "text", false, false},
  };
  for (const CASE& c : cases)
  {
    ASSERT_EQ(c.object->GetParts()->size, 1u) << c.name;
    MOPRA::ENTITY* part = c.object->GetParts()->data[0];
    EXPECT_EQ(c.object->GetName(), c.name);
    EXPECT_EQ(part->GetName(), c.name);
    EXPECT_NE(part->GetMesh(), nullptr) << c.name;
    EXPECT_EQ(part->GetNode()->GetParent() == c.object->GetRootNode(), c.attached) << c.name;
    // Attached parts move with the root.
    c.object->GetRootNode()->SetPosition(3, 0, 0);
    c.object->Update();
    EXPECT_FLOAT_EQ(part->GetNode()->GetWorldMatrix().m[12], c.attached ? 3.0f : 0.0f) << c.name;
  }
  EXPECT_EQ(cases[0].object->GetParts()->data[0]->GetProgram(), MOPRA::ENTITY::GetDefaultProgram());
  EXPECT_EQ(MOPRA::OBJECT::GetRegisteredCount(), 1u);
  // The text mesh is cached under its text; any other style finds it there.
  EXPECT_EQ(cases[8].object->GetParts()->data[0]->GetMesh(), MOPRA::MESH::FindMesh("text::score"));
  MOPRA::OBJECT* unstyled = MOPRA::OBJECT::CreateText("other", 2);
  // Style 2 makes no mesh for a text that is not cached yet, but the object and its part still
  // exist.
  EXPECT_EQ(unstyled->GetParts()->data[0]->GetMesh(), nullptr);
  delete unstyled;
  // Starts at 1 because the cube is registered and left to TearDown.
  for (size_t i = 1; i < sizeof(cases) / sizeof(cases[0]); i++)
    delete cases[i].object;
}

TEST_F(Objects, ClonesAreReparentedByName)
{
  MOPRA::OBJECT* source = MOPRA::OBJECT::Create();
  source->SetName("figure");
  source->GetRootNode()->SetPosition(1, 2, 3);
  MOPRA::NODE* b = MOPRA::NODE::Create();
  b->SetName("B");
  MOPRA::NODE* a = MOPRA::NODE::Create();
  a->SetName("A");
  a->SetPosition(0, 4, 0);
  a->SetParent(b);
  b->SetParent(source->GetRootNode());
  // The child is listed before its parent, so when the copy of A is made there is no copy of B yet
  // to link it to.
  source->GetNodes()->Add(a);
  source->GetNodes()->Add(b);
  MOPRA::ENTITY* part = MOPRA::ENTITY::Create();
  part->SetName("hand");
  // The part gets its own node under a before AddEntity, which must then leave that parent in
  // place.
  part->CreateNode();
  part->GetNode()->SetParent(a);
  source->AddEntity(part);
  MOPRA::SKIN skin;
  skin.SetName("hand");
  MOPRA::SKIN::BONE bone;
  bone.name = "A";
  skin.AddBone(bone);
  skin.Bind(source);
  part->SetSkin(&skin);
  source->GetHitBox()[1] = 7.0f;
  source->SetPickMask(4);

  MOPRA::OBJECT* copy = source->Clone();
  EXPECT_EQ(copy->GetName(), "figure");
  // The pick mask is not carried over: the source has 4, the copy has 1. Name, hit box and root
  // position are copied.
  EXPECT_EQ(copy->GetPickMask(), 1);
  EXPECT_FLOAT_EQ(copy->GetHitBox()[1], 7.0f);
  EXPECT_FLOAT_EQ(copy->GetRootNode()->GetPosition().y, 2.0f);
  ASSERT_EQ(copy->GetNodes()->size, 2u);
  MOPRA::NODE* copyA = copy->FindNode("A");
  MOPRA::NODE* copyB = copy->FindNode("B");
  ASSERT_TRUE(copyA && copyB);
  EXPECT_NE(copyA, a);
  EXPECT_EQ(copyA->GetParent(), copyB);
  EXPECT_EQ(copyB->GetParent(), copy->GetRootNode());
  MOPRA::ENTITY* copyPart = copy->FindEntity("hand");
  ASSERT_NE(copyPart, nullptr);
  EXPECT_NE(copyPart, part);
  EXPECT_EQ(copyPart->GetNode()->GetParent(), copyA);
  copy->Update();
  // 2 from the root and 4 from A, reached through the copied chain.
  EXPECT_FLOAT_EQ(copyPart->GetNode()->GetWorldMatrix().m[13], 6.0f);

  // The copy's palette is its own: its bones are the copy's nodes.
  ASSERT_NE(copyPart->GetSkin(), nullptr);
  EXPECT_NE(copyPart->GetSkin(), &skin);
  EXPECT_EQ(copyPart->GetSkin()->GetEntity(), copyPart);
  EXPECT_EQ(copyPart->GetSkin()->GetBones()[0].node, copyA);
  // Moving the source's A must show in the source's palette, 1 + 9 = 10, and leave the copy's
  // alone.
  a->SetPosition(9, 4, 0);
  source->Update();
  skin.UpdatePalette();
  copyPart->GetSkin()->UpdatePalette();
  EXPECT_FLOAT_EQ(skin.GetPaletteMatrix(0).m[12], 10.0f);
  EXPECT_FLOAT_EQ(copyPart->GetSkin()->GetPaletteMatrix(0).m[12], 1.0f); // copy of A at x 0, root at 1
  // skin is a local that ends with this test, while part lives on until TearDown and must not keep
  // the pointer.
  part->SetSkin(nullptr);
  delete copy;
}
