#ifndef MOPRA_ENTITY_MOPRAANIMATION_H
#define MOPRA_ENTITY_MOPRAANIMATION_H

#include <cstdint>
#include <string>

#include "entity/mopraanimationbezier.h"

namespace MOPRA
{
namespace ANIMATION
{
class SET;

// FBX ticks per millisecond.
const int64_t TICKS_PER_MILLISECOND = 46186158;

// The animation registry: animation sets by model file name; it owns them.
// The registered set of that name; null, entered as an empty entry, when
// there is none.
SET* GetSet(const std::string& name);
// Enters the set under its name; a set entered before under it is deleted.
void RegisterSet(SET* set);
// Deletes every registered set with its animations; empties the registry.
void DeleteAll();
size_t GetRegisteredCount();

// The ticks of a frame of that many milliseconds (exact in 64 bits).
int64_t FrameTicks(int32_t milliseconds);
// Tick arithmetic that stays in 64 bits: a sum or difference beyond them
// stops at the nearest limit, and so does a product truncated to ticks
// (not a number: 0). Key times may lie anywhere in 64 bits.
int64_t AddTicks(int64_t a, int64_t b);
int64_t SubtractTicks(int64_t a, int64_t b);
int64_t WholeTicks(double ticks);

// 1 for n <= 1, else 1 x 2 x ... x n counted in floats.
float Factorial(float n);
// n! / (k! (n - k)!); 0 when the lower product is 0.
float Binomial(float n, float k);
float Lerp(float a, float b, float t);
BEZIER::POINT LerpPoint(const BEZIER::POINT& a, const BEZIER::POINT& b, float t);
} // namespace ANIMATION
} // namespace MOPRA

#endif
