#include <gtest/gtest.h>

#include <vector>

#include <GL/glew.h>

#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "graphics/grpgl.h"
#include "graphics/grpprofiler.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"
#include "tests/entity/entitygltest.h"
#include "tests/support/gltestwindow.h"

// Meshes on a real context: when they upload, what they delete, and the
// order the application releases them in at its end.

namespace
{
struct NAMES
{
  GLuint vertexArray, vertexBuffer, indexBuffer;
};

// The names the mesh drew with, read from GL while its array is bound.
NAMES Bound(MOPRA::MESH* mesh)
{
  mesh->Bind();
  GLint vertexBuffer = 0, indexBuffer = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &vertexBuffer);
  glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &indexBuffer);
  return {mesh->GetVertexArrayObject(), (GLuint)vertexBuffer, (GLuint)indexBuffer};
}

bool Exist(const NAMES& n)
{
  return glIsVertexArray(n.vertexArray) && glIsBuffer(n.vertexBuffer) && glIsBuffer(n.indexBuffer);
}

bool NoneExist(const NAMES& n)
{
  return !glIsVertexArray(n.vertexArray) && !glIsBuffer(n.vertexBuffer) && !glIsBuffer(n.indexBuffer);
}

// Leaves GL's array and buffer bindings, so that deleted names are gone.
void Unbind()
{
  GRPGL::UnbindVertexArray();
  GRPGL::BindBuffer(GL_ARRAY_BUFFER, 0);
}

class MeshGL : public ENTITYGLTEST
{
};
} // namespace

TEST_F(MeshGL, UploadsOnTheFirstDrawAndCountsTriangles)
{
  MOPRA::MESH* box = MOPRA::MESH::CreateBox(false);
  EXPECT_EQ(box->GetVertexArrayObject(), 0u);
  MOPRA::PROGRAMLIBRARY::RegisterBuiltInPrograms();
  MOPRA::PROGRAMLIBRARY::GetProgram("basic")->Use();
  uint32_t before = GRPPROFILER::frame.triangles;
  box->Draw();
  EXPECT_NE(box->GetVertexArrayObject(), 0u);
  EXPECT_EQ(GRPPROFILER::frame.triangles - before, 12u);
  EXPECT_TRUE(Exist(Bound(box)));
}

TEST_F(MeshGL, NewDataReleasesTheOldUpload)
{
  MOPRA::MESH* mesh = new MOPRA::MESH(*MOPRA::MESH::CreateBox(false));
  mesh->Draw();
  NAMES first = Bound(mesh);
  ASSERT_TRUE(Exist(first));
  std::vector<float> v(mesh->GetVertices(), mesh->GetVertices() + 24 * MOPRA::MESH::VERTEX_FLOATS);
  std::vector<uint32_t> i(mesh->GetIndices(), mesh->GetIndices() + 36);
  // The cached box still shares the first upload: it stays until both let go.
  MOPRA::MESH::DeleteAll();
  Unbind();
  EXPECT_TRUE(Exist(first));
  ASSERT_TRUE(mesh->SetData(v.data(), (int64_t)v.size() * 4, i.data(), (int64_t)i.size() * 4));
  EXPECT_EQ(mesh->GetVertexArrayObject(), 0u); // uploaded at the next draw
  Unbind();
  EXPECT_TRUE(NoneExist(first));
  mesh->Draw();
  NAMES second = Bound(mesh);
  EXPECT_TRUE(Exist(second));
  delete mesh;
  Unbind();
  EXPECT_TRUE(NoneExist(second));
}

TEST_F(MeshGL, CopiesShareTheUploadUntilTheLastGoes)
{
  MOPRA::MESH* source = new MOPRA::MESH(*MOPRA::MESH::CreateBox(false));
  source->Draw();
  MOPRA::MESH* copy = new MOPRA::MESH(*source);
  EXPECT_EQ(copy->GetVertexArrayObject(), source->GetVertexArrayObject());
  NAMES names = Bound(source);
  delete source;
  Unbind();
  EXPECT_TRUE(Exist(names));
  copy->Draw();
  delete copy;
  MOPRA::MESH::DeleteAll();
  Unbind();
  EXPECT_TRUE(NoneExist(names));
}

TEST_F(MeshGL, ShutDownReleasesGLFirstThenFreesMemoryOnly)
{
  // What the application's end does: GL objects while the context lives,
  // then the registries, which then make no GL call.
  MOPRA::PROGRAMLIBRARY::RegisterBuiltInPrograms();
  MOPRA::PROGRAM* basic = MOPRA::PROGRAMLIBRARY::GetProgram("basic");
  basic->Use();
  GLuint program = (GLuint)basic->GetID();
  MOPRA::MESH* sphere = MOPRA::MESH::GetSphere(8, 8, 1);
  sphere->Draw();
  const float points[3] = {0, 0, 0};
  MOPRA::MESH* cloud = MOPRA::MESH::CreatePointCloud(1, points);
  cloud->Draw();
  MOPRA::MESH::CreatePointCloud(1, points)->Draw(); // pushes the first out of the empty name
  NAMES names = Bound(sphere);
  NAMES pushed = Bound(cloud);
  MOPRA::ENTITY::GetDefaultProgram()->SetSources(basic->GetSource(0).c_str(), basic->GetSource(1).c_str(), nullptr);
  GLuint defaultProgram = (GLuint)MOPRA::ENTITY::GetDefaultProgram()->GetID();

  MOPRA::MESH::ReleaseAllGLObjects();
  MOPRA::PROGRAMLIBRARY::ReleaseGLObjects();
  MOPRA::ENTITY::ReleaseProgramGLObjects();
  MOPRA::PROGRAM::UseID(0);
  Unbind();
  EXPECT_TRUE(NoneExist(names));
  EXPECT_TRUE(NoneExist(pushed));
  EXPECT_FALSE(glIsProgram(program));
  EXPECT_FALSE(glIsProgram(defaultProgram));
  EXPECT_EQ(sphere->GetVertexArrayObject(), 0u);
  EXPECT_EQ(cloud->GetVertexArrayObject(), 0u);
  // No name is left for the cache to hand to GL; a program used again is
  // built again.
  MOPRA::MESH::DeleteAll();
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  EXPECT_FALSE(basic->IsBuilt());
  basic->Use();
  EXPECT_TRUE(glIsProgram((GLuint)basic->GetID()));
}
