/*
 * Supplies the shared empty text and the copy into an owned string.
 */
#include "import/fbxtext.h"

// Zero count units and a terminator, the layout GetSize() reads.
const char16_t FBXTEXT::EMPTY[FBXTEXT::COUNT_UNITS + 1] = {};

GRPSTRING FBXTEXT::String() const
{
  GRPSTRING copy((const char16_t*)nullptr);
  copy.Set(View());
  return copy;
}
