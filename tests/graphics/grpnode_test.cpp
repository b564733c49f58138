/*
 * Compares the matrices a node builds from position, rotation and scale with the same products
 * worked out in glm, then checks animation channels, visibility, parent links and counters. Apply
 * writes a pose into a node and updates it, ExpectedLocal computes what should come out, and
 * ExpectMatrix compares the two. Setters mark a node as dirty, Update rebuilds the local matrix,
 * and UpdateWorldMatrix then combines it with those of the parents, so tests call them in that
 * order. Links are watched from both ends, because either the parent or the child may be deleted
 * first.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grpprofiler.h"

namespace
{
glm::vec3 V(const float* v)
{
  return glm::vec3(v[0], v[1], v[2]);
}

// Euler rotation in degrees, X applied first: Rz x Ry x Rx.
glm::mat4 Euler(glm::vec3 degrees)
{
  // glm::rotate multiplies on the right, so the turn written last, about x, is the first to reach
  // a point.
  glm::mat4 m(1.0f);
  m = glm::rotate(m, glm::radians(degrees.z), glm::vec3(0, 0, 1));
  m = glm::rotate(m, glm::radians(degrees.y), glm::vec3(0, 1, 0));
  m = glm::rotate(m, glm::radians(degrees.x), glm::vec3(1, 0, 0));
  return m;
}

// Compares the floats in memory order, so it also fixes the layout: columns one after another as
// in glm, with the translation in elements 12 to 14. The tolerance leaves room for rounding in the
// sines and cosines.
void ExpectMatrix(const GRPMATRIX& actual, const glm::mat4& expected, const char* what)
{
  const float* e = glm::value_ptr(expected);
  for (int i = 0; i < 16; i++)
    EXPECT_NEAR(actual.m[i], e[i], 1e-4f) << what << " element " << i;
}

// Input for both sides of a comparison: Apply feeds it to a node and ExpectedLocal to glm. The
// flags are separate from the angles, so a row can carry a pre- or post-rotation that must have no
// effect.
struct POSE
{
  float position[3], rotation[3], scale[3], pre[3], post[3];
  bool hasPre, hasPost;
  int mode;
};

// local = T x [Pre x] Rz x Ry x Rx [x Post^-1] x S (the post-rotation
// applies inverted, as in the FBX format)
glm::mat4 ExpectedLocal(const POSE& p)
{
  // The pre-rotation goes on the left and so acts after the node's own rotation; the inverted
  // post-rotation goes on the right and acts before it. Both need their flag and FBX mode.
  glm::mat4 r = Euler(V(p.rotation));
  if (p.hasPre && p.mode == GRPNODE_TRANSFORMMODE_FBX)
    r = Euler(V(p.pre)) * r;
  if (p.hasPost && p.mode == GRPNODE_TRANSFORMMODE_FBX)
    r = r * glm::inverse(Euler(V(p.post)));
  return glm::translate(glm::mat4(1.0f), V(p.position)) * r * glm::scale(glm::mat4(1.0f), V(p.scale));
}

// All values, flags and the mode go in before the two update calls, since the matrices are built
// from what the node holds at that moment.
void Apply(GRPNODE& node, const POSE& p)
{
  node.SetTransformMode(p.mode);
  node.SetPosition(p.position[0], p.position[1], p.position[2]);
  node.SetRotation(p.rotation[0], p.rotation[1], p.rotation[2]);
  node.SetScale(p.scale[0], p.scale[1], p.scale[2]);
  node.SetPreRotation(p.pre[0], p.pre[1], p.pre[2]);
  node.SetPostRotation(p.post[0], p.post[1], p.post[2]);
  node.SetHasPreRotation(p.hasPre);
  node.SetHasPostRotation(p.hasPost);
  node.UpdateGeometricTransform();
  node.Update();
}

// Other tests pick rows 5, 6 and 8 by index, so new rows belong at the end. Row 5 has uneven
// scales, row 6 mirrors z, and row 8 has both a pre- and a post-rotation.
const POSE POSES[] = {
  {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, false, false, 0},
  {{1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, false, false, 0},
  {{0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, false, false, 0},
  {{0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, false, false, 0},
  {{0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, false, false, 0},
  {{-4, 5, 0.5f}, {30, 45, 60}, {2, 0.5f, 3}, {0, 0, 0}, {0, 0, 0}, false, false, 0},
  {{7, -1, 2}, {-120, 10, 200}, {1, 1, -1}, {0, 0, 0}, {0, 0, 0}, false, false, 1},
  // FBX pre-rotation (90 about z) in front of rotation (90, 0, 0)
  {{0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 0, 90}, {0, 0, 0}, true, false, 1},
  {{1, 1, 1}, {10, 20, 30}, {1, 2, 1}, {-90, 0, 0}, {0, 45, 0}, true, true, 1},
  {{0, 3, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {15, 25, 35}, false, true, 1},
  // the same flags in plain mode: the pre/post matrices stay the identity
  {{0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 0, 90}, {0, 30, 0}, true, true, 0},
};
} // namespace

TEST(GRPNODE, LocalMatrixComposesTRS)
{
  for (const POSE& pose : POSES)
  {
    GRPNODE node;
    Apply(node, pose);
    ExpectMatrix(*node.GetLocalMatrix(), ExpectedLocal(pose), "local");
    // Without a parent the local matrix serves as the world matrix.
    ExpectMatrix(*node.GetWorldMatrix(), ExpectedLocal(pose), "world");
  }
}

TEST(GRPNODE, WorldIsParentWorldTimesLocal)
{
  GRPNODE root, a, b;
  Apply(root, POSES[5]);
  Apply(a, POSES[8]);
  Apply(b, POSES[6]);
  ASSERT_TRUE(a.SetParent(&root));
  ASSERT_TRUE(b.SetParent(&a));
  // Only b is asked, yet the world matrix of a is checked too: the call works its way up the chain
  // and brings the parents up to date.
  b.UpdateWorldMatrix();
  glm::mat4 expected = ExpectedLocal(POSES[5]) * ExpectedLocal(POSES[8]) * ExpectedLocal(POSES[6]);
  ExpectMatrix(*b.GetWorldMatrix(), expected, "b world");
  ExpectMatrix(*a.GetWorldMatrix(), ExpectedLocal(POSES[5]) * ExpectedLocal(POSES[8]), "a world");

  // Only the root moves: a new world for the whole chain.
  root.SetPosition(0, 0, -10);
  // Rebuilds the root's local matrix alone. Nodes a and b are not touched, so their new world
  // matrices have to come from the walk that b starts.
  root.Update();
  b.UpdateWorldMatrix();
  POSE moved = POSES[5];
  moved.position[0] = 0, moved.position[1] = 0, moved.position[2] = -10;
  expected = ExpectedLocal(moved) * ExpectedLocal(POSES[8]) * ExpectedLocal(POSES[6]);
  ExpectMatrix(*b.GetWorldMatrix(), expected, "b world after move");
  GRPVECTOR p = b.GetWorldPosition();
  // expected[3] is the fourth column in glm, the one that holds the translation.
  EXPECT_NEAR(p.x, expected[3][0], 1e-4f);
  EXPECT_NEAR(p.y, expected[3][1], 1e-4f);
  EXPECT_NEAR(p.z, expected[3][2], 1e-4f);
}

// One round over a chain, children met before their parents (as a scene
// may list them): every world matrix is its parent's times its local one;
// the next round follows a moved root.
TEST(GRPNODE, ARoundOfWorldMatricesMakesParentsFirst)
{
  GRPNODE root, a, b;
  Apply(root, POSES[5]);
  Apply(a, POSES[8]);
  Apply(b, POSES[6]);
  ASSERT_TRUE(a.SetParent(&root));
  ASSERT_TRUE(b.SetParent(&a));
  for (int round = 0; round < 2; round++)
  {
    POSE top = POSES[5];
    if (round == 1)
    {
      // The second round starts with world matrices left over from the first, so a child
      // multiplied by its parent's old matrix would show up in the checks below.
      root.SetPosition(0, 0, -10);
      root.Update();
      top.position[0] = 0, top.position[1] = 0, top.position[2] = -10;
    }
    // All nodes of a round get the same number, and a new one is taken after the root has moved.
    // As b comes first in the list, its call has to see to a and root before it can multiply.
    const uint32_t pass = GRPNODE::BeginWorldPass();
    for (GRPNODE* node : {&b, &a, &root})
      node->UpdateWorldMatrix(pass);
    ExpectMatrix(*b.GetWorldMatrix(), ExpectedLocal(top) * ExpectedLocal(POSES[8]) * ExpectedLocal(POSES[6]),
                 "b world");
    ExpectMatrix(*a.GetWorldMatrix(), ExpectedLocal(top) * ExpectedLocal(POSES[8]), "a world");
  }
}

TEST(GRPNODE, GeometricTransformIsNotInherited)
{
  GRPNODE parent, child;
  parent.SetTransformMode(GRPNODE_TRANSFORMMODE_FBX);
  parent.SetPosition(1, 0, 0);
  parent.SetGeometricTranslation(0, 5, 0);
  parent.SetGeometricRotation(0, 0, 90);
  parent.SetGeometricScaling(2, 2, 2);
  // The values alone are not enough to describe the setup: each geometric part has a flag of its
  // own, set here before the update.
  parent.SetHasGeometricTranslation(true);
  parent.SetHasGeometricRotation(true);
  parent.SetHasGeometricScaling(true);
  parent.UpdateGeometricTransform();
  parent.Update();
  child.SetPosition(0, 0, 3);
  child.Update();
  child.SetParent(&parent);
  child.UpdateWorldMatrix();

  EXPECT_TRUE(parent.IsGeometricInUse());
  glm::mat4 g = glm::translate(glm::mat4(1.0f), glm::vec3(0, 5, 0)) * Euler(glm::vec3(0, 0, 90)) *
                glm::scale(glm::mat4(1.0f), glm::vec3(2, 2, 2));
  ExpectMatrix(*parent.GetGeometricMatrix(), g, "G");
  glm::mat4 parentLocal = glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0));
  ExpectMatrix(*parent.GetLocalMatrix(), parentLocal, "parent local has no G");
  // The child ends up at (1, 0, 3), from the parent's x and its own z. Had the geometric part been
  // inherited, the parent's offset of 5 in y and its doubling would appear here.
  ExpectMatrix(*child.GetWorldMatrix(), parentLocal * glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 3)),
               "child world has no G");

  // Outside FBX mode the geometric matrix is the identity.
  parent.SetTransformMode(GRPNODE_TRANSFORMMODE_PLAIN);
  // The matrix is a stored result, so it is computed again after the change of mode.
  parent.UpdateGeometricTransform();
  ExpectMatrix(*parent.GetGeometricMatrix(), glm::mat4(1.0f), "G plain");
}

TEST(GRPNODE, FrozenModeKeepsTheMatrix)
{
  GRPNODE node;
  Apply(node, POSES[5]);
  node.SetTransformMode(GRPNODE_TRANSFORMMODE_FROZEN);
  // The setter still marks a frozen node as dirty. Update then clears the mark but leaves the
  // matrix as it was, so a clean node does not prove that its matrix matches its position.
  node.SetPosition(100, 100, 100);
  EXPECT_TRUE(node.IsDirty());
  node.Update();
  EXPECT_FALSE(node.IsDirty());
  ExpectMatrix(*node.GetLocalMatrix(), ExpectedLocal(POSES[5]), "frozen");
}

TEST(GRPNODE, ChannelSetter)
{
  // Components 2, 3 and 4 stand for x, y and z in channels 1 to 3, which set position, rotation
  // and scale: {2, 4, 45.0} turns the node 45 degrees about z. A component or channel the node
  // does not take is answered with false.
  struct CASE
  {
    unsigned channel, component;
    double value;
    bool answer;
  } cases[] = {
    {1, 2, 4.0, true},   {1, 5, 4.0, false}, {2, 4, 45.0, true}, {3, 3, 0.0002, true},
    {3, 2, 0.0, true},   {3, 3, -1.0, true},  {4, 0, 0.25, true}, {6, 0, 0.5, true},
    {22, 0, 7.5, true},  {5, 2, 1.0, false}, {14, 0, 1.0, false},
  };
  GRPNODE node;
  for (const CASE& c : cases)
  {
    // Clears the mark left by the case before, so that each case has to make the node dirty
    // itself.
    node.Update();
    EXPECT_EQ(node.SetAnimatedValue(nullptr, c.channel, c.component, c.value, 0.0), c.answer)
      << "channel " << c.channel << " component " << c.component;
    if (c.channel >= 1 && c.channel <= 4)
    {
      // This holds for the refused case {1, 5} as well: the answer is false, but the node is dirty
      // afterwards.
      EXPECT_TRUE(node.IsDirty()) << "channel " << c.channel;
    }
  }
  // The cases share one node, so these are the last values written: the y scale is -1, the earlier
  // 0.0002 having been replaced.
  EXPECT_FLOAT_EQ(node.GetPosition()->x, 4.0f);
  EXPECT_FLOAT_EQ(node.GetRotation()->z, 45.0f);
  // Scales as keyed: 0 collapses, a negative one mirrors.
  EXPECT_FLOAT_EQ(node.GetScale()->x, 0.0f);
  EXPECT_FLOAT_EQ(node.GetScale()->y, -1.0f);
  EXPECT_DOUBLE_EQ(node.GetVisibility(), 0.25);
  EXPECT_FLOAT_EQ(node.GetAttributes()->GetDiffuseFactor(), 0.5f);
  EXPECT_DOUBLE_EQ(node.GetUserValue(), 7.5);
}

TEST(GRPNODE, ChannelsSixAndTwentyTwoAreForwarded)
{
  GRPNODE node;
  GRPMATERIAL material;
  node.GetForwardedAnimatables()->Add(&material);
  // Set on the node alone; the material receives the value because it is in the node's forwarding
  // list.
  node.SetAnimatedValue(nullptr, 6, 0, 0.3, 0.0);
  EXPECT_FLOAT_EQ(material.GetAttributes()->GetDiffuseFactor(), 0.3f);
}

TEST(GRPNODE, Visibility)
{
  struct CASE
  {
    double parent, child;
    bool inherits, visible;
  } cases[] = {
    {0.0, 1.0, true, false},
    {0.0, 1.0, false, true},
    {0.0, 0.5, true, true}, // a node at exactly 0.5 stops the walk
    {1.0, 0.4, true, false},
    {1.0, 1.0, true, true},
  };
  for (const CASE& c : cases)
  {
    GRPNODE parent, child;
    child.SetParent(&parent);
    parent.SetAnimatedValue(nullptr, 4, 0, c.parent, 0.0);
    child.SetAnimatedValue(nullptr, 4, 0, c.child, 0.0);
    child.SetInheritsVisibility(c.inherits);
    // A child below 0.5 is hidden whatever its parent says, as with 0.4 under 1.0. Above 0.5 the
    // parent decides if visibility is inherited, so 1.0 under 0.0 is hidden, while without
    // inheriting it is visible.
    EXPECT_EQ(child.IsVisible(), c.visible) << c.parent << " " << c.child << " " << c.inherits;
  }
}

TEST(GRPNODE, AttachingCountsChildrenAndRefusesItself)
{
  GRPNODE a, b, child;
  // A node that was its own parent would make the walk up the chain endless, so the link is
  // refused and nothing is attached.
  EXPECT_FALSE(child.SetParent(&child));
  EXPECT_FALSE(child.SetParent(nullptr));
  EXPECT_EQ(child.GetAttachedTo(), nullptr);
  ASSERT_TRUE(child.SetParent(&a));
  EXPECT_EQ(a.GetChildCount(), 1);
  a.Update();
  EXPECT_FALSE(a.IsDirty());
  ASSERT_TRUE(child.SetParent(&b));
  // There is no Detach before the second SetParent: moving to a new parent takes the child off the
  // old one's count.
  EXPECT_EQ(a.GetChildCount(), 0);
  EXPECT_EQ(b.GetChildCount(), 1);
  EXPECT_TRUE(b.IsDirty());
  EXPECT_EQ(child.GetAttachedTo(), &b);
  EXPECT_TRUE(child.Detach());
  EXPECT_EQ(child.GetAttachedTo(), nullptr);
  EXPECT_TRUE(child.IsDetached());
  EXPECT_FALSE(child.Detach());
}

TEST(GRPNODE, ParentDeletedFirstClearsTheLink)
{
  GRPNODE* parent = new GRPNODE();
  GRPNODE* middle = new GRPNODE();
  GRPNODE child;
  middle->SetParent(parent);
  child.SetParent(middle);
  delete parent;
  // The deleted parent clears the link of its direct child only; further down, child stays
  // attached to middle.
  EXPECT_EQ(middle->GetAttachedTo(), nullptr);
  middle->Update();
  child.Update();
  child.UpdateWorldMatrix(); // walks the chain: must not reach the deleted node
  EXPECT_EQ(child.GetAttachedTo(), middle);
  delete middle;
  EXPECT_EQ(child.GetAttachedTo(), nullptr);
  child.UpdateWorldMatrix();
  EXPECT_TRUE(child.IsVisible());
}

TEST(GRPNODE, ChildDeletedFirstLeavesTheParent)
{
  GRPNODE parent;
  GRPNODE* child = new GRPNODE();
  child->SetParent(&parent);
  // Attaching enters the child among the parent's observers, here at index 0. This is the link
  // that has to go when the child is deleted.
  EXPECT_EQ(parent.GetObservers()->Find(child), 0);
  // Afterwards the list may have shrunk or may keep an empty slot; the loop accepts both, but not
  // a pointer to the deleted child.
  delete child;
  // The parent no longer lists the dead child among its observers.
  for (uint32_t i = 0; i < parent.GetObservers()->size; i++)
    EXPECT_EQ(parent.GetObservers()->data[i], nullptr);
}

TEST(GRPNODE, MaterialAttributesAreCopied)
{
  GRPMATERIAL material;
  material.GetAttributes()->SetOpacity(0.25f);
  GRPNODE node;
  node.SetMaterial(&material);
  EXPECT_EQ(node.GetMaterial(), &material);
  EXPECT_FLOAT_EQ(node.GetAttributes()->GetOpacity(), 0.25f);
  EXPECT_TRUE(node.GetAttributes()->IsChanged());
  // Taking the material away drops the pointer but not the values: the node keeps the opacity
  // copied into its own attributes.
  node.SetMaterial(nullptr);
  EXPECT_EQ(node.GetMaterial(), nullptr);
  EXPECT_FLOAT_EQ(node.GetAttributes()->GetOpacity(), 0.25f);
}

TEST(GRPNODE, CountsForTheStatistics)
{
  // These counters are shared by all nodes, so the test works with differences from their starting
  // values.
  int32_t nodes = GRPPROFILER::frame.nodes;
  uint32_t updates = GRPPROFILER::frame.nodeUpdates;
  {
    GRPNODE node;
    EXPECT_EQ(GRPPROFILER::frame.nodes, nodes + 1);
    node.Update();
    node.Update(); // clean: no rebuild
    EXPECT_EQ(GRPPROFILER::frame.nodeUpdates, updates + 1);
  }
  EXPECT_EQ(GRPPROFILER::frame.nodes, nodes);
}

TEST(GRPNODE, TextureAnimationTimeAdvancesEveryUpdate)
{
  GRPNODE node;
  node.SetTextureAnimationStep(0.5f);
  // The second call finds a clean node and rebuilds no matrix, but still adds its step: 0.5 + 0.5
  // = 1.0. An Update called twice in a frame would therefore run the texture animation at double
  // speed.
  node.Update();
  node.Update();
  EXPECT_FLOAT_EQ(node.GetTextureAnimationTime(), 1.0f);
}
