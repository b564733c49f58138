#ifndef MOPRA_GEOMETRY_GRPDEFORMER_H
#define MOPRA_GEOMETRY_GRPDEFORMER_H

#include <cstdint>

#include "foundation/grpnamed.h"
#include "foundation/kmap.h"
#include "foundation/kvector.h"
#include "geometry/grpsubdeformer.h"
#include "graphics/grpmeshdeformer.h"

class GRPELEMENT;
class GRPMESH;
class GRPSHADERPROGRAM;

const int GRPDEFORMER_TYPE = 6;
// Morph channels a program can weight (three vec4 uniforms).
const uint32_t GRPDEFORMER_MAX_CHANNELS = 12;

// Mesh deformer of an element, and by itself the blend-shape (morph)
// deformer: channels of target shapes of per-vertex offsets, twelve shapes
// in all. Set-up writes the offsets into floats 22-57 of the element's
// vertex records; before each draw the shapes' weights go to the program.
class GRPDEFORMER : public GRPMESHDEFORMER
{
public:
  GRPDEFORMER() = default;
  ~GRPDEFORMER() override;

  int GetDeformerType() const override { return GRPDEFORMER_TYPE; }
  // Once, after the element's mesh arrays exist. Makes no GL call: the
  // program it gives the element links on its first use.
  bool Setup() override;
  // Before each draw, for the program in use.
  bool SetUniforms(GRPSHADERPROGRAM* program) override;

  // Adds the channel under its id (a second channel with the same id is
  // added beside the first); the deformer owns it.
  bool AddSubDeformer(GRPSUBDEFORMER* channel);
  KMAP<uint64_t, GRPSUBDEFORMER*>* GetSubDeformers() { return &channels; }
  // The twelve weights the uniforms carry, one per slot of the vertex
  // records: the channels in order take a slot per shape (one without a
  // shape takes one), each weighted by how much of it its channel's weight
  // shows (weight / 100 for a single shape); later slots are ignored.
  void GetWeights(float out[GRPDEFORMER_MAX_CHANNELS]) const;
  // The slot holding that shape's offsets, or -1 (not a shape of these
  // channels, or past the twelfth slot).
  int32_t GetSlot(const GRPSUBDEFORMER::SHAPE* shape) const;
  // The channel of that name, or null.
  GRPSUBDEFORMER* FindChannel(const GRPSTRING& name) const;
  bool IsSetUp() const { return setUp; }

  // Source vertex number of every vertex record of the mesh: the faces'
  // corner indices, three per face in face order.
  static void GetCornerIndices(GRPMESH* mesh, KVECTOR<int32_t>& out);

protected:
  bool setUp = false;
  KMAP<uint64_t, GRPSUBDEFORMER*> channels;

private:
  void WriteSlot(uint32_t slot, const GRPSUBDEFORMER::SHAPE* shape, const KVECTOR<int32_t>& corners);
};

#endif
