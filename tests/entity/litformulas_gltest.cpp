#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "entity/mopramesh.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/mopraprogram.h"
#include "tests/entity/entityscene.h"

// Lit and mirroring programs, classic and entity, against the textbook: a
// square turned to a known angle at the origin, seen from (0, 0, 2) with the
// view rolled about its axis (so view and world space differ), lit by a
// known light or mirroring a cube map whose six faces have six colours. The
// pixel at the window's centre is compared with Lambert, Phong, Blinn-Phong
// or the face that reflect(I, N) names, worked out here.

namespace
{
struct V3
{
  float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(float s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Normalize(V3 a) { return (1.0f / std::sqrt(Dot(a, a))) * a; }
V3 Reflect(V3 i, V3 n) { return i - 2.0f * Dot(n, i) * n; }

const float PI = 3.14159265358979f;
const float IDENTITY_FLOATS[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const V3 EYE = {0, 0, 2};
const float ROLL = 30; // degrees about the view axis

// Cube faces +x, -x, +y, -y, +z, -z.
const V3 FACES[6] = {{1, 0, 0}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {0, 0, 1}, {1, 1, 0}};

// Classic material: diffuse, specular, emissive, (shininess, diffuse factor, -, -).
const float DIFFUSE[3] = {0.6f, 0.4f, 0.2f};
const float SPECULAR = 0.3f, SHININESS = 8, INTENSITY = 0.5f;

struct SCENE
{
  char axis;    // the square turns about 'x' or 'y'
  float angle;  // degrees
  V3 light;     // world position; directional lights shine from there to the origin
  float colour; // grey level of the light's diffuse and specular colours
  bool skinned; // bone 1 turns the square, not the model matrix
};

// The square's normal: (0, 0, 1) turned right-handed about the axis.
V3 Normal(const SCENE& s)
{
  float a = s.angle * PI / 180.0f;
  return s.axis == 'x' ? V3{0, -std::sin(a), std::cos(a)} : V3{std::sin(a), 0, std::cos(a)};
}

V3 ToLight(const SCENE& s) { return Normalize(s.light); }
V3 ToEye() { return Normalize(EYE); }

// Lambert with a white surface.
V3 Lambert(const SCENE& s)
{
  float d = s.colour * std::fmax(Dot(ToLight(s), Normal(s)), 0.0f);
  return {d, d, d};
}

// Diffuse colour times Lambert plus a Phong highlight; no light colour.
V3 DiffuseAndHighlight(const SCENE& s)
{
  V3 n = Normal(s), l = ToLight(s);
  float lambert = std::fmax(Dot(l, n), 0.0f);
  float highlight = std::pow(std::fmax(Dot(Reflect(-1.0f * l, n), ToEye()), 0.0f), SHININESS);
  return lambert * V3{DIFFUSE[0], DIFFUSE[1], DIFFUSE[2]} + V3{highlight, highlight, highlight};
}

// Blinn-Phong under attenuation INTENSITY: light x attenuation x Lambert x
// diffuse (white texture) plus specular x (N.H)^shininess without it.
V3 BlinnPhong(const SCENE& s)
{
  V3 n = Normal(s), l = ToLight(s);
  float lambert = s.colour * INTENSITY * std::fmax(Dot(l, n), 0.0f);
  float specular = SPECULAR * s.colour * std::pow(std::fmax(Dot(n, Normalize(l + ToEye())), 0.0f), SHININESS);
  return lambert * V3{DIFFUSE[0], DIFFUSE[1], DIFFUSE[2]} + V3{specular, specular, specular};
}

// The cube face hit by the eye's ray mirrored at the square.
V3 Mirror(const SCENE& s)
{
  V3 r = Reflect(V3{0, 0, 0} - EYE, Normal(s));
  float m[3] = {r.x, r.y, r.z};
  int axis = 0;
  for (int i = 1; i < 3; i++)
    if (std::fabs(m[i]) > std::fabs(m[axis]))
      axis = i;
  return FACES[2 * axis + (m[axis] < 0 ? 1 : 0)];
}

V3 HalfMirror(const SCENE& s) { return 0.5f * Mirror(s); }

// The four pixels around the window's centre lie symmetrically about the
// origin: their mean is the colour there, within 2/255.
::testing::AssertionResult CentreIs(V3 expected)
{
  std::vector<uint8_t> pixels = GLTESTWINDOW::ReadPixels(GLTESTWINDOW::WIDTH / 2 - 1, GLTESTWINDOW::HEIGHT / 2 - 1, 2, 2);
  const float want[3] = {expected.x * 255.0f, expected.y * 255.0f, expected.z * 255.0f};
  float mean[3] = {0, 0, 0};
  for (int p = 0; p < 4; p++)
    for (int i = 0; i < 3; i++)
      mean[i] += pixels[(size_t)p * 4 + i] / 4.0f;
  for (int i = 0; i < 3; i++)
    if (std::fabs(mean[i] - std::fmin(want[i], 255.0f)) > 2.0f)
      return ::testing::AssertionFailure() << "centre (" << mean[0] << ", " << mean[1] << ", " << mean[2]
                                           << "), expected (" << want[0] << ", " << want[1] << ", " << want[2] << ")";
  return ::testing::AssertionSuccess();
}

GRPMATRIX Turn(const SCENE& s)
{
  GRPMATRIX turn;
  if (s.axis == 'x')
    turn.BuildRotationMatrixX(s.angle);
  else
    turn.BuildRotationMatrixY(s.angle);
  return turn;
}

GRPMATRIX View()
{
  GRPMATRIX roll, back;
  roll.BuildRotationMatrixZ(ROLL);
  back.BuildTranslationMatrix(-EYE.x, -EYE.y, -EYE.z);
  return roll * back;
}

GRPMATRIX Projection()
{
  GRPMATRIX projection;
  projection.BuildOrthoMatrix(-2, 2, -2, 2, -10, 10);
  return projection;
}

// Bone 0 stays, bone 1 holds the turn.
std::vector<float> Bones(const GRPMATRIX& turn)
{
  std::vector<float> bones(IDENTITY_FLOATS, IDENTITY_FLOATS + 16);
  bones.insert(bones.end(), turn.m, turn.m + 16);
  return bones;
}
} // namespace

class LitFormulas : public ENTITYSCENE
{
protected:
  // The classic library is this suite's alone.
  static void TearDownTestSuite() { GRPSHADERLIBRARY::DeleteInstance(); }
  void SetUp() override
  {
    ENTITYSCENE::SetUp();
    GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms();
    // Every record names bone 1 with weight 1 first, then bone 0 with weight 0.
    std::vector<float> v = SquareRecords();
    for (size_t r = 0; r < 4; r++)
      v[r * MOPRA::MESH::VERTEX_FLOATS + 14] = v[r * MOPRA::MESH::VERTEX_FLOATS + 18] = 1;
    square = new MOPRA::MESH();
    square->SetData(v.data(), (int64_t)v.size() * 4, SQUARE_INDICES, sizeof(SQUARE_INDICES));
    PutSixColourCube(11); // "pbr" prefilter
    PutSixColourCube(10); // "pbr" irradiance
    PutSixColourCube(6);  // classic textureChannel10
    PutSixColourCube(0);  // classic CubeMap
    const float flat[3] = {0.5f, 0.5f, 1.0f};
    GRPGL::BindTexture(1, GL_TEXTURE_2D, GRPGL::CreateTextureRGB16F(1, 1, flat)); // normal map
    const uint8_t brdf[4] = {255, 0, 0, 255};
    GRPGL::BindTexture(12, GL_TEXTURE_2D, GRPGL::CreateTexture(GL_TEXTURE_2D, 1, 1, 32, brdf));
    PutTexture(14, 0);  // entity specular
    PutTexture(5, 0);   // emissive
    PutTexture(3, 0);   // roughness; classic textureChannel4 (factor 1)
    PutTexture(2, 255); // metallic: the ambient term is the prefiltered colour
    PutTexture(6, 255); // opacity
    PutTexture(7, 255); // ambient occlusion
    PutTexture(0, 255); // diffuse, albedo, classic s_texture
  }
  void TearDown() override
  {
    delete square;
    ENTITYSCENE::TearDown();
  }

  static void PutSixColourCube(uint32_t unit)
  {
    uint32_t cube = GRPGL::GenTexture();
    GRPGL::BindTexture(unit, GL_TEXTURE_CUBE_MAP, cube);
    for (int face = 0; face < 6; face++)
    {
      const uint8_t texel[4] = {(uint8_t)(255 * FACES[face].x), (uint8_t)(255 * FACES[face].y),
                                (uint8_t)(255 * FACES[face].z), 255};
      GRPGL::UploadTexture(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 1, 1, 32, texel);
    }
    // Nearest texels: each face one colour up to its edges.
    GRPGL::SetTexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GRPGL::SetTexParameter(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }

  void DrawClassic(const char* name, const SCENE& s)
  {
    std::u16string wide(name, name + std::string(name).size());
    GRPSHADERPROGRAM* program = GRPSHADERLIBRARY::GetProgram(wide.c_str());
    ASSERT_NE(program, nullptr) << name;
    GRPSHADERPROGRAM::Use(program);
    const GRPSHADERLOCATIONS& l = program->GetLocations();
    GRPMATRIX model = s.skinned ? GRPMATRIX(1) : Turn(s);
    GRPMATRIX view = View(), inverse = View();
    inverse.Inverse();
    GRPMATRIX modelview = view * model;
    GRPMATRIX all = Projection() * modelview;
    program->SetUniformMatrixAt(l.modelMat, model.m);
    program->SetUniformMatrixAt(l.modelviewMat, modelview.m);
    program->SetUniformMatrixAt(l.modelviewprojectionMat, all.m);
    program->SetUniformMatrixAt(l.invViewMat, inverse.m);
    program->SetUniformMatricesAt(l.boneMatrices, 2, Bones(Turn(s)).data());
    program->SetUniformMatricesAt(l.bonePoseMatrices, 2, Bones(GRPMATRIX(1)).data());
    program->SetUniformMatrixAt(l.boneRootMatrix, IDENTITY_FLOATS);
    const float material[16] = {DIFFUSE[0], DIFFUSE[1], DIFFUSE[2], 1, SPECULAR, SPECULAR, SPECULAR, 0,
                                0,          0,          0,          0, SHININESS, 1,       0,        0};
    program->SetUniformMatrixAt(l.materialDataMat, material);
    GRPVECTOR light = view.TransformPoint(GRPVECTOR(s.light.x, s.light.y, s.light.z));
    const float data[16] = {light.x, light.y, light.z, 1, 1, 0, 0, INTENSITY, 0, 0, 0, 0, 0, 0, 0, 0};
    const float c = s.colour;
    const float colours[16] = {0, 0, 0, 0, c, c, c, 1, c, c, c, 1, 0, 0, 0, 0};
    program->SetUniformMatricesAt(l.lightDataMatrix, 1, data);
    program->SetUniformMatricesAt(l.lightColorMatrix, 1, colours);
    square->Draw();
  }

  void DrawEntity(const char* name, const SCENE& s)
  {
    SetCamera(Projection(), View(), EYE.x, EYE.y, EYE.z);
    GRPGL::BindUniformBuffer(lightBuffer);
    const float c = s.colour;
    if (std::string(name) == "normalmapping")
    {
      GRPGL::SetUniformBufferVec4(64, s.light.x, s.light.y, s.light.z, 1); // point light 0
      GRPGL::SetUniformBufferVec4(80, 1, 0, 0, 0);
      GRPGL::SetUniformBufferVec4(112, c, c, c, 1);
      GRPGL::SetUniformBufferVec4(128, c, c, c, 1);
    }
    else
    {
      GRPGL::SetUniformBufferVec4(0, -s.light.x, -s.light.y, -s.light.z, 0); // directional
      GRPGL::SetUniformBufferVec4(32, c, c, c, 1);
      GRPGL::SetUniformBufferVec4(48, c, c, c, 1);
    }
    MOPRA::PROGRAM* program = MOPRA::PROGRAMLIBRARY::GetProgram(name);
    program->Use();
    MOPRA::PROGRAM::SetMatrixAt(program->GetLocation(MOPRA::PROGRAM::LOCATION_MODEL),
                                s.skinned ? IDENTITY_FLOATS : Turn(s).m);
    MOPRA::PROGRAM::SetMatrixAt(program->GetLocation(MOPRA::PROGRAM::LOCATION_TRANSPOSEINVERSEMODEL), IDENTITY_FLOATS);
    MOPRA::PROGRAM::SetMatrixArrayAt(program->GetUniformLocation("boneMatrices"), 2, Bones(Turn(s)).data());
    MOPRA::PROGRAM::SetFloatAt(program->GetMaterial().locations[MOPRA::MATERIALUNIFORMS::SHININESS], SHININESS);
    MOPRA::PROGRAM::SetVector4At(program->GetMaterial().locations[MOPRA::MATERIALUNIFORMS::COLOR], 0, 0, 0, 1);
    square->Draw();
  }

  MOPRA::MESH* square = nullptr;
};

TEST_F(LitFormulas, CentrePixelsFollowTheTextbook)
{
  const struct
  {
    const char* name;
    bool classic;
    SCENE scene;
    V3 (*reference)(const SCENE&);
  } cases[] = {
    // Classic, lights in view space.
    {"DOTDiffPerFragment", true, {'y', 0, {1, 0, 1}, 1, false}, DiffuseAndHighlight},
    {"SkinningDiffuse", true, {'y', 40, {1, 0.5f, 1}, 1, true}, DiffuseAndHighlight},
    {"DOT3PerFragment", true, {'x', 30, {1, 1, 1.5f}, 1, false}, BlinnPhong},
    {"MorphDot3", true, {'y', -30, {-1, 0.5f, 2}, 1, false}, BlinnPhong},
    {"CubeMap", true, {'x', 30, {0, 0, 1}, 0, false}, Mirror},
    {"ReflectiveDiffuse", true, {'y', 35, {0, 0, 1}, 0, false}, HalfMirror},
    {"ReflectiveTexture", true, {'y', -50, {0, 0, 1}, 0, false}, Mirror},
    // Entity, world space.
    {"skin", false, {'y', 60, {0, 0, 1}, 1, true}, Lambert},
    {"normalmapping", false, {'y', 60, {2, 0, 0}, 1, false}, Lambert},
    {"pbr", false, {'x', -30, {0, 0, 1}, 1, false}, Mirror},
  };
  for (const auto& c : cases)
  {
    GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ClearLights();
    if (c.classic)
      DrawClassic(c.name, c.scene);
    else
      DrawEntity(c.name, c.scene);
    Save(std::string("formula_") + c.name);
    V3 expected = c.reference(c.scene);
    EXPECT_TRUE(CentreIs(expected)) << c.name;
  }
}
