#ifndef MOPRA_SCENEXML_AICOMMAND_H
#define MOPRA_SCENEXML_AICOMMAND_H

#include <cstdint>

#include "foundation/grpstring.h"
#include "foundation/kmap.h"
#include "foundation/kvar.h"

namespace AI
{
// Command types.
enum
{
  COMMAND_CHANGESTATE = 1,
  COMMAND_CHANGEOVERLAY = 2,
  COMMAND_ALTERPROPERTY = 3,
  COMMAND_PUSHSTATE = 6
};

// A key-bound command of a controller. Owns the values it assigns.
class COMMAND
{
public:
  COMMAND() = default;
  COMMAND(const COMMAND&) = delete;
  COMMAND& operator=(const COMMAND&) = delete;
  ~COMMAND()
  {
    for (uint32_t i = 0; i < values.values.size; i++)
      delete values.values.data[i];
  }

  int type = COMMAND_CHANGESTATE;
  uint32_t key = 0;
  uint32_t target = 0;
  GRPSTRING name;
  KMAP<uint32_t, uint32_t> overlayStatus;
  KMAP<uint32_t, KVAR*> values;
};
} // namespace AI

#endif
