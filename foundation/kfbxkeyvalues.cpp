/*
 * Builds the messages reporting that an animation curve is left out because of a bad key value,
 * time or attribute. Each public method supplies only the fault's wording, and CurveLeftOut puts
 * the file, curve and id around it.
 */
#include "foundation/kfbxkeyvalues.h"

std::string KFBXKEYVALUES::LeftOut(std::string_view file, std::string_view curve, long long id)
{
  return CurveLeftOut(file, curve, id, "a key value that is not a number a float holds");
}

std::string KFBXKEYVALUES::TimeLeftOut(std::string_view file, std::string_view curve, long long id)
{
  return CurveLeftOut(file, curve, id, "a key time that is not a whole number a 64-bit integer holds");
}

std::string KFBXKEYVALUES::AttributeLeftOut(std::string_view file, std::string_view curve, long long id)
{
  return CurveLeftOut(file, curve, id, "a key attribute that is not a whole number a 64-bit integer holds");
}

std::string KFBXKEYVALUES::CurveLeftOut(std::string_view file, std::string_view curve, long long id,
                                        std::string_view fault)
{
  // The views are copied into strings because operator+ does not join a string with a string_view.
  return "\"" + std::string(file) + "\": curve \"" + std::string(curve) + "\" (" + std::to_string(id) + ") has " +
         std::string(fault) + ": the curve is left out";
}
