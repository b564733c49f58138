// Memory that runs out: each nothrow request of a load refused in turn
// (tests/support/refusal.h); the code must answer cleanly: the whole
// result or nothing, at most one log line, no fault and no leak under the
// sanitizers.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationstack.h"
#include "geometry/grpbeziercurve.h"
#include "geometry/grpcontourblock.h"
#include "geometry/grpfilettf.h"
#include "geometry/grpfont.h"
#include "geometry/grpobjectbuilder.h"
#include "geometry/grpobjectbuilderalgorithmtriangulizationear.h"
#include "geometry/grpshape.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpface.h"
#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpmeshrecords.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grptexture.h"
#include "images/grpimagestb.h"
#include "import/grpfile3d.h"
#include "import/grpfile3dfbx.h"
#include "import/grpfile3dobj.h"
#include "import/grpmodel.h"
#include "import/grpmodelfbx.h"
#include "tests/import/elementmaterials.h"
#include "tests/import/fnvhash.h"
#include "tests/import/importfolder.h"
#include "tests/geometry/outlinehelpers.h"
#include "tests/geometry/outlineoracle.h"
#include "tests/support/fbxcurverule.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusal.h"

namespace
{
// Two objects; triangles with and without normals and texture
// coordinates, a quad and a concave L (ear clipped).
const char* const OBJ = "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 1 1 0\nv 1 2 0\nv 0 2 0\nvt 0 0\nvt 1 0\nvn 0 0 1\n"
                        "o First\nusemtl A\nf 1/1/1 2/2/1 3/1/1\nf 1 2 3\nf 1//1 3//1 6//1\nf 1/1 2/2 3/2 6/1\n"
                        "o Second\nf 3 4 5 6 1 2\nf -1/-1 -2/-1 -3/-2\n";

// Every listed face has all its points; a mesh's arrays hold every face
// or none.
size_t CheckFaces(GRPOBJECT* object)
{
  size_t count = 0;
  for (uint32_t e = 0; e < object->GetElements()->size; e++)
  {
    GRPMESH* mesh = object->GetElements()->data[e]->GetMesh();
    KVECTOR<GRPFACE*>* faces = mesh->GetFaces();
    for (uint32_t f = 0; f < faces->size; f++)
      for (int k = 0; k < 3; k++)
      {
        EXPECT_NE(faces->data[f]->GetPosition(k), nullptr);
        EXPECT_NE(faces->data[f]->GetTextureCoordinate(k), nullptr);
        EXPECT_NE(faces->data[f]->GetVertexNormal(k), nullptr);
      }
    EXPECT_TRUE(mesh->GetVertexCount() == 0 || mesh->GetVertexCount() == (int32_t)(3 * faces->size)) << e;
    count += faces->size;
  }
  return count;
}

// The text loaded onto the caller's object, made before the load.
GRPOBJECT* LoadObj(GRPFILE3DOBJ& reader, GRPOBJECT& object, const std::string& text)
{
  reader.SetObject(&object);
  return reader.LoadText(text, u"memory.obj");
}

// An object no load has touched.
void ExpectUntouched(GRPOBJECT& object)
{
  EXPECT_EQ(object.GetElements()->size, 0u);
  EXPECT_EQ(object.GetNodes()->size, 0u);
  EXPECT_EQ(object.GetRootNode(), nullptr);
}

// Triangles whose 62 corners, one normal and the (0,0,0) texture point
// fill the element's first block of 64 points, then a triangle without
// normals: its own normal is the first point of the next block.
std::string FullPointBlock()
{
  std::string text = "o Full\nvn 0 0 1\n";
  for (int i = 0; i < 62; i++)
    text += "v " + std::to_string(i) + " " + std::to_string(i * i % 5) + " 0\n";
  for (int k = 0; k < 20; k++)
    text += "f " + std::to_string(3 * k + 1) + "//1 " + std::to_string(3 * k + 2) + "//1 " +
            std::to_string(3 * k + 3) + "//1\n";
  return text + "f 61//1 62//1 1//1\nf 1 2 3\n";
}

// Triangles whose 59 corners, one normal and the (0,0,0) texture point
// nearly fill the element's first block of 64 points, then polygons at
// z = 5 (a concave L, clipped; a quad whose corners cross, fanned) whose
// triangles take their corners from both sides of the block's end.
std::string PolygonsAcrossABlock()
{
  std::string text = "o Full\nvn 0 0 1\n";
  for (int i = 0; i < 59; i++)
    text += "v " + std::to_string(i) + " " + std::to_string(i * i % 5) + " 0\n";
  text += "v 2 1 5\nv 1 1 5\nv 1 2 5\nv 0 2 5\nv 0 0 5\nv 2 0 5\nv 4 2 5\nv 4 0 5\nv 0 4 5\n";
  for (int k = 0; k < 20; k++)
    text += "f " + std::to_string(3 * k + 1) + "//1 " + std::to_string((3 * k + 1) % 59 + 1) + "//1 " +
            std::to_string((3 * k + 2) % 59 + 1) + "//1\n";
  return text + "f 60//1 61//1 62//1 63//1 64//1 65//1\nf 64//1 66//1 67//1 68//1\n";
}
} // namespace

// Each request of an OBJ load refused in turn (operator new's both forms):
// the whole load, or none with one line and the object as it was (faces,
// polygons split across a block of points, vertex arrays).
TEST(NothrowRefusal, ObjLoad)
{
  GRPFILE3DOBJ library;
  library.LoadMaterialsText("newmtl A\nKd 1 0 0\n", GRPSTRING(u"memory.obj"));
  struct CASE
  {
    std::string text;
    size_t faces;
  };
  // PolygonsAcrossABlock: 20 triangles, an L of six corners (four) and a
  // crossed quad (two).
  const CASE cases[] = {{OBJ, 10}, {FullPointBlock(), 22}, {PolygonsAcrossABlock(), 26}};
  for (const CASE& c : cases)
  {
    uint64_t requests = 0;
    size_t lines = 0; // the whole load's (a polygon split as a fan)
    {
      LOGCAPTURE log;
      GRPFILE3DOBJ reader;
      GRPOBJECT object;
      requests = CountRequests([&] { ASSERT_EQ(LoadObj(reader, object, c.text), &object); }, REFUSAL::NEW);
      ASSERT_EQ(CheckFaces(&object), c.faces);
      lines = log.GetLines().size();
    }
    ASSERT_GT(requests, 4u);
    for (uint64_t n = 1; n <= requests; n++)
    {
      SCOPED_TRACE("faces " + std::to_string(c.faces) + ", request " + std::to_string(n) + " of " +
                   std::to_string(requests));
      LOGCAPTURE log;
      GRPFILE3DOBJ reader;
      GRPOBJECT object;
      GRPOBJECT* result = nullptr;
      {
        REFUSAL refusal(n, REFUSAL::NEW);
        result = LoadObj(reader, object, c.text);
      }
      if (result)
      {
        EXPECT_EQ(result, &object);
        EXPECT_EQ(CheckFaces(&object), c.faces);
        EXPECT_EQ(log.GetLines().size(), lines);
        continue;
      }
      ExpectUntouched(object);
      ASSERT_EQ(log.GetLines().size(), 1u);
      EXPECT_NE(log.GetLines()[0].message.find("no memory"), std::string::npos) << log.GetLines()[0].message;
    }
  }
  GRPMATERIALLIBRARY::DelInstance();
}

