// Fonts, text boxes, language strings, passes and schemes of a scene
// description, loaded through the model front end into an object the test
// prepared (named nodes, a camera), with two OBJ layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/grpobjectbuilder.h"
#include "geometry/grptextelement.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grppass.h"
#include "graphics/grppassmanager.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpuserdatacontainer.h"
#include "import/grpmodel.h"
#include "scenexml/ailogic.h"
#include "scenexml/aiscore.h"
#include "scenexml/grpmodelxml.h"
#include "tests/scenexml/scenefiles.h"
#include "tests/scenexml/scenefolder.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/testfolder.h"

namespace
{
// A pass type of these tests that keeps the parameters it is given.
class RECORDPASS : public GRPPASS
{
public:
  RECORDPASS() : GRPPASS(u"record") {}
  // The factory handed to the pass manager. The new pass ends up in the object's list, and
  // TearDown deletes it from there.
  static GRPPASS* Make() { return new RECORDPASS(); }
  // Accepts any key, so whatever the description sets is noted. The two overrides show which type
  // the loader chose for a value.
  bool SetIntParameter(int32_t key, int32_t value) override
  {
    ints.emplace_back(key, value);
    return true;
  }
  bool SetFloatParameter(int32_t key, float value) override
  {
    floats.emplace_back(key, value);
    return true;
  }
  // Pairs of key and value in order of arrival; a repeated key would show up twice, so the tests
  // can check that nothing is set more than once.
  std::vector<std::pair<int32_t, int32_t>> ints;
  std::vector<std::pair<int32_t, float>> floats;
};

// The ids are names, which become the numbers 1 and 2 through DEFINITIONS. Tests that depend on
// those numbers must load both strings.
const char* LAYERS = "<layers><layer file=\"red.obj\" id=\"one\"/><layer file=\"blue.obj\" id=\"two\"/></layers>";
const char* DEFINITIONS = "<definitions><d name=\"one\" value=\"1\"/><d name=\"two\" value=\"2\"/></definitions>";
// Binds the name the text boxes use, sans.ttf, to arial.ttf, the file that Prepare copies into the
// fonts folder.
const char* FONT = "<config><font name=\"sans.ttf\" file=\"arial.ttf\"/></config>";

// Gives each test an empty object and its own resource folders, and loads a description into that
// object. A test adds the nodes, cameras or stacks it needs first, then calls Load and inspects
// the object. The fixture owns the object and the passes in it.
class SceneContent : public GLTEST
{
protected:
  void SetUp() override
  {
    // The base set-up runs first, ahead of the shader programs and everything else that needs its
    // window.
    GLTEST::SetUp();
    SCENEFILES::Prepare(resources);
    GRPMODELXML::Register();
    GRPTEXTELEMENT::Register();
    // The shader library is not dropped in TearDown, so the programs may still be there from an
    // earlier test. Either a fresh registration or finding Yellow already present will do.
    ASSERT_TRUE(GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms() ||
                GRPSHADERLIBRARY::GetProgram(u"Yellow"));
    GRPPASSMANAGER::RegisterType("record", RECORDPASS::Make);
  }
  void TearDown() override
  {
    // The list belongs to the object, so the passes are deleted through it before the object goes.
    KVECTOR<GRPPASS*>* passes = object->GetPasses();
    for (uint32_t i = 0; i < passes->size; i++)
      delete passes->data[i];
    delete object;
    // Registrations are shared by the whole process. A null takes back the pass type and the
    // reader, so that later tests do not meet them.
    GRPPASSMANAGER::RegisterType("record", nullptr);
    GRPMODEL::RegisterReader("xml", nullptr);
    // The shared libraries go after the object, so that materials read by one test are not found
    // by the next.
    GRPMATERIALLIBRARY::DelInstance();
    GRPOBJECTBUILDER::DelInstance();
  }

