#ifndef MOPRA_TESTS_IMPORT_IMPORTSCENE_H
#define MOPRA_TESTS_IMPORT_IMPORTSCENE_H

#include <memory>

#include "graphics/grpcamera.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "tests/support/testrenderer.h"

// A renderer on the test window with one classic scene, black behind, seen
// by a camera at the position given looking down -z.
struct IMPORTSCENE
{
  IMPORTSCENE(GLTESTWINDOW* window, float x, float y, float z)
  {
    renderer.reset(TESTRENDERER::Create(window, scene));
    ready = renderer != nullptr;
    if (!ready)
      return;
    renderer->SetClearColor(GRPCOLOR(0.0f, 0.0f, 0.0f, 1.0f));
    GRPCAMERA* camera = scene->CreateCamera();
    camera->SetPosition(x, y, z);
    scene->SelectCamera(camera);
  }

  void Draw()
  {
    renderer->Clear();
    renderer->Render();
  }

  std::unique_ptr<GRPRENDERER> renderer;
  GRPSCENE* scene = nullptr;
  bool ready = false;
};

#endif
