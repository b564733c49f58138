#include "game/gamerandom.h"

#include <cstdlib> // rand

int GAMERANDOM::Next()
{
  return rand() & 0x7FFF;
}

GAMERANDOM& GAMERANDOM::Get()
{
  static GAMERANDOM generator;
  return generator;
}
