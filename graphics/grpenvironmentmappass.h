#ifndef MOPRA_GRAPHICS_GRPENVIRONMENTMAPPASS_H
#define MOPRA_GRAPHICS_GRPENVIRONMENTMAPPASS_H

#include "graphics/grppass.h"

class GRPMATERIAL;
class GRPNODE;
class GRPTEXTURE;

// Side of the colour cube the environment is drawn into.
const int32_t GRPENVIRONMENTMAPPASS_CUBE_SIZE = 512;

// Draws its draw list six times a frame around a node, once per face of a
// colour cube, and offers the cube as the environment layer of a material
// of its own (named like the pass, listed by the material library, watched,
// and deleted with the pass).
class GRPENVIRONMENTMAPPASS : public GRPPASS
{
public:
  GRPENVIRONMENTMAPPASS();
  ~GRPENVIRONMENTMAPPASS() override;

  bool Init() override;
  // Without a cube to draw into the pass draws nothing.
  bool Render() override;
  void BeginIteration() override;
  void Begin() override;
  void End() override;
  void SetTargetNode(GRPNODE* node) override;
  // The own camera's colour cube, while it lives.
  GRPTEXTURE* GetTargetTexture() override;
  GRPNODE* GetTargetNode() const { return targetNode; }

  using GRPPASS::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

private:
  // The cube as the material's one environment layer.
  void OfferCube();

  GRPNODE* targetNode = nullptr;
  GRPMATERIAL* material = nullptr;
};

#endif
