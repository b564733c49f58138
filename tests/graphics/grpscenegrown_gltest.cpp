// Objects that gain members after they joined a classic scene, and texts
// changed in it: the scene draws and lists them as it does the same content
// built whole before its add.
#include <algorithm> // min
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "geometry/grpfont.h"
#include "geometry/grpobjectbuilder.h"
#include "geometry/grptextbox.h"
#include "geometry/grptextelement.h"
#include "graphics/grpcamera.h"
#include "graphics/grplight.h"
#include "graphics/grpmateriallibrary.h"
#include "images/grpimagestb.h"
#include "import/grpfile3d.h"
#include "import/grpfile3dfbx.h"
#include "platform/pathmanager.h"
#include "tests/geometry/fonthelpers.h"
#include "tests/graphics/rendererfixture.h"
#include "tests/support/testfolder.h"

namespace
{
enum GAINED
{
  GAINED_ELEMENT = 1,
  GAINED_LIGHT = 2,
  GAINED_CAMERA = 4,
  GAINED_PASS = 8,
  GAINED_NODE = 16,
  GAINED_SPOT_LIGHT = 32,
};

struct GAIN
{
  const char* name;
  int gained;
};

const GAIN GAINS[] = {
  {"an element", GAINED_ELEMENT},
  {"a light", GAINED_LIGHT},
  {"a camera", GAINED_CAMERA},
  {"a pass", GAINED_PASS},
  {"a node", GAINED_NODE},
  {"a spot light", GAINED_SPOT_LIGHT},
  {"an element, a light, a camera and a pass", GAINED_ELEMENT | GAINED_LIGHT | GAINED_CAMERA | GAINED_PASS},
};

// What a frame shows and the scene lists.
struct SEEN
{
  std::vector<uint8_t> pixels;
  uint32_t nodes, lights, cameras, passes;
};

template <typename T>
uint32_t Occurrences(KVECTOR<T*>* list, const void* member)
{
  uint32_t found = 0;
  for (uint32_t i = 0; i < list->size; i++)
    found += list->data[i] == member;
  return found;
}

int LitPixels(const std::vector<uint8_t>& pixels)
{
  int lit = 0;
  for (size_t i = 0; i + 2 < pixels.size(); i += 4)
    lit += pixels[i] > 40 || pixels[i + 1] > 40 || pixels[i + 2] > 40;
  return lit;
}

class SceneGrown : public RENDERERFIXTURE
{
protected:
  void Gain(GRPOBJECT* object, int gained)
  {
    if (gained & GAINED_ELEMENT)
      PutSquare(object, 2, 1, 0, GREEN);
    if (gained & GAINED_LIGHT)
      object->CreateLight()->SetPosition(0, 0, 5);
    if (gained & GAINED_CAMERA)
      object->CreateCamera()->SetPosition(0, 0, 12);
    if (gained & GAINED_PASS)
      object->AddPass(scene->CreatePass("", 150, false));
    if (gained & GAINED_NODE)
      object->CreateNode()->SetPosition(1, 1, 0);
    if (gained & GAINED_SPOT_LIGHT)
    {
      GRPLIGHT* spot = object->CreateLight();
      spot->SetType(GRPLIGHT_TYPE_SPOT);
      spot->SetPosition(0, 2, 5);
    }
  }

  // The object of the red square with the gains: made whole before its add
  // (straight), or gaining them after its add and a frame and added again.
  GRPOBJECT* Build(int gained, bool straight)
  {
    GRPOBJECT* object = new GRPOBJECT();
    PutSquare(object, -3, -2, 0, RED);
    if (straight)
      Gain(object, gained);
    scene->AddObject(object);
    if (!straight)
    {
      Frame();
      Gain(object, gained);
      scene->AddObject(object);
    }
    return object;
  }

