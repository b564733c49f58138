#ifndef MOPRA_TESTS_IMPORT_FBXEXPORTERROWS_H
#define MOPRA_TESTS_IMPORT_FBXEXPORTERROWS_H

// Rows over the small files of tests/import/data written as Maya, 3ds Max
// and MotionBuilder write them: a node or a corner at a time, and where an
// independent FBX reader or the authoring tool puts it. Every reader family
// holds the shared rows; a loader gives World(node) in the file's frame and
// Drawn(rest), the corner at that rest place as each part draws it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/grpmatrix.h"

namespace FBXEXPORTERROWS
{
struct ROW
{
  const char* file;
  double seconds;
  const char* node;              // a node's place, or null
  GRPVECTOR rest;                // else the corners at this rest place
  std::vector<GRPVECTOR> places; // the node's, or each part's corner
  const char* reader = nullptr;  // the row holds for this reader only, or null
};

// A quad of two triangles skinned to two bones under an RrSs chain with a
// scaled grandparent (A (2, 1, 1); B at x 2 turned -45 scaled (1, 2, 1);
// Bone0 at x 2, its Z turned -45 + 90 t; Bone1 at x 1 under it), bound at
// the pose of 0 s. By the FBX rule a corner goes as bone(t) x bone(0)^-1:
// Bone0 stays at (4 + 2 sqrt 2, -2 sqrt 2) with the world turn
// -90 + 90 t and the scale (2, 2, 1), Bone1 two units along its X.
// Corners (6, -2) and (8, -2) follow Bone0, (8, -5) Bone1, (6, -5) half
// of each.
inline std::vector<ROW> SkinRows()
{
  const char* const file = "fbx-skin-rrss-chain.fbx";
  return {
      {file, 0.0, nullptr, {6, -2, 0}, {{6, -2, 0}}},
      {file, 0.0, nullptr, {6, -5, 0}, {{6, -5, 0}}},
      {file, 0.5, nullptr, {6, -2, 0}, {{5.6568542, -2.8284271, 0}}},
      {file, 0.5, nullptr, {8, -2, 0}, {{7.0710678, -1.4142136, 0}}},
      {file, 0.5, nullptr, {8, -5, 0}, {{9.1923882, -3.5355339, 0}}},
      {file, 0.5, nullptr, {6, -5, 0}, {{7.7781746, -4.9497475, 0}}},
      {file, 1.0, nullptr, {6, -2, 0}, {{6, -3.6568542, 0}}},
      {file, 1.0, nullptr, {8, -5, 0}, {{9, -1.6568542, 0}}},
      {file, 1.0, nullptr, {6, -5, 0}, {{9, -3.6568542, 0}}},
      {file, 1.0, "Model::Bone1", {0, 0, 0}, {{8.8284271, -2.8284271, 0}}},
  };
}

// The skin file's text with Bone0 of each other model class a cluster may
// link (the file's Bone0 is a skeleton root): the rows hold for each.
inline std::vector<std::string> SkinTextsOfOtherBoneClasses(const std::string& text)
{
  const std::string root = "\"Model::Bone0\", \"Root\"";
  std::vector<std::string> texts;
  size_t at = text.find(root);
  for (const char* type : {"LimbNode", "Limb", "Null"})
    if (at != std::string::npos)
      texts.push_back(std::string(text).replace(at, root.size(), std::string("\"Model::Bone0\", \"") + type + "\""));
  return texts;
}

inline std::vector<ROW> SharedRows()
{
  const GRPVECTOR none(0, 0, 0);
  return {
      {"fbx-text-indented-with-spaces.fbx", 0.0, "Model::Tri", none, {{1, 2, 3}}},
      {"fbx-text-indented-with-spaces.fbx", 0.0, nullptr, {0, 1, 0}, {{1, 3, 3}}},
      {"fbx-text-indented-with-tabs.fbx", 0.0, "Model::Tri", none, {{1, 2, 3}}},
      {"fbx-text-indented-with-tabs.fbx", 0.0, nullptr, {0, 1, 0}, {{1, 3, 3}}},
      {"fbx-geometry-instanced-twice.fbx", 0.0, nullptr, {1, 0, 0}, {{1, 0, 0}, {6, 0, 0}}},
      {"fbx-limb-under-null.fbx", 0.0, "Model::Tri", none, {{5, 100, 0}}},
      {"fbx-limb-under-null.fbx", 0.0, "Model::Hips", none, {{5, 100, 0}}},
      {"fbx-limb-under-null.fbx", 0.0, "Model::Ref", none, {{5, 0, 0}}},
      {"fbx-connections-curve-before-layer.fbx", 0.5, "Model::N", none, {{5, 0, 0}}},
      {"fbx-connections-curve-after-layer.fbx", 0.5, "Model::N", none, {{5, 0, 0}}},
      // A curve node of defaults (2, 2, 2) whose X curve has one key, 1 at
      // 1 s: the key's value at every time, the defaults elsewhere.
      {"fbx-one-key-curve.fbx", 0.0, "Model::N", none, {{1, 2, 2}}},
      {"fbx-one-key-curve.fbx", 0.5, "Model::N", none, {{1, 2, 2}}},
      {"fbx-one-key-curve.fbx", 1.0, "Model::N", none, {{1, 2, 2}}},
      {"fbx-one-key-curve.fbx", 2.0, "Model::N", none, {{1, 2, 2}}},
      {"fbx-array-comment.fbx", 0.0, nullptr, {1, 0, 0}, {{1, 0, 0}}},
      {"fbx-array-comment.fbx", 0.0, nullptr, {0, 2, 0}, {{0, 2, 0}}},
      // Its rotation space for the limits only: the rotation (30, 60, 90)
      // turns X, Y, Z, without the order or the post-rotation written.
      {"fbx-rotation-space-limit-only.fbx", 0.0, "Model::Tip", none, {{0, 0.5, -0.8660254}}},
      // A Null without a parent line hangs under the file's root, with its
      // child (z 5, then x 1).
      {"fbx-model-without-parent.fbx", 0.0, "Model::Child", none, {{1, 0, 5}}},
      // So too in a file of inches (UnitScaleFactor 2.54), beside a Null
      // linked to the root.
      {"fbx-model-without-parent-inch.fbx", 0.0, "Model::A", none, {{10, 0, 0}}},
      {"fbx-model-without-parent-inch.fbx", 0.0, "Model::B", none, {{-10, 0, 0}}},
      // The LodGroup's file in inches without the LodGroup's parent line.
      {"fbx-model-without-parent-lodgroup-inch.fbx", 0.0, "Model::Tri", none, {{3, 0, 4}}},
      {"fbx-model-without-parent-lodgroup-inch.fbx", 0.0, nullptr, {0, 0, 0}, {{3, 0, 4}}},
      // RrSs under RrSs under a node scaled (2, 1, 1): C turned -90 in all
      // with the scale (2, 2, 1) unsheared, D a unit along its X.
      {"fbx-inherit-rrss-chain.fbx", 0.0, "Model::D", none, {{6.8284271, -4.8284271, 0}}},
      // A LodGroup at (2, 0, 4) carries its LOD_0 (x 1) and the triangle.
      {"fbx-lodgroup-parent.fbx", 0.0, "Model::Tri", none, {{3, 0, 4}}},
      {"fbx-lodgroup-parent.fbx", 0.0, nullptr, {0, 0, 0}, {{3, 0, 4}}},
      // A name with a quote, written "&quot;".
      {"fbx-name-quot.fbx", 0.0, "Model::Pa\"rent", none, {{0, 0, 5}}},
      // An FBX 7 header without the application's SceneInfo.
      {"fbx-header-without-sceneinfo.fbx", 0.0, "Model::Parent", none, {{0, 0, 5}}},
      // In inches: a Null at x 1 under a light at y 80 turned 90 about Z.
      {"fbx-models-under-light-and-camera-inch.fbx", 0.0, "Model::N", none, {{0, 81, 0}}},
      // A light at x 2 under a camera at y 70 turned 90 about Z, carrying a
      // triangle at x 1 (corners (0, 0), (1, 0), (0, 1)).
      {"fbx-lamp-and-mesh-on-camera-inch.fbx", 0.0, "Model::Lamp", none, {{0, 72, 0}}},
      {"fbx-lamp-and-mesh-on-camera-inch.fbx", 0.0, "Model::Tri", none, {{0, 73, 0}}},
      {"fbx-lamp-and-mesh-on-camera-inch.fbx", 0.0, nullptr, {1, 0, 0}, {{0, 74, 0}}},
      {"fbx-lamp-and-mesh-on-camera-inch.fbx", 0.0, nullptr, {0, 1, 0}, {{-1, 73, 0}}},
      // In inches: Moved (y 5, turned 90 about Z) under L0 (x 1) and L0
      // under Moved, that link closing the loop: it is refused and the
      // loop hangs under the root, Leaf (z 2) under L0.
      {"fbx-parent-loop-inch.fbx", 0.0, "Model::Moved", none, {{0, 5, 0}}},
      {"fbx-parent-loop-inch.fbx", 0.0, "Model::L0", none, {{0, 6, 0}}},
      {"fbx-parent-loop-inch.fbx", 0.0, "Model::Leaf", none, {{0, 6, 2}}},
      {"fbx-parent-loop-inch.fbx", 0.0, "Model::Control", none, {{0, 0, -3}}},
  };
}

inline void ExpectNear(const GRPVECTOR& got, const GRPVECTOR& want, const std::string& what)
{
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

// A camera of a file at a time: its eye, the way it looks and its up in
// the file's frame, and the file's UnitScaleFactor.
struct CAMERAROW
{
  const char* file;
  double seconds;
  GRPVECTOR eye, ahead, up;
  double unitScaleFactor = 1.0;
  const char* camera = nullptr; // the file's one camera, or this one
};

// An FBX camera looks down its node's +X with its +Y up, the node's world
// being T x Rpre x R x Rpost^-1.
inline std::vector<CAMERAROW> CameraRows()
{
  const float half = 0.70710678f;
  return {
      {"fbx-camera-under-null.fbx", 0.0, {1, 0, 5}, {1, 0, 0}, {0, 1, 0}},
      // PostRotation (0, -90, 0): Ry(90) turns +X to -Z.
      {"fbx-camera-postrotation.fbx", 0.0, {0, 0, 20}, {0, 0, -1}, {0, 1, 0}},
      // Under a Null at z 5, Y keyed 0 to 90 over 1 s: Ry(135), then Ry(180).
      {"fbx-camera-postrotation-animated.fbx", 0.5, {0, 0, 25}, {-half, 0, -half}, {0, 1, 0}},
      {"fbx-camera-postrotation-animated.fbx", 1.0, {0, 0, 25}, {-1, 0, 0}, {0, 1, 0}},
      // PreRotation (90, 0, 0) as well: Rx(90) turns -Z to +Y, +Y to +Z.
      {"fbx-camera-prerotation.fbx", 0.0, {0, 0, 20}, {0, 1, 0}, {0, 0, 1}},
      // Cameras without a parent line (as MotionBuilder writes its viewport
      // cameras) hang under the file's root, in a file of inches too.
      {"fbx-model-without-parent.fbx", 0.0, {0, 0, 20}, {1, 0, 0}, {0, 1, 0}},
      {"fbx-model-without-parent-inch.fbx", 0.0, {0, 0, 20}, {1, 0, 0}, {0, 1, 0}, 2.54},
      // A camera at y 70 turned 90 about Z (looking up +Y, -X up), and one
      // at x 3 under it.
      {"fbx-models-under-light-and-camera-inch.fbx", 0.0, {0, 70, 0}, {0, 1, 0}, {-1, 0, 0}, 2.54, "Model::C"},
      {"fbx-models-under-light-and-camera-inch.fbx", 0.0, {0, 73, 0}, {0, 1, 0}, {-1, 0, 0}, 2.54, "Model::K"},
  };
}

// A view matrix from the file's frame against the row: the eye goes to
// the origin, a point 2 ahead to (0, 0, -2), a point above to (0, 1, 0),
// each unit of the file unit long in the view.
inline void ExpectView(const GRPMATRIX& view, const CAMERAROW& row, const std::string& what, double unit = 1.0)
{
  const GRPVECTOR& e = row.eye;
  const GRPVECTOR ahead(e.x + 2 * row.ahead.x, e.y + 2 * row.ahead.y, e.z + 2 * row.ahead.z);
  const GRPVECTOR above(e.x + row.up.x, e.y + row.up.y, e.z + row.up.z);
  const float u = (float)unit;
  ExpectNear(view.Transform(e.x, e.y, e.z, 1), GRPVECTOR(0, 0, 0), what + " view of the eye");
  ExpectNear(view.Transform(ahead.x, ahead.y, ahead.z, 1), GRPVECTOR(0, 0, -2 * u), what + " view of a point ahead");
  ExpectNear(view.Transform(above.x, above.y, above.z, 1), GRPVECTOR(0, u, 0), what + " view of a point above");
}

// The loader, posed at the row's time, against the row.
template <class LOADER> void ExpectRow(LOADER& loaded, const ROW& row, const std::string& what)
{
  if (row.node)
  {
    GRPMATRIX world = loaded.World(row.node);
    ExpectNear(GRPVECTOR(world.m[12], world.m[13], world.m[14]), row.places[0], what + " " + row.node);
    return;
  }
  std::vector<GRPVECTOR> drawn = loaded.Drawn(row.rest);
  ASSERT_EQ(drawn.size(), row.places.size()) << what;
  for (size_t k = 0; k < drawn.size(); k++)
    ExpectNear(drawn[k], row.places[k], what + " part " + std::to_string(k));
}

// Scale X keyed -1 to 2 over a second (linear): -1 + 3t at the times
// given, shown rising then falling.
template <class LOADER> void ExpectScaleOfTheTimeAlone(LOADER& loaded, const std::string& what)
{
  const double times[] = {0.0, 0.2, 1.0 / 3.0, 0.37, 0.5, 1.0};
  std::vector<double> order(std::begin(times), std::end(times));
  for (int pass = 0; pass < 2; pass++)
  {
    for (double seconds : order)
    {
      loaded.At(seconds);
      EXPECT_NEAR(loaded.World("Model::N").m[0], -1.0 + 3.0 * seconds, 1e-4)
          << what << (pass ? " falling" : " rising") << " at " << seconds;
    }
    order.assign(std::rbegin(times), std::rend(times));
  }
}
} // namespace FBXEXPORTERROWS

#endif
