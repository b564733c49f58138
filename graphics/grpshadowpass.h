#ifndef MOPRA_GRAPHICS_GRPSHADOWPASS_H
#define MOPRA_GRAPHICS_GRPSHADOWPASS_H

#include "graphics/grppass.h"

class GRPLIGHT;
class GRPSHADERPROGRAM;

// Draws the shadow casters of the main pass from one light into the light's
// depth render texture, which the receiver programs ("ShadowCasting*") read
// back through the scene's light upload. The light stays the scene's: the
// pass only borrows it as its camera.
class GRPSHADOWPASS : public GRPPASS
{
public:
  GRPSHADOWPASS();

  bool Init() override;
  // Without a light the pass draws nothing and touches no GL state.
  bool Render() override;
  void Begin() override;
  void End() override;
  void PrepareDrawable(GRPDRAWABLE* drawable) override;
  void SetLight(GRPLIGHT* value) override;
  GRPLIGHT* GetLight() const { return light; }

  // Adds the main pass's meshes that cast shadows to this pass (again on a
  // second call); the count of the draw list.
  uint32_t CollectShadowCasters();
  // Gives the main pass's receivers their shadow programs.
  void AssignShadowPrograms();
  void SetSecondary(void* value) { secondary = value; }
  float GetShadowMapSize() const { return shadowMapSize; }

  using GRPPASS::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

protected:
  GRPSHADOWPASS(int32_t iterationCount, float mapSize);
  // The named light, else the scene's last one; null without lights.
  GRPLIGHT* FindSceneLight();
  // The light's flat depth map of the shadow-map size.
  void MakeDepthMap();
  // Culling back to the default, the light's target unbound.
  void RestoreAfterDrawing();

  GRPLIGHT* light = nullptr;
  void* secondary = nullptr;
  GRPSHADERPROGRAM* skinProgram = nullptr;
  float shadowMapSize = 1024.0f;
};

#endif
