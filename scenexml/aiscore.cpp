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
  // A factor below 1 (a limit without multiplier gives 0) divides by 1.
  int whole = (int)factor;
  float divisor = whole == 0 ? 1.0f : factor;
  int shown = (int)value;
  if (digitsText)
    digitsText->SetTextFormatNarrow("%03d", shown % (whole == 0 ? 1 : whole));
  if (text)
    text->SetTextFormatNarrow("%d", (int)((float)shown / divisor));
}
} // namespace AI