  // Loads the description (top element "scene") into the object.
  GRPOBJECT* Load(const std::string& sections)
  {
    // A failed assertion inside Description leaves that helper alone: the failure is recorded, but
    // Load carries on with the file.
    SCENEFILES::Description(resources, "scene.xml", "<scene>" + sections + "</scene>");
    GRPMODEL model;
    // With an object set, the model reads into it instead of handing back a new one. Tests compare
    // the returned pointer with object to see that loading succeeded. The model itself ends with
    // this call, while the object lives on.
    model.SetObject(object);
    return model.Load(u"scene.xml", -1);
  }
  // Finds the first text element in the object's list whose node has this name, or null. Elements
  // without a node are passed over. For a repeated name this is the oldest element, so the test of
  // repeated names goes by index instead.
  GRPELEMENT* Text(const char16_t* node)
  {
    KVECTOR<GRPELEMENT*>* texts = object->GetTextElements();
    for (uint32_t i = 0; i < texts->size; i++)
      if (texts->data[i]->GetNode() && *texts->data[i]->GetNode()->GetName() == node)
        return texts->data[i];
    return nullptr;
  }
  // Finds a pass by its name, or null; the tests use the null to show that an entry made no pass.
  GRPPASS* Pass(const char16_t* name)
  {
    KVECTOR<GRPPASS*>* passes = object->GetPasses();
    for (uint32_t i = 0; i < passes->size; i++)
      if (*passes->data[i]->GetName() == name)
        return passes->data[i];
    return nullptr;
  }

  // Must stay above resources: members are initialised in this order, and the initialiser below
  // reads the current path, which has to happen after the test folder is set up.
  TESTFOLDER folder;
  std::filesystem::path resources = std::filesystem::current_path() / "resources";
  // Owned by the fixture. A test may delete it and put another in its place, as the language test
  // does, and TearDown frees whichever is there last.
  GRPOBJECT* object = new GRPOBJECT();
};

// Counts units, not bytes: 75 times a two-byte character gives 150 bytes of UTF-8.
std::string Repeat(const std::string& unit, int count)
{
  std::string text;
  for (int i = 0; i < count; i++)
    text += unit;
  return text;
}
} // namespace

TEST_F(SceneContent, TextBoxesBecomeTextElementsOnTheirNodes)
{
  // The name Missing is left out on purpose, so that its text box finds no node.
  for (const char16_t* name : {u"Title", u"Cells", u"Long", u"Wide", u"Plain", u"Taken"})
    SCENEFILES::AddNode(*object, name);
  // A node whose text element exists already is left as it is.
  GRPNODE* taken = object->GetNode(u"Taken");
  taken->GetUserData()->Set(u"UserMask", u"%d");
  taken->GetUserData()->Set(u"UserValue", u"old");
  ASSERT_NE(object->CreateTextElement(taken), nullptr);
  // Kept to show after loading that the description added no key to this node.
  uint32_t takenData = taken->GetUserData()->GetCount();
  // A node whose file gave it a font: the description's font replaces it.
  object->GetNode(u"Plain")->GetUserData()->Set(u"Font", u"file.ttf");

  // The two escaped bytes are one UTF-8 character, é. Title sets spacing, distribution and shader,
  // Cells just the cell width, and Long and Wide are far over the length limit. Plain and Taken
  // meet the font and the element prepared above.
  std::string texts = "<texts>"
                      "<text name=\"Title\" value=\"Caf\xC3\xA9\" font=\"sans.ttf\" mask=\"%d\" shader=\"Yellow\""
                      " cellspacing=\"0.3\" distribution=\"centered fixed\"/>"
                      "<text name=\"Cells\" value=\"ab\" font=\"sans.ttf\" mask=\"%d\" cellwidth=\"50%\"/>"
                      "<text name=\"Long\" value=\"" + Repeat("\xC3\xA9", 75) + "\" font=\"sans.ttf\" mask=\"%d\"/>"
                      "<text name=\"Wide\" value=\"" + Repeat("x", 10000) + "\" font=\"sans.ttf\" mask=\"%d\"/>"
                      "<text name=\"Plain\" value=\"p\" font=\"sans.ttf\" mask=\"%d\"/>"
                      "<text name=\"Taken\" value=\"new\" font=\"sans.ttf\" mask=\"%d\"/>"
                      "<text name=\"Missing\" value=\"m\" font=\"sans.ttf\" mask=\"%d\"/>"
                      "</texts>";
  ASSERT_EQ(Load(std::string(FONT) + texts), object);

  struct CASE
  {
    const char16_t* node;
    std::u16string text;
    float spacing;
    float width;
    uint32_t flags;
    const char16_t* program; // null: the element's own choice
  };
  // What a box leaves out takes a default: spacing 0.1, width 0.2, flags 512 and the element's own
  // program. Title's two distribution words give 4 and 128 in place of the 512, and the 50% of
  // Cells becomes a width of 0.5.
  const CASE cases[] = {
    {u"Title", u"Caf\u00E9", 0.3f, 0.2f, 4 | 128, u"Yellow"},
    {u"Cells", u"ab", 0.1f, 0.5f, 512, nullptr},
    // 100 bytes of two-byte characters; the cut never splits one.
    {u"Long", std::u16string(50, u'\u00E9'), 0.1f, 0.2f, 512, nullptr},
    {u"Wide", std::u16string(100, u'x'), 0.1f, 0.2f, 512, nullptr},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(GRPSTRING(c.node).ConvertToStdString());
    GRPELEMENT* element = Text(c.node);
    ASSERT_NE(element, nullptr);
    GRPTEXTELEMENT* text = dynamic_cast<GRPTEXTELEMENT*>(element);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(*text->GetText() == c.text.c_str());
    EXPECT_FLOAT_EQ(text->GetAlignTool()->spacing.x, c.spacing);
    EXPECT_FLOAT_EQ(text->GetAlignTool()->step.x, c.width);
    EXPECT_EQ(text->GetAlignTool()->flags, c.flags);
    GRPSHADERPROGRAM* expected =
      c.program ? GRPSHADERLIBRARY::GetProgram(c.program) : element->SelectProgram();
    // Without this, a missing program on both sides would compare as equal and pass.
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(element->GetProgram(), expected);
  }
  GRPUSERDATACONTAINER* plain = object->GetNode(u"Plain")->GetUserData();
  // The count of six on the next line includes Font once, so the description's font took the place
  // of the old value under the same key.
  EXPECT_TRUE(*plain->Get(u"Font") == u"sans.ttf");
  EXPECT_EQ(plain->GetCount(), 6u); // Font, UserMask, Align, UserValue, Material, Color
  // Same number of keys and the old value: the box called new did not touch this node.
  EXPECT_EQ(taken->GetUserData()->GetCount(), takenData);
  EXPECT_TRUE(*taken->GetUserData()->Get(u"UserValue") == u"old");
  // Five made by the loading and the one Taken had before; Missing adds none.
  EXPECT_EQ(object->GetTextElements()->size, 6u);
}

