#ifndef MOPRA_GEOMETRY_GRPANIMATIONEXTRAPOLATION_H
#define MOPRA_GEOMETRY_GRPANIMATIONEXTRAPOLATION_H

#include <cstdint>
#include <string_view>

namespace GRPANIMATION
{
// What an FBX curve does before its first or after its last key
// ("Pre-Extrapolation", "Post-Extrapolation"): hold the end key, repeat
// the keys, repeat them shifted by the change over them each time
// (relative), repeat them mirrored, for a count of cycles or without
// end, or go on along the end key's slope. Every FBX reader's curves map
// their times through it.
class EXTRAPOLATION
{
public:
  // The file's letters.
  enum TYPE : char
  {
    CONSTANT = 'C',
    REPEAT = 'R',
    RELATIVE = 'A',
    MIRROR = 'M',
    KEEP_SLOPE = 'K',
  };

  // The type of the file's "Type" letter; others hold the end key.
  void SetType(char letter);
  // The same from the text the file wrote: the letter, quoted or not, or
  // its character code.
  void SetTypeText(std::string_view written);
  char GetType() const { return type; }
  // The file's "Repetition": cycles, negative for no end.
  void SetRepetitions(int64_t count) { repetitions = count; }
  bool IsConstant() const { return type == CONSTANT; }
  bool KeepsSlope() const { return type == KEEP_SLOPE; }

  // The slope (values per tick) at the first or the last key of a cubic
  // segment ticks long, from its control points (x in any unit of time):
  // along P0 P1 or P2 P3; 0 along a handle of no length.
  static double CubicSlope(const double x[4], const double y[4], double ticks, bool last);
  // The value at t going on from the end key (at end, of endValue) along
  // slope (values per tick).
  static double Continued(int64_t t, int64_t end, double endValue, double slope);

  // Where time t, beyond the keys from first to last, falls in them: the
  // time within and the cycles it lies past them (negative before), by
  // which a relative repeat shifts the value by the change from the first
  // to the last key. False when the end key's value holds or its slope
  // goes on.
  bool Place(int64_t t, int64_t first, int64_t last, int64_t* within, int64_t* cycles) const;

private:
  char type = CONSTANT;
  int64_t repetitions = -1;
};
} // namespace GRPANIMATION

#endif