  // Two frames; every member of the object (when given) listed once.
  SEEN See(GRPOBJECT* object = nullptr)
  {
    Frame();
    Frame();
    for (uint32_t i = 0; object && i < object->GetNodes()->size; i++)
      EXPECT_EQ(Occurrences(scene->GetNodes(), object->GetNodes()->data[i]), 1u) << "node " << i;
    for (uint32_t i = 0; object && i < object->GetLights()->size; i++)
      EXPECT_EQ(Occurrences(scene->GetLights(), object->GetLights()->data[i]), 1u) << "light " << i;
    for (uint32_t i = 0; object && i < object->GetCameras()->size; i++)
      EXPECT_EQ(Occurrences(scene->GetCameras(), object->GetCameras()->data[i]), 1u) << "camera " << i;
    for (uint32_t i = 0; object && i < object->GetPasses()->size; i++)
      EXPECT_TRUE(scene->GetPasses()->Contains(object->GetPasses()->data[i])) << "pass " << i;
    SEEN seen = Listed();
    seen.pixels = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
    return seen;
  }

  // The lengths of the scene's lists.
  SEEN Listed()
  {
    uint32_t passes = 0;
    for (KLISTDATA<GRPPASS*>* n = scene->GetPasses()->first; n; n = n->next)
      passes++;
    return {{}, scene->GetNodes()->size, scene->GetLights()->size, scene->GetCameras()->size, passes};
  }

  // The object goes with the passes it gave the scene; the test's camera is
  // selected again.
  void Drop(GRPOBJECT* object)
  {
    KVECTOR<GRPPASS*> passes(*object->GetPasses());
    delete object;
    passes.DeleteContents();
    scene->SelectCamera(camera);
  }
};
} // namespace

// Each kind of member made in an object after its add, then the object
// added again: drawn where it belongs and listed once, as in the object
// built whole before its add.
TEST_F(SceneGrown, AnObjectAddedAgainListsWhatItGainedSince)
{
  for (const GAIN& gain : GAINS)
  {
    SCOPED_TRACE(gain.name);
    GRPOBJECT* object = Build(gain.gained, true);
    const SEEN whole = See(object);
    Drop(object);
    object = Build(gain.gained, false);
    const SEEN grown = See(object);
    GLTESTWINDOW::WritePNG(TestOutPath(std::string("scene-grown-") + std::to_string(gain.gained) + ".png"));
    Drop(object);
    EXPECT_TRUE(whole.pixels == grown.pixels);
    EXPECT_EQ(grown.nodes, whole.nodes);
    EXPECT_EQ(grown.lights, whole.lights);
    EXPECT_EQ(grown.cameras, whole.cameras);
    EXPECT_EQ(grown.passes, whole.passes);
    EXPECT_GT(LitPixels(whole.pixels), 0);
  }
}

//---------------------------------------------------------------- files loaded into an object of the scene

namespace
{
// The files the loads read: a model of two nodes, and one that hangs a mesh
// node under them (pictures of its two layers beside them).
const char16_t* const BASE_FILE = u"fbx-held-nodes-base.fbx";
const char16_t* const OVER_FILE = u"fbx-held-nodes-over.fbx";

class SceneLoads : public SceneGrown
{
protected:
  void SetUp() override
  {
    SceneGrown::SetUp();
    folder = std::make_unique<TESTFOLDER>();
    const std::filesystem::path graphics = std::filesystem::current_path() / "resources" / "graphics";
    std::filesystem::create_directories(graphics);
    for (const char* name : {"fbx-held-nodes-base.fbx", "fbx-held-nodes-over.fbx"})
      std::filesystem::copy_file(std::filesystem::path(MOPRA_TEST_DATA) / ".." / ".." / "import" / "data" / name,
                                 graphics / name);
    const uint8_t red[2 * 2 * 3] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    const uint8_t blue[2 * 2 * 3] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
    ASSERT_TRUE(GRPIMAGESTB::WritePNGFile((graphics / "red.png").string().c_str(), 2, 2, 3, red));
    ASSERT_TRUE(GRPIMAGESTB::WritePNGFile((graphics / "blue.png").string().c_str(), 2, 2, 3, blue));
    PATHMANAGER* paths = PATHMANAGER::GetInstance();
    paths->SetBasePath(GRPSTRING((std::filesystem::current_path() / "resources").string().c_str()).Get());
    paths->AddPath(u"graphics");
    GRPMATERIALLIBRARY::GetInstance()->SetPath(GRPSTRING((graphics.string() + "/").c_str()).Get());
    GRPFILE3D::RegisterReader("fbx", GRPFILE3DFBX::Make);
  }
  void TearDown() override
  {
    SceneGrown::TearDown();
    GRPFILE3D::RegisterReader("fbx", nullptr);
    GRPMATERIALLIBRARY::DelInstance();
    folder.reset();
  }

