#include <vector>

#include <gtest/gtest.h>

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationnode.h"
#include "geometry/grpanimationstack.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpprofiler.h"
#include "graphics/grpshaderlibrary.h"
#include "scenexml/ailogic.h"

namespace
{
GRPNODE* Named(GRPNODE* node, const char16_t* name)
{
  node->SetName(name);
  return node;
}

// A bound animation node of the object's first take, targeting name.
GRPANIMATION::NODE* AddAnimationNode(GRPOBJECT& object, const char16_t* name, int64_t sourceID, bool withCurve)
{
  auto* control = static_cast<GRPANIMATION::CONTROL*>(object.GetAnimationControl());
  GRPANIMATION::STACK* stack = control->GetStack(1);
  if (!stack)
  {
    stack = new GRPANIMATION::STACK();
    stack->AddLayer(new GRPANIMATION::LAYER());
    control->AddStack(stack, 1);
  }
  GRPANIMATION::LAYER* layer = stack->GetLayers()->data[0];
  GRPANIMATION::NODE* node = new GRPANIMATION::NODE();
  layer->AddNode(node);
  node->SetTargetName(name);
  node->SetTargetID(sourceID);
  node->SetPropertyType(1);
  if (withCurve)
  {
    GRPANIMATION::CURVE* curve = new GRPANIMATION::CURVE();
    curve->keyTimes.Add(0);
    curve->keyValues.Add(5.0);
    curve->BuildSegments();
    node->AddCurve(2, curve);
  }
  return node;
}

// Quad mesh of 4 vertices at x + (0, 1, 2, 3) and 6 indices.
GRPMESH* Quad(float x)
{
  std::vector<float> v(4 * GRPMESH_VERTEX_FLOATS, 0.0f);
  for (int i = 0; i < 4; i++)
    v[(size_t)i * GRPMESH_VERTEX_FLOATS] = x + (float)i;
  const int32_t indices[6] = {0, 1, 2, 0, 2, 3};
  GRPMESH* mesh = new GRPMESH();
  mesh->CopyArrays(4, v.data(), 6, indices);
  return mesh;
}
} // namespace

TEST(GrpObject, LookupsFindTheNewestAndAnimationBindsTheOldest)
{
  GRPOBJECT object;
  GRPNODE* first = Named(object.CreateNode(), u"a");
  GRPNODE* second = Named(object.CreateNode(), u"a");
  EXPECT_EQ(object.GetNode(u"a"), second);
  EXPECT_EQ(object.GetNode("a"), second);
  EXPECT_EQ(object.GetNode(u"b"), nullptr);

  GRPANIMATION::NODE* bound = AddAnimationNode(object, u"a", 42, true);
  GRPANIMATION::NODE* noID = AddAnimationNode(object, u"a", 0, true);
  GRPANIMATION::NODE* noCurve = AddAnimationNode(object, u"a", 43, false);
  GRPANIMATION::NODE* unknown = AddAnimationNode(object, u"nobody", 44, true);
  EXPECT_TRUE(object.LinkAnimation());
  EXPECT_EQ(bound->GetTarget(), static_cast<GRPANIMATABLE*>(first));
  EXPECT_TRUE(noID->IsUnbindable());
  EXPECT_TRUE(noCurve->IsUnbindable());
  EXPECT_EQ(unknown->GetTarget(), nullptr);
  EXPECT_FALSE(unknown->IsUnbindable());

  // Playing drives the bound node; a node deleted elsewhere is let go.
  object.ResetAnimation();
  object.GetAnimationControl()->Update();
  EXPECT_FLOAT_EQ(first->GetPosition()->x, 5.0f);
  delete first;
  EXPECT_EQ(bound->GetTarget(), nullptr);
  EXPECT_EQ(object.GetNodes()->size, 1u);
  object.GetAnimationControl()->Update();
}

