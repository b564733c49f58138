#ifndef MOPRA_PLATFORM_INPCURSOR_H
#define MOPRA_PLATFORM_INPCURSOR_H

#include <cstdint>

#include "foundation/grppoint.h"
#include "platform/inpcursormotion.h"
#include "platform/inppathpoint.h"

namespace MOPRA { class TIMER; }

// The pointer of one button of a pointer device. Its x and y are the
// pointer's position in the window's client area, y measured upwards from the
// bottom edge, mapped through a linear range per axis (identity by default).
class INPCURSOR : public INPPATHPOINT
{
public:
  INPCURSOR();
  INPCURSOR(const INPCURSOR&) = delete;
  INPCURSOR& operator=(const INPCURSOR&) = delete;
  ~INPCURSOR() override;

  void Set(float vx, float vy, float vz) override;
  void SetX(float v) override;
  void SetY(float v) override;
  void SetZ(float v) override { z = v; }

  // Press bookkeeping, once per poll of the cursor's button.
  bool SetPressed(bool down);
  bool IsInside(int x, int y, int width, int height) const;

  int GetID() const { return id; }
  void SetID(int value) { id = value; }
  bool IsChanged() const { return changed; }
  void SetChanged(bool value) { changed = value; }
  MOPRA::TIMER* GetTimer() { return timer; }
  INPCURSORMOTION* GetMotion() { return &motionRecord; }

  void SetSourceRange(float minX, float minY, float maxX, float maxY);
  void SetDestinationRange(float minX, float minY, float maxX, float maxY);

  GRPPOINT pointA;
  GRPPOINT pointB;
  GRPPOINT screenPosition;   // desktop pixels
  GRPPOINT motion;           // screen position minus the previous one
  GRPPOINT previousScreenPosition;
  GRPPOINT normalisedPosition; // (x / client width, y from the top / client height)
  GRPPOINT clientPosition;   // client pixels, y measured downwards from the top

private:
  float MapX(float v) const;
  float MapY(float v) const;

  MOPRA::TIMER* timer = nullptr; // measures from the cursor's creation
  int32_t id = 0;
  bool changed = false;
  float sourceMin[2] = {0.0f, 0.0f};
  float sourceMax[2] = {1.0f, 1.0f};
  float destinationMin[2] = {0.0f, 0.0f};
  float destinationMax[2] = {1.0f, 1.0f};
  INPCURSORMOTION motionRecord;
};

#endif
