#ifndef MOPRA_GRAPHICS_GRPOBJECTLOGIC_H
#define MOPRA_GRAPHICS_GRPOBJECTLOGIC_H

// The behaviour logic an object owns and deletes; the behaviour layer
// derives its logic (AI::LOGIC) from it.
class GRPOBJECTLOGIC
{
public:
  GRPOBJECTLOGIC() = default;
  GRPOBJECTLOGIC(const GRPOBJECTLOGIC&) = delete;
  GRPOBJECTLOGIC& operator=(const GRPOBJECTLOGIC&) = delete;
  virtual ~GRPOBJECTLOGIC() = default;
};

#endif
