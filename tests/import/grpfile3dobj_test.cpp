// The OBJ reader.
// Sections: generated files against tinyobjloader; elements, materials
// and indices; lines skipped and long names; concave and repeated
// polygons; names beside the file.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <random>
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
#include "foundation/kreaderlimits.h"
#include "import/grpfile3dobj.h"
#include "tests/geometry/outlineoracle.h"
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

// The element of every face, in file order.
std::vector<std::pair<GRPELEMENT*, GRPFACE*>> AllFaces(GRPOBJECT* object)
{
  std::vector<std::pair<GRPELEMENT*, GRPFACE*>> all;
  for (uint32_t e = 0; e < object->GetElements()->size; e++)
    for (GRPFACE* face : FacesOf(object, e))
      all.emplace_back(object->GetElements()->data[e], face);
  return all;
}

// The triangles, their points, element names and materials of a file in
// the "graphics" folder equal tinyobjloader's polygons of the same text
// split as fans; its own triangulation gives as many triangles. A face
// without normals has its own; one without an object line is in an
// element named after the file.
void ExpectFormAsTinyObj(const std::string& text, const std::string& mtl, const char16_t* file,
                         const std::string& stem)
{
  tinyobj::ObjReaderConfig config;
  config.vertex_color = false;
  tinyobj::ObjReader triangulated;
  ASSERT_TRUE(triangulated.ParseFromString(text, mtl, config)) << triangulated.Error();
  config.triangulate = false;
  tinyobj::ObjReader oracle;
  ASSERT_TRUE(oracle.ParseFromString(text, mtl, config)) << oracle.Error();
  const tinyobj::attrib_t& attrib = oracle.GetAttrib();

  GRPFILE3D front;
  GRPOBJECT* object = front.Load(file);
  ASSERT_NE(object, nullptr);
  std::vector<std::pair<GRPELEMENT*, GRPFACE*>> faces = AllFaces(object);
  size_t triangles = 0;
  for (const tinyobj::shape_t& shape : triangulated.GetShapes())
    triangles += shape.mesh.indices.size() / 3;
  ASSERT_EQ(faces.size(), triangles);
  for (uint32_t e = 0; e < object->GetElements()->size; e++)
    EXPECT_NE(FacesOf(object, e).size(), 0u) << "element " << e;

  size_t at = 0;
  for (const tinyobj::shape_t& shape : oracle.GetShapes())
  {
    size_t offset = 0;
    for (size_t polygon = 0; polygon < shape.mesh.num_face_vertices.size(); polygon++)
    {
      size_t n = shape.mesh.num_face_vertices[polygon];
      int id = shape.mesh.material_ids[polygon];
      for (size_t j = 1; j + 1 < n; j++, at++)
      {
        GRPELEMENT* element = faces[at].first;
        GRPFACE* face = faces[at].second;
        EXPECT_EQ(element->GetName()->ConvertToStdString(), shape.name.empty() ? stem : shape.name);
        GRPMATERIAL* material = element->GetNode()->GetMaterial();
        EXPECT_EQ(material ? material->GetName()->ConvertToStdString() : "",
                  id < 0 ? "" : oracle.GetMaterials()[(size_t)id].name);
        const tinyobj::index_t corners[3] = {shape.mesh.indices[offset], shape.mesh.indices[offset + j],
                                             shape.mesh.indices[offset + j + 1]};
        GRPFACE own(new GRPPOINT(*face->GetPosition(0)), new GRPPOINT(*face->GetPosition(1)),
                    new GRPPOINT(*face->GetPosition(2)));
        own.ComputeNormal();
        for (int k = 0; k < 3; k++)
        {
          const tinyobj::index_t& index = corners[k];
          const float* v = &attrib.vertices[3 * index.vertex_index];
          ExpectPoint(face->GetPosition(k), v[0], v[1], v[2]);
          EXPECT_EQ(face->GetCornerIndex(k), index.vertex_index);
          if (index.texcoord_index < 0)
            ExpectPoint(face->GetTextureCoordinate(k), 0, 0, 0);
          else
            ExpectPoint(face->GetTextureCoordinate(k), attrib.texcoords[2 * index.texcoord_index],
                        attrib.texcoords[2 * index.texcoord_index + 1], 0);
          if (index.normal_index < 0)
            ExpectPoint(face->GetVertexNormal(k), own.GetNormal().x, own.GetNormal().y, own.GetNormal().z);
          else
            ExpectPoint(face->GetVertexNormal(k), attrib.normals[3 * index.normal_index],
                        attrib.normals[3 * index.normal_index + 1], attrib.normals[3 * index.normal_index + 2]);
        }
        EXPECT_FLOAT_EQ(face->GetNormal().z, face->GetVertexNormal(0)->z);
        if (::testing::Test::HasFailure())
          return;
      }
      offset += n;
    }
  }
  EXPECT_EQ(at, faces.size());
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

// The forms other exporters write, each against tinyobjloader.
TEST(GrpFile3dObj, GeneratedFormsMatchTinyObjLoader)
{
  struct CASE
  {
    const char* what;
    OBJFORM form;
  };
  const CASE cases[] = {
    {"o lines, v/t/n triangles", {OBJFORM::O_LINES, OBJFORM::VTN, 3, 3, 0}},
    {"o lines, v quads", {OBJFORM::O_LINES, OBJFORM::V, 4, 4, 0}},
    {"no object line, v/t quads and pentagons", {OBJFORM::NO_OBJECTS, OBJFORM::VT, 4, 5, 0}},
    {"o lines, v//n polygons", {OBJFORM::O_LINES, OBJFORM::VN, 3, 8, 0}},
    {"no object line, every corner form", {OBJFORM::NO_OBJECTS, OBJFORM::MIXED, 3, 6, 0}},
    {"o lines, materials", {OBJFORM::O_LINES, OBJFORM::MIXED, 3, 5, 3}},
    {"no object line, materials", {OBJFORM::NO_OBJECTS, OBJFORM::VTN, 3, 4, 4}},
  };
  IMPORTFOLDER folder;
  uint32_t seed = 11;
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::string text = GenerateObjForm(c.form, 3, 40, seed++);
    std::string mtl = GenerateObjFormLibrary(c.form.materials);
    folder.Write("forms.obj", text);
    folder.Write("forms.mtl", mtl);
    LOGCAPTURE log;
    ExpectFormAsTinyObj(text, mtl, u"forms.obj", "forms");
    EXPECT_TRUE(log.GetLines().empty());
    GRPMATERIALLIBRARY::DelInstance();
  }
}

