#ifndef MOPRA_UI_GRPWIDGETALIGNER_H
#define MOPRA_UI_GRPWIDGETALIGNER_H

class GRPWIDGET;

// Lays out a widget's children: sets each child's node position relative to
// the widget and grows widgets whose content does not fit. The block,
// inline and table aligners are shared process-wide; a table row owns its
// own (which only clears the row's layout request).
class GRPWIDGETALIGNER
{
public:
  virtual ~GRPWIDGETALIGNER() = default;

  // Clears the widget's layout request and places its children; true.
  virtual bool Align(GRPWIDGET* widget);
  virtual bool Reserved1() { return true; }
  virtual bool Reserved2() { return true; }

  // The shared block, inline and table aligners.
  static GRPWIDGETALIGNER* GetBlock();
  static GRPWIDGETALIGNER* GetInline();
  static GRPWIDGETALIGNER* GetTable();
  // True for the shared ones, which a widget never deletes.
  static bool IsShared(const GRPWIDGETALIGNER* aligner);
};

#endif
