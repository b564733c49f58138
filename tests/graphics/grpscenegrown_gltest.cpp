// Objects that gain members after they joined a classic scene, and texts
// changed in it: the scene draws and lists them as it does the same content
// built whole before its add.
#include <functional>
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
#include "tests/geometry/fonthelpers.h"
#include "tests/graphics/rendererfixture.h"

namespace
{
enum GAINED
{
  GAINED_ELEMENT = 1,
  GAINED_LIGHT = 2,
  GAINED_CAMERA = 4,
  GAINED_PASS = 8,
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

