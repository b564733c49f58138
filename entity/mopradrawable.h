#ifndef MOPRA_ENTITY_MOPRADRAWABLE_H
#define MOPRA_ENTITY_MOPRADRAWABLE_H

namespace MOPRA
{
// Something the entity layer can draw.
class DRAWABLE
{
public:
  virtual ~DRAWABLE() = default;
  virtual bool Draw() = 0;
};
} // namespace MOPRA

#endif
