/*
 * Holds the process's one settings record, built on first use.
 */
#include "platform/grpsettings.h"

bool GRPAPPLICATION_SOUNDENABLED = false;

GRPSETTINGS& GRPSETTINGS::Get()
{
  static GRPSETTINGS record;
  return record;
}