// Objects from "o" lines, from the file's name, and from a change of
// material; the "# object" form keeps one element per comment line.
TEST(GrpFile3dObj, ElementsOfEachForm)
{
  const std::string v = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n", face = "f 1 2 3\n";
  struct CASE
  {
    std::string text;
    std::vector<std::string> names;
    std::vector<size_t> faces;
    std::vector<std::string> materials; // "" none
  };
  const CASE cases[] = {
    {v + face + "f 2 4 3\n", {"model"}, {2}, {""}},
    {"o One\n" + v + face + "o Two\n" + face + face, {"One", "Two"}, {1, 2}, {"", ""}},
    {"usemtl A\n" + v + face, {"model"}, {1}, {"A"}},
    {"usemtl A\no One\n" + v + face + "o Two\n" + face + "usemtl B\n" + face, {"One", "Two", "Two"}, {1, 1, 1},
     {"A", "A", "B"}},
    {"o Body\nusemtl A\n" + v + "g Shell\n" + face + "usemtl B\n" + face + "usemtl B\n" + face + "s 1\nusemtl A\n" + face,
     {"Shell", "Shell", "Shell"}, {1, 2, 1}, {"A", "B", "A"}},
    // A group line after faces names the faces that come after it.
    {v + face + "usemtl A\n" + face + "g Part\n" + "usemtl missing\n" + face, {"model", "model", "Part"},
     {1, 1, 1}, {"", "A", ""}},
    {v + "f 1 2 3 4\n" + "o Quad\n" + "f 1 2 4 3\n", {"model", "Quad"}, {2, 2}, {"", ""}},
    // Only a "#" line holding "object" keeps today's form.
    {"o object\n" + v + "g object\n" + face, {"object"}, {1}, {""}},
    // Today's form: "o" lines and material changes make no elements.
    {"# object X\no Y\n" + v + "usemtl A\n" + face + "usemtl B\n" + face + "o Z\n" + face, {"X"}, {3}, {"B"}},
  };
  GRPFILE3DOBJ library;
  library.LoadMaterialsText("newmtl A\nKd 1 0 0\nnewmtl B\nKd 0 1 0\n", GRPSTRING(u"x.obj"));
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.text);
    GRPFILE3DOBJ reader;
    GRPOBJECT* object = new GRPOBJECT();
    reader.SetObject(object);
    ASSERT_EQ(reader.LoadText(c.text, u"res/graphics/model.obj"), object);
    ASSERT_EQ(object->GetElements()->size, c.names.size());
    for (uint32_t e = 0; e < c.names.size(); e++)
    {
      GRPELEMENT* element = object->GetElements()->data[e];
      EXPECT_EQ(element->GetName()->ConvertToStdString(), c.names[e]);
      EXPECT_EQ(FacesOf(object, e).size(), c.faces[e]);
      EXPECT_EQ(element->GetMesh()->GetIndexCount(), (int)(3 * c.faces[e]));
      GRPMATERIAL* material = element->GetNode()->GetMaterial();
      EXPECT_EQ(material ? material->GetName()->ConvertToStdString() : "", c.materials[e]);
    }
    delete object;
  }
  GRPMATERIALLIBRARY::DelInstance();
}

