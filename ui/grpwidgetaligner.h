#ifndef MOPRA_UI_GRPWIDGETALIGNER_H
#define MOPRA_UI_GRPWIDGETALIGNER_H

class GRPWIDGET;

// Lays out a widget's children. This first form places nothing: it only
// clears the widget's layout request, so that the update cycle settles. The
// block, inline and table aligners replace it.
class GRPWIDGETALIGNER
{
public:
  virtual ~GRPWIDGETALIGNER() = default;

  virtual bool Align(GRPWIDGET* widget);

  // The aligner for a widget's children (a shared one, never deleted).
  static GRPWIDGETALIGNER* Choose(GRPWIDGET* widget);
  static bool IsShared(const GRPWIDGETALIGNER* aligner);
};

#endif
