// The game's data files read through the engine's own readers: models and
// their nodes, parts, material indices and proportions; pictures and the card
// sheet's frames; the pages' widgets.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "entity/mopraanimationclip.h"
#include "entity/mopraanimationplayer.h"
#include "entity/mopraanimationset.h"
#include "entity/mopraentity.h"
#include "entity/mopraframetime.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopraskin.h"
#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "images/mopraimage.h"
#include "tests/data/dataload.h"
#include "tests/entity/modelfiles.h"
#include "tests/ui/uitestpage.h"

namespace
{
// The macro is wrapped in a std::string so that + can join it to the folder here and to the file
// names in the tests below.
const std::string GRAPHICS = std::string(MOPRA_RESOURCES) + "/graphics";
// Floats from one vertex to the next. The tests below read the position at offsets 0 to 2, the
// texture coordinates at 12 and 13 and the material index at 28.
const int F = MOPRA::MESH::VERTEX_FLOATS;

// Points the texture cache at the game's graphics folder. googletest builds a new fixture for each
// test, so the constructor sets the root again after the previous TearDown has deleted the cache.
struct GRAPHICSROOT : testing::Test
{
  GRAPHICSROOT()
  {
    MOPRA::TEXTURECACHE::GetInstance(); // sets its default root first
    MOPRA::TEXTURECACHE::SetGraphicsRoot(GRAPHICS);
  }
  void TearDown() override
  {
    MODELFILES::DeleteLoaded();
    MOPRA::TEXTURECACHE::DelInstance();
  }
};


// Gives null for a null object as well as for one without parts, so a single ASSERT on the result
// covers both.
MOPRA::ENTITY* FirstPart(MOPRA::OBJECT* object)
{
  return object && object->GetParts()->size ? object->GetParts()->data[0] : nullptr;
}

// A box that starts inside out, so the first point added sets both ends of each axis. If no point
// is added, Size stays hugely negative (-2e9) and fails the size checks.
struct EXTENT
{
  float low[3] = {1e9f, 1e9f, 1e9f};
  float high[3] = {-1e9f, -1e9f, -1e9f};
  float Size(int axis) const { return high[axis] - low[axis]; }
};

// Corner positions of a part's mesh, all or those of one material index.
EXTENT Extent(MOPRA::ENTITY* part, int material = -1)
{
  EXTENT e;
  const float* v = part->GetMesh()->GetVertices();
  // The step to the next vertex is in the loop header, so corners of other materials are skipped
  // without losing the stride. The index is stored as a float, hence the cast; the default of -1
  // takes every corner.
  for (int32_t i = 0; i < part->GetMesh()->GetVertexCount(); i++, v += F)
    if (material < 0 || (int)v[28] == material)
      for (int a = 0; a < 3; a++)
      {
        e.low[a] = std::min(e.low[a], v[a]);
        e.high[a] = std::max(e.high[a], v[a]);
      }
  return e;
}

// The set drops repeats, so comparing it with the expected one fails both for a missing index and
// for an unexpected one.
std::set<int> MaterialIndices(MOPRA::ENTITY* part)
{
  std::set<int> found;
  const float* v = part->GetMesh()->GetVertices();
  for (int32_t i = 0; i < part->GetMesh()->GetVertexCount(); i++, v += F)
    found.insert((int)v[28]);
  return found;
}

// What one model file must contain. The node list names only some nodes that must be there, while
// the part count and the material set must match exactly.
struct MODELCASE
{
  const char* file;
  std::vector<const char*> nodes;
  // The minigun needs its 2: the muzzle test below takes the second part as the barrels.
  uint32_t parts;
  std::set<int> materials; // of the first part
};

const MODELCASE MODELS[] = {
  {"nivra_model.fbx", {"Model::NivraModel", "Model::mixamorig:Hips", "Model::mixamorig:RightHand"}, 1, {0}},
  {"minigun.FBX", {"Model::Minigun", "Model::Barrels"}, 2, {0}},
  {"card_model.fbx", {"Model::mixamorig:Head", "Model::mixamorig:RightHand", "Model::mixamorig:Hips"}, 1, {0, 1}},
  {"heart_head.fbx", {"Model::Head"}, 1, {0}},
  {"diamond_head.fbx", {"Model::Head"}, 1, {0}},
  {"spade_head.fbx", {"Model::Head"}, 1, {0}},
  {"club_head.fbx", {"Model::Head"}, 1, {0}},
  {"axe.fbx", {"Model::Axe"}, 1, {0}},
  {"justcard.fbx", {"Model::Card"}, 1, {0, 1}},
};

using DataModels = GRAPHICSROOT;

TEST_F(DataModels, EveryModelHasItsNodesPartsAndMaterialIndices)
{
  for (const MODELCASE& c : MODELS)
  {
    SCOPED_TRACE(c.file);
    MOPRA::OBJECT* object = Load(c.file);
    // An ASSERT ends the whole test, so the models after a failing one are not checked; a missing
    // node is only an EXPECT and the loop goes on.
    ASSERT_NE(object, nullptr);
    for (const char* name : c.nodes)
      EXPECT_NE(object->FindNode(name), nullptr) << name;
    EXPECT_EQ(object->GetParts()->size, c.parts);
    MOPRA::ENTITY* part = FirstPart(object);
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->GetMesh(), nullptr);
    EXPECT_EQ(MaterialIndices(part), c.materials);
  }
}