// Names that repeat: a text box goes on the newest node of its name, once,
// and a counter shows in the newest text element of each name.
TEST_F(SceneContent, TextBoxesAndCountersTakeTheNewestOfAName)
{
  GRPNODE* olderLabel = SCENEFILES::AddNode(*object, u"Label");
  GRPNODE* newerLabel = SCENEFILES::AddNode(*object, u"Label");
  GRPELEMENT* shown[2] = {};
  // The loop variable is a reference, so both elements land in the array. They exist before
  // loading, which lets the counter choose between two of the same name.
  for (GRPELEMENT*& element : shown)
  {
    GRPNODE* node = SCENEFILES::AddNode(*object, u"Shown");
    node->GetUserData()->Set(u"UserMask", u"%d");
    node->GetUserData()->Set(u"UserValue", u"0");
    element = object->CreateTextElement(node);
    ASSERT_NE(element, nullptr);
  }
  const std::string texts = "<texts><text name=\"Label\" value=\"a\" font=\"sans.ttf\" mask=\"%d\"/>"
                            "<text name=\"Label\" value=\"b\" font=\"sans.ttf\" mask=\"%d\"/></texts>";
  const std::string gui = "<gui><scores><score id=\"points\"><text name=\"Shown\"/><text name=\"Label\"/>"
                          "</score></scores></gui>";
  ASSERT_EQ(Load(std::string(FONT) + texts + gui), object);

  // The two prepared elements come first and the loaded one is appended, hence index 2. A second
  // Label element would make the size 4.
  ASSERT_EQ(object->GetTextElements()->size, 3u);
  GRPTEXTELEMENT* label = dynamic_cast<GRPTEXTELEMENT*>(object->GetTextElements()->data[2]);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetNode(), newerLabel);
  // The first record's (the second is skipped: the name has its text now).
  EXPECT_TRUE(*newerLabel->GetUserData()->Get(u"UserValue") == u"a");
  // The older node of the name was left alone: it has no user data at all.
  EXPECT_EQ(olderLabel->GetUserDataCount(), 0u);
  KVECTOR<AI::CONTROLLER*>* controllers = dynamic_cast<AI::LOGIC*>(object->GetLogic())->GetControllers();
  ASSERT_EQ(controllers->size, 2u);
  AI::SCORE* score = dynamic_cast<AI::SCORE*>(controllers->data[1]);
  ASSERT_NE(score, nullptr);
  // The first text of the score shows its value, in the newer of the two prepared elements.
  EXPECT_EQ(score->GetText(), dynamic_cast<GRPTEXTCONTAINER*>(shown[1]));
  // The second text takes the digits. Its element was made by this same loading, so text boxes
  // have to be made before the counters look up their names.
  EXPECT_EQ(score->GetDigitsText(), static_cast<GRPTEXTCONTAINER*>(label));
}