// Each file's library keeps its own "Material"; reading a library again
// reuses it, and the name alone still finds the first one made.
TEST(GrpFile3dObj, EachLibraryKeepsItsMaterials)
{
  IMPORTFOLDER folder;
  GRPMATERIAL* materials[3] = {};
  const char16_t* const files[3] = {u"pair-left.obj", u"pair-right.obj", u"pair-left.obj"};
  GRPOBJECT* objects[3] = {};
  for (int i = 0; i < 3; i++)
  {
    GRPFILE3D front;
    objects[i] = front.Load(files[i]);
    ASSERT_NE(objects[i], nullptr);
    ASSERT_EQ(objects[i]->GetElements()->size, 1u);
    materials[i] = objects[i]->GetElements()->data[0]->GetNode()->GetMaterial();
    ASSERT_NE(materials[i], nullptr);
    EXPECT_EQ(materials[i]->GetName()->ConvertToStdString(), "Material");
  }
  EXPECT_FLOAT_EQ(materials[0]->GetAttributes()->GetDiffuseColor()->GetRed(), 1.0f);
  EXPECT_FLOAT_EQ(materials[1]->GetAttributes()->GetDiffuseColor()->GetBlue(), 1.0f);
  EXPECT_FLOAT_EQ(materials[1]->GetAttributes()->GetDiffuseColor()->GetRed(), 0.0f);
  EXPECT_EQ(materials[2], materials[0]);
  EXPECT_EQ(GRPMATERIALLIBRARY::GetInstance()->GetMaterials()->objects.size, 2u);
  EXPECT_EQ(GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"Material"), materials[0]);
  for (GRPOBJECT* object : objects)
    delete object;
}

// A "usemtl" name is the material of the first of the file's libraries that
// has one (tinyobjloader keeps the first of a name too), else the first of
// that name read for another file.
TEST(GrpFile3dObj, UsemtlTakesTheFirstLibraryThatHasTheName)
{
  IMPORTFOLDER folder;
  folder.Write("elsewhere.mtl", "newmtl Shared\nKd 1 1 0\nnewmtl Away\nKd 0 1 1\n");
  folder.Write("first.mtl", "newmtl Shared\nKd 1 0 0\n");
  folder.Write("second.mtl", "newmtl Shared\nKd 0 0 1\nnewmtl Only\nKd 0 1 0\n");
  const std::string triangle = "f 1 2 3\n";
  folder.Write("elsewhere.obj", "mtllib elsewhere.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\ng e\nusemtl Away\n" + triangle);
  folder.Write("many.obj", "mtllib first.mtl\nmtllib second.mtl first.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                           "g s\nusemtl Shared\n" + triangle + "g o\nusemtl Only\n" + triangle +
                           "g a\nusemtl Away\n" + triangle);
  GRPFILE3D first;
  GRPOBJECT* elsewhere = first.Load(u"elsewhere.obj");
  ASSERT_NE(elsewhere, nullptr);
  GRPFILE3D second;
  GRPOBJECT* object = second.Load(u"many.obj");
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetElements()->size, 3u);
  const struct
  {
    const char* name;
    float red, green, blue;
  } expected[] = {{"Shared", 1, 0, 0}, {"Only", 0, 1, 0}, {"Away", 0, 1, 1}};
  for (uint32_t e = 0; e < 3; e++)
  {
    SCOPED_TRACE(expected[e].name);
    GRPMATERIAL* material = object->GetElements()->data[e]->GetNode()->GetMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetName()->ConvertToStdString(), expected[e].name);
    GRPCOLOR* diffuse = material->GetAttributes()->GetDiffuseColor();
    EXPECT_FLOAT_EQ(diffuse->GetRed(), expected[e].red);
    EXPECT_FLOAT_EQ(diffuse->GetGreen(), expected[e].green);
    EXPECT_FLOAT_EQ(diffuse->GetBlue(), expected[e].blue);
  }
  delete object;
  delete elsewhere;
  GRPMATERIALLIBRARY::DelInstance();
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

namespace
{
// A zigzag above a base: concave, of the given number of corners.
std::string Zigzag(int corners)
{
  std::string text, face = "f";
  for (int i = 0; i < corners - 2; i++)
    text += "v " + std::to_string(i) + (i % 2 ? " 1" : " 2") + " 0\n";
  text += "v " + std::to_string(corners - 3) + " 0 0\nv 0 0 0\n";
  for (int i = corners; i >= 1; i--)
    face += " " + std::to_string(i);
  return text + face + "\n";
}
} // namespace