TEST(GrpObject, CreatedElementGetsANodeOnTheRoot)
{
  GRPOBJECT object;
  GRPNODE* root = object.CreateNode();
  object.SetRootNode(root);
  GRPELEMENT* element = object.CreateElement();
  ASSERT_NE(element, nullptr);
  ASSERT_NE(element->GetNode(), nullptr);
  EXPECT_EQ(element->GetNode()->GetAttachedTo(), root);
  EXPECT_EQ(object.GetNodes()->size, 2u);
  EXPECT_EQ(object.GetElements()->size, 1u);
  EXPECT_GE(element->GetObservers()->Find(&object), 0);

  element->GetNode()->SetName(u"wheel");
  element->SetName(u"first");
  GRPELEMENT* other = object.CreateElement();
  other->SetName(u"first");
  EXPECT_EQ(object.GetElement(u"wheel"), element);
  EXPECT_EQ(object.GetElementByName(u"first"), other);
  EXPECT_EQ(object.GetElementByName(u"first", true), element);
}

TEST(GrpObject, DestroyedMembersLeaveTheLists)
{
  GRPOBJECT object;
  GRPCAMERA* camera = object.CreateCamera();
  object.AddNode(camera); // a camera is a node too
  GRPLIGHT* light = object.CreateLight();
  GRPELEMENT* element = object.CreateElement();
  GRPNODE* elementNode = element->GetNode();
  ASSERT_EQ(object.GetCameras()->size, 1u);
  ASSERT_EQ(object.GetNodes()->size, 2u);

  delete camera;
  EXPECT_EQ(object.GetCameras()->size, 0u);
  EXPECT_EQ(object.GetNodes()->size, 1u);
  delete light;
  EXPECT_EQ(object.GetLights()->size, 0u);
  delete element;
  EXPECT_EQ(object.GetElements()->size, 0u);
  EXPECT_EQ(object.GetNodes()->data[0], elementNode);
}

TEST(GrpObject, EachMemberIsDeletedOnceWhateverListsItIsIn)
{
  // ASan reports a double deletion.
  GRPOBJECT* object = new GRPOBJECT();
  GRPELEMENT* element = object->CreateElement();
  object->AddElement(element);
  GRPLIGHT* light = object->CreateLight();
  object->AddNode(light);
  object->AddCamera(light);
  GRPNODE* target = object->CreateNode();
  light->SetTarget(target);
  object->AddLight(light);
  object->SetLogic(new AI::LOGIC());
  EXPECT_EQ(object->GetElements()->size, 2u);
  delete object;
}

// A hub with many children: one deleted from the middle leaves the node list
// and the hub's observers in order; the object then deletes every node once,
// those listed twice among them (ASan reports a second deletion).
TEST(GrpObject, AWideObjectLosesAMiddleNodeAndDeletesTheRestOnce)
{
  const int32_t live = GRPPROFILER::frame.nodes.load();
  GRPOBJECT* object = new GRPOBJECT();
  GRPNODE* hub = object->CreateNode();
  std::vector<GRPNODE*> children;
  for (int i = 0; i < 1000; i++)
  {
    children.push_back(object->CreateNode());
    children.back()->SetParent(hub);
  }
  GRPCAMERA* camera = object->CreateCamera();
  object->AddNode(camera);
  object->AddElement(object->CreateElement());

  GRPNODE* middle = children[500];
  children.erase(children.begin() + 500);
  delete middle;
  std::vector<GRPNODE*> expected{hub};
  expected.insert(expected.end(), children.begin(), children.end());
  KVECTOR<GRPNODE*>* nodes = object->GetNodes();
  ASSERT_GE(nodes->size, 1000u);
  EXPECT_EQ(std::vector<GRPNODE*>(nodes->data, nodes->data + 1000), expected);
  std::vector<GRPOBSERVER*> watching;
  KVECTOR<GRPOBSERVER*>* observers = hub->GetObservers();
  for (uint32_t i = 0; i < observers->size; i++)
    if (observers->data[i] != object)
      watching.push_back(observers->data[i]);
  EXPECT_EQ(watching, std::vector<GRPOBSERVER*>(children.begin(), children.end()));

  delete object;
  EXPECT_EQ(GRPPROFILER::frame.nodes.load(), live);
}

