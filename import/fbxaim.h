#ifndef MOPRA_IMPORT_FBXAIM_H
#define MOPRA_IMPORT_FBXAIM_H

class GRPNODE;

// A camera's or light's aim for both classic FBX readers: the model a
// "LookAtProperty" link names, of any kind. A light with an aim is a spot.
// Other links to a camera or light (an up node's "UpVectorProperty") set
// no aim.
namespace FBXAIM
{
// The property of the link that names the aim.
constexpr const char* PROPERTY = "LookAtProperty";

// Aims the camera or light at the node; false when either is missing.
bool Aim(GRPNODE* holder, GRPNODE* aim);
} // namespace FBXAIM

#endif