  static void Load(GRPOBJECT* object, const char16_t* file)
  {
    GRPFILE3D reader;
    reader.SetObject(object);
    EXPECT_EQ(reader.Load(file), object);
  }

  // The object as the row holds it first (a square or the base file), given
  // the second file before its add (straight) or after its add and a frame,
  // then added again.
  GRPOBJECT* Build(bool fromFile, bool straight)
  {
    GRPOBJECT* object = new GRPOBJECT();
    if (fromFile)
      Load(object, BASE_FILE);
    else
      PutSquare(object, -3, -2, 0, RED);
    if (straight)
      Load(object, OVER_FILE);
    scene->AddObject(object);
    if (!straight)
    {
      Frame();
      Load(object, OVER_FILE);
      scene->AddObject(object);
    }
    return object;
  }

  std::unique_ptr<TESTFOLDER> folder;
};
} // namespace

// A file loaded into an object of the scene, the object added again: its
// models drawn where they belong and its nodes listed once, as in the
// object that held the file before its add.
TEST_F(SceneLoads, AFileLoadedIntoAnObjectOfTheSceneIsListedWhenItIsAddedAgain)
{
  for (bool fromFile : {false, true})
  {
    SCOPED_TRACE(fromFile ? "into the object of a file" : "into the object of a square");
    GRPOBJECT* object = Build(fromFile, true);
    const SEEN whole = See(object);
    Drop(object);
    object = Build(fromFile, false);
    const SEEN grown = See(object);
    Drop(object);
    EXPECT_TRUE(whole.pixels == grown.pixels) << LitPixels(grown.pixels) << " lit pixels for " << LitPixels(whole.pixels);
    EXPECT_EQ(grown.nodes, whole.nodes);
  }
}

//---------------------------------------------------------------- texts changed in the scene