namespace
{
// A 2 x 2 picture, 24 bits, rows from the bottom.
std::string TwoByTwoTga()
{
  std::string header(18, '\0');
  header[2] = 2; // true colour
  header[12] = 2;
  header[14] = 2;
  header[16] = 24;
  return header + std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0\xc0", 12);
}

// The textures each element's material shows, as their frame counts and
// first frames' bytes.
std::vector<std::string> MaterialTextures(GRPOBJECT* object)
{
  std::vector<std::string> out;
  for (uint32_t e = 0; e < object->GetElements()->size; e++)
  {
    GRPMATERIAL* material = object->GetElements()->data[e]->GetNode()->GetMaterial();
    KVECTOR<GRPTEXTURE*>* textures = material ? material->GetLayerTextures() : nullptr;
    for (uint32_t t = 0; textures && t < textures->size; t++)
    {
      GRPTEXTURE* texture = textures->data[t];
      const uint8_t* pixels = texture->GetFramePixels(0);
      out.push_back(std::to_string(texture->GetFrameCount()) + " frames: " +
                    std::string((const char*)pixels, pixels ? (size_t)texture->GetFrameSize() : 0));
    }
  }
  return out;
}

// The name of each element's material ("" for none).
std::vector<std::string> MaterialNames(GRPOBJECT* object)
{
  std::vector<std::string> out;
  for (uint32_t e = 0; e < object->GetElements()->size; e++)
  {
    GRPMATERIAL* material = object->GetElements()->data[e]->GetNode()->GetMaterial();
    out.push_back(material ? material->GetName()->ConvertToStdString() : "");
  }
  return out;
}

// Textures of the library without pixels.
size_t FramelessTextures()
{
  GRPMATERIALLIBRARYLIST<GRPTEXTURE>* textures = GRPMATERIALLIBRARY::GetInstance()->GetTextures();
  size_t count = 0;
  for (uint32_t t = 0; t < textures->objects.size; t++)
    count += textures->objects.data[t]->GetFrameCount() == 0;
  return count;
}

} // namespace

// A model whose material shows a picture, each request of its load refused
// in turn (both forms of new, malloc; the picture's pixels among them): the
// whole textured model with the lines its files give anyway, or none with
// the reader's line (after the picture's own when its pixels were refused)
// and nothing of the files left in the library, so that the next load, the
// library kept, is whole. The reader is made before the refusal, as a
// program holds it: its Load is the boundary.
TEST(NothrowRefusal, ObjMaterialWithPicture)
{
  // The file's blue, green, red turned to red, green, blue.
  const std::string pictured("1 frames: \x30\x20\x10\x60\x50\x40\x90\x80\x70\xc0\xb0\xa0");
  struct CASE
  {
    const char* obj;
    const char* mtl;
    size_t faces;
    std::vector<std::string> materials;
    std::vector<std::string> textures;
    const char* missing; // a picture whose line the whole load gives too
  };
  const CASE cases[] = {
      {"mtllib pictured.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl A\nf 1/1 2/2 3/3\n",
       "newmtl A\nKd 1 1 1\nmap_Kd pictured.tga\n", 1, {"A"}, {pictured}, nullptr},
      // Two materials, the second's picture missing: its element has no
      // texture, and the picture's reader says so.
      {"mtllib pictured.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl A\nf 1/1 2/2 3/3\n"
       "usemtl B\nf 3/3 2/2 1/1\n",
       "newmtl A\nKd 1 1 1\nmap_Kd pictured.tga\nnewmtl B\nKd 0 1 0\nmap_Kd absent.tga\n", 2, {"A", "B"},
       {pictured}, "absent.tga"}};
  const int kinds = REFUSAL::EVERY | REFUSAL::THROWING_NEW;
  for (const CASE& c : cases)
  {
    IMPORTFOLDER folder;
    folder.Write("pictured.obj", c.obj);
    folder.Write("pictured.mtl", c.mtl);
    folder.Write("pictured.tga", TwoByTwoTga());
    auto load = [](GRPFILE3DOBJ& reader) {
      // The library is there before the load, as in a running program.
      GRPMATERIALLIBRARY::GetInstance();
      return reader.Load(u"pictured.obj");
    };
    // The whole model: every element with its vertex arrays, materials
    // and textures.
    auto whole = [&c](GRPOBJECT* object) {
      bool all = object->GetElements()->size != 0;
      for (uint32_t e = 0; e < object->GetElements()->size; e++)
        all = all && object->GetElements()->data[e]->GetMesh()->GetVertexCount() > 0;
      return all && CheckFaces(object) == c.faces && MaterialNames(object) == c.materials &&
             MaterialTextures(object) == c.textures;
    };
    const size_t wholeLines = c.missing ? 1 : 0;
    {
      LOGCAPTURE log;
      GRPFILE3DOBJ reader;
      GRPOBJECT* object = load(reader);
      ASSERT_NE(object, nullptr);
      ASSERT_TRUE(whole(object));
      EXPECT_EQ(log.GetLines().size(), wholeLines);
      delete object;
      GRPMATERIALLIBRARY::DelInstance();
    }
    uint64_t requests = 0;
    {
      GRPFILE3DOBJ reader;
      GRPMATERIALLIBRARY::GetInstance();
      requests = CountRequests([&] { delete load(reader); }, kinds);
      GRPMATERIALLIBRARY::DelInstance();
    }
    ASSERT_GT(requests, 4u);
    for (uint64_t n = 1; n <= requests; n++)
    {
      SCOPED_TRACE(std::to_string(c.faces) + " faces, request " + std::to_string(n) + " of " +
                   std::to_string(requests));
      LOGCAPTURE log;
      GRPMATERIALLIBRARY::GetInstance();
      GRPFILE3DOBJ reader;
      GRPOBJECT* object = nullptr;
      EXPECT_NO_THROW(object = Refused(n, [&] { return load(reader); }, kinds));
      // The lines, and those of the refusal (not of the missing picture).
      std::string said;
      size_t refusal = 0;
      for (const LOGCAPTURE::LINE& line : log.GetLines())
      {
        said += line.message + "\n";
        refusal += !c.missing || line.message.find(c.missing) == std::string::npos;
      }
      EXPECT_LE(log.GetLines().size() - refusal, wholeLines) << said;
      if (object)
      {
        EXPECT_TRUE(whole(object)) << said;
        EXPECT_EQ(refusal, 0u) << said;
        delete object;
      }
      else
      {
        // The reader's line, after the picture's when its pixels were refused.
        ASSERT_GE(refusal, 1u);
        EXPECT_LE(refusal, 2u) << said;
        EXPECT_EQ(log.GetLines().back().source, "GRPFILE3DOBJ::Load") << said;
        EXPECT_NE(log.GetLines().back().message.find("no memory"), std::string::npos) << said;
        EXPECT_EQ(GRPMATERIALLIBRARY::GetInstance()->GetMaterials()->objects.size, 0u);
        EXPECT_EQ(GRPMATERIALLIBRARY::GetInstance()->GetTextures()->objects.size, 0u);
        GRPOBJECT* again = load(reader);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(whole(again));
        delete again;
      }
      EXPECT_EQ(FramelessTextures(), 0u);
      GRPMATERIALLIBRARY::DelInstance();
    }
  }
}