// The heroine as the game sets her up; the gun in her right hand must put its
// muzzle where the game starts the bullets, pointing forward (+z).
TEST_F(DataModels, HeroineIsAbout170UnitsTallAndHerGunEndsAtTheMuzzle)
{
  MOPRA::OBJECT* nivra = Load("nivra_model.fbx");
  MOPRA::OBJECT* gun = Load("minigun.FBX");
  ASSERT_TRUE(nivra && gun);
  MOPRA::NODE* top = nivra->FindNode("Model::NivraModel");
  MOPRA::NODE* hips = nivra->FindNode("Model::mixamorig:Hips");
  MOPRA::NODE* hand = nivra->FindNode("Model::mixamorig:RightHand");
  ASSERT_TRUE(top && hips && hand);
  // Clears the transforms these two nodes got from the file, so that the rotation and scale set
  // next do not add to them.
  top->ResetTransform();
  hips->ResetTransform();
  top->Rotate(90, 0, 0);
  top->SetScale(1);
  // Brings the model's units down to the world's: a height of 170 becomes 1.7.
  nivra->GetRootNode()->SetScale(0.01f);
  UpdateNodes(nivra);

  // Extent reads the mesh's own vertices, which the node scale does not touch, so the height is
  // checked near 170 here, while the head below is a world point near 1.5.
  EXTENT body = Extent(FirstPart(nivra));
  EXPECT_NEAR(body.Size(1), 170.0f, 10.0f);
  EXPECT_NEAR(body.low[1], 0.0f, 0.5f);
  GRPVECTOR head = WorldPoint(nivra->FindNode("Model::mixamorig:Head"), 0, 0, 0);
  EXPECT_NEAR(head.y, 1.5f, 0.1f);

  // Sits between the hand and the gun's root and carries the gun's offset, scale and turn, so the
  // gun follows the hand bone.
  MOPRA::NODE gunNode;
  gunNode.SetPosition(0, 20, 0);
  gunNode.SetScale(2);
  gunNode.SetRotation(90, 180, 0);
  gunNode.SetParent(hand);
  gun->GetRootNode()->SetParent(&gunNode);
  // The point where the bullets start. It hangs under the scaled root, so its offset (-4, 82, 50)
  // becomes (-0.04, 0.82, 0.5).
  MOPRA::NODE emitter;
  emitter.SetPosition(-4, 82, 50);
  emitter.SetParent(nivra->GetRootNode());
  // The local matrix must hold the position, scale and rotation set above before the gun's nodes
  // beneath it are worked out.
  gunNode.UpdateLocalMatrix();
  UpdateNodes(gun);
  MOPRA::NODE* barrels = gun->FindNode("Model::Barrels");
  ASSERT_NE(barrels, nullptr);
  // The barrels run along their own y axis: the part's highest y is the muzzle and its lowest the
  // rear end, both taken to the world through the barrels' node.
  EXTENT spin = Extent(gun->GetParts()->data[1]);
  GRPVECTOR muzzle = WorldPoint(barrels, 0, spin.high[1], 0);
  GRPVECTOR back = WorldPoint(barrels, 0, spin.low[1], 0);
  GRPVECTOR start = WorldPoint(&emitter, 0, 0, 0);
  EXPECT_NEAR(muzzle.x, start.x, 0.03f);
  EXPECT_NEAR(muzzle.y, start.y, 0.03f);
  EXPECT_NEAR(muzzle.z, start.z, 0.03f);
  EXPECT_GT(muzzle.z - back.z, 0.1f); // the barrels point forward
  EXPECT_NEAR(muzzle.y - back.y, 0.0f, 0.01f);
  // gunNode lives on the stack and ends with this test, while the gun stays loaded until TearDown;
  // its root must not keep a parent that is gone.
  gun->GetRootNode()->SetParent(nullptr);
}

