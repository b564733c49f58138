#include "entity/mopraskin.h"

#include "entity/mopraentity.h"
#include "graphics/mopraprogram.h"

namespace MOPRA
{
void SKIN::CopyFrom(const SKIN& other)
{
  entity = other.entity;
  palette = other.palette;
}

void SKIN::Upload()
{
  PROGRAM* program = entity ? entity->GetProgram() : nullptr;
  if (!program || palette.empty())
    return;
  program->Use();
  std::vector<float> matrices;
  size_t count = palette.size() < (size_t)MAX_BONES ? palette.size() : (size_t)MAX_BONES;
  for (size_t i = 0; i < count; i++)
    matrices.insert(matrices.end(), palette[i].m, palette[i].m + 16);
  PROGRAM::SetMatrixArrayAt(program->GetUniformLocation("boneMatrices"), (int32_t)count, matrices.data());
}
} // namespace MOPRA
