#include "graphics/grpobjectlibraryitem.h"

#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

GRPOBJECTLIBRARYITEM::GRPOBJECTLIBRARYITEM(const char16_t* name, GRPMESH* mesh, GRPSHADERPROGRAM* program,
                                           GRPMATERIAL* material)
  : mesh(mesh), program(program)
{
  SetName(name);
  this->material.Set(material);
}

GRPELEMENT* GRPOBJECTLIBRARYITEM::CreateElement()
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPELEMENT* element = factory ? factory->CreateElement() : nullptr;
  if (!element)
    return nullptr;
  GRPNODE* node = new GRPNODE();
  element->SetNode(node);
  element->SetMeshBorrowed(mesh);
  element->SetProgram(program);
  node->SetMaterial(material.Get());
  return element;
}