TEST(GrpObject, CurrentCameraAndIDs)
{
  GRPOBJECT object;
  for (int i = 0; i < 3; i++)
    object.CreateCamera();
  object.SetCurrentCamera(2);
  EXPECT_EQ(object.GetCurrentCamera(), object.GetCameras()->data[2]);
  object.SetCurrentCamera(5);
  EXPECT_EQ(object.GetCurrentCamera(), nullptr);

  GRPELEMENT* a = object.CreateElement();
  GRPELEMENT* b = object.CreateElement();
  object.SetID(7);
  EXPECT_EQ(object.GetID(), 0);
  EXPECT_EQ(a->GetID(), 7);
  EXPECT_EQ(b->GetID(), 7);
}

TEST(GrpObject, SchemeWithAnUnknownProgramStillSetsTheMaterial)
{
  GRPMATERIAL* material = GRPMATERIALLIBRARY::GetInstance()->CreateMaterial(u"scheme-material");
  {
    GRPOBJECT object;
    GRPELEMENT* element = object.CreateElement();
    element->GetNode()->SetName(u"body");
    GRPOBJECT::SCHEME scheme;
    scheme.Add({"body", "NoSuchProgram", "scheme-material"});
    scheme.Add({"nobody", "Red", "scheme-material"});
    object.AddScheme(3, scheme);
    object.ApplyScheme(4); // unknown id: nothing
    EXPECT_EQ(element->GetNode()->GetMaterial(), nullptr);
    object.ApplyScheme(3);
    EXPECT_EQ(element->GetNode()->GetMaterial(), material);
    EXPECT_EQ(element->GetProgram(), nullptr);
  }
  // The material goes once the object that used it has gone.
  GRPMATERIALLIBRARY::GetInstance()->RemoveMaterial(material);
  delete material;
}

// A material shown by an object, its root and an element's node, deleted
// while they live: none of them shows it any more; a material replaced is
// no longer watched, and each holder lets the next one go as well.
TEST(GrpObject, AMaterialThatGoesLeavesItsHoldersWithNone)
{
  GRPOBJECT object;
  object.SetRootNode(object.CreateNode());
  GRPELEMENT* element = object.CreateElement();
  GRPMATERIAL* first = new GRPMATERIAL();
  GRPMATERIAL* second = new GRPMATERIAL();
  object.SetMaterial(first);
  object.SetMaterial(second);
  delete first;
  EXPECT_EQ(object.GetMaterial(), second);
  EXPECT_EQ(element->GetNode()->GetMaterial(), second);
  delete second;
  EXPECT_EQ(object.GetMaterial(), nullptr);
  EXPECT_EQ(object.GetRootNode()->GetMaterial(), nullptr);
  EXPECT_EQ(element->GetNode()->GetMaterial(), nullptr);
}

