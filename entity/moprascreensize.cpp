/*
 * Keeps the two size pairs, zero until written, and sets both in one call.
 */
#include "entity/moprascreensize.h"

namespace MOPRA
{
int32_t SCREENWIDTH = 0;
int32_t SCREENHEIGHT = 0;
int32_t WINDOWWIDTH = 0;
int32_t WINDOWHEIGHT = 0;

void FollowScreenSize(int32_t width, int32_t height)
{
  SCREENWIDTH = WINDOWWIDTH = width;
  SCREENHEIGHT = WINDOWHEIGHT = height;
}
} // namespace MOPRA
