#ifndef MOPRA_IMPORT_FBXHELD_H
#define MOPRA_IMPORT_FBXHELD_H

#include <cstdint>

#include "graphics/grplistnames.h"

class GRPCAMERA;
class GRPELEMENT;
class GRPLIGHT;
class GRPNODE;
class GRPOBJECT;
class GRPSTRING;

// What a target held before an FBX load began. A model's name finds a node,
// camera, light or element among these only: several files load into one
// object by name, while two models of one name in one file stay two.
//
// Each kind is filed by name at its first question (GRPLISTNAMES, bound to
// the entries held): the load adds to the target's lists but renames
// nothing it held, and an answer whose name changed all the same is looked
// for along the list.
class FBXHELD
{
public:
  FBXHELD();
  FBXHELD(const FBXHELD&) = delete;
  FBXHELD& operator=(const FBXHELD&) = delete;

  // Notes what the target holds now (nothing for null).
  void Take(GRPOBJECT* target);
  // The held entry of that name that GRPOBJECT's own lookup would give (the
  // last one), or null.
  GRPNODE* Node(const char16_t* name) const { return nodes.Find(name); }
  GRPCAMERA* Camera(const char16_t* name) const { return cameras.Find(name); }
  GRPLIGHT* Light(const char16_t* name) const { return lights.Find(name); }
  // The first held element of that name, or null.
  GRPELEMENT* Element(const char16_t* name) const { return elements.Find(name); }
  // True when a held element hangs on a node of that name.
  bool HasElementOnNode(const GRPSTRING& name) const { return elementNodes.Find(name) != nullptr; }

private:
  // Filed at the first question.
  mutable GRPLISTNAMES<GRPNODE> nodes;
  mutable GRPLISTNAMES<GRPCAMERA> cameras;
  mutable GRPLISTNAMES<GRPLIGHT> lights;
  mutable GRPLISTNAMES<GRPELEMENT> elements;
  // Held elements by their nodes' names.
  mutable GRPLISTNAMES<GRPELEMENT> elementNodes;
};

#endif