TEST(GrpObject, MergeAllElementsMovesIndicesByTheVertexCount)
{
  GRPOBJECT object;
  GRPNODE* root = object.CreateNode();
  object.SetRootNode(root);
  for (int i = 0; i < 2; i++)
  {
    GRPELEMENT* element = object.CreateElement();
    element->SetMesh(Quad(0.0f));
    element->GetNode()->SetPosition(10.0f * (float)i, 0, 0);
  }
  object.GetElements()->data[1]->GetBoundingBox()->extents[16] = 4.5f; // e17 of the last
  ASSERT_TRUE(object.MergeAllElements());
  ASSERT_EQ(object.GetElements()->size, 1u);
  GRPMESH* mesh = object.GetElements()->data[0]->GetMesh();
  ASSERT_EQ(mesh->GetVertexCount(), 8);
  ASSERT_EQ(mesh->GetIndexCount(), 12);
  const int32_t expected[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  for (int i = 0; i < 12; i++)
    EXPECT_EQ(mesh->GetIndexData()[i], expected[i]) << i;
  // The second quad was baked at x = 10.
  EXPECT_FLOAT_EQ(mesh->GetVertexData()[4 * GRPMESH_VERTEX_FLOATS], 10.0f);
  EXPECT_FLOAT_EQ(object.GetElements()->data[0]->GetBoundingBox()->extents[0], 4.5f);
  EXPECT_EQ(object.GetNodes()->size, 3u); // the nodes stay
}

// An object of many elements (a long text's glyphs, past the length at
// which it indexes what it watches): one deleted first drops out, the rest
// merge in their order, each at its own position.
TEST(GrpObject, MergeAllElementsOfALongListAfterOneWentAway)
{
  const int COUNT = 40;
  GRPOBJECT object;
  object.SetRootNode(object.CreateNode());
  GRPELEMENT* made[COUNT];
  for (int i = 0; i < COUNT; i++)
  {
    made[i] = object.CreateElement();
    made[i]->SetMesh(Quad(0.0f));
    made[i]->GetNode()->SetPosition(10.0f * (float)i, 0, 0);
  }
  delete made[7];
  ASSERT_EQ(object.GetElements()->size, (uint32_t)COUNT - 1);
  ASSERT_TRUE(object.MergeAllElements());
  ASSERT_EQ(object.GetElements()->size, 1u);
  GRPMESH* mesh = object.GetElements()->data[0]->GetMesh();
  ASSERT_EQ(mesh->GetVertexCount(), 4 * (COUNT - 1));
  for (int quad = 0; quad < COUNT - 1; quad++)
  {
    const int at = quad < 7 ? quad : quad + 1;
    EXPECT_FLOAT_EQ(mesh->GetVertexData()[(size_t)(4 * quad) * GRPMESH_VERTEX_FLOATS], 10.0f * (float)at) << quad;
  }
}

// Elements sharing a mesh from outside the object (a font's glyph), one
// sharing another element's mesh of the object, and one listed twice: each
// comes out moved by its own position once, the shared meshes as they were.
TEST(GrpObject, MergeAllElementsMovesSharedMeshesOnceAndLeavesThemAsTheyWere)
{
  GRPELEMENT owner;
  owner.SetMesh(Quad(0.0f));
  {
    GRPOBJECT object;
    object.SetRootNode(object.CreateNode());
    const float positions[4] = {10.0f, 20.0f, 5.0f, 100.0f};
    GRPELEMENT* made[4];
    GRPNODE* nodes[4];
    for (int i = 0; i < 4; i++)
    {
      made[i] = object.CreateElement();
      nodes[i] = made[i]->GetNode();
      nodes[i]->SetPosition(positions[i], 0, 0);
    }
    ASSERT_TRUE(made[0]->ShareMesh(&owner));
    ASSERT_TRUE(made[1]->ShareMesh(&owner));
    made[2]->SetMesh(Quad(0.0f));
    ASSERT_TRUE(made[3]->ShareMesh(made[2]));
    object.GetElements()->Add(made[0]); // listed again, last
    ASSERT_TRUE(object.MergeAllElements());
    ASSERT_EQ(object.GetElements()->size, 1u);
    GRPMESH* mesh = object.GetElements()->data[0]->GetMesh();
    ASSERT_EQ(mesh->GetVertexCount(), 20);
    const float starts[5] = {10.0f, 20.0f, 5.0f, 100.0f, 10.0f};
    for (int quad = 0; quad < 5; quad++)
      for (int k = 0; k < 4; k++)
      {
        const float* vertex = mesh->GetVertexData() + (size_t)(4 * quad + k) * GRPMESH_VERTEX_FLOATS;
        EXPECT_FLOAT_EQ(vertex[0], starts[quad] + (float)k) << quad << " " << k;
        EXPECT_FLOAT_EQ(vertex[1], 0.0f);
      }
    for (GRPNODE* node : nodes) // the positions are in the vertices
      EXPECT_FLOAT_EQ(node->GetPosition()->x, 0.0f);
  }
  for (int k = 0; k < 4; k++)
    EXPECT_FLOAT_EQ(owner.GetMesh()->GetVertexData()[(size_t)k * GRPMESH_VERTEX_FLOATS], (float)k);
}
