#ifndef MOPRA_TESTS_SUPPORT_FBXCURVERULE_H
#define MOPRA_TESTS_SUPPORT_FBXCURVERULE_H

#include <string>
#include <vector>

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
// One row of the reduced files' table (tests/import/data/fbx-anim-*.fbx):
// node "Model::N" of the file, with its current take named take (null: as
// written), has at that time the value expected in its translation
// (channel 1) or rotation (2) component. Loop rows need a looping clip
// (the entity reader's).
struct ROW
{
  const char* file;
  const char* take;
  double seconds;
  int channel, axis;
  double expected;
  bool loop;
};

// Every key's value holds at its time, and between keys the cubic its
// tangents give, whatever segments come before: TCB keys (not evaluated:
// automatic tangents), a cubic key followed by a key without a tangent bit,
// a cubic segment after a linear one, user tangents without weight flags
// (weight 1/3) and weighted ones (still a straight line); one take of
// several (the current one, else the first); a take from 0.5 to 1.5 s.
inline std::vector<ROW> ReducedFileRows()
{
  const TANGENT automatic = {0.0, 0.33}, ten = {10.0, 1.0 / 3.0};
  return {
      {"fbx-anim-tcb-tangents.fbx", nullptr, 1.0, 1, 0, 10.0, false},
      {"fbx-anim-tcb-tangents.fbx", nullptr, 2.0, 1, 0, 0.0, false},
      {"fbx-anim-tcb-tangents.fbx", nullptr, 0.5, 1, 0, 5.0, false},
      {"fbx-anim-tcb-tangents.fbx", nullptr, 0.25, 1, 0, Cubic(0, 10, 1, automatic, automatic, 0.25), false},
      {"fbx-anim-tcb-tangents.fbx", nullptr, 1.75, 1, 0, Cubic(10, 0, 1, automatic, automatic, 0.75), false},
      {"fbx-anim-cubic-then-linear.fbx", nullptr, 0.25, 1, 0, 2.5, false},
      {"fbx-anim-cubic-then-linear.fbx", nullptr, 0.5, 1, 0, 5.0, false},
      {"fbx-anim-cubic-then-linear.fbx", nullptr, 1.0, 1, 0, 10.0, false},
      {"fbx-anim-cubic-then-linear.fbx", nullptr, 1.5, 1, 0, 15.0, false},
      {"fbx-anim-linear-then-cubic.fbx", nullptr, 0.5, 1, 0, 5.0, false},
      {"fbx-anim-linear-then-cubic.fbx", nullptr, 1.5, 1, 0, 15.0, false},
      {"fbx-anim-linear-then-cubic.fbx", nullptr, 2.0, 1, 0, 20.0, false},
      {"fbx-anim-linear-then-cubic.fbx", nullptr, 2.5, 1, 0, Cubic(20, 30, 1, ten, ten, 0.5), false},
      {"fbx-anim-user-tangents-unweighted.fbx", nullptr, 0.25, 1, 0, 2.5, false},
      {"fbx-anim-user-tangents-unweighted.fbx", nullptr, 0.6, 1, 0, 6.0, false},
      {"fbx-anim-weighted-tangents.fbx", nullptr, 0.25, 1, 0, 2.5, false},
      {"fbx-anim-weighted-tangents.fbx", nullptr, 0.5, 1, 0, 5.0, false},
      {"fbx-anim-weighted-tangents.fbx", nullptr, 0.9, 1, 0, 9.0, false},
      {"fbx-anim-two-takes.fbx", nullptr, 1.0, 1, 0, 10.0, false},
      {"fbx-anim-two-takes.fbx", nullptr, 1.0, 2, 1, 0.0, false},
      {"fbx-anim-two-takes.fbx", "Run", 1.0, 1, 0, 0.0, false},
      {"fbx-anim-two-takes.fbx", "Run", 0.5, 2, 1, 45.0, false},
      {"fbx-anim-two-takes.fbx", "Run", 1.0, 2, 1, 90.0, false},
      {"fbx-anim-two-takes.fbx", "", 0.5, 1, 0, 5.0, false},
      {"fbx-anim-two-takes.fbx", "", 0.5, 2, 1, 0.0, false},
      {"fbx-anim-custom-rate-late-start.fbx", nullptr, 1.0, 1, 0, 5.0, false},
      // Looping from 0.5 to 1.5 s: 1.6 s comes round to 0.6 s.
      {"fbx-anim-custom-rate-late-start.fbx", nullptr, 1.6, 1, 0, 1.0, true},
  };
}

// The reduced file's text with its current take named take (null: as
// written, "Walk" in the file of two takes).
inline std::string WithTake(const std::string& text, const char* take)
{
  return take ? Replaced(text, "\tCurrent: \"Walk\"\n", std::string("\tCurrent: \"") + take + "\"\n") : text;
}
} // namespace FBXCURVERULE

#endif
