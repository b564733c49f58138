#ifndef MOPRA_GRAPHICS_GRPSHADOWPASS_H
#define MOPRA_GRAPHICS_GRPSHADOWPASS_H

#include "graphics/grppass.h"
#include "graphics/grppassfollower.h"

class GRPLIGHT;
class GRPSHADERPROGRAM;

// Draws the shadow casters of the main pass from one light, which the
// receiver programs ("ShadowCasting*") read back: through the scene's light
// upload (the light's flat depth map, "lightSpaceMatrix", "bias") and, for
// a point light, the pass's depth cube.
//
// A point light shadows in every direction: the pass turns it through the
// six faces of a depth cube of its own (90 degrees each) and gives the
// receivers the cube. A directional light shadows in parallel: an
// orthographic box along its direction fitted each frame around the main
// pass's meshes. A spot light draws its one perspective map. The light
// stays the scene's: the pass only borrows it as its camera.
class GRPSHADOWPASS : public GRPPASS
{
public:
  GRPSHADOWPASS();
  ~GRPSHADOWPASS() override;

  bool Init() override;
  // Without a light the pass draws nothing and touches no GL state; the
  // main pass's elements have their own programs (the light it followed
  // deleted, it draws as switched off).
  bool Render() override;
  void BeginIteration() override;
  void Begin() override;
  void End() override;
  void Finish() override;
  void PrepareDrawable(GRPDRAWABLE* drawable) override;
  void SetLight(GRPLIGHT* value) override;
  GRPLIGHT* GetLight() const { return light; }
  // Switched off, the main pass's elements get their programs back at once:
  // the scene draws as without the pass from the frame on.
  void SetEnabled(bool value) override;

  // Takes the main pass's elements not taken before (all of them at the
  // first frame, then those added since): TakeElements with them.
  void FollowMainPass();
  // Adds those of the drawables that cast shadows to this pass; the count
  // of the draw list.
  uint32_t CollectShadowCasters(const KVECTOR<GRPDRAWABLE*>& drawables);
  // Gives those of the drawables that receive their shadow programs.
  void AssignShadowPrograms(const KVECTOR<GRPDRAWABLE*>& drawables);
  // The main pass's elements get back the programs they had; switched on
  // again, the pass takes them all anew.
  void GiveProgramsBack();
  void SetSecondary(void* value) { secondary = value; }
  float GetShadowMapSize() const { return shadowMapSize; }
  // The framebuffer and the depth cube (GL names; 0 until a cube is made).
  uint32_t GetFramebuffer() const { return framebuffer; }
  uint32_t GetCubeTexture() const { return cubeTexture; }

  using GRPPASS::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

protected:
  GRPSHADOWPASS(int32_t iterationCount, float mapSize);
  // New elements of the main pass: the casters, and the receivers' programs.
  virtual void TakeElements(const KVECTOR<GRPDRAWABLE*>& drawables);
  // The named light, else the scene's last one; null without lights.
  GRPLIGHT* FindSceneLight();
  // The light's flat depth map of the shadow-map size.
  void MakeDepthMap();
  // Culling back to the default, the light's target unbound.
  void RestoreAfterDrawing();
  // A framebuffer with a depth cube of the side at its depth attachment.
  bool MakeDepthCube(int32_t side);
  void DeleteDepthCube();
  // The framebuffer bound with the cube's face (0..5: +X .. -Z) attached.
  void AttachCubeFace(int face);
  // The light-space program gets the pass's view-projection (the scene's
  // upload gives it the light's own matrix).
  void SendFaceMatrix();

  GRPLIGHT* light = nullptr;
  void* secondary = nullptr;
  GRPSHADERPROGRAM* skinProgram = nullptr;
  float shadowMapSize = 1024.0f;
  uint32_t framebuffer = 0;
  uint32_t cubeTexture = 0;

private:
  // Six faces around a point light into the cube.
  void SetUpPointLightCube();
  // The orthographic box of a directional light around the main pass's
  // meshes, seen along the light.
  void FitParallelBox();
  // Tells the receivers whether to read the cube, and binds it.
  void ShareDepthCube();
  bool Lists(GRPDRAWABLE* drawable);
  // One that left the passes is taken again when it comes back.
  void Dropped(GRPDRAWABLE* drawable) override { mainPassNews.Forget(drawable); }

  bool pointLightCube = false;
  bool programsGiven = false;
  GRPPASSFOLLOWER mainPassNews;
};

#endif
