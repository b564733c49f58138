#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "entity/mopramaterial.h"
#include "entity/mopramesh.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/mopraprogram.h"
#include "tests/entity/entityscene.h"

// Lit and mirroring programs, classic and entity, against the textbook: a
// square turned to a known angle at the origin (and scaled, for normals
// under non-uniform scale), seen from (0, 0, 2) with the view rolled about
// its axis (so view and world space differ), lit by a known light or
// mirroring a cube map whose six faces have six colours, its surface bent by
// a 1 x 1 normal map. The pixel at the window's centre is compared with
// Lambert, Phong, Gouraud, Blinn-Phong or the face that reflect(I, N) names,
// worked out here in double precision.

namespace
{
struct V3
{
  double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Normalize(V3 a) { return (1.0 / std::sqrt(Dot(a, a))) * a; }
V3 Reflect(V3 i, V3 n) { return i - 2.0 * Dot(n, i) * n; }

const double PI = 3.14159265358979323846;
const float IDENTITY_FLOATS[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const V3 EYE = {0, 0, 2};
const V3 ORIGIN = {0, 0, 0};
const float ROLL = 30; // degrees about the view axis

// Cube faces +x, -x, +y, -y, +z, -z.
const V3 FACES[6] = {{1, 0, 0}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {0, 0, 1}, {1, 1, 0}};

// Classic material: diffuse, specular, emissive, (shininess, diffuse factor, -, bump factor).
const double DIFFUSE[3] = {0.6, 0.4, 0.2};
const double SPECULAR = 0.3, SHININESS = 8, INTENSITY = 0.5;
// DOT3Int mixes a white picture with a black one half and half.
const double MIXED = 0.5;

const V3 UNSCALED = {1, 1, 1};
const V3 FLAT = {0, 0, 1};
// A normal map tilted 45 degrees towards +u.
const V3 TILTED = {0.70710678118654752, 0, 0.70710678118654752};

struct SCENE
{
  char axis;    // the square turns about 'x' or 'y'
  float angle;  // degrees
  V3 light;     // world position; directional lights shine from there to the origin
  float colour; // grey level of the light's diffuse and specular colours
  bool skinned; // bone 1 turns the square, not the model matrix
  V3 scale = UNSCALED;    // after the turn: model = S(scale) x turn
  V3 bump = FLAT;         // the normal map's tangent-space normal (u along x, v along y)
  float bumpFactor = 1;   // classic: scales the map's tilt
  float roll = ROLL;      // the view's roll, degrees
};

// v turned right-handed about the scene's axis.
V3 Turn(const SCENE& s, V3 v)
{
  double a = s.angle * PI / 180.0, c = std::cos(a), n = std::sin(a);
  if (s.axis == 'x')
    return {v.x, c * v.y - n * v.z, n * v.y + c * v.z};
  return {c * v.x + n * v.z, v.y, -n * v.x + c * v.z};
}

V3 Place(const SCENE& s, V3 v)
{
  V3 t = Turn(s, v);
  return {s.scale.x * t.x, s.scale.y * t.y, s.scale.z * t.z};
}

// The shaded normal: the map's normal with its tilt scaled by the bump
// factor, in the turned tangent frame, through the inverse transpose of
// S x R, which is S^-1 x R.
V3 Normal(const SCENE& s)
{
  V3 b = Normalize(s.bump);
  V3 n = Turn(s, {b.x * s.bumpFactor, b.y * s.bumpFactor, b.z});
  return Normalize({n.x / s.scale.x, n.y / s.scale.y, n.z / s.scale.z});
}

V3 ToLight(const SCENE& s, V3 p) { return Normalize(s.light - p); }
V3 ToEye(V3 p) { return Normalize(EYE - p); }

// Lambert with a white surface.
V3 Lambert(const SCENE& s)
{
  double d = s.colour * std::fmax(Dot(ToLight(s, ORIGIN), Normal(s)), 0.0);
  return {d, d, d};
}

double Highlight(const SCENE& s, V3 p)
{
  V3 l = ToLight(s, p);
  return std::pow(std::fmax(Dot(Reflect(-1.0 * l, Normal(s)), ToEye(p)), 0.0), SHININESS);
}

// Diffuse colour times Lambert plus the specular colour times a Phong
// highlight; no light colour.
V3 DiffuseAndHighlight(const SCENE& s)
{
  double lambert = std::fmax(Dot(ToLight(s, ORIGIN), Normal(s)), 0.0);
  double highlight = SPECULAR * Highlight(s, ORIGIN);
  return lambert * V3{DIFFUSE[0], DIFFUSE[1], DIFFUSE[2]} + V3{highlight, highlight, highlight};
}

// Blinn-Phong under attenuation INTENSITY: light x attenuation x Lambert x
// diffuse (white texture) plus specular x (N.H)^shininess without it.
V3 BlinnPhong(const SCENE& s)
{
  V3 n = Normal(s), l = ToLight(s, ORIGIN);
  double lambert = s.colour * INTENSITY * std::fmax(Dot(l, n), 0.0);
  double specular = SPECULAR * s.colour * std::pow(std::fmax(Dot(n, Normalize(l + ToEye(ORIGIN))), 0.0), SHININESS);
  return lambert * V3{DIFFUSE[0], DIFFUSE[1], DIFFUSE[2]} + V3{specular, specular, specular};
}

// Phong at p under attenuation INTENSITY: light x attenuation x (Lambert x
// surface + specular x highlight).
V3 Phong(const SCENE& s, V3 p, V3 surface)
{
  double lambert = std::fmax(Dot(ToLight(s, p), Normal(s)), 0.0);
  double specular = SPECULAR * Highlight(s, p);
  return (s.colour * INTENSITY) * (lambert * surface + V3{specular, specular, specular});
}

// Per vertex: the centre lies on the diagonal from corner (-1, -1) to
// (1, 1), where Gouraud shading gives the mean of the two corners' colours.
V3 Gouraud(const SCENE& s, V3 surface)
{
  return 0.5 * (Phong(s, Place(s, {-1, -1, 0}), surface) + Phong(s, Place(s, {1, 1, 0}), surface));
}

V3 FoldedPerVertex(const SCENE& s) { return Gouraud(s, {DIFFUSE[0], DIFFUSE[1], DIFFUSE[2]}); }
V3 InterpolatedPerVertex(const SCENE& s) { return Gouraud(s, {MIXED, MIXED, MIXED}); }
// Normal mapping: a white picture, no material diffuse.
V3 NormalMapped(const SCENE& s) { return Phong(s, ORIGIN, {1, 1, 1}); }

// The colour of the cube face a direction points at.
V3 Face(V3 d)
{
  double m[3] = {d.x, d.y, d.z};
  int axis = 0;
  for (int i = 1; i < 3; i++)
    if (std::fabs(m[i]) > std::fabs(m[axis]))
      axis = i;
  return FACES[2 * axis + (m[axis] < 0 ? 1 : 0)];
}

// The cube face hit by the eye's ray mirrored at the square.
V3 Mirror(const SCENE& s) { return Face(Reflect(ORIGIN - EYE, Normal(s))); }
V3 HalfMirror(const SCENE& s) { return 0.5 * Mirror(s); }
// The view only rolls about its axis: the camera looks along -z.
V3 Sky(const SCENE&) { return Face({0, 0, -1}); }

// The four pixels around the window's centre lie symmetrically about the
// origin: their mean is the colour there, within 2/255.
::testing::AssertionResult CentreIs(V3 expected)
{
  std::vector<uint8_t> pixels = GLTESTWINDOW::ReadPixels(GLTESTWINDOW::WIDTH / 2 - 1, GLTESTWINDOW::HEIGHT / 2 - 1, 2, 2);
  const double want[3] = {expected.x * 255.0, expected.y * 255.0, expected.z * 255.0};
  double mean[3] = {0, 0, 0};
  for (int p = 0; p < 4; p++)
    for (int i = 0; i < 3; i++)
      mean[i] += pixels[(size_t)p * 4 + i] / 4.0;
  for (int i = 0; i < 3; i++)
    if (std::fabs(mean[i] - std::fmin(want[i], 255.0)) > 2.0)
      return ::testing::AssertionFailure() << "centre (" << mean[0] << ", " << mean[1] << ", " << mean[2]
                                           << "), expected (" << want[0] << ", " << want[1] << ", " << want[2] << ")";
  return ::testing::AssertionSuccess();
}

GRPMATRIX Model(const SCENE& s)
{
  GRPMATRIX turn, scale;
  if (s.axis == 'x')
    turn.BuildRotationMatrixX(s.angle);
  else
    turn.BuildRotationMatrixY(s.angle);
  scale.BuildScaleMatrix((float)s.scale.x, (float)s.scale.y, (float)s.scale.z);
  return scale * turn;
}

GRPMATRIX View(const SCENE& s)
{
  GRPMATRIX roll, back;
  roll.BuildRotationMatrixZ(s.roll);
  back.BuildTranslationMatrix((float)-EYE.x, (float)-EYE.y, (float)-EYE.z);
  return roll * back;
}

GRPMATRIX Projection()
{
  GRPMATRIX projection;
  projection.BuildOrthoMatrix(-2, 2, -2, 2, -10, 10);
  return projection;
}

GRPMATRIX Inverse(GRPMATRIX m)
{
  m.Inverse();
  return m;
}

// The inverse transpose, which turns normals.
GRPMATRIX NormalMatrix(const GRPMATRIX& m)
{
  GRPMATRIX transposed;
  Inverse(m).GetTransposed(transposed);
  return transposed;
}

// Bone 0 stays, bone 1 holds the model matrix.
std::vector<float> Bones(const GRPMATRIX& model)
{
  std::vector<float> bones(IDENTITY_FLOATS, IDENTITY_FLOATS + 16);
  bones.insert(bones.end(), model.m, model.m + 16);
  return bones;
}

struct ROW
{
  const char* name;
  bool classic;
  SCENE scene;
  V3 (*reference)(const SCENE&);
};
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
    // Every record names bone 1 with weight 1 first, then bone 0 with weight
    // 0; u runs along x (the tangent), v along y (the binormal).
    std::vector<float> v = SquareRecords();
    for (size_t r = 0; r < 4; r++)
    {
      float* record = &v[r * MOPRA::MESH::VERTEX_FLOATS];
      record[14] = record[18] = 1;
      record[7] = 1;
      record[9] = 1;
    }
    square = new MOPRA::MESH();
    square->SetData(v.data(), (int64_t)v.size() * 4, SQUARE_INDICES, sizeof(SQUARE_INDICES));
    PutSixColourCube(11); // "pbr" prefilter
    PutSixColourCube(10); // "pbr" irradiance
    PutSixColourCube(6);  // classic textureChannel10
    PutSixColourCube(0);  // classic CubeMap and Skybox
    const uint8_t brdf[4] = {255, 0, 0, 255};
    GRPGL::BindTexture(12, GL_TEXTURE_2D, GRPGL::CreateTexture(GL_TEXTURE_2D, 1, 1, 32, brdf));
    PutTexture(14, 0);  // entity specular
    PutTexture(8, 255); // classic shadow map (textureChannel5): nothing casts
    PutTexture(5, 0);   // emissive
    PutTexture(3, 0);   // roughness; classic textureChannel4 (factor 1)
    PutTexture(6, 255); // opacity
    PutTexture(7, 255); // ambient occlusion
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

  static void PutNormalMap(uint32_t unit, V3 n)
  {
    n = Normalize(n);
    const float texel[3] = {(float)(n.x * 0.5 + 0.5), (float)(n.y * 0.5 + 0.5), (float)(n.z * 0.5 + 0.5)};
    GRPGL::BindTexture(unit, GL_TEXTURE_2D, GRPGL::CreateTextureRGB16F(1, 1, texel));
  }

  // The row's pictures: the normal map on unit 1 for the entity programs,
  // on unit 2 (textureChannel3) for the classic ones, where unit 1 holds
  // DOT3Int's black second picture; entity "pbr" reads metallic 1 from
  // unit 2. Unit 0 (white) last.
  static void PutRowTextures(const ROW& row)
  {
    if (row.classic)
    {
      PutTexture(1, 0);
      PutNormalMap(2, row.scene.bump);
    }
    else
    {
      PutNormalMap(1, row.scene.bump);
      PutTexture(2, 255);
    }
    PutTexture(0, 255);
  }

  void DrawClassic(const char* name, const SCENE& s)
  {
    std::u16string wide(name, name + std::string(name).size());
    GRPSHADERPROGRAM* program = GRPSHADERLIBRARY::GetProgram(wide.c_str());
    ASSERT_NE(program, nullptr) << name;
    GRPSHADERPROGRAM::Use(program);
    const GRPSHADERLOCATIONS& l = program->GetLocations();
    GRPMATRIX model = s.skinned ? GRPMATRIX(1) : Model(s);
    GRPMATRIX view = View(s), inverse = Inverse(View(s));
    inverse.m[12] = inverse.m[13] = inverse.m[14] = 0; // directions only, as a drawable sends it
    GRPMATRIX modelview = view * model;
    GRPMATRIX all = Projection() * modelview;
    program->SetUniformMatrixAt(l.modelMat, model.m);
    program->SetUniformMatrixAt(l.modelviewMat, modelview.m);
    program->SetUniformMatrixAt(l.normalMat, NormalMatrix(modelview).m);
    program->SetUniformMatrixAt(l.modelviewprojectionMat, all.m);
    program->SetUniformMatrixAt(l.invViewMat, inverse.m);
    program->SetUniformMatrixAt(l.invProjectionMat, Inverse(Projection()).m);
    program->SetUniformMatricesAt(l.boneMatrices, 2, Bones(Model(s)).data());
    program->SetUniformMatricesAt(l.bonePoseMatrices, 2, Bones(GRPMATRIX(1)).data());
    program->SetUniformMatrixAt(l.boneRootMatrix, IDENTITY_FLOATS);
    program->SetUniformMatrixAt(l.lightSpaceMatrix, IDENTITY_FLOATS);
    program->SetUniformVector2At(l.textureSize[5], 1, 1);
    program->SetUniformFloat("bias", 0.005f);
    program->SetUniformFloat("interpolator", (float)MIXED);
    const float material[16] = {(float)DIFFUSE[0], (float)DIFFUSE[1], (float)DIFFUSE[2], 1,
                                (float)SPECULAR,   (float)SPECULAR,   (float)SPECULAR,   0,
                                0,                 0,                 0,                 0,
                                (float)SHININESS,  1,                 0,                 s.bumpFactor};
    program->SetUniformMatrixAt(l.materialDataMat, material);
    GRPVECTOR light = view.TransformPoint(GRPVECTOR((float)s.light.x, (float)s.light.y, (float)s.light.z));
    const float data[16] = {light.x, light.y, light.z, 1, 1, 0, 0, (float)INTENSITY, 0, 0, 0, 0, 0, 0, 0, 0};
    const float c = s.colour;
    const float colours[16] = {0, 0, 0, 0, c, c, c, 1, c, c, c, 1, 0, 0, 0, 0};
    program->SetUniformMatricesAt(l.lightDataMatrix, 1, data);
    program->SetUniformMatricesAt(l.lightColorMatrix, 1, colours);
    // The sky lies on the far plane.
    GRPGL::SetDepthFunc(GL_LEQUAL);
    square->Draw();
  }

  void DrawEntity(const char* name, const SCENE& s)
  {
    SetCamera(Projection(), View(s), (float)EYE.x, (float)EYE.y, (float)EYE.z);
    GRPGL::BindUniformBuffer(lightBuffer);
    const float c = s.colour;
    const float x = (float)s.light.x, y = (float)s.light.y, z = (float)s.light.z;
    if (std::string(name) == "normalmapping")
    {
      GRPGL::SetUniformBufferVec4(64, x, y, z, 1); // point light 0
      GRPGL::SetUniformBufferVec4(80, 1, 0, 0, 0);
      GRPGL::SetUniformBufferVec4(112, c, c, c, 1);
      GRPGL::SetUniformBufferVec4(128, c, c, c, 1);
    }
    else
    {
      GRPGL::SetUniformBufferVec4(0, -x, -y, -z, 0); // directional
      GRPGL::SetUniformBufferVec4(32, c, c, c, 1);
      GRPGL::SetUniformBufferVec4(48, c, c, c, 1);
    }
    MOPRA::PROGRAM* program = MOPRA::PROGRAMLIBRARY::GetProgram(name);
    program->Use();
    GRPMATRIX model = s.skinned ? GRPMATRIX(1) : Model(s);
    MOPRA::PROGRAM::SetMatrixAt(program->GetLocation(MOPRA::PROGRAM::LOCATION_MODEL), model.m);
    MOPRA::PROGRAM::SetMatrixAt(program->GetLocation(MOPRA::PROGRAM::LOCATION_TRANSPOSEINVERSEMODEL),
                                NormalMatrix(model).m);
    MOPRA::PROGRAM::SetMatrixArrayAt(program->GetUniformLocation("boneMatrices"), 2, Bones(Model(s)).data());
    // A black material made in code: its colour and shininess as the engine sends them.
    MOPRA::MATERIAL material;
    material.colors[1] = MOPRA::COLOR(0, 0, 0, 1);
    material.Bind(0);
    square->Draw();
  }

  void Check(const ROW* rows, size_t count, const std::string& prefix)
  {
    for (size_t i = 0; i < count; i++)
    {
      const ROW& row = rows[i];
      GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      ClearLights();
      PutRowTextures(row);
      if (row.classic)
        DrawClassic(row.name, row.scene);
      else
        DrawEntity(row.name, row.scene);
      Save(prefix + std::to_string(i) + "_" + row.name);
      EXPECT_TRUE(CentreIs(row.reference(row.scene))) << "row " << i << ": " << row.name;
    }
  }

  MOPRA::MESH* square = nullptr;
};

TEST_F(LitFormulas, CentrePixelsFollowTheTextbook)
{
  const ROW rows[] = {
    // Classic, lights in view space.
    {"DOTDiffPerFragment", true, {'y', 0, {1, 0, 1}, 1, false}, DiffuseAndHighlight},
    {"SkinningDiffuse", true, {'y', 40, {1, 0.5, 1}, 1, true}, DiffuseAndHighlight},
    {"DOT3PerFragment", true, {'x', 30, {1, 1, 1.5}, 1, false}, BlinnPhong},
    {"MorphDot3", true, {'y', -30, {-1, 0.5, 2}, 1, false}, BlinnPhong},
    {"CubeMap", true, {'x', 30, {0, 0, 1}, 0, false}, Mirror},
    {"ReflectiveDiffuse", true, {'y', 35, {0, 0, 1}, 0, false}, HalfMirror},
    {"ReflectiveTexture", true, {'y', -50, {0, 0, 1}, 0, false}, Mirror},
    // Entity, world space.
    {"skin", false, {'y', 60, {0, 0, 1}, 1, true}, Lambert},
    {"normalmapping", false, {'y', 60, {2, 0, 0}, 1, false}, Lambert},
    {"pbr", false, {'x', -30, {0, 0, 1}, 1, false}, Mirror},
  };
  Check(rows, sizeof(rows) / sizeof(rows[0]), "formula_");
}

// Bumps, the skinned shadow receiver, normals under non-uniform scale, the
// sky and the two-picture mix.
TEST_F(LitFormulas, BumpsScalesSkiesAndMixesFollowTheTextbook)
{
  const V3 SCALED = {3, 1, 1};
  const ROW rows[] = {
    // Entity "normalmapping": the map tilts towards +u (the tangent).
    {"normalmapping", false, {'y', 0, {2, 0, 0}, 1, false, UNSCALED, TILTED}, Lambert},
    {"normalmapping", false, {'y', 0, {0, 2, 0}, 1, false, UNSCALED, TILTED}, Lambert},
    {"normalmapping", false, {'x', 30, {2, 0, 1}, 1, false, UNSCALED, TILTED}, Lambert},
    // Classic "NormalMapping" under a rolled view, the light in view space.
    {"NormalMapping", true, {'y', 0, {2, 0, 0}, 1, false, UNSCALED, TILTED, 1, 90}, NormalMapped},
    {"NormalMapping", true, {'x', 30, {1, 1, 1.5}, 1, false, UNSCALED, TILTED, 1, 90}, NormalMapped},
    // Bump factor: 0 is the flat surface, 0.5 half the tilt.
    {"NormalMapping", true, {'y', 0, {2, 0, 2}, 1, false, UNSCALED, TILTED, 0}, NormalMapped},
    {"NormalMapping", true, {'y', 0, {2, 0, 0}, 1, false, UNSCALED, TILTED, 0.5f}, NormalMapped},
    {"SkinningBump", true, {'y', 30, {2, 0, 1}, 1, true, UNSCALED, TILTED, 0}, NormalMapped},
    {"SkinningBump", true, {'y', 30, {2, 0, 1}, 1, true, UNSCALED, TILTED, 1}, NormalMapped},
    // The skinned shadow receiver keeps the material's diffuse colour.
    {"ShadowCastingSkin", true, {'y', 40, {1, 0.5, 1}, 1, true}, FoldedPerVertex},
    // S(3, 1, 1) x R_y(30): normals through the inverse transpose.
    {"DOTDiff", true, {'y', 30, {4, 0, 0}, 1, false, SCALED}, FoldedPerVertex},
    {"MorphDiffuse", true, {'y', 30, {4, 0, 0}, 1, false, SCALED}, FoldedPerVertex},
    {"ShadowCasting", true, {'y', 30, {4, 0, 0}, 1, false, SCALED}, FoldedPerVertex},
    {"DOTDiffPerFragment", true, {'y', 30, {4, 0, 0}, 1, false, SCALED}, DiffuseAndHighlight},
    {"DOT3PerFragment", true, {'y', 30, {4, 0, 0}, 1, false, SCALED}, BlinnPhong},
    {"SkinningDiffuse", true, {'y', 30, {4, 0, 0}, 1, true, SCALED}, DiffuseAndHighlight},
    {"NormalMapping", true, {'y', 30, {4, 0, 0}, 1, false, SCALED}, NormalMapped},
    // The map tilted towards +u under S(3, 1, 1) x R_y(30): the bumped
    // normal is the inverse transpose times the model's bumped normal.
    {"NormalMapping", true, {'y', 30, {2, 0, 1}, 1, false, SCALED, TILTED}, NormalMapped},
    {"NormalMapping", true, {'x', -20, {1, 1, 2}, 1, false, {1, 2.5, 1}, {0, 0.6, 0.8}}, NormalMapped},
    {"SkinningBump", true, {'y', 30, {2, 0, 1}, 1, true, SCALED, TILTED}, NormalMapped},
    {"pbr", false, {'y', 30, {0, 0, 1}, 1, false, SCALED, TILTED}, Mirror},
    {"CubeMap", true, {'y', 30, {0, 0, 1}, 0, false, SCALED}, Mirror},
    {"ReflectiveDiffuse", true, {'y', -30, {0, 0, 1}, 0, false, SCALED}, HalfMirror},
    {"pbr", false, {'y', 30, {0, 0, 1}, 1, false, SCALED}, Mirror},
    // The sky shows the face the camera looks at.
    {"Skybox", true, {'y', 0, {0, 0, 1}, 0, false}, Sky},
    {"Skybox", true, {'y', 0, {0, 0, 1}, 0, false, UNSCALED, FLAT, 1, 90}, Sky},
    // DOT3Int: white and black half and half.
    {"DOT3Int", true, {'y', 20, {1, 0.5, 1}, 1, false}, InterpolatedPerVertex},
  };
  Check(rows, sizeof(rows) / sizeof(rows[0]), "formula2_");
}
