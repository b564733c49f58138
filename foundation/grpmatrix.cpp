// Index: construction and copying; builders; products and transforms;
// inversion and transposition; reading.
#include "foundation/grpmatrix.h"

#include <cmath>
#include <cstring> // memcpy, memset

#include "foundation/kformatter.h"

namespace
{
const double PI = 3.14159265358979323846;

const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Determinant of the 3x3 formed by rows r[0..2] and columns c[0..2].
float Minor(const float* m, const int* r, const int* c)
{
  // Storage is column-major, so row 1, column 2 reads m[9].
  auto at = [m](int row, int col) { return m[4 * col + row]; };
  // Expansion along the first chosen row, with signs +, -, +. Both index lists must ascend,
  // because swapping two entries would flip the sign of the result.
  return at(r[0], c[0]) * (at(r[1], c[1]) * at(r[2], c[2]) - at(r[1], c[2]) * at(r[2], c[1])) -
         at(r[0], c[1]) * (at(r[1], c[0]) * at(r[2], c[2]) - at(r[1], c[2]) * at(r[2], c[0])) +
         at(r[0], c[2]) * (at(r[1], c[0]) * at(r[2], c[1]) - at(r[1], c[1]) * at(r[2], c[0]));
}

// The three indices of 0..3 other than skip.
void Others(int skip, int* out)
{
  // The indices come out in ascending order, as Minor needs: skipping 1 gives 0, 2, 3.
  for (int i = 0, n = 0; i < 4; i++)
    if (i != skip)
      out[n++] = i;
}

// in and out must be different arrays. In place, out[4] = in[1] would overwrite m[4] before it had
// been moved to m[1]; callers therefore go through a temporary.
void Transposed(const float* in, float* out)
{
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      out[4 * c + r] = in[4 * r + c];
}
} // namespace

//----------------------------------------------------------------------------
// Construction and copying
//----------------------------------------------------------------------------
GRPMATRIX::GRPMATRIX()
{
  // A default matrix is all zeros, not the identity, so it maps every vector to zero until
  // something is built or copied into it.
  memset(m, 0, sizeof(m));
}

GRPMATRIX::GRPMATRIX(int mode)
{
  if (mode == 1)
    memcpy(m, IDENTITY, sizeof(m));
  else
    memset(m, 0, sizeof(m));
}

GRPMATRIX::GRPMATRIX(const float* values)
{
  memcpy(m, values, sizeof(m));
}

GRPMATRIX::GRPMATRIX(const GRPMATRIX& other)
{
  // Only the elements are copied. The flag keeps its initial 0 whatever the source had, which also
  // holds for matrices passed or returned through this constructor.
  memcpy(m, other.m, sizeof(m));
}

GRPMATRIX::GRPMATRIX(const GRPMATRIX* other)
{
  memcpy(m, other->m, sizeof(m));
}

GRPMATRIX::GRPMATRIX(const GRPMATRIX& a, const GRPMATRIX& b)
{
  GetMultiplicationMatrix(a, b);
}

GRPMATRIX GRPMATRIX::operator=(const GRPMATRIX& other)
{
  // memmove, so that assigning a matrix to itself is well defined.
  memmove(m, other.m, sizeof(m));
  flag = 1;
  // Returned by value through the copy constructor: this matrix has flag 1, but the returned copy
  // has flag 0, and changing that copy does not change this one.
  return *this;
}

GRPMATRIX GRPMATRIX::Assign(const GRPMATRIX& other)
{
  CopyFrom(other);
  return *this;
}

void GRPMATRIX::CopyFrom(const GRPMATRIX& other)
{
  memmove(m, other.m, sizeof(m));
}

void GRPMATRIX::Set(const float* values)
{
  memmove(m, values, sizeof(m));
}

void GRPMATRIX::Set(const double* values)
{
  for (int i = 0; i < 16; i++)
    m[i] = (float)values[i];
}

