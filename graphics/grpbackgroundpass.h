#ifndef MOPRA_GRAPHICS_GRPBACKGROUNDPASS_H
#define MOPRA_GRAPHICS_GRPBACKGROUNDPASS_H

#include "graphics/grpmaterialwatch.h"
#include "graphics/grppass.h"

class GRPELEMENT;
class GRPMATERIAL;

// A pass that draws one full-screen plane where nothing has been drawn yet
// (its depth is the far plane, tested GL_EQUAL): the base of the skybox,
// overlay, video and loading-screen passes. Drawn last (priority 999).
class GRPBACKGROUNDPASS : public GRPPASS
{
public:
  explicit GRPBACKGROUNDPASS(const char16_t* name = u"PostProcessing");
  ~GRPBACKGROUNDPASS() override;

  bool Init() override;
  void Begin() override;
  void End() override;
  void SetProgram(GRPSHADERPROGRAM* value) override;
  // The material is watched: one that goes leaves the pass (and its
  // plane) with none.
  void SetMaterial(GRPMATERIAL* value) override;
  GRPMATERIAL* GetMaterial() override { return material.Get(); }

  // Gives the plane a scene node, the pass program and the material, makes
  // the pass's free camera (when the pass makes one) and puts the plane into
  // the draw list. Running it again (after event 7) reuses what the first
  // run made.
  bool SetupScreenPlane(GRPMATERIAL* planeMaterial);
  GRPELEMENT* GetPlane() const { return plane; }

protected:
  GRPMATERIALWATCH material;
  GRPELEMENT* plane = nullptr;
  // False for a pass that draws through the camera it is given, else the
  // scene's current one.
  bool makesCamera = true;
};

#endif
