#ifndef MOPRA_GRAPHICS_GRPANIMATABLE_H
#define MOPRA_GRAPHICS_GRPANIMATABLE_H

#include "foundation/grpnamed.h"

// The keyframe animation family lives in the namespace GRPANIMATION
// (GRPANIMATION::NODE, ::STACK, ::CONTROL ...).
namespace GRPANIMATION
{
class NODE;
}

// Animation channels shared by the scene-graph classes; components 2, 3 and 4
// are x, y and z.
enum GRPANIMATABLE_CHANNEL : unsigned
{
  GRPANIMATABLE_CHANNEL_POSITION = 1,
  GRPANIMATABLE_CHANNEL_ROTATION = 2,
  GRPANIMATABLE_CHANNEL_SCALE = 3,
  GRPANIMATABLE_CHANNEL_VISIBILITY = 4,
  GRPANIMATABLE_CHANNEL_DIFFUSECOLOR = 5,
  GRPANIMATABLE_CHANNEL_DIFFUSEFACTOR = 6,
  GRPANIMATABLE_CHANNEL_SPECULARCOLOR = 7,
  GRPANIMATABLE_CHANNEL_EMISSIVECOLOR = 8,
  GRPANIMATABLE_CHANNEL_AMBIENTCOLOR = 9,
  GRPANIMATABLE_CHANNEL_SHININESS = 10,
  GRPANIMATABLE_CHANNEL_SPECULARFACTOR = 11,
  GRPANIMATABLE_CHANNEL_OPACITY = 12,
  GRPANIMATABLE_CHANNEL_SHININESSEXPONENT = 13,
  GRPANIMATABLE_CHANNEL_FIELDOFVIEW = 14,
  GRPANIMATABLE_CHANNEL_FIELDOFVIEWX = 15,
  GRPANIMATABLE_CHANNEL_FIELDOFVIEWY = 16,
  GRPANIMATABLE_CHANNEL_INTENSITY = 17,
  GRPANIMATABLE_CHANNEL_DEFORMPERCENT = 21,
  GRPANIMATABLE_CHANNEL_USERVALUE = 22,
};

enum GRPANIMATABLE_COMPONENT : unsigned
{
  GRPANIMATABLE_COMPONENT_X = 2,
  GRPANIMATABLE_COMPONENT_Y = 3,
  GRPANIMATABLE_COMPONENT_Z = 4,
};

// Mix-in through which the animation player writes values into an object.
class GRPANIMATABLE : public virtual GRPNAMED
{
public:
  // True when the object took the value; false makes the player stop
  // feeding that curve. base is the curve's base value, passed along.
  virtual bool SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component,
                                double value, double base) = 0;
};

#endif
