#ifndef MOPRA_TESTS_SUPPORT_FBXCURVERULE_H
#define MOPRA_TESTS_SUPPORT_FBXCURVERULE_H

#include <algorithm> // min
#include <cmath>     // fabs, copysign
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

// Key flags the automatic rule reads.
const int AUTOMATIC = 0x100, CLAMPED = 0x1000, TIME_INDEPENDENT = 0x2000, PROGRESSIVE = 0x4000;

// The slope (values per second) of an automatic tangent at a key of value
// at, with its neighbours' values and their distances (seconds) before and
// after (none at an end), by the key's flags and its side's bias (a user
// number: 100 is the whole way to a segment's slope). An end key takes the
// slope to its one neighbour, flat when progressively clamped. Between
// neighbours: time-independent, the slope of the line through them; else
// the mean of that slope and the segments' slopes mixed by where the key
// lies (the nearer neighbour's segment counting less), the bias then
// leaning it towards the later segment's slope (bias > 0) or the earlier
// one's (< 0), and past 500 on the way it moved it (the bias's way at an
// end, or where it moved nothing). Clamped: flat where the key's value
// equals a neighbour's; progressively clamped: flat unless both segments
// go the slope's way, and no steeper than keeps each handle (its weight
// of its segment long, a third unless weighted) within the neighbour's
// value.
inline double AutomaticSlope(const double* before, double at, const double* after, double spaceBefore,
                             double spaceAfter, int flags, double bias = 0.0, double weightBefore = 1.0 / 3.0,
                             double weightAfter = 1.0 / 3.0)
{
  if (!before && !after)
    return 0.0;
  // Past a bias of 500 the slope goes on (|bias| / 100 - 5)^2 x 40 the way
  // the bias moved it, or the bias's way where it moved nothing.
  auto beyond = [bias](double moved) {
    const double size = std::fabs(bias) / 100.0;
    return size > 5.0 ? std::copysign(40.0 * (size - 5.0) * (size - 5.0), std::fabs(moved) < 1e-5 ? bias : moved)
                      : 0.0;
  };
  if ((flags & CLAMPED) && ((before && at == *before) || (after && at == *after)))
    return 0.0;
  if (!before || !after)
  {
    const double line = before ? (at - *before) / spaceBefore : (*after - at) / spaceAfter;
    return (flags & PROGRESSIVE) ? 0.0 : (flags & TIME_INDEPENDENT) ? line : line + beyond(0.0);
  }
  const double earlier = (at - *before) / spaceBefore, later = (*after - at) / spaceAfter;
  const double through = (*after - *before) / (spaceBefore + spaceAfter);
  double slope = through;
  if (!(flags & TIME_INDEPENDENT))
  {
    const double share = spaceBefore / (spaceBefore + spaceAfter);
    slope = (through + earlier * (1.0 - share) + later * share) / 2.0;
    const double size = std::fabs(bias) / 100.0, toward = bias > 0.0 ? later : earlier;
    const double moved = toward - slope;
    slope += moved * size + beyond(moved);
  }
  if (!(flags & PROGRESSIVE))
    return slope;
  if (earlier * slope <= 0.0 || later * slope <= 0.0)
    return 0.0;
  const double most = std::min(std::fabs(earlier) / weightBefore, std::fabs(later) / weightAfter);
  return std::fabs(slope) > most ? std::copysign(most, slope) : slope;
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
// (channel 1), rotation (2) or scale (3) component. Loop rows need a looping clip
// (the entity reader's). Another node than "Model::N" is named.
struct ROW
{
  const char* file;
  const char* take;
  double seconds;
  int channel, axis;
  double expected;
  bool loop;
  const char* node = "Model::N";
};

// The value of the straight line through (t0, y0) and (t1, y1) at t.
inline double Line(double t0, double y0, double t1, double y1, double t)
{
  return y0 + (y1 - y0) * (t - t0) / (t1 - t0);
}

// Every key's value holds at its time, and between keys the cubic its
// tangents give, whatever segments come before: TCB keys (not evaluated:
// automatic tangents), a cubic key followed by a key without a tangent bit,
// a cubic segment after a linear one, user tangents without weight flags
// (weight 1/3) and weighted ones (still a straight line); one take of
// several (the current one, else the first); a take from 0.5 to 1.5 s.
// Automatic tangents (weight 1/3) by AutomaticSlope: keys a second apart
// take the slope of the line through their neighbours, extremes too, but
// progressively clamped ones are flat at an extreme and at an end. A stepped key
// marked "next" shows the next key's value. Past the keys the curve
// repeats (the first cycle shifted), relatively (shifted by the change
// over a cycle too), or mirrored, for a count of cycles or without end.
// Key data of a file before 7.2 are decimal floats. An additive layer adds
// its value by its weight, an overriding one moves the value below towards
// its own by its weight; below the lowest layer's curve lies the
// property's own value, and a component without a curve takes its curve
// node's default.
inline std::vector<ROW> ReducedFileRows()
{
  const double third = 1.0 / 3.0;
  auto slope = [third](double value) { return TANGENT{value, third}; };
  const TANGENT ten = slope(10.0), flat = slope(0.0);
  // The repeating file: X from 0 at frame 1 to 10 at frame 24 (24 per
  // second), a cycle of 23 frames.
  const double first = 1.0 / 24.0, last = 1.0, cycle = last - first;
  auto line = [=](double t) { return Line(first, 0.0, last, 10.0, t); };
  std::vector<ROW> rows = {
      {"fbx-anim-tcb-tangents.fbx", nullptr, 1.0, 1, 0, 10.0, false},
      {"fbx-anim-tcb-tangents.fbx", nullptr, 2.0, 1, 0, 0.0, false},
      // Keys 0, 10, 0 at 0, 1, 2 s: the ends rise and fall by 10/s, the
      // middle key is flat (its neighbours level, its segments' slopes
      // cancelling).
      {"fbx-anim-tcb-tangents.fbx", nullptr, 0.5, 1, 0, Cubic(0, 10, 1, ten, flat, 0.5), false},
      {"fbx-anim-tcb-tangents.fbx", nullptr, 0.25, 1, 0, Cubic(0, 10, 1, ten, flat, 0.25), false},
      {"fbx-anim-tcb-tangents.fbx", nullptr, 1.75, 1, 0, Cubic(10, 0, 1, flat, slope(-10.0), 0.75), false},
      // Keys 0, 4, 10 at 0, 1, 2 s: slopes 4, 5 and 6 per second.
      {"fbx-anim-auto-tangents-rising.fbx", nullptr, 0.5, 1, 0, Cubic(0, 4, 1, slope(4), slope(5), 0.5), false},
      {"fbx-anim-auto-tangents-rising.fbx", nullptr, 1.0, 1, 0, 4.0, false},
      {"fbx-anim-auto-tangents-rising.fbx", nullptr, 1.5, 1, 0, Cubic(4, 10, 1, slope(5), slope(6), 0.5), false},
      // Clamped keys 0, 1, -1 at frames 1, 14, 24 (24 per second): the
      // ends are clamped, the middle an extreme; frames 5 and 20.
      {"fbx-anim-auto-tangents-flat.fbx", nullptr, 5.0 / 24, 1, 0, Cubic(0, 1, 13.0 / 24, flat, flat, 4.0 / 13), false},
      {"fbx-anim-auto-tangents-flat.fbx", nullptr, 20.0 / 24, 1, 0, Cubic(1, -1, 10.0 / 24, flat, flat, 0.6), false},
      // Keys 0, 10, 5 at 0, 1, 2 s, automatic and time-independent: the
      // middle key takes the neighbours' line (2.5 per second) though it
      // is an extreme, the ends 10 and -5; so too clamped, as no
      // neighbour has the key's value.
      {"fbx-tangent-auto-extreme.fbx", nullptr, 0.5, 1, 0, 5.9375, false},
      {"fbx-tangent-auto-extreme.fbx", nullptr, 1.5, 1, 0, 8.4375, false},
      {"fbx-tangent-clamped-ends.fbx", nullptr, 0.5, 1, 0, 5.9375, false},
      {"fbx-tangent-clamped-ends.fbx", nullptr, 1.5, 1, 0, 8.4375, false},
      // The same keys at 1, 2, 3 s going on along the last key's slope (-5
      // per second) after them.
      {"fbx-anim-extrapolation-keep-slope.fbx", nullptr, 1.5, 1, 0, 5.9375, false},
      {"fbx-anim-extrapolation-keep-slope.fbx", nullptr, 3.5, 1, 0, 2.5, false},
      {"fbx-anim-extrapolation-keep-slope.fbx", nullptr, 4.0, 1, 0, 0.0, false},
      // Keys at 0, 1, 2 s in ticks of 141120000 a second.
      {"fbx-tcdefinition-0.fbx", nullptr, 1.0, 1, 0, 10.0, false},
      {"fbx-tcdefinition-0.fbx", nullptr, 1.5, 1, 0, 8.4375, false},
      {"fbx-anim-constant-next.fbx", nullptr, 0.5, 1, 0, 10.0, false},
      {"fbx-anim-constant-next.fbx", nullptr, 1.0, 1, 0, 10.0, false},
      {"fbx-anim-constant-next.fbx", nullptr, 1.5, 1, 0, 20.0, false},
      {"fbx-anim-post-extrapolation-repeat.fbx", nullptr, 0.0, 1, 0, line(cycle) - 10.0, false},
      {"fbx-anim-post-extrapolation-repeat.fbx", nullptr, 0.5, 1, 0, line(0.5), false},
      {"fbx-anim-post-extrapolation-repeat.fbx", nullptr, 1.5, 1, 0, line(1.5 - cycle), false},
      {"fbx-anim-post-extrapolation-repeat.fbx", nullptr, 2.5, 1, 0, line(2.5 - 2 * cycle), false},
      {"fbx-anim-post-extrapolation-repeat.fbx", nullptr, 4.75, 1, 0, line(4.75 - 4 * cycle), false},
      // Held before the keys, mirrored after them for two cycles, then held.
      {"fbx-anim-extrapolation-mirror-twice.fbx", nullptr, 0.0, 1, 0, 0.0, false},
      {"fbx-anim-extrapolation-mirror-twice.fbx", nullptr, 1.5, 1, 0, line(last - (1.5 - last)), false},
      {"fbx-anim-extrapolation-mirror-twice.fbx", nullptr, 2.5, 1, 0, line(2.5 - 2 * cycle), false},
      {"fbx-anim-extrapolation-mirror-twice.fbx", nullptr, 3.5, 1, 0, 10.0, false},
      {"fbx-anim-float-key-data-7100.fbx", nullptr, 0.25, 1, 0, 2.5, false},
      {"fbx-anim-float-key-data-7100.fbx", nullptr, 0.75, 1, 0, 7.5, false},
      // Base layer X = 10, an additive layer at 50 % X = 4.
      {"fbx-anim-layer-additive-half.fbx", nullptr, 0.5, 1, 0, 10.0 + 0.5 * 4.0, false},
      // Its weight keyed 0 to 100 over 2 s (static weight 0).
      {"fbx-layer-weight-animated.fbx", nullptr, 1.0, 1, 0, 10.0 + 0.5 * 4.0, false},
      {"fbx-layer-weight-animated.fbx", nullptr, 2.0, 1, 0, 10.0 + 4.0, false},
      // The same layer overriding: half way from 10 to 4.
      {"fbx-anim-layer-override-half.fbx", nullptr, 0.5, 1, 0, 10.0 + 0.5 * (4.0 - 10.0), false},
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
      // Keys 0, 10, 12 at 0, 1, 2 s, automatic, the middle key's right bias
      // 600: its blended slope 6 moves 6 x (2 - 6) to -18, and past 500 by
      // (6 - 5)^2 x 40 the same way, to -58; the bias -600 moves it by
      // 6 x (10 - 6) + 40 to 70. Its left side keeps 6.
      {"fbx-tangent-auto-bias-past-500.fbx", nullptr, 1.5, 1, 0, 3.5, false},
      {"fbx-tangent-auto-bias-past-500.fbx", nullptr, 0.5, 1, 0, 5.5, false},
      {"fbx-tangent-auto-bias-past-500-left.fbx", nullptr, 1.5, 1, 0, 19.5, false},
      // An end key's slope past 500 goes on the bias's way: keys 0, 10, 12,
      // the first key's right bias 600: 10 + 1^2 x 40 = 50, key 1's left 6;
      // at 0.5 s 0.375 x 50/3 + 0.375 x (10 - 2) + 0.125 x 10.
      {"fbx-tangent-auto-bias-past-500-edge-key.fbx", nullptr, 0.5, 1, 0, 10.5, false},
      // The last key's left bias -600 (key 1's second value 600): 2 - 40;
      // at 1.5 s 0.125 x 10 + 0.375 x (10 + 6/3) + 0.375 x (12 + 38/3) +
      // 0.125 x 12.
      {"fbx-tangent-auto-bias-past-500-last-key.fbx", nullptr, 1.5, 1, 0, 16.5, false},
      // Keys 10, 10, 12, the first key's bias 600: level with its neighbour
      // it takes 0 + 40, clamped it stays flat; key 1's left 1.
      {"fbx-tangent-auto-bias-past-500-level-edge.fbx", nullptr, 0.5, 1, 0, 14.875, false},
      {"fbx-tangent-auto-bias-past-500-clamped-edge.fbx", nullptr, 0.5, 1, 0, 9.875, false},
      // Keys 0, 10, 20, the middle key's right bias -600 moving nothing:
      // 10 - 40 = -30 by the bias's sign; at 1.5 s 0.375 x (10 - 10) +
      // 0.375 x (20 - 10/3) + 0.125 x (10 + 20).
      {"fbx-tangent-auto-bias-past-500-level.fbx", nullptr, 1.5, 1, 0, 10.0, false},
  };
  // Automatic keys with the weight flags take their handles' lengths from
  // the packed weights, their slopes as without. Keys 0, 4, -3, 5 at 0,
  // 0.7, 1.5 and 2.6 s, weights 0.5 right and 0.2 next left: key 0 rises
  // 4 / 0.7, key 1 takes -1.518 (its sides blended), key 2 -0.739; the
  // first segment's control points (0, 0), (0.35, 2), (0.56, 4.2125),
  // (0.7, 4) give 2.2821 at 0.35 s (its own time there at 0.3903), the
  // second 0.6023 at 1.167347 s.
  const double tick[] = {0.0, 4.0, -3.0, 5.0};
  const double key1 = AutomaticSlope(&tick[0], tick[1], &tick[2], 0.7, 0.8, AUTOMATIC);
  const double key2 = AutomaticSlope(&tick[1], tick[2], &tick[3], 0.8, 1.1, AUTOMATIC);
  const TANGENT rising = {AutomaticSlope(nullptr, tick[0], &tick[1], 0.0, 0.7, AUTOMATIC), 0.5};
  rows.push_back({"fbx-anim-auto-tangents-weighted.fbx", nullptr, 0.35, 1, 0,
                  Cubic(0, 4, 0.7, rising, {key1, 0.2}, 0.5), false, "Model::w_nobias"});
  rows.push_back({"fbx-anim-auto-tangents-weighted.fbx", nullptr, 1.167347, 1, 0,
                  Cubic(4, -3, 0.8, {key1, 0.5}, {key2, 0.2}, (1.167347 - 0.7) / 0.8), false, "Model::w_nobias"});
  // Keys 0, 10, 12 a second apart, all automatic and weighted: the first
  // key's right bias 600 (10 + 40 = 50, weight 0.5), key 1's left 6
  // (weight 0.25): control points (0, 0), (0.5, 25), (0.75, 8.5), (1, 10),
  // 13.9027 at 0.5 s. Key 1's right 6 (weight 0.2), the last key's left
  // bias -600 (2 - 40 = -38, weight 0.6): (1, 10), (1.2, 11.2), (1.4,
  // 34.8), (2, 12), 21.8383 at 1.5 s.
  const TANGENT six = {6.0, 0.25};
  rows.push_back({"fbx-anim-auto-tangents-weighted-bias-ends.fbx", nullptr, 0.5, 1, 0,
                  Cubic(0, 10, 1, {10.0 + 40.0, 0.5}, six, 0.5), false});
  rows.push_back({"fbx-anim-auto-tangents-weighted-bias-ends.fbx", nullptr, 1.5, 1, 0,
                  Cubic(10, 12, 1, {6.0, 0.2}, {2.0 - 40.0, 0.6}, 0.5), false});
  // The same keys, the first and the last with weighted user slopes 20 and
  // -4 beside the automatic key 1: 7.4445 at 0.5 s, 12.7881 at 1.5 s.
  rows.push_back({"fbx-anim-auto-tangents-weighted-beside-user.fbx", nullptr, 0.5, 1, 0,
                  Cubic(0, 10, 1, {20.0, 0.5}, six, 0.5), false});
  rows.push_back({"fbx-anim-auto-tangents-weighted-beside-user.fbx", nullptr, 1.5, 1, 0,
                  Cubic(10, 12, 1, {6.0, 0.2}, {-4.0, 0.6}, 0.5), false});
  // Keys 0, 1, 5, 5.5 at 0, 0.6, 1.7 and 2.5 s, automatic and clamped
  // progressively, the last segment weighted 0.9 / 0.1: key 2 (automatic
  // 2.131 per second) is clamped so that its right handle, 0.72 s long,
  // ends at 5.5: 0.625 / 0.9 per second; at 2.3 s 5.412. The ends are flat.
  const double rise[] = {0.0, 1.0, 5.0, 5.5};
  const double climb = AutomaticSlope(&rise[0], rise[1], &rise[2], 0.6, 1.1, AUTOMATIC | PROGRESSIVE);
  const double top = AutomaticSlope(&rise[1], rise[2], &rise[3], 1.1, 0.8, AUTOMATIC | PROGRESSIVE, 0.0, third, 0.9);
  const struct
  {
    double start, seconds, y0, y1;
    TANGENT right, left;
  } clamped[] = {
      {0.0, 0.6, 0.0, 1.0, flat, slope(climb)},
      {0.6, 1.1, 1.0, 5.0, slope(climb), slope(top)},
      {1.7, 0.8, 5.0, 5.5, {top, 0.9}, {0.0, 0.1}},
  };
  for (double t : {0.15, 0.3, 0.45, 0.8, 1.0, 1.3, 1.6, 1.9, 2.1, 2.3})
    for (const auto& segment : clamped)
      if (t > segment.start && t < segment.start + segment.seconds)
        rows.push_back({"fbx-anim-progressive-weighted-overshoot.fbx", nullptr, t, 1, 0,
                        Cubic(segment.y0, segment.y1, segment.seconds, segment.right, segment.left,
                              (t - segment.start) / segment.seconds),
                        false, "Model::p2_both_0p9_0p1"});
  // Layers as Maya adds them, at 1 s, by component: the static scale 1 or
  // rotation X 10 and each additive layer's value (a curve's, else its
  // node's default); the translation (1, 2, 3) with a layer at 50 % of
  // (4, 0, 8).
  const struct
  {
    const char* file;
    int channel;
    double x, y, z;
  } layered[] = {
      {"fbx-layer-scale-additive.fbx", 3, 1 + 5, 1 + 1, 1 + 5},
      {"fbx-layer-scale-additive-base-keyed.fbx", 3, 1 + 5, 1 + 1, 1 + 5},
      {"fbx-layer-scale-three-layers.fbx", 3, 1 + 5 + 1, 1 + 1 + 5, 1 + 5 + 5},
      {"fbx-layer-rotation-bychannel.fbx", 2, 10 + 90, 0, 45},
      {"fbx-layer-translation-additive-half.fbx", 1, 1 + 0.5 * 4, 2, 3 + 0.5 * 8},
  };
  for (const auto& row : layered)
    for (int axis = 0; axis < 3; axis++)
      rows.push_back({row.file, nullptr, 1.0, row.channel, axis, axis == 0 ? row.x : axis == 1 ? row.y : row.z, false});
  return rows;
}

// The reduced file's text with its current take named take (null: as
// written, "Walk" in the file of two takes).
inline std::string WithTake(const std::string& text, const char* take)
{
  return take ? Replaced(text, "\tCurrent: \"Walk\"\n", std::string("\tCurrent: \"") + take + "\"\n") : text;
}
} // namespace FBXCURVERULE

#endif
