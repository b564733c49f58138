/*
 * Gives the meshing algorithms their meshes and elements through the graphics factory, answering
 * null when there is no factory.
 */
#include "geometry/grpobjectbuilderalgorithm.h"

#include "graphics/grpelement.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

GRPMESH* GRPOBJECTBUILDER::ALGORITHM::NewMesh()
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  return factory ? factory->CreateMesh() : nullptr;
}

GRPELEMENT* GRPOBJECTBUILDER::ALGORITHM::WrapMesh(GRPMESH* mesh)
{
  // A null mesh passes through as null, so callers can hand in a Build result unchecked.
  if (!mesh)
    return nullptr;
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPELEMENT* element = factory ? factory->CreateElement() : nullptr;
  if (!element)
  {
    delete mesh;
    return nullptr;
  }
  element->SetMesh(mesh);
  return element;
}
