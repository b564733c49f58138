#ifndef MOPRA_GAME_GAMERANDOM_H
#define MOPRA_GAME_GAMERANDOM_H

// The game's source of random numbers: the C library generator, 0 to 32767.
// The rules take it by reference so that tests can script the draws.
class GAMERANDOM
{
public:
  virtual ~GAMERANDOM() = default;
  // rand() & 0x7FFF: the rules assume RAND_MAX is 32767.
  virtual int Next();
  // srand: every later Next follows from the seed.
  virtual void Seed(unsigned value);
  // The process-wide generator the game uses.
  static GAMERANDOM& Get();
};

#endif