TEST_F(SceneContent, StringsOfTheChosenLanguageGoToTheRootNode)
{
  // The field root tells whether the object has a root node before loading; expected lists the
  // keys in the order the node should hold them.
  struct CASE
  {
    const char* strings;
    bool root;
    std::vector<std::pair<std::u16string, std::u16string>> expected;
  };
  // Three situations: a matching language with a repeated id, a missing id and a missing value; a
  // default language that is not in the list; and an object without a root node to take the
  // strings.
  const CASE cases[] = {
    {"<strings default=\"en\"><language name=\"fr\"><string id=\"hello\" value=\"salut\"/></language>"
     "<language name=\"en\"><string id=\"hello\" value=\"hi\"/><string value=\"no id\"/>"
     "<string id=\"bye\"/><string id=\"hello\" value=\"hello again\"/></language></strings>",
     true,
     // The node's container keeps one value per key: the later one.
     {{u"hello", u"hello again"}, {u"bye", u""}}},
    {"<strings default=\"de\"><language name=\"en\"><string id=\"hello\" value=\"hi\"/></language></strings>",
     true,
     {}},
    {"<strings default=\"en\"><language name=\"en\"><string id=\"hello\" value=\"hi\"/></language></strings>",
     false,
     {}},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.strings);
    delete object;
    // A fresh object for each case, since strings left on the root node by the case before would
    // spoil the count.
    object = new GRPOBJECT();
    if (c.root)
      object->SetRootNode(object->CreateNode());
    ASSERT_EQ(Load(c.strings), object);
    GRPNODE* root = object->GetRootNode();
    // Without a root node there is nothing to compare; the case has shown that loading succeeds
    // all the same.
    if (!root)
      continue;
    GRPUSERDATACONTAINER* data = root->GetUserData();
    // Equal sizes are required before the loop indexes both lists. Keys and values run in
    // parallel, and hello stays first although its value was replaced later.
    ASSERT_EQ(data->GetCount(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); i++)
    {
      EXPECT_TRUE(*data->GetKeys()->data[i] == c.expected[i].first.c_str());
      EXPECT_TRUE(*data->GetValues()->data[i] == c.expected[i].second.c_str());
    }
  }
}

