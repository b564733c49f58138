#ifndef MOPRA_TESTS_SUPPORT_TESTRENDERER_H
#define MOPRA_TESTS_SUPPORT_TESTRENDERER_H

#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "tests/support/gltestwindow.h"

// A renderer on the test window with one classic scene added, initialised.
struct TESTRENDERER
{
  // The renderer (the caller owns it) and its scene; null when it cannot be
  // made or initialised.
  static GRPRENDERER* Create(GLTESTWINDOW* window, GRPSCENE*& scene)
  {
    GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
    GRPRENDERER* renderer = factory->CreateRenderer(window->GetScreen(), window->GetContext());
    if (!renderer)
      return nullptr;
    scene = renderer->CreateScene();
    renderer->AddScene(scene);
    if (!renderer->Init())
    {
      delete renderer;
      scene = nullptr;
      return nullptr;
    }
    return renderer;
  }
};

#endif
