// The XML document model over arbitrary text, read as UTF-8 into wide text
// first (as the page and scene readers hand it over).
#include <cstddef>
#include <cstdint>

#include "foundation/grpstring.h"
#include "foundation/rapidxml.h"

namespace
{
void Walk(XML::ELEMENT* element, int depth)
{
  if (!element || depth > 300)
    return;
  for (int i = 0; i < element->GetNumberOfAttributes(); i++)
    element->GetAttribute(i)->GetValue()->ConvertToInt();
  element->GetIntValueAttribute(u"id");
  for (int i = 0; i < element->GetNumberOfElements(); i++)
    Walk(element->GetElement(i), depth + 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  GRPSTRING text;
  if (!text.ConvertFromUTF8(data, (int)size))
    return 0;
  RAPIDXML document;
  Walk(document.Parse(text.Get()), 0);
  int position = 0;
  document.FindElement(u"body", position, u"html");
  return 0;
}
