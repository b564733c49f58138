#ifndef MOPRA_UI_SLIDER_H
#define MOPRA_UI_SLIDER_H

#include "ui/grpwidget.h"

// A slider ("input" of type "range"): a bar as wide as the value's share,
// a text with the value and a thumb at the value; held pointer moves it.
class SLIDER : public GRPWIDGET
{
public:
  bool BuildControlPart() override;
  void ApplyAttributes() override;
  void DrawChildren(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection) override;
  using GRPWIDGET::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

  // Pixels from the left of the content; 0 with equal bounds.
  float ThumbPosition();
  // The value at x pixels; the minimum while the content width is 0.
  float ValueAt(float x);
  void SetValue(float x);
  float GetValue() const { return value; }
  float GetMinimum() const { return minimum; }
  float GetMaximum() const { return maximum; }
  GRPWIDGET* GetBar() const { return bar; }

private:
  float Clamped(float x) const;

  float value = 0;
  float maximum = 0;
  float minimum = 0;
  GRPWIDGET* thumb = nullptr;
  GRPWIDGET* textChild = nullptr;
  GRPWIDGET* bar = nullptr;
};

#endif
