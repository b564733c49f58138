#ifndef MOPRA_FOUNDATION_KFBXKEYVALUES_H
#define MOPRA_FOUNDATION_KFBXKEYVALUES_H

#include <string>
#include <string_view>

// The values of an FBX curve's keys ("KeyValueFloat"), which a float holds
// (KFBXNUMBERS), or the curve is left out.
class KFBXKEYVALUES
{
public:
  // The line that says the curve of that name and id is left out.
  static std::string LeftOut(std::string_view file, std::string_view curve, long long id);
};

#endif
