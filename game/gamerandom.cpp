/*
 * Wraps rand and srand, whose one state the whole process shares.
 */
#include "game/gamerandom.h"

#include <cstdlib> // rand, srand

int GAMERANDOM::Next()
{
  return rand() & 0x7FFF;
}

void GAMERANDOM::Seed(unsigned value)
{
  srand(value);
}

GAMERANDOM& GAMERANDOM::Get()
{
  static GAMERANDOM generator;
  return generator;
}
