#ifndef MOPRA_GRAPHICS_GRPANIMATIONPLAYER_H
#define MOPRA_GRAPHICS_GRPANIMATIONPLAYER_H

class GRPANIMATABLE;
class GRPOBJECT;

// What an object and its scene ask of the object's animation player. The
// animation layer implements it (GRPANIMATION::CONTROL) and registers its
// maker with GRPFACTORY::SetAnimationMaker; objects get theirs from the
// graphics factory.
class GRPANIMATIONPLAYER
{
public:
  GRPANIMATIONPLAYER() = default;
  GRPANIMATIONPLAYER(const GRPANIMATIONPLAYER&) = delete;
  GRPANIMATIONPLAYER& operator=(const GRPANIMATIONPLAYER&) = delete;
  virtual ~GRPANIMATIONPLAYER() = default;

  virtual void SetOwner(GRPOBJECT* owner) = 0;
  // The per-frame step.
  virtual void Update() = 0;
  // Every property bound to the target lets it go.
  virtual bool RemoveTarget(GRPANIMATABLE* target) = 0;
  // Binds each animated property not bound yet to the owner's node,
  // material, light or camera of its target name.
  virtual bool LinkTargets(GRPOBJECT* owner) = 0;
  // Every layer active, repeating and rewound; every take playing from
  // its start.
  virtual bool Rewind() = 0;
};

#endif
