#ifndef MOPRA_GAME_SPAWNPACE_H
#define MOPRA_GAME_SPAWNPACE_H

// How often soldiers appear: the strength grows every 28 seconds of the round
// and an accumulator of strength x time brings one soldier per 5000 units.
class SPAWNPACE
{
public:
  // The round length 140 divided by 5.
  static constexpr int STRENGTH_SECONDS = 28;
  static constexpr int SPAWN_COST = 5000;

  static int GetStrength(int elapsedSeconds) { return elapsedSeconds / STRENGTH_SECONDS + 1; }
  // One frame: the strength of the soldier to spawn now, or 0. At most one a
  // frame; the surplus stays for the next frames.
  int Step(int elapsedSeconds, float frameMs);
  float GetAccumulator() const { return accumulator; }

private:
  float accumulator = 0.0f;
};

#endif