TEST(GrpFile3dObj, LinesItCannotUseAreSkippedWithOneLogLine)
{
  const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\n";
  const int many = (int)KREADERLIMITS::OBJ_MAX_CLIPPED_CORNERS + 1;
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
    // Every corner form and polygons read in the "# object" form too; the
    // quad's triangle with two corners at one position is not made.
    {"# object A\n" + triangle + "f 1 2 3\nf 1//1 2//1 3//1\nf 1/1/1 2/2/1 3/3/1 1/1/1\nf 1/1/1 2/2/1 3/3/1\n", 1, 4,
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
    // A pentagram goes twice round and repeats no shorter cycle.
    {"# object A\nv 1 0 0\nv 0.309 0.951 0\nv -0.809 0.588 0\nv -0.809 -0.588 0\nv 0.309 -0.951 0\nf 1 3 5 2 4\n", 1,
     0, "line 7: a polygon that winds round more than once"},
    // Concave polygons of up to the limit are clipped; longer ones keep the fan.
    {"# object A\n" + Zigzag(many - 1), 1, (size_t)many - 3, ""},
    {"# object A\n" + Zigzag(many), 1, (size_t)many - 2,
     "line " + std::to_string(many + 2) + ": a concave polygon of too many corners to clip, split as a fan"},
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

// A common exporter's "# object NAME to come ..." comments put the file in
// the "# object" form; in both forms an object that names no material keeps
// the one in force, as tinyobjloader reads it.
TEST(GrpFile3dObj, ObjectsWithoutUsemtlKeepTheMaterialInForce)
{
  IMPORTFOLDER folder;
  const std::string mtl = ImportFixture("exporter.mtl");
  for (const char16_t* file : {u"exporter-comment.obj", u"exporter-o.obj"})
  {
    std::string name = GRPSTRING(file).ConvertToStdString();
    SCOPED_TRACE(name);
    LOGCAPTURE log;
    ExpectFormAsTinyObj(ImportFixture(name.c_str()), mtl, file, "");
    EXPECT_TRUE(log.GetLines().empty());
    GRPMATERIALLIBRARY::DelInstance();
  }
}

namespace
{
// One element of a file as an independent reader gives it.
struct SUITEELEMENT
{
  const char* name;
  const char* material; // "" none
  float kd[3];          // diffuse colour; kd[0] < 0: not given
  const char* texture;  // file name of the diffuse texture, "" none
};

struct SUITEFILE
{
  const char* file;
  std::vector<SUITEELEMENT> elements;
  const char* log; // a text of the one log line, "" none
};

// The file name of a texture, without its folder.
std::string TextureFile(GRPMATERIAL* material)
{
  if (!material || material->GetLayerTextures()->size == 0)
    return "";
  std::string name = material->GetLayerTextures()->data[0]->GetName()->ConvertToStdString();
  return name.substr(name.rfind('/') + 1);
}

void ExpectElement(GRPELEMENT* element, const SUITEELEMENT& want)
{
  SCOPED_TRACE(want.name);
  EXPECT_EQ(element->GetName()->ConvertToStdString(), want.name);
  GRPMATERIAL* material = element->GetNode()->GetMaterial();
  EXPECT_EQ(material ? material->GetName()->ConvertToStdString() : "", want.material);
  if (material && want.kd[0] >= 0)
  {
    GRPCOLOR* kd = material->GetAttributes()->GetDiffuseColor();
    EXPECT_FLOAT_EQ(kd->GetRed(), want.kd[0]);
    EXPECT_FLOAT_EQ(kd->GetGreen(), want.kd[1]);
    EXPECT_FLOAT_EQ(kd->GetBlue(), want.kd[2]);
  }
  EXPECT_EQ(TextureFile(material), want.texture);
}

// Every corner's position is the one tinyobjloader reads for its index.
void ExpectPositionsAsTinyObj(GRPOBJECT* object, const std::string& path)
{
  tinyobj::ObjReader oracle;
  tinyobj::ObjReaderConfig config;
  config.triangulate = false;
  config.vertex_color = false;
  ASSERT_TRUE(oracle.ParseFromFile(path, config)) << oracle.Error();
  const std::vector<float>& vertices = oracle.GetAttrib().vertices;
  for (const auto& [element, face] : AllFaces(object))
    for (int k = 0; k < 3; k++)
    {
      size_t at = 3 * (size_t)face->GetCornerIndex(k);
      ASSERT_LT(at + 2, vertices.size());
      ExpectPoint(face->GetPosition(k), vertices[at], vertices[at + 1], vertices[at + 2]);
      const GRPPOINT* normal = face->GetVertexNormal(k);
      EXPECT_TRUE(std::isfinite(normal->x) && std::isfinite(normal->y) && std::isfinite(normal->z));
    }
}
} // namespace

// Files of public loaders' test folders, read with their libraries and
// textures: names, materials, colours and textures as tinyobjloader reads
// them, except where it parts from the format ("-o" takes one to three
// numbers; "usemtl" and "newmtl" names run to the end of their line).
TEST(GrpFile3dObj, SuiteFilesReadAsOtherLoadersReadThem)
{
  const SUITEFILE files[] = {
    {"obj-mtl/t.obj",
     {{"plain", "plain", {1, 1, 1}, "tex.png"},
      {"offset", "offset", {-1, 0, 0}, "tex.png"},
      {"scale", "scale", {-1, 0, 0}, "tex.png"},
      {"bumpmul", "bumpmul", {-1, 0, 0}, "tex.png"},
      {"clamp", "clamp", {-1, 0, 0}, "tex.png"},
      {"blank", "blank", {-1, 0, 0}, "texture 01.png"},
      {"Hard_Shiny", "Hard Shiny", {1, 0, 0}, ""},
      {"Hard_Dull", "Hard Dull", {0, 0, 1}, ""},
      {"fromsecond", "fromsecond", {0, 1, 0}, "b.png"}},
     ""},
    {"obj-mtl/mapopt.obj", {{"mapopt", "m", {-1, 0, 0}, "tex.png"}}, ""},
    {"obj-mtl/mapblank.obj", {{"mapblank", "m", {-1, 0, 0}, "texture 01.png"}}, ""},
    {"obj-mtl/spacename.obj", {{"dull", "Hard Dull", {0, 0, 1}, ""}}, ""},
    {"obj-mtl/mtllib2.obj", {{"mtllib2", "fromb", {0, 1, 0}, "b.png"}}, ""},
    // The missing library is named once; the second is still read.
    {"obj-mtl/mtllib_missing.obj", {{"mtllib_missing", "fromb", {0, 1, 0}, "b.png"}}, "missing.mtl"},
    // A bare group line names nothing that is done.
    {"obj-bare-g.obj", {{"Base", "", {-1, 0, 0}, ""}, {"Site", "", {-1, 0, 0}, ""}}, ""},
    // "nan" and "inf" read as 0, as tinyobjloader reads them, with one line.
    {"obj-nan-inf.obj", {{"A", "", {-1, 0, 0}, ""}}, "nan or inf read as 0, the first in line 4"},
  };
  for (const SUITEFILE& c : files)
  {
    SCOPED_TRACE(c.file);
    IMPORTFOLDER folder;
    LOGCAPTURE log;
    GRPFILE3D front;
    GRPOBJECT* object = front.Load(GRPSTRING(c.file).Get());
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->GetElements()->size, c.elements.size());
    for (uint32_t e = 0; e < c.elements.size(); e++)
    {
      ExpectElement(object->GetElements()->data[e], c.elements[e]);
      EXPECT_EQ(FacesOf(object, e).size(), 1u + (std::string(c.file) == "obj-nan-inf.obj"));
    }
    ExpectPositionsAsTinyObj(object, folder.GetGraphics() + c.file);
    if (*c.log)
    {
      ASSERT_EQ(log.GetLines().size(), 1u);
      EXPECT_NE(log.GetLines()[0].message.find(c.log), std::string::npos) << log.GetLines()[0].message;
    }
    else
      EXPECT_TRUE(log.GetLines().empty()) << log.GetLines()[0].message;
    delete object;
  }
}

namespace
{
// A polygon on a plane: its corners (x, y) and the position each names
// (1-based; a bridged hole names its bridge's ends twice).
struct FLATPOLYGON
{
  const char* name;
  std::vector<double> xy;
  std::vector<int> ids;
  double area;
};

// A plane: origin and two unit axes at right angles.
struct PLANE
{
  double origin[3], u[3], v[3];
};

std::vector<FLATPOLYGON> ConcavePolygons()
{
  std::vector<FLATPOLYGON> polygons = {
    // The L from the end of its short arm: the fan crosses the notch.
    {"L", {2, 1, 1, 1, 1, 2, 0, 2, 0, 0, 2, 0}, {}, 3},
    {"U", {0, 0, 3, 0, 3, 3, 2, 3, 2, 1, 1, 1, 1, 3, 0, 3}, {}, 7},
    {"square with a bridged hole", {0, 0, 4, 0, 4, 4, 0, 4, 1, 1, 1, 3, 3, 3, 3, 1}, {1, 2, 3, 4, 1, 5, 6, 7, 8, 5}, 12},
    // Spikes out and back from a corner (outwards, inwards, where the
    // face's corners end and start): they bound no area, no triangle
    // reaches into them and they make the polygon wind round no more.
    {"square with a spike", {0, 0, 2, 0, 2, 2, 0, 2, 3, 3}, {1, 2, 3, 5, 3, 4}, 4},
    {"square with a spike inwards", {0, 0, 2, 0, 2, 2, 0, 2, 1, 1}, {1, 2, 3, 5, 3, 4}, 4},
    {"square with a spike at its first corner", {0, 0, 2, 0, 2, 2, 0, 2, -1, -1}, {1, 2, 3, 4, 1, 5}, 4},
    // A hair in from the middle of a side through a middle corner and back,
    // and a notch whose way back stops short: 4 x 4, and 4 x 4 less the
    // triangle (2, 0) (2, 1) (4, 0).
    {"square with a hair through a middle corner", {0, 0, 4, 0, 4, 4, 0, 4, 2, 0, 2, 1, 2, 2},
     {1, 5, 6, 7, 5, 2, 3, 4}, 16},
    {"notch with a partial return", {0, 0, 2, 0, 2, 2, 2, 1, 4, 0, 4, 4, 0, 4}, {}, 15},
  };
  // A five-pointed star from an outer point: 10 triangles of (r, R, 36°).
  FLATPOLYGON star = {"star", {}, {}, 10 * 0.5 * 2.0 * 0.8 * std::sin(M_PI / 5)};
  for (int k = 0; k < 10; k++)
  {
    double a = M_PI * k / 5, r = k % 2 ? 0.8 : 2.0;
    star.xy.insert(star.xy.end(), {r * std::cos(a), r * std::sin(a)});
  }
  polygons.push_back(star);
  for (FLATPOLYGON& p : polygons)
    for (int i = 1; p.ids.size() < p.xy.size() / 2 && i <= (int)p.xy.size() / 2; i++)
      p.ids.push_back(i);
  return polygons;
}

// The corners as faces name them, in turn (each id's first place).
std::vector<double> Corners(const FLATPOLYGON& p)
{
  std::vector<double> ring;
  for (int id : p.ids)
    ring.insert(ring.end(), {p.xy[2 * (id - 1)], p.xy[2 * (id - 1) + 1]});
  return ring;
}

// One object per polygon, after the given number of positions: its
// positions on the plane, texture coordinates
// = its (x, y), and one face whose corners turn as given.
std::string FlatPolygonObj(const FLATPOLYGON& p, const PLANE& plane, bool reversed, int& positions)
{
  std::string text = "o " + std::string(p.name) + "\n";
  char line[160];
  int points = (int)p.xy.size() / 2;
  for (int i = 0; i < points; i++)
  {
    double x = p.xy[2 * i], y = p.xy[2 * i + 1], at[3];
    for (int k = 0; k < 3; k++)
      at[k] = plane.origin[k] + x * plane.u[k] + y * plane.v[k];
    snprintf(line, sizeof line, "v %.9g %.9g %.9g\nvt %.9g %.9g\n", at[0], at[1], at[2], x, y);
    text += line;
  }
  text += "f";
  for (size_t k = 0; k < p.ids.size(); k++)
  {
    int id = positions + p.ids[reversed ? p.ids.size() - 1 - k : k];
    text += " " + std::to_string(id) + "/" + std::to_string(id);
  }
  positions += points;
  return text + "\n";
}

// The triangles on the polygon's plane, from their texture coordinates,
// each checked to lie where its position says.
std::vector<OUTLINEORACLE::TRI> FlatTriangles(const std::vector<GRPFACE*>& faces, const PLANE& plane)
{
  std::vector<OUTLINEORACLE::TRI> tris;
  for (const GRPFACE* face : faces)
  {
    OUTLINEORACLE::TRI t;
    for (int k = 0; k < 3; k++)
    {
      t.x[k] = face->GetTextureCoordinate(k)->x;
      t.y[k] = face->GetTextureCoordinate(k)->y;
      const GRPPOINT* at = face->GetPosition(k);
      const float xyz[3] = {at->x, at->y, at->z};
      for (int c = 0; c < 3; c++)
        EXPECT_NEAR(xyz[c], plane.origin[c] + t.x[k] * plane.u[c] + t.y[k] * plane.v[c], 1e-5);
    }
    tris.push_back(t);
  }
  return tris;
}

double SignedArea(const OUTLINEORACLE::TRI& t)
{
  return ((t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0])) / 2;
}

// The triangles turn as the polygon does and fill exactly its area: their
// areas add up to it, and the area the polygon or the triangles fill but
// not both (GLU, even-odd) is nil.
void ExpectCovers(const std::vector<OUTLINEORACLE::TRI>& tris, const std::vector<double>& corners, double area,
                  bool reversed)
{
  std::vector<OUTLINEORACLE::RING> rings = {corners};
  rings[0].insert(rings[0].end(), {corners[0], corners[1]});
  double sum = 0;
  for (const OUTLINEORACLE::TRI& t : tris)
  {
    sum += SignedArea(t);
    EXPECT_GT(reversed ? -SignedArea(t) : SignedArea(t), 0.0);
    rings.push_back({t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2], t.x[0], t.y[0]});
  }
  EXPECT_NEAR(sum, reversed ? -area : area, 1e-5 * area);
  EXPECT_LT(OUTLINEORACLE::EvenOddArea(rings), 1e-6 * area);
}

