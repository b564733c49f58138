#include "geometry/grpanimationextrapolation.h"

#include <cmath> // floor

namespace GRPANIMATION
{
void EXTRAPOLATION::SetType(char letter)
{
  type = letter == REPEAT || letter == RELATIVE || letter == MIRROR || letter == KEEP_SLOPE ? letter : (char)CONSTANT;
}

void EXTRAPOLATION::SetTypeText(std::string_view written)
{
  while (!written.empty() && (written.front() == '"' || written.front() == ' '))
    written.remove_prefix(1);
  if (written.empty())
    return SetType(CONSTANT);
  if (written.front() < '0' || written.front() > '9')
    return SetType(written.front());
  int code = 0;
  for (size_t i = 0; i < written.size() && i < 3 && written[i] >= '0' && written[i] <= '9'; i++)
    code = code * 10 + (written[i] - '0');
  SetType((char)code);
}

double EXTRAPOLATION::CubicSlope(const double x[4], const double y[4], double ticks, bool last)
{
  const int a = last ? 2 : 0;
  const double along = x[a + 1] - x[a], span = x[3] - x[0];
  if (along <= 0.0 || span <= 0.0 || ticks <= 0.0)
    return 0.0;
  return (y[a + 1] - y[a]) / along * span / ticks;
}

double EXTRAPOLATION::Continued(int64_t t, int64_t end, double endValue, double slope)
{
  // In double: times at the ends of the tick range do not overflow.
  return endValue + slope * ((double)t - (double)end);
}

bool EXTRAPOLATION::Place(int64_t t, int64_t first, int64_t last, int64_t* within, int64_t* cycles) const
{
  if (type == CONSTANT || type == KEEP_SLOPE || last <= first || repetitions == 0)
    return false;
  // In double: times at the ends of the tick range do not overflow.
  const double period = (double)last - (double)first;
  double k = std::floor(((double)t - (double)first) / period);
  double offset = (double)t - (double)first - k * period; // [0, period)
  // Cycle 0 is the keys themselves; a count of cycles ends at the far end
  // of the last one.
  if (repetitions > 0 && k > (double)repetitions)
  {
    k = (double)repetitions;
    offset = period;
  }
  else if (repetitions > 0 && k < -(double)repetitions)
  {
    k = -(double)repetitions;
    offset = 0.0;
  }
  if (offset < 0.0)
    offset = 0.0;
  if (offset > period)
    offset = period;
  bool mirrored = type == MIRROR && std::fmod(std::fabs(k), 2.0) == 1.0;
  *within = mirrored ? last - (int64_t)offset : first + (int64_t)offset;
  if (*within < first)
    *within = first;
  if (*within > last)
    *within = last;
  const double most = 1e15; // cycles a relative shift counts at most
  *cycles = type == RELATIVE ? (int64_t)(k > most ? most : k < -most ? -most : k) : 0;
  return true;
}
} // namespace GRPANIMATION
