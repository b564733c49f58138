#ifndef MOPRA_GEOMETRY_GRPDEFORMER_H
#define MOPRA_GEOMETRY_GRPDEFORMER_H

#include <cstdint>

#include "foundation/grpnamed.h"
#include "foundation/kmap.h"
#include "foundation/kvector.h"
#include "graphics/grpmeshdeformer.h"

class GRPELEMENT;
class GRPMESH;
class GRPSHADERPROGRAM;
class GRPSUBDEFORMER;

const int GRPDEFORMER_TYPE = 6;
// Morph channels a program can weight (three vec4 uniforms).
const uint32_t GRPDEFORMER_MAX_CHANNELS = 12;

// Mesh deformer of an element, and by itself the blend-shape (morph)
// deformer: up to twelve channels, each a target shape of per-vertex
// offsets. Set-up writes the offsets into floats 22-57 of the element's
// vertex records; before each draw the channel weights go to the program.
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
  // The twelve weights the uniforms carry: channel weight / 100, in
  // channel order; later channels are ignored.
  void GetWeights(float out[GRPDEFORMER_MAX_CHANNELS]) const;
  bool IsSetUp() const { return setUp; }

  // Source vertex number of every vertex record of the mesh: the faces'
  // corner indices, three per face in face order.
  static void GetCornerIndices(GRPMESH* mesh, KVECTOR<int32_t>& out);

protected:
  bool setUp = false;
  KMAP<uint64_t, GRPSUBDEFORMER*> channels;

private:
  void WriteChannel(uint32_t channel, GRPSUBDEFORMER* subDeformer, const KVECTOR<int32_t>& corners);
};

#endif