// The material library's texture of a picture file, each request refused
// in turn (both forms of new, malloc): the picture's texture and no line,
// or one line and no texture without pixels (a picture that cannot be read
// gives the placeholder).
TEST(NothrowRefusal, MaterialLibraryTexture)
{
  IMPORTFOLDER folder;
  folder.Write("pictured.tga", TwoByTwoTga());
  const std::string pixels("\x30\x20\x10\x60\x50\x40\x90\x80\x70\xc0\xb0\xa0", 12);
  auto load = [&] {
    GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
    library->SetPath(GRPSTRING(folder.GetGraphics().c_str()).Get());
    return library;
  };
  GRPTEXTURE* whole = load()->LoadTexture(u"pictured", u"pictured.tga");
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(std::string((const char*)whole->GetFramePixels(0), (size_t)whole->GetFrameSize()), pixels);
  const int kinds = REFUSAL::EVERY | REFUSAL::THROWING_NEW;
  uint64_t requests = CountRequests([&] { load()->LoadTexture(u"pictured", u"pictured.tga"); }, kinds);
  GRPMATERIALLIBRARY::DelInstance();
  ASSERT_GE(requests, 3u);
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    LOGCAPTURE log;
    GRPMATERIALLIBRARY* library = load();
    GRPTEXTURE* texture = nullptr;
    EXPECT_NO_THROW(texture = Refused(n, [&] { return library->LoadTexture(u"pictured", u"pictured.tga"); }, kinds));
    EXPECT_EQ(FramelessTextures(), 0u);
    const uint8_t* made = texture ? texture->GetFramePixels(0) : nullptr;
    if (made && std::string((const char*)made, (size_t)texture->GetFrameSize()) == pixels)
      EXPECT_TRUE(log.GetLines().empty()) << log.GetLines()[0].message;
    else
      EXPECT_EQ(log.GetLines().size(), 1u);
    GRPMATERIALLIBRARY::DelInstance();
  }
}

// The records writer: a refused array leaves nothing taken and nothing
// given; a mesh keeps its faces without arrays.
TEST(NothrowRefusal, MeshRecords)
{
  GRPMESH mesh;
  GRPFACE* face = new GRPFACE(new GRPPOINT(0, 0, 0), new GRPPOINT(1, 0, 0), new GRPPOINT(0, 1, 0));
  mesh.GetFaces()->Add(face);
  uint64_t requests = CountRequests([&] { EXPECT_TRUE(mesh.BuildVertexArrays()); });
  ASSERT_EQ(requests, 2u); // indices, vertices
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE(n);
    GRPMESHRECORDS records;
    {
      REFUSAL refusal(n);
      EXPECT_FALSE(records.Reserve(1));
    }
    records.Write(face);
    EXPECT_EQ(records.GetFaceCount(), 0);
    GRPMESH other;
    EXPECT_FALSE(records.Give(other));
    EXPECT_EQ(other.GetVertexData(), nullptr);
    {
      REFUSAL refusal(n);
      EXPECT_FALSE(mesh.BuildVertexArrays());
    }
    EXPECT_EQ(mesh.GetVertexCount(), 0);
    EXPECT_EQ(mesh.GetFaces()->size, 1u);
  }
}

// A glyph's shape, its contours in one block: each request refused gives
// the whole shape or none.
TEST(NothrowRefusal, GlyphShapeContours)
{
  std::vector<unsigned char> bytes = OUTLINEORACLE::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_FALSE(bytes.empty());
  GRPFILETTF font;
  ASSERT_TRUE(font.LoadBytes(bytes.data(), bytes.size(), u"DejaVuSans.ttf"));
  // 'B': three contours (two holes).
  uint32_t glyph = (uint32_t)font.GetGlyphIndex('B');
  GRPSHAPE* whole = font.GetGlyphShape(glyph);
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(whole->size, 3u);
  const std::vector<REFUSALCOUNT> counts = SweepCounts([&] { delete font.GetGlyphShape(glyph); }, REFUSAL::NOTHROW_NEW);
  ASSERT_GE(counts.size(), 1u); // the shape with its block
  for (const REFUSALCOUNT& count : counts)
  {
    SCOPED_TRACE(count.Trace());
    GRPSHAPE* shape = nullptr;
    {
      REFUSAL refusal(count.n, count.kinds);
      shape = font.GetGlyphShape(glyph);
    }
    if (!shape)
      continue;
    ASSERT_EQ(shape->size, whole->size);
    for (uint32_t c = 0; c < shape->size; c++)
    {
      ASSERT_EQ(shape->data[c]->GetCount(), whole->data[c]->GetCount());
      for (uint32_t i = 0; i < shape->data[c]->GetCount(); i++)
        EXPECT_EQ(shape->data[c]->Get(i)->point.x, whole->data[c]->Get(i)->point.x);
    }
    delete shape;
  }
  delete whole;
}

namespace
{
// Each face's corners: vertex number and position.
std::vector<float> FaceCorners(GRPMESH* mesh)
{
  std::vector<float> out;
  for (uint32_t f = 0; f < mesh->GetFaces()->size; f++)
    for (int k = 0; k < 3; k++)
    {
      const GRPFACE* face = mesh->GetFaces()->data[f];
      const GRPPOINT* p = face->GetPosition(k);
      const GRPPOINT* n = face->GetVertexNormal(k);
      out.insert(out.end(), {(float)face->GetCornerIndex(k), p->x, p->y, p->z, n->z});
    }
  return out;
}
} // namespace

