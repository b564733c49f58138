// The classic scene and elements draw from GL's default vertex array: a
// vertex array that another layer left bound keeps its attributes.
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grppassmanager.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "tests/support/gltestwindow.h"

namespace
{
// A vertex array as the entity layer makes one: attributes 0 and 1 read its
// own buffer. It stays bound, as the last entity mesh drawn leaves it.
class ENTITYARRAY
{
public:
  ENTITYARRAY()
  {
    array = GRPGL::GenVertexArray();
    GRPGL::BindVertexArray(array);
    GRPGL::GenBuffer(&buffer);
    GRPGL::BindBuffer(GL_ARRAY_BUFFER, buffer);
    GRPGL::BufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    GRPGL::SetVertexAttribPointer(0, 3, GL_FLOAT, false, 32, 0);
    GRPGL::SetVertexAttribPointer(1, 3, GL_FLOAT, false, 32, 12);
  }
  ~ENTITYARRAY()
  {
    GRPGL::UnbindVertexArray();
    GRPGL::DeleteVertexArray(array);
    GRPGL::DeleteBuffer(&buffer);
  }

  // What GL holds for the array's attributes, asked with the array bound.
  void Expect(const char* after)
  {
    GRPGL::BindVertexArray(array);
    for (GLuint index : {0u, 1u})
    {
      GLint enabled = 0, source = 0;
      glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
      glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &source);
      EXPECT_TRUE(enabled) << "attribute " << index << " after " << after;
      EXPECT_EQ((uint32_t)source, buffer) << "attribute " << index << " after " << after;
    }
  }

  uint32_t array = 0;
  uint32_t buffer = 0;
};

GRPMESH* Triangle()
{
  std::vector<float> v(3 * GRPMESH_VERTEX_FLOATS, 0.0f);
  v[GRPMESH_VERTEX_FLOATS] = 1.0f;
  v[2 * GRPMESH_VERTEX_FLOATS + 1] = 1.0f;
  const int32_t indices[3] = {0, 1, 2};
  GRPMESH* mesh = new GRPMESH();
  mesh->CopyArrays(3, v.data(), 3, indices);
  return mesh;
}
} // namespace

TEST(GrpClassicArrays, SceneRenderAndElementDrawLeaveABoundVertexArrayAlone)
{
  ASSERT_NE(GLTESTWINDOW::Get(), nullptr) << GLTESTWINDOW::GetError();
  GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
  {
    GRPSCENE scene;
    ASSERT_TRUE(scene.Init(GRPSCENE_INIT_MAINPASS | GRPSCENE_INIT_CAMERA));
    ENTITYARRAY entity;
    scene.Render();
    entity.Expect("a scene render");
    // The scene's reset reached GL's default array.
    GRPGL::UnbindVertexArray();
    GLint enabled = 1;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_FALSE(enabled);

    GRPNODE node;
    node.Update();
    node.UpdateWorldMatrix();
    GRPELEMENT element;
    element.SetNode(&node);
    element.SetMesh(Triangle());
    element.SetProgram(element.SelectProgram());
    GRPMATRIX identity(1);
    GRPGL::BindVertexArray(entity.array);
    EXPECT_TRUE(element.DrawPass(&identity, &identity, &identity, nullptr));
    EXPECT_TRUE(element.IsUploaded());
    entity.Expect("the first draw of an element");
    GRPGL::BindVertexArray(entity.array);
    EXPECT_TRUE(element.DrawPass(&identity, &identity, &identity, nullptr));
    entity.Expect("a later draw of an element");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  }
  GRPPASSMANAGER::DelInstance();
}
