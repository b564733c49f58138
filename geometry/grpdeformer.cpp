#include "geometry/grpdeformer.h"

#include "geometry/grpsubdeformer.h"
#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grpvertex.h"

GRPDEFORMER::~GRPDEFORMER()
{
  for (uint32_t i = 0; i < channels.values.size; i++)
    delete channels.values.data[i];
}

bool GRPDEFORMER::AddSubDeformer(GRPSUBDEFORMER* channel)
{
  if (!channel)
    return false;
  channel->SetDeformer(this);
  return channels.Add((uint64_t)channel->GetID(), channel);
}

void GRPDEFORMER::GetCornerIndices(GRPMESH* mesh, KVECTOR<int32_t>& out)
{
  KVECTOR<GRPFACE*>* faces = mesh->GetFaces();
  for (uint32_t f = 0; f < faces->size; f++)
    for (int k = 0; k < GRPFACE::CORNERS; k++)
      out.Add(faces->data[f] ? faces->data[f]->GetCornerIndex(k) : -1);
}

void GRPDEFORMER::WriteChannel(uint32_t channel, GRPSUBDEFORMER* subDeformer, const KVECTOR<int32_t>& corners)
{
  GRPSUBDEFORMER::SHAPE* shape = subDeformer ? subDeformer->GetShape() : nullptr;
  GRPMESH* mesh = element->GetMesh();
  if (!shape || !mesh || !mesh->GetVertexData() || channel >= GRPDEFORMER_MAX_CHANNELS)
    return;
  float* records = mesh->GetVertexData();
  uint32_t count = (uint32_t)mesh->GetVertexCount();
  for (uint32_t v = 0; v < count && v < corners.size; v++)
  {
    int found = shape->indices.Find((int64_t)corners.data[v]);
    if (found < 0 || (uint32_t)found >= shape->vertices.size || !shape->vertices.data[found])
      continue;
    const GRPVERTEX* offset = shape->vertices.data[found];
    float* target = records + (size_t)v * GRPMESH_VERTEX_FLOATS + GRPMESH_VERTEX_MORPHTARGETS + 3 * channel;
    target[0] = offset->GetX();
    target[1] = offset->GetY();
    target[2] = offset->GetZ();
  }
}

bool GRPDEFORMER::Setup()
{
  if (!element)
    return false;
  KVECTOR<int32_t> corners;
  if (element->GetMesh())
    GetCornerIndices(element->GetMesh(), corners);
  for (uint32_t i = 0; i < channels.values.size; i++)
    WriteChannel(i, channels.values.data[i], corners);

  GRPNODE* node = element->GetNode();
  if (node)
  {
    GRPMATERIAL* material = node->GetMaterial();
    bool textured = material && material->GetLayerTypes()->size;
    element->SetProgram(GRPSHADERLIBRARY::GetProgram(textured ? u"Morph" : u"MorphDiffuse"));
  }
  setUp = true;
  return true;
}

void GRPDEFORMER::GetWeights(float out[GRPDEFORMER_MAX_CHANNELS]) const
{
  for (uint32_t i = 0; i < GRPDEFORMER_MAX_CHANNELS; i++)
    out[i] = i < channels.values.size && channels.values.data[i] ? channels.values.data[i]->GetWeight() / 100.0f
                                                                  : 0.0f;
}

bool GRPDEFORMER::SetUniforms(GRPSHADERPROGRAM* program)
{
  if (!program)
    return true;
  float weights[GRPDEFORMER_MAX_CHANNELS];
  GetWeights(weights);
  static const char* names[3] = {"channelsMorph", "channelsMorph2", "channelsMorph3"};
  for (int k = 0; k < 3; k++)
  {
    int32_t location = program->GetUniformLocation(names[k]);
    if (location != -1)
      GRPGL::SetUniform4fv(location, weights + 4 * k);
  }
  return true;
}
