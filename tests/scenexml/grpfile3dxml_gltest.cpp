// The file front end's scene reader against the model front end's: one
// description through both, and what only the file reader does (its
// progress entries, its "main" pass, cancelling between layers).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/grpfont.h"
#include "geometry/grpfontmanager.h"
#include "geometry/grpobjectbuilder.h"
#include "geometry/grptextelement.h"
#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grppass.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "import/grpfile3d.h"
#include "import/grploader.h"
#include "import/grpmodel.h"
#include "platform/grpsettings.h"
#include "platform/sndregistry.h"
#include "scenexml/aicontroller.h"
#include "scenexml/ailogic.h"
#include "scenexml/grpfile3dxml.h"
#include "scenexml/grpmodelxml.h"
#include "tests/scenexml/scenefiles.h"
#include "tests/scenexml/scenefolder.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/testfolder.h"

namespace
{
// Every place where the two readers part: a two-byte character, relative
// cells, a text shader, a gui counter, a scheme, the scale, an element with
// priority and material, an overlay without a stack, a "main" pass, two
// layers and four samples.
const char* DESCRIPTION =
  "<scene><config><font name=\"sans.ttf\" file=\"arial.ttf\"/><scale x=\"2\" y=\"2\" z=\"2\"/></config>"
  "<definitions><d name=\"one\" value=\"1\"/><d name=\"two\" value=\"2\"/><d name=\"lonely\" value=\"9\"/><d name=\"a\" value=\"21\"/>"
  "<d name=\"b\" value=\"22\"/><d name=\"c\" value=\"23\"/><d name=\"d\" value=\"24\"/>"
  "</definitions>"
  "<layers><layer file=\"red.obj\" id=\"one\"/><layer file=\"blue.obj\" id=\"two\"/></layers>"
  "<overlays><overlay id=\"lonely\" loops=\"1\"/></overlays>"
  "<elements><element name=\"Panel\" priority=\"7\" material=\"Blue\"/></elements>"
  "<texts><text name=\"Title\" value=\"\xC3\xA9\" font=\"sans.ttf\" mask=\"%d\" shader=\"Yellow\""
  " cellwidth=\"50%\"/></texts>"
  "<gui><scores><score id=\"points\"/></scores></gui>"
  "<schemes><scheme id=\"1\" name=\"s\"><e name=\"Title\" material=\"Red\"/></scheme></schemes>"
  "<passes><pass name=\"main\" type=\"main\"><clear flags=\" depth\"/><camera name=\"eye\"/>"
  "<rect><right value=\"0.5\"/></rect></pass></passes>"
  "<audio><media><playlist name=\"p\"><sample id=\"a\" file=\"a.wav\"/><sample id=\"b\" file=\"b.wav\"/>"
  "<sample id=\"c\" file=\"c.wav\"/><sample id=\"d\" file=\"d.wav\"/></playlist></media></audio></scene>";

// What a load left, read the same way for both readers.
struct SEEN
{
  uint32_t characters = 0;
  char16_t first = 0;
  float cellWidth = 0.0f;
  bool textShader = false;
  size_t scores = 0;
  size_t schemeEntries = 0;
  float rootScale = 0.0f;
  int32_t priority = 0;
  bool bluePanel = false;
  uint32_t overlays = 0;
  uint32_t mainClear = 0;
  uint32_t passes = 0;
};

class SceneReaders : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    SCENEFILES::Prepare(resources);
    SCENEFILES::Description(resources, "scene.xml", DESCRIPTION);
    GRPMODELXML::Register();
    GRPFILE3DXML::Register();
    GRPTEXTELEMENT::Register();
    scene.Init(GRPSCENE_INIT_MAINPASS);
    ASSERT_TRUE(GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms() ||
                GRPSHADERLIBRARY::GetProgram(u"Yellow"));
  }
  void TearDown() override
  {
    GRPAPPLICATION_SOUNDENABLED = false;
    GRPMODEL::RegisterReader("xml", nullptr);
    GRPFILE3D::RegisterReader("xml", nullptr);
    SNDREGISTRY::DelInstance();
    GRPMATERIALLIBRARY::DelInstance();
    GRPOBJECTBUILDER::DelInstance();
  }

  // The object a test prepares: the text's node and an element on a named
  // node (the file reader applies element properties before the texts).
  GRPOBJECT* Target()
  {
    GRPOBJECT* object = new GRPOBJECT();
    SCENEFILES::AddNode(*object, u"Title");
    GRPELEMENT* panel = object->CreateElement();
    panel->SetNode(SCENEFILES::AddNode(*object, u"Panel"));
    return object;
  }

  SEEN See(GRPOBJECT* object, XMLSCENE* tables)
  {
    SEEN seen;
    GRPTEXTELEMENT* text = dynamic_cast<GRPTEXTELEMENT*>(object->GetElement(u"Title"));
    if (text)
    {
      seen.characters = text->GetText()->GetSize();
      seen.first = text->GetText()->Get()[0];
      seen.cellWidth = text->GetAlignTool()->step.x;
      seen.textShader = text->GetProgram() == GRPSHADERLIBRARY::GetProgram(u"Yellow");
    }
    GRPELEMENT* panel = object->GetElement(u"Panel");
    seen.priority = panel->GetPriority();
    GRPMATERIAL* material = panel->GetNode()->GetMaterial();
    seen.bluePanel = material && *material->GetName() == u"Blue";
    seen.scores = tables->scores.size();
    for (const auto& scheme : tables->schemes)
      seen.schemeEntries += scheme.second.entries.size();
    seen.rootScale = object->GetRootNode() ? object->GetRootNode()->GetScale()->x : 0.0f;
    AI::LOGIC* logic = dynamic_cast<AI::LOGIC*>(object->GetLogic());
    AI::CONTROLLER* controller = logic && logic->GetControllers()->size ? logic->GetControllers()->data[0] : nullptr;
    seen.overlays = controller ? controller->GetOverlays()->GetSize() : 0;
    seen.mainClear = scene.GetMainPass()->GetClearMask();
    seen.passes = object->GetPasses()->size;
    return seen;
  }

  TESTFOLDER folder;
  std::filesystem::path resources = std::filesystem::current_path() / "resources";
  GRPSCENE scene;
};

