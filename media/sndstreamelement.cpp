/*
 * Tears down a stream element, nulling the outside pointer registered through SetHolder.
 */
#include "media/sndstreamelement.h"

SNDSTREAMELEMENT::~SNDSTREAMELEMENT()
{
  channels = 0;
  rate = 0;
  file = nullptr;
  if (holder)
    *holder = nullptr;
}