// The soldier after the game's (90, 0, 0) root rotation: upright, about two
// units tall, card face in front, head and axe on their bones.
TEST_F(DataModels, SoldierStandsUprightWithCardFaceHeadAndAxe)
{
  MOPRA::OBJECT* soldier = Load("card_model.fbx");
  ASSERT_NE(soldier, nullptr);
  soldier->GetRootNode()->Rotate(90, 0, 0);
  UpdateNodes(soldier);
  MOPRA::NODE* root = soldier->GetRootNode();
  MOPRA::NODE* head = soldier->FindNode("Model::mixamorig:Head");
  MOPRA::NODE* hand = soldier->FindNode("Model::mixamorig:RightHand");
  MOPRA::NODE* hips = soldier->FindNode("Model::mixamorig:Hips");
  ASSERT_TRUE(head && hand && hips);

  // Mesh points are in FBX space; through the root they stand on y = 0.
  MOPRA::NODE* fbxRoot = soldier->FindNode("root");
  ASSERT_NE(fbxRoot, nullptr);
  // The lowest and highest mesh points are taken through the file's root node, so the rotation
  // given to the object's root above is included.
  EXTENT body = Extent(FirstPart(soldier));
  GRPVECTOR feet = WorldPoint(fbxRoot, 0, body.low[1], 0);
  GRPVECTOR top = WorldPoint(fbxRoot, 0, body.high[1], 0);
  EXPECT_NEAR(feet.y, 0.0f, 0.05f);
  GRPVECTOR headBase = WorldPoint(head, 0, 0, 0);
  // The head bone may lie at most 0.1 below the top of the body mesh, so a head placed there
  // clears the card.
  EXPECT_GT(headBase.y, top.y - 0.1f);
  EXPECT_GT(headBase.y, 1.6f);
  (void)root;

  // Card face (material 1): a flat card on the front (+z).
  EXTENT face = Extent(FirstPart(soldier), 1);
  EXPECT_NEAR(face.Size(0), 0.7f, 0.05f);
  EXPECT_NEAR(face.Size(1), 1.0f, 0.05f);
  // Equal lowest and highest z mean that all corners of the face lie in one plane, which is why
  // the comparison is exact.
  EXPECT_EQ(face.low[2], face.high[2]);
  EXPECT_GT(face.low[2], 0.0f);

  // A head model rides on the head node: on top of the neck, about head size.
  MOPRA::OBJECT* heart = Load("heart_head.fbx");
  ASSERT_NE(heart, nullptr);
  EXTENT skull = Extent(FirstPart(heart));
  // The head model starts at its own y = 0, so its base lands on the head node when it is placed
  // there without an offset.
  EXPECT_NEAR(skull.low[1], 0.0f, 0.01f);
  EXPECT_LT(skull.Size(1), 0.6f);
  GRPVECTOR crown = WorldPoint(head, 0, skull.high[1], 0);
  EXPECT_NEAR(crown.y, 2.0f, 0.35f);

  // The axe under the hand at (90, 0, 180): handle forward, blade up.
  MOPRA::OBJECT* axe = Load("axe.fbx");
  ASSERT_NE(axe, nullptr);
  EXTENT blade = Extent(FirstPart(axe));
  // The axe itself is not attached: only points measured from its mesh go through this node.
  MOPRA::NODE carrier;
  carrier.SetRotation(90, 0, 180);
  carrier.SetParent(hand);
  GRPVECTOR grip = WorldPoint(&carrier, 0, 0, 0);
  GRPVECTOR tip = WorldPoint(&carrier, 0, blade.high[1], 0);
  // Differs from the tip only by the blade's reach in z, so the height between the two tells
  // whether the blade points up.
  GRPVECTOR edge = WorldPoint(&carrier, 0, blade.high[1], blade.high[2]);
  EXPECT_GT(tip.z - grip.z, 0.4f);
  EXPECT_GT(edge.y - tip.y, 0.15f);
  EXPECT_GT(grip.y, 0.7f);
  // Leaves the soldier's tree before the node goes out of scope, as the hand outlives it.
  carrier.SetParent(nullptr);
}