const PLANE PLANES[] = {
  {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
  {{5, -2, 3}, {0, 0, 1}, {0, 1, 0}},
  {{-1, 2, 7}, {M_SQRT1_2, M_SQRT1_2, 0}, {-1 / std::sqrt(6.0), 1 / std::sqrt(6.0), 2 / std::sqrt(6.0)}},
};
} // namespace

// Concave polygons on planes of each direction, their corners turning
// either way, are ear clipped: their triangles cover each polygon once.
TEST(GrpFile3dObj, ConcavePolygonsCoverTheirArea)
{
  std::vector<FLATPOLYGON> polygons = ConcavePolygons();
  for (const FLATPOLYGON& p : polygons)
    for (const PLANE& plane : PLANES)
      for (bool reversed : {false, true})
      {
        SCOPED_TRACE(std::string(p.name) + (reversed ? ", reversed" : "") + " on plane " +
                     std::to_string(&plane - PLANES));
        int positions = 0;
        LOGCAPTURE log;
        GRPFILE3DOBJ reader;
        GRPOBJECT* object = ReadText(FlatPolygonObj(p, plane, reversed, positions), reader);
        ASSERT_EQ(object->GetElements()->size, 1u);
        ExpectCovers(FlatTriangles(FacesOf(object, 0), plane), Corners(p), p.area, reversed);
        EXPECT_TRUE(log.GetLines().empty());
        delete object;
      }
}

