#ifndef MOPRA_PLATFORM_INPCURSORMOTION_H
#define MOPRA_PLATFORM_INPCURSORMOTION_H

#include <cstdint>

#include "platform/inppath.h"

// Direction codes of a stroke: sectors centred on the given angle, 0 degrees
// along +x, 90 along +y (upwards for mouse cursors).
const int INPCURSORMOTION_DIRECTION_NONE = 0;
const int INPCURSORMOTION_DIRECTION_UP = 1;         // 90
const int INPCURSORMOTION_DIRECTION_DOWN = 2;       // 270
const int INPCURSORMOTION_DIRECTION_RIGHT = 3;      // 0
const int INPCURSORMOTION_DIRECTION_LEFT = 4;       // 180
const int INPCURSORMOTION_DIRECTION_UPRIGHT = 5;    // 45
const int INPCURSORMOTION_DIRECTION_UPLEFT = 6;     // 135
const int INPCURSORMOTION_DIRECTION_DOWNRIGHT = 7;  // 315
const int INPCURSORMOTION_DIRECTION_DOWNLEFT = 8;   // 225

// The press of a cursor's button: whether it is down, its stroke and the
// time of the last release.
class INPCURSORMOTION : public INPPATH
{
public:
  INPCURSORMOTION() = default;
  ~INPCURSORMOTION() override = default;

  int GetDirection(bool eightSectors) const;

  bool IsRecording() const { return recording; }
  void SetRecording(bool value) { recording = value; }
  uint64_t GetReleaseTime() const { return releaseTime; }
  void SetReleaseTime(uint64_t value) { releaseTime = value; }
  bool IsFinished() const { return !recording && points.size >= 1; }
  bool Reset();

private:
  bool recording = false;
  uint64_t releaseTime = 0; // milliseconds on the cursor's timer
};

#endif
