#ifndef MOPRA_ENTITY_MOPRASKIN_H
#define MOPRA_ENTITY_MOPRASKIN_H

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/grpmatrix.h"

namespace MOPRA
{
class ENTITY;
class NODE;
class OBJECT;

// Lets a part's mesh follow the bones of its object: one bone per FBX
// cluster, each found in the object by name. Before the part is drawn the
// palette (bone world matrix x bone transform, at most 64) is sent to the
// part's program as "boneMatrices".
class SKIN
{
public:
  static const int MAX_BONES = 64;

  struct BONE
  {
    int32_t poseIndex = 0;
    float factor = 1.0f;
    std::string name; // the node's name, "Model::" prefix included
    GRPMATRIX linkTransform{1};
    GRPMATRIX transform{1}; // mesh space to bone space at bind time
    GRPMATRIX bindMatrix{1};
    int32_t nodeIndex = 0;
    NODE* node = nullptr; // not owned
  };

  // Name, entity, object, palette and copies of the bones.
  void CopyFrom(const SKIN& other);
  // Finds every bone's node in the object by name (a missing one keeps
  // its name, no node and index -1, with one log line) and the owner part
  // by the skin's name.
  void Bind(OBJECT* object);
  // palette[i] := world matrix of bone i's node x its transform; the
  // identity for a bone without a node.
  void UpdatePalette();
  // Nothing without an owner part; else its program is made current and
  // the palette sent, one matrix per bone.
  void Upload();

  // Bones past MAX_BONES are not added (false).
  bool AddBone(const BONE& bone);
  const std::vector<BONE>& GetBones() const { return bones; }
  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }
  ENTITY* GetEntity() const { return entity; }
  void SetEntity(ENTITY* owner) { entity = owner; }
  OBJECT* GetObject() const { return object; }
  const GRPMATRIX& GetPaletteMatrix(int i) const { return palette[i]; }

private:
  std::vector<BONE> bones;
  std::string name;
  ENTITY* entity = nullptr;
  OBJECT* object = nullptr;
  GRPMATRIX palette[MAX_BONES];
};
} // namespace MOPRA

#endif
