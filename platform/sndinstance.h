#ifndef MOPRA_PLATFORM_SNDINSTANCE_H
#define MOPRA_PLATFORM_SNDINSTANCE_H

// One playing sound. The sound subsystem derives its play handles from it.
class SNDINSTANCE
{
public:
  virtual ~SNDINSTANCE() = default;
};

#endif