void GRPMATRIX::Set3x4(const float* values)
{
  // The bottom row m3, m7, m11, m15 keeps its old values, so it must already be 0, 0, 0, 1 for an
  // affine result. The translation comes from values[9..11].
  for (int c = 0; c < 4; c++)
    for (int r = 0; r < 3; r++)
      m[4 * c + r] = values[3 * c + r];
}

void GRPMATRIX::Set3x3(const float* values)
{
  // Cleared before the values are read, so values must not point into this matrix.
  memset(m, 0, sizeof(m));
  for (int c = 0; c < 3; c++)
    for (int r = 0; r < 3; r++)
      m[4 * c + r] = values[3 * c + r];
}

void GRPMATRIX::CopyTo(float* values) const
{
  memcpy(values, m, sizeof(m));
}

void GRPMATRIX::Get3x3(float* values) const
{
  for (int c = 0; c < 3; c++)
    for (int r = 0; r < 3; r++)
      values[3 * c + r] = m[4 * c + r];
}

void GRPMATRIX::SetIdentity()
{
  memcpy(m, IDENTITY, sizeof(m));
  flag = 1;
}

void GRPMATRIX::SetFlag(int, int, int)
{
  flag = 1;
}

//----------------------------------------------------------------------------
// Builders
//----------------------------------------------------------------------------
void GRPMATRIX::BuildTranslationMatrix(float x, float y, float z)
{
  // The flag is left alone here; SetTranslationMatrix is the same build with the flag set.
  memcpy(m, IDENTITY, sizeof(m));
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

void GRPMATRIX::BuildTranslationMatrix(const GRPVECTOR& v)
{
  BuildTranslationMatrix(v.x, v.y, v.z);
}

void GRPMATRIX::SetTranslationMatrix(float x, float y, float z)
{
  BuildTranslationMatrix(x, y, z);
  flag = 1;
}

void GRPMATRIX::BuildScaleMatrix(float x, float y, float z)
{
  memset(m, 0, sizeof(m));
  m[0] = x;
  m[5] = y;
  m[10] = z;
  m[15] = 1.0f;
  flag = 1;
}

void GRPMATRIX::BuildScaleMatrix(const GRPVECTOR& v)
{
  BuildScaleMatrix(v.x, v.y, v.z);
}

void GRPMATRIX::BuildShearMatrix(float a, float b, float c)
{
  memcpy(m, IDENTITY, sizeof(m));
  // With a = 2, b = 3, c = 4 this gives m4 = 6, m8 = 8 and m9 = 12, so x becomes x + 6y + 8z and y
  // becomes y + 12z, while z is unchanged.
  m[4] = a * b;
  m[8] = a * c;
  m[9] = b * c;
  flag = 1;
}

void GRPMATRIX::BuildRotationMatrixX(float angle)
{
  BuildAxisRotation(angle, 1, 2);
}

void GRPMATRIX::BuildRotationMatrixY(float angle)
{
  // The axes are given as z, then x, so that a positive angle turns z towards x. Swapping them
  // would reverse the direction of the turn.
  BuildAxisRotation(angle, 2, 0);
}

void GRPMATRIX::BuildRotationMatrixZ(float angle)
{
  BuildAxisRotation(angle, 0, 1);
}

// Rotation in the plane of axes a and b (a to b positive), columns major.
void GRPMATRIX::BuildAxisRotation(float angle, int a, int b)
{
  double r = angle * GRPVECTOR_DEGTORAD;
  float c = (float)std::cos(r), s = (float)std::sin(r);
  memcpy(m, IDENTITY, sizeof(m));
  // For 90 degrees with a = 0 and b = 1, m0 and m5 become about 0, m1 = 1 and m4 = -1, which takes
  // (1, 0, 0) to (0, 1, 0).
  m[a * 4 + a] = c;
  m[a * 4 + b] = s;
  m[b * 4 + a] = -s;
  m[b * 4 + b] = c;
}

void GRPMATRIX::BuildRotationMatrix(float x, float y, float z)
{
  GRPMATRIX rx, ry, rz, zy;
  rx.BuildRotationMatrixX(x);
  ry.BuildRotationMatrixY(y);
  rz.BuildRotationMatrixZ(z);
  // Matrix products do not commute, so the order of these two steps fixes which turn applies
  // first. They also set the flag to 1, which the single-axis builders do not.
  zy.GetMultiplicationMatrix(rz, ry);
  GetMultiplicationMatrix(zy, rx);
}

void GRPMATRIX::BuildRotationMatrix(const GRPVECTOR& angles)
{
  BuildRotationMatrix(angles.x, angles.y, angles.z);
}

int GRPMATRIX::BuildRotationMatrixByOrder(float x, float y, float z, int order)
{
  if (order != 0 && order != 5)
    return order;
  GRPMATRIX rx, ry, rz, first, product;
  rx.BuildRotationMatrixX(x);
  ry.BuildRotationMatrixY(y);
  rz.BuildRotationMatrixZ(z);
  if (order == 0)
  {
    Product(rx.m, ry.m, first.m);
    Product(first.m, rz.m, product.m);
  }
  else
  {
    Product(rz.m, ry.m, first.m);
    Product(first.m, rx.m, product.m);
  }
  // Transposing a product reverses its factors and negates each angle: code 0 yields Rz(-z) x
  // Ry(-y) x Rx(-x), so X still applies first, and code 5 yields Rx(-x) x Ry(-y) x Rz(-z), with Z
  // first.
  Transposed(product.m, m);
  m[3] = m[7] = m[11] = m[12] = m[13] = m[14] = 0.0f;
  m[15] = 1.0f;
  return order;
}

void GRPMATRIX::BuildAxisAngleRotationMatrix(float angle, float ax, float ay, float az)
{
  double half = angle * GRPVECTOR_DEGTORAD / 2.0;
  float length = std::sqrt(ax * ax + ay * ay + az * az);
  // An axis this short has no usable direction, and dividing by its length could blow up. The
  // result is then the identity, whatever the angle.
  if (length <= 1.1920929e-7f) // 2^-23
  {
    BuildRotationFromQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
    return;
  }
  // Dividing by the length here means the axis need not be a unit vector. For 90 degrees about (0,
  // 0, 2), s is 0.7071 / 2 = 0.3536 and the quaternion is (0, 0, 0.7071, 0.7071).
  float s = (float)(std::sin(half) / length);
  BuildRotationFromQuaternion(ax * s, ay * s, az * s, (float)std::cos(half));
}

void GRPMATRIX::BuildAxisAngleRotationMatrix(float angle, const GRPVECTOR& axis)
{
  BuildAxisAngleRotationMatrix(angle, axis.x, axis.y, axis.z);
}

void GRPMATRIX::BuildRotationFromQuaternion(float x, float y, float z, float w)
{
  // The formulas hold for a unit quaternion only; nothing normalises it here, and another length
  // gives a matrix that is not a pure rotation.
  m[0] = 1.0f - 2.0f * (y * y + z * z);
  m[1] = 2.0f * (x * y + w * z);
  m[2] = 2.0f * (x * z - w * y);
  m[4] = 2.0f * (x * y - w * z);
  m[5] = 1.0f - 2.0f * (x * x + z * z);
  m[6] = 2.0f * (y * z + w * x);
  m[8] = 2.0f * (x * z + w * y);
  m[9] = 2.0f * (y * z - w * x);
  m[10] = 1.0f - 2.0f * (x * x + y * y);
  m[3] = m[7] = m[11] = m[12] = m[13] = m[14] = 0.0f;
  m[15] = 1.0f;
}

void GRPMATRIX::BuildPerspectiveMatrix(float fov, float aspect, float nearPlane, float farPlane)
{
  // Half the field of view in radians: fov x PI / 180 / 2. For 90 degrees t is 1, so m5 = 1, and
  // an aspect of 2 gives m0 = 0.5.
  float t = (float)std::tan(fov * PI / 360.0);
  memset(m, 0, sizeof(m));
  m[0] = 1.0f / (aspect * t);
  m[5] = 1.0f / t;
  // The planes must differ. With near 1 and far 3, m10 = -2 and m14 = -3: a point at z = -1 gets
  // depth -1 and w 1, one at z = -3 gets depth 3 and w 3, so the divide by w gives -1 and 1.
  m[10] = -(farPlane + nearPlane) / (farPlane - nearPlane);
  m[11] = -1.0f;
  m[14] = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
  flag = 1;
}

void GRPMATRIX::BuildFrustumMatrix(float l, float r, float b, float t, float n, float f)
{
  memset(m, 0, sizeof(m));
  m[0] = 2.0f * n / (r - l);
  m[5] = 2.0f * n / (t - b);
  // These two shift a window that is off centre and are 0 for a symmetric one. With l = -1 and r =
  // 3, m8 is 2 / 4 = 0.5.
  m[8] = (r + l) / (r - l);
  m[9] = (t + b) / (t - b);
  m[10] = -(f + n) / (f - n);
  m[11] = -1.0f;
  m[14] = -2.0f * f * n / (f - n);
  flag = 1;
}

void GRPMATRIX::BuildOrthoMatrix(float l, float r, float b, float t, float n, float f)
{
  memset(m, 0, sizeof(m));
  // Each range is scaled to a width of 2 and then centred by m12..m14. With l = 0 and r = 800, m0
  // = 0.0025 and m12 = -1, so x = 400 lands on 0. The two limits of each pair must differ.
  m[0] = 2.0f / (r - l);
  m[5] = 2.0f / (t - b);
  m[10] = -2.0f / (f - n);
  m[12] = -(r + l) / (r - l);
  m[13] = -(t + b) / (t - b);
  m[14] = -(f + n) / (f - n);
  m[15] = 1.0f;
  flag = 1;
}

void GRPMATRIX::BuildScreenOrthoMatrix(float l, float r, float b, float t, float n, float f)
{
  BuildOrthoMatrix(l, r, b, t, n, f);
  // Only the y scale and offset change sign. With b = 0 and t = 600, y = 0 maps to 1, the top
  // edge, and y = 600 to -1.
  m[5] = -2.0f / (t - b);
  m[13] = (t + b) / (t - b);
}

namespace
{
// Rows x, y, z into the upper-left 3x3 and zero the bottom row but m15.
void SetRows(float* m, const GRPVECTOR& x, const GRPVECTOR& y, const GRPVECTOR& z)
{
  // m12..m14 are not written; the caller must fill them in afterwards.
  m[0] = x.x;
  m[4] = x.y;
  m[8] = x.z;
  m[1] = y.x;
  m[5] = y.y;
  m[9] = y.z;
  m[2] = z.x;
  m[6] = z.y;
  m[10] = z.z;
  m[3] = m[7] = m[11] = 0.0f;
  m[15] = 1.0f;
}
} // namespace

void GRPMATRIX::BuildLookAtMatrix(const GRPVECTOR& eye, const GRPVECTOR& target, const GRPVECTOR& up)
{
  GRPVECTOR f = target - eye;
  f.Normalize();
  // up need not be perpendicular to the view direction, but must not be parallel to it, or the
  // cross product is zero and there is no side axis.
  GRPVECTOR s = GRPVECTOR::CrossProduct(f, up);
  s.Normalize();
  // s and f are perpendicular unit vectors, so u has length 1 without normalising.
  GRPVECTOR u = GRPVECTOR::CrossProduct(s, f);
  SetRows(m, s, u, f * -1.0f);
  // The translation is minus each row times eye, which moves the eye to the origin. The third row
  // is -f, hence the positive sign in m14.
  m[12] = -GRPVECTOR::Dot(s, eye);
  m[13] = -GRPVECTOR::Dot(u, eye);
  m[14] = GRPVECTOR::Dot(f, eye);
  flag = 1;
}

void GRPMATRIX::BuildLookAtMatrixUp(const GRPVECTOR& target, const GRPVECTOR& eye)
{
  // The parameters come as target, then eye, the reverse of BuildLookAtMatrix. For the same points
  // and an up of (0, 1, 0) both give the same view, but this one leaves the flag alone.
  GRPVECTOR z = eye - target;
  z.Normalize();
  GRPVECTOR x = GRPVECTOR::CrossProduct(GRPVECTOR_UP, z);
  x.Normalize();
  GRPVECTOR y = GRPVECTOR::CrossProduct(z, x);
  SetRows(m, x, y, z);
  m[12] = -GRPVECTOR::Dot(x, eye);
  m[13] = -GRPVECTOR::Dot(y, eye);
  m[14] = -GRPVECTOR::Dot(z, eye);
}

//----------------------------------------------------------------------------
// Products and transforms
//----------------------------------------------------------------------------
void GRPMATRIX::Product(const float* a, const float* b, float* out)
{
  // Collected in a local array, so out may be the same matrix as a or b.
  float r[16];
  for (int c = 0; c < 4; c++)
    for (int row = 0; row < 4; row++)
      r[4 * c + row] = a[row] * b[4 * c] + a[4 + row] * b[4 * c + 1] + a[8 + row] * b[4 * c + 2] +
                       a[12 + row] * b[4 * c + 3];
  memcpy(out, r, sizeof(r));
}

void GRPMATRIX::GetMultiplicationMatrix(const GRPMATRIX& a, const GRPMATRIX& b)
{
  Product(a.m, b.m, m);
  flag = 1;
}

void GRPMATRIX::GetMultiplicationMatrix(const GRPMATRIX* a, const GRPMATRIX* b)
{
  GetMultiplicationMatrix(*a, *b);
}

void GRPMATRIX::Multiply(const GRPMATRIX& a, const GRPMATRIX& b)
{
  Product(a.m, b.m, m);
}

GRPMATRIX GRPMATRIX::operator*(const GRPMATRIX& other) const
{
  // The product is constructed directly as the result. Copying a finished matrix instead would
  // reset its flag to 0.
  return GRPMATRIX(*this, other);
}

GRPVECTOR GRPMATRIX::Transform(float x, float y, float z, float w) const
{
  return GRPVECTOR(m[0] * x + m[4] * y + m[8] * z + m[12] * w, m[1] * x + m[5] * y + m[9] * z + m[13] * w,
                   m[2] * x + m[6] * y + m[10] * z + m[14] * w, m[3] * x + m[7] * y + m[11] * z + m[15] * w);
}

GRPVECTOR GRPMATRIX::Transform(const GRPVECTOR& v) const
{
  return Transform(v.x, v.y, v.z, v.w);
}

GRPVECTOR GRPMATRIX::TransformPoint(const GRPVECTOR& v) const
{
  // The 1 brings in the translation. The resulting w is dropped without dividing by it, so for a
  // projection use Transform and divide afterwards.
  GRPVECTOR r = Transform(v.x, v.y, v.z, 1.0f);
  return GRPVECTOR(r.x, r.y, r.z);
}

GRPVECTOR GRPMATRIX::operator*(const GRPVECTOR& v) const
{
  return TransformPoint(v);
}

GRPVECTOR GRPMATRIX::TransformDirection(const GRPVECTOR& v) const
{
  // The 0 leaves the translation out. Surface normals under uneven scaling need GetNormalMatrix
  // instead.
  GRPVECTOR r = Transform(v.x, v.y, v.z, 0.0f);
  return GRPVECTOR(r.x, r.y, r.z);
}

//----------------------------------------------------------------------------
// Inversion and transposition
//----------------------------------------------------------------------------
bool GRPMATRIX::Inverse()
{
  // Adjugate: element (r, c) is the cofactor of (c, r).
  float adjugate[16];
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
    {
      int rows[3], cols[3];
      // Rows skip c and columns skip r, the swap that makes this the adjugate and not the cofactor
      // matrix.
      Others(c, rows);
      Others(r, cols);
      float sign = ((r + c) & 1) ? -1.0f : 1.0f;
      adjugate[4 * c + r] = sign * Minor(m, rows, cols);
    }
  // Along the first row: m0, m4, m8, m12 with the cofactors in adjugate[0..3].
  float det = m[0] * adjugate[0] + m[4] * adjugate[1] + m[8] * adjugate[2] + m[12] * adjugate[3];
  // The test is exact, so a nearly singular matrix is still inverted and may give very large
  // elements.
  if (det == 0.0f)
    return false;
  // m is overwritten only now, after all the minors have been read from it. For a uniform scale by
  // 2, det is 8 and adjugate[0] is 4, giving 0.5.
  for (int i = 0; i < 16; i++)
    m[i] = adjugate[i] / det;
  return true;
}

GRPMATRIX GRPMATRIX::Transpose()
{
  GRPMATRIX t;
  Transposed(m, t.m);
  return *this = t;
}

void GRPMATRIX::GetTransposed(GRPMATRIX& out) const
{
  // The temporary lets out be this same matrix.
  float t[16];
  Transposed(m, t);
  memcpy(out.m, t, sizeof(t));
}

void GRPMATRIX::GetInverseTranspose(GRPMATRIX& out)
{
  Transpose();
  // The answer is not looked at: with a determinant of 0 both this matrix and out end up holding
  // the plain transpose.
  Inverse();
  out.CopyFrom(*this);
}

bool GRPMATRIX::InverseOf3x3(const float* a, float* out)
{
  // a and out are column-major 3x3: element (r, c) at 3c + r.
  auto at = [a](int r, int c) { return a[3 * c + r]; };
  // The results are kept apart from out until a has been fully read, so both may be the same
  // array.
  float adjugate[9];
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++)
    {
      // Cofactor of (c, r): the minor without row c and column r.
      int r0 = c == 0 ? 1 : 0, r1 = c == 2 ? 1 : 2;
      // The two remaining columns in ascending order: r = 0 leaves 1 and 2, r = 1 leaves 0 and 2,
      // r = 2 leaves 0 and 1.
      int c0 = r == 0 ? 1 : 0, c1 = r == 2 ? 1 : 2;
      float minor = at(r0, c0) * at(r1, c1) - at(r0, c1) * at(r1, c0);
      adjugate[3 * c + r] = ((r + c) & 1) ? -minor : minor;
    }
  // adjugate[0..2] hold the cofactors of the first row, so the determinant needs no further
  // minors.
  float det = at(0, 0) * adjugate[0] + at(0, 1) * adjugate[1] + at(0, 2) * adjugate[2];
  if (det == 0.0f)
  {
    // out is filled even on failure, because GetNormalMatrix and Invert3x3 use it without checking
    // the answer.
    memmove(out, a, 9 * sizeof(float));
    return false;
  }
  for (int i = 0; i < 9; i++)
    out[i] = adjugate[i] / det;
  return true;
}

