#include <gtest/gtest.h>

#include <stb/stb_image_write.h>
#include <tiny_obj_loader.h>

#include <string>
#include <vector>

#include "graphics/grpelement.h"
#include "graphics/grpface.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grptexture.h"
#include "import/grpfile3d.h"
#include "import/grpfile3dobj.h"
#include "tests/import/importfolder.h"
#include "tests/import/objgenerator.h"
#include "tests/support/logcapture.h"

namespace
{
GRPOBJECT* ReadText(const std::string& text, GRPFILE3DOBJ& reader)
{
  GRPOBJECT* object = new GRPOBJECT();
  reader.SetObject(object);
  return reader.LoadText(text, u"test.obj");
}

std::vector<GRPFACE*> FacesOf(GRPOBJECT* object, uint32_t element)
{
  GRPMESH* mesh = object->GetElements()->data[element]->GetMesh();
  KVECTOR<GRPFACE*>* faces = mesh->GetFaces();
  return std::vector<GRPFACE*>(faces->data, faces->data + faces->size);
}

void ExpectPoint(const GRPPOINT* point, float x, float y, float z)
{
  ASSERT_NE(point, nullptr);
  EXPECT_NEAR(point->x, x, 1e-5f);
  EXPECT_NEAR(point->y, y, 1e-5f);
  EXPECT_NEAR(point->z, z, 1e-5f);
}

// Every face of every element equals the triangles of tinyobjloader's
// shapes over the same text.
void ExpectSameAsTinyObj(const std::string& text)
{
  tinyobj::ObjReader oracle;
  tinyobj::ObjReaderConfig config;
  config.triangulate = false;
  config.vertex_color = false;
  ASSERT_TRUE(oracle.ParseFromString(text, "", config)) << oracle.Error();
  const tinyobj::attrib_t& attrib = oracle.GetAttrib();
  const std::vector<tinyobj::shape_t>& shapes = oracle.GetShapes();

  GRPFILE3DOBJ reader;
  GRPOBJECT* object = ReadText(text, reader);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetElements()->size, shapes.size());
  for (uint32_t s = 0; s < shapes.size(); s++)
  {
    std::vector<GRPFACE*> faces = FacesOf(object, s);
    const tinyobj::mesh_t& mesh = shapes[s].mesh;
    ASSERT_EQ(faces.size() * 3, mesh.indices.size());
    for (size_t f = 0; f < faces.size(); f++)
      for (int k = 0; k < 3; k++)
      {
        const tinyobj::index_t& index = mesh.indices[f * 3 + k];
        const float* v = &attrib.vertices[3 * index.vertex_index];
        const float* t = &attrib.texcoords[2 * index.texcoord_index];
        const float* n = &attrib.normals[3 * index.normal_index];
        ExpectPoint(faces[f]->GetPosition(k), v[0], v[1], v[2]);
        ExpectPoint(faces[f]->GetTextureCoordinate(k), t[0], t[1], 0.0f);
        ExpectPoint(faces[f]->GetVertexNormal(k), n[0], n[1], n[2]);
        EXPECT_EQ(faces[f]->GetCornerIndex(k), index.vertex_index);
        if (::testing::Test::HasFailure())
          return;
      }
  }
  delete object;
}
} // namespace

TEST(GrpFile3dObj, GeneratedSingleObjectsMatchTinyObjLoader)
{
  for (uint32_t seed = 1; seed <= 4; seed++)
    ExpectSameAsTinyObj(GenerateObj(1, 50 * seed, 80 * seed, seed));
}

// Indices count over the whole file, so later objects keep their faces.
TEST(GrpFile3dObj, GeneratedMultiObjectFilesMatchTinyObjLoader)
{
  ExpectSameAsTinyObj(GenerateObj(5, 30, 40, 7));
  ExpectSameAsTinyObj(GenerateObj(3, 1, 1, 8, false));
}