// An ear-clipped outline long enough for the clipper's grid: each request
// refused in turn gives the whole mesh or none (said by WasRefused).
TEST(NothrowRefusal, EarClippedOutline)
{
  GRPSHAPE shape;
  shape.AddSpline(MakeContour(Clockwise(Spiral(4, 40))));
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR ear(GRPOBJECTBUILDER::GetInstance());
  ear.depthOffset = 2.0f;
  GRPMESH* whole = ear.Build(&shape);
  ASSERT_NE(whole, nullptr);
  const std::vector<float> expected = FaceCorners(whole);
  ASSERT_EQ(expected.size(), 5u * 3u * 320u);
  delete whole;
  uint64_t requests = CountRequests([&] { delete ear.Build(&shape); });
  ASSERT_GE(requests, 3u); // the mesh, its faces, its points
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    GRPMESH* mesh = Refused(n, [&] { return ear.Build(&shape); });
    EXPECT_EQ(ear.WasRefused(), mesh == nullptr);
    if (mesh)
    {
      EXPECT_EQ(FaceCorners(mesh), expected);
    }
    delete mesh;
  }
  GRPOBJECTBUILDER::DelInstance();
}

// A block refused: no room, no contours, and a shape makes its contours
// apart.
TEST(NothrowRefusal, ContourBlock)
{
  GRPCONTOURBLOCK block;
  {
    REFUSAL refusal(1);
    EXPECT_FALSE(block.Take(2, 8));
  }
  EXPECT_EQ(block.NewContour(1), nullptr);
  EXPECT_EQ(block.GetList(), nullptr);
  EXPECT_TRUE(block.Take(2, 8));

  GRPSHAPE shape;
  {
    REFUSAL refusal(1);
    EXPECT_FALSE(shape.ReserveContours(2, 8));
  }
  GRPSPLINE* contour = shape.AddContour(4);
  ASSERT_NE(contour, nullptr);
  contour->AddPoint2D(GRPANCHORPOINT_LINE, 1, 2);
  EXPECT_EQ(shape.size, 1u);
  EXPECT_EQ(shape.data[0]->Get(0)->point.y, 2.0f);
}

namespace
{
// Two keys at 0 s and 1 s, heights 2 and 10, cubic with flat (auto)
// tangents: the Bezier of heights 2, 2, 10, 10.
bool BuildCubicCurve(GRPANIMATION::CURVE& curve)
{
  curve.keyTimes.Add(0);
  curve.keyTimes.Add(GRPANIMATION::TICKS_PER_SECOND);
  curve.keyValues.Add(2.0);
  curve.keyValues.Add(10.0);
  curve.keyAttributeFlags.Add(GRPANIMATION::KEYFLAG_CUBIC | GRPANIMATION::KEYFLAG_TANGENT_AUTO);
  curve.keyAttributeReferenceCounts.Add(2);
  return curve.BuildSegments();
}
} // namespace

// A cubic segment whose kept curve cannot be made still gives the Bezier
// value; once memory is back, the curve is made and kept.
TEST(NothrowRefusal, CurveSegment)
{
  for (double s : {0.25, 0.5, 0.75})
  {
    const int64_t t = (int64_t)(s * (double)GRPANIMATION::TICKS_PER_SECOND);
    // Automatic tangents of two keys: each end's slope is the line's
    // (8 per second), weight 1/3; read where the segment's own time is t.
    const FBXCURVERULE::TANGENT line = {8.0, 1.0 / 3.0};
    const double expected = FBXCURVERULE::Cubic(2.0, 10.0, 1.0, line, line, s);
    // The requests of the first evaluation, the curve built before.
    GRPANIMATION::CURVE counted;
    ASSERT_TRUE(BuildCubicCurve(counted));
    uint64_t requests = 0;
    {
      REFUSAL counting(0);
      counted.Evaluate(t);
      requests = counting.Asked();
    }
    ASSERT_GT(requests, 0u);
    for (uint64_t n = 1; n <= requests; n++)
    {
      SCOPED_TRACE(std::to_string(s) + ", request " + std::to_string(n));
      GRPANIMATION::CURVE curve;
      ASSERT_TRUE(BuildCubicCurve(curve));
      {
        REFUSAL refusal(n);
        curve.Evaluate(t);
      }
      EXPECT_NEAR(curve.GetValue(), expected, 1e-4);
      const GRPBEZIERCURVE* bezier = curve.GetSegmentCurve(0);
      ASSERT_NE(bezier, nullptr);
      EXPECT_NEAR(bezier->P2.y, 10.0 - 8.0 / 3.0, 1e-5);
      EXPECT_EQ(curve.GetSegmentCurve(0), bezier);
    }
  }
}

namespace
{
// The vertex records of an element's mesh; empty for none.
std::vector<float> VertexRecords(GRPELEMENT* element)
{
  GRPMESH* mesh = element ? element->GetMesh() : nullptr;
  if (!mesh || !mesh->GetVertexData())
    return {};
  const float* v = mesh->GetVertexData();
  return std::vector<float>(v, v + (size_t)mesh->GetVertexCount() * GRPMESH_VERTEX_FLOATS);
}
} // namespace

// A rounded border is a mitred stroke: each request refused gives the whole
// border or none with one line, never a band missing points.
TEST(NothrowRefusal, RoundedBorderStroke)
{
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  auto make = [&] { return builder->CreateRoundedRectangleBorder(40, 20, 6, 2, 15, 1, 1, 0, 0); };
  GRPELEMENT* whole = make();
  ASSERT_NE(whole, nullptr);
  const std::vector<float> expected = VertexRecords(whole);
  ASSERT_FALSE(expected.empty());
  delete whole;
  uint64_t requests = CountRequests([&] { delete make(); });
  ASSERT_GT(requests, 100u);
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    LOGCAPTURE log;
    GRPELEMENT* element = nullptr;
    {
      REFUSAL refusal(n);
      element = make();
    }
    if (element)
    {
      EXPECT_EQ(VertexRecords(element), expected);
      EXPECT_TRUE(log.GetLines().empty());
    }
    else
      EXPECT_EQ(log.GetLines().size(), 1u);
    delete element;
  }
  GRPOBJECTBUILDER::DelInstance();
}

