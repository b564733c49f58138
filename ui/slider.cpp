#include "ui/slider.h"

#include <cmath>   // trunc
#include <cstdlib> // strtol
#include <string>

#include "graphics/grpnode.h"
#include "ui/grpwidgetpage.h"

namespace
{
// The whole number of the text; 0 when it is not one.
float ReadInteger(const std::string& text)
{
  char* end = nullptr;
  long number = std::strtol(text.c_str(), &end, 10);
  return end == text.c_str() || *end ? 0.0f : (float)number;
}
} // namespace

void SLIDER::ApplyAttributes()
{
  auto found = attributes.find("max");
  if (found != attributes.end())
    maximum = ReadInteger(found->second);
  found = attributes.find("min");
  if (found != attributes.end())
    minimum = ReadInteger(found->second);
  found = attributes.find("value");
  if (found != attributes.end())
    SetTextNow(found->second.c_str());
}

bool SLIDER::BuildControlPart()
{
  if (!page)
    return true;
  if (thumb)
  {
    std::vector<GRPWIDGET*> old = children;
    for (GRPWIDGET* child : old)
      RemoveChild(child);
  }
  GRPWIDGET** made[3] = {&bar, &textChild, &thumb};
  const char16_t* tags[3] = {u"bar", u"text", u"thumb"};
  for (int i = 0; i < 3; i++)
  {
    GRPSTRING tag(tags[i]);
    *made[i] = page->CreateWidget(tag, GRPSTRING(), GRPSTRING(), tag, std::string(), GRPSTRING());
    if (*made[i])
      GRPWIDGET::AddChild(*made[i], nullptr);
  }
  return true;
}

float SLIDER::Clamped(float x) const
{
  return x < minimum ? minimum : x > maximum ? maximum : x;
}

float SLIDER::ThumbPosition()
{
  if (maximum == minimum)
    return 0;
  return GetContentWidth() * (value - minimum) / (maximum - minimum);
}

float SLIDER::ValueAt(float x)
{
  float width = GetContentWidth();
  if (width == 0)
    return minimum;
  return (maximum - minimum) * (x / width) + minimum;
}

void SLIDER::SetValue(float x)
{
  value = Clamped(x);
  if (textChild)
    textChild->SetText(GRPSTRING(std::to_string((long)std::trunc(value)).c_str()));
  if (bar)
  {
    bar->SetStyleValue(GRPWIDGETSTYLE_WIDTH, ThumbPosition(), GRPWIDGETSTYLE_UNIT_VALUE);
    bar->UpdateWidth();
  }
}

void SLIDER::DrawChildren(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection)
{
  value = Clamped(value);
  if (thumb && thumb->GetNode())
  {
    thumb->GetNode()->SetPosition(ThumbPosition() - thumb->GetContentWidth() / 2, 0, 0);
    thumb->GetNode()->Update();
  }
  GRPWIDGET::DrawChildren(view, viewProjection, projection);
}

bool SLIDER::Notify(int event, GRPSUBJECT* subject)
{
  if (!page)
    return GRPWIDGET::Notify(event, subject);
  // Held, it keeps the pointer until the button comes up, so that a drag
  // past either end reads that end.
  if (event == 53 || event == 57)
    page->SetCaptured(this);
  else if ((event == 55 || event == 50 || event == 41) && page->GetCaptured() == this)
    page->SetCaptured(nullptr);
  if (event == 57)
  {
    float x = 0, y = 0;
    ToLocal(page->GetPointerX(), page->GetPointerY(), x, y);
    SetValue(ValueAt(x));
  }
  return GRPWIDGET::Notify(event, subject);
}
