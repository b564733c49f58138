#ifndef MOPRA_TESTS_SUPPORT_FBXCURVERULE_H
#define MOPRA_TESTS_SUPPORT_FBXCURVERULE_H

#include <string>

// The FBX rule for curves, worked out here apart from the readers, for the
// tests of every FBX reader.
namespace FBXCURVERULE
{
const double TICKS_PER_SECOND = 46186158000.0;

// One side of a cubic segment: slope in values per second and weight as a
// part of the segment's length.
struct TANGENT
{
  double slope;
  double weight;
};

// A cubic segment from (0, y0) to (1, y1) in time scaled to the segment
// (seconds long), its control points a weight along each tangent: the value
// at the scaled time u, where the curve's own time equals u (found by
// halving; the time of a segment with weights up to 1 only grows).
inline double Cubic(double y0, double y1, double seconds, TANGENT right, TANGENT left, double u)
{
  const double x[4] = {0.0, right.weight, 1.0 - left.weight, 1.0};
  const double y[4] = {y0, y0 + right.weight * right.slope * seconds, y1 - left.weight * left.slope * seconds, y1};
  auto at = [](const double p[4], double s) {
    double r = 1.0 - s;
    return r * r * r * p[0] + 3.0 * r * r * s * p[1] + 3.0 * r * s * s * p[2] + s * s * s * p[3];
  };
  double low = 0.0, high = 1.0;
  for (int i = 0; i < 200; i++)
  {
    double middle = 0.5 * (low + high);
    (at(x, middle) < u ? low : high) = middle;
  }
  return at(y, 0.5 * (low + high));
}

// The text with every occurrence of from replaced by to.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}
} // namespace FBXCURVERULE

#endif