// The flat card: 0.7 x 1, face (index 1) with UVs over 0..1 below the back (index 0).
TEST_F(DataModels, CardHasBackAndFaceWithFullUVs)
{
  MOPRA::OBJECT* card = Load("justcard.fbx");
  ASSERT_NE(card, nullptr);
  MOPRA::ENTITY* part = FirstPart(card);
  EXTENT all = Extent(part);
  EXPECT_NEAR(all.Size(0), 0.7f, 0.01f);
  EXPECT_NEAR(all.Size(1), 1.0f, 0.01f);
  EXTENT face = Extent(part, 1);
  EXTENT back = Extent(part, 0);
  // The face's highest z lies under the back's lowest, so the two layers neither touch nor cross.
  EXPECT_LT(face.high[2], back.low[2]);
  // Starts reversed: a face without corners would leave low at 1 and fail, and a coordinate
  // outside 0..1 would push an end past the expected value.
  float low[2] = {1, 1}, high[2] = {0, 0};
  const float* v = part->GetMesh()->GetVertices();
  for (int32_t i = 0; i < part->GetMesh()->GetVertexCount(); i++, v += F)
    if ((int)v[28] == 1)
      for (int a = 0; a < 2; a++)
      {
        low[a] = std::min(low[a], v[12 + a]);
        high[a] = std::max(high[a], v[12 + a]);
      }
  EXPECT_EQ(low[0], 0.0f);
  EXPECT_EQ(low[1], 0.0f);
  EXPECT_EQ(high[0], 1.0f);
  EXPECT_EQ(high[1], 1.0f);
}

struct ANIMATIONCASE
{
  int32_t id;
  bool loop;
};

struct DESCRIPTIONCASE
{
  const char* file;
  std::vector<const char*> nodes;
  std::vector<ANIMATIONCASE> animations;
};

const DESCRIPTIONCASE DESCRIPTIONS[] = {
  {"nivra.mopra",
   {"Model::NivraModel", "Model::mixamorig:Hips", "Model::mixamorig:RightHand"},
   {{1, true}, {3, false}, {4, true}}},
  {"card.mopra",
   {"Model::mixamorig:Head", "Model::mixamorig:RightHand", "Model::mixamorig:Hips"},
   {{2, true}, {3, false}, {4, false}}},
};