float SpaceAdvance()
{
  GRPFONT* font = GRPOBJECTBUILDER::GetInstance()->GetFontManagerCreate()->GetFont(u"sans.ttf");
  return font ? font->GetSpaceAdvance() : 0.0f;
}
} // namespace

TEST_F(SceneReaders, OneDescriptionDiffersOnlyWhereTheReadersDo)
{
  GRPAPPLICATION_SOUNDENABLED = true; // the silent sound manager: samples load as nothing
  uint32_t clearBefore = scene.GetMainPass()->GetClearMask();
  GRPOBJECT* modelObject = Target();
  GRPMODEL model;
  model.SetObject(modelObject);
  model.SetParam(reinterpret_cast<intptr_t>(&scene));
  ASSERT_EQ(model.Load(u"scene.xml", -1), modelObject);
  SEEN byModel = See(modelObject, static_cast<GRPMODELXML*>(model.GetReader())->GetScene());

  GRPOBJECT* fileObject = Target();
  GRPFILE3D file;
  file.SetObject(fileObject);
  file.SetParam(reinterpret_cast<intptr_t>(&scene));
  ASSERT_EQ(file.Load(u"scene.xml"), fileObject);
  GRPFILE3DXML* reader = static_cast<GRPFILE3DXML*>(file.GetReader());
  SEEN byFile = See(fileObject, reader->GetScene());

  // Both read text as UTF-8: one character, U+00E9.
  EXPECT_EQ(byModel.characters, 1u);
  EXPECT_EQ(byFile.characters, 1u);
  EXPECT_EQ(byModel.first, u'\u00E9');
  EXPECT_EQ(byFile.first, u'\u00E9');
  EXPECT_FLOAT_EQ(byModel.cellWidth, 0.5f);
  EXPECT_FLOAT_EQ(byFile.cellWidth, 0.5f * SpaceAdvance());
  EXPECT_TRUE(byModel.textShader);
  EXPECT_FALSE(byFile.textShader);
  EXPECT_EQ(byModel.scores, 1u);
  EXPECT_EQ(byFile.scores, 0u);
  EXPECT_EQ(byModel.schemeEntries, 1u);
  EXPECT_EQ(byFile.schemeEntries, 0u);
  EXPECT_FLOAT_EQ(byModel.rootScale, 2.0f);
  EXPECT_FLOAT_EQ(byFile.rootScale, 1.0f);
  EXPECT_EQ(byModel.priority, 7);
  EXPECT_EQ(byFile.priority, 7);
  EXPECT_FALSE(byModel.bluePanel); // only the first property
  EXPECT_TRUE(byFile.bluePanel);
  EXPECT_EQ(byModel.overlays, 0u); // no stack of that id
  EXPECT_EQ(byFile.overlays, 1u);
  EXPECT_EQ(byModel.passes, 0u);
  EXPECT_EQ(byFile.passes, 0u);
  // The "main" record reaches the scene's main pass through the file reader
  // only (the first load left it as it was).
  EXPECT_EQ(byModel.mainClear, clearBefore);
  EXPECT_EQ(byFile.mainClear, 0x100u);
  EXPECT_TRUE(scene.GetMainPass()->GetCameraName() == u"eye");
  EXPECT_FLOAT_EQ(scene.GetMainPass()->GetRect()[2], 0.5f);
  // Two layers and four samples: six progress entries. The samples' are
  // full; OBJ layers report no progress of their own, so theirs stay 0.
  ASSERT_EQ(reader->GetLayerProgress()->size, 6u);
  EXPECT_FLOAT_EQ(reader->GetProgress(), (100.0f + 4 * 100.0f) / 6);
  delete modelObject;
  delete fileObject;
}

