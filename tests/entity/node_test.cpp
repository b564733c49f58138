/*
 * Checks node transforms: poses given through the setters must build the same matrices as GLM
 * does, and parents, angles, turning and animation channels must act as expected. The setters
 * store values and UpdateLocalMatrix turns them into a local matrix. UpdateWorldMatrix then
 * multiplies along the chain of parents, so the local matrices have to be built before it. The
 * poses table is shared by several tests, which pick rows by index.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "entity/mopraanimationchannel.h"
#include "entity/mopranode.h"
#include "tests/support/logcapture.h"

// Poses are checked against matrices built with GLM: T x Rz x Ry x Rx x S.

namespace
{
const float DEG = 0.017453292519943295f;

struct POSE
{
  glm::vec3 position;
  glm::vec3 rotation; // degrees
  glm::vec3 scale;
};

// GLM multiplies each new factor on the right, so the code reads T, Rz, Ry, Rx, S while a point is
// scaled first and translated last. glm::rotate takes radians, hence DEG.
glm::mat4 Expected(const POSE& pose)
{
  glm::mat4 m = glm::translate(glm::mat4(1.0f), pose.position);
  m = glm::rotate(m, pose.rotation.z * DEG, glm::vec3(0, 0, 1));
  m = glm::rotate(m, pose.rotation.y * DEG, glm::vec3(0, 1, 0));
  m = glm::rotate(m, pose.rotation.x * DEG, glm::vec3(1, 0, 0));
  return glm::scale(m, pose.scale);
}

::testing::AssertionResult Near(const GRPMATRIX& a, const glm::mat4& b, float eps = 1e-4f)
{
  // value_ptr gives the columns one after another, so m has to be column-major too, with the
  // translation in 12 to 14.
  const float* g = glm::value_ptr(b);
  // The tolerance grows with the expected value: 1000 may be off by 0.1, while values below 1 keep
  // 1e-4. The negated <= also fails on NaN.
  for (int i = 0; i < 16; i++)
    if (!(std::fabs(a.m[i] - g[i]) <= eps * std::fmax(1.0f, std::fabs(g[i]))))
      return ::testing::AssertionFailure() << "m" << i << ": " << a.m[i] << " vs " << g[i];
  return ::testing::AssertionSuccess();
}

void Apply(MOPRA::NODE& node, const POSE& pose)
{
  node.SetPosition(pose.position.x, pose.position.y, pose.position.z);
  node.SetRotation(pose.rotation.x, pose.rotation.y, pose.rotation.z);
  node.SetScaleXYZ(pose.scale.x, pose.scale.y, pose.scale.z);
}

// Tests use rows 1, 3 and 5 by index: a plain move, a quarter turn about y, and a pose with every
// component set and one scale negative. New rows belong at the end.
const POSE poses[] = {
  {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
  {{1, 2, 3}, {0, 0, 0}, {1, 1, 1}},
  {{0, 0, 0}, {90, 0, 0}, {1, 1, 1}},
  {{0, 0, 0}, {0, 90, 0}, {1, 1, 1}},
  {{0, 0, 0}, {0, 0, 90}, {1, 1, 1}},
  {{-4, 0.5f, 7}, {30, -45, 60}, {2, 0.5f, -1}},
  {{1e3f, -1e3f, 0}, {370, 720, -190}, {1e-3f, 1, 3}},
};
} // namespace

TEST(Node, LocalMatricesMatchTheProductOfTheirParts)
{
  for (const POSE& pose : poses)
  {
    MOPRA::NODE node;
    Apply(node, pose);
    node.UpdateLocalMatrix();
    EXPECT_TRUE(Near(node.GetLocalMatrix(), Expected(pose)));
    // Without parent the world matrix is the local one.
    EXPECT_EQ(&node.GetWorldMatrix(), &node.GetLocalMatrix());
  }
}

TEST(Node, OneChangedComponentRebuildsWithTheOthersKept)
{
  MOPRA::NODE node;
  POSE pose = poses[5];
  Apply(node, pose);
  node.UpdateLocalMatrix();
  // Only the rotation changes; the kept translation and scale still count.
  node.SetRotation(10, 20, 30);
  pose.rotation = {10, 20, 30};
  node.UpdateLocalMatrix();
  EXPECT_TRUE(Near(node.GetLocalMatrix(), Expected(pose)));
  node.Move(1, 1, 1);
  pose.position += glm::vec3(1, 1, 1);
  node.Scale(2, 2, 2);
  pose.scale *= 2.0f;
  node.UpdateLocalMatrix();
  EXPECT_TRUE(Near(node.GetLocalMatrix(), Expected(pose)));
}

TEST(Node, WorldMatricesWalkTheWholeChain)
{
  MOPRA::NODE a, b, c;
  Apply(a, poses[5]);
  Apply(b, poses[3]);
  Apply(c, poses[1]);
  ASSERT_TRUE(b.SetParent(&a));
  ASSERT_TRUE(c.SetParent(&b));
  // The world update multiplies what the local matrices hold at that moment. Updating c alone also
  // builds b's world matrix, as the checks show.
  for (MOPRA::NODE* n : {&a, &b, &c})
    n->UpdateLocalMatrix();
  c.UpdateWorldMatrix();
  EXPECT_TRUE(Near(c.GetWorldMatrix(), Expected(poses[5]) * Expected(poses[3]) * Expected(poses[1])));
  EXPECT_TRUE(Near(b.GetWorldMatrix(), Expected(poses[5]) * Expected(poses[3])));
  // The count follows the children attached to a node, and detaching c takes b's back to 0.
  EXPECT_EQ(a.GetReferenceCount(), 1);
  EXPECT_EQ(b.GetReferenceCount(), 1);
  c.SetParent(nullptr);
  EXPECT_EQ(b.GetReferenceCount(), 0);
}

TEST(Node, WorldPositionUsesTheParentsLastBuiltMatrix)
{
  MOPRA::NODE parent, child;
  parent.SetPosition(10, 0, 0);
  child.SetPosition(1, 2, 3);
  child.SetRotation(0, 90, 0);
  child.SetScale(2);
  child.SetParent(&parent);
  // The parent's local matrix is still the identity of construction.
  GRPVECTOR stale = child.GetWorldPosition();
  EXPECT_FLOAT_EQ(stale.x, 1);
  parent.UpdateLocalMatrix();
  // 10 from the parent plus the child's own 1. The child's rotation and scale do not move its
  // origin, and its own local matrix has not been built at this point.
  GRPVECTOR p = child.GetWorldPosition();
  EXPECT_NEAR(p.x, 11, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  EXPECT_NEAR(p.z, 3, 1e-5);
  EXPECT_NEAR(p.w, 1, 1e-6);
}

TEST(Node, SettersMarkAndUpdatesBuild)
{
  MOPRA::NODE node;
  node.UpdateLocalMatrix();
  node.SetPosition(5, 6, 7);
  EXPECT_FLOAT_EQ(node.GetPosition().x, 5);
  EXPECT_FLOAT_EQ(node.GetLocalMatrix().m[12], 0); // not rebuilt yet
  node.UpdateLocalMatrix();
  EXPECT_FLOAT_EQ(node.GetLocalMatrix().m[12], 5);
  // Unlike the setters, ResetTransform rebuilds the local matrix at once.
  node.ResetTransform();
  EXPECT_FLOAT_EQ(node.GetLocalMatrix().m[12], 0);
  EXPECT_FLOAT_EQ(node.GetScale().y, 1);
}

TEST(Node, ParentCycleIsRefused)
{
  MOPRA::NODE a, b, c;
  a.SetName("a");
  c.SetName("c");
  ASSERT_TRUE(b.SetParent(&a));
  ASSERT_TRUE(c.SetParent(&b));
  LOGCAPTURE log;
  // a is already above c, so this would close a loop and a walk up the parents would not end. The
  // refusal must also leave c's reference count alone.
  EXPECT_FALSE(a.SetParent(&c));
  EXPECT_FALSE(a.SetParent(&a));
  EXPECT_EQ(a.GetParent(), nullptr);
  EXPECT_EQ(c.GetReferenceCount(), 0);
  ASSERT_EQ(log.GetLines().size(), 2u);
  EXPECT_EQ(log.GetLines()[0].source, "MOPRA::NODE::SetParent");
  // The chain still ends.
  c.UpdateWorldMatrix();
}

TEST(Node, Angles)
{
  MOPRA::NODE node;
  // Looking straight up is a pitch of -90. Headings count from +z towards +x, so (3, 0, 0) lies at
  // 90, and a target just 0.00005 away gives zero angles.
  GRPVECTOR above = node.GetAnglesTo(GRPVECTOR(0, 5, 0));
  EXPECT_NEAR(above.x, -90, 1e-4);
  EXPECT_NEAR(above.y, 0, 1e-4);
  GRPVECTOR same = node.GetAnglesTo(GRPVECTOR(0, 0, 0.00005f));
  EXPECT_EQ(same.x, 0);
  EXPECT_EQ(same.y, 0);
  GRPVECTOR right = node.GetAnglesTo(GRPVECTOR(3, 0, 0));
  EXPECT_NEAR(right.y, 90, 1e-4);
  node.SetRotation(0, 90, 0);
  node.UpdateLocalMatrix();
  GRPVECTOR forward = node.GetForwardAngles();
  EXPECT_NEAR(forward.y, 90, 1e-4);
}

TEST(Node, TurningWrapsAndStopsUnderOneDegree)
{
  MOPRA::NODE node;
  // Target heading 180 (behind), rotation -10: the difference 190 wraps to -170.
  node.SetRotation(0, -10, 0);
  // Half of -170 is -85, so the node ends at -95.
  node.TurnTowards(GRPVECTOR(0, 0, -5), 0.5f, false);
  EXPECT_NEAR(node.GetRotation().y, -10 - 170 * 0.5f, 1e-3);
  MOPRA::NODE close;
  close.SetRotation(0, 0.5f, 0);
  // Heading 0 against 0.5 is a difference under one degree, so the node stays put even with factor
  // 1.
  close.TurnTowards(GRPVECTOR(0, 0, 5), 1.0f, true);
  EXPECT_FLOAT_EQ(close.GetRotation().y, 0.5f);
  MOPRA::NODE eased;
  eased.TurnTowards(GRPVECTOR(5, 0, 0), 1.0f, true);
  // For 90 degrees rest is 0.5, the share is (1 - 0.25) x 0.19 + 0.01 = 0.1525, and the node turns
  // by 13.725 degrees.
  float rest = 1.0f - 90.0f / 180.0f;
  EXPECT_NEAR(eased.GetRotation().y, 90 * ((1 - rest * rest) * 0.19f + 0.01f), 1e-3);
}

TEST(Node, AnimationChannels)
{
  MOPRA::ANIMATION::CHANNEL channel;
  float* v = channel.GetValues();
  v[0] = 1;
  v[1] = 2;
  v[2] = 3;
  v[3] = 0.25f;
  struct CASE
  {
    int type;
    float x, rotationX, scaleX, visibility;
  } cases[] = {{1, 1, 0, 1, 1}, {2, 0, 1, 1, 1}, {3, 0, 0, 1, 1}, {4, 0, 0, 1, 0.25f}, {5, 0, 0, 1, 1}};
  // Type 1 lands in the position, 2 in the rotation, and 4 takes the fourth value as visibility.
  for (const CASE& c : cases)
  {
    MOPRA::NODE node;
    channel.SetType(c.type);
    node.ApplyAnimation(&channel);
    EXPECT_FLOAT_EQ(node.GetPosition().x, c.x) << c.type;
    EXPECT_FLOAT_EQ(node.GetRotation().x, c.rotationX) << c.type;
    EXPECT_FLOAT_EQ(node.GetScale().x, c.scaleX) << c.type;
    EXPECT_FLOAT_EQ(node.GetVisibility(), c.visibility) << c.type;
  }
}

TEST(Node, CopyTransformRenamesAndKeepsTheParent)
{
  MOPRA::NODE parent, source, copy;
  source.SetName("Model::mixamorig:Hips");
  source.SetPosition(1, 2, 3);
  copy.SetParent(&parent);
  copy.CopyTransform(&source);
  EXPECT_EQ(copy.GetName(), "Model::mixamorig:Hips");
  EXPECT_EQ(copy.GetParent(), &parent);
  EXPECT_FLOAT_EQ(copy.GetPosition().z, 3);
  copy.SetParent(nullptr);
}

TEST(Node, GeometricTransform)
{
  MOPRA::NODE node;
  // The geometric matrix is ready straight after the call, with no update.
  node.SetGeometricTransform(1, 2, 3, 10, 20, 30, 2, 3, 4);
  EXPECT_TRUE(Near(node.GetGeometricMatrix(), Expected({{1, 2, 3}, {10, 20, 30}, {2, 3, 4}})));
}