namespace
{
// A text shown first, how it is changed, the text it then holds, and
// whether that text has ink.
struct TEXTCHANGE
{
  const char* name;
  const char16_t* first;
  const char16_t* last;
  std::function<void(GRPTEXTCONTAINER*)> change;
  bool inked = true;
};

const TEXTCHANGE CHANGES[] = {
  {"a new text", u"A", u"B", [](GRPTEXTCONTAINER* text) { text->SetText(u"B"); }},
  {"the same text rebuilt", u"A", u"A",
   [](GRPTEXTCONTAINER* text) {
     text->SetText(u"A");
     text->Rebuild(true);
   }},
  {"emptied", u"A", u"", [](GRPTEXTCONTAINER* text) { text->SetText(u""); }, false},
  {"emptied and rebuilt", u"A", u"",
   [](GRPTEXTCONTAINER* text) {
     text->SetText(u"");
     text->Rebuild(true);
   },
   false},
  {"blanked", u"A", u" ", [](GRPTEXTCONTAINER* text) { text->SetText(u" "); }, false},
  {"a clock a second on", u"02:15", u"02:14",
   [](GRPTEXTCONTAINER* text) { text->SetTextFormatNarrow("%02d:%02d", 2, 14); }},
  {"a value shown", u"A", u"7",
   [](GRPTEXTCONTAINER* text) {
     text->SetNumberFormat(u"%.0f");
     text->SetAnimatedValue(nullptr, GRPANIMATABLE_CHANNEL_USERVALUE, 0, 7.0, 0);
   }},
};

// The two kinds of text a scene draws.
enum TEXTKIND
{
  TEXT_BOX,
  TEXT_ELEMENT,
};
const char* const TEXTKINDS[] = {"text box", "text element"};

class SceneTexts : public SceneGrown
{
protected:
  void SetUp() override
  {
    SceneGrown::SetUp();
    const std::vector<uint8_t> bytes = ReadBytes(std::string(LIBERATION) + "LiberationSans-Regular.ttf");
    ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), u"arial.ttf"));
  }
  void TearDown() override
  {
    SceneGrown::TearDown();
    GRPOBJECTBUILDER::DelInstance();
  }

  // The text of the kind with the words, in an object of the scene, large
  // in the middle of the view.
  GRPOBJECT* MakeText(int kind, const char16_t* words, GRPTEXTCONTAINER*& text)
  {
    GRPOBJECT* object = nullptr;
    if (kind == TEXT_BOX)
    {
      GRPTEXTBOX* box = font.CreateTextBoxInScene(scene, words, 1);
      text = box;
      object = box;
    }
    else
    {
      object = new GRPOBJECT();
      GRPTEXTELEMENT* element = font.CreateTextElement(object->CreateNode(), words, 1);
      object->AddElement(element);
      text = element;
    }
    object->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Diffuse"));
    GRPNODE* root = object->GetRootNode() ? object->GetRootNode() : object->GetNodes()->data[0];
    root->SetScale(4, 4, 4);
    root->SetPosition(-2, -1, 0);
    scene->AddObject(object);
    return object;
  }

  // The picture of the text made with the row's first words and changed
  // after a frame, or made with its last words; the nodes it added to the
  // scene's list.
  SEEN TextFrame(int kind, const TEXTCHANGE& change, bool straight)
  {
    const uint32_t nodes = scene->GetNodes()->size;
    GRPTEXTCONTAINER* text = nullptr;
    GRPOBJECT* object = MakeText(kind, straight ? change.last : change.first, text);
    if (!straight)
    {
      Frame();
      change.change(text);
      EXPECT_EQ(text->GetText()->Compare(change.last), 0);
    }
    SEEN seen = See();
    seen.nodes -= nodes;
    Drop(object);
    return seen;
  }

  GRPFONT font;
};
} // namespace

// A text box or text element of a scene whose text changes between frames
// (a new text, the same, none, a blank, a clock's, a value) shows what the
// same text made with those words shows, on as many scene nodes.
TEST_F(SceneTexts, ATextChangedInItsSceneShowsWhatItHolds)
{
  for (int kind : {TEXT_BOX, TEXT_ELEMENT})
    for (const TEXTCHANGE& change : CHANGES)
    {
      SCOPED_TRACE(std::string(TEXTKINDS[kind]) + ", " + change.name);
      const SEEN straight = TextFrame(kind, change, true);
      const SEEN changed = TextFrame(kind, change, false);
      EXPECT_TRUE(straight.pixels == changed.pixels)
        << LitPixels(changed.pixels) << " lit pixels for " << LitPixels(straight.pixels);
      EXPECT_EQ(changed.nodes, straight.nodes);
      if (change.inked)
        EXPECT_GT(LitPixels(straight.pixels), 0);
      else
        EXPECT_EQ(LitPixels(straight.pixels), 0);
    }
}

//---------------------------------------------------------------- seeded sequences

