/*
 * Blend-shape deformation of a mesh: channels own target shapes, and each shape's per-vertex
 * offsets are copied once into the mesh's vertex records, where the shader blends them by weight.
 * Setup, GetWeights and GetSlot each walk the channels in list order and must number the slots
 * alike, or a weight would drive another shape's offsets. Channels have to be added before Setup,
 * as offsets are written only there; weights are read afresh at each SetUniforms.
 */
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
  // On either false return the channel is not listed, so the destructor will not delete it.
  if (!channel)
    return false;
  // Listed first: a channel marked with its deformer is in it.
  if (!channels.Add((uint64_t)channel->GetID(), channel))
    return false;
  channel->SetDeformer(this);
  return true;
}

void GRPDEFORMER::GetCornerIndices(GRPMESH* mesh, KVECTOR<int32_t>& out)
{
  KVECTOR<GRPFACE*>* faces = mesh->GetFaces();
  // A null face still adds three entries, which keeps entry v in step with vertex record v.
  for (uint32_t f = 0; f < faces->size; f++)
    for (int k = 0; k < GRPFACE::CORNERS; k++)
      out.Add(faces->data[f] ? faces->data[f]->GetCornerIndex(k) : -1);
}

void GRPDEFORMER::WriteSlot(uint32_t slot, const GRPSUBDEFORMER::SHAPE* shape, const KVECTOR<int32_t>& corners)
{
  GRPMESH* mesh = element->GetMesh();
  if (!shape || !mesh || !mesh->GetVertexData() || slot >= GRPDEFORMER_MAX_CHANNELS)
    return;
  float* records = mesh->GetVertexData();
  uint32_t count = (uint32_t)mesh->GetVertexCount();
  for (uint32_t v = 0; v < count && v < corners.size; v++)
  {
    // Several records can come from one source vertex, so the lookup runs per record and each gets
    // its own copy of the offset. Records the shape does not list keep their floats.
    int found = shape->indices.Find((int64_t)corners.data[v]);
    if (found < 0 || (uint32_t)found >= shape->vertices.size || !shape->vertices.data[found])
      continue;
    const GRPVERTEX* offset = shape->vertices.data[found];
    // With the targets starting at float 22, slot 2 fills floats 28-30 of its record and slot 11
    // the last three, 55-57.
    float* target = records + (size_t)v * GRPMESH_VERTEX_FLOATS + GRPMESH_VERTEX_MORPHTARGETS + 3 * slot;
    target[0] = offset->GetX();
    target[1] = offset->GetY();
    target[2] = offset->GetZ();
  }
}

namespace
{
// Slots a channel takes: one per shape, one without.
uint32_t SlotsOf(const GRPSUBDEFORMER* channel)
{
  return channel && channel->GetShapeCount() > 1 ? channel->GetShapeCount() : 1;
}
} // namespace

bool GRPDEFORMER::Setup()
{
  if (!element)
    return false;
  KVECTOR<int32_t> corners;
  if (element->GetMesh())
    GetCornerIndices(element->GetMesh(), corners);
  uint32_t slot = 0;
  for (uint32_t i = 0; i < channels.values.size; i++)
  {
    GRPSUBDEFORMER* channel = channels.values.data[i];
    // The slot advances even for a null channel or shape; WriteSlot ignores slots from twelve on.
    for (uint32_t k = 0; k < SlotsOf(channel); k++)
      WriteSlot(slot++, channel ? channel->GetShape(k) : nullptr, corners);
  }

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
  // Slots that no channel reaches stay at zero and so add nothing.
  for (uint32_t i = 0; i < GRPDEFORMER_MAX_CHANNELS; i++)
    out[i] = 0.0f;
  uint32_t slot = 0;
  for (uint32_t i = 0; i < channels.values.size && slot < GRPDEFORMER_MAX_CHANNELS; i++)
  {
    const GRPSUBDEFORMER* channel = channels.values.data[i];
    if (!channel || !channel->GetShapeCount())
    {
      out[slot++] = channel ? channel->GetWeight() / 100.0f : 0.0f;
      continue;
    }
    // The room left is passed along so that a channel straddling the twelfth slot cannot write
    // past the array.
    channel->GetShapeFractions(out + slot, GRPDEFORMER_MAX_CHANNELS - slot);
    slot += channel->GetShapeCount();
  }
}

GRPSUBDEFORMER* GRPDEFORMER::FindChannel(const GRPSTRING& name) const
{
  // Where names repeat, the first in list order is returned.
  for (uint32_t k = 0; k < channels.values.size; k++)
    if (channels.values.data[k] && *channels.values.data[k]->GetName() == name)
      return channels.values.data[k];
  return nullptr;
}

int32_t GRPDEFORMER::GetSlot(const GRPSUBDEFORMER::SHAPE* shape) const
{
  // Only the first twelve slots have an answer: the walk ends there.
  uint32_t slot = 0;
  // A null shape skips the walk and gives -1.
  for (uint32_t i = 0; shape && i < channels.values.size && slot < GRPDEFORMER_MAX_CHANNELS; i++)
  {
    const GRPSUBDEFORMER* channel = channels.values.data[i];
    for (uint32_t k = 0; k < SlotsOf(channel) && slot < GRPDEFORMER_MAX_CHANNELS; k++, slot++)
      if (channel && channel->GetShape(k) == shape)
        return (int32_t)slot;
  }
  return -1;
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
    // A location of -1 means the program has no such uniform in use. Otherwise vector k carries
    // slots 4k to 4k+3, so channelsMorph2 holds slots 4-7.
    if (location != -1)
      GRPGL::SetUniform4fv(location, weights + 4 * k);
  }
  return true;
}
