#ifndef MOPRA_IMPORT_FBXCHANNELS_H
#define MOPRA_IMPORT_FBXCHANNELS_H

#include <cstdint>

#include "foundation/grpstring.h"

// Codes both FBX readers give animation: the channel (property type) a
// curve node drives and the component key a curve is stored under.
namespace FBXCHANNELS
{
// The channel of a curve node's own name (the text after "AnimCurveNode::":
// "T", "R", "S", "Roll" or a property name); 0 when unknown.
int32_t CurveNodeType(const GRPSTRING& name);
// The channel of the property name a curve node is linked to ("Lcl
// Translation", "Visibility", ...); 0 when unknown.
int32_t PropertyType(const GRPSTRING& name);
// The component of a curve's property name ("d|X", "d|Visibility", ...,
// "d|Weight" of a layer's keyed weight); 0 when unknown.
int32_t Component(const GRPSTRING& name);
} // namespace FBXCHANNELS

#endif
