#ifndef MOPRA_TESTS_IMPORT_FBXANIMRULE_H
#define MOPRA_TESTS_IMPORT_FBXANIMRULE_H

// Reduced FBX files of node transforms and skinning (copies of the shared
// evidence files, and an "InheritType" file written here), and what the FBX
// rule gives for them, worked out with glm:
//   node:   T x Rpre x R(order) x Rpost^-1 x S, under its parent by the
//           inherit type
//   vertex: sum of w x bone world x cluster Transform x geometric x point,
//           over the four largest weights scaled to sum 1
// One table each for nodes and vertices; both FBX test programs walk them.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/import/fbxscenetext.h"

namespace FBXANIMRULE
{
inline glm::mat4 Turn(float degrees, int axis)
{
  glm::vec3 around(axis == 0, axis == 1, axis == 2);
  return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), around);
}

// The FBX Euler orders: the axis named first turns first (XYZ is
// Rz x Ry x Rx). Order 6, spheric, is read as XYZ.
inline glm::mat4 EulerByOrder(glm::vec3 d, int order)
{
  static const int axes[7][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {0, 1, 2}};
  const int* a = axes[order];
  return Turn(d[a[2]], a[2]) * Turn(d[a[1]], a[1]) * Turn(d[a[0]], a[0]);
}

inline std::string Replace(std::string text, const std::string& from, const std::string& to)
{
  size_t at = text.find(from);
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

// A scaled, turned parent "Model::P" and its child "Model::C" of the
// inherit type.
inline std::string InheritFile(int type)
{
  std::string parent = P("Lcl Rotation", "Lcl Rotation", "0,0,30") + P("Lcl Scaling", "Lcl Scaling", "2,1,1") +
                       P("InheritType", "enum", "1");
  std::string child = P("Lcl Translation", "Lcl Translation", "1,0,0") + P("Lcl Rotation", "Lcl Rotation", "0,0,45") +
                      P("Lcl Scaling", "Lcl Scaling", "1,2,1") + P("InheritType", "enum", std::to_string(type));
  return File(Object("Model", 100, "Model::P", "Null", parent) + Object("Model", 101, "Model::C", "Null", child),
              OO(100, 0) + OO(101, 100), "Maya");
}

// The child's world matrix by the FBX SDK's rules for the three types:
// translation from the parent's world matrix, then
//   RrSs Rp x Rc x Sp x Sc, RSrs Rp x Sp x Rc x Sc, Rrs Rp x Rc x Sc
// (Rrs leaves out the parent's own scale, here all of its world scale).
inline glm::mat4 InheritWorld(int type)
{
  glm::mat4 rp = Turn(30, 2), sp = glm::scale(glm::mat4(1.0f), glm::vec3(2, 1, 1));
  glm::mat4 rc = Turn(45, 2), sc = glm::scale(glm::mat4(1.0f), glm::vec3(1, 2, 1));
  glm::vec4 at = rp * sp * glm::vec4(1, 0, 0, 1);
  glm::mat4 t = glm::translate(glm::mat4(1.0f), glm::vec3(at));
  if (type == 0)
    return t * rp * rc * sp * sc;
  if (type == 2)
    return t * rp * rc * sc;
  return t * rp * sp * rc * sc;
}

struct NODEROW
{
  std::string what;
  std::string text;
  const char* node;
  glm::mat4 world; // in the FBX scene
};

// The text with "RotationActive" 1 written before the first "InheritType":
// order, pre- and post-rotation count only on an active node.
inline std::string Active(const std::string& text)
{
  return Replace(text, "\t\t\tP: \"InheritType\"", "\t\t\tP: \"RotationActive\", \"bool\", \"\", \"\",1\n\t\t\tP: \"InheritType\"");
}

// The world matrix of a chain of plain products of local matrices.
inline glm::mat4 Chain(std::initializer_list<glm::mat4> locals)
{
  glm::mat4 world(1.0f);
  for (const glm::mat4& local : locals)
    world = world * local;
  return world;
}

// read(name): the text of a reduced file.
template <class READ>
inline std::vector<NODEROW> NodeRows(READ read)
{
  std::vector<NODEROW> rows;
  const std::string rotationOrder = read("fbx-anim-rotation-order.fbx"), prePost = Active(read("fbx-anim-pre-post-rotation.fbx"));
  const std::string order = "\"RotationOrder\", \"enum\", \"\", \"\",5";
  const glm::vec3 angles(30, 45, 60);
  for (int k = 0; k <= 6; k++)
    rows.push_back({"rotation order " + std::to_string(k),
                    Active(Replace(rotationOrder, order, "\"RotationOrder\", \"enum\", \"\", \"\"," + std::to_string(k))),
                    "Model::N", EulerByOrder(angles, k)});
  glm::mat4 pre = EulerByOrder(glm::vec3(-90, 0, 0), 0), post = EulerByOrder(glm::vec3(0, 30, 0), 0);
  rows.push_back({"pre- and post-rotation", prePost, "Model::N", pre * glm::inverse(post)});
  // With a local rotation in order YXZ, from 3ds Max.
  std::string turned = Replace(prePost, "\"Blender\"", "\"3ds Max\"");
  turned = Replace(turned, "\t\t\tP: \"InheritType\"",
                   "\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",10,20,30\n"
                   "\t\t\tP: \"RotationOrder\", \"enum\", \"\", \"\",3\n\t\t\tP: \"InheritType\"");
  rows.push_back({"pre-, local (YXZ) and post-rotation", turned, "Model::N",
                  pre * EulerByOrder(glm::vec3(10, 20, 30), 3) * glm::inverse(post)});
  // "RotationActive" 0, written or not (its default): X, Y, Z, without
  // pre- or post-rotation.
  rows.push_back({"rotation order without RotationActive", rotationOrder, "Model::N", EulerByOrder(angles, 0)});
  const std::string activity = read("fbx-rotation-active-off.fbx");
  rows.push_back({"RotationActive 0 with order ZYX", activity, "Model::OrderInactive", EulerByOrder(angles, 0)});
  rows.push_back({"RotationActive 1 with order ZYX", activity, "Model::OrderActive", EulerByOrder(angles, 5)});
  rows.push_back({"RotationActive 0 with a pre-rotation", activity, "Model::PreInactive", glm::mat4(1.0f)});
  rows.push_back({"RotationActive 1 with a pre-rotation", activity, "Model::PreActive", pre});
  for (int type = 0; type <= 2; type++)
    rows.push_back({"inherit type " + std::to_string(type), InheritFile(type), "Model::C", InheritWorld(type)});
  // P scaled (2, 1, 1), Q turned 90 degrees about z under it, C (of the
  // type, pre-rotated 90 degrees about z, at x = 1) under Q, G at x = 1
  // under C: Q has no scale of its own, so C and G take P's scale along
  // P's axes, as the plain product does, whatever C's type.
  const glm::mat4 p = glm::scale(glm::mat4(1.0f), glm::vec3(2, 1, 1)), q = Turn(90, 2);
  const glm::mat4 c = glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0)) * Turn(90, 2);
  const glm::mat4 g = glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0));
  for (const char* file : {"fbx-inherit-rrss-scaled-parent.fbx", "fbx-inherit-rsrs-control.fbx", "fbx-inherit-rrs-scaled-parent.fbx"})
  {
    rows.push_back({std::string(file) + " C", read(file), "Model::C", Chain({p, q, c})});
    rows.push_back({std::string(file) + " G", read(file), "Model::G", Chain({p, q, c, g})});
  }
  return rows;
}

