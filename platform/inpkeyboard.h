/*
 * Passes the device interface on unchanged, so a derived keyboard still has to supply SetScreen.
 */
#ifndef MOPRA_PLATFORM_INPKEYBOARD_H
#define MOPRA_PLATFORM_INPKEYBOARD_H

#include <cstdint>

#include "platform/inpdevice.h"

// Base of the platform keyboards.
class INPKEYBOARD : public INPDEVICE
{
public:
  INPKEYBOARD() = default;
  ~INPKEYBOARD() override = default;

protected:
  int32_t reserved = 0;
};

#endif