TEST_F(SceneContent, PassesAreMadeConfiguredAndFilled)
{
  GRPCAMERA* camera = object->CreateCamera();
  // Named before loading, because the pass refers to the camera by this name.
  camera->SetName(u"Cam");
  std::string passes = "<passes>"
                       "<main name=\"main\" type=\"record\"/>"
                       "<pass name=\"extra\" type=\"record\" priority=\"5\"><camera name=\"Cam\"/>"
                       "<clear flags=\"color|depth\"/><clone value=\"true\"><accept name=\"RedQuad\"/>"
                       "<reject name=\"BlueQuad\"/></clone><rect><left value=\"0.1\"/><top value=\"0.9\"/></rect>"
                       "<material name=\"Red\"/><viewport name=\"view\"/><light name=\"lamp\"/>"
                       "<set id=\"1\" value=\"2.5\"/><set id=\"2\" value=\"2\"/></pass>"
                       "<pass name=\"depth\" type=\"record\"><clear flags=\"depth\"/>"
                       "<clone><accept name=\"BlueQuad\"/><accept name=\"Nothing\"/></clone></pass>"
                       "<pass name=\"untyped\"/>"
                       "<pass name=\"plain\" type=\"nosuchtype\"/>"
                       "</passes>";
  // The layers bring RedQuad and BlueQuad, the elements the clone lists name.
  ASSERT_EQ(Load(std::string(DEFINITIONS) + LAYERS + passes), object);

  // The main entry makes no pass even though it has a type, and an entry without a type makes none
  // either.
  EXPECT_EQ(Pass(u"main"), nullptr);
  EXPECT_EQ(Pass(u"untyped"), nullptr);
  EXPECT_NE(Pass(u"plain"), nullptr); // an unknown type makes a plain pass
  EXPECT_EQ(object->GetPasses()->size, 3u);

  // The cast succeeds just for a pass made by the registered factory, so it also checks the type
  // lookup.
  RECORDPASS* extra = dynamic_cast<RECORDPASS*>(Pass(u"extra"));
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->GetPriority(), 5);
  // Keywords are searched from the second character: "color" is missed.
  EXPECT_EQ(extra->GetClearMask(), 0x100u);
  // The clone element carries the value true here. The depth pass has a clone without a value and
  // does not share the list.
  EXPECT_TRUE(extra->IsShareMainDrawList());
  EXPECT_EQ(extra->GetCamera(), camera);
  // Viewport, material and light are kept as names, while the camera above has been resolved to
  // the object's own.
  EXPECT_TRUE(extra->GetViewportName() == u"view");
  EXPECT_TRUE(extra->GetMaterialName() == u"Red");
  EXPECT_TRUE(extra->GetLightName() == u"lamp");
  // The description gives left and top; the two missing sides stay 0.
  const float rect[4] = {0.1f, 0.0f, 0.0f, 0.9f}; // left, bottom, right, top
  for (int i = 0; i < 4; i++)
    EXPECT_FLOAT_EQ(extra->GetRect()[i], rect[i]);
  // The form of the number picks the setter: 2.5 arrives once as a float under key 1, and 2 once
  // as an int under key 2. These ids are plain numbers, not names from the definitions.
  ASSERT_EQ(extra->floats.size(), 1u);
  EXPECT_EQ(extra->floats[0].first, 1);
  EXPECT_FLOAT_EQ(extra->floats[0].second, 2.5f);
  ASSERT_EQ(extra->ints.size(), 1u);
  EXPECT_EQ(extra->ints[0], std::make_pair(2, 2));
  // Accepted RedQuad, then every element not rejected: RedQuad once more.
  KVECTOR<GRPDRAWABLE*> drawn;
  extra->GetDrawables(drawn);
  ASSERT_EQ(drawn.size, 2u);
  EXPECT_EQ(drawn.data[0], object->GetElementByName(u"RedQuad"));
  EXPECT_EQ(drawn.data[1], object->GetElementByName(u"RedQuad"));

  GRPPASS* depth = Pass(u"depth");
  ASSERT_NE(depth, nullptr);
  // The word depth stands at the very start here, so by the search rule noted above it sets
  // nothing.
  EXPECT_EQ(depth->GetClearMask(), 0u);
  EXPECT_FALSE(depth->IsShareMainDrawList());
  EXPECT_TRUE(depth->GetCameraName().IsEmpty());
  KVECTOR<GRPDRAWABLE*> depthDrawn;
  depth->GetDrawables(depthDrawn);
  // Without sharing, the accepted names are the whole list: BlueQuad is drawn, RedQuad is not
  // added, and the unknown name Nothing is passed over.
  ASSERT_EQ(depthDrawn.size, 1u);
  EXPECT_EQ(depthDrawn.data[0], object->GetElementByName(u"BlueQuad"));
}

TEST_F(SceneContent, TheLaterSchemeOfANumberIsTheOneApplied)
{
  GRPNODE* title = SCENEFILES::AddNode(*object, u"Title");
  std::string texts = "<texts><text name=\"Title\" value=\"t\" font=\"sans.ttf\" mask=\"%d\"/></texts>";
  // Two schemes have the number 1 and differ in material, so the result tells which one was
  // applied. Scheme 2 sits between them and must stay reachable.
  std::string schemes = "<schemes><scheme id=\"1\" name=\"first\"><e name=\"Title\" material=\"Red\"/></scheme>"
                        "<scheme id=\"2\" name=\"other\"><e name=\"Title\" material=\"Red\"/></scheme>"
                        "<scheme id=\"1\" name=\"later\"><e name=\"Title\" material=\"Blue\"/></scheme></schemes>";
  ASSERT_EQ(Load(std::string(FONT) + DEFINITIONS + LAYERS + texts + schemes), object);
  object->ApplyScheme(1);
  ASSERT_NE(title->GetMaterial(), nullptr);
  EXPECT_TRUE(*title->GetMaterial()->GetName() == u"Blue");
  // Going back to Red shows that the schemes are separate and that a later call replaces the
  // material set by an earlier one.
  object->ApplyScheme(2);
  EXPECT_TRUE(*title->GetMaterial()->GetName() == u"Red");
}