// The descriptions: skinned first part, every animation id with its loop
// flag, and every animation that does not loop comes to its end (state 4).
TEST_F(DataModels, DescriptionsBringSkinAndAnimations)
{
  // A global that outlives this test, so it is set back to 0 at the end.
  MOPRA::FRAMETIME = 16;
  for (const DESCRIPTIONCASE& c : DESCRIPTIONS)
  {
    SCOPED_TRACE(c.file);
    MOPRA::OBJECT* object = Load(c.file);
    ASSERT_NE(object, nullptr);
    for (const char* name : c.nodes)
      EXPECT_NE(object->FindNode(name), nullptr) << name;
    MOPRA::ENTITY* part = FirstPart(object);
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->GetSkin(), nullptr);
    EXPECT_GT(part->GetSkin()->GetBones().size(), 10u);
    MOPRA::ANIMATION::PLAYER* player = object->GetPlayer();
    ASSERT_NE(player->GetAnimations(), nullptr);
    for (const ANIMATIONCASE& a : c.animations)
    {
      MOPRA::ANIMATION::CLIP* clip = player->GetAnimations()->GetAnimation(a.id);
      ASSERT_NE(clip, nullptr) << a.id;
      EXPECT_EQ(clip->GetLoop(), a.loop) << a.id;
      // A clip must have some length; one whose start and end coincide fails here.
      EXPECT_GT(clip->GetEnd(), clip->GetStart()) << a.id;
      if (a.loop)
        continue;
      player->Play(a.id);
      // The limit of 500 steps keeps a clip that never finishes from hanging the test; the state
      // is checked again after the loop to tell the two exits apart.
      for (int frame = 0; frame < 500 && player->GetState(a.id) != MOPRA::ANIMATION::PLAYER::FINISHED; frame++)
        player->Advance(object);
      EXPECT_EQ(player->GetState(a.id), MOPRA::ANIMATION::PLAYER::FINISHED) << a.id;
    }
  }
  MOPRA::FRAMETIME = 0;
}

// The picture's size must divide evenly into columns and rows; frames is a lower limit, so the GIF
// needs at least 2, while channels must match exactly.
struct PICTURECASE
{
  const char* file;
  int columns;
  int rows;
  int frames; // at least
  int channels;
};

const PICTURECASE PICTURES[] = {
  {"cards_sprites.png", 13, 4, 1, 3}, {"power_ups.png", 4, 4, 1, 3},  {"vorlesk.png", 1, 1, 1, 3},
  {"pelmick_card.png", 1, 1, 1, 3},   {"mad_sorvane.png", 1, 1, 1, 3}, {"tile_nivra.png", 1, 1, 1, 3},
  {"bullet2.png", 1, 1, 1, 4},        {"mopra_logo.png", 1, 1, 1, 4}, {"purple.gif", 1, 1, 2, 4},
  {"palette.png", 4, 4, 1, 3},        {"card_back.png", 1, 1, 1, 3},
};

using DataPictures = GRAPHICSROOT;

TEST_F(DataPictures, EveryPictureDecodesWithItsGrid)
{
  for (const PICTURECASE& c : PICTURES)
  {
    SCOPED_TRACE(c.file);
    MOPRA::IMAGE* image = MOPRA::IMAGE::Create(GRAPHICS + "/" + c.file);
    ASSERT_NE(image, nullptr);
    EXPECT_GE(image->framecount, c.frames);
    EXPECT_EQ(image->channels, c.channels);
    // Checked first because a width of 0 would pass the remainder test below.
    ASSERT_GT(image->width, 0);
    EXPECT_EQ(image->width % c.columns, 0);
    EXPECT_EQ(image->height % c.rows, 0);
    // The caller owns the image that Create returns.
    delete image;
  }
}

// The logo is drawn with repeat: its outermost rows and columns are clear,
// so no edge shows again at the opposite edge.
TEST_F(DataPictures, TheLogoHasAClearBorder)
{
  MOPRA::IMAGE* image = MOPRA::IMAGE::Create(GRAPHICS + "/mopra_logo.png");
  ASSERT_NE(image, nullptr);
  // The pixel offsets below step by 4 bytes and read the fourth as alpha, so any other channel
  // count must stop the test here.
  ASSERT_EQ(image->channels, 4);
  const uint8_t* pixels = (const uint8_t*)image->frames.data[0];
  int opaqueEdges = 0;
  for (int y = 0; y < image->height; y++)
    for (int x = 0; x < image->width; x++)
      if (x == 0 || y == 0 || x == image->width - 1 || y == image->height - 1)
        opaqueEdges += pixels[4 * (y * image->width + x) + 3] != 0;
  EXPECT_EQ(opaqueEdges, 0);
  // The middle must be opaque, otherwise an entirely clear picture would pass the border check.
  EXPECT_EQ(pixels[4 * (image->height / 2 * image->width + image->width / 2) + 3], 255);
  delete image;
}

