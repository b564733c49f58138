#ifndef MOPRA_FOUNDATION_GRPMATRIX_H
#define MOPRA_FOUNDATION_GRPMATRIX_H

#include <cstdint>
#include <string>

#include "foundation/grppoint.h"
#include "foundation/grpvector.h"

// 4x4 single-precision transform, column-major as OpenGL takes it: element
// (row r, column c) is m[4c + r], the translation is m[12..14], vectors are
// columns, and in A x B the transform B applies first. Angles are degrees.
//
// The flag byte records which operation last wrote the matrix (1 after the
// identity, assignment, products and most builders; 0 after construction
// and ClearFlag). No matrix operation reads it.
class GRPMATRIX
{
public:
  float m[16];
  uint8_t flag = 0;

  //--- construction and copying (flag 0)
  GRPMATRIX();
  explicit GRPMATRIX(int mode); // mode 1: identity, otherwise zero
  explicit GRPMATRIX(const float* values);
  GRPMATRIX(const GRPMATRIX& other);
  explicit GRPMATRIX(const GRPMATRIX* other);

  GRPMATRIX operator=(const GRPMATRIX& other); // flag 1
  GRPMATRIX Assign(const GRPMATRIX& other);    // flag untouched
  void CopyFrom(const GRPMATRIX& other);       // flag untouched
  void Set(const float* values);               // 16 values, storage order
  void Set(const double* values);              // 16 values, narrowed
  void Set3x4(const float* values);            // m0-2, m4-6, m8-10, m12-14
  // m0-2, m4-6, m8-10 from the nine values; m3, m7, m11..m15 set to 0.
  void Set3x3(const float* values);
  void CopyTo(float* values) const;
  void Get3x3(float* values) const;
  void SetIdentity();
  void ClearFlag() { flag = 0; }
  void SetFlag(int a = 0, int b = 0, int c = 0); // flag 1; the values are ignored
  uint8_t GetFlag() const { return flag; }

  //--- builders
  void BuildTranslationMatrix(float x, float y, float z);
  void BuildTranslationMatrix(const GRPVECTOR& v);
  void SetTranslationMatrix(float x, float y, float z); // flag 1
  void BuildScaleMatrix(float x, float y, float z);
  void BuildScaleMatrix(const GRPVECTOR& v);
  // Identity with m4 = a b, m8 = a c, m9 = b c.
  void BuildShearMatrix(float a, float b, float c);
  void BuildRotationMatrixX(float angle);
  void BuildRotationMatrixY(float angle);
  void BuildRotationMatrixZ(float angle);
  // Rz x Ry x Rx: the X rotation applies first.
  void BuildRotationMatrix(float x, float y, float z);
  void BuildRotationMatrix(const GRPVECTOR& angles);
  // Code 0: transpose of Rx x Ry x Rz; code 5: transpose of Rz x Ry x Rx;
  // any other code writes nothing. Returns the code.
  int BuildRotationMatrixByOrder(float x, float y, float z, int order);
  void BuildAxisAngleRotationMatrix(float angle, float ax, float ay, float az);
  void BuildAxisAngleRotationMatrix(float angle, const GRPVECTOR& axis);
  void BuildRotationFromQuaternion(float x, float y, float z, float w);
  // Vertical field of view in degrees; clip depth -1..1; m15 = 0.
  void BuildPerspectiveMatrix(float fov, float aspect, float nearPlane, float farPlane);
  void BuildFrustumMatrix(float l, float r, float b, float t, float n, float f);
  void BuildOrthoMatrix(float l, float r, float b, float t, float n, float f);
  // The ortho matrix with y growing downwards, as screen pixels do.
  void BuildScreenOrthoMatrix(float l, float r, float b, float t, float n, float f);
  void BuildLookAtMatrix(const GRPVECTOR& eye, const GRPVECTOR& target, const GRPVECTOR& up);
  // View matrix with up (0, 1, 0); the third row is (eye - target), not negated.
  void BuildLookAtMatrixUp(const GRPVECTOR& target, const GRPVECTOR& eye);

  //--- products and transforms
  void GetMultiplicationMatrix(const GRPMATRIX& a, const GRPMATRIX& b); // flag 1
  void GetMultiplicationMatrix(const GRPMATRIX* a, const GRPMATRIX* b); // flag 1
  void Multiply(const GRPMATRIX& a, const GRPMATRIX& b);                // flag untouched
  GRPMATRIX operator*(const GRPMATRIX& other) const;
  // M x (x, y, z, 1) with w = 0 in the result.
  GRPVECTOR TransformPoint(const GRPVECTOR& v) const;
  GRPVECTOR operator*(const GRPVECTOR& v) const;
  // Upper-left 3x3 times (x, y, z); w = 0.
  GRPVECTOR TransformDirection(const GRPVECTOR& v) const;
  // M x (x, y, z, w), all four components.
  GRPVECTOR Transform(float x, float y, float z, float w) const;
  GRPVECTOR Transform(const GRPVECTOR& v) const;

  // Inverts in place; a matrix whose determinant is exactly 0 stays as it
  // is (answer false). The flag is not touched.
  bool Inverse();
  GRPMATRIX Transpose(); // through operator=, so flag 1
  void GetTransposed(GRPMATRIX& out) const;
  // this becomes the inverse of its transpose; out receives its elements.
  void GetInverseTranspose(GRPMATRIX& out);
  // Transpose of the inverse of the upper-left 3x3, column-major. A singular
  // 3x3 is taken as its own inverse, as Inverse does for 4x4.
  void GetNormalMatrix(float* out) const;
  void Invert3x3();    // Set3x3 of the inverse of the upper-left 3x3 (m15 = 0)
  void Transpose3x3(); // m3, m7, m11..m15 set to 0

  //--- reading
  void GetTranslation(GRPPOINT& point) const;
  GRPVECTOR GetRow0() const;
  GRPVECTOR GetRow1() const;
  // (-m2, -m6, -m10, -m14): the viewing direction of a view matrix.
  GRPVECTOR GetForward() const;
  // Quaternion of the matrix as stored, that is of the transposed rotation.
  // Simple form: w from the trace alone, as (x, y, z, w); turns of 120
  // degrees or more (trace at most 0) are read by the robust form.
  GRPVECTOR GetQuaternion() const;
  // Robust form: chooses the largest diagonal term.
  void GetQuaternion(float& x, float& y, float& z, float& w) const;
  static GRPVECTOR GetXAxis(); // (1, 0, 0, 1)
  // Four lines of four "%f" values in storage order, no separator.
  std::string ToString() const;

private:
  void BuildAxisRotation(float angle, int a, int b);
  // The product a x b, for operator* (so that the result keeps flag 1).
  GRPMATRIX(const GRPMATRIX& a, const GRPMATRIX& b);
  static void Product(const float* a, const float* b, float* out);
  static bool InverseOf3x3(const float* in, float* out);
};

#endif