namespace
{
// The area of a face in space: half the length of its edges' cross product.
double SpaceArea(const GRPFACE* face)
{
  const GRPPOINT* p[3] = {face->GetPosition(0), face->GetPosition(1), face->GetPosition(2)};
  double a[3] = {(double)p[1]->x - p[0]->x, (double)p[1]->y - p[0]->y, (double)p[1]->z - p[0]->z};
  double b[3] = {(double)p[2]->x - p[0]->x, (double)p[2]->y - p[0]->y, (double)p[2]->z - p[0]->z};
  double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / 2;
}
} // namespace

// Polygons the ear clipper cannot fill whole (corners that cross, a quad
// bent out of its plane) are split whole as the fan from their first
// corner, triangles (0, i, i + 1), as exporters' viewers draw them; each
// fan triangle's area is worked out by hand.
TEST(GrpFile3dObj, PolygonsTheClipperCannotFillAreFanned)
{
  struct CASE
  {
    const char* name;
    std::string text;
    std::vector<double> areas; // of the fan's triangles, in turn
  };
  const CASE cases[] = {
    // (0,0) (4,2) (4,0) (0,4): |(4,2) x (4,0)| / 2 = 4, |(4,0) x (0,4)| / 2 = 8.
    {"crossed quad", "v 0 0 0\nv 4 2 0\nv 4 0 0\nv 0 4 0\nf 1 2 3 4\n", {4, 8}},
    // A cloth export's quad whose corners cross (its fan's two triangles
    // by the cross product of their edges).
    {"crossed quad of a cloth export", ImportFixture("obj-bowtie-quad.obj"), {97.12725, 107.12743}},
    // (0,0) (6,0) (6,4) (0,4) (3,-2), the last edge crossing the first:
    // 6 x 4 / 2, 6 x 4 / 2, |(0,4) x (3,-2)| / 2 = 6.
    {"crossed pentagon", "v 0 0 0\nv 6 0 0\nv 6 4 0\nv 0 4 0\nv 3 -2 0\nf 1 2 3 4 5\n", {12, 12, 6}},
    // (0,0,0) (4,0,0) (4,4,0) and (5,3,1), bent up and over the edge
    // before it, so that the corners cross on the polygon's plane:
    // 4 x 4 / 2, |(4,4,0) x (5,3,1)| / 2 = |(4,-4,-8)| / 2 = 2 sqrt 6.
    {"quad bent out of its plane", "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 5 3 1\nf 1 2 3 4\n", {8, 2 * std::sqrt(6.0)}},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.name);
    LOGCAPTURE log;
    GRPFILE3DOBJ reader;
    GRPOBJECT* object = ReadText(c.text, reader);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->GetElements()->size, 1u);
    std::vector<GRPFACE*> faces = FacesOf(object, 0);
    EXPECT_EQ(faces.size(), c.areas.size());
    for (size_t k = 0; k < faces.size() && faces.size() == c.areas.size(); k++)
    {
      EXPECT_NEAR(SpaceArea(faces[k]), c.areas[k], 1e-4 * c.areas[k]) << "triangle " << k;
      // The face's corners 1, k + 2, k + 3 (positions carry their list
      // index).
      for (int j = 0; j < 3; j++)
        EXPECT_EQ((intptr_t)faces[k]->GetPosition(j)->data, j ? (intptr_t)k + j : 0) << "triangle " << k;
    }
    EXPECT_TRUE(log.GetLines().empty()) << log.GetLines()[0].message;
    delete object;
  }
}

