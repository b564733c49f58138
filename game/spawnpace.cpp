/*
 * Adds up frame time weighted by strength and reports a spawn when the sum exceeds the cost.
 */
#include "game/spawnpace.h"

int SPAWNPACE::Step(int elapsedSeconds, float frameMs)
{
  int strength = GetStrength(elapsedSeconds);
  accumulator += (float)(2 * strength) * frameMs;
  // The sum must exceed the cost: at strength 1 and 10 ms a frame adds 20, so frame 250 reaches
  // 5000 and frame 251 spawns, leaving 20.
  if (accumulator <= (float)SPAWN_COST)
    return 0;
  accumulator -= (float)SPAWN_COST;
  return strength;
}
