#include "foundation/kfbxkeyvalues.h"

std::string KFBXKEYVALUES::LeftOut(std::string_view file, std::string_view curve, long long id)
{
  return "\"" + std::string(file) + "\": curve \"" + std::string(curve) + "\" (" + std::to_string(id) +
         ") has a key value that is not a number a float holds: the curve is left out";
}
