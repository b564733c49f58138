#ifndef MOPRA_TESTS_IMPORT_FBXPOSES_H
#define MOPRA_TESTS_IMPORT_FBXPOSES_H

// What the three FBX readers draw of a file at a time: every node's world
// matrix and sampled vertices of every part, skinned ones through their
// bone matrices as the skinning programs take them. One row per node or
// vertex: "<reader> <entry> <time> <what> <values...>".
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "entity/mopraanimationplayer.h"
#include "entity/mopraanimationset.h"
#include "entity/mopraanimationclip.h"
#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopraskin.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationnode.h"
#include "geometry/grpanimationstack.h"
#include "geometry/grpdeformer.h"
#include "geometry/grpskin.h"
#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"

namespace FBXPOSES
{
struct ROW
{
  std::string key; // reader, entry, time and what
  std::vector<double> values;
};

// Vertices sampled per part: about this many, evenly.
const int32_t SAMPLES = 12;

inline std::string Number(double value)
{
  char text[32];
  snprintf(text, sizeof(text), "%.7g", value);
  return text;
}

inline void AddMatrix(std::vector<ROW>& rows, const std::string& key, const GRPMATRIX& m)
{
  ROW row{key, {}};
  for (int column = 0; column < 4; column++)
    for (int k = 0; k < 3; k++)
      row.values.push_back(m.m[column * 4 + k]);
  rows.push_back(row);
}

inline void AddPoint(std::vector<ROW>& rows, const std::string& key, const GRPVECTOR& p)
{
  rows.push_back({key, {p.x, p.y, p.z}});
}

inline int32_t SampleStep(int32_t count)
{
  return count / SAMPLES > 1 ? count / SAMPLES : 1;
}

//--- the entity reader

// A vertex record through its bones' palette matrices (as last updated).
inline GRPVECTOR EntitySkinned(const MOPRA::SKIN* skin, const float* record)
{
  GRPVECTOR out(0.0f, 0.0f, 0.0f);
  for (int k = 0; k < 4; k++)
  {
    float w = record[18 + k];
    if (w == 0)
      continue;
    GRPVECTOR q = skin->GetPaletteMatrix((int)record[14 + k]).Transform(record[0], record[1], record[2], 1);
    out.x += w * q.x, out.y += w * q.y, out.z += w * q.z;
  }
  return out;
}

// Corner i of the part where it is drawn: through the skin, else the
// node's world and geometric matrices.
inline GRPVECTOR EntityVertex(MOPRA::ENTITY* part, int32_t i)
{
  const float* record = part->GetMesh()->GetVertices() + (size_t)i * MOPRA::MESH::VERTEX_FLOATS;
  if (const MOPRA::SKIN* skin = part->GetSkin())
    return EntitySkinned(skin, record);
  GRPMATRIX model(1);
  if (MOPRA::NODE* node = part->GetNode())
    model.Multiply(node->GetWorldMatrix(), node->GetGeometricMatrix());
  return model.Transform(record[0], record[1], record[2], 1);
}

inline void EntityRows(MOPRA::OBJECT* object, const std::string& prefix, std::vector<ROW>& rows)
{
  object->Update();
  KVECTOR<MOPRA::NODE*>* nodes = object->GetNodes();
  for (uint32_t i = 0; i < nodes->size; i++)
  {
    MOPRA::NODE* node = nodes->data[i];
    node->UpdateLocalMatrix();
    node->UpdateWorldMatrix();
    AddMatrix(rows, prefix + " node " + std::to_string(i) + ":" + node->GetName(), node->GetWorldMatrix());
  }
  KVECTOR<MOPRA::ENTITY*>* parts = object->GetParts();
  for (uint32_t p = 0; p < parts->size; p++)
  {
    MOPRA::ENTITY* part = parts->data[p];
    MOPRA::MESH* mesh = part->GetMesh();
    MOPRA::SKIN* skin = part->GetSkin();
    if (skin)
      skin->UpdatePalette();
    const float* v = mesh ? mesh->GetVertices() : nullptr;
    int32_t count = mesh ? mesh->GetVertexCount() : 0;
    for (int32_t i = 0; v && i < count; i += SampleStep(count))
    {
      GRPVECTOR out = EntityVertex(part, i);
      AddPoint(rows, prefix + " part " + std::to_string(p) + ":" + part->GetName() + " " + std::to_string(i), out);
    }
  }
}

// The animation of the id shown at that fraction of its length, alone (a
// stopped one would show its first key).
inline void EntityPose(MOPRA::OBJECT* object, int32_t id, float fraction)
{
  MOPRA::ANIMATION::PLAYER* player = object->GetPlayer();
  for (int32_t other = 0; other < 8; other++)
    player->SetState(other, MOPRA::ANIMATION::PLAYER::NONE);
  player->SetState(id, MOPRA::ANIMATION::PLAYER::PAUSED);
  player->SetProgress(id, fraction);
}

//--- the classic readers

// The position of a vertex record moved by the morph channels' offsets at
// their weights, as the morph programs move it.
inline GRPVECTOR Morphed(GRPELEMENT* element, const float* record)
{
  GRPVECTOR p(record[0], record[1], record[2], 1.0f);
  auto* morph = dynamic_cast<GRPDEFORMER*>(element->GetMorphDeformer());
  if (!morph)
    return p;
  float weights[GRPDEFORMER_MAX_CHANNELS];
  morph->GetWeights(weights);
  for (uint32_t c = 0; c < GRPDEFORMER_MAX_CHANNELS; c++)
  {
    const float* offset = record + GRPMESH_VERTEX_MORPHTARGETS + 3 * c;
    p.x += weights[c] * offset[0], p.y += weights[c] * offset[1], p.z += weights[c] * offset[2];
  }
  return p;
}

// Vertex i of the element where it is drawn: skinned ones as modelMat x
// boneRootMatrix x the sum of w x bone x pose x position, with the skin's
// matrices as last updated (GRPSKIN::Update); morph offsets first.
inline GRPVECTOR ClassicVertex(GRPELEMENT* element, int32_t i)
{
  GRPNODE* node = element->GetNode();
  const float* record = element->GetMesh()->GetVertexData() + (size_t)i * GRPMESH_VERTEX_FLOATS;
  GRPMATRIX model;
  if (node->IsGeometricInUse())
    model.GetMultiplicationMatrix(*node->GetWorldMatrix(), *node->GetGeometricMatrix());
  else
    model = *node->GetWorldMatrix();
  GRPVECTOR p = Morphed(element, record);
  GRPSKIN* skin = dynamic_cast<GRPSKIN*>(element->GetSkin());
  if (!skin || !skin->GetBoneMatrices())
    return model.TransformPoint(p);
  GRPVECTOR sum(0.0f, 0.0f, 0.0f, 0.0f);
  for (int k = 0; k < 4; k++)
  {
    float w = record[GRPMESH_VERTEX_BONEWEIGHTS + k];
    int b = (int)record[GRPMESH_VERTEX_BONEINDICES + k];
    if (w == 0)
      continue;
    GRPMATRIX bone, pose, both;
    bone.Set(skin->GetBoneMatrices() + 16 * b);
    pose.Set(skin->GetPoseMatrices() + 16 * b);
    both.GetMultiplicationMatrix(bone, pose);
    GRPVECTOR q = both.TransformPoint(p);
    sum.x += w * q.x, sum.y += w * q.y, sum.z += w * q.z;
  }
  GRPMATRIX rooted;
  rooted.GetMultiplicationMatrix(model, *skin->GetRootMatrix());
  return rooted.TransformPoint(sum);
}

// The curves of the stack's layers evaluated at the tick and applied.
inline void ClassicPose(GRPANIMATION::STACK* stack, int64_t tick)
{
  KVECTOR<GRPANIMATION::LAYER*>* layers = stack->GetLayers();
  for (uint32_t l = 0; l < layers->size; l++)
  {
    KVECTOR<GRPANIMATION::CURVE*>* curves = layers->data[l]->GetCurves();
    for (uint32_t c = 0; c < curves->size; c++)
      curves->data[c]->Evaluate(tick);
    KVECTOR<GRPANIMATION::NODE*>* nodes = layers->data[l]->GetNodes();
    for (uint32_t n = 0; n < nodes->size; n++)
      nodes->data[n]->Apply();
  }
}

// First and last key time over the stack's curves.
inline void ClassicRange(GRPANIMATION::STACK* stack, int64_t* first, int64_t* last)
{
  *first = INT64_MAX;
  *last = INT64_MIN;
  KVECTOR<GRPANIMATION::LAYER*>* layers = stack->GetLayers();
  for (uint32_t l = 0; l < layers->size; l++)
  {
    KVECTOR<GRPANIMATION::CURVE*>* curves = layers->data[l]->GetCurves();
    for (uint32_t c = 0; c < curves->size; c++)
    {
      KVECTOR<int64_t>& keys = curves->data[c]->keyTimes;
      if (!keys.size)
        continue;
      *first = keys.data[0] < *first ? keys.data[0] : *first;
      *last = keys.data[keys.size - 1] > *last ? keys.data[keys.size - 1] : *last;
    }
  }
  if (*first > *last)
    *first = *last = 0;
}

// Every node's world matrix and sampled vertices of every element, skinned
// ones as modelMat x boneRootMatrix x sum of w x bone x pose x position.
inline void ClassicRows(GRPOBJECT* object, const std::string& prefix, std::vector<ROW>& rows)
{
  KVECTOR<GRPNODE*>* nodes = object->GetNodes();
  for (uint32_t i = 0; i < nodes->size; i++)
    nodes->data[i]->Update();
  for (uint32_t i = 0; i < nodes->size; i++)
  {
    GRPNODE* node = nodes->data[i];
    node->UpdateWorldMatrix();
    AddMatrix(rows, prefix + " node " + std::to_string(i) + ":" + node->GetName()->ConvertToStdString(),
              *node->GetWorldMatrix());
  }
  KVECTOR<GRPELEMENT*>* elements = object->GetElements();
  for (uint32_t e = 0; e < elements->size; e++)
  {
    GRPELEMENT* element = elements->data[e];
    GRPNODE* node = element->GetNode();
    GRPMESH* mesh = element->GetMesh();
    if (!node || !mesh)
      continue;
    if (GRPSKIN* skin = dynamic_cast<GRPSKIN*>(element->GetSkin()))
      skin->Update();
    int32_t count = mesh->GetVertexCount();
    for (int32_t i = 0; mesh->GetVertexData() && i < count; i += SampleStep(count))
    {
      GRPVECTOR p = ClassicVertex(element, i);
      AddPoint(rows, prefix + " element " + std::to_string(e) + ":" + node->GetName()->ConvertToStdString() + " " +
                         std::to_string(i),
               p);
    }
  }
}
} // namespace FBXPOSES

#endif
