#ifndef MOPRA_GRAPHICS_GRPOWNEDITEM_H
#define MOPRA_GRAPHICS_GRPOWNEDITEM_H

// Something an object keeps and deletes without knowing its class (bind
// poses, 2D shapes): the higher layers derive from it.
class GRPOWNEDITEM
{
public:
  GRPOWNEDITEM() = default;
  GRPOWNEDITEM(const GRPOWNEDITEM&) = delete;
  GRPOWNEDITEM& operator=(const GRPOWNEDITEM&) = delete;
  virtual ~GRPOWNEDITEM() = default;
};

#endif
