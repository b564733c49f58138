#ifndef MOPRA_TESTS_DATA_DATALOAD_H
#define MOPRA_TESTS_DATA_DATALOAD_H

#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "foundation/grpvector.h"

// A model as the game gets it: the FBX hierarchy ("root") hangs under the
// object's root node, which places the whole model.
inline MOPRA::OBJECT* Load(const char* file)
{
  MOPRA::OBJECT* object = MOPRA::MODEL::LoadModel(file, 0);
  MOPRA::NODE* root = object ? object->FindNode("root") : nullptr;
  if (root && !root->GetParent())
    root->SetParent(object->GetRootNode());
  return object;
}

// Brings every local and world matrix of the object up to date.
inline void UpdateNodes(MOPRA::OBJECT* object)
{
  object->GetRootNode()->UpdateLocalMatrix();
  KVECTOR<MOPRA::NODE*>* nodes = object->GetNodes();
  for (uint32_t i = 0; i < nodes->size; i++)
    nodes->data[i]->UpdateLocalMatrix();
  for (uint32_t i = 0; i < nodes->size; i++)
    nodes->data[i]->UpdateWorldMatrix();
}

inline GRPVECTOR WorldPoint(MOPRA::NODE* node, float x, float y, float z)
{
  node->UpdateLocalMatrix();
  node->UpdateWorldMatrix();
  return node->GetWorldMatrix().TransformPoint(GRPVECTOR(x, y, z));
}

#endif
