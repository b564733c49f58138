#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/grpelement.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "import/grpmodelfbx.h"
#include "tests/import/importfolder.h"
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

// A file of a header, the given objects and connections.
std::string Scene(const std::string& objects, const std::string& links = "\tC: \"OO\",1,0\n",
                  const std::string& settings = "")
{
  return "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\n" + settings +
         "Objects:  {\n" + objects + "}\nConnections:  {\n" + links + "}\n";
}

struct LOADED
{
  GRPMODELFBX reader;
  GRPOBJECT* object = new GRPOBJECT();
  GRPOBJECT* result = nullptr;
  explicit LOADED(const std::string& text)
  {
    reader.SetObject(object);
    result = reader.LoadText(text, u"test.fbx");
  }
  ~LOADED()
  {
    delete object;
    GRPMATERIALLIBRARY::DelInstance();
  }
  GRPMESH* Mesh(uint32_t element = 0)
  {
    return object->GetElements()->size > element ? object->GetElements()->data[element]->GetMesh() : nullptr;
  }
  const float* Vertex(int32_t index, uint32_t element = 0)
  {
    GRPMESH* mesh = Mesh(element);
    return mesh && index < mesh->GetVertexCount() ? mesh->GetVertexData() + index * GRPMESH_VERTEX_FLOATS
                                                  : nullptr;
  }
};
} // namespace

TEST(GRPMODELFBX, FixtureTriangle)
{
  LOADED loaded(Fixture("triangle.fbx"));
  ASSERT_EQ(loaded.result, loaded.object);
  GRPNODE* tri = loaded.object->GetNode(u"Model::Tri");
  ASSERT_NE(tri, nullptr);
  EXPECT_FLOAT_EQ(tri->GetPosition()->x, 1.5f);
  GRPMESH* mesh = loaded.Mesh();
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetVertexCount(), 3);
  // Corner 1 takes normal 1 through "NormalsIndex"; UVs by control point.
  EXPECT_FLOAT_EQ(loaded.Vertex(1)[GRPMESH_VERTEX_NORMAL + 1], 1.0f);
  EXPECT_FLOAT_EQ(loaded.Vertex(2)[GRPMESH_VERTEX_TEXCOORD + 1], 1.0f);
  EXPECT_FLOAT_EQ(loaded.Vertex(1)[GRPMESH_VERTEX_POSITION], 1.0f);
}
