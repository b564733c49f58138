// A program of its own: it replaces the nothrow allocation forms so that a
// test can refuse the n-th one. The throwing forms stay as they are.
#include <atomic>
#include <new>

#include <gtest/gtest.h>

#include "geometry/grpanimationcurve.h"
#include "geometry/grpbeziercurve.h"

namespace
{
// Nothrow allocations to let through before one is refused; -1: none is.
std::atomic<int> untilRefused{-1};

bool Refuse()
{
  if (untilRefused.load() < 0)
    return false;
  return untilRefused.fetch_sub(1) == 0;
}
} // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  if (Refuse())
    return nullptr;
  try
  {
    return ::operator new(size);
  }
  catch (...)
  {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  if (Refuse())
    return nullptr;
  try
  {
    return ::operator new[](size);
  }
  catch (...)
  {
    return nullptr;
  }
}

using namespace GRPANIMATION;

// A cubic segment whose curve cannot be made (its block of curves is the
// only nothrow allocation of the evaluation) still gives the Bezier value;
// once memory is back, the curve is made and kept.
TEST(CurveNoMemory, ARefusedSegmentCurveStillGivesTheBezierValue)
{
  CURVE curve;
  curve.keyTimes.Add(0);
  curve.keyTimes.Add(TICKS_PER_SECOND);
  curve.keyValues.Add(2.0);
  curve.keyValues.Add(10.0);
  curve.keyAttributeFlags.Add(KEYFLAG_CUBIC | KEYFLAG_TANGENT_AUTO);
  curve.keyAttributeReferenceCounts.Add(2);
  ASSERT_TRUE(curve.BuildSegments());
  // Flat tangents: P0 .. P3 at heights 2, 2, 10, 10.
  for (double s : {0.25, 0.5, 0.75})
  {
    untilRefused = 0;
    curve.Evaluate((int64_t)(s * (double)TICKS_PER_SECOND));
    untilRefused = -1;
    double expected = 2.0 * (1 - s) * (1 - s) * (1 - s) + 3 * 2.0 * (1 - s) * (1 - s) * s +
                      3 * 10.0 * (1 - s) * s * s + 10.0 * s * s * s;
    EXPECT_NEAR(curve.GetValue(), expected, 1e-4) << s;
  }
  const GRPBEZIERCURVE* bezier = curve.GetSegmentCurve(0);
  ASSERT_NE(bezier, nullptr);
  EXPECT_FLOAT_EQ(bezier->P2.y, 10.0f);
  EXPECT_EQ(curve.GetSegmentCurve(0), bezier);
}