namespace
{
const int OBJECTS = 3;
const int MOST_SQUARES = 4;
const char16_t* const WORDS[] = {u"A", u"", u"02:15", u"Mopra", u" ", u"7"};

enum CLASSICCALL
{
  MAKE_OBJECT,
  GAIN_SQUARE,
  GAIN_LIGHT,
  GAIN_CAMERA,
  ADD_AGAIN,
  DELETE_OBJECT,
  SET_TEXT,
  SHOW_VALUE,
  DELETE_TEXT,
  DRAW_FRAME,
  MAKE_CAMERA,
  SELECT_CAMERA,
  DELETE_CAMERA,
  REROOT_TEXT,
  CLASSIC_CALLS
};
// The calls of the first sequences: the seeds drawn from them stay as they were.
const int FIRST_CALLS = DRAW_FRAME + 1;
const char* const CLASSIC_CALL_NAMES[CLASSIC_CALLS] = {
  "make", "square", "light", "camera", "add again", "delete", "text", "value", "delete text", "frame",
  "scene camera", "select camera", "delete camera", "reroot text"};
const int MOST_CAMERAS = 3;

// One call: its kind, the object it is made on, and a number that picks
// among its choices (the words of a text, a value).
struct CLASSICCALLED
{
  int call;
  int slot;
  uint32_t choice;
};

// An object of the sequence: what it holds, and how much of it was there
// at its last add.
struct GROWN
{
  bool made = false;
  GRPOBJECT* object = nullptr;
  int squares = 0, lights = 0, cameras = 0;
  int listedSquares = 0, listedLights = 0, listedCameras = 0;
  int firstAdd = 0;
};

// Who the scene's current camera is: the test's, a camera the sequence made
// in the scene (its number), an object's (its slot), or another the scene
// holds (its default one).
struct CURRENT
{
  enum KIND
  {
    TEST_CAMERA,
    SEQUENCE_CAMERA,
    OBJECT_CAMERA,
    OTHER_CAMERA,
    NO_CAMERA
  } kind = TEST_CAMERA;
  int which = 0;
  GRPCAMERA* other = nullptr;
};

// The content a sequence of calls leaves.
struct CLASSICSEQUENCE
{
  GROWN grown[OBJECTS];
  GRPTEXTBOX* box = nullptr;
  bool boxed = false;
  // The box hangs on a root of its own (set after its add).
  bool rooted = false;
  std::u16string words;
  // Nodes left in the scene: those of deleted boxes, and the roots of the
  // scene's boxes were taken off; and the box's own roots it was taken off
  // (listed while it lives).
  uint32_t leftNodes = 0;
  uint32_t spareRoots = 0;
  int adds = 0;
  // The cameras made in the scene, by number (null once deleted), and
  // which of them were there at the end.
  GRPCAMERA* cameras[MOST_CAMERAS] = {};
  bool leftCameras[MOST_CAMERAS] = {};
  CURRENT current;
  std::string log;
};

class SceneSequences : public SceneTexts
{
protected:
  // The object's square k, each at a place of its own.
  static void Square(GRPOBJECT* object, int slot, int k)
  {
    PutSquare(object, -3.5f + 2.5f * (float)slot, -3.5f + 2.3f * (float)k, 0, k % 2 ? GREEN : BLUE);
  }

  // The members the object gains up to the counts.
  static void GainUpTo(GROWN& g, int slot, int squares, int lights, int cameras)
  {
    for (; g.squares < squares; g.squares++)
      Square(g.object, slot, g.squares);
    for (; g.lights < lights; g.lights++)
      g.object->CreateLight()->SetPosition((float)slot, 0, 5);
    for (; g.cameras < cameras; g.cameras++)
      g.object->CreateCamera()->SetPosition((float)slot, 0, 12);
  }

  void AddWhole(CLASSICSEQUENCE& s, GROWN& g)
  {
    scene->AddObject(g.object);
    g.listedSquares = g.squares;
    g.listedLights = g.lights;
    g.listedCameras = g.cameras;
    if (!g.firstAdd)
      g.firstAdd = ++s.adds;
  }

  void SetBox(CLASSICSEQUENCE& s, const char16_t* words)
  {
    if (s.box)
    {
      s.box->SetText(words);
      return;
    }
    s.boxed = true;
    s.box = font.CreateTextBoxInScene(scene, words, 1);
    s.box->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Diffuse"));
    s.box->GetRootNode()->SetScale(2, 2, 2);
    s.box->GetRootNode()->SetPosition(2.5f, 2, 0);
    scene->AddObject(s.box);
  }

  // The scene's camera of that number.
  GRPCAMERA* SceneCamera(int k)
  {
    GRPCAMERA* made = scene->CreateCamera();
    made->SetPosition(0.4f * (float)k, 0.3f * (float)k, 11.0f + (float)k);
    return made;
  }

