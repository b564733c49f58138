#include "entity/mopraframetime.h"

namespace MOPRA
{
int32_t FRAMETIME = 0;
} // namespace MOPRA
