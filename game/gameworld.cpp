/*
 * Holds the process's one GAMEWORLD, built at the first Get.
 */
#include "game/gameworld.h"

GAMEWORLD& GAMEWORLD::Get()
{
  static GAMEWORLD world;
  return world;
}
