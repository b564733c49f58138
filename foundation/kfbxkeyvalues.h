#ifndef MOPRA_FOUNDATION_KFBXKEYVALUES_H
#define MOPRA_FOUNDATION_KFBXKEYVALUES_H

#include <string>
#include <string_view>

// The keys of an FBX curve: values ("KeyValueFloat") a float holds, times
// ("KeyTime") and attributes a 64-bit integer holds (KFBXNUMBERS), or the
// curve is left out.
class KFBXKEYVALUES
{
public:
  // The line that says the curve of that name and id is left out for a
  // key value.
  static std::string LeftOut(std::string_view file, std::string_view curve, long long id);
  // The same for a key time.
  static std::string TimeLeftOut(std::string_view file, std::string_view curve, long long id);
  // The same for a key attribute's flags or reference count
  // ("KeyAttrFlags", "KeyAttrRefCount"), which a 64-bit integer holds.
  static std::string AttributeLeftOut(std::string_view file, std::string_view curve, long long id);

private:
  static std::string CurveLeftOut(std::string_view file, std::string_view curve, long long id,
                                  std::string_view fault);
};

#endif