// The colour code of a card's block: red carries the rank, green the suit.
bool DecodeBlock(const uint8_t* rgb, int& suit, int& rank)
{
  // Blue near 200 marks a block at all; when it is off, suit and rank are left as they were.
  if (std::abs(rgb[2] - 200) > 6)
    return false;
  // Red is 18 per rank and green is 40 plus 60 per suit: (126, 160, 200) gives rank 7 and suit 2.
  rank = (int)std::lround(rgb[0] / 18.0);
  suit = (int)std::lround((rgb[1] - 40) / 60.0);
  // Rounding always finds some rank, so the colour is compared with the exact one. Red 135 rounds
  // to rank 8, which would be 144; being 9 off, it is refused.
  return std::abs(rgb[0] - rank * 18) <= 6 && std::abs(rgb[1] - 40 - suit * 60) <= 6;
}

// Frame suit x 13 + rank of the card sheet, its cell matrix sampled at the
// block (v up, 0.46 of the cell down from its top): names that card.
TEST_F(DataPictures, CardSheetFramesShowTheirCards)
{
  MOPRA::TEXTURE texture;
  ASSERT_TRUE(texture.LoadFromName("sprite(cards_sprites.png,13,4)", 0));
  MOPRA::IMAGE* image = texture.image;
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->matrices.size, 52u);
  const uint8_t* pixels = (const uint8_t*)image->frames.data[0];
  for (int suit = 0; suit < 4; suit++)
    for (int rank = 1; rank <= 13; rank++)
    {
      // The last card wraps round: suit 3, rank 13 is frame 52, which is cell 0. All the others
      // stay in 1..51.
      int frame = (suit * 13 + rank) % 52;
      // v runs up within the cell, so 0.46 down from the top is 0.54.
      GRPVECTOR uv = image->matrices.data[frame].TransformPoint(GRPVECTOR(0.5f, 0.54f, 0.0f));
      // Keeps only the fraction, as a repeating texture does: 1.25 and -0.75 both become 0.25, so
      // the pixel position stays inside the image.
      float s = uv.x - std::floor(uv.x), t = uv.y - std::floor(uv.y);
      int x = (int)(s * image->width), row = (int)(t * image->height); // rows stored bottom first
      const uint8_t* rgb = pixels + ((size_t)row * image->width + x) * image->channels;
      int gotSuit = -1, gotRank = -1;
      EXPECT_TRUE(DecodeBlock(rgb, gotSuit, gotRank) && gotSuit == suit && gotRank == rank)
        << "suit " << suit << " rank " << rank << " shows " << (int)rgb[0] << "," << (int)rgb[1] << ","
        << (int)rgb[2];
    }
}

// Widgets a page must have and widgets it must not have, looked up by id.
struct PAGECASE
{
  const char* file;
  std::vector<const char*> ids;
  std::vector<const char*> absent;
};

const PAGECASE PAGES[] = {
  {"nivra.html", {"newgame", "exit"}, {}},
  {"ui.html", {"life", "ammo", "hand", "time", "points", "exp", "level"}, {}},
  {"gameover.html", {"exit"}, {"newgame"}},
  {"victory.html", {"exit"}, {"newgame"}},
};

using DataPages = UITESTPAGE;

TEST_F(DataPages, EveryPageHasItsWidgets)
{
  for (const PAGECASE& c : PAGES)
  {
    SCOPED_TRACE(c.file);
    std::ifstream file(GRAPHICS + "/" + c.file, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // A file that cannot be opened also gives an empty text, so a missing page stops the test
    // here.
    ASSERT_FALSE(text.str().empty());
    EXPECT_EQ(LoadText(text.str()), 0);
    for (const char* id : c.ids)
      EXPECT_NE(Find(id), nullptr) << id;
    // The pages load one after the other in the same fixture, so this also fails if "newgame" from
    // the first page were still found after a later load.
    for (const char* id : c.absent)
      EXPECT_EQ(Find(id), nullptr) << id;
  }
}
} // namespace
