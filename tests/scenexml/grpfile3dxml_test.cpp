// Descriptions that fail in either reader through their fonts, and in the
// file front end's reader through its own steps: null, one line naming the
// file and the reason, and the caller's object alive.
#include <gtest/gtest.h>

#include <string>

#include "graphics/grpelement.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "import/grpfile3d.h"
#include "import/grpmodel.h"
#include "scenexml/grpfile3dxml.h"
#include "scenexml/grpmodelxml.h"
#include "tests/scenexml/scenefolder.h"
#include "tests/support/logcapture.h"

TEST(GrpFile3dXml, MalformedDescriptionsFailWithOneLine)
{
  struct ROW
  {
    bool model; // through GRPMODEL, else GRPFILE3D
    const char* name;
    std::string text; // "-" writes no file
    bool loads;
    const char* source;
    const char* message;
  } const rows[] = {
    {true, "nofile", "<s><config><font name='f'/></config></s>", false, "GRPMODELXML::Load",
     "\"nofile.xml\": a font without name or file"},
    {false, "noname", "<s><config><font file='arial.ttf'/></config></s>", false, "GRPFILE3DXML::Load",
     "\"noname.xml\": a font without name or file"},
    {true, "nofont", "<s><config><font name='f' file='none.ttf'/></config></s>", false, "GRPMODELXML::Load",
     "\"nofont.xml\": a font that does not load"},
    {false, "missing", "-", false, "GRPFILE3DXML::Load", "\"missing.xml\": cannot be opened"},
    {false, "empty", "", false, "GRPFILE3DXML::Load", "\"empty.xml\": empty"},
    {false, "unclosed", "<scene><texts>", false, "GRPFILE3DXML::Load", "\"unclosed.xml\": not well-formed XML"},
    {false, "nolayer", "<s><layers><layer file='a.obj' id='a'/><layer file='none.obj' id='b'/></layers></s>",
     false, "GRPFILE3DXML::LoadLayers", "    Error loading layer[1]: none.obj"},
    // A description naming itself stops at the nesting limit.
    {false, "self", "<s><layers><layer file='self.xml' id='a'/></layers></s>", false, "GRPFILE3DXML::LoadLayers",
     "    Error loading layer[0]: self.xml"},
    // Rows that load: the gui section is not read; a pass type nobody made.
    {false, "gui", "<s><gui><scores><score id='p'><text name='a'/><text name='b'/></score></scores></gui></s>", true,
     "", ""},
    {false, "passes", "<s><passes><p name='x' type='loader'/><p name='main' type='main'/></passes></s>", true, "",
     ""},
  };
  GRPMODELXML::Register();
  GRPFILE3DXML::Register();
  for (const ROW& row : rows)
  {
    SCENEFOLDER folder;
    const std::string file = row.name + std::string(".xml");
    if (row.text != "-")
      folder.Write(file, row.text);
    LOGCAPTURE log;
    GRPOBJECT object;
    GRPSTRING path(file.c_str());
    GRPOBJECT* result = nullptr;
    GRPOBJECT* kept = nullptr;
    if (row.model)
    {
      GRPMODEL front;
      front.SetObject(&object);
      result = front.Load(path.Get(), -1);
      kept = front.GetObject();
    }
    else
    {
      GRPFILE3D front;
      front.SetObject(&object);
      result = front.Load(path.Get());
      kept = front.GetObject();
    }
    EXPECT_EQ(result != nullptr, row.loads) << row.name;
    EXPECT_EQ(kept, &object) << row.name;
    EXPECT_TRUE(row.loads || log.Has(row.message, row.source)) << row.name;
    EXPECT_EQ(object.GetPasses()->size, 0u) << row.name;
  }
  GRPMODEL::RegisterReader("xml", nullptr);
  GRPFILE3D::RegisterReader("xml", nullptr);
}

// An element record with priority and visibility: the file front end's
// reader applies both, the model front end's only the priority.
TEST(GrpFile3dXml, ADescriptionAbove4GiBIsOverTheLimit)
{
  GRPFILE3DXML::Register();
  SCENEFOLDER folder;
  const std::string text = "<s></s>";
  folder.Write("sparse.xml", text);
  std::filesystem::resize_file(folder.GetResources() / "graphics" / "sparse.xml", (4ull << 30) + text.size());
  LOGCAPTURE log;
  GRPOBJECT object;
  GRPFILE3D front;
  front.SetObject(&object);
  EXPECT_EQ(front.Load(u"sparse.xml"), nullptr);
  EXPECT_TRUE(log.Has("\"sparse.xml\": larger than the limit", "GRPFILE3DXML::Load"));
}

TEST(GrpFile3dXml, PriorityAndVisibilityStayApart)
{
  GRPMODELXML::Register();
  GRPFILE3DXML::Register();
  for (bool model : {true, false})
  {
    SCENEFOLDER folder;
    folder.Write("pair.xml", "<s><elements><element name=\"Box\" priority=\"5\" visibility=\"false\"/></elements></s>");
    GRPOBJECT object;
    GRPELEMENT* box = object.CreateElement();
    box->GetNode()->SetName(u"Box");
    GRPOBJECT* result = nullptr;
    if (model)
    {
      GRPMODEL front;
      front.SetObject(&object);
      result = front.Load(u"pair.xml", -1);
    }
    else
    {
      GRPFILE3D front;
      front.SetObject(&object);
      result = front.Load(u"pair.xml");
    }
    ASSERT_EQ(result, &object) << model;
    EXPECT_EQ(box->GetPriority(), 5) << model;
    EXPECT_FLOAT_EQ(box->GetVisibility(), model ? 1.0f : 0.0f) << model;
  }
  GRPMODEL::RegisterReader("xml", nullptr);
  GRPFILE3D::RegisterReader("xml", nullptr);
}
