#ifndef MOPRA_IMPORT_FBXDATA_H
#define MOPRA_IMPORT_FBXDATA_H

#include <cstdint>
#include <vector>

#include "foundation/grpstring.h"

// One line of an FBX text file as the reader keeps it. Block lines: value
// the id, text3 the name, text2 the class. P lines: key the property name,
// text1 the type, text2 the label, text3 the flags, value the rest. C lines:
// key the link kind, value the source id, text3 the destination id, text1
// the property name. Arrays: value the announced count and their numbers.
// A field the line leaves out stays an empty text of the smallest buffer.
struct FBXData
{
  GRPSTRING key{u""};
  GRPSTRING text1{u""};
  GRPSTRING text2{u""};
  GRPSTRING text3{u""};
  GRPSTRING value{u""};
  std::vector<double> numbers;
  std::vector<int64_t> integers;
};

#endif
