#ifndef MOPRA_GRAPHICS_GRPKEPTFRAMEBUFFER_H
#define MOPRA_GRAPHICS_GRPKEPTFRAMEBUFFER_H

#include <cstdint>

// The framebuffer bound when it is made, bound again by Restore: a set-up
// that binds a framebuffer of its own leaves the caller's target bound (the
// window only when the window was bound).
class GRPKEPTFRAMEBUFFER
{
public:
  GRPKEPTFRAMEBUFFER();
  GRPKEPTFRAMEBUFFER(const GRPKEPTFRAMEBUFFER&) = delete;
  GRPKEPTFRAMEBUFFER& operator=(const GRPKEPTFRAMEBUFFER&) = delete;

  void Restore() const;
  uint32_t Get() const { return kept; }

private:
  uint32_t kept;
};

#endif
