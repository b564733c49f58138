#ifndef MOPRA_ENTITY_MOPRAPARTICLEPOINTGENERATOR_H
#define MOPRA_ENTITY_MOPRAPARTICLEPOINTGENERATOR_H

#include <string>

#include "entity/mopraparticlegenerator.h"

namespace MOPRA
{
namespace PARTICLE
{
// Keeps its records in memory and draws each live particle with its own draw
// call and uniforms (program "particle").
class POINTGENERATOR : public GENERATOR
{
public:
  // A new generator with that texture name, in the generator list.
  static POINTGENERATOR* Create(const std::string& textureName);

  bool Draw() override;
  void CreateDefaultProgram() override;
  void Setup() override;
};
} // namespace PARTICLE
} // namespace MOPRA

#endif