TEST(GrpFile3dObj, NegativeIndicesCountBackFromTheEnd)
{
  IMPORTFOLDER folder;
  GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
  for (const char16_t* file : {u"negative.obj", u"crlf.obj"})
  {
    GRPFILE3D front;
    GRPOBJECT* object = front.Load(file);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->GetElements()->size, 1u);
    EXPECT_EQ(object->GetElements()->data[0]->GetName()->ConvertToStdString(), "Back");
    std::vector<GRPFACE*> faces = FacesOf(object, 0);
    ASSERT_EQ(faces.size(), 1u);
    ExpectPoint(faces[0]->GetPosition(0), 0, 1, 0);
    ExpectPoint(faces[0]->GetPosition(2), 0, 0, 0);
    EXPECT_EQ(faces[0]->GetCornerIndex(0), 2);
    EXPECT_EQ(faces[0]->GetCornerIndex(2), 0);
    ExpectPoint(faces[0]->GetTextureCoordinate(1), 1, 0, 0);
    EXPECT_FLOAT_EQ(faces[0]->GetNormal().z, 1.0f);
    EXPECT_EQ(object->GetElements()->data[0]->GetMesh()->GetIndexCount(), 3);
    ASSERT_NE(object->GetProgram(), nullptr);
    EXPECT_EQ(object->GetProgram()->GetName()->ConvertToStdString(), "Texture");
    EXPECT_NE(object->GetRootNode(), nullptr);
    delete object;
  }
}

TEST(GrpFile3dObj, TwoObjectsWithTheirMaterials)
{
  IMPORTFOLDER folder;
  // A 2 x 2 red picture beside the file, named with a backslash in the MTL.
  const uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  std::filesystem::create_directories(folder.GetGraphics() + "textures");
  ASSERT_TRUE(stbi_write_png((folder.GetGraphics() + "textures/red.png").c_str(), 2, 2, 4, red, 8));

  GRPFILE3D front;
  GRPOBJECT* object = front.Load(u"two.obj");
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetElements()->size, 2u);
  GRPELEMENT* first = object->GetElements()->data[0];
  GRPELEMENT* second = object->GetElements()->data[1];
  EXPECT_EQ(first->GetName()->ConvertToStdString(), "FirstGroup");
  EXPECT_EQ(second->GetName()->ConvertToStdString(), "Second");

  // The second object's last face names the file's first position.
  std::vector<GRPFACE*> faces = FacesOf(object, 1);
  ASSERT_EQ(faces.size(), 2u);
  ExpectPoint(faces[0]->GetPosition(0), 5, 5, 5);
  ExpectPoint(faces[1]->GetPosition(0), 0, 0, 0);
  ExpectPoint(faces[1]->GetPosition(1), 5, 6, 5);
  EXPECT_EQ(faces[1]->GetCornerIndex(1), 5);

  GRPMATERIAL* redMaterial = first->GetNode()->GetMaterial();
  GRPMATERIAL* blueMaterial = second->GetNode()->GetMaterial();
  ASSERT_NE(redMaterial, nullptr);
  ASSERT_NE(blueMaterial, nullptr);
  GRPMATERIALATTRIBUTES* r = redMaterial->GetAttributes();
  EXPECT_FLOAT_EQ(r->GetDiffuseColor()->GetRed(), 1.0f);
  EXPECT_FLOAT_EQ(r->GetDiffuseColor()->GetBlue(), 0.0f);
  EXPECT_FLOAT_EQ(r->GetAmbientColor()->GetRed(), 0.1f);
  EXPECT_FLOAT_EQ(r->GetSpecularColor()->GetGreen(), 0.5f);
  EXPECT_FLOAT_EQ(r->GetEmissiveColor()->GetBlue(), 0.25f);
  EXPECT_FLOAT_EQ(r->GetDissolve(), 0.5f);
  EXPECT_TRUE(r->IsLit());
  ASSERT_NE(redMaterial->GetLayer(0), nullptr);
  EXPECT_FLOAT_EQ(redMaterial->GetLayer(0)->GetWidth(), 2.0f);

  // The missing picture leaves the colours.
  GRPMATERIALATTRIBUTES* b = blueMaterial->GetAttributes();
  EXPECT_FLOAT_EQ(b->GetDiffuseColor()->GetBlue(), 1.0f);
  EXPECT_FALSE(b->IsLit());
  EXPECT_EQ(blueMaterial->GetLayerTextures()->size, 0u);
  delete object;
}

