#ifndef MOPRA_UI_GRPWIDGETSTYLE_H
#define MOPRA_UI_GRPWIDGETSTYLE_H

#include "foundation/grpstring.h"

// Units of style values.
enum GRPWIDGETSTYLE_UNIT
{
  GRPWIDGETSTYLE_UNIT_PIXELS = 1,
  GRPWIDGETSTYLE_UNIT_PERCENT = 2,
  GRPWIDGETSTYLE_UNIT_VH = 3,
  GRPWIDGETSTYLE_UNIT_VW = 4,
  GRPWIDGETSTYLE_UNIT_VALUE = 5,
};

// One property: a descriptor of the sheet's property table (inherited flag,
// percent reference) or a declared value of a style class (name, text, unit).
class GRPWIDGETSTYLE
{
public:
  GRPWIDGETSTYLE() = default;
  GRPWIDGETSTYLE(int id, bool inherited, int percentOf) : id(id), percentOf(percentOf), inherited(inherited) {}

  GRPSTRING name;
  GRPSTRING value; // leading blanks removed
  int unit = GRPWIDGETSTYLE_UNIT_PIXELS;
  int id = 0;
  int percentOf = 0; // property a percentage is taken of; 0 none
  bool inherited = false;
};

#endif
