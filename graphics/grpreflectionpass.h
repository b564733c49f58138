#ifndef MOPRA_GRAPHICS_GRPREFLECTIONPASS_H
#define MOPRA_GRAPHICS_GRPREFLECTIONPASS_H

#include "graphics/grppass.h"

// A planar mirror through the stencil buffer, in three iterations: the
// reflective surfaces mark the stencil, the depth is cleared, and the
// reflected scene is drawn mirrored (view x scale (1, -1, 1)) where the
// stencil holds 1.
class GRPREFLECTIONPASS : public GRPPASS
{
public:
  GRPREFLECTIONPASS();
  ~GRPREFLECTIONPASS() override;

  void BeginIteration() override;
  void Begin() override;
  // Splits the main pass's drawables into the reflective and the reflected
  // list.
  virtual void SortDrawables();

  DRAWLIST* GetReflectiveList() { return reflective; }
  DRAWLIST* GetReflectedList() { return reflected; }

  using GRPPASS::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

private:
  DRAWLIST* reflective = nullptr;
  DRAWLIST* reflected = nullptr;
};

#endif