// Counters start inside the range their description declares; the score's
// texts show value / factor and value mod factor ("%03d").
TEST_F(SceneContent, CountersStartInsideTheirDeclaredRange)
{
  SCENEFILES::AddNode(*object, u"Whole");
  SCENEFILES::AddNode(*object, u"Digits");
  // The progress counter refers to the layer one, which is key 1. OBJ files carry no animation, so
  // the stack has to be put there by hand before loading.
  SCENEFOLDER::AddStack(object, 1);
  std::string texts = "<texts><text name=\"Whole\" value=\"-\" font=\"sans.ttf\" mask=\"%d\"/>"
                      "<text name=\"Digits\" value=\"-\" font=\"sans.ttf\" mask=\"%d\"/></texts>";
  // The limit is put into the description as it stands; value is what the score should hold, whole
  // and digits what its two texts should show.
  struct CASE
  {
    const char* limit;
    float value;
    const char16_t* whole;
    const char16_t* digits;
  } const cases[] = {
    {"type=\"max\" maximun=\"10\" current=\"500\" multiplier=\"1\"", 10, u"10", u"000"},
    {"type=\"range\" maximun=\"10\" minimun=\"2\" current=\"-7\" multiplier=\"100\"", 200, u"2", u"000"},
    // Without multiplier the factor is 0 and counts as 1.
    {"type=\"range\" maximun=\"100\" current=\"50\"", 50, u"50", u"000"},
    // A negative factor turns the range round: [0, 2147483648].
    {"type=\"range\" maximun=\"0\" minimun=\"-2147483648\" current=\"-2147483648\" multiplier=\"-1\"", 0,
     u"0", u"000"},
  };
  // The object is kept between cases. The text boxes made in the first round already exist in the
  // later ones and are left in place, with the new score writing into them.
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.limit);
    std::string gui = "<gui><scores><score id=\"points\"><text name=\"Whole\"/><text name=\"Digits\"/><limit " +
                      std::string(c.limit) + "/></score></scores><progressives><progress id=\"bar\"><layer id=\"one\"/>"
                      "<type id=\"relative\"/><limit type=\"range\" maximun=\"5\" minimun=\"-5\""
                      " current=\"-2147483648\"/></progress></progressives></gui>";
    ASSERT_EQ(Load(std::string(FONT) + DEFINITIONS + LAYERS + texts + gui), object);
    KVECTOR<AI::CONTROLLER*>* controllers = dynamic_cast<AI::LOGIC*>(object->GetLogic())->GetControllers();
    // Three in each round, so the counters of the round before do not pile up. The score is at
    // index 1 and the progress bar at 2.
    ASSERT_EQ(controllers->size, 3u);
    AI::SCORE* score = dynamic_cast<AI::SCORE*>(controllers->data[1]);
    AI::INTERPOLATOR* bar = dynamic_cast<AI::INTERPOLATOR*>(controllers->data[2]);
    ASSERT_NE(score, nullptr);
    ASSERT_NE(bar, nullptr);
    // The second case shows the steps: -7 is raised to the minimum 2, times the factor 100 gives
    // 200. The texts then show 200 / 100 = 2 and 200 mod 100 = 000. In the first case 500 is cut
    // to 10.
    EXPECT_FLOAT_EQ(score->GetValue(), c.value);
    EXPECT_TRUE(*dynamic_cast<GRPTEXTELEMENT*>(Text(u"Whole"))->GetText() == c.whole);
    EXPECT_TRUE(*dynamic_cast<GRPTEXTELEMENT*>(Text(u"Digits"))->GetText() == c.digits);
    // The start value, the lowest 32-bit integer, is raised to the declared minimum of -5.
    EXPECT_FLOAT_EQ(bar->GetValue(), -5);
  }
}