TEST(GrpFile3dObj, LinesItCannotUseAreSkippedWithOneLogLine)
{
  const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\n";
  struct CASE
  {
    std::string text;
    size_t elements;
    size_t faces; // of the last element
    std::string firstSkipped;
  };
  const CASE cases[] = {
    {"f 1/1/1 2/2/1 3/3/1\n# object A\n" + triangle + "f 1/1/1 2/2/1 3/3/1\n", 1, 1,
     "line 1: a face before the first object line"},
    // Every corner form and polygons read in the "# object" form too.
    {"# object A\n" + triangle + "f 1 2 3\nf 1//1 2//1 3//1\nf 1/1/1 2/2/1 3/3/1 1/1/1\nf 1/1/1 2/2/1 3/3/1\n", 1, 5,
     ""},
    {"# object A\n" + triangle + "f 1/1/ 2/2/ 3/3/\nf 1// 2// 3//\nf 1/ 2/ 3/\nf 1/1/1 2/2/1 3/3/1\n", 1, 1,
     "line 9: a face corner not of the form v, v/t, v//n or v/t/n"},
    {"# object A\n" + triangle + "f 1 2\nf\nf 1/1/1 2/2/1 3/3/1\n", 1, 1, "line 9: a face with fewer than three corners"},
    {"# object A\n" + triangle + "f 1/0/1 2/2/1 3/3/1\nf 1//0 2//1 3//1\nf 1 2 3\n", 1, 1,
     "line 9: a face index outside its list"},
    {"# object A\n" + triangle + "f 0/1/1 2/2/1 3/3/1\nf 1/1/1 2/2/2 3/3/1\nf -4/1/1 2/2/1 3/3/1\n", 1, 0,
     "line 9: a face index outside its list"},
    {"# object A\nv 1\nvt\nvn\nf 1/1/1 1/1/1 1/1/1", 1, 1, ""},
    {"#object A\n# objects\n" + triangle + "f 1/1/1 2/2/1 3/3/1\n", 1, 1, ""},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.firstSkipped);
    LOGCAPTURE log;
    GRPFILE3DOBJ reader;
    GRPOBJECT* object = ReadText(c.text, reader);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->GetElements()->size, c.elements);
    EXPECT_EQ(FacesOf(object, (uint32_t)c.elements - 1).size(), c.faces);
    if (c.firstSkipped.empty())
      EXPECT_TRUE(log.GetLines().empty());
    else
    {
      ASSERT_EQ(log.GetLines().size(), 1u);
      EXPECT_NE(log.GetLines()[0].message.find(c.firstSkipped), std::string::npos) << log.GetLines()[0].message;
      EXPECT_EQ(log.GetLines()[0].source, "GRPFILE3DOBJ::Load");
    }
    delete object;
  }
}

// Names have no fixed room: long words are read whole.
TEST(GrpFile3dObj, LongNamesAreReadWhole)
{
  std::string name(100000, 'm');
  GRPFILE3DOBJ reader;
  reader.LoadMaterialsText("newmtl " + name + "\nKd 0 1 0\nmap_Kd " + name + ".png\n", GRPSTRING(u"x.obj"));
  GRPMATERIAL* material = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(GRPSTRING(name.c_str()).Get());
  ASSERT_NE(material, nullptr);
  EXPECT_FLOAT_EQ(material->GetAttributes()->GetDiffuseColor()->GetGreen(), 1.0f);
  GRPOBJECT* object = ReadText("# object " + name + "\nusemtl " + name + "\n", reader);
  EXPECT_EQ(object->GetElements()->data[0]->GetName()->GetSize(), 100000u);
  EXPECT_EQ(object->GetElements()->data[0]->GetNode()->GetMaterial(), material);
  delete object;
  GRPMATERIALLIBRARY::DelInstance();
}

TEST(GrpFile3dObj, NamesResolveBesideTheObjFile)
{
  struct CASE
  {
    const char16_t* obj;
    const char16_t* name;
    const char* expected;
  };
  const CASE cases[] = {{u"res/graphics/car/car.obj", u"car.mtl", "res/graphics/car/car.mtl"},
                        {u"res/graphics/car.obj", u"tex\\paint.png", "res/graphics/tex/paint.png"},
                        {u"car.obj", u"car.mtl", "car.mtl"}};
  for (const CASE& c : cases)
    EXPECT_EQ(GRPFILE3DOBJ::Beside(GRPSTRING(c.obj), GRPSTRING(c.name)).ConvertToStdString(), c.expected);
}