void GRPMATRIX::GetNormalMatrix(float* out) const
{
  float a[9], inverse[9];
  Get3x3(a);
  InverseOf3x3(a, inverse);
  // Reading inverse with r and c exchanged does the transposing. A scale of (2, 1, 1) gives the
  // diagonal 0.5, 1, 1, which keeps normals perpendicular to the scaled surface.
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++)
      out[3 * c + r] = inverse[3 * r + c];
}

void GRPMATRIX::Invert3x3()
{
  float a[9], inverse[9];
  Get3x3(a);
  InverseOf3x3(a, inverse);
  // Set3x3 clears everything else, so the translation is lost too.
  Set3x3(inverse);
}

void GRPMATRIX::Transpose3x3()
{
  float a[9];
  // Saved before the clearing below, which would otherwise wipe the elements to be transposed.
  Get3x3(a);
  memset(m, 0, sizeof(m));
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++)
      m[4 * c + r] = a[3 * r + c];
}

//----------------------------------------------------------------------------
// Reading
//----------------------------------------------------------------------------
void GRPMATRIX::GetTranslation(GRPPOINT& point) const
{
  point.x = m[12];
  point.y = m[13];
  point.z = m[14];
}

GRPVECTOR GRPMATRIX::GetRow0() const
{
  return GRPVECTOR(m[0], m[4], m[8], m[12]);
}

