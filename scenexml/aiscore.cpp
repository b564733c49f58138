/*
 * Presets an interpolator as a rolling counter bounded on both sides and writes its value into two
 * texts after each step.
 */
#include "scenexml/aiscore.h"

#include "geometry/grptextcontainer.h"

namespace AI
{
SCORE::SCORE() : INTERPOLATOR(INTERPOLATOR_AT_ONCE)
{
  SetSubjectType(SCORE_SUBJECT_TYPE);
  maximum = 1000000.0f;
  factor = 1000.0f;
  minimum = 0.0f;
  mode = INTERPOLATOR_CURVE;
  curve = CURVE_EXPONENTIAL;
  direction = 3;
  limits = LIMIT_MAXIMUM | LIMIT_MINIMUM;
  speed = 6.75f;
  stackKey = -1;
}

bool SCORE::Update()
{
  INTERPOLATOR::Update();
  Display();
  return true;
}

void SCORE::Display()
{
  // In 64 bits: no value or factor a float holds overflows the division.
  int64_t whole = Whole(factor);
  int64_t shown = Whole(value);
  // With factor 1000 a value of 12045 shows 045 here; a factor whose whole part is 0 shows 000,
  // which avoids a division by zero.
  if (digitsText)
    digitsText->SetTextFormatNarrow("%03lld", (long long)(whole == 0 ? 0 : shown % whole));
  if (text)
    text->SetTextFormatNarrow("%lld", (long long)Whole((double)shown / GetScale()));
}
} // namespace AI