// Event 12 from a file front end after the first layer: the load ends with
// the first layer and nothing built after the layers.
TEST_F(SceneReaders, ALoadFailureEventBetweenLayersCancelsTheRest)
{
  class CANCELLER : public GRPOBSERVER
  {
  public:
    bool Notify(int event, GRPSUBJECT* subject) override
    {
      GRPFILE3DXML* reader = dynamic_cast<GRPFILE3DXML*>(subject);
      if (event == GRPSUBJECT_EVENT_LOADPROGRESS && reader && reader->GetCurrentLayer() == 0 && !sent &&
          reader->GetProgressBase() == 0.0f && reader->GetLayerProgress()->size > 0)
      {
        sent = true;
        GRPFILE3D layerFront;
        reader->Notify(GRPSUBJECT_EVENT_LOADFAILED, &layerFront);
      }
      return true;
    }
    bool sent = false;
  } canceller;
  GRPOBJECT* object = Target();
  GRPFILE3D file;
  file.SetObject(object);
  file.AddObserver(&canceller);
  ASSERT_EQ(file.Load(u"scene.xml"), object);
  file.RemoveObserver(&canceller);
  ASSERT_TRUE(canceller.sent);
  EXPECT_NE(object->GetElementByName(u"RedQuad"), nullptr);
  EXPECT_EQ(object->GetElementByName(u"BlueQuad"), nullptr);
  EXPECT_EQ(object->GetTextElements()->size, 0u);
  AI::LOGIC* logic = dynamic_cast<AI::LOGIC*>(object->GetLogic());
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(logic->GetControllers()->data[0]->GetOverlays()->GetSize(), 0u);
  delete object;
}
