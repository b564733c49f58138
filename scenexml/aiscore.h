#ifndef MOPRA_SCENEXML_AISCORE_H
#define MOPRA_SCENEXML_AISCORE_H

#include "scenexml/aiinterpolator.h"

class GRPTEXTCONTAINER;

namespace AI
{
const int SCORE_SUBJECT_TYPE = 47;

// An interpolator that rolls up to its total and shows the value split by
// factor in two texts: the whole part ("%d") and three digits ("%03d").
class SCORE : public INTERPOLATOR
{
public:
  SCORE();

  bool Update() override;
  // Writes the texts without stepping.
  virtual void Display();
  virtual void SetText(GRPTEXTCONTAINER* value) { text = value; }
  virtual void SetDigitsText(GRPTEXTCONTAINER* value) { digitsText = value; }
  GRPTEXTCONTAINER* GetText() const { return text; }
  GRPTEXTCONTAINER* GetDigitsText() const { return digitsText; }

protected:
  GRPTEXTCONTAINER* text = nullptr;       // not owned
  GRPTEXTCONTAINER* digitsText = nullptr; // not owned
};
} // namespace AI

#endif
