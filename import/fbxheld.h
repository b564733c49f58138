#ifndef MOPRA_IMPORT_FBXHELD_H
#define MOPRA_IMPORT_FBXHELD_H

#include <cstdint>

#include "foundation/kflatmap.h"
#include "foundation/kvector.h"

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
// Each kind is filed by name once, at its first question, in a flat table
// keyed by the name's hash (no copy of a name, no allocation per question);
// the load adds to the target's lists but renames nothing it held, and an
// answer whose name changed all the same is looked for along the list.
class FBXHELD
{
public:
  // Notes what the target holds now (nothing for null).
  void Take(GRPOBJECT* target);
  // The held entry of that name that GRPOBJECT's own lookup would give (the
  // last one), or null.
  GRPNODE* Node(const char16_t* name) const;
  GRPCAMERA* Camera(const char16_t* name) const;
  GRPLIGHT* Light(const char16_t* name) const;
  // The first held element of that name, or null.
  GRPELEMENT* Element(const char16_t* name) const;
  // True when a held element hangs on a node of that name.
  bool HasElementOnNode(const GRPSTRING& name) const;

private:
  // The entries of one kind by the hash of their names: the last (or
  // first) of each name.
  template <typename T>
  struct TABLE
  {
    bool made = false;
    KFLATMAP<uint64_t, T*> named;
  };

  template <typename T>
  static T* Named(TABLE<T>& table, KVECTOR<T*>* list, uint32_t count, const char16_t* name, bool last);

  GRPOBJECT* target = nullptr;
  uint32_t nodes = 0;
  uint32_t cameras = 0;
  uint32_t lights = 0;
  uint32_t elements = 0;
  // Made at the first question.
  mutable TABLE<GRPNODE> nodeTable;
  mutable TABLE<GRPCAMERA> cameraTable;
  mutable TABLE<GRPLIGHT> lightTable;
  mutable TABLE<GRPELEMENT> elementTable;
  // The nodes held elements hang on, one of each name.
  mutable TABLE<GRPNODE> elementNodeTable;
};

#endif