  // The camera of the call's choice among those the sequence made and the
  // test's (null: the test's).
  static GRPCAMERA** ChosenCamera(CLASSICSEQUENCE& s, uint32_t choice)
  {
    std::vector<GRPCAMERA**> live;
    for (GRPCAMERA*& made : s.cameras)
      if (made)
        live.push_back(&made);
    return choice % (live.size() + 1) < live.size() ? live[choice % (live.size() + 1)] : nullptr;
  }

  void CameraCall(CLASSICSEQUENCE& s, const CLASSICCALLED& c)
  {
    if (c.call == MAKE_CAMERA)
    {
      for (int k = 0; k < MOST_CAMERAS; k++)
        if (!s.cameras[k])
        {
          s.cameras[k] = SceneCamera(k);
          return;
        }
      return;
    }
    GRPCAMERA** chosen = ChosenCamera(s, c.choice);
    if (c.call == SELECT_CAMERA)
      scene->SelectCamera(chosen ? *chosen : camera);
    else if (chosen)
    {
      delete *chosen;
      *chosen = nullptr;
    }
  }

  // The box on a node of its own, where its root was.
  static void Reroot(CLASSICSEQUENCE& s)
  {
    if (!s.box)
      return;
    GRPNODE* root = s.box->CreateNode();
    root->SetScale(2, 2, 2);
    root->SetPosition(2.5f, 2, 0);
    s.box->SetRootNode(root);
    // The root before stays with the scene when it was the scene's, with
    // the box when its own.
    (s.rooted ? s.spareRoots : s.leftNodes) += 1;
    s.rooted = true;
  }

  // Who the scene draws through now.
  CURRENT Current(const CLASSICSEQUENCE& s)
  {
    CURRENT current;
    GRPCAMERA* now = scene->GetCurrentCamera();
    current.kind = now ? CURRENT::OTHER_CAMERA : CURRENT::NO_CAMERA;
    current.other = now;
    if (now == camera)
      current.kind = CURRENT::TEST_CAMERA;
    for (int k = 0; k < MOST_CAMERAS; k++)
      if (now && s.cameras[k] == now)
        current = {CURRENT::SEQUENCE_CAMERA, k, nullptr};
    for (int slot = 0; slot < OBJECTS; slot++)
      if (now && s.grown[slot].object && s.grown[slot].object->GetCameras()->Find(now) >= 0)
        current = {CURRENT::OBJECT_CAMERA, slot, nullptr};
    return current;
  }

  void Select(const CLASSICSEQUENCE& built, const CURRENT& current)
  {
    switch (current.kind)
    {
    case CURRENT::SEQUENCE_CAMERA: scene->SelectCamera(built.cameras[current.which]); break;
    case CURRENT::OBJECT_CAMERA: scene->SelectCamera(built.grown[current.which].object->GetCameras()->data[0]); break;
    case CURRENT::OTHER_CAMERA: scene->SelectCamera(current.other); break;
    default: scene->SelectCamera(camera); break;
    }
  }