// A font whose load, or the making of every glyph's outline after it, is
// refused any request (either form of operator new): a failed load with one
// line, or at most one line for the outlines not made, which the next ask
// makes as the unrefused font has them. Simple and composite glyphs.
TEST(NothrowRefusal, FontLoad)
{
  for (const char* name : {"liberation-hob8.ttf", "dejavu-composite.ttf"})
  {
    SCOPED_TRACE(name);
    std::vector<unsigned char> bytes =
        OUTLINEORACLE::ReadFile((std::string(MOPRA_TEST_DATA "/../../../fuzz/corpus/font_ttf/") + name).c_str());
    ASSERT_FALSE(bytes.empty());
    const std::u16string file(name, name + strlen(name));
    auto load = [&](GRPFONT& font) { return font.LoadBytes(bytes.data(), bytes.size(), file.c_str()); };
    GRPFONT whole;
    ASSERT_TRUE(load(whole));
    const std::vector<GRPSHAPE*>& expected = whole.GetShapes();
    const std::vector<REFUSALCOUNT> counts = SweepCounts([&] {
      GRPFONT font;
      if (load(font))
        font.GetShapes();
    }, REFUSAL::NEW);
    ASSERT_GE(counts.size(), 3u); // the file, the outlines' arena, its first block
    for (const REFUSALCOUNT& count : counts)
    {
      SCOPED_TRACE(count.Trace());
      LOGCAPTURE log;
      GRPFONT font;
      bool loaded = false;
      {
        REFUSAL refusal(count.n, count.kinds);
        loaded = load(font);
        if (loaded)
          font.GetShapes();
      }
      // A refused arena, or block of contours, is made up from the heap: no
      // line then.
      const size_t lines = log.GetLines().size();
      ASSERT_EQ(lines, loaded ? lines : 1u);
      ASSERT_LE(lines, 1u);
      if (lines)
      {
        EXPECT_EQ(font.GetErrorCode(), GRPFONT::ERROR_MEMORY);
        EXPECT_NE(log.GetLines()[0].message.find(name), std::string::npos);
      }
      if (!loaded)
        continue;
      const std::vector<GRPSHAPE*>& shapes = font.GetShapes();
      EXPECT_EQ(log.GetLines().size(), lines);
      ASSERT_EQ(shapes.size(), expected.size());
      for (size_t g = 0; g < expected.size(); g++)
      {
        ASSERT_NE(shapes[g], nullptr) << g;
        EXPECT_EQ(shapes[g]->size, expected[g]->size) << g;
      }
    }
  }
}

// A glyph's outline is made when first asked for: with a request of the
// making refused the font answers null with one line and error 1, and the
// next ask makes the whole outline.
TEST(NothrowRefusal, FontOutlineFirstAskedFor)
{
  std::vector<unsigned char> bytes = OUTLINEORACLE::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_FALSE(bytes.empty());
  auto load = [&](GRPFONT& font) { return font.LoadBytes(bytes.data(), bytes.size(), u"DejaVuSans.ttf"); };
  GRPFONT whole;
  ASSERT_TRUE(load(whole));
  // 'B': three contours (two holes).
  const GRPSHAPE* expected = whole.GetGlyphShape('B');
  ASSERT_NE(expected, nullptr);
  ASSERT_EQ(expected->size, 3u);
  std::vector<REFUSALCOUNT> counts;
  {
    GRPFONT font;
    ASSERT_TRUE(load(font));
    counts = SweepCounts([&] { font.GetGlyphShape('B'); }, REFUSAL::NEW);
  }
  ASSERT_GE(counts.size(), 1u); // the shape with its block
  auto same = [&](const GRPSHAPE* shape) {
    ASSERT_EQ(shape->size, expected->size);
    for (uint32_t c = 0; c < shape->size; c++)
    {
      ASSERT_EQ(shape->data[c]->GetCount(), expected->data[c]->GetCount());
      for (uint32_t i = 0; i < shape->data[c]->GetCount(); i++)
      {
        EXPECT_EQ(shape->data[c]->Get(i)->point.x, expected->data[c]->Get(i)->point.x);
        EXPECT_EQ(shape->data[c]->Get(i)->point.y, expected->data[c]->Get(i)->point.y);
      }
    }
  };
  for (const REFUSALCOUNT& count : counts)
  {
    SCOPED_TRACE(count.Trace());
    GRPFONT font;
    ASSERT_TRUE(load(font));
    LOGCAPTURE log;
    const GRPSHAPE* shape = Refused(count.n, [&] { return font.GetGlyphShape('B'); }, count.kinds);
    if (!shape)
    {
      EXPECT_EQ(font.GetErrorCode(), GRPFONT::ERROR_MEMORY);
      ASSERT_EQ(log.GetLines().size(), 1u);
      EXPECT_NE(log.GetLines()[0].message.find("DejaVuSans.ttf"), std::string::npos);
      shape = font.GetGlyphShape('B');
      ASSERT_NE(shape, nullptr);
      EXPECT_EQ(font.GetErrorCode(), GRPFONT::ERROR_NONE);
    }
    else
      EXPECT_TRUE(log.GetLines().empty());
    same(shape);
  }
}

// The importer front end, each request refused in turn (both forms of
// new): a reader or object that cannot be made is one line and no object; a
// load that goes on gives its whole triangle or says in one line what it
// lacks.
namespace
{
// The front end lists its reader and the reader lists it, or neither.
bool ReaderLinked(GRPFILE3D& front)
{
  GRPIMPORTER* reader = front.GetReader();
  if (!reader)
    return true;
  const bool listed = front.GetSubjects()->Find(reader) >= 0;
  return listed == (reader->GetObservers()->Find(&front) >= 0);
}
} // namespace

