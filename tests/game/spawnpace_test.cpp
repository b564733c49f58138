#include <gtest/gtest.h>

#include "game/spawnpace.h"

TEST(SpawnPace, StrengthGrowsEvery28Seconds)
{
  const int rows[][2] = {{0, 1}, {27, 1}, {28, 2}, {55, 2}, {56, 3}, {111, 4}, {112, 5}, {139, 5}};
  for (const auto& row : rows)
    EXPECT_EQ(SPAWNPACE::GetStrength(row[0]), row[1]) << row[0] << " s";
}

// Strictly above 5000: at strength 1, frames of 100 ms reach 5000 at the
// 25th frame and spawn at the 26th.
TEST(SpawnPace, OneSoldierEveryTwoAndAHalfSecondsAtStrengthOne)
{
  SPAWNPACE pace;
  int firstSpawn = 0;
  for (int frame = 1; frame <= 26 && !firstSpawn; frame++)
    if (pace.Step(0, 100.0f) != 0)
      firstSpawn = frame;
  EXPECT_EQ(firstSpawn, 26);
  EXPECT_FLOAT_EQ(pace.GetAccumulator(), 200.0f);
}

TEST(SpawnPace, StrengthFiveSpawnsEveryHalfSecondWithItsStrength)
{
  SPAWNPACE pace;
  int spawns = 0;
  for (int frame = 0; frame < 100; frame++) // 10 s of 100 ms frames
  {
    int strength = pace.Step(112, 100.0f);
    if (strength)
    {
      EXPECT_EQ(strength, 5);
      spawns++;
    }
  }
  EXPECT_EQ(spawns, 19); // 10 000 units a second, above 5000 every half second
}

TEST(SpawnPace, LongFrameSpawnsOnceAndKeepsTheSurplus)
{
  SPAWNPACE pace;
  EXPECT_EQ(pace.Step(0, 20000.0f), 1); // 40000 units
  EXPECT_FLOAT_EQ(pace.GetAccumulator(), 35000.0f);
  int later = 0;
  while (pace.Step(0, 0.0f) != 0)
    later++;
  EXPECT_EQ(later, 6); // 35000 down to 5000, which is not above 5000
  EXPECT_FLOAT_EQ(pace.GetAccumulator(), 5000.0f);
}
