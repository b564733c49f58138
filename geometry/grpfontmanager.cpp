#include "geometry/grpfontmanager.h"

GRPFONTMANAGER::GRPFONTMANAGER() : defaultFont(u"arial.ttf")
{
}

GRPFONTMANAGER::~GRPFONTMANAGER()
{
  Clear();
}

GRPFONT* GRPFONTMANAGER::GetFont(const char16_t* name)
{
  GRPSTRING key(name ? name : u"");
  auto found = fonts.find(key.ConvertToStdString());
  if (found == fonts.end())
  {
    error = ERROR_NOTFOUND;
    return nullptr;
  }
  return found->second;
}

GRPFONT* GRPFONTMANAGER::FindFont(const char16_t* family, int32_t style)
{
  GRPSTRING key(family ? family : u"");
  auto found = families.find(key.ConvertToStdString());
  if (found == families.end())
    return nullptr;
  const STYLEMAP& styles = found->second;
  auto exact = styles.find(style);
  if (exact != styles.end() && exact->second)
    return exact->second;
  for (const auto& entry : styles)
    if (entry.second)
      return entry.second;
  return nullptr;
}

void GRPFONTMANAGER::Clear()
{
  fonts.clear();
  families.clear();
  folderLoaded = false;
}