GRPVECTOR GRPMATRIX::GetRow1() const
{
  return GRPVECTOR(m[1], m[5], m[9], m[13]);
}

GRPVECTOR GRPMATRIX::GetForward() const
{
  // For a matrix from BuildLookAtMatrix this is the unit direction f with -Dot(f, eye) as fourth
  // component; its four-component product with (x, y, z, 1) is a point's distance in front of the
  // eye.
  return GRPVECTOR(-m[2], -m[6], -m[10], -m[14]);
}

GRPVECTOR GRPMATRIX::GetQuaternion() const
{
  // Towards a half turn w goes to 0 and the quotients below lose every
  // digit (at the half turn they are not numbers): for turns of 120 degrees
  // or more (trace at most 0) the robust form reads the rotation.
  if (!(m[0] + m[5] + m[10] > 0.0f))
  {
    // The negated comparison also sends a trace that is not a number this way.
    float x, y, z, ww;
    GetQuaternion(x, y, z, ww);
    return GRPVECTOR(x, y, z, ww);
  }
  double w = std::sqrt(1.0 + m[0] + m[5] + m[10]) / 2.0;
  double w4 = 4.0 * w;
  // A turn of 90 degrees about z from BuildRotationMatrixZ has m1 = 1 and m4 = -1, so w is 0.7071
  // and z is -2 / 2.8284 = -0.7071: the opposite sign to the quaternion that builds the same
  // matrix.
  return GRPVECTOR((float)((m[9] - m[6]) / w4), (float)((m[2] - m[8]) / w4), (float)((m[4] - m[1]) / w4),
                   (float)w);
}