  void Call(CLASSICSEQUENCE& s, const CLASSICCALLED& c)
  {
    GROWN& g = s.grown[c.slot];
    if (!g.object && c.call <= DELETE_OBJECT && c.call != MAKE_OBJECT)
      return;
    switch (c.call)
    {
    case MAKE_OBJECT:
      if (g.object)
        return;
      g = GROWN{};
      g.made = true;
      g.object = new GRPOBJECT();
      // Its cameras are listed, never chosen.
      g.object->SetCurrentCamera(0xFFFFFFFFu);
      GainUpTo(g, c.slot, 1, 0, 0);
      AddWhole(s, g);
      break;
    case GAIN_SQUARE: GainUpTo(g, c.slot, std::min(g.squares + 1, MOST_SQUARES), g.lights, g.cameras); break;
    case GAIN_LIGHT: GainUpTo(g, c.slot, g.squares, 1, g.cameras); break;
    case GAIN_CAMERA: GainUpTo(g, c.slot, g.squares, g.lights, 1); break;
    case ADD_AGAIN: AddWhole(s, g); break;
    case DELETE_OBJECT:
      delete g.object;
      g = GROWN{};
      break;
    case SET_TEXT: SetBox(s, WORDS[c.choice % (sizeof(WORDS) / sizeof(WORDS[0]))]); break;
    case SHOW_VALUE:
      if (!s.box)
        return;
      s.box->SetNumberFormat(u"%.0f");
      s.box->SetAnimatedValue(nullptr, GRPANIMATABLE_CHANNEL_USERVALUE, 0, (double)(c.choice % 20), 0);
      break;
    case DELETE_TEXT:
      if (!s.box)
        return;
      // Its glyph nodes, and its root unless its own, are the scene's: they
      // stay.
      s.leftNodes += (s.rooted ? 0 : 1) + s.box->GetElements()->size;
      delete s.box;
      s.box = nullptr;
      s.boxed = false;
      s.rooted = false;
      s.spareRoots = 0;
      break;
    case MAKE_CAMERA:
    case SELECT_CAMERA:
    case DELETE_CAMERA: CameraCall(s, c); break;
    case REROOT_TEXT: Reroot(s); break;
    default: Frame(); break;
    }
  }

  // The same content built straight: the cameras the sequence left, each
  // object with what it held at its last add, added (in the order of their
  // first adds), then given the rest; the box made with its words and
  // added; the camera the sequence ended on selected.
  CLASSICSEQUENCE Straight(const CLASSICSEQUENCE& s)
  {
    CLASSICSEQUENCE built;
    for (int k = 0; k < MOST_CAMERAS; k++)
      if (s.leftCameras[k])
        built.cameras[k] = SceneCamera(k);
    for (int add = 1; add <= s.adds; add++)
      for (int slot = 0; slot < OBJECTS; slot++)
      {
        const GROWN& from = s.grown[slot];
        if (!from.made || from.firstAdd != add)
          continue;
        GROWN& g = built.grown[slot];
        g.made = true;
        g.object = new GRPOBJECT();
        g.object->SetCurrentCamera(0xFFFFFFFFu);
        GainUpTo(g, slot, from.listedSquares, from.listedLights, from.listedCameras);
        AddWhole(built, g);
        GainUpTo(g, slot, from.squares, from.lights, from.cameras);
      }
    if (s.boxed)
      SetBox(built, s.words.c_str());
    Select(built, s.current);
    return built;
  }

  // What the sequence left goes; its counts and the box's words stay.
  static void Dispose(CLASSICSEQUENCE& s)
  {
    if (s.box && s.box->GetText()->Get())
      s.words = s.box->GetText()->Get();
    for (GROWN& g : s.grown)
    {
      delete g.object;
      g.object = nullptr;
    }
    delete s.box;
    s.box = nullptr;
    for (int k = 0; k < MOST_CAMERAS; k++)
    {
      s.leftCameras[k] = s.cameras[k] != nullptr;
      delete s.cameras[k];
      s.cameras[k] = nullptr;
    }
  }

