#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/kfbxrotationorder.h"
#include "foundation/klogsink.h"

namespace
{
std::vector<std::string> lines;
void Keep(const char*, int, const char* message)
{
  lines.push_back(message);
}
} // namespace

// An order is a whole number 0 to 5; anything else is XYZ with one line,
// values no int holds among them (never cast: the sanitizers watch).
TEST(KFbxRotationOrder, ValuesOutOfRangeAreXyzWithOneLine)
{
  const double inf = std::numeric_limits<double>::infinity();
  const struct
  {
    double value;
    int32_t order;
    bool said;
  } cases[] = {
      {0, 0, false},   {5, 5, false},    {3, 3, false},     {2.5, 0, true},    {-1, 0, true},  {7, 0, true},
      {1e30, 0, true}, {-1e30, 0, true}, {inf, 0, true},    {-inf, 0, true},   {NAN, 0, true}, {2147483648.0, 0, true},
  };
  KLOGSINK::WRITER before = KLOGSINK::GetWriter();
  KLOGSINK::SetWriter(Keep);
  for (const auto& c : cases)
  {
    KFBXROTATIONORDER orders;
    lines.clear();
    EXPECT_EQ(orders.Read(c.value), c.order) << c.value;
    orders.Report("TEST", "f.fbx");
    ASSERT_EQ(lines.size(), c.said ? 1u : 0u) << c.value;
    if (c.said)
    {
      EXPECT_EQ(lines[0], "\"f.fbx\": unknown rotation order taken as XYZ") << c.value;
    }
  }
  KLOGSINK::SetWriter(before);
}
