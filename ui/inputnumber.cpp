#include "ui/inputnumber.h"

#include <cwctype> // iswalpha
#include <string>

void INPUTNUMBER::SetText(const GRPSTRING& value)
{
  const char16_t* units = value.Get() ? value.Get() : u"";
  for (uint32_t i = 0; i < value.GetSize(); i++)
  {
    if (std::iswalpha((wint_t)units[i]))
    {
      GRPWIDGET::SetText(GRPSTRING(u"0"));
      return;
    }
  }
  GRPWIDGET::SetText(value);
}

void INPUTNUMBER::Clear()
{
  GRPWIDGET::Clear();
  SetText(GRPSTRING(u"0"));
}

void INPUTNUMBER::ApplyAttributes()
{
  Clear();
  GRPWIDGET::ApplyAttributes();
}

bool INPUTNUMBER::OnKey(int code)
{
  std::u16string value(text.Get() ? text.Get() : u"");
  if (code == 8)
  {
    if (!value.empty())
      value.pop_back();
  }
  else if (code == '.')
  {
    if (value.find(u'.') == std::u16string::npos)
      value.push_back(u'.');
  }
  else if (code >= '0' && code <= '9')
  {
    if (value == u"0")
      value.clear();
    value.push_back((char16_t)code);
  }
  SetText(GRPSTRING(value.c_str()));
  return true;
}
