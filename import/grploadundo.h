#ifndef MOPRA_IMPORT_GRPLOADUNDO_H
#define MOPRA_IMPORT_GRPLOADUNDO_H

#include <cstdint>
#include <set>
#include <utility> // pair
#include <vector>

#include "foundation/grpstring.h"
#include "foundation/kflatmap.h"

class GRPMATERIAL;
class GRPMATERIALLIBRARY;
class GRPNODE;
class GRPOBJECT;
class GRPTEXTURE;

// What a load adds to its target and to the material library, taken back
// when the load fails, so that both are as they were: the members the
// target listed since Mark (elements, cameras, lights, nodes, poses,
// shapes, animation stacks) are deleted, its root node is set back with its
// name, and the materials the load made leave the library and are deleted
// (a node the target keeps loses one it was given), then the textures it
// noted as made (which only its own materials borrow). Other textures and
// images a load had the library make stay the library's. The nodes the
// target held hang where they hung: the load tells each move before it
// makes it (Moving), and a held node moved keeps a watch of its parent from
// then on, so that Undo asks for no memory. A load never deletes a node the
// target held.
class GRPLOADUNDO
{
public:
  // The target's lists as they are now; none, nothing of a target is taken
  // back. Throws std::bad_alloc (nothing marked) when refused.
  void Mark(GRPOBJECT* target);
  // A material the load made, which the library lists: taken back with the
  // load. Refused, it leaves the library at once, deleted, and
  // std::bad_alloc passes on.
  void Made(GRPMATERIAL* material);
  // The same for a texture the load made.
  void Made(GRPTEXTURE* texture);
  // A node the load is about to hang elsewhere: one the target held at the
  // mark, moved for the first time, is noted with its parent now. Throws
  // std::bad_alloc (nothing noted) when refused.
  void Moving(GRPNODE* node);
  bool IsMade(GRPMATERIAL* material) const { return materials.count(material) != 0; }
  // Takes back what the load added, then forgets it.
  void Undo();
  // Forgets what the load added (the load kept it).
  void Clear();

private:
  void UndoTarget();
  void UndoMaterials();
  // Files the nodes, cameras and lights the target listed at the mark
  // (once a load, at its first move).
  void FileHeld();
  // Each moved node back on the parent noted (or on none), its extra watch
  // taken by the link or let go of.
  void RestoreParents();
  void ForgetParents();
  // Notes a listed object in made; refused, it leaves the library at once
  // (remove), deleted, and std::bad_alloc passes on.
  template <typename T>
  static void Note(std::set<T*>& made, T* object, bool (GRPMATERIALLIBRARY::*remove)(T*));
  // Takes each object out of the library (remove) and deletes it.
  template <typename T>
  static void Unlist(std::set<T*>& made, bool (GRPMATERIALLIBRARY::*remove)(T*));

  GRPOBJECT* target = nullptr;
  GRPNODE* root = nullptr;
  GRPSTRING rootName;
  // The lengths of the target's lists at the mark.
  uint32_t elements = 0, cameras = 0, lights = 0, nodes = 0;
  uint32_t poses = 0, shapes = 0, stacks = 0;
  // The held nodes, true once moved; filed at the first move.
  KFLATMAP<GRPNODE*, bool> held;
  bool filed = false;
  // Each held node moved, with its parent at the mark, which it watches.
  std::vector<std::pair<GRPNODE*, GRPNODE*>> moved;
  std::set<GRPMATERIAL*> materials;
  std::set<GRPTEXTURE*> textures;
};

#endif