void GRPMATRIX::GetQuaternion(float& x, float& y, float& z, float& w) const
{
  float trace = m[0] + m[5] + m[10];
  if (trace > 0.0f)
  {
    // s is 1 / (4w), so 0.25 / s gives w back and the differences only need multiplying.
    float s = 0.5f / std::sqrt(trace + 1.0f);
    w = 0.25f / s;
    x = (m[9] - m[6]) * s;
    y = (m[2] - m[8]) * s;
    z = (m[4] - m[1]) * s;
  }
  else if (m[0] > m[5] && m[0] > m[10])
  {
    // Here s is 4x. For a half turn about x the diagonal is 1, -1, -1, so s = 4, x = 1 and the
    // rest are 0. Taking the largest diagonal term keeps s at 2 or more for a pure rotation, so
    // the divisions stay accurate.
    float s = 2.0f * std::sqrt(1.0f + m[0] - m[5] - m[10]);
    w = (m[9] - m[6]) / s;
    x = s / 4.0f;
    y = (m[4] + m[1]) / s;
    z = (m[8] + m[2]) / s;
  }
  else if (m[5] > m[10])
  {
    float s = 2.0f * std::sqrt(1.0f + m[5] - m[0] - m[10]);
    w = (m[2] - m[8]) / s;
    x = (m[4] + m[1]) / s;
    y = s / 4.0f;
    z = (m[9] + m[6]) / s;
  }
  else
  {
    float s = 2.0f * std::sqrt(1.0f + m[10] - m[0] - m[5]);
    w = (m[4] - m[1]) / s;
    x = (m[8] + m[2]) / s;
    y = (m[9] + m[6]) / s;
    z = s / 4.0f;
  }
}

GRPVECTOR GRPMATRIX::GetXAxis()
{
  return GRPVECTOR(1.0f, 0.0f, 0.0f, 1.0f);
}

std::string GRPMATRIX::ToString() const
{
  std::string text;
  // Each number takes at most a sign, 39 digits, a point and 6 decimals, 47 characters; the line
  // break and the terminator come on top.
  char line[256]; // four "%f" of the largest float take 188 characters
  for (int i = 0; i < 16; i += 4)
  {
    // Each line is a column of the matrix, not a row, and its numbers run together: the identity
    // begins with 1.0000000.0000000.0000000.000000.
    KFORMATTER::FormatNarrow(line, sizeof(line), "%f%f%f%f\n", (double)m[i], (double)m[i + 1],
                             (double)m[i + 2], (double)m[i + 3]);
    text += line;
  }
  return text;
}
