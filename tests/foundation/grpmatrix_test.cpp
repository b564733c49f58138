/*
 * Feeds the same inputs to GRPMATRIX and to GLM and compares the sixteen stored elements, with
 * exact checks where a matrix must stay untouched. FromGLM turns a GLM input into a matrix, Near
 * compares with a tolerance, and Inputs supplies fixed edge matrices followed by random ones.
 * Angles go to GRPMATRIX in degrees and to GLM in radians. Vectors are columns, so in a * b the
 * factor b acts first, and m[12] to m[14] hold the translation. The flag is a separate state that
 * some operations write and others leave alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "foundation/grpmatrix.h"

// The standard operations are checked against GLM (column-major like ours);
// the rules of our own (singular inverse, quaternion read as stored, the
// by-order builder, the flag byte) are checked directly.

namespace
{
const float DEG = 0.017453292519943295f;

GRPMATRIX FromGLM(const glm::mat4& g)
{
  // The sixteen floats are copied in storage order without a transpose, as both sides keep columns
  // together; m[4] is the top of the second column.
  GRPMATRIX m;
  m.Set(glm::value_ptr(g));
  return m;
}

// Elements agree within eps relative to the larger of 1 and the element size.
::testing::AssertionResult Near(const GRPMATRIX& a, const glm::mat4& b, float eps = 1e-5f)
{
  const float* g = glm::value_ptr(b);
  for (int i = 0; i < 16; i++)
  {
    // Elements up to 1 in size are compared absolutely and larger ones relatively: with eps 1e-5,
    // 1000 may be off by 0.01 and 0.001 by 1e-5.
    float scale = std::fmax(1.0f, std::fmax(std::fabs(a.m[i]), std::fabs(g[i])));
    // Written as a negated <= so that a NaN, for which <= is false, is reported as a failure.
    if (!(std::fabs(a.m[i] - g[i]) <= eps * scale))
      return ::testing::AssertionFailure() << "m" << i << ": " << a.m[i] << " vs " << g[i];
  }
  return ::testing::AssertionSuccess();
}

// A table of inputs: edge matrices, then seeded random ones.
std::vector<glm::mat4> Inputs(bool invertibleOnly)
{
  std::vector<glm::mat4> list = {
      glm::mat4(1.0f),
      glm::translate(glm::mat4(1.0f), glm::vec3(-3, 1e3f, 0.5f)),
      glm::scale(glm::mat4(1.0f), glm::vec3(1e-3f, 1e3f, -1)),
      glm::rotate(glm::mat4(1.0f), 2.0f, glm::normalize(glm::vec3(1, -2, 3))),
      glm::perspective(1.0f, 1.5f, 0.1f, 100.0f),
      glm::lookAt(glm::vec3(4, 5, 6), glm::vec3(0), glm::vec3(0, 1, 0)),
  };
  // The zero matrix has no inverse, and the diagonal one of 1e18 has determinant 1e72, beyond the
  // range of a float. Its products still fit: 1e18 * 1e18 is 1e36.
  if (!invertibleOnly)
  {
    list.push_back(glm::mat4(0.0f));
    list.push_back(glm::mat4(1e18f));
  }
  std::mt19937 random(20240611);
  std::uniform_real_distribution<float> value(-10.0f, 10.0f);
  for (int n = 0; n < 40; n++)
  {
    glm::mat4 g;
    for (int i = 0; i < 16; i++)
      glm::value_ptr(g)[i] = value(random);
    if (invertibleOnly)
      g += glm::mat4(25.0f); // diagonally dominant, well conditioned
    list.push_back(g);
  }
  return list;
}
} // namespace

TEST(GRPMATRIX, ProductsAndTransformsMatchGLM)
{
  std::vector<glm::mat4> inputs = Inputs(false);
  for (size_t i = 0; i < inputs.size(); i++)
  {
    const glm::mat4& a = inputs[i];
    // With 48 inputs the step of 7 shares no factor with the count, so every input serves once as
    // b, and none meets itself: input 0 is paired with 3, input 1 with 10.
    const glm::mat4& b = inputs[(i * 7 + 3) % inputs.size()];
    GRPMATRIX product;
    product.GetMultiplicationMatrix(FromGLM(a), FromGLM(b));
    EXPECT_TRUE(Near(product, a * b)) << "input " << i;
    EXPECT_TRUE(Near(FromGLM(a) * FromGLM(b), a * b)) << "input " << i;

    // In place: the target may be one of the factors.
    GRPMATRIX inPlace = FromGLM(a);
    // An element of inPlace must not be overwritten while later sums still need it, or the result
    // would mix old and new values.
    inPlace.Multiply(inPlace, FromGLM(b));
    EXPECT_TRUE(Near(inPlace, a * b)) << "input " << i;

    glm::vec4 v(1.5f, -2.0f, 0.25f, 3.0f);
    GRPVECTOR t = FromGLM(a).Transform(v.x, v.y, v.z, v.w);
    glm::vec4 r = a * v;
    float scale = std::fmax(1.0f, glm::length(r));
    EXPECT_NEAR(t.x, r.x, 1e-5f * scale);
    EXPECT_NEAR(t.w, r.w, 1e-5f * scale);
    glm::vec4 p = a * glm::vec4(v.x, v.y, v.z, 1.0f);
    // The 9 passed as w must have no effect: a point counts as w = 1, so the translation is added,
    // and the result's w comes back as 0.
    GRPVECTOR tp = FromGLM(a).TransformPoint(GRPVECTOR(v.x, v.y, v.z, 9.0f));
    EXPECT_NEAR(tp.y, p.y, 1e-5f * std::fmax(1.0f, glm::length(p)));
    EXPECT_EQ(tp.w, 0.0f);
    glm::vec4 d = a * glm::vec4(v.x, v.y, v.z, 0.0f);
    EXPECT_NEAR(FromGLM(a).TransformDirection(GRPVECTOR(v.x, v.y, v.z)).z, d.z,
                1e-5f * std::fmax(1.0f, glm::length(d)));

    GRPMATRIX transposed = FromGLM(a);
    transposed.Transpose();
    EXPECT_TRUE(Near(transposed, glm::transpose(a)));
  }
}

TEST(GRPMATRIX, InversesMatchGLM)
{
  for (const glm::mat4& g : Inputs(true))
  {
    GRPMATRIX m = FromGLM(g);
    ASSERT_TRUE(m.Inverse());
    EXPECT_TRUE(Near(m, glm::inverse(g), 1e-4f));

    glm::mat3 upper(g);
    float normal[9];
    FromGLM(g).GetNormalMatrix(normal);
    GRPMATRIX normal4;
    normal4.Set3x3(normal);
    glm::mat4 expected(glm::inverseTranspose(upper));
    expected[3][3] = 0.0f; // Set3x3 leaves m15 0
    EXPECT_TRUE(Near(normal4, expected, 1e-4f));

    GRPMATRIX inverted3 = FromGLM(g);
    // Invert3x3 keeps only the upper 3x3: the translation and m[15] are expected as 0, even where
    // the input had values there.
    inverted3.Invert3x3();
    glm::mat4 expected3(glm::inverse(upper));
    expected3[3][3] = 0.0f;
    EXPECT_TRUE(Near(inverted3, expected3, 1e-4f));
  }
}

TEST(GRPMATRIX, SingularInverseLeavesTheMatrix)
{
  // Each group of four is a column. In the last matrix only the first and fourth columns are
  // proportional, so its upper 3x3 alone still has determinant 6.
  const float rows[][16] = {
      {0},                                                     // zero
      {1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 1, 0},        // two equal columns
      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5, 6, 7, 1},        // a zero column
      {2, 4, 6, 8, 1, 0, 0, 0, 0, 1, 0, 0, 4, 8, 12, 16},      // proportional columns
  };
  for (const float* values : rows)
  {
    GRPMATRIX m(values);
    m.flag = 7;
    EXPECT_FALSE(m.Inverse());
    for (int i = 0; i < 16; i++)
      EXPECT_EQ(m.m[i], values[i]);
    EXPECT_EQ(m.flag, 7);
    float normal[9];
    GRPMATRIX(values).GetNormalMatrix(normal); // singular 3x3: no division by zero
    for (float v : normal)
      EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(GRPMATRIX, BuildersMatchGLM)
{
  const glm::mat4 I(1.0f);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-4.0f, 4.0f);
  std::uniform_real_distribution<float> angle(-400.0f, 400.0f);
  for (int n = 0; n < 30; n++)
  {
    float a = angle(random), b = angle(random), c = angle(random);
    glm::vec3 axis(value(random), value(random), value(random));
    GRPMATRIX m;
    m.BuildRotationMatrixX(a);
    EXPECT_TRUE(Near(m, glm::rotate(I, a * DEG, glm::vec3(1, 0, 0))));
    m.BuildRotationMatrixY(a);
    EXPECT_TRUE(Near(m, glm::rotate(I, a * DEG, glm::vec3(0, 1, 0))));
    m.BuildRotationMatrixZ(a);
    EXPECT_TRUE(Near(m, glm::rotate(I, a * DEG, glm::vec3(0, 0, 1))));
    m.BuildRotationMatrix(a, b, c);
    // The rightmost factor acts first: BuildRotationMatrix turns about x, then y, then z.
    glm::mat4 zyx = glm::rotate(I, c * DEG, glm::vec3(0, 0, 1)) * glm::rotate(I, b * DEG, glm::vec3(0, 1, 0)) *
                    glm::rotate(I, a * DEG, glm::vec3(1, 0, 0));
    EXPECT_TRUE(Near(m, zyx));
    m.BuildAxisAngleRotationMatrix(a, axis.x, axis.y, axis.z);
    EXPECT_TRUE(Near(m, glm::rotate(I, a * DEG, axis)));

    glm::quat q = glm::normalize(glm::quat(value(random), value(random), value(random), value(random)));
    m.BuildRotationFromQuaternion(q.x, q.y, q.z, q.w);
    EXPECT_TRUE(Near(m, glm::mat4_cast(q)));

    m.BuildTranslationMatrix(a, b, c);
    EXPECT_TRUE(Near(m, glm::translate(I, glm::vec3(a, b, c))));
    m.BuildScaleMatrix(axis.x, axis.y, axis.z);
    EXPECT_TRUE(Near(m, glm::scale(I, axis)));

    glm::vec3 eye(value(random), value(random), value(random));
    glm::vec3 target(value(random), value(random), value(random));
    glm::vec3 up = glm::normalize(glm::vec3(value(random), 4.0f, value(random)));
    m.BuildLookAtMatrix(GRPVECTOR(eye.x, eye.y, eye.z), GRPVECTOR(target.x, target.y, target.z),
                        GRPVECTOR(up.x, up.y, up.z));
    EXPECT_TRUE(Near(m, glm::lookAt(eye, target, up), 1e-4f));
  }

  // The volumes are symmetric, starting at 0, off centre, and with bottom greater than top; the
  // last also has a far plane a million times the near one.
  struct VOLUME
  {
    float l, r, b, t, n, f;
  } volumes[] = {{-1, 1, -1, 1, 0.1f, 100}, {0, 640, 0, 480, -1, 1}, {-3, 5, 2, 7, 1, 2}, {0, 1, 1, 0, 1, 1e6f}};
  for (const VOLUME& v : volumes)
  {
    GRPMATRIX m;
    m.BuildFrustumMatrix(v.l, v.r, v.b, v.t, v.n, v.f);
    EXPECT_TRUE(Near(m, glm::frustum(v.l, v.r, v.b, v.t, v.n, v.f)));
    m.BuildOrthoMatrix(v.l, v.r, v.b, v.t, v.n, v.f);
    EXPECT_TRUE(Near(m, glm::ortho(v.l, v.r, v.b, v.t, v.n, v.f)));
    // Bottom and top trade places: for 0 to 480, y = 0 maps to +1 and y = 480 to -1, so y runs
    // downwards on the screen.
    m.BuildScreenOrthoMatrix(v.l, v.r, v.b, v.t, v.n, v.f);
    EXPECT_TRUE(Near(m, glm::ortho(v.l, v.r, v.t, v.b, v.n, v.f))); // y flipped
  }

  struct LENS
  {
    float fov, aspect, n, f;
  } lenses[] = {{45, 4.0f / 3.0f, 0.1f, 100}, {90, 1, 1, 2}, {1, 16.0f / 9.0f, 0.01f, 1e5f}, {170, 0.5f, 5, 6}};
  for (const LENS& l : lenses)
  {
    GRPMATRIX m;
    m.BuildPerspectiveMatrix(l.fov, l.aspect, l.n, l.f);
    EXPECT_TRUE(Near(m, glm::perspective(l.fov * DEG, l.aspect, l.n, l.f))) << l.fov;
    // With m[11] at -1 and m[15] at 0, the clip w is exactly -z, the depth in front of the eye
    // that the perspective divide needs. Near alone would let small errors pass.
    EXPECT_EQ(m.m[15], 0.0f);
    EXPECT_EQ(m.m[11], -1.0f);
  }
}

TEST(GRPMATRIX, RotationEdgeCases)
{
  GRPMATRIX z;
  z.BuildRotationMatrixZ(90);
  GRPVECTOR v = z.TransformPoint(GRPVECTOR(1, 0, 0));
  EXPECT_NEAR(v.x, 0, 1e-6f);
  EXPECT_NEAR(v.y, 1, 1e-6f);

  // X first: (0, 1, 0) turns to (0, 0, 1) about x, then to (1, 0, 0) about y.
  GRPMATRIX xy;
  xy.BuildRotationMatrix(90, 90, 0);
  v = xy.TransformPoint(GRPVECTOR(0, 1, 0));
  EXPECT_NEAR(v.x, 1, 1e-6f);
  EXPECT_NEAR(v.y, 0, 1e-6f);
  EXPECT_NEAR(v.z, 0, 1e-6f);

  // A degenerate axis gives the identity rotation.
  GRPMATRIX still;
  still.BuildAxisAngleRotationMatrix(30, 0, 0, 1e-8f);
  EXPECT_TRUE(Near(still, glm::mat4(1.0f)));
}

// Code 0 gives the transpose of rx * ry * rz, which is the same as turning by -x, then -y, then
// -z, so it matches BuildRotationMatrix with all three angles negated. Code 5 turns by the negated
// angles in the reverse order. The three angles differ so that a swapped axis shows.
TEST(GRPMATRIX, RotationByOrderIsTransposed)
{
  const glm::mat4 I(1.0f);
  float x = 30, y = -50, z = 70;
  glm::mat4 rx = glm::rotate(I, x * DEG, glm::vec3(1, 0, 0));
  glm::mat4 ry = glm::rotate(I, y * DEG, glm::vec3(0, 1, 0));
  glm::mat4 rz = glm::rotate(I, z * DEG, glm::vec3(0, 0, 1));
  GRPMATRIX m;
  m.flag = 7;
  EXPECT_EQ(m.BuildRotationMatrixByOrder(x, y, z, 0), 0);
  EXPECT_TRUE(Near(m, glm::transpose(rx * ry * rz)));
  EXPECT_EQ(m.BuildRotationMatrixByOrder(x, y, z, 5), 5);
  EXPECT_TRUE(Near(m, glm::transpose(rz * ry * rx)));
  EXPECT_EQ(m.flag, 7);
  GRPMATRIX before = m;
  // The other codes tried leave the matrix alone and are returned as given, so the return value
  // does not tell whether anything was built.
  for (int code : {1, 2, 3, 4, 6, -1})
  {
    EXPECT_EQ(m.BuildRotationMatrixByOrder(x, y, z, code), code);
    for (int i = 0; i < 16; i++)
      EXPECT_EQ(m.m[i], before.m[i]) << code;
  }
}

// GetQuaternion reads the matrix as if it were transposed and so answers the conjugate: a matrix
// built from q by BuildRotationFromQuaternion comes back with x, y and z negated, up to a common
// sign.
TEST(GRPMATRIX, QuaternionIsOfTheTransposedRotation)
{
  // Angles that reach each branch of the robust form: positive trace, then
  // the x, y and z diagonal term largest.
  struct CASE
  {
    // The trace of a rotation is 1 + 2 cos(angle): about 2.53 at 40 degrees, -0.97 at 170, and 0
    // at -120, on the border of the positive case.
    float angle, ax, ay, az;
  } cases[] = {{40, 1, 2, 3}, {170, 1, 0.1f, 0.1f}, {170, 0.1f, 1, 0.2f}, {170, 0.2f, 0.1f, 1}, {-120, -1, 1, 0.5f}};
  for (const CASE& c : cases)
  {
    GRPMATRIX m;
    m.BuildAxisAngleRotationMatrix(c.angle, c.ax, c.ay, c.az);
    glm::quat q = glm::angleAxis(c.angle * DEG, glm::normalize(glm::vec3(c.ax, c.ay, c.az)));
    glm::quat expected = glm::conjugate(q);
    float x, y, z, w;
    m.GetQuaternion(x, y, z, w);
    // q and -q are the same rotation, so the answer is brought to the sign of expected before the
    // components are compared.
    float sign = (w * expected.w + x * expected.x + y * expected.y + z * expected.z) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * x, expected.x, 1e-5f) << c.angle;
    EXPECT_NEAR(sign * y, expected.y, 1e-5f) << c.angle;
    EXPECT_NEAR(sign * z, expected.z, 1e-5f) << c.angle;
    EXPECT_NEAR(sign * w, expected.w, 1e-5f) << c.angle;
    // GLM's own reading of the transposed matrix agrees.
    glm::mat4 stored = glm::make_mat4(m.m);
    glm::quat fromGLM = glm::quat_cast(glm::transpose(stored));
    EXPECT_NEAR(std::fabs(glm::dot(fromGLM, expected)), 1.0f, 1e-5f);
  }
  GRPMATRIX m;
  m.BuildAxisAngleRotationMatrix(40, 1, 2, 3);
  GRPVECTOR simple = m.GetQuaternion();
  glm::quat expected = glm::conjugate(glm::angleAxis(40 * DEG, glm::normalize(glm::vec3(1, 2, 3))));
  EXPECT_NEAR(simple.x, expected.x, 1e-5f);
  EXPECT_NEAR(simple.z, expected.z, 1e-5f);
  EXPECT_NEAR(simple.w, expected.w, 1e-5f);

  // Half turns: the simple form's w is 0, so it answers as the robust form.
  for (const glm::vec3& axis : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), glm::vec3(1, 1, 0)})
  {
    m.BuildAxisAngleRotationMatrix(180, axis.x, axis.y, axis.z);
    GRPVECTOR half = m.GetQuaternion();
    glm::quat turn = glm::conjugate(glm::angleAxis(180 * DEG, glm::normalize(axis)));
    // At 180 degrees w is cos 90 = 0, so nothing fixes the overall sign; the absolute dot product
    // accepts either.
    float dot = half.x * turn.x + half.y * turn.y + half.z * turn.z + half.w * turn.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << axis.x << axis.y << axis.z;
  }
}

TEST(GRPMATRIX, LookAtAndForward)
{
  GRPMATRIX view;
  view.BuildLookAtMatrix(GRPVECTOR(0, 0, 5), GRPVECTOR(0, 0, 0), GRPVECTOR(0, 1, 0));
  glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -5));
  EXPECT_TRUE(Near(view, expected));
  // The forward is the negated third row of the view: (0, 0, 1, -5) gives (0, 0, -1, 5), w
  // included.
  GRPVECTOR f = view.GetForward();
  EXPECT_FLOAT_EQ(f.x, 0);
  EXPECT_FLOAT_EQ(f.z, -1);
  EXPECT_FLOAT_EQ(f.w, 5);

  // With the fixed up axis the third row is eye - target, not negated.
  GRPMATRIX up;
  // Here the target comes first and the eye second, the reverse of BuildLookAtMatrix.
  up.BuildLookAtMatrixUp(GRPVECTOR(0, 0, 0), GRPVECTOR(0, 0, 5));
  EXPECT_TRUE(Near(up, expected));
  up.BuildLookAtMatrixUp(GRPVECTOR(1, 2, 3), GRPVECTOR(4, -2, 8));
  EXPECT_TRUE(Near(up, glm::lookAt(glm::vec3(4, -2, 8), glm::vec3(1, 2, 3), glm::vec3(0, 1, 0)), 1e-5f));
}

// Close relatives differ: BuildTranslationMatrix leaves the flag and SetTranslationMatrix sets it;
// the rotation about x alone leaves it and the one about three axes sets it. Swapping one for
// another changes the flag even where the elements come out equal.
TEST(GRPMATRIX, Flag)
{
  // Neither 0 nor 1, the values the operations write, so a flag left alone can be told from one
  // that was written.
  const int UNTOUCHED = 7;
  GRPMATRIX other(1);
  GRPVECTOR v(1, 2, 3);
  struct CASE
  {
    const char* what;
    std::function<void(GRPMATRIX&)> op;
    int flag;
  } cases[] = {
      {"SetIdentity", [](GRPMATRIX& m) { m.SetIdentity(); }, 1},
      {"operator=", [&](GRPMATRIX& m) { m = other; }, 1},
      {"Assign", [&](GRPMATRIX& m) { m.Assign(other); }, UNTOUCHED},
      {"CopyFrom", [&](GRPMATRIX& m) { m.CopyFrom(other); }, UNTOUCHED},
      {"Set", [&](GRPMATRIX& m) { m.Set(other.m); }, UNTOUCHED},
      {"ClearFlag", [](GRPMATRIX& m) { m.ClearFlag(); }, 0},
      {"SetFlag", [](GRPMATRIX& m) { m.SetFlag(4, 5, 6); }, 1},
      {"BuildTranslationMatrix", [](GRPMATRIX& m) { m.BuildTranslationMatrix(1, 2, 3); }, UNTOUCHED},
      {"SetTranslationMatrix", [](GRPMATRIX& m) { m.SetTranslationMatrix(1, 2, 3); }, 1},
      {"BuildScaleMatrix", [](GRPMATRIX& m) { m.BuildScaleMatrix(1, 2, 3); }, 1},
      {"BuildShearMatrix", [](GRPMATRIX& m) { m.BuildShearMatrix(1, 2, 3); }, 1},
      {"BuildRotationMatrixX", [](GRPMATRIX& m) { m.BuildRotationMatrixX(10); }, UNTOUCHED},
      {"BuildRotationMatrix", [](GRPMATRIX& m) { m.BuildRotationMatrix(10, 20, 30); }, 1},
      {"BuildAxisAngleRotationMatrix", [&](GRPMATRIX& m) { m.BuildAxisAngleRotationMatrix(10, v); }, UNTOUCHED},
      {"BuildRotationFromQuaternion", [](GRPMATRIX& m) { m.BuildRotationFromQuaternion(0, 0, 0, 1); }, UNTOUCHED},
      {"BuildPerspectiveMatrix", [](GRPMATRIX& m) { m.BuildPerspectiveMatrix(60, 1, 1, 10); }, 1},
      {"BuildFrustumMatrix", [](GRPMATRIX& m) { m.BuildFrustumMatrix(-1, 1, -1, 1, 1, 10); }, 1},
      {"BuildOrthoMatrix", [](GRPMATRIX& m) { m.BuildOrthoMatrix(-1, 1, -1, 1, 1, 10); }, 1},
      {"BuildScreenOrthoMatrix", [](GRPMATRIX& m) { m.BuildScreenOrthoMatrix(-1, 1, -1, 1, 1, 10); }, 1},
      {"BuildLookAtMatrix", [&](GRPMATRIX& m) { m.BuildLookAtMatrix(v, GRPVECTOR_ZERO, GRPVECTOR_UP); }, 1},
      {"BuildLookAtMatrixUp", [&](GRPMATRIX& m) { m.BuildLookAtMatrixUp(GRPVECTOR_ZERO, v); }, UNTOUCHED},
      {"GetMultiplicationMatrix", [&](GRPMATRIX& m) { m.GetMultiplicationMatrix(other, other); }, 1},
      {"GetMultiplicationMatrix*", [&](GRPMATRIX& m) { m.GetMultiplicationMatrix(&other, &other); }, 1},
      {"Multiply", [&](GRPMATRIX& m) { m.Multiply(other, other); }, UNTOUCHED},
      {"Inverse", [](GRPMATRIX& m) { m.Inverse(); }, UNTOUCHED},
      {"Transpose", [](GRPMATRIX& m) { m.Transpose(); }, 1},
  };
  for (const CASE& c : cases)
  {
    GRPMATRIX m(1);
    m.flag = UNTOUCHED;
    c.op(m);
    EXPECT_EQ(m.flag, c.flag) << c.what;
  }
  EXPECT_EQ(GRPMATRIX().flag, 0);
  // Copy construction starts the flag at 0, while operator= from the same source ends with 1.
  EXPECT_EQ(GRPMATRIX(other).flag, 0);
  EXPECT_EQ((other * other).flag, 1);
}

TEST(GRPMATRIX, PartialSettersAndText)
{
  const float nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  GRPMATRIX m(1);
  // Set3x3 clears the fourth row and column, the identity's 1 in m[15] included, unlike Set3x4
  // below, which keeps m[15].
  m.Set3x3(nine);
  const float expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 0};
  for (int i = 0; i < 16; i++)
    EXPECT_EQ(m.m[i], expected[i]) << i;

  m.Transpose3x3();
  EXPECT_EQ(m.m[1], 4.0f);
  EXPECT_EQ(m.m[4], 2.0f);
  EXPECT_EQ(m.m[15], 0.0f);

  const float twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  GRPMATRIX t(1);
  t.Set3x4(twelve);
  EXPECT_EQ(t.m[12], 10.0f);
  EXPECT_EQ(t.m[15], 1.0f); // untouched

  const double wide[16] = {0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1e10, 0, 0, 1};
  t.Set(wide);
  EXPECT_EQ(t.m[12], 1e10f);
  GRPPOINT p;
  t.GetTranslation(p);
  EXPECT_EQ(p.x, 1e10f);

  GRPMATRIX s;
  s.BuildShearMatrix(2, 3, 5);
  // The shear elements are products of two arguments: 2 * 3 = 6, 2 * 5 = 10 and 3 * 5 = 15.
  EXPECT_EQ(s.m[4], 6.0f);
  EXPECT_EQ(s.m[8], 10.0f);
  EXPECT_EQ(s.m[9], 15.0f);

  GRPMATRIX id(1);
  // Six decimals, four numbers to a line and nothing between them, so 1 and 0 run together as
  // 1.0000000.000000; a change of spacing fails here.
  EXPECT_EQ(id.ToString(), "1.0000000.0000000.0000000.000000\n"
                           "0.0000001.0000000.0000000.000000\n"
                           "0.0000000.0000001.0000000.000000\n"
                           "0.0000000.0000000.0000001.000000\n");
}