  // The sequence's last frame and lists against the straight build's. True
  // when they agree.
  bool RunCalls(const std::vector<CLASSICCALLED>& calls)
  {
    // A deleted box leaves its nodes, the scene's, behind: the lists are
    // counted from where each build started.
    const SEEN before = Listed();
    CLASSICSEQUENCE s;
    for (const CLASSICCALLED& c : calls)
    {
      s.log += "{" + std::string(CLASSIC_CALL_NAMES[c.call]) + ", " + std::to_string(c.slot) + ", " +
               std::to_string(c.choice) + "} ";
      Call(s, c);
    }
    const SEEN drawn = See();
    s.current = Current(s);
    EXPECT_NE(s.current.kind, CURRENT::NO_CAMERA) << s.log << ": the scene draws through no camera";
    Dispose(s);
    const SEEN left = Listed();
    CLASSICSEQUENCE built = Straight(s);
    const SEEN straight = See();
    Dispose(built);
    scene->SelectCamera(camera);
    EXPECT_TRUE(drawn.pixels == straight.pixels)
      << s.log << ": " << LitPixels(drawn.pixels) << " lit pixels for " << LitPixels(straight.pixels);
    EXPECT_EQ(drawn.nodes - before.nodes - s.leftNodes - s.spareRoots, straight.nodes - left.nodes) << s.log;
    EXPECT_EQ(drawn.lights - before.lights, straight.lights - left.lights) << s.log;
    EXPECT_EQ(drawn.cameras - before.cameras, straight.cameras - left.cameras) << s.log;
    return !::testing::Test::HasFailure();
  }
};

// A short sequence of calls drawn from the seed.
std::vector<CLASSICCALLED> SeededClassicCalls(uint32_t seed, int length, int kinds = FIRST_CALLS)
{
  std::vector<CLASSICCALLED> calls;
  uint32_t r = seed * 2654435761u + 7;
  for (int i = 0; i < length; i++)
  {
    r = r * 1664525u + 1013904223u;
    calls.push_back({(int)((r >> 8) % (uint32_t)kinds), (int)((r >> 16) % OBJECTS), (r >> 24) % 60});
  }
  return calls;
}
} // namespace

// Sequences that drew unlike the straight build, shrunk: a square made in
// an object after its add, then the object added again; a box's text set
// after a frame.
TEST_F(SceneSequences, ShrunkSequencesDrawAsBuiltStraight)
{
  const std::vector<CLASSICCALLED> cases[] = {
    {{MAKE_OBJECT, 0, 0}, {DRAW_FRAME, 0, 0}, {GAIN_SQUARE, 0, 0}, {ADD_AGAIN, 0, 0}},
    {{SET_TEXT, 0, 0}, {DRAW_FRAME, 0, 0}, {SET_TEXT, 0, 3}},
  };
  for (const std::vector<CLASSICCALLED>& calls : cases)
    RunCalls(calls);
}

// A fixed list of seeds, each a short sequence of a user's calls ending in
// a frame: drawn and listed as the content built straight.
TEST_F(SceneSequences, SeededSequencesDrawAsBuiltStraight)
{
  for (uint32_t seed = 1; seed <= 300; seed++)
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    if (!RunCalls(SeededClassicCalls(seed, 10)))
      break;
  }
}

// The selected camera deleted when it is last in the scene's list, and a
// box put on a root of its own after its add: drawn as built straight.
TEST_F(SceneSequences, ShrunkCameraAndRootSequencesDrawAsBuiltStraight)
{
  const std::vector<CLASSICCALLED> cases[] = {
    {{MAKE_CAMERA, 0, 0}, {MAKE_CAMERA, 0, 0}, {SELECT_CAMERA, 0, 1}, {DRAW_FRAME, 0, 0}, {DELETE_CAMERA, 0, 1}},
    {{MAKE_OBJECT, 0, 0}, {MAKE_CAMERA, 0, 0}, {SELECT_CAMERA, 0, 0}, {DRAW_FRAME, 0, 0}, {DELETE_CAMERA, 0, 0}},
    {{SET_TEXT, 0, 0}, {DRAW_FRAME, 0, 0}, {REROOT_TEXT, 0, 0}},
    {{SET_TEXT, 0, 3}, {REROOT_TEXT, 0, 0}, {DRAW_FRAME, 0, 0}, {SET_TEXT, 0, 0}, {REROOT_TEXT, 0, 0}},
  };
  for (const std::vector<CLASSICCALLED>& calls : cases)
    RunCalls(calls);
}

// Seeds drawn from every call, camera selection and deletion and a box
// re-rooted among them.
TEST_F(SceneSequences, SeededSequencesWithCamerasAndRootsDrawAsBuiltStraight)
{
  for (uint32_t seed = 1; seed <= 300; seed++)
  {
    SCOPED_TRACE("seed " + std::to_string(seed));
    if (!RunCalls(SeededClassicCalls(seed, 10, CLASSIC_CALLS)))
      break;
  }
}
