#ifndef MOPRA_GRAPHICS_GRPREFLECTIONPASS_H
#define MOPRA_GRAPHICS_GRPREFLECTIONPASS_H

#include "graphics/grppass.h"

// A planar mirror in y = 0 through the stencil buffer, drawn before the main
// pass in four iterations: the reflective surfaces are drawn and mark the
// stencil, the depth is cleared, the reflected scene is drawn mirrored
// (view x scale (1, -1, 1)) where the stencil holds 1, clipped at the
// mirror so that only what lies on the camera's side of it shows, and the reflective
// surfaces lay down their depth alone, so that the main pass, drawing them
// at the same depth, leaves the image on them. The pass ends with the
// stencil test off and back faces culled.
class GRPREFLECTIONPASS : public GRPPASS
{
public:
  GRPREFLECTIONPASS();
  ~GRPREFLECTIONPASS() override;

  // Sorts the main pass's drawables again at the first iteration of a frame.
  void BeginIteration() override;
  void Begin() override;
  void End() override;
  // Splits the main pass's drawables into the reflective and the reflected
  // list, made anew.
  virtual void SortDrawables();

  DRAWLIST* GetReflectiveList() { return reflective; }
  DRAWLIST* GetReflectedList() { return reflected; }

  using GRPPASS::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

protected:
  // Out of both lists.
  void Dropped(GRPDRAWABLE* drawable) override;

private:
  // The projection of the mirrored draw with its near plane on the mirror
  // (an oblique near plane, after Lengyel): what lies behind the mirror is
  // clipped. The projection stays as it was when the camera is in the mirror.
  void ClipAtMirror();

  DRAWLIST* reflective = nullptr;
  DRAWLIST* reflected = nullptr;
  GRPMATRIX clipped = GRPMATRIX(1);
};

#endif
