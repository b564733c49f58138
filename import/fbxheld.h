#ifndef MOPRA_IMPORT_FBXHELD_H
#define MOPRA_IMPORT_FBXHELD_H

#include <cstdint>

class GRPCAMERA;
class GRPELEMENT;
class GRPLIGHT;
class GRPNODE;
class GRPOBJECT;
class GRPSTRING;

// What a target held before an FBX load began. A model's name finds a node,
// camera, light or element among these only: several files load into one
// object by name, while two models of one name in one file stay two.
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
  GRPOBJECT* target = nullptr;
  uint32_t nodes = 0;
  uint32_t cameras = 0;
  uint32_t lights = 0;
  uint32_t elements = 0;
};

#endif
