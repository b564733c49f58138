#ifndef MOPRA_PLATFORM_GRPSCREENAREA_H
#define MOPRA_PLATFORM_GRPSCREENAREA_H

#include <cstdint>

// The window area input devices measure against: its place on the desktop,
// its size and the native handle. The graphics screen implements it.
class GRPSCREENAREA
{
public:
  GRPSCREENAREA() = default;
  GRPSCREENAREA(const GRPSCREENAREA&) = delete;
  GRPSCREENAREA& operator=(const GRPSCREENAREA&) = delete;
  virtual ~GRPSCREENAREA() = default;

  virtual void GetPosition(int32_t* x, int32_t* y) = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual void* GetHandle() const = 0;
};

#endif