// Star-shaped polygons with hairs in towards the centre from some corners,
// through a middle corner to a tip and back: the hairs add no area, so the
// triangles cover the star (its area by the shoelace formula).
TEST(GrpFile3dObj, StarsWithHairsCoverTheirArea)
{
  std::mt19937 random(65);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 200; round++)
  {
    const int points = 5 + (int)(unit(random) * 12);
    FLATPOLYGON p = {"star with hairs", {}, {}, 0.0};
    // A corner in each of the equal sectors round the centre.
    for (int k = 0; k < points; k++)
    {
      double a = (k + 0.2 + 0.6 * unit(random)) * 2 * M_PI / points, r = 1.0 + 2.0 * unit(random);
      p.xy.insert(p.xy.end(), {r * std::cos(a), r * std::sin(a)});
    }
    // The star's outline, which the hairs leave as it is (rounding makes
    // slivers of them that GLU would count).
    const std::vector<double> outline = p.xy;
    for (int k = 0; k < points; k++)
    {
      const double* a = &p.xy[2 * k];
      const double* b = &p.xy[2 * ((k + 1) % points)];
      p.area += (a[0] * b[1] - b[0] * a[1]) / 2;
    }
    for (int k = 1; k <= points; k++)
    {
      p.ids.push_back(k);
      if (unit(random) > 0.4)
        continue;
      // The tip a way in towards the centre, the middle corner between.
      const double x = p.xy[2 * (k - 1)], y = p.xy[2 * (k - 1) + 1];
      const double tip = 0.2 + 0.6 * unit(random), middle = 1.0 - (1.0 - tip) * unit(random);
      p.xy.insert(p.xy.end(), {x * middle, y * middle, x * tip, y * tip});
      const int at = (int)p.xy.size() / 2;
      p.ids.insert(p.ids.end(), {at - 1, at, k});
    }
    for (bool reversed : {false, true})
    {
      SCOPED_TRACE("round " + std::to_string(round) + (reversed ? ", reversed" : ""));
      int positions = 0;
      LOGCAPTURE log;
      GRPFILE3DOBJ reader;
      GRPOBJECT* object = ReadText(FlatPolygonObj(p, PLANES[round % 3], reversed, positions), reader);
      ASSERT_EQ(object->GetElements()->size, 1u);
      ExpectCovers(FlatTriangles(FacesOf(object, 0), PLANES[round % 3]), outline, p.area, reversed);
      EXPECT_TRUE(log.GetLines().empty());
      delete object;
    }
  }
}

// A face that names a quad's corners over and over ("1 2 3 4 1 2 3 4 ...",
// 936 corners, as a real file has it) covers the quad once.
TEST(GrpFile3dObj, RepeatedCycleCoversItsPolygonOnce)
{
  std::string text = "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nvt 0 0\nvt 2 0\nvt 2 1\nvt 0 1\nf";
  for (int k = 0; k < 936; k++)
    text += " " + std::to_string(k % 4 + 1) + "/" + std::to_string(k % 4 + 1);
  LOGCAPTURE log;
  GRPFILE3DOBJ reader;
  GRPOBJECT* object = ReadText(text + "\n", reader);
  ASSERT_EQ(object->GetElements()->size, 1u);
  std::vector<GRPFACE*> faces = FacesOf(object, 0);
  EXPECT_EQ(faces.size(), 2u);
  ExpectCovers(FlatTriangles(faces, PLANES[0]), {0, 0, 2, 0, 2, 1, 0, 1}, 2, false);
  EXPECT_TRUE(log.GetLines().empty());
  delete object;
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
