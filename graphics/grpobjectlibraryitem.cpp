/*
 * Builds elements from a stored recipe: a mesh, a program and a material. The mesh is either a
 * plain pointer given at construction or read from a watched template element, and fromTemplate
 * tells which for the item's whole life. When the template announces its end, Notify clears
 * source, and CreateElement then gives null instead of an element without a mesh.
 */
#include "graphics/grpobjectlibraryitem.h"

#include "foundation/klogsink.h"
#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grpobserving.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

GRPOBJECTLIBRARYITEM::GRPOBJECTLIBRARYITEM(const char16_t* name, GRPMESH* mesh, GRPSHADERPROGRAM* program,
                                           GRPMATERIAL* material)
  : mesh(mesh), program(program)
{
  SetName(name);
  this->material.Set(material);
}

// The mesh goes in as null, since GetMesh and TakeMesh read it from the template; a source without
// a node gives no material.
GRPOBJECTLIBRARYITEM::GRPOBJECTLIBRARYITEM(const char16_t* name, GRPELEMENT* source)
  : GRPOBJECTLIBRARYITEM(name, nullptr, source->GetProgram(),
                         source->GetNode() ? source->GetNode()->GetMaterial() : nullptr)
{
  fromTemplate = true;
  // Without memory to watch it the template is not kept: the item makes
  // nothing.
  if (GRPOBSERVING::Watch(this, source))
    this->source = source;
}

bool GRPOBJECTLIBRARYITEM::Notify(int event, GRPSUBJECT* subject)
{
  if (event != GRPSUBJECT_EVENT_DELETED)
    return true;
  if (source && subject == static_cast<GRPSUBJECT*>(source))
    source = nullptr;
  return true;
}

GRPMESH* GRPOBJECTLIBRARYITEM::GetMesh() const
{
  return source ? source->GetMesh() : mesh;
}

bool GRPOBJECTLIBRARYITEM::TakeMesh(GRPELEMENT* element)
{
  if (!fromTemplate)
    return element->SetMeshBorrowed(mesh);
  if (source && element->ShareMesh(source))
    return true;
  KLOGSINK::Log("GRPOBJECTLIBRARYITEM::CreateElement", 4,
                source ? "\"%ls\": no memory to share the template's mesh" : "\"%ls\": the template is gone",
                GetName()->Get() ? GetName()->Get() : u"");
  return false;
}

GRPELEMENT* GRPOBJECTLIBRARYITEM::CreateElement()
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPELEMENT* element = factory ? factory->CreateElement() : nullptr;
  if (!element)
    return nullptr;
  if (!TakeMesh(element))
  {
    // No node exists yet, so the element is all there is to take back.
    delete element;
    return nullptr;
  }
  GRPNODE* node = new GRPNODE();
  element->SetNode(node);
  element->SetProgram(program);
  node->SetMaterial(material.Get());
  return element;
}
