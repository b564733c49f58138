#ifndef MOPRA_PLATFORM_INPPATH_H
#define MOPRA_PLATFORM_INPPATH_H

#include "foundation/kvector.h"
#include "platform/inppathpoint.h"

// A stroke of pointer positions; owns its points.
class INPPATH
{
public:
  INPPATH() = default;
  INPPATH(const INPPATH&) = delete;
  INPPATH& operator=(const INPPATH&) = delete;
  virtual ~INPPATH();

  // Called on every poll of a press; strokes are not recorded, so paths stay
  // empty.
  bool AddPoint(float x, float y, float z, int flag) { return true; }
  bool DeleteAll();

  KVECTOR<INPPATHPOINT*>* GetPoints() { return &points; }
  uint32_t GetPointCount() const { return points.size; }
  INPPATHPOINT* GetFirstPoint() const { return points.size ? points.data[0] : nullptr; }
  INPPATHPOINT* GetLastPoint() const { return points.size ? points.data[points.size - 1] : nullptr; }

  // Degrees in [0, 360) from the first to the last point, 0 with fewer than
  // two points.
  float GetAngle() const;
  int GetSquaredDistance() const;
  bool IsInside(int x, int y, int width, int height) const;

protected:
  KVECTOR<INPPATHPOINT*> points;
};

#endif
