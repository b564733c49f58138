#ifndef MOPRA_GEOMETRY_GRPSKINLIMB_H
#define MOPRA_GEOMETRY_GRPSKINLIMB_H

#include "geometry/grpskin.h"
#include "graphics/grpnode.h"

const int GRPSKIN_LIMB_TYPE = 26;

// A bone: a scene node with the skeleton size of the source file. Its type
// word is 26; as a subject it stays a node, so node lists treat it as one.
class GRPSKIN::LIMB : public GRPNODE
{
public:
  LIMB() { type = GRPSKIN_LIMB_TYPE; }
  void SetSize(float value) { size = value; }
  float GetSize() const { return size; }

private:
  float size = 1.0f;
};

#endif
