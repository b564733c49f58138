// The built-in entity programs drawn the way a part is drawn, through
// ENTITY::Draw (its node, material, skin and mesh), under the camera and
// light blocks the test writes; the pixels read back are compared with the
// textbook value worked out here from the scene and the pictures' texels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopragrid.h"
#include "entity/mopralight.h"
#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "entity/mopraskin.h"
#include "entity/mopratexturecache.h"
#include "graphics/mopraprogramlibrary.h"
#include "tests/entity/entityscene.h"
#include "tests/entity/scenewindow.h"
#include "tests/entity/texturefiles.h"

namespace
{
const double PI = 3.14159265358979323846;
const int F = MOPRA::MESH::VERTEX_FLOATS;

struct V3
{
  double x, y, z;
};
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Normalize(V3 a)
{
  double l = std::sqrt(Dot(a, a));
  return {a.x / l, a.y / l, a.z / l};
}

// The 3 x 3 inverse transpose of a column-major 4 x 4 matrix times v.
V3 NormalMatrixTimes(const float* m, V3 v)
{
  const double a[3][3] = {{m[0], m[4], m[8]}, {m[1], m[5], m[9]}, {m[2], m[6], m[10]}}; // a[row][column]
  double c[3][3];
  for (int r = 0; r < 3; r++)
    for (int k = 0; k < 3; k++)
      c[r][k] = a[(r + 1) % 3][(k + 1) % 3] * a[(r + 2) % 3][(k + 2) % 3] -
                a[(r + 1) % 3][(k + 2) % 3] * a[(r + 2) % 3][(k + 1) % 3];
  // The inverse transpose is the cofactor matrix over the determinant; the
  // determinant's sign is all that matters once the result is normalised.
  double det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
  const double in[3] = {v.x, v.y, v.z};
  double out[3];
  for (int r = 0; r < 3; r++)
    out[r] = (c[r][0] * in[0] + c[r][1] * in[1] + c[r][2] * in[2]) / det;
  return {out[0], out[1], out[2]};
}

// The tangent-space normal a texel of a normal map stands for.
V3 TexelNormal(const int texel[3])
{
  return {texel[0] / 255.0 * 2 - 1, texel[1] / 255.0 * 2 - 1, texel[2] / 255.0 * 2 - 1};
}

// The name of a one-colour picture whose texels are these bytes.
std::string Rgba(const int rgb[3])
{
  std::string text = "rgba(";
  for (int i = 0; i < 3; i++)
    text += std::to_string((rgb[i] + 0.5) / 255.0) + ",";
  return text + "1)";
}

class EntityPrograms : public ENTITYSCENE
{
protected:
  void SetUp() override
  {
    ENTITYSCENE::SetUp();
    files = new TEXTUREFILES();
    MOPRA::TEXTURECACHE::SetGraphicsRoot("resources/graphics");
    GRPGL::SetClearColor(0, 0, 0, 1);
    GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void TearDown() override
  {
    MOPRA::TEXTURECACHE::SetGraphicsRoot("");
    delete files;
    ENTITYSCENE::TearDown();
  }

  // The square -1..1 facing +z with u along x (tangent) and v along y
  // (binormal), every record on bone 0 with weight 1.
  static MOPRA::MESH* Square()
  {
    std::vector<float> v = SquareRecords();
    for (size_t r = 0; r < 4; r++)
    {
      float* record = &v[r * F];
      record[7] = 1;  // binormal +y
      record[9] = 1;  // tangent +x
      record[18] = 1; // weight of bone 0
    }
    MOPRA::MESH* mesh = new MOPRA::MESH();
    mesh->SetData(v.data(), (int64_t)v.size() * 4, SQUARE_INDICES, sizeof(SQUARE_INDICES));
    return mesh;
  }

  // The mean of the four pixels around the window's centre (0..255).
  static V3 Centre()
  {
    std::vector<uint8_t> p = GLTESTWINDOW::ReadPixels(GLTESTWINDOW::WIDTH / 2 - 1, GLTESTWINDOW::HEIGHT / 2 - 1, 2, 2);
    V3 mean = {0, 0, 0};
    for (int i = 0; i < 4; i++)
    {
      mean.x += p[(size_t)i * 4] / 4.0;
      mean.y += p[(size_t)i * 4 + 1] / 4.0;
      mean.z += p[(size_t)i * 4 + 2] / 4.0;
    }
    return mean;
  }

  static ::testing::AssertionResult Near(V3 got, V3 want, double tolerance)
  {
    if (std::fabs(got.x - want.x) <= tolerance && std::fabs(got.y - want.y) <= tolerance &&
        std::fabs(got.z - want.z) <= tolerance)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") for (" << want.x
                                         << ", " << want.y << ", " << want.z << ")";
  }

  TEXTUREFILES* files = nullptr;

public:
  static void WriteCameraBlock(const GRPMATRIX& projection, const GRPMATRIX& view, float x, float y, float z)
  {
    SetCamera(projection, view, x, y, z);
  }
};
} // namespace

namespace
{
// The camera made current, its "camera" block written as it writes it.
void UseCamera(MOPRA::CAMERA& camera)
{
  camera.SetViewport(GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  camera.Update();
  MOPRA::CAMERA::SetCurrent(&camera);
  const GRPVECTOR& eye = camera.GetPosition();
  EntityPrograms::WriteCameraBlock(camera.GetProjectionMatrix(), camera.GetViewMatrix(), eye.x, eye.y, eye.z);
}

// A camera at (0, 0, 2) looking down -z with a field of view of 90
// degrees: on the plane z = 0 it shows -2..2 as the default ortho does.
void LookAtTheSquarePlane(MOPRA::CAMERA& camera)
{
  camera.SetZoom(90);
  camera.SetPosition(0, 0, 2);
  camera.SetTarget(0, 0, 0);
  UseCamera(camera);
}

// A scene whose camera sits at (0, 0, 2) looking down -z with a field of
// view of 90 degrees, showing the part (its mesh, material and program) of
// the object on its node.
void ShowInScene(MOPRA::SCENE& scene, MOPRA::OBJECT& object, MOPRA::NODE& node, MOPRA::ENTITY& part,
                 MOPRA::MESH* mesh, MOPRA::MATERIAL* material, const char* program)
{
  scene.Init();
  MOPRA::CAMERA* camera = scene.GetCurrentCamera();
  camera->SetZoom(90);
  camera->SetPosition(0, 0, 2);
  camera->SetTarget(0, 0, 0);
  part.SetNode(&node);
  part.SetMesh(mesh);
  part.SetMaterial(material);
  part.SetProgram(MOPRA::PROGRAMLIBRARY::GetProgram(program));
  part.SetCullFace(0);
  object.AddEntity(&part);
  scene.Add(&object);
}

// The square with one bone, "Bone", a node of the object: the part of the
// object, its skin bound to the object as a model's skins are.
void SkinPart(MOPRA::OBJECT& object, MOPRA::NODE& bone, MOPRA::ENTITY& part)
{
  bone.SetName("Bone");
  bone.UpdateLocalMatrix();
  object.GetNodes()->Add(&bone);
  part.SetName("Skinned");
  object.AddEntity(&part);
  MOPRA::SKIN* skin = new MOPRA::SKIN();
  skin->SetName("Skinned");
  MOPRA::SKIN::BONE b;
  b.name = "Bone";
  skin->AddBone(b);
  skin->Bind(&object);
  part.AdoptSkin(skin);
}

// Writes a 16 x 8 picture, its left half one colour, its right half another.
void WriteHalves(const std::string& name, const int left[3], const int right[3])
{
  std::vector<uint8_t> pixels(16 * 8 * 4);
  for (int i = 0; i < 16 * 8; i++)
  {
    const int* c = (i % 16) < 8 ? left : right;
    for (int k = 0; k < 3; k++)
      pixels[(size_t)i * 4 + k] = (uint8_t)c[k];
    pixels[(size_t)i * 4 + 3] = 255;
  }
  GRPIMAGESTB::WritePNGFile(("resources/graphics/" + name).c_str(), 16, 8, 4, pixels.data());
}
} // namespace

// "skin": the bone turns the square about y; a directional light from one
// side, then the other. Lambert with the bone's turned normal: the lit side
// changes with the light.
TEST_F(EntityPrograms, SkinnedPartIsLitByTheNormalItsBoneTurns)
{
  const struct
  {
    float angle; // the bone's turn about y, degrees
    V3 toLight;  // the directional light shines from there
  } rows[] = {
    {40, {1, 0, 0.3}}, {40, {-1, 0, 0.3}}, {-40, {1, 0, 0.3}}, {-40, {-1, 0, 0.3}}, {0, {0, 0, 1}},
  };
  const double ambient = 0.1, diffuse = 0.8;
  const V3 colour = {0.9, 0.6, 0.3};
  MOPRA::MESH* square = Square();
  int index = 0;
  for (const auto& row : rows)
  {
    GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ClearLights();
    const V3 l = Normalize(row.toLight);
    SetDirectionalLight((float)-l.x, (float)-l.y, (float)-l.z, (float)ambient, (float)diffuse, 1.0f);
    PutTexture(14, 0); // no specular
    PutTexture(0, 0);  // no picture: the part's colour is the surface
    MOPRA::OBJECT object;
    MOPRA::NODE bone, node;
    bone.SetRotation(0, row.angle, 0);
    MOPRA::ENTITY part;
    part.SetNode(&node);
    part.SetMesh(square);
    part.SetProgram(MOPRA::PROGRAMLIBRARY::GetProgram("skin"));
    part.SetColor(MOPRA::COLOR((float)colour.x, (float)colour.y, (float)colour.z, 1));
    part.SetCullFace(0);
    SkinPart(object, bone, part);
    object.Update();
    object.Draw();
    Save("entity_skin_" + std::to_string(index++));
    const double a = row.angle * PI / 180;
    const V3 n = {std::sin(a), 0, std::cos(a)};
    const double lit = ambient + diffuse * std::fmax(Dot(n, l), 0.0);
    EXPECT_TRUE(Near(Centre(), {255 * lit * colour.x, 255 * lit * colour.y, 255 * lit * colour.z}, 2.5))
        << "bone " << row.angle << ", light x " << row.toLight.x;
  }
  delete square;
}

// "normalmapping": the map's normal is a normal of the model, so the shaded
// normal is the inverse transpose of the model matrix times the model-space
// bumped normal T n.x + B n.y + N n.z; under rotations alone and under
// non-uniform scale. A point light with constant decay 1, no specular.
TEST_F(EntityPrograms, BumpedNormalFollowsTheInverseTransposeOfTheModel)
{
  const struct
  {
    V3 rotation; // degrees about x, y, z
    V3 scale;
    int texel[3]; // the normal map's one texel
    V3 light;     // world position
  } rows[] = {
    {{0, 0, 0}, {1, 1, 1}, {218, 128, 218}, {2, 0, 1}},
    {{0, 30, 0}, {1, 1, 1}, {218, 128, 218}, {2, 0, 1}},
    {{0, 0, 40}, {1, 1, 1}, {128, 218, 218}, {0, 2, 1}},
    {{0, 0, 40}, {1, 2.5, 1}, {128, 218, 218}, {0, 2, 1}},
    {{0, 30, 0}, {3, 1, 1}, {218, 128, 218}, {0, 0, 4}},
    {{20, 0, 40}, {1, 2.5, 0.5}, {180, 180, 218}, {1, 1, 3}},
  };
  const double diffuse = 0.9;
  MOPRA::MESH* square = Square();
  int index = 0;
  for (const auto& row : rows)
  {
    GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ClearLights();
    GRPGL::BindUniformBuffer(lightBuffer);
    GRPGL::SetUniformBufferVec4(64, (float)row.light.x, (float)row.light.y, (float)row.light.z, 1); // point light 0
    GRPGL::SetUniformBufferVec4(80, 1, 0, 0, 0);                                                   // decay
    GRPGL::SetUniformBufferVec4(112, (float)diffuse, (float)diffuse, (float)diffuse, 1);
    MOPRA::MATERIAL::DESCRIPTION description{"bumped" + std::to_string(index),
                                             {{MOPRA::MATERIAL_SLOT_ALBEDO, "rgba(1,1,1,1)"},
                                              {MOPRA::MATERIAL_SLOT_NORMAL, Rgba(row.texel)},
                                              {MOPRA::MATERIAL_SLOT_SPECULAR, "rgba(0,0,0,1)"}}};
    MOPRA::NODE node;
    node.SetRotation((float)row.rotation.x, (float)row.rotation.y, (float)row.rotation.z);
    node.SetScaleXYZ((float)row.scale.x, (float)row.scale.y, (float)row.scale.z);
    MOPRA::ENTITY part;
    part.SetNode(&node);
    part.SetMesh(square);
    part.SetMaterial(MOPRA::TEXTURECACHE::GetInstance()->CreateMaterial(description));
    part.SetProgram(MOPRA::PROGRAMLIBRARY::GetProgram("normalmapping"));
    part.SetCullFace(0);
    part.Update();
    ASSERT_TRUE(part.Draw());
    Save("entity_normalmapping_" + std::to_string(index++));
    // The square's centre stays at the origin.
    const V3 n = Normalize(NormalMatrixTimes(node.GetWorldMatrix().m, TexelNormal(row.texel)));
    const double lambert = diffuse * std::fmax(Dot(n, Normalize(row.light)), 0.0);
    EXPECT_TRUE(Near(Centre(), {255 * lambert, 255 * lambert, 255 * lambert}, 2.5)) << "row " << index - 1;
  }
  delete square;
}

// "normalmapping" in a scene: a point light (decay 1, no ambient) where the
// mirrored light meets the eye's ray at the square's centre at R.V = 0.8, a
// black picture and a white specular map. The highlight is Phong's
// (R.V)^shininess with the material's own exponent; a material made in code
// has 32.
TEST_F(EntityPrograms, HighlightTakesTheMaterialsShininess)
{
  const float rows[] = {1, 8, 32, -1}; // -1: the material as made
  const int flat[3] = {128, 128, 255};
  MOPRA::MESH* square = Square();
  int index = 0;
  for (float shininess : rows)
  {
    SCENEWINDOW::Prepare();
    MOPRA::SCENE scene;
    MOPRA::OBJECT object;
    MOPRA::NODE node;
    MOPRA::ENTITY part;
    // The light's direction from the centre: 0.6 along x, 0.8 along z.
    const V3 l = {0.6, 0, 0.8};
    MOPRA::LIGHT* light = new MOPRA::LIGHT(MOPRA::LIGHT::POINT);
    light->GetNode()->SetPosition((float)(3 * l.x), (float)(3 * l.y), (float)(3 * l.z));
    light->SetAttenuation(1, 0, 0);
    light->SetAmbient(0, 0, 0, 1);
    scene.AddLight(light);
    MOPRA::MATERIAL::DESCRIPTION description{"shiny" + std::to_string(index),
                                             {{MOPRA::MATERIAL_SLOT_ALBEDO, "rgba(0,0,0,1)"},
                                              {MOPRA::MATERIAL_SLOT_NORMAL, Rgba(flat)},
                                              {MOPRA::MATERIAL_SLOT_SPECULAR, "rgba(1,1,1,1)"}}};
    MOPRA::MATERIAL* material = MOPRA::TEXTURECACHE::GetInstance()->CreateMaterial(description);
    if (shininess >= 0)
      material->shininess = shininess;
    ShowInScene(scene, object, node, part, square, material, "normalmapping");
    scene.Update();
    Save("entity_shininess_" + std::to_string(index++));
    // The map's 8-bit normal, with the tangent along x and the binormal along y.
    const V3 n = Normalize(TexelNormal(flat));
    const double nl = Dot(n, l);
    const V3 r = {2 * nl * n.x - l.x, 2 * nl * n.y - l.y, 2 * nl * n.z - l.z};
    const double highlight = std::pow(std::fmax(r.z, 0.0), shininess >= 0 ? shininess : 32.0);
    EXPECT_TRUE(Near(Centre(), {255 * highlight, 255 * highlight, 255 * highlight}, 2.5)) << "shininess " << shininess;
  }
  delete square;
}

// "texturelm" in a scene: a white picture under a 2 x 1 light map (64,
// then 255) whose coordinates run 0..1 across the square, a black vertex
// colour. Each half of the square shows its own texel of the map.
TEST_F(EntityPrograms, LightMapFollowsItsOwnCoordinates)
{
  SCENEWINDOW::Prepare();
  const uint8_t map[8] = {64, 64, 64, 255, 255, 255, 255, 255};
  GRPIMAGESTB::WritePNGFile("resources/graphics/lightmap.png", 2, 1, 4, map);
  std::vector<float> v = SquareRecords();
  for (size_t r = 0; r < 4; r++)
  {
    float* record = &v[r * F];
    record[25] = 1;          // colour (0, 0, 0, 1)
    record[26] = record[12]; // light-map coordinates: u along x, v along y
    record[27] = record[13];
  }
  MOPRA::MESH square;
  ASSERT_TRUE(square.SetData(v.data(), (int64_t)v.size() * 4, SQUARE_INDICES, sizeof(SQUARE_INDICES)));
  MOPRA::MATERIAL::DESCRIPTION description{
    "lightmapped", {{MOPRA::MATERIAL_SLOT_ALBEDO, "rgba(1,1,1,1)"}, {MOPRA::MATERIAL_SLOT_LIGHTMAP, "lightmap.png"}}};
  MOPRA::SCENE scene;
  MOPRA::OBJECT object;
  MOPRA::NODE node;
  MOPRA::ENTITY part;
  ShowInScene(scene, object, node, part, &square,
              MOPRA::TEXTURECACHE::GetInstance()->CreateMaterial(description), "texturelm");
  scene.Update();
  Save("entity_lightmap");
  // The square spans the middle half of the window; its quarters (x -0.5
  // and 0.5) lie at the texels' centres.
  const int y = GLTESTWINDOW::HEIGHT / 2;
  EXPECT_TRUE(PixelIs(3 * GLTESTWINDOW::WIDTH / 8, y, 64 / 255.0f, 64 / 255.0f, 64 / 255.0f));
  EXPECT_TRUE(PixelIs(5 * GLTESTWINDOW::WIDTH / 8, y, 1, 1, 1));
  square.ReleaseGLObjects();
}

// "multimaterial" and "skin_mm": eight quads in a row, quad i of material
// id i. Every element's picture has two halves; the odd elements are
// two-cell sprite sheets shown at cell 1 (the right half: their texture
// matrix moves u by half a picture), the even ones plain pictures. At a
// quarter of each quad's width an even element shows its left half, an odd
// one its right half.
TEST_F(EntityPrograms, MaterialArraysGiveEachElementItsOwnTextureMatrix)
{
  const int ELEMENTS = 8;
  int left[ELEMENTS][3], right[ELEMENTS][3];
  for (int i = 0; i < ELEMENTS; i++)
  {
    left[i][0] = 30 * i;
    left[i][1] = 200;
    left[i][2] = 60;
    right[i][0] = 60;
    right[i][1] = 30 * i;
    right[i][2] = 220;
  }
  std::vector<float> v;
  std::vector<uint32_t> indices;
  for (int i = 0; i < ELEMENTS; i++)
  {
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners)
    {
      std::vector<float> r(F, 0.0f);
      r[0] = -2.0f + 0.5f * ((float)i + c[0]);
      r[1] = c[1] - 0.5f;
      r[5] = 1;
      r[12] = c[0];
      r[13] = c[1];
      r[18] = 1;          // bone 0
      r[28] = (float)i;   // material id
      v.insert(v.end(), r.begin(), r.end());
    }
    for (uint32_t k : SQUARE_INDICES)
      indices.push_back(4 * (uint32_t)i + k);
  }
  MOPRA::MESH mesh;
  ASSERT_TRUE(mesh.SetData(v.data(), (int64_t)v.size() * 4, indices.data(), (int64_t)indices.size() * 4));
  std::vector<MOPRA::MATERIAL*> materials;
  for (int i = 0; i < ELEMENTS; i++)
  {
    const std::string file = "halves" + std::to_string(i) + ".png";
    WriteHalves(file, left[i], right[i]);
    const std::string picture = i % 2 ? "sprite(" + file + ",2,1)" : file;
    materials.push_back(MOPRA::TEXTURECACHE::GetInstance()->CreateMaterial(
        {"element" + std::to_string(i), {{MOPRA::MATERIAL_SLOT_ALBEDO, picture}}}));
  }
  MOPRA::CAMERA camera;
  LookAtTheSquarePlane(camera);
  GRPGL::SetDepthTest(false);
  for (const char* name : {"multimaterial", "skin_mm"})
  {
    GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    MOPRA::OBJECT object;
    MOPRA::NODE node, bone;
    MOPRA::ENTITY part;
    part.SetNode(&node);
    part.SetMesh(&mesh);
    part.SetMaterial(materials[0]);
    for (MOPRA::MATERIAL* m : materials)
      part.GetMaterials()->Add(m);
    part.SetFrameStep(0);
    part.SetFrameTime(1); // cell 1 of the sheets
    part.SetCullFace(0);
    if (std::string(name) == "skin_mm")
      SkinPart(object, bone, part);
    else
      object.AddEntity(&part);
    object.SetProgram(MOPRA::PROGRAMLIBRARY::GetProgram(name));
    object.Update();
    object.Draw();
    Save(std::string("entity_elements_") + name);
    for (int i = 0; i < ELEMENTS; i++)
    {
      const int* c = i % 2 ? right[i] : left[i];
      EXPECT_TRUE(PixelIs(32 * i + 8, 128, c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f)) << name << " element " << i;
    }
  }
  mesh.ReleaseGLObjects();
}

// "infiniteplane" (a one-colour picture faded by exp(-2 d / far)) and
// "grid" (faded by 0.5 - d / far, cut below 0.1: nothing past 0.4 far), d
// the ground point's distance in front of the eye and far the camera's own,
// drawn through MOPRA::GRID under a camera above the ground looking ahead
// and down.
TEST_F(EntityPrograms, GroundPlaneFadesWithTheCamerasDepth)
{
  const int texel[3] = {200, 100, 50};
  const struct
  {
    float far;
    float height;
  } cameras[] = {{100, 1}, {20, 1}, {100, 3}};
  int index = 0;
  for (const auto& c : cameras)
  {
    MOPRA::CAMERA camera;
    camera.SetViewport(GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
    camera.SetZoom(60);
    camera.SetNear(0.1f);
    camera.SetFar(c.far);
    camera.SetPosition(0, c.height, 0);
    camera.SetTarget(0, 0, -8);
    UseCamera(camera);
    GRPMATRIX all = camera.GetProjectionMatrix() * camera.GetViewMatrix();
    all.Inverse();
    const GRPMATRIX& view = camera.GetViewMatrix();
    // The ground point under pixel (x, y) and its distance in front of the
    // eye; false where the pixel's ray misses the ground.
    auto ground = [&](int x, int y, double& depth) {
      double ndc[2] = {(x + 0.5) / GLTESTWINDOW::WIDTH * 2 - 1, (y + 0.5) / GLTESTWINDOW::HEIGHT * 2 - 1};
      double p[2][3];
      for (int k = 0; k < 2; k++)
      {
        const double in[4] = {ndc[0], ndc[1], k ? 1.0 : -1.0, 1.0};
        double out[4];
        for (int r = 0; r < 4; r++)
          out[r] = all.m[r] * in[0] + all.m[4 + r] * in[1] + all.m[8 + r] * in[2] + all.m[12 + r] * in[3];
        for (int r = 0; r < 3; r++)
          p[k][r] = out[r] / out[3];
      }
      double t = -p[0][1] / (p[1][1] - p[0][1]);
      if (!(t >= 0))
        return false;
      double g[3];
      for (int r = 0; r < 3; r++)
        g[r] = p[0][r] + t * (p[1][r] - p[0][r]);
      // Minus the view-space z.
      depth = -(view.m[2] * g[0] + view.m[6] * g[1] + view.m[10] * g[2] + view.m[14]);
      return true;
    };

    MOPRA::GRID plane;
    plane.SetTexture(Rgba(texel));
    plane.SetVisible(true);
    GRPGL::SetDepthTest(false);
    GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    plane.Draw();
    Save("entity_infiniteplane_" + std::to_string(index));
    int checked = 0;
    for (int y = 0; y < GLTESTWINDOW::HEIGHT; y += 17)
    {
      double d = 0;
      if (!ground(128, y, d))
        continue;
      const double fade = std::exp(-2 * d / c.far);
      if (fade < 0.12 && fade > 0.08)
        continue; // at the cut
      checked++;
      if (fade < 0.1)
        EXPECT_TRUE(IsDark(128, y)) << "far " << c.far << " row " << y << " depth " << d;
      else
        EXPECT_TRUE(PixelIs(128, y, (float)(texel[0] / 255.0 * fade), (float)(texel[1] / 255.0 * fade),
                            (float)(texel[2] / 255.0 * fade), 2))
            << "far " << c.far << " row " << y << " depth " << d;
    }
    EXPECT_GT(checked, 3);

    // The grid: nothing past 0.4 far, lines nearer.
    MOPRA::GRID grid;
    grid.SetSize(1);
    grid.Create();
    grid.SetVisible(true);
    GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    grid.Draw();
    Save("entity_grid_" + std::to_string(index++));
    std::vector<uint8_t> frame = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
    int litFar = 0, litNear = 0;
    for (int y = 0; y < GLTESTWINDOW::HEIGHT; y++)
    {
      double d = 0;
      if (!ground(128, y, d))
        continue;
      for (int x = 0; x < GLTESTWINDOW::WIDTH; x++)
      {
        const uint8_t* p = &frame[((size_t)y * GLTESTWINDOW::WIDTH + x) * 4];
        const bool lit = p[0] + p[1] + p[2] > 0;
        if (d > 0.42 * c.far)
          litFar += lit;
        else if (d < 0.38 * c.far)
          litNear += lit;
      }
    }
    EXPECT_EQ(litFar, 0) << "far " << c.far;
    EXPECT_GT(litNear, 0) << "far " << c.far;
  }
}
