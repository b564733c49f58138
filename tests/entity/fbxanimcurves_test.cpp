// Curves, takes and looping clips of the entity reader over the reduced
// files of the classic readers' tests (tests/import/data), against the
// values the FBX rule gives (worked out here or taken from the files' keys).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationplayer.h"
#include "entity/mopraanimationset.h"
#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraskin.h"
#include "entity/mopraobject.h"
#include "entity/mopratexturecache.h"
#include "images/mopraimagecache.h"
#include "tests/entity/modelfiles.h"
#include "tests/support/fbxcurverule.h"
#include "tests/support/fbxnumberkinds.h"
#include "tests/support/logcapture.h"

namespace
{
std::string ReducedFile(const char* name)
{
  std::ifstream file(std::string(MOPRA_TEST_DATA) + "/../../import/data/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The entity reader's object of a text; its animation of id 0.
struct LOADED
{
  MOPRA::OBJECT* object = nullptr;

  explicit LOADED(const std::string& text)
  {
    MOPRA::MODEL reader;
    reader.SetFileName("reduced.fbx");
    reader.SetReadMode(3);
    reader.CreateRootNode(0);
    object = reader.ParseDocument(text, "reduced");
  }
  ~LOADED() { MODELFILES::DeleteLoadedAndCaches(); }
  LOADED(const LOADED&) = delete;
  LOADED& operator=(const LOADED&) = delete;

  MOPRA::ANIMATION::CLIP* Clip()
  {
    MOPRA::ANIMATION::SET* set = object ? object->GetPlayer()->GetAnimations() : nullptr;
    return set ? set->GetAnimation(0) : nullptr;
  }
  // The clip at that time, then the node's translation (1), rotation (2)
  // or scale (3) component.
  float ValueAt(double seconds, int channel, int axis, const char* name = "Model::N")
  {
    int64_t time = (int64_t)(seconds * FBXCURVERULE::TICKS_PER_SECOND);
    if (Clip())
      Clip()->Evaluate(&time, object);
    MOPRA::NODE* node = object ? object->FindNode(name) : nullptr;
    if (!node)
      return -1e9f;
    const GRPVECTOR& v = channel == 1 ? node->GetPosition() : channel == 2 ? node->GetRotation() : node->GetScale();
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
  }
};
} // namespace

// The table of the reduced files (FBXCURVERULE::ReducedFileRows), the
// looping rows too.
TEST(FbxAnimCurves, EntityReaderFollowsTheFbxRule)
{
  for (const FBXCURVERULE::ROW& row : FBXCURVERULE::ReducedFileRows())
  {
    LOADED loaded(FBXCURVERULE::WithTake(ReducedFile(row.file), row.take));
    ASSERT_NE(loaded.Clip(), nullptr) << row.file;
    EXPECT_NEAR(loaded.ValueAt(row.seconds, row.channel, row.axis, row.node), row.expected, 1e-4)
        << row.file << " take " << (row.take ? row.take : "as written") << " at " << row.seconds;
  }
}

// A looping clip from 0.5 to 1.5 s writes back the time it came round to.
TEST(FbxAnimCurves, EntityLoopComesRoundToTheClipsStart)
{
  LOADED loaded(ReducedFile("fbx-anim-custom-rate-late-start.fbx"));
  ASSERT_NE(loaded.Clip(), nullptr);
  int64_t time = (int64_t)(1.6 * FBXCURVERULE::TICKS_PER_SECOND);
  loaded.Clip()->Evaluate(&time, loaded.object);
  EXPECT_NEAR((double)time / FBXCURVERULE::TICKS_PER_SECOND, 0.6, 1e-6);
}

// Keys at both ends of the tick range: the reader and the player keep
// every step in range (the sanitizers see them) and the curve between 0
// and 1.
TEST(FbxAnimCurves, EntityReaderKeepsExtremeKeyTimesInRange)
{
  LOADED loaded(ReducedFile("fbx-keytime-extremes.fbx"));
  ASSERT_NE(loaded.Clip(), nullptr);
  for (double seconds : {-1e8, 0.0, 1e8})
  {
    float x = loaded.ValueAt(seconds, 1, 0, "Model::M");
    EXPECT_TRUE(x >= 0.0f && x <= 1.0f) << seconds;
  }
  MOPRA::ANIMATION::PLAYER* player = loaded.object->GetPlayer();
  player->Play(0);
  player->SetProgress(0, 0.75f);
  float progress = -1.0f;
  player->GetProgress(0, &progress);
  EXPECT_GE(progress, 0.0f);
  for (int frame = 0; frame < 3; frame++)
    player->Advance(loaded.object);
}

// The two TCB segments of the reduced file take automatic tangents, and
// one line says so.
TEST(FbxAnimCurves, EntityTangentModesNotEvaluatedAreSaidOnce)
{
  LOGCAPTURE log;
  LOADED loaded(ReducedFile("fbx-anim-tcb-tangents.fbx"));
  size_t said = 0;
  for (const LOGCAPTURE::LINE& line : log.GetLines())
    said += line.message.find("2 cubic segments of a tangent mode not evaluated") != std::string::npos;
  EXPECT_EQ(said, 1u);
}

// A looping take paused at its end holds its last pose frame after frame,
// and its time stays where it was set, whatever its length: x keyed 0 to
// 6.4 over the take.
TEST(FbxAnimCurves, EntityTakePausedAtItsEndHoldsItsLastPose)
{
  const std::string text = ReducedFile("fbx-anim-paused-at-end-2p4s.fbx");
  for (double seconds : {1.0, 2.4, 3.3, 7.7})
  {
    const std::string what = std::to_string(seconds) + " s";
    const int64_t end = (int64_t)std::llround(seconds * FBXCURVERULE::TICKS_PER_SECOND);
    LOADED loaded(FBXCURVERULE::Replaced(text, "110846779200", std::to_string(end)));
    ASSERT_NE(loaded.Clip(), nullptr) << what;
    ASSERT_EQ(loaded.Clip()->GetEnd(), end) << what;
    MOPRA::ANIMATION::PLAYER* player = loaded.object->GetPlayer();
    player->SetState(0, MOPRA::ANIMATION::PLAYER::PAUSED);
    player->SetProgress(0, 1.0f);
    MOPRA::NODE* node = loaded.object->FindNode("Model::N");
    ASSERT_NE(node, nullptr) << what;
    for (int frame = 1; frame <= 3; frame++)
    {
      loaded.object->Update();
      EXPECT_NEAR(node->GetPosition().x, 6.4f, 1e-5) << what << " frame " << frame;
      float progress = -1.0f;
      player->GetProgress(0, &progress);
      EXPECT_EQ(progress, 1.0f) << what << " frame " << frame;
    }
  }
}

// A curve with a key value no float holds (NaN, 1.#INF, 1e+300 in x) is
// left out with one line naming it; x is then the curve node's default 0,
// y and z follow their keys (2, 2, 5) and (0, 1, 1) at 0, 1, 2 s.
TEST(FbxAnimCurves, EntityKeyNoFloatHoldsLeavesItsCurveOut)
{
  const double times[] = {0.0, 0.5, 1.0, 1.5};
  const float places[][3] = {{0, 2, 0}, {0, 2, 0.5f}, {0, 2, 1}, {0, 3.5f, 1}};
  for (const char* file : {"fbx-key-nan.fbx", "fbx-key-inf-ms.fbx", "fbx-key-1e300.fbx"})
  {
    LOGCAPTURE log;
    LOADED loaded(ReducedFile(file));
    ASSERT_NE(loaded.Clip(), nullptr) << file;
    ASSERT_EQ(log.GetLines().size(), 1u) << file;
    EXPECT_EQ(log.GetLines()[0].message, "\"reduced.fbx\": curve \"AnimCurve::\" (50001) has a key value that is not "
                                         "a number a float holds: the curve is left out");
    for (int k = 0; k < 4; k++)
      for (int axis = 0; axis < 3; axis++)
        EXPECT_NEAR(loaded.ValueAt(times[k], 1, axis, "Model::A0N"), places[k][axis], 1e-4)
            << file << " at " << times[k] << " axis " << axis;
  }
}

// N's x keyed 0, 4, 2 at 0, 1, 2 s: a middle key time, attribute flag or
// reference count no 64-bit integer holds (nan, inf, -1.#IND, 1e39, 10^30,
// 2^63) leaves the curve out with one line naming it, x then the
// property's own 0; as written, x follows its keys.
TEST(FbxAnimCurves, EntityKeyTimeNoIntegerHoldsLeavesItsCurveOut)
{
  const std::string written = ReducedFile("fbx-keytime-base.fbx");
  const double times[] = {0.0, 0.5, 1.0, 1.5};
  {
    LOGCAPTURE log;
    LOADED loaded(written);
    EXPECT_TRUE(log.GetLines().empty());
    const float keyed[] = {0, 2, 4, 3};
    for (int k = 0; k < 4; k++)
      EXPECT_NEAR(loaded.ValueAt(times[k], 1, 0), keyed[k], 1e-4) << "as written at " << times[k];
  }
  for (const FBXNUMBERKINDS::WHOLE& whole : FBXNUMBERKINDS::WHOLES)
    for (const char* spelling : FBXNUMBERKINDS::WHOLE_SPELLINGS)
    {
      const std::string what = std::string(whole.what) + " " + spelling;
      ASSERT_NE(written.find(whole.written), std::string::npos) << what;
      LOGCAPTURE log;
      LOADED loaded(FBXNUMBERKINDS::Respelled(written, whole, spelling));
      ASSERT_NE(loaded.Clip(), nullptr) << what;
      ASSERT_EQ(log.GetLines().size(), 1u) << what;
      EXPECT_EQ(log.GetLines()[0].message, "\"reduced.fbx\": " + FBXNUMBERKINDS::WholeLeftOut(whole)) << what;
      for (int k = 0; k < 4; k++)
        EXPECT_NEAR(loaded.ValueAt(times[k], 1, 0), 0.0f, 1e-4) << what << " at " << times[k];
    }
}

// Two skins share the bind pose, whose matrix has a number no float
// holds: one line for the file.
TEST(FbxAnimCurves, EntityBindPoseOfTwoSkinsSaysItsFaultOnce)
{
  // Without its blend shape: the entity reader applies none (and says so).
  std::string text =
      FBXCURVERULE::Replaced(ReducedFile("fbx-numbers-every-kind.fbx"), "\tC: \"OO\",1080,1011\n", "");
  const std::string pose = "a: 1,0,0,0,0,1,0,0,0,0,1,0,0,0,-4.25,1\n";
  const std::string link = "\tC: \"OO\",1051,1050\n";
  ASSERT_NE(text.find(pose), std::string::npos);
  ASSERT_NE(text.find(link), std::string::npos);
  text = FBXCURVERULE::Replaced(text, pose, "a: 1,0,0,0,0,1,0,0,0,0,1,0,0,0,NaN,1\n");
  text = FBXCURVERULE::Replaced(text, "\tPose: 1060,",
                                "\tDeformer: 1052, \"Deformer::S2\", \"Skin\" {\n\t\tVersion: 101\n\t}\n\tPose: 1060,");
  text = FBXCURVERULE::Replaced(text, link, link + "\tC: \"OO\",1051,1052\n");
  LOGCAPTURE log;
  LOADED loaded(text);
  ASSERT_NE(loaded.object, nullptr);
  EXPECT_EQ(log.GetLines().size(), 1u);
  EXPECT_TRUE(log.Has("\"reduced.fbx\": \"Pose::BIND\" has a number no float holds in \"Matrix\": it is left out"));
}

namespace
{
bool Finite(const GRPMATRIX& m)
{
  for (float v : m.m)
    if (!std::isfinite(v))
      return false;
  return true;
}

// The vertices of the object's meshes; a float of one that is not finite
// fails.
int32_t FiniteVertices(MOPRA::OBJECT* object, const std::string& what)
{
  int32_t count = 0;
  for (uint32_t i = 0; i < object->GetParts()->GetSize(); i++)
  {
    MOPRA::MESH* mesh = object->GetParts()->Get(i)->GetMesh();
    const float* data = mesh ? mesh->GetVertices() : nullptr;
    if (!data)
      continue;
    count += mesh->GetVertexCount();
    for (int64_t k = 0; k < (int64_t)mesh->GetVertexCount() * MOPRA::MESH::VERTEX_FLOATS; k++)
      if (!std::isfinite(data[k]))
      {
        ADD_FAILURE() << what << " part " << i << " vertex float " << k;
        break;
      }
  }
  return count;
}
// Whether every part's material numbers and skin matrices (the palette
// the skinned positions are drawn with) are finite.
void ExpectSkinsAndMaterialsFinite(MOPRA::OBJECT* object, const std::string& what)
{
  for (uint32_t i = 0; i < object->GetParts()->GetSize(); i++)
  {
    MOPRA::ENTITY* part = object->GetParts()->Get(i);
    const MOPRA::MATERIAL* material = part->GetMaterial();
    EXPECT_TRUE(!material || std::isfinite(material->shininess)) << what << " part " << i;
    MOPRA::SKIN* skin = part->GetSkin();
    if (!skin)
      continue;
    skin->UpdatePalette();
    for (size_t b = 0; b < skin->GetBones().size(); b++)
    {
      const MOPRA::SKIN::BONE& bone = skin->GetBones()[b];
      EXPECT_TRUE(Finite(bone.transform) && Finite(bone.linkTransform) && Finite(bone.bindMatrix) &&
                  Finite(skin->GetPaletteMatrix((int)b)))
          << what << " bone " << b;
    }
  }
}
} // namespace

// Numbers no float holds outside keys (NaN, inf, 1.#INF, -1.#IND, 1e+300,
// 3.5e+38) in each kind of number: the entity reader leaves the number
// out with one line naming the object and property (the property keeps its
// default, the layer goes: corners without vertices at the origin); the
// take played over two frames, no node, camera or vertex is other than
// finite.
TEST(FbxAnimCurves, EntityNumbersNoFloatHoldsAreLeftOutWithOneLine)
{
  // Without its blend shape: the entity reader applies none (and says so).
  const std::string text =
      FBXCURVERULE::Replaced(ReducedFile("fbx-numbers-every-kind.fbx"), "\tC: \"OO\",1080,1011\n", "");
  int32_t vertices = 0;
  {
    LOADED plain(text);
    ASSERT_NE(plain.object, nullptr);
    vertices = FiniteVertices(plain.object, "as written");
    ASSERT_GT(vertices, 0);
  }
  for (const FBXNUMBERKINDS::KIND& kind : FBXNUMBERKINDS::KINDS)
    for (const char* spelling : FBXNUMBERKINDS::SPELLINGS)
    {
      if (kind.blendShape || !FBXNUMBERKINDS::Reads(kind, "entity"))
        continue;
      const std::string what = std::string(kind.what) + " " + spelling;
      const std::string written = std::string(kind.before) + kind.written + kind.after;
      ASSERT_NE(text.find(written), std::string::npos) << what;
      LOGCAPTURE log;
      LOADED loaded(FBXCURVERULE::Replaced(text, written, kind.before + std::string(spelling) + kind.after));
      ASSERT_NE(loaded.object, nullptr) << what;
      EXPECT_EQ(log.GetLines().size(), 1u) << what;
      EXPECT_TRUE(log.Has(std::string("\"reduced.fbx\": \"") + kind.object + "\" has a number no float holds in \"" +
                          kind.property + "\": it is left out"))
          << what;
      MOPRA::OBJECT* object = loaded.object;
      object->GetPlayer()->Play(0);
      for (int frame = 0; frame < 2; frame++)
        object->Update();
      for (uint32_t i = 0; i < object->GetNodes()->size; i++)
        EXPECT_TRUE(Finite(object->GetNodes()->data[i]->GetWorldMatrix())) << what << " node " << i;
      for (uint32_t i = 0; i < object->GetCameras()->size; i++)
      {
        MOPRA::CAMERA* camera = object->GetCameras()->data[i];
        camera->Update();
        EXPECT_TRUE(Finite(camera->GetViewMatrix()) && Finite(camera->GetProjectionMatrix())) << what;
      }
      const int32_t drawn = FiniteVertices(object, what);
      ExpectSkinsAndMaterialsFinite(object, what);
      MOPRA::NODE* n = object->FindNode("Model::N");
      MOPRA::NODE* m = object->FindNode("Model::M");
      ASSERT_TRUE(n && m) << what;
      const std::string name = kind.what;
      if (name == "default")
      {
        EXPECT_NEAR(loaded.ValueAt(1.0, 1, 1), 2.0f, 1e-5) << what;
        EXPECT_NEAR(loaded.ValueAt(1.0, 1, 0), 3.0f, 1e-4) << what;
      }
      else if (name == "translation")
      {
        EXPECT_EQ(m->GetPosition().z, 0.0f) << what;
      }
      else if (name == "rotation")
      {
        EXPECT_EQ(n->GetRotation().x, 0.0f) << what;
      }
      else if (name == "scaling")
      {
        EXPECT_EQ(n->GetScale().z, 1.0f) << what;
      }
      else if (name == "vertex")
      {
        // Corners past the vertices read as the origin.
        const MOPRA::MESH* mesh = object->GetParts()->GetSize() ? object->GetParts()->Get(0)->GetMesh() : nullptr;
        for (int32_t v = 0; mesh && v < mesh->GetVertexCount(); v++)
          for (int32_t c = 0; c < 3; c++)
            EXPECT_EQ(mesh->GetVertices()[v * MOPRA::MESH::VERTEX_FLOATS + c], 0.0f) << what << " vertex " << v;
      }
      else if (name != "camera" && name != "light")
      {
        EXPECT_EQ(drawn, vertices) << what;
      }
    }
}
