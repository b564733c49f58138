/*
 * Tests two loading front ends, GRPFILE3D and GRPMODEL, which pick a reader by the file's
 * extension, pass it the target object and settings, and clean up after a failed load. Two stub
 * readers stand in for real ones: one can hand back the target it was given, the other fails every
 * load. The front ends create readers through registered functions, so the stubs report through
 * static members, which outlast a reader and carry over from test to test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/grpelement.h"
#include "graphics/grpobject.h"
#include "import/grpfile3d.h"
#include "import/grpfile3dobj.h"
#include "import/grpmodel.h"
#include "tests/import/importfolder.h"
#include "tests/support/logcapture.h"

namespace
{
// Readers registered by the tests for "fbx" and "xml".
class FILEREADER : public GRPFILE3D
{
public:
  static int made;
  GRPOBJECT* Load(const char16_t* file) override { return succeed ? target : nullptr; }
  static bool succeed;
};
int FILEREADER::made = 0;
bool FILEREADER::succeed = true;
GRPFILE3D* MakeFileReader()
{
  FILEREADER::made++;
  return new FILEREADER();
}

class MODELREADER : public GRPMODEL
{
public:
  GRPOBJECT* Load(const char16_t* file, int32_t stack) override
  {
    receivedStack = stack;
    return nullptr;
  }
  static int32_t receivedStack;
};
// Neither the 7 a test passes nor the -1 it expects, so that check also proves this Load ran.
int32_t MODELREADER::receivedStack = 0;
GRPMODEL* MakeModelReader()
{
  return new MODELREADER();
}

// Readers are registered only while a test needs them.
struct REGISTERED
{
  REGISTERED()
  {
    GRPFILE3D::RegisterReader("xml", MakeFileReader);
    GRPMODEL::RegisterReader("fbx", MakeModelReader);
  }
  ~REGISTERED()
  {
    // A null function takes the stub out again; the registration is not tied to one front end and
    // would otherwise stay for later tests.
    GRPFILE3D::RegisterReader("xml", nullptr);
    GRPMODEL::RegisterReader("fbx", nullptr);
  }
};
} // namespace

TEST(GrpFile3d, ChoosesTheReaderByTheLowerCasedExtension)
{
  IMPORTFOLDER folder;
  REGISTERED registered;
  struct CASE
  {
    const char16_t* path;
    bool objReader;
    bool xmlReader;
  };
  // Only the text after the last dot counts, so "scene.tar.xml" is xml; a dot in a folder name, as
  // in "dir.obj/model", gives no extension, nor does a bare "obj".
  const CASE cases[] = {
    {u"MODEL.OBJ", true, false},         {u"scene.tar.xml", false, true}, {u"dir.obj/model", false, false},
    {u"obj", false, false},              {u"model.3ds", false, false},    {u"a\\b.Obj", true, false},
  };
  for (const CASE& c : cases)
  {
    GRPFILE3D front;
    // The count is static: without the reset, the xml case would show up in the cases after it.
    FILEREADER::made = 0;
    // A loaded target is the caller's.
    delete front.Load(c.path);
    GRPSTRING path(c.path);
    SCOPED_TRACE(path.ConvertToStdString());
    EXPECT_EQ(dynamic_cast<GRPFILE3DOBJ*>(front.GetReader()) != nullptr, c.objReader);
    EXPECT_EQ(FILEREADER::made, c.xmlReader ? 1 : 0);
    EXPECT_TRUE(GRPSTRING(front.GetPath()) == c.path);
  }
  // GRPMODEL has no OBJ reader: null at once, no reader, nothing logged.
  LOGCAPTURE log;
  GRPMODEL model;
  model.SetOptions(0x41);
  EXPECT_EQ(model.Load(u"MODEL.OBJ", 3), nullptr);
  EXPECT_EQ(model.GetReader(), nullptr);
  EXPECT_EQ(model.GetObject(), nullptr);
  EXPECT_TRUE(log.GetLines().empty());
}

TEST(GrpFile3d, AMissingReaderIsNamedInOneLine)
{
  LOGCAPTURE log;
  GRPFILE3D front;
  EXPECT_EQ(front.Load(u"scene.fbx"), nullptr);
  GRPMODEL model;
  EXPECT_EQ(model.Load(u"scene.xml", 0), nullptr);
  ASSERT_EQ(log.GetLines().size(), 2u);
  EXPECT_NE(log.GetLines()[0].message.find("GRPFILE3DFBX"), std::string::npos);
  EXPECT_NE(log.GetLines()[1].message.find("GRPMODELXML"), std::string::npos);
  EXPECT_EQ(front.GetObject(), nullptr);
}

TEST(GrpFile3d, ASecondLoadDropsTheFirstReaderAndFillsTheSameObject)
{
  IMPORTFOLDER folder;
  GRPFILE3D front;
  EVENTLOG log;
  front.AddObserver(&log);
  GRPOBJECT* first = front.Load(u"negative.obj");
  ASSERT_NE(first, nullptr);
  GRPIMPORTER* firstReader = front.GetReader();
  GRPOBJECT* second = front.Load(u"two.obj");
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->GetElements()->size, 3u); // Back, First, Second
  ASSERT_FALSE(log.events.empty());
  EXPECT_EQ(log.events[0], GRPSUBJECT_EVENT_DELETED);
  // The second load has dropped this reader, so its pointer serves only as an address to compare.
  EXPECT_EQ(log.senders[0], static_cast<GRPSUBJECT*>(firstReader));
  // The log is declared after the front end and so destroyed before it; it must stop observing
  // while both still exist.
  front.RemoveObserver(&log);
  delete first; // the front end never deletes a loaded target
}

// Readers never delete the target: a failed load of either front end
// deletes the object its own load made and keeps one it was given.
TEST(GrpFile3d, AFailedLoadFreesOnlyWhatItMade)
{
  IMPORTFOLDER folder;
  GRPFILE3D front;
  EXPECT_EQ(front.Load(u"missing.obj"), nullptr);
  EXPECT_EQ(front.GetObject(), nullptr);
  // The failed reader stays with the front end, so its pointer to the freed object must be cleared
  // as well.
  EXPECT_EQ(front.GetReader()->GetObject(), nullptr);

  GRPOBJECT given;
  front.SetObject(&given);
  EXPECT_EQ(front.Load(u"missing.obj"), nullptr);
  EXPECT_EQ(front.GetObject(), &given);

  REGISTERED registered;
  LOGCAPTURE log;
  GRPMODEL model;
  model.SetOptions(0x41);
  EXPECT_EQ(model.Load(u"scene.fbx", 7), nullptr);
  EXPECT_EQ(MODELREADER::receivedStack, -1);
  EXPECT_EQ(model.GetObject(), nullptr); // freed: LeakSanitizer would show it
  EXPECT_EQ(model.GetReader()->GetObject(), nullptr);
  ASSERT_EQ(log.GetLines().size(), 2u);
  EXPECT_EQ(log.GetLines()[0].message, "Loading Failed! scene.fbx");
  EXPECT_EQ(log.GetLines()[0].level, 4);
  // Logged after a failure too, so this line is no sign of success.
  EXPECT_EQ(log.GetLines()[1].message, "Loading Complete");
  EXPECT_EQ(log.GetLines()[1].source, "GRPMODEL::Load");

  model.SetObject(&given);
  EXPECT_EQ(model.Load(u"scene.fbx", 7), nullptr);
  EXPECT_EQ(model.GetObject(), &given);
}

TEST(GrpFile3d, TheReaderGetsTheSettings)
{
  REGISTERED registered;
  GRPFILE3D front;
  GRPOBJECT object;
  front.SetObject(&object);
  front.SetParam((intptr_t)&object);
  front.SetLoadFlags(4);
  front.SetOptions(0x40);
  front.SetAnimationId(9);
  ASSERT_EQ(front.Load(u"a.xml"), &object);
  GRPIMPORTER* reader = front.GetReader();
  EXPECT_EQ(reader->GetObject(), &object);
  EXPECT_EQ(reader->GetParam(), (intptr_t)&object);
  EXPECT_EQ(reader->GetLoadFlags(), 4);
  EXPECT_EQ(reader->GetOptions(), 0x40);
  EXPECT_EQ(reader->GetAnimationId(), 9);
  EXPECT_TRUE(GRPSTRING(reader->GetSourcePath()) == u"a.xml");
  // A new front end's default differs from the 4 set above, so the two can't be confused.
  EXPECT_EQ(GRPFILE3D().GetLoadFlags(), 1021);
}

TEST(GrpFile3d, ProgressAveragesTheBaseWithTheLayers)
{
  struct CASE
  {
    float base;
    std::vector<float> layers;
    float expected;
  };
  // The expected value is the base plus the mean of the layers: 0 + (100 + 50) / 2 = 75, and 10 +
  // 50 = 60 rather than 30. Without layers the base stands alone, with no division by zero.
  const CASE cases[] = {{30, {}, 30}, {0, {100, 50}, 75}, {10, {50}, 60}};
  for (const CASE& c : cases)
  {
    GRPFILE3D front;
    front.SetProgressBase(c.base);
    for (float layer : c.layers)
      front.GetLayerProgress()->Add(layer);
    EXPECT_FLOAT_EQ(front.GetProgress(), c.expected);
  }
}
