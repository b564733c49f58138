#ifndef MOPRA_FOUNDATION_KFBXROTATIONORDER_H
#define MOPRA_FOUNDATION_KFBXROTATIONORDER_H

#include <cstdint>

#include "foundation/grpmatrix.h"

// The Euler orders of an FBX model's "RotationOrder": 0 XYZ (X turns
// first: Rz x Ry x Rx), 1 XZY, 2 YZX, 3 YXZ, 4 ZXY, 5 ZYX. Order 6
// (spheric XYZ) and values out of range are taken as XYZ; a load notes
// them and says so in one line when it ends.
class KFBXROTATIONORDER
{
public:
  enum ORDER : int32_t
  {
    XYZ = 0,
    XZY = 1,
    YZX = 2,
    YXZ = 3,
    ZXY = 4,
    ZYX = 5,
    SPHERIC_XYZ = 6,
  };

  // The rotation of the angles (degrees) in the order; XYZ for any other.
  static void BuildMatrix(float x, float y, float z, int32_t order, GRPMATRIX& out);
  // The order the property value names (0 to 5); others give XYZ and are
  // noted.
  int32_t Read(double value);
  // One warning from source naming the file, when an order was taken as
  // XYZ; then forgets it.
  void Report(const char* source, const char* file);
  void Report(const char* source, const char16_t* file);

private:
  // What was taken as XYZ, for the report.
  const char* Taken() const;

  bool spheric = false;
  bool unknown = false;
};

#endif
