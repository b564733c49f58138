#ifndef MOPRA_TESTS_ENTITY_ENTITYGLTEST_H
#define MOPRA_TESTS_ENTITY_ENTITYGLTEST_H

#include <cstdint>

#include "entity/mopracamera.h"
#include "entity/mopraframetime.h"
#include "entity/mopralight.h"
#include "entity/mopraparticle.h"
#include "entity/mopratexturecache.h"
#include "graphics/grpgl.h"
#include "graphics/grpglstate.h"
#include "images/mopraimagecache.h"
#include "tests/entity/modelfiles.h"
#include "tests/support/gltestwindow.h"

// Base of the entity GL tests: each test leaves the process as it found it.
// The engine's draws switch state on and leave it (a material's picture with
// alpha turns on blending and alpha to coverage, an entity sets its depth
// function and culling, particles their point sprites); its textures own no
// GL texture, so what they upload stays bound on its units. At the end of a
// test the registries and caches it filled are emptied, the GL textures it
// made are deleted (which unbinds them everywhere) and the render state is
// put back as the test found it.
class ENTITYGLTEST : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    found = GRPGL::GetState();
    frameTime = MOPRA::FRAMETIME;
  }

  void TearDown() override
  {
    MOPRA::CAMERA::SetCurrent(nullptr);
    MOPRA::LIGHT::SetShadows(false);
    MOPRA::SetFrameClock(nullptr);
    MOPRA::FRAMETIME = frameTime;
    MOPRA::PARTICLE::DeleteAll();
    MODELFILES::DeleteLoaded();
    MOPRA::TEXTURECACHE::DelInstance();
    MOPRA::IMAGECACHE::DelInstance();
    DeleteMadeTextures();
    PutRenderStateBack();
  }

private:
  // Texture names only grow: those above the highest at the start are the test's.
  void DeleteMadeTextures()
  {
    const uint32_t highest = GRPGL::GetState().highestTexture;
    for (uint32_t texture = found.highestTexture + 1; texture <= highest; texture++)
      GRPGL::DeleteTexture(texture);
  }

  void PutRenderStateBack()
  {
    GRPGL::SetBlendMode(found.blend, found.blendMode);
    GRPGL::SetAlphaToCoverage(found.alphaToCoverage);
    GRPGL::SetDepthTest(found.depthTest);
    GRPGL::SetDepthMask(found.depthMask);
    GRPGL::SetDepthFunc(found.depthFunc);
    GRPGL::SetCulling(found.culling, found.cullFace, found.frontFace);
    GRPGL::SetWireframe(found.wireframe);
    if (!found.pointSprites)
      GRPGL::DisablePointSprites();
    GRPGL::SetActiveTexture(found.activeUnit);
    GRPGL::SetClearColor(found.clearColor[0], found.clearColor[1], found.clearColor[2], found.clearColor[3]);
  }

  GRPGLSTATE found;
  int32_t frameTime = 0;
};

#endif
