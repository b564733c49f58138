#include "graphics/grpobjectlibraryitem.h"

#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grpobserving.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

GRPOBJECTLIBRARYITEM::GRPOBJECTLIBRARYITEM(const char16_t* name, GRPMESH* mesh, GRPSHADERPROGRAM* program,
                                           GRPMATERIAL* material)
  : material(material), mesh(mesh), program(program)
{
  SetName(name);
  // Without memory to watch it the item still keeps it, as before.
  GRPOBSERVING::Watch(this, material);
}

bool GRPOBJECTLIBRARYITEM::Notify(int event, GRPSUBJECT* subject)
{
  if (event == GRPSUBJECT_EVENT_DELETED && material && subject == static_cast<GRPSUBJECT*>(material))
    material = nullptr;
  return true;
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
  node->SetMaterial(material);
  return element;
}