// Every request of the front end's load refused in turn (both forms of new
// and the malloc family): the whole triangle, or null with one line; its
// reader linked both ways or not at all. The caller deletes the object it
// was handed, then the front end, or the front end first; a load again with
// memory gives the whole triangle.
TEST(NothrowRefusal, FrontEndLoad)
{
  IMPORTFOLDER folder;
  folder.Write("triangle.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const int kinds = REFUSAL::EVERY | REFUSAL::THROWING_NEW;
  auto whole = [](GRPOBJECT* object) {
    return object && CheckFaces(object) == 1 && object->GetElements()->data[0]->GetMesh()->GetVertexCount() == 3;
  };
  uint64_t requests = CountRequests([&] {
    GRPFILE3D front;
    GRPOBJECT* object = front.Load(u"triangle.obj");
    EXPECT_TRUE(whole(object));
    delete object;
  }, kinds);
  ASSERT_GT(requests, 2u);
  for (bool objectFirst : {true, false})
    for (uint64_t n = 1; n <= requests; n++)
    {
      SCOPED_TRACE(std::string(objectFirst ? "object" : "front end") + " deleted first, request " +
                   std::to_string(n) + " of " + std::to_string(requests));
      LOGCAPTURE log;
      std::unique_ptr<GRPFILE3D> front(new GRPFILE3D());
      GRPOBJECT* object = nullptr;
      EXPECT_NO_THROW(object = Refused(n, [&] { return front->Load(u"triangle.obj"); }, kinds));
      EXPECT_EQ(log.GetLines().size(), whole(object) ? 0u : 1u);
      EXPECT_TRUE(ReaderLinked(*front));
      if (!object)
      {
        object = front->Load(u"triangle.obj");
        EXPECT_TRUE(whole(object));
        EXPECT_TRUE(ReaderLinked(*front));
      }
      if (!objectFirst)
        front.reset();
      delete object; // the caller's
      front.reset();
    }
}

namespace
{
// What a load put into an object: each element's name and vertex records
// (their count and hash),
// and each animation stack's curves with their keys.
std::vector<std::string> Contents(GRPOBJECT* object)
{
  std::vector<std::string> out;
  for (uint32_t e = 0; e < object->GetElements()->size; e++)
  {
    GRPELEMENT* element = object->GetElements()->data[e];
    std::string line = "element " + element->GetName()->ConvertToStdString();
    std::vector<float> records = VertexRecords(element);
    FNVHASH hash;
    hash.Bytes(records.data(), records.size() * sizeof(float));
    out.push_back(line + ", " + std::to_string(records.size()) + " floats hashing " + std::to_string(hash.Get()));
  }
  auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl());
  for (uint32_t s = 0; control && s < control->GetStacks()->keys.size; s++)
  {
    GRPANIMATION::STACK* stack = control->GetStack(control->GetStacks()->keys.data[s]);
    for (uint32_t l = 0; stack && l < stack->GetLayers()->size; l++)
    {
      GRPANIMATION::LAYER* layer = stack->GetLayers()->data[l];
      for (uint32_t c = 0; c < layer->GetCurves()->size; c++)
        out.push_back("curve of " + std::to_string(layer->GetCurves()->data[c]->keyTimes.size) + " keys");
    }
  }
  return out;
}
} // namespace

namespace
{
// A reader of READER's kind loads the file into an object it is given,
// made in the same sweep (so that the object's animation player is refused
// too): the whole model with its animation, or a failed load with one line
// naming what memory was lacking, never a model short of an element, a
// mesh or its animation. A stride past the first FIRST_COUNTS requests
// refuses every stride-th one only (a sweep's time stays small).
template <typename READER>
void SweepFbx(const char* file, int kinds = REFUSAL::NOTHROW_NEW, uint64_t stride = 1)
{
  std::vector<unsigned char> bytes = OUTLINEORACLE::ReadFile((std::string(MOPRA_TEST_DATA "/") + file).c_str());
  ASSERT_FALSE(bytes.empty());
  const std::string text(bytes.begin(), bytes.end());
  const GRPSTRING name(file);
  struct RUN
  {
    GRPOBJECT* object = nullptr;
    GRPOBJECT* result = nullptr;
    READER reader;
    void Load(const std::string& text, const GRPSTRING& name)
    {
      // The caller's object, whose making may be refused too (its members'
      // throwing requests among them): nothing to load into then.
      try
      {
        object = new (std::nothrow) GRPOBJECT();
      }
      catch (const std::bad_alloc&)
      {
      }
      if (!object)
        return;
      reader.SetObject(object);
      result = reader.LoadText(text, name.Get());
    }
    // Each run makes its materials and textures afresh.
    RUN() { GRPMATERIALLIBRARY::GetInstance(); }
    ~RUN()
    {
      delete object;
      GRPMATERIALLIBRARY::DelInstance();
    }
  };
  std::vector<std::string> whole;
  {
    RUN run;
    run.Load(text, name);
    ASSERT_EQ(run.result, run.object);
    whole = Contents(run.object);
  }
  ASSERT_GE(whole.size(), 2u);
  ASSERT_NE(whole.back().find("curve"), std::string::npos);
  const uint64_t FIRST_COUNTS = 100;
  const std::vector<REFUSALCOUNT> counts = SweepCounts(
      [&] {
        RUN run;
        run.Load(text, name);
      },
      kinds, FIRST_COUNTS, stride);
  ASSERT_GT(counts.size(), 4u);
  for (const REFUSALCOUNT& count : counts)
  {
    SCOPED_TRACE(count.Trace());
    LOGCAPTURE log;
    RUN run;
    {
      REFUSAL refusal(count.n, count.kinds);
      run.Load(text, name);
    }
    if (!run.object)
      continue; // the first request: no object, nothing loaded
    std::vector<std::string> loaded = Contents(run.object);
    if (run.result)
    {
      EXPECT_EQ(loaded, whole);
      EXPECT_EQ(FramelessTextures(), 0u);
      EXPECT_TRUE(log.GetLines().empty()) << log.GetLines()[0].message;
      continue;
    }
    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_NE(log.GetLines()[0].message.find("no memory for"), std::string::npos) << log.GetLines()[0].message;
  }
  GRPMATERIALLIBRARY::DelInstance();
}
} // namespace

// Both forms of new refused (200 to 330 requests a load): a skinned,
// textured model; a blend shape of two channels with its weight animated;
// an animation in three layers.
TEST(NothrowRefusal, FbxModelLoad)
{
  for (const char* file :
       {"skinned-textured.fbx", "fbx-blendshape-two-channels.fbx", "fbx-layer-scale-three-layers.fbx"})
  {
    SCOPED_TRACE(file);
    SweepFbx<GRPMODELFBX>(file, REFUSAL::NEW);
  }
}

TEST(NothrowRefusal, ClassicFbxLoad)
{
  // A skinned model, and a blend shape whose weight is keyed. Past the
  // first requests every third one is refused: a load makes each of its
  // objects with several requests, so the stride still reaches each place
  // an object is made, at a third of the time.
  for (const char* file : {"skinned-classic.fbx", "fbx-blendshape-animated-weight.fbx"})
  {
    SCOPED_TRACE(file);
    SweepFbx<GRPFILE3DFBX>(file, REFUSAL::NEW, 3);
  }
}

namespace
{
// What a load made, with its cameras and lights by name and place.
std::vector<std::string> WithLenses(GRPOBJECT* object)
{
  std::vector<std::string> out = Contents(object);
  auto place = [&out](const char* kind, GRPNODE* node) {
    const GRPVECTOR& at = *node->GetPosition();
    out.push_back(std::string(kind) + " " + node->GetName()->ConvertToStdString() + " at " + std::to_string(at.x) +
                  " " + std::to_string(at.y) + " " + std::to_string(at.z));
  };
  for (uint32_t k = 0; k < object->GetCameras()->size; k++)
    place("camera", object->GetCameras()->data[k]);
  for (uint32_t k = 0; k < object->GetLights()->size; k++)
    place("light", object->GetLights()->data[k]);
  return out;
}
} // namespace

