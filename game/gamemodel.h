#ifndef MOPRA_GAME_GAMEMODEL_H
#define MOPRA_GAME_GAMEMODEL_H

#include <string>

class SNDELEMENT;

namespace MOPRA
{
class ENTITY;
class MATERIAL;
class NODE;
class OBJECT;
} // namespace MOPRA

// What the game does to its models, objects and sounds, each step null-safe.
class GAMEMODEL
{
public:
  // The object's bounding box in its root node's space: the parts' box
  // carried through the FBX "root" node's own transform, so that hit
  // tests in the object's space meet the model where it is drawn.
  static void UpdateBoundingBox(MOPRA::OBJECT* object);
  // The node that carries the model's meshes: the FBX "root" under the root,
  // else the object's root node.
  static MOPRA::NODE* GetMeshRoot(MOPRA::OBJECT* object);
  // A copy of the cached model (loaded first when missing) that the object
  // registry holds and frees at shut-down; null when it cannot be loaded.
  static MOPRA::OBJECT* Copy(const std::string& name);
  // The object's first part, or null.
  static MOPRA::ENTITY* GetFirstPart(MOPRA::OBJECT* object);
  // The material into slot `index` of the part, growing its slots.
  static void SetMaterialSlot(MOPRA::ENTITY* part, int index, MOPRA::MATERIAL* material);
  // The part keeps frame `frame` of its sprite materials (no frame step).
  static void ShowFrame(MOPRA::ENTITY* part, int frame);
  // The animation's state in the object's player (4 finished).
  static int GetAnimationState(MOPRA::OBJECT* object, int id);
  // A sound of the sound factory's, or null.
  static SNDELEMENT* CreateSound(const std::string& name);
  static void PlaySound(SNDELEMENT* sound);
  static void StopSound(SNDELEMENT* sound);
};

#endif
