// Both FBX readers of this library over reduced files of faults found with
// files other programs wrote: two models of one name, files cut short, and
// every prefix of a small file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "graphics/grpelement.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "import/grpfile3dfbx.h"
#include "import/grpmodelfbx.h"
#include "tests/support/logcapture.h"

namespace
{
std::string Fixture(const char* name)
{
  std::ifstream in(std::string(MOPRA_TEST_DATA) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const char* const READERS[] = {"GRPMODELFBX", "GRPFILE3DFBX"};

// The text through one reader into the object.
GRPOBJECT* Load(const char* reader, const std::string& text, GRPOBJECT* object)
{
  GRPOBJECT* result = nullptr;
  if (std::string(reader) == "GRPMODELFBX")
  {
    GRPMODELFBX model;
    model.SetObject(object);
    result = model.LoadText(text, u"reduced.fbx");
  }
  else
  {
    GRPFILE3DFBX file;
    file.SetObject(object);
    result = file.LoadText(text, u"reduced.fbx");
  }
  GRPMATERIALLIBRARY::DelInstance();
  return result;
}

size_t Errors(const LOGCAPTURE& log)
{
  size_t errors = 0;
  for (const LOGCAPTURE::LINE& line : log.GetLines())
    errors += line.level >= 4;
  return errors;
}
} // namespace

TEST(FbxReaders, TwoModelsOfOneNameStayTwo)
{
  std::string text = Fixture("fbx-two-models-one-name.fbx");
  for (const char* reader : READERS)
  {
    GRPOBJECT object;
    ASSERT_EQ(Load(reader, text, &object), &object) << reader;
    KVECTOR<GRPELEMENT*>* elements = object.GetElements();
    ASSERT_EQ(elements->size, 2u) << reader;
    GRPELEMENT* first = elements->data[0];
    GRPELEMENT* second = elements->data[1];
    ASSERT_TRUE(first->GetNode() && second->GetNode()) << reader;
    EXPECT_NE(first->GetNode(), second->GetNode()) << reader;
    EXPECT_TRUE(*first->GetNode()->GetName() == "Model::Box") << reader;
    EXPECT_TRUE(*second->GetNode()->GetName() == "Model::Box") << reader;
    EXPECT_EQ(first->GetNode()->GetID(), 11) << reader;
    EXPECT_EQ(second->GetNode()->GetID(), 12) << reader;
    ASSERT_TRUE(first->GetMesh() && second->GetMesh()) << reader;
    EXPECT_NE(first->GetMesh(), second->GetMesh()) << reader;
    EXPECT_EQ(first->GetMesh()->GetVertexCount(), 3) << reader;
    EXPECT_EQ(second->GetMesh()->GetVertexCount(), 3) << reader;
  }
}

TEST(FbxReaders, CutFilesAreRefusedWithOneLine)
{
  for (const char* name : {"fbx-cut-before-connections.fbx", "fbx-cut-inside-objects.fbx"})
  {
    std::string text = Fixture(name);
    ASSERT_FALSE(text.empty()) << name;
    for (const char* reader : READERS)
    {
      GRPOBJECT object;
      LOGCAPTURE log;
      EXPECT_EQ(Load(reader, text, &object), nullptr) << reader << " " << name;
      ASSERT_EQ(log.GetLines().size(), 1u) << reader << " " << name;
      EXPECT_EQ(log.GetLines()[0].level, 4) << reader << " " << name;
      EXPECT_NE(log.GetLines()[0].source.find(reader), std::string::npos) << log.GetLines()[0].source;
      EXPECT_NE(log.GetLines()[0].message.find("reduced.fbx"), std::string::npos) << log.GetLines()[0].message;
      EXPECT_EQ(object.GetElements()->size, 0u) << reader << " " << name;
    }
  }
}

TEST(FbxReaders, EveryPrefixIsRefusedExactlyWhenOneLineSaysSo)
{
  std::string text = Fixture("fbx-two-models-one-name.fbx");
  ASSERT_GT(text.size(), 100u);
  for (const char* reader : READERS)
    for (size_t size = 0; size <= text.size(); size++)
    {
      GRPOBJECT object;
      LOGCAPTURE log;
      GRPOBJECT* result = Load(reader, text.substr(0, size), &object);
      EXPECT_EQ(result == nullptr, Errors(log) == 1) << reader << " prefix " << size;
      if (!result)
        EXPECT_EQ(log.GetLines().size(), 1u) << reader << " prefix " << size;
      else
        EXPECT_EQ(Errors(log), 0u) << reader << " prefix " << size;
    }
}
