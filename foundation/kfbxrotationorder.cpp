/*
 * Builds a rotation from three axis angles in a chosen order, and reads that order from a property
 * value. Read maps what it cannot use to XYZ and remembers why in two flags; Report turns the
 * flags into one warning and clears them. BuildMatrix is static and touches no flags, so its own
 * fallback to XYZ goes unreported.
 */
#include "foundation/kfbxrotationorder.h"

#include "foundation/klogsink.h"

void KFBXROTATIONORDER::BuildMatrix(float x, float y, float z, int32_t order, GRPMATRIX& out)
{
  GRPMATRIX rx, ry, rz, first;
  rx.BuildRotationMatrixX(x);
  ry.BuildRotationMatrixY(y);
  rz.BuildRotationMatrixZ(z);
  // The axis named first turns first: it stands rightmost in the product.
  const GRPMATRIX* axes[3];
  // axes holds the product from left to right: ZXY gives Ry x Rx x Rz, so Z turns first.
  switch (order)
  {
  case XZY: axes[0] = &ry, axes[1] = &rz, axes[2] = &rx; break;
  case YZX: axes[0] = &rx, axes[1] = &rz, axes[2] = &ry; break;
  case YXZ: axes[0] = &rz, axes[1] = &rx, axes[2] = &ry; break;
  case ZXY: axes[0] = &ry, axes[1] = &rx, axes[2] = &rz; break;
  case ZYX: axes[0] = &rx, axes[1] = &ry, axes[2] = &rz; break;
  default: axes[0] = &rz, axes[1] = &ry, axes[2] = &rx; break;
  }
  first.GetMultiplicationMatrix(*axes[0], *axes[1]);
  out.GetMultiplicationMatrix(first, *axes[2]);
}

int32_t KFBXROTATIONORDER::Read(double value)
{
  // Cast only inside the range: 1e30 or NaN has no int.
  if (value >= XYZ && value <= ZYX && (double)(int32_t)value == value)
    return (int32_t)value;
  // 2.5, -1 and NaN count as unknown; only exactly 6 is spheric.
  if (value == SPHERIC_XYZ)
    spheric = true;
  else
    unknown = true;
  return XYZ;
}

const char* KFBXROTATIONORDER::Taken() const
{
  return spheric ? (unknown ? "spheric and unknown rotation orders" : "spheric rotation order")
                 : "unknown rotation order";
}

void KFBXROTATIONORDER::Report(const char* source, const char* file)
{
  if (spheric || unknown)
    KLOGSINK::Log(source, 3, "\"%s\": %s taken as XYZ", file ? file : "", Taken());
  spheric = unknown = false;
}

void KFBXROTATIONORDER::Report(const char* source, const char16_t* file)
{
  if (spheric || unknown)
    KLOGSINK::Log(source, 3, "\"%ls\": %s taken as XYZ", file ? file : u"", Taken());
  spheric = unknown = false;
}