// A camera and a light with meshes hung on them, loaded into an object the
// reader makes, both forms of new refused in turn: the whole scene and no
// line, or null and one line (the object made for the load gone).
TEST(NothrowRefusal, FbxCameraAndLightIntoItsOwnObject)
{
  std::vector<unsigned char> bytes =
      OUTLINEORACLE::ReadFile(MOPRA_TEST_DATA "/fbx-lamp-and-mesh-on-camera-inch.fbx");
  ASSERT_FALSE(bytes.empty());
  const std::string text(bytes.begin(), bytes.end());
  // A reader for each load, made before it (its own members are not the
  // load's).
  auto load = [&text](GRPMODELFBX& reader) { return reader.LoadText(text, u"lamp.fbx"); };
  GRPMATERIALLIBRARY::GetInstance();
  std::vector<std::string> whole;
  {
    GRPMODELFBX reader;
    GRPOBJECT* object = load(reader);
    ASSERT_NE(object, nullptr);
    whole = WithLenses(object);
    delete object;
  }
  const auto has = [&whole](const char* kind) {
    for (const std::string& line : whole)
      if (line.rfind(kind, 0) == 0)
        return true;
    return false;
  };
  ASSERT_TRUE(has("camera") && has("light") && has("element"));
  GRPMODELFBX counter;
  uint64_t requests = CountRequests([&] { delete load(counter); }, REFUSAL::NEW);
  for (uint64_t n = 1; n <= requests; n++)
  {
    SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
    LOGCAPTURE log;
    GRPMODELFBX reader;
    GRPOBJECT* object = Refused(n, [&] { return load(reader); }, REFUSAL::NEW);
    if (object)
    {
      EXPECT_EQ(WithLenses(object), whole);
      EXPECT_TRUE(log.GetLines().empty()) << log.GetLines()[0].message;
      delete object;
      continue;
    }
    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_NE(log.GetLines()[0].message.find("no memory for"), std::string::npos) << log.GetLines()[0].message;
  }
  GRPMATERIALLIBRARY::DelInstance();
}

namespace
{
// A triangle pair whose material has a diffuse and a normal-map texture,
// each with its picture.
const char* const TWO_LAYERS = R"(; FBX 7.4.0 project file
FBXHeaderExtension:  {
	FBXHeaderVersion: 1003
	FBXVersion: 7400
}
GlobalSettings:  {
	Version: 1000
	Properties70:  {
		P: "UpAxis", "int", "Integer", "",1
	}
}
Objects:  {
	Geometry: 2000, "Geometry::Q", "Mesh" {
		Vertices: *12 {
			a: -3,-3,0,3,-3,0,3,3,0,-3,3,0
		}
		PolygonVertexIndex: *6 {
			a: 0,1,-3,0,2,-4
		}
		GeometryVersion: 124
		LayerElementNormal: 0 {
			Version: 101
			Name: ""
			MappingInformationType: "ByPolygon"
			ReferenceInformationType: "Direct"
			Normals: *6 {
				a: 0,0,1,0,0,1
			}
		}
		LayerElementUV: 0 {
			Version: 101
			Name: ""
			MappingInformationType: "ByPolygonVertex"
			ReferenceInformationType: "Direct"
			UV: *12 {
				a: 0,0,1,0,1,1,0,0,1,1,0,1
			}
		}
	}
	Model: 1000, "Model::Q", "Mesh" {
		Version: 232
		Properties70:  {
		}
		Shading: T
	}
	Material: 3000, "Material::TwoLayers", "" {
		Version: 102
		ShadingModel: "phong"
		Properties70:  {
			P: "DiffuseColor", "Color", "", "A",1,1,1
		}
	}
	Texture: 4000, "Texture::Diffuse", "" {
		Type: "TextureVideoClip"
		FileName: "red.png"
		RelativeFilename: "red.png"
	}
	Texture: 4100, "Texture::Normal", "" {
		Type: "TextureVideoClip"
		FileName: "blue.png"
		RelativeFilename: "blue.png"
	}
	Video: 5000, "Video::Red", "Clip" {
		Type: "Clip"
		RelativeFilename: "red.png"
	}
	Video: 5100, "Video::Blue", "Clip" {
		Type: "Clip"
		RelativeFilename: "blue.png"
	}
}
Connections:  {
	C: "OO",1000,0
	C: "OO",2000,1000
	C: "OO",3000,1000
	C: "OP",4000,3000, "DiffuseColor"
	C: "OP",4100,3000, "NormalMap"
	C: "OO",5000,4000
	C: "OO",5100,4100
}
)";

// A triangle whose material shows a picture, in its own material library.
const char* const PICTURED_OBJ = "mtllib red.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                                 "usemtl Red\nf 1/1 2/2 3/3\n";
const char* const RED_MTL = "newmtl Red\nKd 1 1 1\nmap_Kd red.png\n";
} // namespace