struct VERTEXROW
{
  std::string what;
  std::string text;
  glm::vec3 rest;  // the control point as the file gives it
  glm::vec3 drawn; // in the FBX scene
};

// Bone k of the five-weights chain: at (0, 1, 0) in its parent, turned 30
// degrees about z; its cluster's Transform moves by (0, -k, 0).
inline glm::vec3 FiveWeights()
{
  const float weights[5] = {0.1f, 0.15f, 0.2f, 0.25f, 0.3f};
  glm::mat4 bone = Turn(30, 2);
  glm::vec4 sum(0.0f);
  float kept = 0.15f + 0.2f + 0.25f + 0.3f; // the four largest
  for (int k = 0; k < 5; k++)
  {
    if (k > 0)
      bone = bone * glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0)) * Turn(30, 2);
    glm::mat4 transform = glm::translate(glm::mat4(1.0f), glm::vec3(0, -(float)k, 0));
    if (k > 0)
      sum += weights[k] / kept * (bone * transform * glm::vec4(1, 0, 0, 1));
  }
  return glm::vec3(sum);
}

inline std::vector<VERTEXROW> VertexRows(const std::string& withoutPose, const std::string& fiveWeights,
                                         const std::string& geometric)
{
  glm::vec3 rest(1, 0, 0);
  glm::vec4 p(rest, 1.0f);
  glm::mat4 shift = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0, 0));
  return {
      {"skin without a bind pose", withoutPose, rest, glm::vec3(Turn(30, 2) * p)},
      {"five weights", fiveWeights, rest, FiveWeights()},
      {"geometric translation of a skinned mesh", geometric, rest, glm::vec3(Turn(30, 2) * shift * p)},
  };
}
} // namespace FBXANIMRULE

#endif