// Each file loaded through each front end onto a fresh object, each request
// (new, malloc) refused in turn, a fresh library each time: a refused load
// leaves the object and the library as they were (no node, element or
// material of the file; the OBJ file's texture gone too), and the next
// load, with memory, gives what a first load gives, the library kept.
TEST(NothrowRefusal, RefusedLoadLeavesTargetAndLibrary)
{
  IMPORTFOLDER folder;
  const uint8_t pixels[2 * 2 * 3] = {};
  for (const char* name : {"red.png", "blue.png"})
    ASSERT_TRUE(GRPIMAGESTB::WritePNGFile((folder.GetGraphics() + name).c_str(), 2, 2, 3, pixels));
  folder.Write("two-layers.fbx", TWO_LAYERS);
  folder.Write("pictured.obj", PICTURED_OBJ);
  folder.Write("red.mtl", RED_MTL);
  GRPMODEL::RegisterReader("fbx", GRPMODELFBX::Make);
  GRPFILE3D::RegisterReader("fbx", GRPFILE3DFBX::Make);
  // The front end is the caller's, made before the load.
  GRPMODEL model;
  GRPFILE3D file3d;
  const GRPSTRING graphics(folder.GetGraphics().c_str());
  const std::string red = folder.GetGraphics() + "red.png";
  const struct
  {
    const char* front;
    std::function<GRPOBJECT*(GRPOBJECT*)> load;
    const char16_t* material;
    std::vector<std::string> layers; // what the first load's material shows
    std::string texture;             // a texture the refused load takes back
  } fronts[] = {
      {"GRPMODEL fbx",
       [&model](GRPOBJECT* object) {
         model.SetObject(object);
         return model.Load(u"two-layers.fbx", 0);
       },
       u"Material::TwoLayers", {"TwoLayers: layer 0 red.png of ", " layer 2 blue.png of "}, ""},
      {"GRPFILE3D fbx",
       [&file3d](GRPOBJECT* object) {
         file3d.SetObject(object);
         return file3d.Load(u"two-layers.fbx");
       },
       u"Material::TwoLayers", {"TwoLayers: layer 0 red.png of ", " layer 2 blue.png of "}, ""},
      {"GRPFILE3D obj",
       [&file3d](GRPOBJECT* object) {
         file3d.SetObject(object);
         return file3d.Load(u"pictured.obj");
       },
       u"Red", {"Red: layer 0 " + red + " of 1 frames"}, red},
  };
  auto freshLibrary = [&] {
    GRPMATERIALLIBRARY::DelInstance();
    GRPMATERIALLIBRARY::GetInstance()->SetPath(graphics.Get());
  };
  const int kinds = REFUSAL::NEW | REFUSAL::C_HEAP;
  for (const auto& front : fronts)
  {
    SCOPED_TRACE(front.front);
    freshLibrary();
    std::vector<std::string> whole;
    uint64_t requests = 0;
    {
      GRPOBJECT object;
      REFUSAL counting(0, kinds);
      ASSERT_EQ(front.load(&object), &object);
      requests = counting.Asked();
      REFUSALPAUSE pause;
      whole = ElementMaterials(&object);
    }
    ASSERT_EQ(whole.size(), 1u);
    for (const std::string& layer : front.layers)
      EXPECT_NE(whole[0].find(layer), std::string::npos) << whole[0];
    const GRPSTRING texture(front.texture.c_str());
    for (uint64_t n = 1; n <= requests; n++)
    {
      SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
      LOGCAPTURE log;
      freshLibrary();
      GRPOBJECT refused;
      GRPOBJECT* result = nullptr;
      {
        REFUSAL refusal(n, kinds);
        EXPECT_NO_THROW(result = front.load(&refused));
      }
      if (result)
        EXPECT_EQ(ElementMaterials(&refused), whole);
      else
      {
        EXPECT_EQ(refused.GetNodes()->size, 0u);
        EXPECT_EQ(refused.GetElements()->size, 0u);
        EXPECT_EQ(refused.GetRootNode(), nullptr);
        EXPECT_EQ(GRPMATERIALLIBRARY::GetInstance()->FindMaterial(front.material), nullptr);
        if (!front.texture.empty())
        {
          EXPECT_EQ(GRPMATERIALLIBRARY::GetInstance()->FindTexture(texture.Get()), nullptr);
        }
      }
      GRPOBJECT again;
      ASSERT_EQ(front.load(&again), &again);
      EXPECT_EQ(ElementMaterials(&again), whole);
    }
  }
  GRPMODEL::RegisterReader("fbx", nullptr);
  GRPFILE3D::RegisterReader("fbx", nullptr);
}

namespace
{
// Each node of the object: its name, its parent's, its child count and
// place, in the object's order.
std::vector<std::string> NodeTree(GRPOBJECT* object)
{
  std::vector<std::string> out;
  for (uint32_t i = 0; i < object->GetNodes()->size; i++)
  {
    GRPNODE* node = object->GetNodes()->data[i];
    GRPNODE* parent = node->GetAttachedTo();
    const GRPVECTOR& at = *node->GetPosition();
    out.push_back(node->GetName()->ConvertToStdString() + " under " +
                  (parent ? parent->GetName()->ConvertToStdString() : std::string("nothing")) + ", " +
                  std::to_string(node->GetChildCount()) + " children, at " + std::to_string(at.x) + " " +
                  std::to_string(at.y) + " " + std::to_string(at.z));
  }
  out.push_back(std::to_string(object->GetElements()->size) + " elements");
  return out;
}
} // namespace

// A file loaded into an object that holds the nodes of an earlier one (Q
// with its child P), the new file hanging P under a new mesh node R under
// Q, through each front end, each request refused in turn: a refused load
// leaves the held nodes as they were (parents, child counts, places), and
// the same load again with memory gives what a load never refused gives.
TEST(NothrowRefusal, RefusedLoadLeavesHeldNodesWhereTheyWere)
{
  IMPORTFOLDER folder;
  const uint8_t pixels[2 * 2 * 3] = {};
  for (const char* name : {"red.png", "blue.png"})
    ASSERT_TRUE(GRPIMAGESTB::WritePNGFile((folder.GetGraphics() + name).c_str(), 2, 2, 3, pixels));
  GRPMODEL::RegisterReader("fbx", GRPMODELFBX::Make);
  GRPFILE3D::RegisterReader("fbx", GRPFILE3DFBX::Make);
  GRPMODEL model;
  GRPFILE3D file3d;
  const GRPSTRING graphics(folder.GetGraphics().c_str());
  const struct
  {
    const char* front;
    std::function<GRPOBJECT*(GRPOBJECT*, const char16_t*)> load;
  } fronts[] = {
      {"GRPMODEL fbx",
       [&model](GRPOBJECT* object, const char16_t* file) {
         model.SetObject(object);
         return model.Load(file, 0);
       }},
      {"GRPFILE3D fbx",
       [&file3d](GRPOBJECT* object, const char16_t* file) {
         file3d.SetObject(object);
         return file3d.Load(file);
       }},
  };
  auto freshLibrary = [&] {
    GRPMATERIALLIBRARY::DelInstance();
    GRPMATERIALLIBRARY::GetInstance()->SetPath(graphics.Get());
  };
  const char16_t* const BASE = u"fbx-held-nodes-base.fbx";
  const char16_t* const OVER = u"fbx-held-nodes-over.fbx";
  const int kinds = REFUSAL::NEW | REFUSAL::C_HEAP;
  for (const auto& front : fronts)
  {
    SCOPED_TRACE(front.front);
    freshLibrary();
    std::vector<std::string> based, whole;
    uint64_t requests = 0;
    {
      GRPOBJECT object;
      ASSERT_EQ(front.load(&object, BASE), &object);
      based = NodeTree(&object);
      REFUSAL counting(0, kinds);
      ASSERT_EQ(front.load(&object, OVER), &object);
      requests = counting.Asked();
      REFUSALPAUSE pause;
      whole = NodeTree(&object);
    }
    ASSERT_NE(based, whole);
    for (uint64_t n = 1; n <= requests; n++)
    {
      SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests));
      LOGCAPTURE log;
      freshLibrary();
      GRPOBJECT object;
      ASSERT_EQ(front.load(&object, BASE), &object);
      GRPOBJECT* result = nullptr;
      {
        REFUSAL refusal(n, kinds);
        EXPECT_NO_THROW(result = front.load(&object, OVER));
      }
      EXPECT_EQ(NodeTree(&object), result ? whole : based);
      if (result)
        continue;
      ASSERT_EQ(front.load(&object, OVER), &object);
      EXPECT_EQ(NodeTree(&object), whole);
    }
  }
  GRPMODEL::RegisterReader("fbx", nullptr);
  GRPFILE3D::RegisterReader("fbx", nullptr);
}
